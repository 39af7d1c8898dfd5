#pragma once
// A slider whose step buttons leave the keys where they were: the framework
// makes the buttons anew whenever the slider's look or style changes, and
// each one took the keys when clicked, so the letter or arrow typed next at
// the score went into the panel instead of moving the selected note.
#include <juce_gui_basics/juce_gui_basics.h>

class SteppingSlider : public juce::Slider
{
public:
  SteppingSlider();
  SteppingSlider(SliderStyle style, TextEntryBoxPosition textBox);

  void lookAndFeelChanged() override;

private:
  void leaveTheKeys();
};
