#pragma once
// The music editor's "Analysis" page; for now it shows nothing and is enabled
// only while a score is active.
#include "editors/TabbedEditor.h"

class NotationFlow;

class AnalysisPage : public EditPanel::TabbedEditorPage
{
public:
  AnalysisPage(Document& document, EditPanel::TabbedEditor& owner);
  ~AnalysisPage() override;

  // Disabled without a score.
  void refresh(NotationFlow* flow);
};
