#pragma once
// The music editor's "Notation" page; for now it shows nothing and is enabled
// only while a score is active.
#include "editors/TabbedEditor.h"

class NotationFlow;

class NotationPage : public EditPanel::TabbedEditorPage
{
public:
  NotationPage(Document& document, EditPanel::TabbedEditor& owner);
  ~NotationPage() override;

  // Disabled without a score.
  void refresh(NotationFlow* flow);
};
