// The multiple-choice question: its layout, the student's selection with its
// undo, the score, grading into the report, feedback, painting and its keys
// in a document file.
#include "assessment/MultipleChoiceFlow.h"
#include "assessment/MultipleChoiceEditing.h"
#include "document/Page.h"
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/graph/ArchiveTestUtil.h"
#include "tests/support/RecordingPainter.h"
#include "tests/support/document/FlowTestAccess.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace
{
using Choice = MultipleChoiceFlow::Choice;
using prim::planar::Box;
using prim::planar::Vector;

// The box typefaces' text face is 1 unit high: 12 points give a font height
// of 1/6 inch, a label box of 0.1 and an empty line of 1/6.
constexpr double line = 1.0 / 6.0, label = 0.1;

class MultipleChoiceTest : public NotationFlowTest
{
protected:
  // A question of choices without glyphs in the box faces (so nothing but
  // the boxes is painted), standing alone.
  std::unique_ptr<MultipleChoiceFlow> makeQuestion(int choices)
  {
    auto question = std::make_unique<MultipleChoiceFlow>(*document, "Question", globals.typefaces,
                                                         makeDefaultTextStyle());
    question->points = 1;
    for (int i = 0; i < choices; ++i)
      question->addChoice("Choice", false, {}, false);
    return question;
  }
  // A question in the document's flow, laid out on the page.
  MultipleChoiceFlow& addQuestion(int choices)
  {
    MultipleChoiceFlow* question = makeQuestion(choices).release();
    document->getFlow()->addObject(question);
    return *question;
  }
  HeadlessWindow& window() { return *dynamic_cast<HeadlessWindow*>(document->getWindow()); }

  // A press on the centre of the choice's box, as the flow hands it over.
  void click(MultipleChoiceFlow& question, int index)
  {
    const Box& box = question.getChoice(index)->labelBox;
    InputEvent press({0, 0}, InputEvent::MouseDown, InputEvent::LeftButton);
    press.localPosition = Vector((box.a.x + box.b.x) / 2, (box.a.y + box.b.y) / 2);
    EXPECT_TRUE(question.respond(press));
  }

  static std::vector<bool> selection(const MultipleChoiceFlow& question)
  {
    std::vector<bool> selected;
    for (const Choice* choice : question.items)
      selected.push_back(choice->isSelected);
    return selected;
  }

  static std::string quiet(const std::function<void()>& f)
  {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(MultipleChoiceTest, NewQuestionAndReadTargetDefaults)
{
  std::unique_ptr<MultipleChoiceFlow> made(dynamic_cast<MultipleChoiceFlow*>(services->makeQuestion(*document)));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->text.juceString(), "Question");
  EXPECT_EQ(made->points, 1.0);
  ASSERT_EQ(made->getNumChoices(), 2);
  EXPECT_EQ(made->getChoice(0)->text.juceString(), "Choice 1");
  EXPECT_EQ(made->getChoice(1)->text.juceString(), "Choice 2");
  for (const Choice* choice : made->items)
  {
    EXPECT_FALSE(choice->isCorrect || choice->isSelected);
    EXPECT_TRUE(choice->explanation.juceString().isEmpty());
    EXPECT_GT(choice->layout.words.n(), 0) << "typeset at once";
  }
  EXPECT_TRUE(made->hasAssessment());
  EXPECT_TRUE(made->isIncomplete());

  std::unique_ptr<FlowObject> stored(services->makeFlowObject("MultipleChoiceFlow", *document));
  auto* empty = dynamic_cast<MultipleChoiceFlow*>(stored.get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->itemIndent, 0.25);
  EXPECT_FALSE(empty->multiSelection);
  EXPECT_EQ(empty->points, 0.0);
  EXPECT_EQ(empty->score, 0.0);
  EXPECT_FALSE(empty->isGraded);
  EXPECT_EQ(empty->numColumns, 1);
  EXPECT_EQ(empty->styling.size, 12.0);
  EXPECT_EQ(empty->styling.border, 0.02);
  EXPECT_EQ(empty->styling.margin, 0.04);
  EXPECT_EQ(empty->getNumChoices(), 0);
}

// Five choices in two columns: rows {0, 1}, {2, 3}, {4} from the top, a row
// as high as its tallest text, so a two-line answer in either column stays
// in its own row (choice 1's second line reached over the question), and
// every answer ending on its row's bottom line, so the boxes of a row stand
// level beside the last lines (hung from the row's top, the box of a short
// answer stood a line above its neighbour's).
TEST_F(MultipleChoiceTest, ChoicesGrowUpwardsInRowsAsHighAsTheirTallestText)
{
  auto question = makeQuestion(0);
  for (const char* answer : {"a", "b\nb", "c\nc", "d", "e"})
    question->addChoice(answer, false, {}, false);
  question->numColumns = 2;
  question->makeRegions({6.9, 0}, {6.9, 9});

  ASSERT_EQ(question->regions.size(), 1);
  const double inset = 0.06, columnWidth = (6.0 - 2 * inset) / 2;
  // The bottom of each choice's text; its box stands beside its last line.
  const double textY[] = {inset + 3 * line, inset + 3 * line, inset + line, inset + line, inset};
  const int lines[] = {1, 2, 2, 1, 1};
  for (int i = 0; i < 5; ++i)
  {
    const Choice& c = *question->getChoice(i);
    const double x = inset + columnWidth * (i % 2);
    EXPECT_NEAR(c.labelBox.a.x, x + 0.25, 1e-12) << i;
    EXPECT_NEAR(c.labelBox.a.y, textY[i], 1e-12) << i;
    EXPECT_NEAR(c.labelBox.b.x, x + 0.25 + label, 1e-12) << i;
    EXPECT_NEAR(c.labelBox.b.y, textY[i] + label, 1e-12) << i;
    EXPECT_NEAR(c.textPosition.x, x + 0.25 + 2 * label, 1e-12) << i;
    EXPECT_NEAR(c.textPosition.y, textY[i], 1e-12) << i;
    EXPECT_NEAR(c.layout.height, lines[i] * line, 1e-12) << i;
    EXPECT_NEAR(c.layout.width, columnWidth - (0.25 + 2 * label), 1e-12) << i;
  }
  // No text reaches into another row or over the question.
  for (int i = 0; i < 5; ++i)
  {
    const Choice& c = *question->getChoice(i);
    const double top = c.textPosition.y + c.layout.height;
    EXPECT_LE(top, question->questionPosition.y + 1e-12) << i;
    for (int j = i + 2 - i % 2; j < 5; ++j)
      EXPECT_LE(question->getChoice(j)->textPosition.y + question->getChoice(j)->layout.height,
                c.textPosition.y + 1e-12)
          << i << " above " << j;
  }
  EXPECT_NEAR(question->questionPosition.x, inset, 1e-12);
  EXPECT_NEAR(question->questionPosition.y, inset + 5 * line, 1e-12);
  EXPECT_NEAR(question->questionLayout.width, 6.0 - 2 * inset, 1e-12);
  // 6.9 inches give a region 6 wide; no inset above the question.
  EXPECT_EQ(question->regions[0]->getSize().x, 6.0);
  EXPECT_NEAR(question->regions[0]->getSize().y, inset + 6 * line, 1.0 / 1024);

  // A laid-out question keeps one region.
  question->makeRegions({6.9, 0}, {6.9, 9});
  EXPECT_EQ(question->regions.size(), 1);
}

TEST_F(MultipleChoiceTest, ColumnCountsBelowOneLayOutAsOneColumn)
{
  for (prim::int32 columns : {0, -3, std::numeric_limits<prim::int32>::min()})
  {
    auto question = makeQuestion(3);
    question->numColumns = columns;
    question->makeRegions({6.5, 0}, {6.5, 9});
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(question->getChoice(i)->labelBox.a.x, 0.06 + 0.25) << columns;
      EXPECT_NEAR(question->getChoice(i)->labelBox.a.y, 0.06 + (2 - i) * line, 1e-12) << columns;
    }
  }
}

TEST_F(MultipleChoiceTest, FindChoiceAtTakesTheBoxWithItsLeftAndBottomEdges)
{
  auto question = makeQuestion(2);
  question->makeRegions({6.5, 0}, {6.5, 9});
  const Box box = question->getChoice(1)->labelBox;
  const Choice* second = question->getChoice(1);
  struct Case
  {
    Vector point;
    const Choice* expected;
  };
  const Case cases[] = {
      {{box.a.x + 0.05, box.a.y + 0.05}, second},           // inside
      {{box.a.x, box.a.y + 0.05}, second},                  // left edge
      {{box.a.x + 0.05, box.a.y}, second},                  // bottom edge
      {{box.b.x, box.a.y + 0.05}, nullptr},                 // right edge
      {{box.a.x + 0.05, box.b.y}, nullptr},                 // top edge
      {question->getChoice(1)->textPosition + Vector(0.1, 0.05), nullptr}, // the answer text
  };
  for (const Case& c : cases)
    EXPECT_EQ(question->findChoiceAt(c.point), c.expected) << c.point.x << " " << c.point.y;
  EXPECT_EQ(question->findChoiceAt(Vector(question->getChoice(0)->labelBox.a.x, question->getChoice(0)->labelBox.a.y)),
            question->getChoice(0));
}

TEST_F(MultipleChoiceTest, ChoicesOutsideTheListAreNone)
{
  auto question = makeQuestion(2);
  auto other = makeQuestion(1);
  EXPECT_EQ(question->getChoice(-1), nullptr);
  EXPECT_EQ(question->getChoice(2), nullptr);
  EXPECT_EQ(question->indexOfChoice(question->getChoice(1)), 1);
  EXPECT_EQ(question->indexOfChoice(other->getChoice(0)), -1);
  EXPECT_EQ(question->indexOfChoice(nullptr), -1);
}

TEST_F(MultipleChoiceTest, AddChoiceLabelsOnlyTheNewChoice)
{
  auto question = makeQuestion(2);
  question->styling.bulletStyle = 0x11;
  question->addChoice("Third", true, "Why", false);
  EXPECT_EQ(question->getChoice(0)->text.juceString(), "Choice");
  EXPECT_EQ(question->getChoice(2)->text.juceString(), "3. Third");
  EXPECT_TRUE(question->getChoice(2)->isCorrect);
  EXPECT_EQ(question->getChoice(2)->explanation.juceString(), "Why");
  question->styling.bulletStyle = 0x23;
  question->addChoice("Fourth", false, {}, true);
  EXPECT_EQ(question->getChoice(3)->text.juceString(), "d) Fourth");
  EXPECT_TRUE(question->getChoice(3)->isSelected);
}

TEST_F(MultipleChoiceTest, WrongAnswersWithAndWithoutMultipleSelection)
{
  struct Case
  {
    bool selected, correct, wrongSingle, wrongMultiple;
  };
  const Case cases[] = {
      {true, true, false, false},
      {true, false, true, true},
      {false, true, false, true}, // a missed answer counts only with multiple selection
      {false, false, false, false},
  };
  auto question = makeQuestion(1);
  Choice& c = *question->getChoice(0);
  for (const Case& k : cases)
  {
    c.isSelected = k.selected;
    c.isCorrect = k.correct;
    EXPECT_EQ(MultipleChoiceFlow::isWrongAnswer(c, false), k.wrongSingle) << k.selected << k.correct;
    EXPECT_EQ(MultipleChoiceFlow::isWrongAnswer(c, true), k.wrongMultiple) << k.selected << k.correct;
  }
}

TEST_F(MultipleChoiceTest, SingleSelectionKeepsOneChoiceAndScoresAllOrNothing)
{
  auto question = makeQuestion(3);
  question->getChoice(2)->isCorrect = true;
  std::string out = quiet([&] { question->toggleChoice(*question->getChoice(1)); });
  EXPECT_EQ(out, "Multiple choice (score/points): 0 / 1\n");
  out = quiet([&] { question->toggleChoice(*question->getChoice(2)); });
  EXPECT_EQ(selection(*question), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(question->score, 1.0);
  // The selected choice again: nothing changes.
  quiet([&] { question->toggleChoice(*question->getChoice(2)); });
  EXPECT_EQ(selection(*question), (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(question->isIncomplete());
}

TEST_F(MultipleChoiceTest, MultipleSelectionScoresTheChoicesJudgedRight)
{
  struct Case
  {
    std::vector<bool> correct;
    std::vector<int> toggles;
    double score;
    const char* lastLine;
  };
  const Case cases[] = {
      // correct {0, 2}, selected {0, 1}: choice 0 picked, choice 3 left out.
      {{true, false, true, false}, {0}, 0.75, "Multiple choice (score/points): 0.75 / 1\n"},
      {{true, false, true, false}, {0, 1}, 0.5, "Multiple choice (score/points): 0.5 / 1\n"},
      // correct {0}, choice 1 picked and dropped: the three wrong ones left out.
      {{true, false, false, false}, {1, 1}, 0.75, "Multiple choice (score/points): 0.75 / 1\n"},
  };
  for (const Case& c : cases)
  {
    auto question = makeQuestion(4);
    question->multiSelection = true;
    for (int i = 0; i < 4; ++i)
      question->getChoice(i)->isCorrect = c.correct[size_t(i)];
    std::string last;
    for (int t : c.toggles)
      last = quiet([&] { question->toggleChoice(*question->getChoice(t)); });
    EXPECT_EQ(question->score, c.score);
    EXPECT_EQ(last, c.lastLine);
  }
}

TEST_F(MultipleChoiceTest, NoCorrectChoiceScoresNothingAndWritesNothing)
{
  auto question = makeQuestion(2);
  question->points = 5;
  question->score = 3; // as read from a file
  EXPECT_EQ(question->getAttainablePoints(), 0.0);
  EXPECT_EQ(quiet([&] { question->toggleChoice(*question->getChoice(0)); }), "");
  EXPECT_EQ(question->score, 0.0);
  auto empty = makeQuestion(0);
  empty->points = 5;
  EXPECT_EQ(empty->getAttainablePoints(), 0.0);
  question->getChoice(1)->isCorrect = true;
  EXPECT_EQ(question->getAttainablePoints(), 5.0);
}

// A student's clicks through the document's undo manager: the step undone
// puts back the selection it found, redo selects again.
TEST_F(MultipleChoiceTest, SelectionStepsUndoAndRedo)
{
  MultipleChoiceFlow& question = addQuestion(2);
  DocumentTestAccess::setStudentRole(*document, true);
  const std::string out = quiet([&] {
    click(question, 0);
    click(question, 1);
  });
  EXPECT_NE(out.find("performing MultipleChoiceSelect\n"), std::string::npos);
  EXPECT_EQ(selection(question), (std::vector<bool>{false, true}));
  EXPECT_NE(quiet([&] { document->undo(); }).find("undo MultipleChoiceSelect\n"), std::string::npos);
  EXPECT_EQ(selection(question), (std::vector<bool>{true, false}));
  quiet([&] { document->undo(); });
  EXPECT_EQ(selection(question), (std::vector<bool>{false, false}));
  quiet([&] { document->redo(); });
  EXPECT_EQ(selection(question), (std::vector<bool>{true, false}));
  quiet([&] { document->redo(); });
  EXPECT_EQ(selection(question), (std::vector<bool>{false, true}));

  question.multiSelection = true;
  quiet([&] { click(question, 0); });
  EXPECT_EQ(selection(question), (std::vector<bool>{true, true}));
  quiet([&] { document->undo(); });
  EXPECT_EQ(selection(question), (std::vector<bool>{false, true}));

  // A graded question keeps the selection it was graded with.
  quiet([&] { document->redo(); });
  question.isGraded = true;
  quiet([&] { document->undo(); });
  EXPECT_EQ(selection(question), (std::vector<bool>{true, true}));
}

TEST_F(MultipleChoiceTest, ATeachersPressOnlyMakesTheQuestionCurrent)
{
  MultipleChoiceFlow& question = addQuestion(2);
  const std::string out = quiet([&] { click(question, 1); });
  EXPECT_EQ(out.find("MultipleChoiceSelect"), std::string::npos);
  EXPECT_EQ(document->getSelectedFlowObject(), &question);
  EXPECT_EQ(window().editorKind, 22);
  EXPECT_EQ(selection(question), (std::vector<bool>{false, false}));
  EXPECT_FALSE(document->canUndo());
  InputEvent release({0, 0}, InputEvent::MouseUp, 0);
  EXPECT_FALSE(question.respond(release));
}

TEST_F(MultipleChoiceTest, GradedPressesExplainWrongAnswersOnly)
{
  MultipleChoiceFlow& question = addQuestion(3);
  question.getChoice(2)->isCorrect = true;
  question.getChoice(0)->explanation = "Too low.";
  question.isGraded = true;
  DocumentTestAccess::setStudentRole(*document, true);
  const juce::Colour tipColour = juce::Colour(255, 69, 0).interpolatedWith(juce::Colours::white, 0.5f);

  // Nothing selected: any box tells so.
  click(question, 1);
  EXPECT_EQ(window().tipKind, 4);
  EXPECT_EQ(window().tipText, "The multiple choice question was not answered.  The correct answer is 3.");
  EXPECT_EQ(window().tipColour, tipColour);

  question.getChoice(0)->isSelected = true;
  click(question, 0);
  EXPECT_EQ(window().tipText, "The answer 1 is incorrect.  Too low.  The correct answer is 3.");
  const int shown = window().showTipCalls;
  click(question, 2); // a right answer
  click(question, 1); // neither picked nor wrong
  EXPECT_EQ(window().showTipCalls, shown);
  EXPECT_EQ(selection(question), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(document->canUndo());

  // A withheld grade shows nothing.
  auto metadata = std::make_unique<juce::XmlElement>("filemetadata");
  metadata->setAttribute("type", "course-assignment");
  DocumentTestAccess::setMetadata(*document, std::move(metadata));
  EXPECT_FALSE(document->canShowGrade());
  click(question, 0);
  EXPECT_EQ(window().showTipCalls, shown);
}

TEST_F(MultipleChoiceTest, DescribeAnswerNamesTheChoiceAndTheCorrectOnes)
{
  auto question = makeQuestion(4);
  question->getChoice(0)->explanation = "Too low.";
  struct Case
  {
    prim::int32 bullets;
    std::vector<int> correct;
    int choice; // -1 for none
    bool withCorrect;
    const char* text;
  };
  const Case cases[] = {
      {0, {2}, 0, true, "The answer 1 is incorrect.  Too low.  The correct answer is 3."},
      {0, {2}, -1, true, "The multiple choice question was not answered.  The correct answer is 3."},
      {0x23, {0}, 1, false, "The answer b) is incorrect."},
      {0x23, {0, 2}, 1, true, "The answer b) is incorrect.  The correct answers are a), c)."},
      {0x14, {1, 2, 3}, -1, true,
       "The multiple choice question was not answered.  The correct answers are B., C., D."},
      {0, {}, 1, true, "The answer 2 is incorrect."},
  };
  for (const Case& c : cases)
  {
    question->styling.bulletStyle = c.bullets;
    question->clearCorrectFlags();
    for (int i : c.correct)
      question->getChoice(i)->isCorrect = true;
    EXPECT_EQ(question->describeAnswer(question->getChoice(c.choice), c.withCorrect).juceString(), c.text);
  }
}

// The assessment element of the report, with 20-digit doubles.
TEST_F(MultipleChoiceTest, GradingAddsPointsAndOneAssessmentElement)
{
  struct Case
  {
    double points;
    bool multiple;
    std::vector<int> selected;
    double possible, achieved;
    const char* element;
  };
  const Case cases[] = {
      {1, false, {2}, 1, 1,
       "<assessment type=\"176\" points-possible=\"1\" points-achieved=\"1\" percent-correct=\"100\"><choices>"
       "<choice index=\"1\" selected=\"0\" correct=\"0\"/><choice index=\"2\" selected=\"0\" correct=\"0\"/>"
       "<choice index=\"3\" selected=\"1\" correct=\"1\"/></choices></assessment>"},
      {0, false, {2}, 0, 0,
       "<assessment type=\"176\" points-possible=\"0\" points-achieved=\"0\" percent-correct=\"0\"><choices>"},
      {0.3, false, {2}, 0.3, 0.3,
       "<assessment type=\"176\" points-possible=\"0.2999999999999999889\" "
       "points-achieved=\"0.2999999999999999889\" percent-correct=\"100\"><choices>"},
      // Every choice picked, one of three correct: one judged right.
      {1, true, {0, 1, 2}, 1, 1.0 / 3,
       "<assessment type=\"176\" points-possible=\"1\" points-achieved=\"0.33333333333333331483\""},
  };
  for (const Case& c : cases)
  {
    auto question = makeQuestion(3);
    question->points = c.points;
    question->multiSelection = c.multiple;
    question->getChoice(c.multiple ? 0 : 2)->isCorrect = true;
    quiet([&] {
      for (int i : c.selected)
        question->toggleChoice(*question->getChoice(i));
    });
    juce::XmlElement report("gradereport");
    report.createNewChildElement("summary");
    report.createNewChildElement("assessments");
    double possible = 10, achieved = 5;
    question->GradeFlow(&report, possible, achieved);
    EXPECT_DOUBLE_EQ(possible, 10 + c.possible);
    EXPECT_DOUBLE_EQ(achieved, 5 + c.achieved);
    EXPECT_TRUE(question->isGraded);
    const juce::XmlElement* assessments = report.getChildByName("assessments");
    ASSERT_EQ(assessments->getNumChildElements(), 1);
    const juce::String text = assessments->getChildElement(0)->toString(
        juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_TRUE(text.startsWith(c.element)) << text;
  }
}

// A teacher tries the question in the student role, then edits its answers
// or its worth: the selection left in the file is graded against the
// question as it now stands, as the page marks it.
TEST_F(MultipleChoiceTest, GradingWeighsTheSelectionAgainstTheAnswersAsEdited)
{
  struct Case
  {
    const char* what;
    bool multiple;
    std::vector<int> correct, clicked;
    std::function<juce::UndoableAction*(MultipleChoiceFlow&)> edit;
    double possible, achieved;
  };
  const Case cases[] = {
      {"marked correct after the try", false, {}, {1},
       [](MultipleChoiceFlow& q) { return new UndoMCCorrectButton(q, 1, true); }, 1, 1},
      {"the correct answer moved away", false, {0}, {0},
       [](MultipleChoiceFlow& q) { return new UndoMCCorrectButton(q, 2, true); }, 1, 0},
      {"worth raised", false, {0}, {0}, [](MultipleChoiceFlow& q) { return new UndoMCPointsSlider(q, 4); }, 4, 4},
      {"worth set to nothing", false, {0}, {0}, [](MultipleChoiceFlow& q) { return new UndoMCPointsSlider(q, 0); },
       0, 0},
      {"a second correct answer", true, {0}, {0},
       [](MultipleChoiceFlow& q) { return new UndoMCCorrectButton(q, 2, true); }, 1, 0.75},
      // Untried, a question keeps the score it has: nothing for a new one.
      {"untried", true, {0}, {}, [](MultipleChoiceFlow& q) { return new UndoMCPointsSlider(q, 3); }, 3, 0},
  };
  for (const Case& c : cases)
  {
    MultipleChoiceFlow& question = addQuestion(4);
    question.multiSelection = c.multiple;
    for (int i : c.correct)
      question.getChoice(i)->isCorrect = true;
    DocumentTestAccess::setStudentRole(*document, true);
    quiet([&] {
      for (int i : c.clicked)
        click(question, i);
    });
    DocumentTestAccess::setStudentRole(*document, false);
    quiet([&] { document->perform(c.edit(question)); });

    juce::XmlElement report("gradereport");
    report.createNewChildElement("assessments");
    double possible = 0, achieved = 0;
    quiet([&] { question.GradeFlow(&report, possible, achieved); });
    EXPECT_EQ(possible, c.possible) << c.what;
    EXPECT_EQ(achieved, c.achieved) << c.what;
    const juce::XmlElement* element = report.getChildByName("assessments")->getChildElement(0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getDoubleAttribute("points-achieved"), c.achieved) << c.what;
    // What the page marks agrees: a graded single answer is wrong exactly
    // when it earned nothing.
    if (!c.multiple && !c.clicked.empty())
    {
      const bool wrong = MultipleChoiceFlow::isWrongAnswer(*question.getChoice(c.clicked[0]), false);
      EXPECT_EQ(wrong, c.achieved == 0 && c.possible > 0) << c.what;
    }
  }
}

TEST_F(MultipleChoiceTest, IncrementalGradingSkipsAnUnansweredQuestion)
{
  auto question = makeQuestion(2);
  question->getChoice(0)->isCorrect = true;
  DocumentTestAccess::setIncrementalGrading(*document, true);
  juce::XmlElement report("gradereport");
  report.createNewChildElement("assessments");
  double possible = 0, achieved = 0;
  question->GradeFlow(&report, possible, achieved);
  EXPECT_EQ(possible, 0.0);
  EXPECT_EQ(report.getChildByName("assessments")->getNumChildElements(), 0);
  EXPECT_FALSE(question->isGraded);

  quiet([&] { question->toggleChoice(*question->getChoice(1)); });
  question->GradeFlow(&report, possible, achieved);
  EXPECT_EQ(possible, 1.0);
  EXPECT_EQ(report.getChildByName("assessments")->getNumChildElements(), 1);
}

// A painter that keeps each drawn path's bounds (the paths themselves are
// gone once paint returns).
class BoundsPainter : public snvtest::RecordingPainter
{
public:
  void Draw(const lumo::Path& path, const prim::planar::Affine& affine) override
  {
    RecordingPainter::Draw(path, affine);
    bounds.push_back(path.Bounds());
  }
  using lumo::Painter::Draw;
  std::vector<Box> bounds;
};

bool sameColour(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(MultipleChoiceTest, PaintingShowsSelectionAndGradedAnswers)
{
  const lumo::Color black(0, 0, 0), grey(128, 128, 128), red(255, 69, 0);
  struct Case
  {
    std::vector<bool> selected;
    bool graded;
    bool withheld;
    std::vector<lumo::Color> outlines;
  };
  const Case cases[] = {
      {{false, true, false}, false, false, {grey, black, grey}},
      // Choice 0 is the correct one: the pick of choice 1 is wrong.
      {{false, true, false}, true, false, {grey, red, grey}},
      {{true, false, false}, true, false, {black, grey, grey}},
      {{false, false, false}, true, false, {red, red, red}},
      {{false, true, false}, true, true, {grey, black, grey}},
  };
  for (const Case& c : cases)
  {
    DocumentTestAccess::setStudentRole(*document, c.withheld);
    MultipleChoiceFlow& question = addQuestion(3);
    question.getChoice(0)->isCorrect = true;
    for (int i = 0; i < 3; ++i)
      question.getChoice(i)->isSelected = c.selected[size_t(i)];
    question.isGraded = c.graded;
    question.styling.backgroundColor = lumo::Color(0.5f, 0.5f, 1.0f, 1.0f);
    if (c.withheld)
    {
      auto metadata = std::make_unique<juce::XmlElement>("filemetadata");
      metadata->setAttribute("type", "course-assignment");
      DocumentTestAccess::setMetadata(*document, std::move(metadata));
    }
    BoundsPainter painter;
    question.regions[0]->paint(painter);
    DocumentTestAccess::setMetadata(*document, nullptr);

    // The background, then per choice its outline and, when selected, its
    // shrunk mark.
    ASSERT_GE(painter.drawn.size(), 1u);
    EXPECT_TRUE(sameColour(painter.drawn[0].state.fillColor, question.styling.backgroundColor));
    EXPECT_EQ(painter.bounds[0].b.x, question.regions[0]->getSize().x);
    size_t k = 1;
    for (int i = 0; i < 3; ++i)
    {
      const Box& box = question.getChoice(i)->labelBox;
      ASSERT_LT(k, painter.drawn.size());
      const lumo::Painter::State& outline = painter.drawn[k].state;
      EXPECT_TRUE(sameColour(outline.strokeColor, c.outlines[size_t(i)])) << i;
      EXPECT_EQ(outline.lineWidth, 0.01);
      EXPECT_EQ(outline.fillColor.alpha, 0.0f);
      EXPECT_NEAR(painter.bounds[k].a.x, box.a.x, 1e-12);
      EXPECT_NEAR(painter.bounds[k].b.y, box.b.y, 1e-12);
      ++k;
      if (!c.selected[size_t(i)])
        continue;
      ASSERT_LT(k, painter.drawn.size());
      EXPECT_TRUE(sameColour(painter.drawn[k].state.fillColor, c.outlines[size_t(i)])) << i;
      EXPECT_EQ(painter.drawn[k].state.lineWidth, 0.0);
      EXPECT_NEAR(painter.bounds[k].a.x, box.a.x + 0.2 * label, 1e-12);
      EXPECT_NEAR(painter.bounds[k].a.y, box.a.y + 0.2 * label, 1e-12);
      EXPECT_NEAR(painter.bounds[k].b.x, box.b.x - 0.2 * label, 1e-12);
      EXPECT_NEAR(painter.bounds[k].b.y, box.b.y - 0.2 * label, 1e-12);
      ++k;
    }
    EXPECT_EQ(painter.drawn.size(), k) << "the texts have no glyphs in the box faces";
    EXPECT_EQ(painter.pushes, painter.reverts);
    FlowTestAccess::deleteObject(*document->getFlow(), 0);
    document->getFlow()->layout();
  }
}

// A question taller than a page ran off its page's bottom, and the PDF lost
// what lay below it: it goes on over the pages, cut between rows or between
// the question's lines, filling the rest of the page it starts on and then
// whole pages. One that fits a page still moves to the next page whole.
TEST_F(MultipleChoiceTest, AQuestionTallerThanAPageGoesOnOverThePages)
{
  struct Case
  {
    const char* what;
    int questionLines;
    int choices;
    prim::int32 columns;
    int choicesBefore; // of a question standing before it
    bool oneRegion;
    int longAnswerLines = 0; // of the second answer, when not 0
  };
  // Choices are a sixth of an inch high: this many fill most of a page.
  const double pageHeight = document->getFlow()->getFullPageHeight();
  ASSERT_GT(pageHeight, 3);
  const int most = int(0.6 * pageHeight / line);
  const Case cases[] = {
      {"many choices", 1, 3 * most, 1, 0, false},
      {"wrapped answers in columns", 1, 4 * most, 3, most / 2, false},
      {"a long question", 2 * most, 2, 1, 0, false},
      {"fits a page, not its rest", 1, most, 1, most, true},
      // A row as tall as two pages: cut between its lines, the short
      // answers beside the long one hanging from the row's top.
      {"an answer taller than a page", 1, 5, 3, most / 2, false, 3 * most},
  };
  DocumentTestAccess::setStudentRole(*document, true);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.choicesBefore > 0)
      addQuestion(c.choicesBefore);
    auto made = makeQuestion(0);
    juce::String text = "Question";
    for (int i = 1; i < c.questionLines; ++i)
      text << "\nline";
    made->setText(text);
    juce::String longAnswer = "long";
    // Lines of a letter the box faces draw, so that painting shows them.
    for (int i = 1; i < c.longAnswerLines; ++i)
      longAnswer << "\nA";
    for (int i = 0; i < c.choices; ++i)
      made->addChoice(i == 1 && c.longAnswerLines > 0 ? longAnswer : i % 3 == 1 ? "long\nanswer" : "Choice", false,
                      {}, false);
    made->numColumns = c.columns;
    MultipleChoiceFlow& q = *made.release();
    quiet([&] { document->getFlow()->addObject(&q); });

    PageGroup& group = *document->getPageGroup();
    const prim::count n = q.regions.size();
    ASSERT_GE(n, 1);
    EXPECT_EQ(n == 1, c.oneRegion);
    const auto region = [&](prim::count k) { return static_cast<const MultipleChoiceFlowRegion*>(q.regions[k]); };
    // From the question's top down to the bottom edge.
    EXPECT_NEAR(region(0)->top, q.questionPosition.y + q.questionLayout.height, 1e-9);
    EXPECT_EQ(region(n - 1)->bottom, 0.0);
    for (prim::count k = 0; k < n; ++k)
    {
      const MultipleChoiceFlowRegion& r = *region(k);
      EXPECT_LE(r.getSize().y, pageHeight) << k;
      EXPECT_NEAR(r.getSize().y, r.top - r.bottom, 1.0 / 1024) << k;
      if (k > 0)
      {
        EXPECT_EQ(r.top, region(k - 1)->bottom) << k;
        // Each region fills its page: the next one would not have fitted.
        EXPECT_EQ(r.getPage(), region(k - 1)->getPage() + 1) << k;
      }
      const Page* page = group.getPage(r.getPage());
      ASSERT_NE(page, nullptr);
      EXPECT_GE(r.getPosition().y, page->contentArea.a.y - 1e-9) << k;
      EXPECT_LE(r.getPosition().y + r.getSize().y, page->contentArea.b.y + 1e-9) << k;
    }
    // Every line of the question and of each answer, and each box, lies
    // whole in one region; an answer no taller than a page is not cut.
    const auto heldWhole = [&](double bottom, double top) -> const MultipleChoiceFlowRegion* {
      const MultipleChoiceFlowRegion* holding = nullptr;
      for (prim::count k = 0; k < n; ++k)
        if (region(k)->showsLineAt(bottom))
        {
          if (holding != nullptr)
            return nullptr;
          holding = region(k);
        }
      return holding != nullptr && bottom >= holding->bottom - 1e-9 && top <= holding->top + 1e-9 ? holding : nullptr;
    };
    const auto eachLine = [&](const TextLayout& layout, double y, const char* what, int index) {
      std::set<const MultipleChoiceFlowRegion*> shown;
      double lineTop = y + layout.height;
      for (prim::count line = 0; line < layout.lineHeights.n(); ++line)
      {
        const double lineBottom = lineTop - layout.lineHeights[line];
        const MultipleChoiceFlowRegion* r = heldWhole(lineBottom, lineTop);
        EXPECT_NE(r, nullptr) << what << " " << index << " line " << line;
        shown.insert(r);
        lineTop = lineBottom;
      }
      return shown.size();
    };
    eachLine(q.questionLayout, q.questionPosition.y, "question", 0);
    for (int i = 0; i < c.choices; ++i)
    {
      const Choice& choice = *q.getChoice(i);
      const std::size_t pieces = eachLine(choice.layout, choice.textPosition.y, "answer", i);
      if (choice.layout.height < pageHeight)
        EXPECT_EQ(pieces, 1u) << i;
      else
        EXPECT_GT(pieces, 1u) << i;
      EXPECT_NE(heldWhole(choice.labelBox.a.y, choice.labelBox.b.y), nullptr) << i;
    }

    // Each box, and each glyph of a cut answer, is painted once, by its
    // region, inside it.
    int boxes = 0;
    for (prim::count k = 0; k < n; ++k)
    {
      BoundsPainter painter;
      q.regions[k]->paint(painter);
      EXPECT_EQ(painter.pushes, painter.reverts);
      for (std::size_t d = 1; d < painter.drawn.size(); ++d)
      {
        ++boxes;
        const Vector low = painter.drawn[d].transform * painter.bounds[d].a;
        const Vector high = painter.drawn[d].transform * painter.bounds[d].b;
        EXPECT_GE(low.y, -1e-9) << k;
        EXPECT_LE(high.y, q.regions[k]->getSize().y + 1e-9) << k;
      }
    }
    EXPECT_EQ(boxes, c.choices + std::max(c.longAnswerLines - 1, 0));

    // A student's click on the last choice, through the window's events,
    // reaches that choice in the region showing it.
    Choice& last = *q.getChoice(c.choices - 1);
    const MultipleChoiceFlowRegion* shown = q.findRegionHolding(last.labelBox.a.y);
    ASSERT_NE(shown, nullptr);
    const Vector centre((last.labelBox.a.x + last.labelBox.b.x) / 2, (last.labelBox.a.y + last.labelBox.b.y) / 2);
    const prim::planar::IntVector pixel = group.toPixelPosition(
        *group.getPage(shown->getPage()), shown->getPosition() + centre - Vector(0, shown->bottom));
    quiet([&] {
      document->getEventStack()->dispatch(InputEvent(pixel, InputEvent::MouseDown, InputEvent::LeftButton));
      InputEvent release(pixel, InputEvent::MouseUp, 0);
      release.mouseDownPosition = pixel;
      document->getEventStack()->dispatch(release);
    });
    EXPECT_EQ(q.countSelectedChoices(), 1);
    EXPECT_TRUE(last.isSelected);

    while (document->getFlow()->getObjectCount() > 0)
      FlowTestAccess::deleteObject(*document->getFlow(), 0);
    document->getFlow()->layout();
  }
}

// A line taller than a whole page (a type size from a file) cannot be cut:
// each such line stands alone on a page of its own, running past its
// bottom, and the layout goes on with the next object on the next page
// instead of making pages for it without end or dropping the rest.
TEST_F(MultipleChoiceTest, LinesTallerThanAPageStandAloneOnTheirPages)
{
  const double pageHeight = document->getFlow()->getFullPageHeight();
  ASSERT_GT(pageHeight, 3);
  addQuestion(1);
  auto made = makeQuestion(0);
  made->setText("Question\nsecond line");
  made->addChoice("A", false, {}, false);
  made->addChoice("b", false, {}, false);
  made->setTextSize(72 * (pageHeight + 1));
  MultipleChoiceFlow& q = *made.release();
  quiet([&] { document->getFlow()->addObject(&q); });
  MultipleChoiceFlow& after = addQuestion(1);

  // Two lines of the question, two rows: four regions on pages 1 to 4.
  ASSERT_EQ(q.regions.size(), 4);
  for (prim::count k = 0; k < 4; ++k)
  {
    EXPECT_EQ(q.regions[k]->getPage(), k + 1) << k;
    EXPECT_GT(q.regions[k]->getSize().y, pageHeight) << k;
  }
  ASSERT_EQ(after.regions.size(), 1);
  EXPECT_EQ(after.regions[0]->getPage(), 5);
  EXPECT_EQ(document->getPageGroup()->getPageCount(), 6);

  // Every line and box is shown by exactly one region.
  const auto shownOnce = [&](double y) {
    int shown = 0;
    for (prim::count k = 0; k < q.regions.size(); ++k)
      shown += static_cast<const MultipleChoiceFlowRegion*>(q.regions[k])->showsLineAt(y) ? 1 : 0;
    return shown == 1;
  };
  EXPECT_TRUE(shownOnce(q.questionPosition.y));
  EXPECT_TRUE(shownOnce(q.questionPosition.y + q.questionLayout.lineHeights[1]));
  for (const Choice* choice : q.items)
    EXPECT_TRUE(shownOnce(choice->labelBox.a.y));
  // Two boxes and the answers' two glyphs, each drawn once.
  int drawn = 0;
  for (prim::count k = 0; k < q.regions.size(); ++k)
  {
    BoundsPainter painter;
    q.regions[k]->paint(painter);
    drawn += int(painter.drawn.size()) - 1;
  }
  EXPECT_EQ(drawn, 4);
  EXPECT_EQ(q.text.juceString(), "Question\nsecond line");
}

TEST_F(MultipleChoiceTest, StyleSettersRetypesetTheQuestionAndEveryChoice)
{
  auto question = makeQuestion(0);
  question->addChoice("AbA", false, {}, false);
  question->addChoice("bA", false, {}, false);
  const auto check = [&](const char* what, const std::function<bool(const TextLayout&)>& holds) {
    EXPECT_TRUE(holds(question->questionLayout)) << what << " question";
    for (const Choice* choice : question->items)
      EXPECT_TRUE(holds(choice->layout)) << what << " choice";
  };
  question->setTextSize(24);
  EXPECT_DOUBLE_EQ(question->getFontHeight(), 2 * line);
  check("size", [](const TextLayout& l) {
    return l.pointSize == 24 && l.lineHeight == 2 * line && l.words.n() > 0 &&
           l.words[0].characters[0].size == 24;
  });
  question->setTextStyleId(2);
  EXPECT_DOUBLE_EQ(question->getFontHeight(), 2 * line) << "a face the table lacks measures as the regular one";
  check("style", [](const TextLayout& l) { return l.style == 2 && l.words[0].characters[0].style == 2; });
  const lumo::Color blue(0, 0, 255);
  question->setTextColour(blue);
  check("colour", [&](const TextLayout& l) { return sameColour(l.words[0].characters[0].colour, blue); });
  question->setTextSize(12);
  check("colour kept", [&](const TextLayout& l) { return sameColour(l.colour, blue); });
  EXPECT_EQ(question->styling.size, 12.0);
  EXPECT_EQ(question->styling.fontStyle, 2);
}
} // namespace

// -- Document files.

namespace
{
using namespace archive_test;

// The saved question with the fields of its entry (entry 0) edited: the
// edit may change a payload or drop the field (false).
Bytes editQuestionFields(const Bytes& file, const std::function<bool(const std::string&, Bytes&)>& edit)
{
  const Bytes body = Inflated(file);
  ArchiveCursor cursor(body.data(), body.size());
  std::uint64_t tableSize = 0;
  cursor.ReadVarint(tableSize);
  ArchiveCursor table(cursor.pos, std::size_t(tableSize));
  ArchiveCursor root(table.end, std::size_t(cursor.end - table.end));
  std::uint64_t rootSize = 0;
  root.ReadVarint(rootSize);
  const Bytes rootFields(reinterpret_cast<const char*>(root.pos), std::size_t(rootSize));
  std::vector<Bytes> entries;
  ArchiveReadNode entry;
  while (!table.AtEnd() && entry.Parse(table, false))
  {
    ArchiveCursor fields = entry.GetCursor();
    Bytes rebuilt(reinterpret_cast<const char*>(fields.pos), fields.Remaining());
    if (entries.empty())
    {
      rebuilt.clear();
      ArchiveReadNode field;
      while (!fields.AtEnd() && field.Parse(fields, true))
      {
        ArchiveCursor value = field.GetCursor();
        Bytes payload(reinterpret_cast<const char*>(value.pos), value.Remaining());
        const std::string name(field.GetName());
        if (edit(name, payload))
          rebuilt += Field(name, payload);
      }
    }
    entries.push_back(rebuilt);
  }
  return Qvm(Body(entries, rootFields));
}

TEST_F(MultipleChoiceTest, KeysRoundTripInOrderIntoTheQuestionsOwnChoices)
{
  auto question = makeQuestion(0);
  question->styling.bulletStyle = 0x11;
  question->styling.size = 18;
  question->text = "Which?";
  question->itemIndent = 0.5;
  question->points = 2.5;
  question->score = 1.25;
  question->isGraded = true;
  question->numColumns = 3;
  question->addChoice("bA", true, "Because.", true);
  question->addChoice("A", false, {}, false);
  question->multiSelection = false;

  const Bytes file = Save(*question);
  EXPECT_EQ(fieldNamesOfEntry(file, 0),
            (std::vector<std::string>{"Attachments", "styling", "text", "itemIndent", "points", "score", "isGraded",
                                      "items", "multiSelection", "numColumns"}));
  MultipleChoiceFlow read(*document);
  ASSERT_TRUE(Load(file, read));
  EXPECT_EQ(read.styling.bulletStyle, 0x11);
  EXPECT_EQ(read.styling.size, 18.0);
  EXPECT_EQ(read.text.juceString(), "Which?");
  EXPECT_EQ(read.questionLayout.pointSize, 18.0);
  EXPECT_GT(read.questionLayout.words.n(), 0);
  EXPECT_EQ(read.itemIndent, 0.5);
  EXPECT_EQ(read.points, 2.5);
  EXPECT_EQ(read.score, 1.25);
  EXPECT_TRUE(read.isGraded);
  EXPECT_EQ(read.numColumns, 3);
  EXPECT_FALSE(read.multiSelection);
  ASSERT_EQ(read.getNumChoices(), 2);
  const Choice& first = *read.getChoice(0);
  EXPECT_EQ(first.owner, &read);
  EXPECT_EQ(first.text.juceString(), "1. bA");
  EXPECT_TRUE(first.isCorrect && first.isSelected);
  EXPECT_EQ(first.explanation.juceString(), "Because.");
  EXPECT_EQ(first.layout.pointSize, 18.0);
  ASSERT_GT(first.layout.words.n(), 0);
  EXPECT_EQ(first.layout.words[0].characters[0].code, '1');
  EXPECT_EQ(read.getChoice(1)->text.juceString(), "2. A");
  EXPECT_FALSE(read.getChoice(1)->isCorrect || read.getChoice(1)->isSelected);

  // Saved for upload, the attachments are left out.
  question->attachments.Add() = ResourceId();
  document->setSavingForUpload(true);
  const Bytes upload = Save(*question);
  document->setSavingForUpload(false);
  MultipleChoiceFlow uploaded(*document);
  ASSERT_TRUE(Load(upload, uploaded));
  EXPECT_EQ(uploaded.attachments.n(), 0);
}

TEST_F(MultipleChoiceTest, AMissingSelectionModeFollowsTheCorrectChoices)
{
  for (int correct : {1, 2})
  {
    auto question = makeQuestion(3);
    for (int i = 0; i < correct; ++i)
      question->getChoice(i)->isCorrect = true;
    question->multiSelection = correct == 1; // the opposite of what reading infers
    const Bytes file =
        editQuestionFields(Save(*question), [](const std::string& name, Bytes&) { return name != "multiSelection"; });
    MultipleChoiceFlow read(*document);
    ASSERT_TRUE(Load(file, read));
    EXPECT_EQ(read.getNumChoices(), 3);
    EXPECT_EQ(read.multiSelection, correct > 1) << correct;
  }
}

// Values a damaged or crafted file may hold: the question reads, lays out,
// paints and grades without a fault, and its report holds finite numbers.
TEST_F(MultipleChoiceTest, HostileValuesReadIntoAUsableQuestion)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::function<void(MultipleChoiceFlow&)> damages[] = {
      [](MultipleChoiceFlow& q) { q.numColumns = 0; },
      [](MultipleChoiceFlow& q) { q.numColumns = -3; },
      [](MultipleChoiceFlow& q) { q.numColumns = std::numeric_limits<prim::int32>::max(); },
      [&](MultipleChoiceFlow& q) { q.itemIndent = nan; },
      [](MultipleChoiceFlow& q) { q.itemIndent = -1; },
      [](MultipleChoiceFlow& q) { q.itemIndent = 1e300; },
      [](MultipleChoiceFlow& q) { q.styling.size = 0; },
      [](MultipleChoiceFlow& q) { q.styling.size = -12; },
      [&](MultipleChoiceFlow& q) { q.styling.size = nan; },
      [&](MultipleChoiceFlow& q) { q.points = nan, q.score = inf; },
      [&](MultipleChoiceFlow& q) { q.points = -inf, q.score = -2; },
      [](MultipleChoiceFlow& q) { q.points = 4.9e-324, q.score = 1e300; },
      [](MultipleChoiceFlow& q) {
        q.items.clear(true);
        q.isGraded = true;
      },
  };
  int k = 0;
  for (const auto& damage : damages)
  {
    auto question = makeQuestion(3);
    question->getChoice(1)->isSelected = true;
    damage(*question);
    MultipleChoiceFlow read(*document);
    ASSERT_TRUE(Load(Save(*question), read)) << k;
    EXPECT_GE(read.numColumns, 1) << k;
    EXPECT_TRUE(std::isfinite(read.itemIndent) && std::isfinite(read.points) && std::isfinite(read.score)) << k;
    read.makeRegions({6.5, 0}, {6.5, 9});
    ASSERT_EQ(read.regions.size(), 1) << k;
    EXPECT_TRUE(std::isfinite(read.regions[0]->getSize().y)) << k;
    snvtest::RecordingPainter painter;
    read.regions[0]->paint(painter);
    EXPECT_EQ(painter.pushes, painter.reverts) << k;
    juce::XmlElement report("gradereport");
    double possible = 0, achieved = 0;
    read.GradeFlow(&report, possible, achieved);
    const juce::String text = report.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_FALSE(text.containsIgnoreCase("nan") || text.containsIgnoreCase("inf")) << k << " " << text;
    EXPECT_TRUE(std::isfinite(possible) && std::isfinite(achieved)) << k;
    ++k;
  }
  // A file without the style, the texts or the choices reads as an empty
  // question in the default style.
  auto question = makeQuestion(2);
  question->styling.size = 30;
  const Bytes bare = editQuestionFields(Save(*question), [](const std::string& name, Bytes&) {
    return name != "styling" && name != "text" && name != "items";
  });
  MultipleChoiceFlow read(*document);
  ASSERT_TRUE(Load(bare, read));
  EXPECT_EQ(read.styling.size, 12.0);
  EXPECT_EQ(read.getNumChoices(), 0);
  EXPECT_TRUE(read.isIncomplete());

  // A style that refers to the question's own entry, or to none: the load
  // either keeps the default style or fails cleanly.
  for (std::uint32_t entry : {0u, 99u})
  {
    const Bytes file = editQuestionFields(Save(*question), [&](const std::string& name, Bytes& payload) {
      if (name == "styling")
        payload = Ref(entry);
      return true;
    });
    MultipleChoiceFlow other(*document);
    testing::internal::CaptureStdout();
    if (Load(file, other))
    {
      EXPECT_EQ(other.styling.size, 12.0) << entry;
      other.makeRegions({6.5, 0}, {6.5, 9});
    }
    testing::internal::GetCapturedStdout();
  }
}
} // namespace

namespace
{
// A new question makes a document without assignment type an assignment;
// taking the document's last assessment away again, by undoing its insert or
// its paste, makes it none again.
TEST_F(MultipleChoiceTest, InsertedAndPastedQuestionsSetTheAssignmentTypeAndTheirUndoResetsIt)
{
  Flow& flow = *document->getFlow();
  testing::internal::CaptureStdout();
  DocumentTestAccess::setAssignmentType(*document, 0);
  document->addMultipleChoiceAtCursor(true);
  EXPECT_EQ(document->getAssignmentType(), 2);
  ASSERT_NE(dynamic_cast<MultipleChoiceFlow*>(flow.getObject(0)), nullptr);
  document->undo();
  EXPECT_EQ(document->getAssignmentType(), 0);

  document->addMultipleChoiceAtCursor(true);
  document->setSelectionRange(0, flow.getRegionCount());
  document->cutOrCopyObjects(false);
  document->enterCursorMode();
  document->getPageGroup()->cursor = FlowGap(flow.getRegionCount(), false);
  document->pasteObjects();
  ASSERT_EQ(flow.getObjectCount(), 2);
  EXPECT_NE(dynamic_cast<MultipleChoiceFlow*>(flow.getObject(1)), nullptr);
  document->undo();
  EXPECT_EQ(document->getAssignmentType(), 2) << "the first question still has an assessment";
  document->undo();
  document->redo();
  document->pasteObjects();
  document->undo(); // paste: another question remains
  document->undo(); // the question: none remains
  EXPECT_EQ(flow.getObjectCount(), 0);
  EXPECT_EQ(document->getAssignmentType(), 0);
  testing::internal::GetCapturedStdout();
}

// A question pasted into a document that is no assignment makes it one, as
// inserting a question does: before, the document could not be taken into
// the student role and was saved as no assignment. Pasted text alone leaves
// the document as it was.
TEST_F(MultipleChoiceTest, PastingAQuestionIntoAPlainDocumentMakesItAnAssignment)
{
  Flow& flow = *document->getFlow();
  testing::internal::CaptureStdout();
  document->addMultipleChoiceAtCursor(true);
  document->addTextAtCursor("text", true, false);
  ASSERT_EQ(flow.getObjectCount(), 2);
  Document& other = *new Document(globals);
  for (const bool withQuestion : {false, true})
  {
    SCOPED_TRACE(withQuestion);
    const prim::int64 question = flow.getFirstRegionIndex(flow.getObject(0));
    const prim::int64 text = flow.getFirstRegionIndex(flow.getObject(1));
    document->setSelectionRange(withQuestion ? question : text, flow.getRegionCount());
    document->cutOrCopyObjects(false);
    DocumentTestAccess::setAssignmentType(other, 0);
    other.pasteObjects();
    EXPECT_EQ(other.getAssignmentType(), withQuestion ? 2 : 0);
    EXPECT_EQ(other.isAssignment(), withQuestion);
    other.undo();
    EXPECT_EQ(other.getAssignmentType(), 0);
    other.redo();
    EXPECT_EQ(other.getAssignmentType(), withQuestion ? 2 : 0);
    EXPECT_EQ(other.getFlow()->getObjectCount(), withQuestion ? 2 : 1);
    while (other.canUndo())
      other.undo();
  }
  testing::internal::GetCapturedStdout();
}

// Redoing the insert or the paste gives back the type its undo took away, so
// undoing everything and redoing it leaves the document as it was: a
// redone question in a document of no assignment type could not be taken
// into the student role, and the saved file was no assignment.
TEST_F(MultipleChoiceTest, RedoingAQuestionGivesBackTheTypeItsUndoTook)
{
  Flow& flow = *document->getFlow();
  testing::internal::CaptureStdout();
  for (const prim::int32 type : {0, 1, 2})
  {
    SCOPED_TRACE(type);
    DocumentTestAccess::setAssignmentType(*document, type);
    document->addMultipleChoiceAtCursor(true);
    const prim::int32 inserted = document->getAssignmentType();
    EXPECT_EQ(inserted, type == 0 ? 2 : type);
    document->undo();
    EXPECT_EQ(document->getAssignmentType(), 0);
    document->redo();
    EXPECT_EQ(document->getAssignmentType(), inserted);
    ASSERT_EQ(flow.getObjectCount(), 1);

    // A paste that the question's removal left alone in the document.
    document->setSelectionRange(0, flow.getRegionCount());
    document->cutOrCopyObjects(true);
    document->enterCursorMode();
    document->getPageGroup()->cursor = FlowGap(0, false);
    ASSERT_EQ(flow.getObjectCount(), 0);
    const prim::int32 before = document->getAssignmentType();
    document->pasteObjects();
    ASSERT_EQ(flow.getObjectCount(), 1);
    document->undo();
    EXPECT_EQ(document->getAssignmentType(), 0);
    document->redo();
    EXPECT_EQ(document->getAssignmentType(), before);

    while (document->canUndo())
      document->undo();
    EXPECT_EQ(flow.getObjectCount(), 0);
    EXPECT_EQ(document->getAssignmentType(), 0);
    while (document->canRedo())
      document->redo();
    EXPECT_EQ(flow.getObjectCount(), 1);
    EXPECT_EQ(document->getAssignmentType(), before);
    while (document->canUndo())
      document->undo();
    DocumentTestAccess::dropHistory(*document);
  }
  testing::internal::GetCapturedStdout();
}
} // namespace
