/*
 * Switches between two tab sets according to whether the flow has an assessment, then passes the
 * flow on to the page on show. Two flags record which set is built; both start false, so the first
 * refresh with a flow builds one. Hidden pages are not refreshed and catch up at the first refresh
 * after their tab is selected.
 */
#include "editors/AssessmentEditor.h"

#include "assessment/NotationFlow.h"
#include "editors/AssessmentConvertPage.h"
#include "editors/GradingPage.h"
#include "editors/RomanConfigPage.h"
#include "rubric/AssessmentTypes.h"

AssessmentEditor::AssessmentEditor(Document& document, EditPanel& panel)
    : TabbedEditor(document, panel, kind, 0), conversion(std::make_unique<AssessmentConvertPage>(document, *this)),
      options(std::make_unique<RomanConfigPage>(document, *this)),
      grading(std::make_unique<GradingPage>(document, *this))
{
  setSize(panel.getWidth(), panel.getHeight());
}

AssessmentEditor::~AssessmentEditor()
{
  // The tabs hold the pages without owning them: take them away first.
  tabs->clearTabs();
  grading.reset();
  options.reset();
  conversion.reset();
}

// The convert page's list of codes decides this, so a type added there gets the options page as
// well. An assessment of another type shows only the grading tab.
RomanConfigPage* AssessmentEditor::getConfigurePage(const NotationFlow& flow) const
{
  for (int code : AssessmentConvertPage::conversionCodes)
    if (flow.assessmentType == code)
      return options.get();
  return nullptr;
}

void AssessmentEditor::refresh(NotationFlow* flow)
{
  if (flow == nullptr)
  {
    setEnabled(false);
    return;
  }
  setEnabled(true);
  if (flow->hasAssessment())
  {
    if (!assessmentTabsShown)
    {
      tabs->clearTabs();
      if (getConfigurePage(*flow) != nullptr)
        addPage("LabelConfigure", options.get(), false);
      addPage("LabelGrading", grading.get(), false);
      // Selects the options page where there is one, otherwise grading.
      tabs->setCurrentTabIndex(0, true);
      assessmentTabsShown = true;
      convertTabsShown = false;
    }
  }
  else if (!convertTabsShown)
  {
    tabs->clearTabs();
    addPage("Convert", conversion.get(), false);
    addPage("LabelGrading", grading.get(), false);
    tabs->setCurrentTabIndex(0, true);
    convertTabsShown = true;
    assessmentTabsShown = false;
  }

  // Read after any rebuild, so a newly selected first page is refreshed in this same call.
  juce::Component* current = tabs->getCurrentContentComponent();
  if (current == options.get())
  {
    // The page is given its type before it refreshes from the flow.
    options->setAssessmentType(flow->assessmentType);
    options->refresh(flow);
    // Analysis assessments have random transposition switched off here on each refresh; for other
    // types the control sets itself from the flow.
    if (isAnalysisAssessmentType(flow->assessmentType, true))
      options->getRandomTransposition().setEnabled(false);
    else
      options->getRandomTransposition().refresh(flow);
  }
  else if (current == conversion.get())
    conversion->refresh(flow);
  else if (current == grading.get())
    grading->refresh(flow);
}
