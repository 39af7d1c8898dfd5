#pragma once
// The "Configure" page of the assessment editor: the teacher's options for
// a score that is an assessment of one of the notation types. Whether the
// student may play the score; for composition, which notes the student
// drags into place and which are locked; for analysis, how each theory-line
// entry is treated; and at the bottom the random transposition. Which
// groups show follows the kind of the type, which buttons work follows what
// is selected in the score.
#include "editors/SteppingSlider.h"
#include "editors/TabbedEditor.h"

class NotationFlow;

// The random transposition of an assessment: whether it applies, within
// how many semitones and with at most how many key accidentals, and the
// keys that gives.
class RandomTranspositionConfig : public DocumentHandler,
                                  public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::Slider::Listener
{
public:
  explicit RandomTranspositionConfig(Document& document);
  ~RandomTranspositionConfig() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;
  // Enables the panel and sets its controls from the flow; the possible
  // keys are recomputed only when marked out of date.
  void refresh(NotationFlow* flow);
  // "Possible keys:" and the keys the two slider values allow.
  void showPossibleKeys(NotationFlow* flow);
  static juce::String possibleKeysText(NotationFlow& flow, int width, int accidentals);

  juce::ToggleButton apply;
  juce::Label semitonesLabel;
  SteppingSlider semitones{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::Label accidentalsLabel;
  SteppingSlider accidentals{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::Label possibleKeys;
  bool keysOutOfDate = true;
};

class RomanConfigPage : public EditPanel::TabbedEditorPage, public juce::Button::Listener
{
public:
  RomanConfigPage(Document& document, EditPanel::TabbedEditor& owner);
  ~RomanConfigPage() override;

  // Shows the groups of the type's kind and lays them out, once per change
  // of type.
  void setAssessmentType(int code);
  void refresh(NotationFlow* flow);
  void buttonClicked(juce::Button* button) override;
  RandomTranspositionConfig& getRandomTransposition() { return random; }
  int getCurrentType() const { return currentType; }

  // The state Convert All gives when no note is selected; shared by every
  // page.
  static bool allDraggable;

  juce::ToggleButton playback;
  juce::GroupComponent draggablesGroup;
  juce::Label draggablesNote;
  juce::TextButton convertNote, convertChord, convertVoice, convertAll;
  juce::GroupComponent lockingGroup;
  juce::Label lockingNote;
  juce::ToggleButton lockNote;
  juce::TextButton lockVoice, unlockVoice;
  juce::GroupComponent theoryGroup;
  juce::Label theoryNote;
  juce::TextButton clearAnswer, showAnswer, hideEntry, unhideEntry;
  juce::ToggleButton friendlyKey;
  juce::GroupComponent randomGroup;
  RandomTranspositionConfig random;

private:
  void layOut(bool composing, bool analyzing);
  void changeToken(NotationFlow& flow, juce::Button* button);
  void changeNotes(NotationFlow& flow, juce::Button* button);

  int currentType = 0;
};
