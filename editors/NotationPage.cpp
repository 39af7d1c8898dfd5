#include "editors/NotationPage.h"

NotationPage::NotationPage(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}

NotationPage::~NotationPage() = default;

void NotationPage::refresh(NotationFlow* flow)
{
  setEnabled(flow != nullptr);
}
