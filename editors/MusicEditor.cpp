/*
 * Builds the three tabs of the score panel and keeps a page in step with the document's active
 * score. Each refresh looks the score up again instead of holding a pointer to it, hides the page
 * when there is none, and passes the score on, possibly null, for the page to fill its own
 * controls.
 */
#include "editors/MusicEditor.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "editors/AnalysisPage.h"
#include "editors/AssessmentEditor.h"
#include "editors/NotationPage.h"
#include "primitives/String.h"
#include "services/Translation.h"

MusicEditor::MusicEditor(Document& document, EditPanel& panel)
    : TabbedEditor(document, panel, kind, refreshInterval)
{
  setName(translateKey("Music"));
  // The order of the three pages has to match the tab indices 0, 1 and 2 that the getters below
  // ask for; a page at another index would make a getter's cast yield null.
  addPage("LabelNotation", new NotationPage(document, *this), true);
  addPage("LabelAnalysis", new AnalysisPage(document, *this), true);
  addPage("LabelAssessment", new AssessmentEditor(document, panel), true);
  setSize(panel.getWidth(), panel.getHeight());
}

MusicEditor::~MusicEditor()
{
  prim::console << "MusicEditor destructor\n";
  stopTimer();
}

NotationPage* MusicEditor::getNotationPage() const
{
  return dynamic_cast<NotationPage*>(tabs->getTabContentComponent(0));
}

AnalysisPage* MusicEditor::getAnalysisPage() const
{
  return dynamic_cast<AnalysisPage*>(tabs->getTabContentComponent(1));
}

AssessmentEditor* MusicEditor::getAssessmentEditor() const
{
  return dynamic_cast<AssessmentEditor*>(tabs->getTabContentComponent(2));
}

void MusicEditor::editorShown()
{
  timerCallback();
}

void MusicEditor::refreshCurrentPage(juce::Component* page)
{
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  // The score shown may be gone (deleted, its insertion undone): the page,
  // disabled below, shows none of its values and the tabs stand over an
  // empty panel until a score is current again.
  if (page != nullptr)
    page->setVisible(flow != nullptr);
  // The page's own type picks its refresh. A null page fails all three casts, so nothing is
  // refreshed.
  if (auto* notation = dynamic_cast<NotationPage*>(page))
    notation->refresh(flow);
  else if (auto* analysis = dynamic_cast<AnalysisPage*>(page))
    analysis->refresh(flow);
  else if (auto* assessment = dynamic_cast<AssessmentEditor*>(page))
    assessment->refresh(flow);
}
