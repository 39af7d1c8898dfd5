#include "editors/AnalysisPage.h"

AnalysisPage::AnalysisPage(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}

AnalysisPage::~AnalysisPage() = default;

void AnalysisPage::refresh(NotationFlow* flow)
{
  setEnabled(flow != nullptr);
}
