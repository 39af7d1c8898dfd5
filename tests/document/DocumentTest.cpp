/*
 * Drives documents through reset, naming, refresh, closing, grading, selection and assignment
 * states, and checks what they report afterwards. The document tests build their documents in the
 * fixture's Globals, force state through DocumentTestAccess where needed, and read results from
 * the document, its headless window and the log of scripted message boxes. Answers to a box have
 * to be set before the call that opens it. TestFlowObject stands in for real flow content. The
 * last two tests need no document and check the analysis type names and the cursor stack of a bare
 * component.
 */
#include "tests/document/DocumentFixture.h"

#include "document/Animation.h"
#include "document/Content.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/MouseCursorStack.h"
#include "document/Page.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// A flow object whose grading answers are set by the test.
class TestFlowObject : public FlowObject
{
public:
  TestFlowObject(Document& document, bool assessed, bool incomplete)
      : FlowObject(document), assessed(assessed), incomplete(incomplete)
  {
  }
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
  bool hasAssessment() override { return assessed; }
  bool isIncomplete() override { return incomplete; }
  // Counters instead of flags let a test tell a repeated call from a first one, as when the same
  // object is selected twice.
  void hideEditor() override { ++editorsHidden; }
  void showEditor() override { ++editorsShown; }

  bool assessed, incomplete;
  int editorsHidden = 0, editorsShown = 0;
};

// Builds a root with the given type and, nested in it, an assignment holding the title "Chorale
// 12". Each createNewChildElement returns the child that its parent now owns, so the chained calls
// go one level deeper and the returned root frees the whole tree.
std::unique_ptr<juce::XmlElement> assignmentMetadata(const char* type)
{
  auto metadata = std::make_unique<juce::XmlElement>("filemetadata");
  metadata->setAttribute("type", type);
  metadata->createNewChildElement("assignment")->createNewChildElement("title")->addTextElement("Chorale 12");
  return metadata;
}
} // namespace

TEST_F(DocumentTest, ResetLeavesAnEmptyAssignmentInCursorMode)
{
  // Has to be set before the document is made, which takes its grade distribution from the Globals
  // during construction.
  globals.defaultGradeDistribution[12] = 55;
  Document& document = makeDocument();

  EXPECT_EQ(document.getAssignmentType(), 2);
  EXPECT_FALSE(document.isStudentRole());
  EXPECT_EQ(document.getGradeDistribution()[12], 55);
  EXPECT_FALSE(document.canUndo());
  EXPECT_FALSE(document.hasUnsavedChanges());
  EXPECT_EQ(host(document).getName(), document.getDisplayName());
  EXPECT_FALSE(host(document).getName().endsWith(" *"));
  EXPECT_EQ(document.getPageGroup()->canvases.size(), 1);
  EXPECT_TRUE(document.isCursorMode());
  // The pair (-1, -1) stands for no selected range; clearSelectionRange goes back to it too.
  EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));
  EXPECT_EQ(globals.getCurrentDocument(), &document);
  EXPECT_EQ(host(document).pageGroupWidthUpdates, 1);
  EXPECT_FALSE(host(document).startTimerVisible);
  EXPECT_FALSE(host(document).countdownVisible);

  // The Content at the bottom, then the page group, then the flow.
  EventStack& stack = *document.getEventStack();
  ASSERT_EQ(stack.size(), 3);
  EXPECT_EQ(stack.getHandler(0), document.getContent());
  EXPECT_EQ(stack.getHandler(1), document.getPageGroup());
  EXPECT_EQ(stack.getHandler(2), document.getFlow());
  // Index 2 is the I-beam that belongs to cursor mode; object mode shows index 1, the arrow.
  EXPECT_EQ(document.getCursorStack()->getTopIndex(), 2);
}

TEST_F(DocumentTest, UntitledNamesCountUpAndSurviveAClear)
{
  Document& first = makeDocument();
  Document& second = makeDocument();
  const juce::String a = first.getFileName(), b = second.getFileName();
  ASSERT_TRUE(a.startsWith("Untitled"));
  // The first name may already carry a number, so the test counts on from whatever it gets: a
  // plain "Untitled" counts as 1 and makes the next "Untitled 2", while "Untitled 3" gives n = 3
  // and makes the next "Untitled 4".
  const int n = a == "Untitled" ? 1 : a.fromLastOccurrenceOf(" ", false, false).getIntValue();
  EXPECT_EQ(b, "Untitled " + juce::String(n + 1));
  EXPECT_EQ(globals.documents.indexOf(&first), 0);

  // Gives the document unsaved changes before the clear, so that the window name compared after
  // the reset also shows that no " *" is left over.
  second.beginNewTransaction();
  second.setChanged();
  // With false the object outlives the clear: it leaves the list of documents and loses its
  // Content, but can be filled again by reset.
  second.clear(false);
  EXPECT_EQ(globals.documents.indexOf(&second), -1);
  EXPECT_EQ(second.getContent(), nullptr);
  second.reset();
  EXPECT_EQ(second.getFileName(), b);
  EXPECT_EQ(host(second).getName(), b);
  EXPECT_EQ(globals.getCurrentDocument(), &second);
}

TEST_F(DocumentTest, DisplayNameAndTitle)
{
  Document& document = makeDocument();
  EXPECT_EQ(document.getTitle(), document.getFileName());

  // Assignment metadata gives its title; other metadata does not count.
  DocumentTestAccess::setMetadata(document, assignmentMetadata("public-tutorial"));
  EXPECT_EQ(document.getTitle(), document.getFileName());
  EXPECT_FALSE(document.hasAssignmentMetadata());
  // Same tree as before with another type, so the type alone decides whether the title is used.
  DocumentTestAccess::setMetadata(document, assignmentMetadata("course-assignment"));
  EXPECT_EQ(document.getTitle(), "Chorale 12");
  EXPECT_FALSE(document.hasGradeReport());
  // The report is looked up directly under the metadata root, and its mere presence is enough: the
  // element is empty.
  document.getMetadata()->createNewChildElement("gradereport");
  EXPECT_TRUE(document.hasGradeReport());
}

TEST_F(DocumentTest, RefreshSizesTheContentToTheWorkspace)
{
  Document& document = makeDocument();
  Content& content = *document.getContent();
  document.refresh(false); // dirty since construction
  EXPECT_EQ(content.getWidth(), 955);
  EXPECT_EQ(content.getHeight(), 1230);

  // Resizing the Content arranges the pages again, which marks the
  // document for the next refresh.
  content.setSize(1, 1);
  document.refresh(false);
  EXPECT_EQ(content.getWidth(), 955);
  // Shrinks the Content again so that the forced refresh has a wrong size to put right.
  content.setSize(1, 1);
  document.refresh(true);
  EXPECT_EQ(content.getHeight(), 1230);
}

TEST_F(DocumentTest, ConfirmCloseAsksOnlyWithUnsavedChanges)
{
  Document& document = makeDocument();
  EXPECT_EQ(document.confirmClose(), 1);
  EXPECT_TRUE(boxes.shown.isEmpty());

  // Set once for the whole loop: confirmClose reports the choice without saving, even for the
  // answer that asks for a save, so the document stays changed and the next round asks again.
  document.setChanged();
  // First button saves first (2), the second goes on (1), anything else cancels.
  const std::pair<int, int> cases[] = {{1, 2}, {2, 1}, {0, 0}, {3, 0}};
  for (auto [answer, result] : cases)
  {
    boxes.answers = {answer};
    EXPECT_EQ(document.confirmClose(), result) << "answer " << answer;
  }
  // A log entry holds the kind of box, its title, text and three buttons, then the answer given.
  EXPECT_EQ(boxes.shown[0], "question \"LabelSaveDocument\" \"InfoSaveChangesTo " + document.getFileName() +
                                "?\" \"LabelSave\" \"LabelDontSave\" \"LabelCancel\" -> 1");
  // One call per question asked; the first confirmClose, which had nothing to ask, did not raise
  // the window.
  EXPECT_EQ(host(document).toFrontCalls, 4);
}

TEST_F(DocumentTest, ConfirmGrade)
{
  Document& document = makeDocument();
  // Type 1 is graded without a question, while type 2, the one a new document starts with, asks
  // first.
  DocumentTestAccess::setAssignmentType(document, 1);
  EXPECT_TRUE(document.confirmGrade());
  EXPECT_TRUE(boxes.shown.isEmpty());

  DocumentTestAccess::setAssignmentType(document, 2);
  boxes.answers = {2};
  EXPECT_FALSE(document.confirmGrade());
  EXPECT_EQ(boxes.shown[0], "question \"LabelGradeDocument\" \"InfoGradeDocument\" \"LabelYes\" \"LabelNo\" \"\" -> 2");
  boxes.answers = {1};
  EXPECT_TRUE(document.confirmGrade());
  EXPECT_EQ(boxes.shown.size(), 2);

  // A student's assignment with an unanswered question asks a second time.
  auto* question = new TestFlowObject(document, true, true);
  // The flow gets the object as a raw pointer and the test never deletes it.
  document.getFlow()->addObject(question);
  DocumentTestAccess::setStudentRole(document, true);
  DocumentTestAccess::setMetadata(document, assignmentMetadata("course-assignment"));
  ASSERT_TRUE(document.hasUnfinishedAssessments());
  boxes.shown.clear();
  boxes.answers = {1, 1};
  EXPECT_TRUE(document.confirmGrade());
  // The second question wants the first button as well: 1 then 3 refuses, just as 2 does further
  // down.
  boxes.answers = {1, 3};
  EXPECT_FALSE(document.confirmGrade());
  // Two calls with two boxes each, so entry 1 is the second question of the first call.
  ASSERT_EQ(boxes.shown.size(), 4);
  EXPECT_TRUE(boxes.shown[1].contains("\"InfoGradeUnfinishedDocument\""));
  // One answer is enough here, since refusing the first question ends the call before the second.
  boxes.answers = {0};
  EXPECT_FALSE(document.confirmGrade());

  // A graded assignment has nothing unfinished.
  document.getMetadata()->createNewChildElement("gradereport");
  EXPECT_FALSE(document.hasUnfinishedAssessments());

  // An assignment handed out as a file, without metadata or with its local
  // kind, asks as well until its report is in; a teacher is never asked.
  for (const char* kind : {"", "local-assignment"})
  {
    // The empty kind stands for no metadata at all. Either way the tree with the earlier grade
    // report is replaced, so the assignment counts as ungraded again.
    DocumentTestAccess::setMetadata(document, *kind == 0 ? nullptr : assignmentMetadata(kind));
    EXPECT_TRUE(document.hasUnfinishedAssessments()) << kind;
    boxes.shown.clear();
    boxes.answers = {1, 2};
    EXPECT_FALSE(document.confirmGrade()) << kind;
    ASSERT_EQ(boxes.shown.size(), 2) << kind;
    EXPECT_TRUE(boxes.shown[1].contains("\"InfoGradeUnfinishedDocument\"")) << kind;
    DocumentTestAccess::setStudentRole(document, false);
    EXPECT_FALSE(document.hasUnfinishedAssessments()) << kind;
    // Back to student for the next round and for the check after the loop, which would pass for a
    // teacher even without a report.
    DocumentTestAccess::setStudentRole(document, true);
  }
  // Relies on "local-assignment" being the last kind: after the empty one there would be no
  // metadata to add the report to.
  document.getMetadata()->createNewChildElement("gradereport");
  EXPECT_FALSE(document.hasUnfinishedAssessments());
}

TEST_F(DocumentTest, SelectionAndModes)
{
  Document& document = makeDocument();
  auto* first = new TestFlowObject(document, false, false);
  auto* second = new TestFlowObject(document, false, false);
  document.getFlow()->addObject(first);
  document.getFlow()->addObject(second);

  document.selectFlowObject(second);
  EXPECT_TRUE(document.isObjectMode());
  // Indices count from 0 in the order the objects were added.
  EXPECT_EQ(document.getSelectedIndex(), 1);
  EXPECT_EQ(document.getSelectedFlowObject(), second);
  EXPECT_EQ(document.getCursorStack()->getTopIndex(), 1);
  EXPECT_EQ(second->editorsShown, 1);

  // Selecting the selected object again opens its editor again only.
  document.selectFlowObject(second);
  EXPECT_EQ(second->editorsHidden, 0);
  EXPECT_EQ(second->editorsShown, 2);
  // Moving the selection closes the editor of the object that loses it, which the counter of the
  // second object shows.
  document.selectFlowObject(first);
  EXPECT_EQ(second->editorsHidden, 1);

  // A student cannot leave object mode; a teacher can, and the old index
  // no longer selects anything.
  DocumentTestAccess::setStudentRole(document, true);
  document.enterCursorMode();
  EXPECT_TRUE(document.isObjectMode());
  DocumentTestAccess::setStudentRole(document, false);
  document.enterCursorMode();
  EXPECT_TRUE(document.isCursorMode());
  EXPECT_EQ(first->editorsHidden, 1);
  EXPECT_EQ(document.getSelectedIndex(), -1);
  EXPECT_EQ(document.getSelectedFlowObject(), nullptr);
  EXPECT_EQ(document.getCursorStack()->getTopIndex(), 2);

  // The range is kept as given, with the larger value first; it is not sorted.
  document.setSelectionRange(5, 2);
  EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(5, 2));
  document.clearSelectionRange();
  EXPECT_EQ(document.getSelectionRange(), prim::planar::IntVector(-1, -1));
}

TEST_F(DocumentTest, AssignmentStateQueries)
{
  Document& document = makeDocument();
  EXPECT_TRUE(document.isAssignment());
  EXPECT_FALSE(document.isPractice());
  // An assignment time alone shows no timer while the document is in the teacher role; the same
  // time makes a student wait for the countdown.
  DocumentTestAccess::setAssignmentTime(document, 600);
  EXPECT_FALSE(document.isShowingTimer());
  DocumentTestAccess::setStudentRole(document, true);
  EXPECT_TRUE(document.isWaitingForCountdown());
  // The counting state moves the student on: before it is set the document waits, 1 means the
  // countdown runs and 2 that time is up.
  DocumentTestAccess::setCountingState(document, 1);
  EXPECT_FALSE(document.isWaitingForCountdown());
  EXPECT_TRUE(document.isCountingDown());
  DocumentTestAccess::setCountingState(document, 2);
  EXPECT_TRUE(document.isTimeUp());
  EXPECT_FALSE(document.hasAssessment());
  // Assessment is asked of the flow's objects, so one that answers yes is enough to turn the
  // result.
  document.getFlow()->addObject(new TestFlowObject(document, true, false));
  EXPECT_TRUE(document.hasAssessment());
  EXPECT_TRUE(document.isInUse());
}

TEST(AnalysisTypeName, KnownCodesAndOthers)
{
  // The position in the table is the code. Codes 0 and 7 lie just outside the named range 1 to 6
  // and give an empty name.
  const char* names[] = {"", "Roman", "Chordal", "Interval", "Blank", "Note", "Scale Degree", ""};
  for (int code = 0; code < 8; ++code)
    EXPECT_EQ(analysisTypeName(prim::int16(code)), names[code]);
}

TEST(MouseCursorStack, KeepsTheArrowAtTheBottom)
{
  // Declared first so that JUCE is running before the component exists and shuts down after it is
  // gone.
  const juce::ScopedJuceInitialiser_GUI gui;
  juce::Component component;
  component.setMouseCursor(juce::MouseCursor::CrosshairCursor);
  MouseCursorStack stack(component);
  EXPECT_EQ(stack.size(), 1);
  // The stack starts with the arrow, index 1, but leaves the component's own cursor alone until a
  // cursor is set.
  EXPECT_EQ(stack.getTopIndex(), 1);
  EXPECT_EQ(component.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));

  stack.setCursor(1, -1);
  EXPECT_EQ(stack.size(), 1);
  EXPECT_EQ(component.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
  // The second round shows that setting the same cursor again does not pile up: the size stays 2
  // with the arrow below.
  for (int i = 0; i < 2; ++i)
  {
    stack.setCursor(4, -1);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.getIndex(0), 1);
    EXPECT_EQ(stack.getIndex(1), 4);
  }
  // Replaces the 4 on top instead of adding to it, so the size is still 2 in the checks below.
  stack.setCursor(2, -1);
  EXPECT_EQ(component.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::IBeamCursor));
  // Indices outside the known cursors are ignored by both setCursor and push, leaving size and top
  // as they were.
  for (int outside : {-1, 7, 1000})
  {
    stack.setCursor(outside, -1);
    stack.push(outside, -1);
    EXPECT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.getTopIndex(), 2);
  }
  stack.pop();
  // One pop too many on purpose: the first removes the 2, the second finds just the arrow and
  // leaves it.
  stack.pop();
  EXPECT_EQ(stack.size(), 1);
  EXPECT_EQ(stack.getTopIndex(), 1);
}
