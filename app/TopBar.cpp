/*
 * Lays out a row of buttons and labels and turns clicks into numbered application commands, links
 * or calls on the framework's edit panel. The constructor makes every control a child once, some
 * of them hidden; after that resized() places them from the teacher button's visibility and the
 * document's due state. A change that moves the strip therefore needs another resized(), which
 * setSignedIn() calls when the teacher button shows or has just been hidden by signing out.
 */
#include "app/TopBar.h"

#include "app/Framework.h"
#include "app/Menu.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "services/Links.h"
#include "services/Translation.h"
#include "document/Document.h"

#include <cmath>

namespace
{
const juce::Colour barColour(118, 118, 118);
const juce::Colour alertColour(255, 128, 128);
const juce::Colour lightBlue(128, 217, 255);

void scaleLabelFont(juce::Label& label, float scale)
{
  label.setFont(label.getFont().withHeight(label.getFont().getHeight() * scale));
  label.setJustificationType(juce::Justification::centredLeft);
}

int textWidth(const juce::Label& label, const juce::String& text)
{
  return int(std::ceil(label.getFont().getStringWidthFloat(text)));
}

// Changes only the parts drawn in exactly the colour from, so the caller has to know the colour
// the image has now. A button without an image is left alone.
void replaceImageColour(juce::DrawableButton& button, juce::Colour from, juce::Colour to)
{
  if (juce::Drawable* image = button.getNormalImage())
    image->replaceColour(from, to);
}
} // namespace

TopBar::TopBar(Document& document, Globals& globals, Framework& framework)
    : DocumentHandler(document, globals), framework(framework)
{
  // Hidden buttons are added as children too, so resized() can place them and a later
  // setVisible(true) is enough to show them.
  const auto button = [this](juce::DrawableButton& b, IconOutline icon, const char* tip, bool visible) {
    setButtonIcon(b, icon);
    if (tip != nullptr)
      b.setTooltip(translateKey(tip));
    b.addListener(this);
    if (visible)
      addAndMakeVisible(b);
    else
      addChildComponent(b);
  };
  // No tooltip key here: the tooltip depends on the sign-in state and is set below and in
  // setSignedIn().
  button(signInButton, IconCloud, nullptr, true);
  button(chatButton, IconSpeechBubble, "TipForums", true);
  button(emailButton, IconAtSignSquare, "TipEmail", true);
  button(facebookButton, IconFacebookSquare, "TipFacebook", true);
  scaleLabelFont(gradeLabel, 1.7f);
  gradeLabel.setColour(juce::Label::textColourId, alertColour);
  addAndMakeVisible(gradeLabel);
  button(teacherButton, IconMortarboard, "TipContentGenerators", false);
  teacherButton.setEdgeIndent(0);
  button(scoreButton, IconNoteList, "TipAddScore", true);
  scoreButton.setEdgeIndent(0);
  button(textButton, IconTextBox, "TipAddText", true);
  button(questionButton, IconBulletList, "TipAddMultiChoice", true);
  button(imageButton, IconPicture, "TipAddImage", true);
  button(videoButton, IconFilmStrip, "TipAddVideo", true);
  button(audioButton, IconHeadphones, "TipAddAudio", true);
  button(startTimerButton, IconClock, "LabelStartTimer", false);
  scaleLabelFont(countdownLabel, 1.666f);
  addChildComponent(countdownLabel);
  button(gradeButton, IconCheckMark, "TipGradeDocumentButton", false);
  // Has to follow the call that sets the icon, because it recolours the drawable the button holds
  // at that moment.
  replaceImageColour(gradeButton, juce::Colours::white, alertColour);
  scaleLabelFont(pastDueLabel, 1.2f);
  pastDueLabel.setColour(juce::Label::textColourId, alertColour);
  pastDueLabel.setText(translateKey("LabelPastDue"), juce::dontSendNotification);
  addChildComponent(pastDueLabel);
  button(documentButton, IconDocument, "TipEditDocumentSettings", true);
  button(applicationButton, IconCog, "TipEditApplicationSettings", true);
  button(editPanelButton, IconPencil, "TipEditPanel", true);
  // JUCE flips the toggle before it calls the listeners, so buttonClicked() reads the new state.
  // The panel counts as open at the start, and no notification is sent for that.
  editPanelButton.setClickingTogglesState(true);
  editPanelButton.setToggleState(true, juce::dontSendNotification);
  signInButton.setTooltip(translateKey("TipSignIn"));

  // Typing keeps going to the document.
  setWantsKeyboardFocus(false);
  for (juce::Component* child : getChildren())
  {
    child->setWantsKeyboardFocus(false);
    child->setMouseClickGrabsKeyboardFocus(false);
  }
  setVisible(true);
}

TopBar::~TopBar() = default;

juce::Array<juce::Component*> TopBar::getTableOrder()
{
  return {&signInButton,  &chatButton,     &emailButton,      &facebookButton,   &gradeLabel,
          &teacherButton, &scoreButton,    &textButton,       &questionButton,   &imageButton,
          &videoButton,   &audioButton,    &startTimerButton, &countdownLabel,   &documentButton,
          &gradeButton,   &pastDueLabel,   &applicationButton, &editPanelButton};
}

void TopBar::paint(juce::Graphics& g)
{
  g.fillAll(barColour);
}

bool TopBar::isPastDue(const Document& document)
{
  return document.isPastDue() && !document.hasGradeReport();
}

void TopBar::resized()
{
  // m is both the top of every child and the margin at the bar's ends.
  const int w = getWidth();
  const int m = (getHeight() - 32) / 2;
  const int gap = 16;
  const auto at = [m](juce::Component& c, int x, int width) { c.setBounds(x, m, width, 32); };
  const auto rightAt = [m](juce::Component& c, int right, int width) { c.setBounds(right - width, m, width, 32); };

  at(signInButton, m, 32);
  at(chatButton, signInButton.getRight() + gap, 32);
  at(emailButton, chatButton.getRight(), 32);
  at(facebookButton, emailButton.getRight(), 32);
  at(gradeLabel, facebookButton.getRight() + gap, 128);

  // The count leaves one button out, so the strip stands 16 pixels right of
  // the centre.
  const int n = teacherButton.isVisible() ? 6 : 5;
  // In a bar 1000 wide without the teacher button, x is 500 - 80 = 420 and the six buttons end at
  // 612, with their middle at 516. With it, seven buttons run from 404 to 628, again around 516.
  int x = w / 2 - (n * 32) / 2;
  // The button gets bounds even while hidden, but x moves on only when it shows, so the score
  // button otherwise takes its place.
  at(teacherButton, x, 32);
  if (teacherButton.isVisible())
    x += teacherButton.getWidth();
  juce::Component* strip[] = {&scoreButton, &textButton, &questionButton, &imageButton, &videoButton, &audioButton};
  for (juce::Component* c : strip)
  {
    at(*c, x, 32);
    x = c->getRight();
  }

  // The right-hand group is built from the edge inwards, each control placed from the left edge of
  // the one before it, so this order must be kept.
  rightAt(editPanelButton, w - m, 32);
  rightAt(applicationButton, editPanelButton.getX() - gap, 32);
  rightAt(documentButton, applicationButton.getX(), 32);
  if (isPastDue(getDocument()))
  {
    rightAt(pastDueLabel, documentButton.getX(), textWidth(pastDueLabel, pastDueLabel.getText()));
    pastDueLabel.setVisible(true);
    rightAt(gradeButton, pastDueLabel.getX(), 32);
  }
  else
  {
    rightAt(gradeButton, documentButton.getX(), 32);
    pastDueLabel.setVisible(false);
  }
  // Measured with a fixed text rather than the current one, so the timer button does not shift as
  // the countdown changes. The room is kept even while the label is hidden.
  rightAt(countdownLabel, gradeButton.getX(), textWidth(countdownLabel, "000:00"));
  rightAt(startTimerButton, countdownLabel.getX(), 32);
}

void TopBar::buttonClicked(juce::Button* button)
{
  Globals& globals = getGlobals();
  // The lock of a juce::ScopedLock is re-entrant, so a command that runs on this thread may take
  // it again.
  const juce::ScopedLock hold(globals.lock);
  // Passing false runs the command before invoke() returns. Without a command manager no command
  // is run.
  const auto invoke = [&globals, button](int kind) {
    juce::ApplicationCommandTarget::InvocationInfo info(Menu::makeCommandId(kind));
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromButton;
    info.originatingComponent = button;
    if (globals.commandManager != nullptr)
      globals.commandManager->invoke(info, false);
  };
  // The toggle is set without a notification, as it would otherwise call buttonClicked() again for
  // the edit-panel button.
  const auto openSettings = [this](int kind) {
    framework.showEditor(kind);
    framework.setEditPanelVisible(true);
    editPanelButton.setToggleState(true, juce::dontSendNotification);
  };

  if (button == &signInButton)
    invoke(37);
  else if (button == &chatButton)
  {
    juce::PopupMenu menu;
    menu.addItem(1, "Go To Tavrik Forums...");
    if (showPopupMenu(menu, this) == 1)
      openLink(links::makerForum);
  }
  else if (button == &emailButton)
  {
    juce::PopupMenu menu;
    menu.addItem(1, "Send Tavrik Email...");
    menu.addItem(2, "Send Tavrik Bug Report...");
    menu.addItem(3, "Send Tavrik Accessibility Request...");
    const int item = showPopupMenu(menu, this);
    if (item == 1)
      openLink(mailtoLink(links::contactMailbox, "Sonavert Feedback", "Thank you for your feedback!"));
    else if (item == 2)
      openLink(mailtoLink(links::problemMailbox, "Sonavert Bug Report",
                          "Thank you for your bugreport! Please help us by being as specific as possible. If "
                          "Sonavert crashed we ask that you please copy/paste the crash report into this message if "
                          "possible."));
    else if (item == 3)
      openLink(mailtoLink(links::contactMailbox, "Accessibility Request",
                          "Thank you for contacting us regarding an accessibility issue in our application.  We are "
                          "committed to making Sonavert flexible and adaptive to all users."));
  }
  else if (button == &facebookButton)
  {
    juce::PopupMenu menu;
    menu.addItem(1, "Go To Sonavert Facebook Page...");
    if (showPopupMenu(menu, this) == 1)
      openLink(links::socialPage);
  }
  else if (button == &scoreButton)
    invoke(78);
  else if (button == &textButton)
    invoke(76);
  else if (button == &questionButton)
    invoke(81);
  else if (button == &imageButton)
  {
    invoke(77);
    imageButton.setState(juce::Button::buttonNormal);
  }
  else if (button == &videoButton)
    invoke(43);
  else if (button == &audioButton)
    invoke(44);
  else if (button == &gradeButton)
    invoke(10);
  else if (button == &documentButton)
    openSettings(18);
  else if (button == &teacherButton)
    openSettings(23);
  else if (button == &applicationButton)
    openSettings(19);
  else if (button == &editPanelButton)
    framework.setEditPanelVisible(editPanelButton.getToggleState());
  else if (button == &startTimerButton)
  {
    // Hidden before the command runs, so the button cannot be clicked again in the meantime.
    startTimerButton.setVisible(false);
    invoke(27);
  }
}

// Can be called again with the same state: the colour swap then finds nothing to replace. The
// button's name changes too, so a lookup by name has to expect both.
void TopBar::setSignedIn(bool isSignedIn)
{
  signedIn = isSignedIn;
  bool relayout = false;
  if (isSignedIn)
  {
    replaceImageColour(signInButton, juce::Colours::white, lightBlue);
    signInButton.setTooltip(translateKey("TipSignOut"));
    signInButton.setName("signout");
    teacherButton.setVisible(getGlobals().isTeacher());
    relayout = teacherButton.isVisible();
  }
  else
  {
    replaceImageColour(signInButton, lightBlue, juce::Colours::white);
    signInButton.setTooltip(translateKey("TipSignIn"));
    signInButton.setName("signin");
    // Read before the button is hidden: if it was showing, the strip loses a button and has to be
    // centred anew.
    relayout = teacherButton.isVisible();
    teacherButton.setVisible(false);
    // Editor 23 is the one the teacher button opens, so it is not left on show once that button is
    // gone.
    if (framework.isShowingEditor(23))
      framework.showEditor(0);
  }
  signInButton.repaint();
  if (relayout)
    resized();
}
