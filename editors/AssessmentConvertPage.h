#pragma once
// The "Convert" page of the assessment editor, shown while the selected
// score is not an assessment: the teacher picks one of the notation
// assessment types the score's analysis allows, reads what it asks of the
// student, keeps a copy of the document as it stands (the pre-assessment
// file) and converts the score. A conversion is not undoable: the
// pre-assessment file is the way back.
#include "editors/TabbedEditor.h"

class NotationFlow;

class AssessmentConvertPage : public EditPanel::TabbedEditorPage,
                              public juce::TextEditor::Listener,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
  // The types a score converts to, in the order the box lists them.
  static constexpr int conversionCodes[15] = {0x111, 0x112, 0x113, 0x221, 0x222, 0x231, 0x232, 0x351,
                                              0x352, 0x561, 0x562, 0x571, 0x572, 0x681, 0x682};

  AssessmentConvertPage(Document& document, EditPanel::TabbedEditor& owner);
  ~AssessmentConvertPage() override;

  void resized() override;
  // Enables the page and its controls from the flow; none disables it.
  void refresh(NotationFlow* flow);
  void comboBoxChanged(juce::ComboBox* box) override;
  void buttonClicked(juce::Button* button) override;

  // The name proposed for the pre-assessment copy of a document saved
  // under the path: the path cut before its last ".snv" (any letter case)
  // and " [PRE].snv"; empty for an untitled document.
  static juce::String preAssessmentName(const juce::String& path);
  // True when a theory-line entry of the score was entered or altered by
  // the teacher: such a score cannot become a composition assessment.
  static bool hasTeacherOverride(NotationFlow& flow);

  // The analysis type of the flow the page last refreshed with; the items
  // are enabled anew only when it changes. Each window's page keeps its
  // own: a page made later starts with every item enabled.
  int lastAnalysisType = 0;

  juce::TextEditor information;
  juce::ComboBox types;
  juce::TextButton convert, save;
  juce::GroupComponent group;
  juce::String help;

private:
  void saveCopy();
  void convertScore();
};
