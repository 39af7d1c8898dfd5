#pragma once
// The row of six buttons on the notation page that alter the note selected
// in the active score: five set its accidental, the sixth turns its chord
// into a rest. Each click is one undoable step after which the score is
// analysed and laid out again. Enabled only while a note of a score the user
// may edit is selected.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NotationFlow;

class NoteAlterationsPalette : public DocumentHandler, public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int buttonCount = 6;
  // The accidental each of the first five buttons writes: flat, natural,
  // sharp, double flat, double sharp.
  static constexpr int accidentalCodes[5] = {1, 2, 3, 0, 4};

  NoteAlterationsPalette(Document& document, Globals& globals);
  ~NoteAlterationsPalette() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void refresh(NotationFlow* flow);

  juce::DrawableButton& getButton(int i) { return *buttons[juce::jlimit(0, buttonCount - 1, i)]; }

private:
  std::unique_ptr<juce::DrawableButton> buttons[buttonCount];
};
