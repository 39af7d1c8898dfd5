// The document settings editor: its layout page reads and writes the page
// group and the frame's zoom, its assignment page follows the role, the
// metadata and the grade report, and its letter-grade scale keeps the
// document's distribution falling from A+ to D-.
#include "editors/AssignmentSettingsPage.h"
#include "editors/DocumentEditor.h"
#include "editors/GradingScale.h"
#include "editors/LayoutSettingsPage.h"
#include "tests/editors/AssessmentEditorFixture.h"

#include "app/Commands.h"
#include "document/GradeReportTexts.h"
#include "document/Page.h"
#include "primitives/TemporaryFolder.h"
#include "services/GradeDistribution.h"
#include "services/Links.h"
#include "services/Translation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each test puts the document, page group or frame into a known state, runs one refresh of the
// editor and reads the controls, or moves a control and reads back what reached the document.
// State that has no public setter goes in through DocumentTestAccess. The refresh calls the
// timer's callback directly and then delivers the posted messages, so no test waits for real time.
// Controls are moved with synchronous notification, or clicked and followed by a delivery of
// messages. The document starts out marked unchanged, so a later unsaved-changes flag comes from
// the test's own steps.
class DocumentEditorTest : public AssessmentEditorFixture
{
protected:
  DocumentEditorTest() { document->setUnchanged(); }

  // The result of the cast is dereferenced directly, so the panel must hold a DocumentEditor under
  // this kind.
  DocumentEditor& editor() { return *dynamic_cast<DocumentEditor*>(panel().getEditor(DocumentEditor::kind)); }
  LayoutSettingsPage& layout() { return *editor().getLayoutPage(); }
  AssignmentSettingsPage& assignment() { return *editor().getAssignmentPage(); }
  PageGroup& group() { return *document->getPageGroup(); }
  Framework& frame() { return panel().getFrame(); }

  // One pass of the editor's timer on the tab, and the change messages the
  // refresh posted.
  void refresh(int tab)
  {
    // Tab 0 is Layout and tab 1 is Assignment. The tab is set before the callback runs, so that
    // the pass finds the wanted page in front.
    editor().tabs->setCurrentTabIndex(tab, false);
    editor().timerCallback();
    componenttest::deliverPendingMessages();
  }

  // A course assignment whose metadata holds the grade report's summary
  // (no report when the grade text is null).
  void setAssignment(int type, const char* grade, const juce::String& assignmentChildren = {})
  {
    DocumentTestAccess::setAssignmentType(*document, type);
    // The extra children go in as raw markup beside the title, so they must be well-formed XML.
    juce::String xml = "<filemetadata type=\"course-assignment\"><assignment><title>Chorale</title>" +
                       assignmentChildren + "</assignment>";
    // An empty grade is not the same as a null one: it still writes a report, with an empty
    // summary, and that is how a report without a grade is built.
    if (grade != nullptr)
      xml << "<gradereport><summary>" << grade << "</summary></gradereport>";
    xml << "</filemetadata>";
    // Ill-formed text would make parseXML return null, and the document would then be left without
    // metadata instead of failing here.
    DocumentTestAccess::setMetadata(*document, juce::parseXML(xml));
  }
};

// The page shows this summary as "B+ 88% (44.00 out of 50.00 points)": the points keep their
// decimals as written, and the percent sign is added.
const char* const gradeB = "<grade percent-correct=\"88\" points-achieved=\"44.00\" points-possible=\"50.00\">B+</grade>";
} // namespace

TEST_F(DocumentEditorTest, TheEditorHasTwoTabsAndAStudentOpensOnTheAssignment)
{
  EXPECT_EQ(editor().getName(), "Document Settings");
  EXPECT_EQ(editor().tabs->getTabNames().joinIntoString(","), "Layout,Assignment");
  EXPECT_EQ(layout().getName(), "Style");

  // A teacher keeps the tab last chosen.
  frame().showEditor(DocumentEditor::kind);
  EXPECT_EQ(editor().tabs->getCurrentTabIndex(), 0);
  editor().tabs->setCurrentTabIndex(1, false);
  frame().showEditor(0);
  frame().showEditor(DocumentEditor::kind);
  EXPECT_EQ(editor().tabs->getCurrentTabIndex(), 1);
  // The tab goes back to Layout before the role changes, so that finding tab 1 afterwards can only
  // come from opening as a student, not from the remembered choice.
  editor().tabs->setCurrentTabIndex(0, false);
  frame().showEditor(0);
  DocumentTestAccess::setStudentRole(*document, true);
  frame().showEditor(DocumentEditor::kind);
  EXPECT_EQ(editor().tabs->getCurrentTabIndex(), 1);
  EXPECT_TRUE(editor().isTimerRunning());
}

TEST_F(DocumentEditorTest, TheBoxesHoldThePaperTheCommandsAndTheZoomTable)
{
  // Flattens a box's menu into one line of text=id entries, with a bar for a separator, so that
  // one comparison covers the order, the wording and the ids together.
  const auto items = [](juce::ComboBox& box) {
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
      texts.add(it.getItem().isSeparator ? juce::String("|")
                                         : it.getItem().text + "=" + juce::String(it.getItem().itemID));
    return texts.joinIntoString(" ");
  };
  EXPECT_EQ(items(layout().paperSize), "Letter=1 Legal=2 Tabloid=3 A4=4");
  // Orientation and page flow use command ids as item ids, unlike the paper sizes, whose ids are
  // the page group's own size codes.
  EXPECT_EQ(items(layout().orientation), "Portrait=" + juce::String(makeCommandId(35)) +
                                             " Landscape=" + juce::String(makeCommandId(36)));
  EXPECT_EQ(items(layout().pageFlow), "Vertical=" + juce::String(makeCommandId(34)) + " Horizontal=" +
                                          juce::String(makeCommandId(32)) + " Vertical 2 Page=" +
                                          juce::String(makeCommandId(33)));
  juce::String zoom;
  // The table has ten steps to each doubling, rounded down: n steps from 100 give 100 * 2^(n/10).
  // Three steps up are 123.1, listed as 123, and one step down is 93.3, listed as 93. The item id
  // is the percentage itself.
  for (int p : {25,  26,  28,  30,  32,  35,  37,  40,  43,  46,  50,  53,  57,  61,  65,  70,  75,  81,  87,  93, 100,
                107, 114, 123, 131, 141, 151, 162, 174, 186, 200, 214, 229, 246, 263, 282, 303, 324, 348, 373, 400})
    zoom << p << "%=" << p << " ";
  // The two fit entries can use ids 1 and 2 because the smallest percentage is 25, so an id
  // belongs either to a fit or to a percentage.
  EXPECT_EQ(items(layout().zoom), zoom + "| Fit Page=1 Fit Page Width=2");
  // The left margin has a higher minimum than the other three, which decides what a too small
  // stored value turns into.
  EXPECT_EQ(layout().leftMargin.getMinimum(), 0.5);
  for (juce::Slider* margin : {&layout().rightMargin, &layout().topMargin, &layout().bottomMargin})
    EXPECT_EQ(margin->getMinimum(), 0.25);
}

TEST_F(DocumentEditorTest, TheLayoutPageShowsThePageGroupAndTheFrame)
{
  struct Case
  {
    const char* what;
    bool portrait;
    // As the rows below show, 1 is horizontal, 2 is vertical with two pages and 3 is vertical.
    // Another value leaves the box empty and disabled.
    prim::int64 flow;
    // Mode 1 shows the plain percentage, 2 fits the page and 3 fits its width. In the two fit
    // modes the box names the fit, even though the factor is 1.0.
    int mode;
    float zoom;
    const char* orientation;
    const char* flowText;
    bool flowEnabled;
    const char* zoomText;
    // Id 0 means that no item is selected: 90% lies between the table's 87 and 93, so the box
    // shows it as text only.
    int zoomId;
  };
  const Case cases[] = {
      {"landscape, two pages", false, 2, 1, 1.0f, "Landscape", "Vertical 2 Page", true, "100%", 100},
      {"portrait, one row", true, 1, 1, 0.9f, "Portrait", "Horizontal", true, "90%", 0},
      {"fit width", true, 3, 3, 1.0f, "Portrait", "Vertical", true, "Fit Page Width", 2},
      {"fit page", true, 3, 2, 1.0f, "Portrait", "Vertical", true, "Fit Page", 1},
      {"unknown flow", true, 7, 1, 4.0f, "Portrait", "", false, "400%", 400},
  };
  for (const Case& c : cases)
  {
    group().setPortrait(c.portrait);
    group().setLayout(c.flow);
    frame().setZoomMode(c.mode);
    // The factor is set after the mode, so that the row's own value is in place when the page is
    // refreshed.
    group().setZoomFactor(c.zoom);
    refresh(0);
    EXPECT_EQ(layout().orientation.getText(), c.orientation) << c.what;
    EXPECT_EQ(layout().pageFlow.getText(), c.flowText) << c.what;
    EXPECT_EQ(layout().pageFlow.isEnabled(), c.flowEnabled) << c.what;
    EXPECT_EQ(layout().zoom.getText(), c.zoomText) << c.what;
    EXPECT_EQ(layout().zoom.getSelectedId(), c.zoomId) << c.what;
    // Showing never changes the zoom or the mode.
    EXPECT_EQ(frame().getZoomMode(), c.mode) << c.what;
    EXPECT_FLOAT_EQ(group().getZoomFactor(), c.zoom) << c.what;
  }
  EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(DocumentEditorTest, ZoomAndPaperChoicesReachTheFrameAndThePageGroup)
{
  frame().setZoomMode(1);
  group().setZoomFactor(1.0f);
  refresh(0);
  // Synchronous notification runs the box's handler before this call returns, so the new zoom can
  // be read at once. Id 151 becomes a zoom of 1.51.
  layout().zoom.setSelectedId(151, juce::sendNotificationSync);
  EXPECT_NEAR(group().getZoom(), 1.51, 1e-6);
  EXPECT_EQ(frame().getZoomMode(), 1);
  refresh(0);
  EXPECT_EQ(layout().zoom.getText(), "151%");
  EXPECT_FALSE(document->hasUnsavedChanges()) << "zoom is view state";

  // Fit page, then A4: the page is fitted again to the new paper.
  layout().zoom.setSelectedId(1, juce::sendNotificationSync);
  EXPECT_EQ(frame().getZoomMode(), 2);
  const float letterFit = group().getZoomFactor();
  layout().paperSize.setSelectedId(4, juce::sendNotificationSync);
  EXPECT_EQ(group().getPageSize(), 4);
  EXPECT_EQ(frame().getZoomMode(), 2);
  const float a4Fit = group().getZoomFactor();
  // Fitting once more must change nothing. Had the choice of paper left the old fit in place, this
  // call would move the factor and the comparison below would fail.
  frame().updatePageGroupSize();
  EXPECT_FLOAT_EQ(a4Fit, group().getZoomFactor());
  EXPECT_NE(a4Fit, letterFit);
  EXPECT_TRUE(document->hasUnsavedChanges()) << "the paper size is saved with the document";

  // A stored code outside the table is laid out as Letter and shown so.
  document->setUnchanged();
  group().setPageSize(9);
  refresh(0);
  EXPECT_EQ(layout().paperSize.getSelectedId(), 1);
  // The fallback to Letter is for display only: the stored code stays 9, and the document does not
  // count as changed.
  EXPECT_EQ(group().getPageSize(), 9);
  EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(DocumentEditorTest, MarginsAreReadAndWrittenByEdge)
{
  group().setMargins(1.0, 0.75, 0.5, 1.5); // left, right, bottom, top
  document->setUnchanged();
  refresh(0);
  EXPECT_EQ(layout().leftMargin.getValue(), 1.0);
  EXPECT_EQ(layout().rightMargin.getValue(), 0.75);
  EXPECT_EQ(layout().topMargin.getValue(), 1.5);
  EXPECT_EQ(layout().bottomMargin.getValue(), 0.5);
  EXPECT_FALSE(document->hasUnsavedChanges()) << "showing margins writes nothing";

  layout().topMargin.setValue(1.25, juce::sendNotificationSync);
  // A reference to the group's own box, not a copy, so the checks further down see later writes
  // through it. Corner a holds left and bottom, corner b right and top.
  const prim::planar::Box& m = group().getMargins();
  EXPECT_EQ(m.b.y, 1.25);
  EXPECT_EQ(m.a.y, 0.5);
  EXPECT_EQ(m.a.x, 1.0);
  EXPECT_EQ(m.b.x, 0.75);
  EXPECT_TRUE(document->hasUnsavedChanges());

  // Stored values outside the boxes' ranges or steps are shown held and
  // written back; a value that is no number keeps its box's last value,
  // which the write-back stores.
  group().setMargins(0.1, 7.0, 0.3, std::nan(""));
  // Left 0.1 rises to its minimum of 0.5, and right 7.0 falls to 2.0. Bottom 0.3 is above its
  // minimum but moves to the step at 0.25. The top is not a number, so its box keeps the 1.25 set
  // above, and that value is stored.
  refresh(0);
  EXPECT_EQ(layout().leftMargin.getValue(), 0.5);
  EXPECT_EQ(layout().rightMargin.getValue(), 2.0);
  EXPECT_EQ(layout().bottomMargin.getValue(), 0.25);
  EXPECT_EQ(m.a.x, 0.5);
  EXPECT_EQ(m.b.x, 2.0);
  EXPECT_EQ(m.a.y, 0.25);
  EXPECT_EQ(m.b.y, 1.25);
}

TEST_F(DocumentEditorTest, TheAssignmentPageFollowsRoleMetadataAndReport)
{
  globals.serverTimeAtSync = 1700000000000; // the server's time is known
  NotationFlow& score = addScore(chorale());
  score.assessmentType = 0x111;
  struct Case
  {
    const char* what;
    bool student;
    int type;
    const char* grade;
    bool incremental, showGrade, counting;
    const char* text;
    bool information, retake, continuing, report;
  };
  // In these rows the information button needs metadata and is off during a countdown. Retake
  // needs a student, a practice (type 1) and a report, and continuing needs incremental grading as
  // well. The report button needs a report, even one with an empty grade, and a teacher gets it
  // although the grade is not shown.
  const Case cases[] = {
      {"teacher without metadata", false, 2, nullptr, false, true, false, "", false, false, false, false},
      {"practice, incremental", true, 1, gradeB, true, true, false, "B+ 88% (44.00 out of 50.00 points)", true, true,
       true, true},
      {"practice, not incremental", true, 1, gradeB, false, true, false, "B+ 88% (44.00 out of 50.00 points)", true,
       true, false, true},
      {"assignment, counting down", true, 2, gradeB, true, true, true, "B+ 88% (44.00 out of 50.00 points)", false,
       false, false, true},
      {"teacher sees the grade", false, 1, gradeB, true, false, false, "B+ 88% (44.00 out of 50.00 points)", true,
       false, false, true},
      {"report without a grade", true, 1, "", true, true, false, "", true, true, true, true},
      {"metadata without a report", true, 1, nullptr, true, true, false, "", true, false, false, false},
  };
  for (const Case& c : cases)
  {
    // A text once written stays while a report exists, so without this each row would still show
    // the text of the row before it.
    assignment().clearGradeText();
    DocumentTestAccess::setStudentRole(*document, c.student);
    DocumentTestAccess::setIncrementalGrading(*document, c.incremental);
    DocumentTestAccess::setShowGrade(*document, c.showGrade);
    DocumentTestAccess::setCountingState(*document, c.counting ? 1 : 0);
    // This compares addresses, not wording: c refers into the table, so only the first row
    // matches. That row gets no metadata at all, and its type is not applied, whereas the last row
    // has metadata but no report.
    if (c.what == cases[0].what)
      DocumentTestAccess::setMetadata(*document, nullptr);
    else
      setAssignment(c.type, c.grade);
    refresh(1);
    EXPECT_EQ(assignment().gradeText.getText(), c.text) << c.what;
    EXPECT_EQ(assignment().information.isEnabled(), c.information) << c.what;
    EXPECT_EQ(assignment().retake.isEnabled(), c.retake) << c.what;
    EXPECT_EQ(assignment().continuePractice.isEnabled(), c.continuing) << c.what;
    EXPECT_EQ(assignment().report.isEnabled(), c.report) << c.what;
  }
  DocumentTestAccess::setCountingState(*document, 0);

  // A held-back grade tells when it comes, and the report stays shut.
  const prim::int64 release = 1800000000;
  setAssignment(1, gradeB,
                "<delayshowinggrade>1</delayshowinggrade><dateshowinggrade>" + juce::String(release) +
                    "</dateshowinggrade>");
  DocumentTestAccess::setStudentRole(*document, true);
  DocumentTestAccess::setShowGrade(*document, false);
  assignment().clearGradeText();
  refresh(1);
  // Only the fixed start is spelled out, since the rest is a formatted date. The next check ties
  // the whole text to what the document itself gives.
  EXPECT_TRUE(assignment().gradeText.getText().startsWith("Unavailable until ")) << assignment().gradeText.getText();
  EXPECT_EQ(assignment().gradeText.getText(), document->getGradeAvailabilityText());
  EXPECT_FALSE(assignment().report.isEnabled());
  // Without the server's time the reason is the connection.
  globals.serverTimeAtSync = -1;
  // Without clearing, the earlier text naming the date would stay, because the report is still
  // there.
  assignment().clearGradeText();
  refresh(1);
  EXPECT_EQ(assignment().gradeText.getText(), "Unavailable (can't connect to server)");

  // Once written, the text stays while the report exists, and goes with it.
  globals.serverTimeAtSync = 1700000000000;
  // Showing the grade is not enough to replace a text already written: the connection message
  // survives the next refresh.
  DocumentTestAccess::setShowGrade(*document, true);
  refresh(1);
  EXPECT_EQ(assignment().gradeText.getText(), "Unavailable (can't connect to server)");
  // This call lets the text be written anew. After it, the next pass replaces the old message with
  // the grade.
  editor().refreshAssignmentPage();
  refresh(1);
  EXPECT_EQ(assignment().gradeText.getText(), "B+ 88% (44.00 out of 50.00 points)");
  setAssignment(1, nullptr);
  refresh(1);
  EXPECT_EQ(assignment().gradeText.getText(), "");
}

TEST_F(DocumentEditorTest, TheGradeTextShowsTheWholeSummaryAndTheRowsBelowMakeRoom)
{
  frame().showEditor(DocumentEditor::kind);
  refresh(1);
  AssignmentSettingsPage& page = assignment();
  // The summary wraps only at a real width, so the panel must have laid the page out before any
  // height is compared.
  ASSERT_GT(page.getWidth(), 100);
  // These positions are taken while the text is empty. The later checks compare against them, so
  // they do not depend on the panel's actual size.
  const int empty = page.gradeText.getHeight(), reportTop = page.report.getY();
  const int scaleTop = page.scale.getY();
  EXPECT_EQ(empty, 24);

  // The summary wraps in a box of the panel's width: every line shows, and
  // the buttons, the group and the scale below move down, none overlapping.
  DocumentTestAccess::setStudentRole(*document, true);
  setAssignment(1, gradeB);
  refresh(1);
  ASSERT_EQ(page.gradeText.getText(), "B+ 88% (44.00 out of 50.00 points)");
  EXPECT_GT(page.gradeText.getHeight(), empty);
  // The wrapped text must fit with two pixels to spare, or its last line would be cut off.
  EXPECT_LE(page.gradeText.getTextHeight(), page.gradeText.getHeight() - 2);
  EXPECT_GE(page.retake.getY(), page.gradeText.getBottom());
  EXPECT_EQ(page.continuePractice.getY(), page.retake.getY());
  // The rows below move by exactly the height the box gained, so the gaps between them stay the
  // same.
  EXPECT_EQ(page.report.getY() - reportTop, page.gradeText.getHeight() - empty);
  EXPECT_GE(page.gradingGroup.getBottom(), page.report.getBottom());
  EXPECT_GE(page.letterGradesGroup.getY(), page.gradingGroup.getBottom());
  EXPECT_EQ(page.scale.getY() - scaleTop, page.gradeText.getHeight() - empty);

  // Without the report the box is one row again.
  setAssignment(1, nullptr);
  refresh(1);
  EXPECT_EQ(page.gradeText.getText(), "");
  EXPECT_EQ(page.gradeText.getHeight(), empty);
  EXPECT_EQ(page.report.getY(), reportTop);
}

TEST_F(DocumentEditorTest, EachReportClickWritesANewPageIntoThePrivateFolderAndOpensIt)
{
  juce::StringArray launched;
  // The recorder takes the place of a real launch and keeps the command lines. It holds a
  // reference to the list above, so the previous recorder has to be put back before that list goes
  // out of scope.
  LaunchRecorder previous =
      installLaunchRecorder([&launched](const juce::StringArray& arguments) { launched.add(arguments.joinIntoString(" ")); });
  prim::TemporaryFolder scratch;
  const juce::File folder(juce::String::fromUTF8(scratch.path().c_str()));
  globals.temporaryFolder = folder;
  // Parsing turns the escaped brackets into real ones, so the summary holds B<script>. The page
  // has to escape them again, which the check for the escaped form below confirms.
  setAssignment(2, "<grade percent-correct=\"88\" points-achieved=\"44\" points-possible=\"50\">B&lt;script&gt;</grade>");
  refresh(1);
  ASSERT_TRUE(assignment().report.isEnabled());
  assignment().report.triggerClick();
  // triggerClick only posts the click, so the handler runs when the messages are delivered.
  componenttest::deliverPendingMessages();
  assignment().report.triggerClick();
  componenttest::deliverPendingMessages();
  ASSERT_EQ(launched.size(), 2);
  juce::StringArray names;
  for (const juce::String& line : launched)
  {
    ASSERT_TRUE(line.startsWith("xdg-open file://" + folder.getFullPathName() + "/report")) << line;
    const juce::File page(line.fromFirstOccurrenceOf("file://", false, false));
    EXPECT_TRUE(page.hasFileExtension("html"));
    // The whole page the report maker gives, its inserted texts escaped.
    EXPECT_EQ(page.loadFileAsString(), makeHtmlGradeReport(document->getAssignmentMetadata()));
    EXPECT_TRUE(page.loadFileAsString().contains("B&lt;script&gt;"));
    names.add(page.getFileName());
  }
  // The second report does not overwrite the first, which may still be open in a browser.
  EXPECT_NE(names[0], names[1]);

  // A folder that cannot be written opens nothing.
  globals.temporaryFolder = folder.getChildFile("gone/deeper");
  // The parent of this folder does not exist either, so the page cannot be written and the number
  // of launches stays at two.
  assignment().report.triggerClick();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(launched.size(), 2);
  installLaunchRecorder(std::move(previous));
}

// Where the desktop cannot open the page, a box says so and names the file,
// so that the user can open it another way.
TEST_F(DocumentEditorTest, AReportThatCannotBeOpenedSaysSoNamingItsFile)
{
  // No recorder is installed here, so the launch is really attempted and fails because the program
  // does not exist. The previous opener is returned and put back once the click has been handled.
  const juce::String previousOpener = installLinkOpener("/nonexistent/xdg-open");
  prim::TemporaryFolder scratch;
  const juce::File folder(juce::String::fromUTF8(scratch.path().c_str()));
  globals.temporaryFolder = folder;
  setAssignment(2, gradeB);
  refresh(1);
  assignment().report.triggerClick();
  componenttest::deliverPendingMessages();
  installLinkOpener(previousOpener);
  // In an empty folder the first report takes the plain name.
  const juce::File page = folder.getChildFile("report.html");
  EXPECT_TRUE(page.existsAsFile());
  EXPECT_EQ(boxes.shown, juce::StringArray("warning \"" + translateKey("LabelError") +
                                           "\" \"The file could not be opened:\n" + page.getFullPathName() +
                                           "\n\n/nonexistent/xdg-open was not found.\""));
}

TEST_F(DocumentEditorTest, AFileAssignmentGradedHereShowsItsGradeAndItsReport)
{
  juce::StringArray launched;
  LaunchRecorder previous =
      installLaunchRecorder([&launched](const juce::StringArray& arguments) { launched.add(arguments.joinIntoString(" ")); });
  prim::TemporaryFolder scratch;
  globals.temporaryFolder = juce::File(juce::String::fromUTF8(scratch.path().c_str()));
  // A student's copy of an assignment without course metadata, graded on
  // this machine: its report lies in metadata of the local kind.
  DocumentTestAccess::setAssignmentType(*document, 2);
  document->setStudentRole(true);
  DocumentTestAccess::setMetadata(
      *document, juce::parseXML(juce::String("<filemetadata type=\"local-assignment\"><gradereport><summary>") +
                                gradeB + "</summary></gradereport></filemetadata>"));
  refresh(1);
  EXPECT_EQ(assignment().gradeText.getText(), "B+ 88% (44.00 out of 50.00 points)");
  // The information button depends on course metadata, which a local assignment does not have,
  // although its grade and report are available.
  EXPECT_FALSE(assignment().information.isEnabled());
  ASSERT_TRUE(assignment().report.isEnabled());
  assignment().report.triggerClick();
  componenttest::deliverPendingMessages();
  ASSERT_EQ(launched.size(), 1);
  const juce::File page(launched[0].fromFirstOccurrenceOf("file://", false, false));
  // The report lies in metadata of the local kind, so the expected page is made from getMetadata,
  // where the course test uses getAssignmentMetadata.
  EXPECT_EQ(page.loadFileAsString(), makeHtmlGradeReport(document->getMetadata()));
  // Two pages without a grade would also be equal, so this makes sure that the grade really is in
  // the page.
  EXPECT_TRUE(page.loadFileAsString().contains("<td>B+</td>"));
  installLaunchRecorder(std::move(previous));
}

// The valid indices run from 0 to 12: 0 is the weight, and 1 to 12 are the letters from A+ to D-.
// Writing outside them changes nothing, and reading outside them gives 0.
TEST(GradeDistributionValues, IndicesOutsideTheTableAreIgnored)
{
  GradeDistribution d;
  setGradeDistributionValue(d, 13, 5);
  setGradeDistributionValue(d, -1, 5);
  setGradeDistributionValue(d, 12, 55);
  EXPECT_EQ(getGradeDistributionValue(d, 12), 55);
  EXPECT_EQ(getGradeDistributionValue(d, 13), 0);
  EXPECT_EQ(getGradeDistributionValue(d, -1), 0);
  EXPECT_EQ(getGradeDistributionValue(d, 0), 1);
}

TEST_F(DocumentEditorTest, TheScaleKeepsTheLettersFallingAndMarksTheDocument)
{
  setAssignment(2, nullptr);
  refresh(1);
  GradingScale& scale = assignment().scale;
  juce::StringArray shown;
  for (juce::Slider& slider : scale.sliders)
    shown.add(juce::String(slider.getValue()));
  EXPECT_EQ(shown.joinIntoString(" "), "97 93 90 87 83 80 77 73 70 67 63 60");
  EXPECT_TRUE(scale.isEnabled());
  EXPECT_EQ(scale.labels[4].getTooltip(), "Minimum value of letter grade B.");

  // The moves build on each other, starting from 97 93 90 87 83. B+ asked for 95 stops at A-, 90;
  // B asked for 95 then stops at the new B+, also 90. A+ asked for 85 stops at A, 93. D- has no
  // letter below it, so 55 is taken as it is.
  struct Move
  {
    int row;
    double value;
    double stored;
  };
  // B+ above A- is held at A-, and B then at B+; A+ below A at A; A+ may
  // equal A.
  for (const Move& m : {Move{3, 95, 90}, Move{4, 95, 90}, Move{0, 85, 93}, Move{0, 93, 93}, Move{11, 55, 55}})
  {
    scale.sliders[m.row].setValue(m.value, juce::sendNotificationSync);
    componenttest::deliverPendingMessages();
    // Rows count from 0 but the letters start at index 1, after the weight.
    EXPECT_EQ(document->getGradeDistribution()[m.row + 1], m.stored) << m.row << " " << m.value;
    EXPECT_EQ(scale.sliders[m.row].getValue(), m.stored);
  }
  EXPECT_EQ(document->getGradeDistribution()[0], 1) << "the weight has no box";
  EXPECT_TRUE(document->hasUnsavedChanges());

  // Values out of range show held, and are not written back by a refresh.
  DocumentTestAccess::gradeDistribution(*document)[1] = 140;
  DocumentTestAccess::gradeDistribution(*document)[12] = std::nan("");
  DocumentTestAccess::gradeDistribution(*document)[11] = -INFINITY;
  refresh(1);
  // 140 shows as 100 and minus infinity as 50. The value that is no number also shows as 50, not
  // as the 55 this slider held before; a margin box would have kept its last value. The stored 140
  // stays, where the layout page would have written the held value back.
  EXPECT_EQ(scale.sliders[0].getValue(), 100);
  EXPECT_EQ(scale.sliders[11].getValue(), 50);
  EXPECT_EQ(scale.sliders[10].getValue(), 50);
  EXPECT_EQ(document->getGradeDistribution()[1], 140);

  // Disabled for a student and for a document that is no assignment.
  DocumentTestAccess::setStudentRole(*document, true);
  refresh(1);
  EXPECT_FALSE(scale.isEnabled());
  // The role is set back first, so that the scale can only be disabled by the type.
  DocumentTestAccess::setStudentRole(*document, false);
  DocumentTestAccess::setAssignmentType(*document, 0);
  refresh(1);
  EXPECT_FALSE(scale.isEnabled());
}
