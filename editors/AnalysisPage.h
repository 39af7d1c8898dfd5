#pragma once
// The music editor's "Analysis" page: which symbols the theory line shows
// (among those that fit the score's analysis type), the display switches of
// the theory line and the note markup, two settings of the analysis itself,
// a custom non-harmonic-tone label for the selected note, highlighting of
// the entries a teacher overrode, and the way to the score search. Display
// switches write the score's house style and lay it out again; the analysis
// switches run the analysis again.
#include "editors/TabbedEditor.h"
#include "primitives/Types.h"

class NotationFlow;
namespace graph
{
class NoteNode;
}

// Whether the theory-line style s fits a score analysed as type t (1 Roman
// numerals, 2 chord symbols, 3 intervals, 4 blank, 5 notes, 6 scale degrees).
bool isAnalysisStyleAllowed(int t, int s);

class AnalysisPage : public EditPanel::TabbedEditorPage,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public juce::TextEditor::Listener
{
public:
  // The search panel's type among the document's panels.
  static constexpr prim::uint32 searchPanelType = 6;
  static constexpr int customLabelLength = 128;

  AnalysisPage(Document& document, EditPanel::TabbedEditor& owner);
  ~AnalysisPage() override;

  // No title over the page.
  void paint(juce::Graphics&) override {}
  void resized() override;
  void refresh(NotationFlow* flow);
  void buttonClicked(juce::Button* button) override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;

  juce::ToggleButton showSonorityNumbers, showAllEntries, showErrors, showWarnings, showRemarks, showComments,
      showNHTColour, showNHTLabels, showChordMembers, allowModulation, checkLeadingTones;
  juce::TextEditor customNHT;
  juce::Label customNHTLabel;
  juce::ToggleButton highlightOverrides;
  juce::TextButton search;
  juce::ComboBox style;
  juce::Label styleLabel;
  juce::GroupComponent displayGroup, markupGroup, settingsGroup, searchingGroup;

private:
  // The analysis type the style items were last enabled for (0: none yet).
  int itemsType = 0;
  // The note whose label the field last showed, and that label: a refresh
  // writes the field only when either changed, so that an edit whose change
  // message is still on its way is not written over with the old label.
  const graph::NoteNode* shownNote = nullptr;
  juce::String shownLabel;
};
