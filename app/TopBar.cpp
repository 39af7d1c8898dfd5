#include "app/TopBar.h"

#include "app/core/Translation.h"

TopBar::TopBar(Document& document, Globals& globals, Framework& framework)
    : DocumentHandler(document, globals), framework(framework)
{
  const auto labelFont = [](juce::Label& label, float scale) {
    label.setFont(label.getFont().withHeight(label.getFont().getHeight() * scale));
    label.setJustificationType(juce::Justification::centredLeft);
  };
  labelFont(gradeLabel, 1.7f);
  gradeLabel.setColour(juce::Label::textColourId, juce::Colour(255, 128, 128));
  labelFont(countdownLabel, 1.666f);
  startTimerButton.setTooltip(translateKey("LabelStartTimer"));
  gradeButton.setTooltip(translateKey("TipGradeDocumentButton"));

  addAndMakeVisible(gradeLabel);
  addChildComponent(startTimerButton);
  addChildComponent(countdownLabel);
  addChildComponent(gradeButton);

  setWantsKeyboardFocus(false);
  for (juce::Component* child : getChildren())
    child->setWantsKeyboardFocus(false);
  setVisible(true);
}

TopBar::~TopBar() = default;

void TopBar::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colour(118, 118, 118));
}

void TopBar::resized()
{
  // The buttons stand 8 pixels from the top and from the bar's ends; the
  // grade label follows the sign-in and community buttons on the left, the
  // timer controls stand left of the grade button on the right.
  const int m = (getHeight() - 32) / 2;
  gradeLabel.setBounds(168, m, 128, 32);
  const int countdownWidth = int(std::ceil(countdownLabel.getFont().getStringWidthFloat("000:00")));
  int right = getWidth() - m - 32 - 16 - 32 - 32;
  gradeButton.setBounds(right - 32, m, 32, 32);
  right -= 32;
  countdownLabel.setBounds(right - countdownWidth, m, countdownWidth, 32);
  right -= countdownWidth;
  startTimerButton.setBounds(right - 32, m, 32, 32);
}

void TopBar::setSignedIn(bool isSignedIn)
{
  signedIn = isSignedIn;
}
