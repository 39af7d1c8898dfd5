/*
 * Turns the active score into an assessment of a chosen type, or first saves a copy of the
 * document under a proposed name. The box items use the type codes as their IDs, so the selected
 * ID goes directly into the availability check, the help text and the conversion. Choosing a type
 * only clears the stored help; the next refresh sees it empty and fetches the new text.
 * Availability is checked when items are enabled, when the analysis type changes and again at
 * conversion, because the score can change between refreshes.
 */
#include "editors/AssessmentConvertPage.h"

#include "assessment/AssessmentHelp.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "rubric/AssessmentTypes.h"
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

AssessmentConvertPage::AssessmentConvertPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner)
{
  EditPanel::styleTextEditor(information);
  information.setTooltip(translateKey("TipAssessmentInfo"));

  types.setTooltip(translateKey("TipAssessmentTypes"));
  types.setTextWhenNothingSelected(translateKey("LabelSelectType"));
  const juce::Font font;
  float widest = 0.0f;
  for (int code : conversionCodes)
  {
    const juce::String name = getAssessmentTypeName(code);
    // ComboBox reserves ID 0 for "nothing selected", which is why code 0 means no choice
    // throughout this page.
    types.addItem(name, code);
    widest = std::max(widest, font.getStringWidthFloat(name));
  }
  types.setSize(int(std::ceil(widest)), 24);
  types.addListener(this);

  convert.setButtonText(translateKey("LabelConvertToAssessment"));
  convert.setTooltip(translateKey("TipConvertToAssessment"));
  // Both buttons get their width here, and resized() only centres them by it.
  EditPanel::fitButtonToText(convert, 24);
  convert.addListener(this);

  save.setButtonText(translateKey("LabelSavePreassessment"));
  save.setTooltip(translateKey("TipSavePreassessment"));
  EditPanel::fitButtonToText(save, 24);
  save.addListener(this);

  group.setText(translateKey("LabelAssessmentTypes"));

  for (juce::Component* c : std::initializer_list<juce::Component*>{&information, &types, &convert, &save, &group})
    addAndMakeVisible(c);
}

AssessmentConvertPage::~AssessmentConvertPage() = default;

void AssessmentConvertPage::resized()
{
  const int w = getWidth();
  save.setTopLeftPosition((w - save.getWidth()) / 2, 32);
  // The height of 128 is the sum of what the group holds: 16 above the box, 24 for the box, a gap
  // of 8, 72 for the text and 8 below. A change to one of these needs the group changed too.
  group.setBounds(16, save.getBottom() + 8, w - 32, 128);
  types.setTopLeftPosition((w - types.getWidth()) / 2, group.getY() + 16);
  information.setBounds(group.getX() + 8, types.getBottom() + 8, group.getWidth() - 16, 72);
  convert.setTopLeftPosition((w - convert.getWidth()) / 2, group.getBottom() + 8);
}

void AssessmentConvertPage::refresh(NotationFlow* flow)
{
  if (flow == nullptr)
  {
    types.setSelectedId(0, juce::dontSendNotification);
    information.setText({}, false);
    help.clear();
    // Forgetting the type makes the next flow with a non-zero analysis type enable the items anew.
    lastAnalysisType = 0;
    setEnabled(false);
    return;
  }
  setEnabled(true);
  if (flow->AnalysisType != lastAnalysisType)
  {
    lastAnalysisType = flow->AnalysisType;
    for (int code : conversionCodes)
      types.setItemEnabled(code, isAssessmentTypeAvailable(lastAnalysisType, code));
    // A type chosen for a score of another analysis does not stay chosen
    // for this one, which cannot be converted to it.
    if (types.getSelectedId() != 0 && !isAssessmentTypeAvailable(lastAnalysisType, types.getSelectedId()))
    {
      types.setSelectedId(0, juce::dontSendNotification);
      information.setText({}, false);
      help.clear();
    }
  }
  const int code = types.getSelectedId();
  convert.setEnabled(types.isEnabled() && code != 0);
  // Empty help marks a text still to be fetched, so an unchanged choice does not rewrite the text
  // on each refresh.
  if (help.isEmpty() && code != 0)
  {
    help = getAssessmentTypeHelp(code);
    information.setText(help, false);
  }
  save.setEnabled(!getDocument().hasAssessment());
}

void AssessmentConvertPage::comboBoxChanged(juce::ComboBox*)
{
  const juce::ScopedLock hold(getGlobals().lock);
  convert.setEnabled(true);
  help.clear();
}

void AssessmentConvertPage::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == &save)
    saveCopy();
  else if (button == &convert)
    convertScore();
}

// "/a/Song.SNV" becomes "/a/Song [PRE].snv": the lower-case copy serves only to find the cut, and
// the name keeps its own case. A path without the extension, such as "/a/Song", just gets the
// ending added.
juce::String AssessmentConvertPage::preAssessmentName(const juce::String& path)
{
  if (path.isEmpty())
    return {};
  const int cut = path.toLowerCase().lastIndexOf(".snv");
  return (cut >= 0 ? path.substring(0, cut) : path) + " [PRE].snv";
}

// Gathers the analysis tokens from the top of the score's graph and stops at the first with a
// non-empty override. A flow without a graph, or a graph without a top node, gives an empty list
// and so false.
bool AssessmentConvertPage::hasTeacherOverride(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  if (flow.graph != nullptr && flow.graph->getTop() != nullptr)
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  for (graph::AnalysisToken* token : tokens)
    if (token != nullptr && !token->overrideAnalysis.isEmpty())
      return true;
  return false;
}

void AssessmentConvertPage::saveCopy()
{
  if (getDocument().getActiveNotationFlow() == nullptr)
    return;
  const juce::File chosen = browseForFileToSave(getGlobals(), translateKey("LabelSaveFileAs"),
                                                preAssessmentName(getDocument().getFileName()), "*.snv");
  // The chooser was cancelled, so nothing is saved.
  if (chosen == juce::File())
    return;
  juce::String path = chosen.getFullPathName();
  getDocument().save(path, true);
}

// Does all its checks before the first change, so a refused conversion leaves the score untouched.
// After that the order is markup, assessment type, graded assignment and finally the changed mark.
void AssessmentConvertPage::convertScore()
{
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  const int code = types.getSelectedId();
  // Only a type that the score's analysis allows, whatever the box holds.
  if (flow == nullptr || code == 0 || !isAssessmentTypeAvailable(flow->AnalysisType, code))
    return;
  // Only composition types are refused for an overridden theory line; the same score can still
  // become an analysis exercise.
  if (isCompositionAssessmentType(code, true) && hasTeacherOverride(*flow))
  {
    showInformationMessage(
        "Composition with Altered Theory Line",
        "This score cannot be converted to a composition assessment because its theory line has been altered or "
        "entered by the user and would no longer match an automatic analysis of the student's answer. The score "
        "will continue to work for an analysis exercise.",
        &getDocument());
    return;
  }
  if (flow->house != nullptr)
    flow->house->showNHTLabels = false;
  flow->annotate(false);
  flow->setAssessmentType(code);
  getDocument().makeGradedAssignment();
  // The conversion has no undo step of its own: without the mark, closing
  // the document would drop it without asking.
  getDocument().setChanged();
}
