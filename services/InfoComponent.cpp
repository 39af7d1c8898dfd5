/*
 * Lays out a message box once, in its constructor, from the bottom up: the height is settled
 * first, the buttons take its last 32 pixels, a progress bar goes above them and the message gets
 * what remains below the title. Clicks and the Return and Escape keys meet in buttonClicked, which
 * turns the button into a code for closeWithResult to store before it ends the modal loop. The
 * outcome is read from getResult, since exitModalState is passed 0 whatever was pressed.
 */
#include "services/InfoComponent.h"

#include "services/Icons.h"
#include "services/Translation.h"

InfoComponent::InfoComponent(int kind, const juce::String& title, const juce::String& message, bool yesNo,
                             const juce::String& firstText, const juce::String& secondText,
                             const juce::String& thirdText, int width, int height, int lines, bool withProgress)
{
  const int w = width > 0 ? width : defaultWidth;
  titleLabel = std::make_unique<juce::Label>(juce::String(), title);
  body.addAndMakeVisible(*titleLabel);

  int h = height;
  int l = lines;
  // Counted while the title label still has its default font, which the message label also keeps;
  // after the change to 18 below, the count would be for the wrong size.
  if (l == 1)
    l = countTextLines(message, titleLabel->getFont(), w);
  // Three lines give 24 * 5 + 32 = 152: buttons at 120, message from 40 to 112. A progress bar
  // adds its 32 even to a height the caller gave.
  if (h <= 0)
    h = rowHeight * (juce::jmax(0, l) + 2) + 32;
  if (withProgress)
    h += 32;

  // Any kind but 0 reserves the column, though only 1 and 2 draw an icon in it.
  const int column = kind != 0 ? iconWidth : 0;
  body.setVisible(true);
  body.setBounds(column, 0, w, h);
  titleLabel->setFont(titleLabel->getFont().withHeight(18.0f));
  titleLabel->setBounds(0, margin, w, rowHeight);

  const auto makeButton = [this](std::unique_ptr<juce::TextButton>& button, const juce::String& text, int x,
                                 int top) {
    button = std::make_unique<juce::TextButton>(text);
    button->setBounds(x, top, buttonWidth, rowHeight);
    button->addListener(this);
    body.addAndMakeVisible(*button);
  };
  const int top = h - 32;
  if (yesNo)
  {
    // Centres the first button; the others stand 88 (button plus margin) to either side. At width
    // 500 the second is at 122, the first at 210 and the third at 298.
    const int x = w / 2 - 40;
    makeButton(firstButton, firstText.isNotEmpty() ? firstText : translateKey("LabelYes"), x, top);
    makeButton(secondButton, secondText.isNotEmpty() ? secondText : translateKey("LabelNo"), x - 88, top);
    if (thirdText.isNotEmpty())
      makeButton(thirdButton, thirdText, x + 88, top);
  }
  else if (firstText.isNotEmpty() && thirdText.isNotEmpty())
  {
    const int x = (w - 168) / 2;
    makeButton(firstButton, firstText, x, top);
    makeButton(thirdButton, thirdText, x + 88, top);
  }
  else if (thirdText.isEmpty())
    makeButton(firstButton, firstText.isNotEmpty() ? firstText : translateKey("LabelOK"), w / 2 - 40, top);
  else
    makeButton(thirdButton, thirdText, w / 2 - 40, top);

  if (withProgress)
  {
    // The bar keeps a reference to progress, so a task moves it by writing through getProgress;
    // the initial -1 shows as a bar without a known end.
    progressBar = std::make_unique<juce::ProgressBar>(progress);
    const int buttonTop = thirdButton != nullptr ? thirdButton->getY() : top;
    progressBar->setBounds(0, buttonTop - 32, w, rowHeight);
    body.addAndMakeVisible(*progressBar);
  }

  // Each branch above makes the first or the third button, so the last fallback is never null.
  const int a = progressBar != nullptr ? progressBar->getY() : firstButton != nullptr ? firstButton->getY()
                                                                                      : thirdButton->getY();
  messageLabel = std::make_unique<juce::Label>(juce::String(), message);
  messageLabel->setJustificationType(juce::Justification::topLeft);
  messageLabel->setBounds(0, 40, w, juce::jmax(0, a - 48));
  body.addAndMakeVisible(*messageLabel);

  setSize(w + column, h);
  addAndMakeVisible(body);
  if (kind == 1 || kind == 2)
  {
    icon = std::make_unique<juce::DrawablePath>();
    setDrawableIcon(*icon, kind == 1 ? IconCheckCircle : IconExclamationCircle,
                    kind == 1 ? juce::Colour(96, 255, 96) : juce::Colour(255, 128, 128));
    icon->setBounds(0, 0, iconWidth, iconWidth);
    addAndMakeVisible(*icon);
  }
  // The first button is the box's default and has the keys when the box
  // shows: left to the order of the screen, they went to the leftmost
  // button, and Return on the save question answered Don't Save.
  if (firstButton != nullptr)
    firstButton->setExplicitFocusOrder(1);
}

InfoComponent::~InfoComponent()
{
  // The parts are members of the body or of the box; take them out before
  // they go so that neither holds a dangling child.
  body.removeAllChildren();
  removeAllChildren();
}

void InfoComponent::buttonClicked(juce::Button* button)
{
  // The third button shares 0 with anything unmatched, so a box with only that button ends with 0.
  closeWithResult(this, button == firstButton.get() ? 1 : button == secondButton.get() ? 2 : 0);
}

juce::Button* InfoComponent::getEscapeButton() const
{
  if (thirdButton != nullptr)
    return thirdButton.get();
  if (secondButton != nullptr)
    return secondButton.get();
  return firstButton.get();
}

bool InfoComponent::keyPressed(const juce::KeyPress& key)
{
  // A focused button takes its own Return; the keys it passes on come here.
  juce::Button* button = key.isKeyCode(juce::KeyPress::escapeKey)   ? getEscapeButton()
                         : key.isKeyCode(juce::KeyPress::returnKey) ? firstButton.get()
                                                                    : nullptr;
  // Return in a box with only a third button also ends here, unhandled, and passes on to the
  // parent.
  if (button == nullptr)
    return false;
  buttonClicked(button);
  return true;
}

void InfoComponent::closeWithResult(InfoComponent* box, int code)
{
  // Stored before the modal state ends, so whoever resumes finds the code; it is stored even when
  // nothing is modal.
  if (box != nullptr)
    box->result = code;
  if (juce::Component* modal = juce::Component::getCurrentlyModalComponent())
    modal->exitModalState(0);
}

int countTextLines(const juce::String& text, const juce::Font& font, int width)
{
  juce::AttributedString attributed;
  attributed.setWordWrap(juce::AttributedString::byWord);
  attributed.append(text, font);
  juce::TextLayout layout;
  layout.createLayout(attributed, float(juce::jmax(1, width)));
  return layout.getNumLines();
}

void playAlertSound()
{
  juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}
