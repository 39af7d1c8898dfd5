#pragma once
// The side-panel editor shown while a score is the document's current
// object: the tabs "Notation", "Analysis" and "Assessment". Every 150 ms it
// refreshes the current page from the document's active score; without
// one the page is disabled and hidden under the tabs.
#include "editors/TabbedEditor.h"

class AnalysisPage;
class AssessmentEditor;
class NotationPage;

class MusicEditor : public EditPanel::TabbedEditor
{
public:
  static constexpr int kind = 5;
  static constexpr int refreshInterval = 150;

  MusicEditor(Document& document, EditPanel& panel);
  ~MusicEditor() override;

  NotationPage* getNotationPage() const;
  AnalysisPage* getAnalysisPage() const;
  AssessmentEditor* getAssessmentEditor() const;

  // The page is brought up to date as it comes on show, not a tick later:
  // it would first show what it showed when it was hidden (a play toggle
  // still on for a score that stopped meanwhile).
  void editorShown() override;

protected:
  void refreshCurrentPage(juce::Component* page) override;
};
