#include "editors/SteppingSlider.h"

SteppingSlider::SteppingSlider()
{
  leaveTheKeys();
}

// The base made its buttons before this class existed, so its call of
// lookAndFeelChanged did not reach the override.
SteppingSlider::SteppingSlider(SliderStyle style, TextEntryBoxPosition textBox) : juce::Slider(style, textBox)
{
  leaveTheKeys();
}

void SteppingSlider::lookAndFeelChanged()
{
  juce::Slider::lookAndFeelChanged();
  leaveTheKeys();
}

void SteppingSlider::leaveTheKeys()
{
  for (juce::Component* child : getChildren())
    if (dynamic_cast<juce::Button*>(child) != nullptr)
    {
      child->setWantsKeyboardFocus(false);
      child->setMouseClickGrabsKeyboardFocus(false);
    }
}
