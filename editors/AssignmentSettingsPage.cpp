#include "editors/AssignmentSettingsPage.h"

#include "app/Commands.h"
#include "document/Document.h"
#include "document/GradeReportTexts.h"
#include "primitives/File.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "services/Translation.h"

namespace
{
constexpr int continueKind = 12, retakeKind = 13;

void setUpButton(juce::TextButton& button, juce::Button::Listener* listener, const juce::String& key,
                 const juce::String& tipKey)
{
  button.setButtonText(translateKey(key));
  button.setTooltip(translateKey(tipKey));
  button.addListener(listener);
}

// The practice commands run later from the message loop, as the menu's do.
void invokeLater(Globals& globals, int kind, juce::Component& from)
{
  if (globals.commandManager == nullptr)
    return;
  juce::ApplicationCommandTarget::InvocationInfo info(makeCommandId(kind));
  info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromButton;
  info.originatingComponent = &from;
  globals.commandManager->invoke(info, true);
}
} // namespace

AssignmentSettingsPage::AssignmentSettingsPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), scale(document)
{
  setUpButton(information, this, "LabelShowAssignmentInfo", "TipShowAssignmentInfo");
  EditPanel::fitButtonToText(information, 24);
  gradingGroup.setText(translateKey("LabelGrading"));
  gradeText.setTooltip(translateKey("TipGrading"));
  gradeText.setWantsKeyboardFocus(false);
  gradeText.setReadOnly(true);
  gradeText.setMultiLine(true, true);
  gradeText.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFFD3D3D3u));
  gradeText.setColour(juce::TextEditor::textColourId, juce::Colour(0xFFB22222u));
  gradeText.setCaretVisible(false);
  setUpButton(retake, this, "LabelRetakePractice", "TipRetakePractice");
  setUpButton(continuePractice, this, "LabelContinuePractice", "TipContinuePractice");
  setUpButton(report, this, "LabelShowGradeReport", "TipShowGradeReport");
  letterGradesGroup.setText(translateKey("LabelLetterGrades"));

  for (juce::Component* c : std::initializer_list<juce::Component*>{
           &information, &gradingGroup, &gradeText, &retake, &continuePractice, &report, &letterGradesGroup, &scale})
    addAndMakeVisible(c);
}

AssignmentSettingsPage::~AssignmentSettingsPage() = default;

void AssignmentSettingsPage::clearGradeText()
{
  gradeText.clear();
  resized();
}

void AssignmentSettingsPage::fitGradeText()
{
  // A summary such as "B+ 88% (44.00 out of 50.00 points)" is wider than
  // the panel: a box of one row showed its first half with a scroll bar.
  // The box takes as many rows as its text wraps into (at most four), the
  // rows below moving down with it; one row keeps the usual height.
  const float line = gradeText.getFont().getHeight();
  for (int pass = 0; pass < 2 && line > 0.0f; ++pass)
  {
    // The wrap width changes as the scroll bar comes or goes: measured again.
    const int rows = juce::jlimit(1, 4, juce::roundToInt(float(gradeText.getTextHeight() - 4) / line));
    const int height = 24 + juce::roundToInt(float(rows - 1) * line);
    if (height == gradeText.getHeight())
      break;
    gradeText.setSize(gradeText.getWidth(), height);
  }
}

void AssignmentSettingsPage::refresh()
{
  Document& document = getDocument();
  const bool student = document.isStudentRole();
  const juce::XmlElement* metadata = document.getAssignmentMetadata();
  // An assignment handed out as a file keeps its report in metadata of its
  // own kind, graded on the student's machine; its grade shows here too.
  const juce::XmlElement* gradeReport = document.getGradeReport();
  const bool hasReport = gradeReport != nullptr;

  information.setEnabled(!document.isCountingDown() && metadata != nullptr);
  // A text once written stays while the report exists; a report without a
  // grade gives no text and is tried again next time.
  const juce::String shown = gradeText.getText();
  if (hasReport && gradeText.isEmpty())
    gradeText.setText(document.canShowGrade() ? gradeSummaryText(gradeReport) : document.getGradeAvailabilityText(),
                      false);
  else if (!hasReport && !gradeText.isEmpty())
    gradeText.clear();
  if (gradeText.getText() != shown)
    resized();
  continuePractice.setEnabled(student && hasReport && document.canContinuePractice());
  retake.setEnabled(student && hasReport && document.isPractice());
  report.setEnabled(hasReport && document.canShowGrade());
  scale.refresh();
}

void AssignmentSettingsPage::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == &information)
    getDocument().showAssignmentInfo();
  else if (button == &continuePractice)
  {
    invokeLater(getGlobals(), continueKind, continuePractice);
    clearGradeText();
  }
  else if (button == &retake)
    invokeLater(getGlobals(), retakeKind, retake);
  else if (button == &report)
    showGradeReport();
}

void AssignmentSettingsPage::showGradeReport()
{
  const juce::File folder = getGlobals().temporaryFolder;
  juce::File file;
  if (folder != juce::File())
    for (;; ++nextReportNumber)
    {
      // The names getNonexistentChildFile would give: report.html,
      // report2.html, ...
      file = folder.getChildFile(nextReportNumber == 1 ? juce::String("report.html")
                                                       : "report" + juce::String(nextReportNumber) + ".html");
      if (!file.exists())
        break;
    }
  const Document& document = getDocument();
  const juce::XmlElement* metadata = document.getAssignmentMetadata();
  const juce::String page =
      makeHtmlGradeReport(metadata == nullptr && document.getGradeReport() != nullptr ? document.getMetadata() : metadata);
  // The browser is only sent to a page that was written whole.
  if (file == juce::File() || !prim::WriteFile(file, page.toRawUTF8(), prim::count(page.getNumBytesAsUTF8())))
  {
    prim::console << "Error: "
                  << (file == juce::File() ? juce::String("no temporary folder for the grade report")
                                           : file.getFullPathName())
                  << "\n";
    return;
  }
  ++nextReportNumber;
  openLink("file://" + file.getFullPathName());
}

void AssignmentSettingsPage::resized()
{
  const int w = getWidth();
  gradeText.setSize(w - 48, 24);
  fitGradeText();
  retake.setSize(96, 24);
  continuePractice.setSize(100, 24);
  report.setSize(150, 24);

  information.setTopLeftPosition((w - information.getWidth()) / 2, 32);
  gradeText.setTopLeftPosition(24, information.getBottom() + 24);
  const int pairWidth = retake.getWidth() + 8 + continuePractice.getWidth();
  const int pairX = (w - pairWidth) / 2;
  retake.setTopLeftPosition(pairX, gradeText.getBottom() + 4);
  continuePractice.setTopLeftPosition(retake.getRight() + 8, retake.getY());
  report.setTopLeftPosition((w - report.getWidth()) / 2, retake.getY() + 28);
  EditPanel::layoutGroupAround(gradingGroup, gradeText, report, 24, w - 48, 8);

  scale.setTopLeftPosition((w - scale.getWidth()) / 2, gradingGroup.getBottom() + 24);
  EditPanel::layoutGroupAround(letterGradesGroup, scale, scale, 24, w - 48, 8);
}
