// Grading a notation flow: which positions become items, the points and
// deductions of the report, and the markings grading leaves on the score.
#include "assessment/NotationGrading.h"
#include "tests/assessment/NotationFlowFixture.h"

#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"
#include "tests/graph/ArchiveTestUtil.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
const char* const phrase = "4/4 key:0 grand analysis | C3 G3 E4 C5 | F2 A3 F4 C5 | G2 G3 D4 B4 | C3 G3 E4 C5";
// The second chord moved so that the outer voices move in octaves and the
// bass and tenor in fifths into it; the engine hangs both findings on the
// chord the motion leaves.
const char* const parallels = "4/4 key:0 grand analysis | C3 G3 E4 C5 | D3 A3 F4 D5 | G2 G3 D4 B4 | C3 G3 E4 C5";

// The index into this array is the position number that markup() prints. The report counts from
// one, so tokens[2] is the item with index 3.
prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  return tokens;
}

// A text typed on the theory line: the teacher's must parse, a student's
// that does not is kept as its text.
menc::TheoryLineEntry typed(const char* text, bool student)
{
  // The two option sets decide what the parser accepts. Both layers parse against C, the key of
  // the scores here, so "V" and "C:V" can be told apart by whether a key was typed.
  menc::TheoryLineEntry entry;
  prim::String message;
  const int options = student ? menc::StudentLayerOptions : menc::OverrideLayerOptions;
  if (!menc::SymbolParsers::parseRomanNumeral(entry, text, options, menc::parseKeyText("C"), message))
  {
    // A teacher's text that does not parse fails the test here. For a student's text the entry is
    // cleared before the raw text is set, so nothing a broken parse may have filled in remains
    // beside it.
    EXPECT_TRUE(student) << text << ": " << message.utf8();
    entry.clear();
    entry.setText(text);
  }
  return entry;
}

// Follows the forward token links from the position. The pointer starts as null and the search
// result is ignored, so a position without a container gives null.
graph::MarkupTokenContainer* containerOf(graph::AnalysisToken* token)
{
  graph::MarkupTokenContainer* container = nullptr;
  graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward);
  return container;
}

// Every position with a container: "P: code/severity/type ..., shown I".
std::string markup(NotationFlow& flow)
{
  // Positions without a container add nothing, so an empty string means that no position has one.
  // "2: 1327/4/1, shown 0" reads: third position, one marking with code 1327, severity 4 and
  // analysis type 1, and the marking at index 0 is displayed.
  std::string text;
  auto tokens = tokensOf(flow);
  for (int i = 0; i < tokens.n(); ++i)
    if (graph::MarkupTokenContainer* c = containerOf(tokens[i]))
    {
      text += std::to_string(i) + ":";
      for (graph::MarkupToken* m : c->markupTokens)
        text += " " + std::to_string(m->annotation.getCode()) + "/" + std::to_string(m->annotation.getLevel()) +
                "/" + std::to_string(m->analysisType);
      text += ", shown " + std::to_string(c->indexToDisplay) + "\n";
    }
  return text;
}

// Leaves out the header and the line breaks, so that tests can compare a whole element with one
// string literal.
std::string xml(const juce::XmlElement& element)
{
  return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

// Builds a flow in three steps: assignment() enters the teacher's side, answer() the student's,
// and grade() runs the grading and returns what it wrote. The last two can be repeated on the same
// flow to test regrading.
class NotationGradingTest : public NotationFlowTest
{
protected:
  // The phrase with the teacher's answers, set up as the assessment type.
  NotationFlow& assignment(int code, const char* score = phrase,
                           std::vector<const char*> answers = {"C:I", "IV", "V", "I"})
  {
    NotationFlow& flow = addFlow(score);
    quiet([&] { flow.analyze(); });
    auto tokens = tokensOf(flow);
    // A wrong count is reported but does not stop the function, so the loop below is bounded by
    // both the positions and the answers.
    EXPECT_EQ(tokens.n(), int(answers.size()));
    for (int i = 0; i < tokens.n() && i < int(answers.size()); ++i)
      tokens[i]->overrideAnalysis = typed(answers[std::size_t(i)], false);
    // The type is set once the chords are analyzed and the teacher's answers stand in
    // overrideAnalysis.
    quiet([&] { flow.setAssessmentType(code); });
    return flow;
  }

  // Each entry is replaced by a newly parsed one, which drops annotations and points an earlier
  // grading left on it. Positions beyond the end of the list keep their entries.
  void answer(NotationFlow& flow, std::vector<const char*> texts)
  {
    auto tokens = tokensOf(flow);
    for (int i = 0; i < tokens.n() && i < int(texts.size()); ++i)
      tokens[i]->studentAnalysis = typed(texts[std::size_t(i)], true);
  }

  // The flow's "assessment" element as one line, with the totals it added.
  std::string grade(NotationFlow& flow, double* possible = nullptr, double* achieved = nullptr)
  {
    // GradeFlow adds its element below the "assessments" child, so that child has to exist before
    // the call.
    juce::XmlElement report("gradereport");
    report.createNewChildElement("assessments");
    double p = 0.5, a = 0.25; // the totals of flows graded before
    quiet([&] { flow.GradeFlow(&report, p, a); });
    // The start values are not zero, so totals that were overwritten instead of added to would
    // show up here. 0.5 and 0.25 are exact in binary, so for the points used in these tests the
    // subtraction returns the flow's own share without a rounding error.
    if (possible)
      *possible = p - 0.5;
    if (achieved)
      *achieved = a - 0.25;
    // Without an element written, child 0 is null and the result is the empty string.
    const juce::XmlElement* element = report.getChildByName("assessments")->getChildElement(0);
    return element != nullptr ? xml(*element) : std::string();
  }

  template <class F>
  static std::string quiet(F f)
  {
    // GoogleTest allows one stdout capture at a time, so quiet() must not be nested. As grade()
    // calls it, grade() cannot run inside another quiet() either.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(NotationGradingTest, RomanAnalysisWritesItemsDeductionsAndMarksTheWrongEntry)
{
  NotationFlow& flow = assignment(0x111);
  // V6 against the teacher's V is right but for the inversion, which costs half the item: 3.5 of 4
  // is 87.5 percent, written as 88.
  answer(flow, {"C:I", "IV", "V6", "I"});
  double possible = 0, achieved = 0;
  EXPECT_EQ(grade(flow, &possible, &achieved),
            "<assessment type=\"Roman Analysis\" points-possible=\"4.00\" points-achieved=\"3.50\" "
            "percent-correct=\"88\"><items><item-category category-name=\"Analysis\"/>"
            "<item index=\"1\" points-possible=\"1.00\" points-achieved=\"1.00\"/>"
            "<item index=\"2\" points-possible=\"1.00\" points-achieved=\"1.00\"/>"
            "<item index=\"3\" points-possible=\"1.00\" points-achieved=\"0.50\">"
            "<deduction type=\"Incorrect Inversion\">Error: Incorrect Inversion. Expected root position but the "
            "entry is first inversion.</deduction></item>"
            "<item index=\"4\" points-possible=\"1.00\" points-achieved=\"1.00\"/></items></assessment>");
  EXPECT_DOUBLE_EQ(possible, 4.0);
  EXPECT_DOUBLE_EQ(achieved, 3.5);
  EXPECT_EQ(markup(flow), "2: 1327/4/1, shown 0\n");

  auto tokens = tokensOf(flow);
  graph::MarkupToken* marking = containerOf(tokens[2])->getMarkupToken(0);
  // The marking points back to both its position and its container. With an analysis marking the
  // only node selected along with it is the position itself, and no notes or interval text belong
  // to it.
  EXPECT_EQ(marking->parentAnalysisToken, tokens[2]);
  EXPECT_EQ(marking->parentContainer, containerOf(tokens[2]));
  EXPECT_EQ(marking->mirrorSelectionNodes, juce::Array<graph::MusicNode*>({tokens[2]}));
  EXPECT_TRUE(marking->notes.isEmpty() && marking->colorizedNotes.isEmpty() && marking->intervalString.isEmpty());
  EXPECT_TRUE(flow.house->showAnalysisMarkup) << "grading shows the analysis markings";

  // Grading again starts from clean student layers and markings.
  const std::string again = grade(flow);
  // The same score and a single marking show that the second run does not build on the first.
  // Deductions that piled up would take another 0.5 from the third item, and the marking would be
  // listed twice.
  EXPECT_NE(again.find("points-achieved=\"3.50\""), std::string::npos);
  EXPECT_EQ(markup(flow), "2: 1327/4/1, shown 0\n");

  // The answer corrected: the old marking and its container go.
  answer(flow, {"C:I", "IV", "V", "I"});
  EXPECT_NE(grade(flow).find("points-achieved=\"4.00\" percent-correct=\"100\""), std::string::npos);
  EXPECT_EQ(markup(flow), "");
}

TEST_F(NotationGradingTest, WrongKeyAndInversionWriteBothDeductionsInEntryOrderAndNoNegativeItem)
{
  NotationFlow& flow = assignment(0x111);
  // "C:V6" names a key where the teacher's V names none, and it has the wrong inversion as well.
  answer(flow, {"C:I", "IV", "C:V6", "I"});
  const std::string report = grade(flow);
  EXPECT_NE(report.find("<item index=\"3\" points-possible=\"1.00\" points-achieved=\"0.00\">"
                        "<deduction type=\"Incorrect Key\">"),
            std::string::npos)
      << report;
  EXPECT_LT(report.find("Incorrect Key"), report.find("Incorrect Inversion")) << report;
  // The item's deductions come to more than its one point. It stops at 0.00, so the other three
  // items keep their points and the total is 3 of 4.
  EXPECT_NE(report.find("points-possible=\"4.00\" points-achieved=\"3.00\" percent-correct=\"75\""),
            std::string::npos)
      << report;
  // Both markings hang in one container, in the same order as the deductions, and the first is the
  // one displayed.
  EXPECT_EQ(markup(flow), "2: 1325/4/1 1327/4/1, shown 0\n");
}

TEST_F(NotationGradingTest, GivenAndUnansweredPositions)
{
  NotationFlow& flow = assignment(0x111);
  answer(flow, {"C:I", "ii", "V6", "I"});
  grade(flow);
  // The wrong "ii" must have left a marking first, or the checks below that grading clears it
  // would prove nothing.
  ASSERT_NE(containerOf(tokensOf(flow)[1]), nullptr);

  // A given position is no item, but its student layer is cleared of what
  // an earlier grading left there.
  auto tokens = tokensOf(flow);
  // Locking both the sonority and the analysis makes the second position a given one.
  tokens[1]->sonorityLocked = true;
  tokens[1]->setAnalysisLocked(true);
  std::string report = grade(flow);
  // Items keep their position numbers: with the second position given, the remaining ones are 1, 3
  // and 4, worth three points together.
  EXPECT_EQ(report.find("index=\"2\""), std::string::npos) << report;
  EXPECT_NE(report.find("points-possible=\"3.00\""), std::string::npos) << report;
  EXPECT_EQ(tokens[1]->studentAnalysis.getNumAnnotations(), 0);
  EXPECT_EQ(tokens[1]->studentAnalysis.getPoints().getPointsAndErrors(0), 0.0);

  // Under incremental grading an unanswered position waits; the markings of
  // its earlier answer go with their container.
  DocumentTestAccess::setIncrementalGrading(*document, true);
  tokens[2]->studentAnalysis.clear();
  report = grade(flow);
  EXPECT_EQ(report.find("index=\"3\""), std::string::npos) << report;
  EXPECT_EQ(containerOf(tokens[2]), nullptr);
  // Items 1 and 4 are left, both correct. The waiting position counts neither as possible nor as
  // achieved points.
  EXPECT_NE(report.find("points-possible=\"2.00\" points-achieved=\"2.00\" percent-correct=\"100\""),
            std::string::npos)
      << report;
}

TEST_F(NotationGradingTest, IncompleteCompositionCostsTheItemUnlessGradedIncrementally)
{
  // Each case turns some notes of the first chord into rests. The count also picks the wording: "2
  // incomplete notes" but "1 incomplete note".
  struct Case
  {
    int rests;
    bool incremental;
    const char* expected; // the first item, or "" for none
  };
  const Case cases[] = {
      {2, false,
       "<item index=\"1\" points-possible=\"1.00\" points-achieved=\"0.00\"><deduction type=\"Unidentified Chord\">"
       "Error: Unidentified Chord. Sonority contains 2 incomplete notes.</deduction></item>"},
      {1, false,
       "<item index=\"1\" points-possible=\"1.00\" points-achieved=\"0.00\"><deduction type=\"Unidentified Chord\">"
       "Error: Unidentified Chord. Sonority contains 1 incomplete note.</deduction></item>"},
      {2, true, ""},
  };
  for (const Case& c : cases)
  {
    NotationFlow& flow = assignment(0x112);
    // Set on each pass, since the document is shared by the flows of all three cases and would
    // keep the value of the case before.
    DocumentTestAccess::setIncrementalGrading(*document, c.incremental);
    auto tokens = tokensOf(flow);
    ASSERT_GE(tokens[0]->noteNodes.n(), c.rests);
    // Starts at the second note, so the first one of the chord keeps sounding.
    for (int k = 0; k < c.rests; ++k)
      quiet([&] { flow.toggleRest(tokens[0]->noteNodes[k + 1], true); });
    // The chords are analyzed again after the change, and the positions are then fetched anew
    // instead of being taken from the earlier array.
    quiet([&] { flow.analyze(); });
    ASSERT_EQ(countIncompleteNotes(*tokensOf(flow)[0]), c.rests) << "the store lists the rests";
    const std::string before = markup(flow);
    const std::string report = grade(flow);
    const auto first = report.find("<item index=\"1\"");
    // An empty expectation stands for an item that is left out. Then grading must also leave the
    // markings just as the analysis made them, which is why they were recorded before.
    if (*c.expected == 0)
    {
      EXPECT_EQ(first, std::string::npos) << report;
      EXPECT_EQ(markup(flow), before);
    }
    else
    {
      EXPECT_NE(report.find(c.expected), std::string::npos) << report;
      // The cost of the item is also visible on the score: the first position's container starts
      // with the marking for the incomplete notes.
      EXPECT_NE(markup(flow).find("0: 969/4/0"), std::string::npos) << markup(flow);
    }
  }
}

TEST_F(NotationGradingTest, CompositionMarksEngineFindingsOnceAndDeductsThemByCategory)
{
  // The answers follow the changed score: its second chord, D A F D, is ii in C. The chords are
  // therefore the expected ones and just the voice leading costs points.
  NotationFlow& flow = assignment(0x112, parallels, {"C:I", "ii", "V", "I"});
  double possible = 0, achieved = 0;
  const std::string report = grade(flow, &possible, &achieved);
  EXPECT_NE(report.find("type=\"Roman Composition\" points-possible=\"4.00\" points-achieved=\"3.00\" "
                        "percent-correct=\"75\"><items><item-category category-name=\"Composition\"/>"),
            std::string::npos)
      << report;
  // Two findings on the first chord cost that item its single point and no more, so the total is 3
  // of 4.
  EXPECT_NE(report.find("<item index=\"1\" points-possible=\"1.00\" points-achieved=\"0.00\">"
                        "<deduction type=\"Parallel Octaves\">Parallel Octaves between voice 4 and voice 1."),
            std::string::npos)
      << report;
  EXPECT_LT(report.find("Parallel Octaves"), report.find("Parallel Fifths"));
  // A composition assessment writes no "Analysis" category, and the student layer is left empty
  // here.
  EXPECT_EQ(report.find("Analysis"), std::string::npos);
  const std::string marked = markup(flow);
  EXPECT_NE(marked.find("0: 513/4/0 514/4/0"), std::string::npos) << marked;
  // The complete report is compared, so points, deductions and their order must all come out the
  // same the second time.
  EXPECT_EQ(grade(flow), report);
  EXPECT_EQ(markup(flow), marked) << "grading again adds no marking";
}

TEST_F(NotationGradingTest, MotionOutOfAGivenChordIsGradedWithTheStudentsChord)
{
  // The teacher gives the first chord; the student's second chord moves
  // into it by octaves and fifths. The engine hangs both on the given
  // chord, which is no item: they cost the student's chord its point.
  NotationFlow& flow = assignment(0x112, parallels, {"C:I", "ii", "V", "I"});
  // For composition a chord is given when its notes are locked, unlike the analysis test above,
  // which locks the sonority and the analysis.
  for (graph::NoteNode* note : tokensOf(flow)[0]->noteNodes)
    note->locked = true;
  const std::string report = grade(flow);
  EXPECT_EQ(report.find("<item index=\"1\""), std::string::npos) << report;
  // Items 2, 3 and 4 count. The second loses its point to the motion out of the first chord, which
  // leaves 2 of 3.
  EXPECT_NE(report.find("points-possible=\"3.00\" points-achieved=\"2.00\""), std::string::npos) << report;
  EXPECT_NE(report.find("<item index=\"2\" points-possible=\"1.00\" points-achieved=\"0.00\">"
                        "<deduction type=\"Parallel Octaves\">Parallel Octaves between voice 4 and voice 1."),
            std::string::npos)
      << report;
  // The engine's markings stay on the given chord; the student's chord
  // shows what it was graded for.
  EXPECT_EQ(markup(flow), "0: 513/4/0 514/4/0, shown 0\n1: 513/4/0 514/4/0, shown 0\n");
  EXPECT_EQ(grade(flow), report) << "graded again";
  EXPECT_EQ(markup(flow), "0: 513/4/0 514/4/0, shown 0\n1: 513/4/0 514/4/0, shown 0\n");

  // Between two given chords the motion is the teacher's.
  NotationFlow& both = assignment(0x112, parallels, {"C:I", "ii", "V", "I"});
  // With the first two chords locked, items 3 and 4 are left. Neither is charged for the parallels
  // between the given chords, so both points are achieved.
  for (int p : {0, 1})
    for (graph::NoteNode* note : tokensOf(both)[p]->noteNodes)
      note->locked = true;
  EXPECT_NE(grade(both).find("points-possible=\"2.00\" points-achieved=\"2.00\""), std::string::npos);
}

TEST_F(NotationGradingTest, OnlyErrorsAreWrittenAsDeductionsAlsoWhenTheyCostNothing)
{
  NotationFlow& flow = assignment(0x112);
  PointDistribution worth;
  // Slot 0 holds what the item is worth and the other slots hold what errors take from it. No
  // error slot is filled here, so both items keep their 2.0 points whatever annotations they
  // carry.
  worth.setPointsAndErrors(0, 2.0);
  GradedItems items(2, nullptr);
  menc::TheoryLineEntry remark, error;
  remark.setPoints(worth);
  error.setPoints(worth);
  // Severities 2 and 3 give no deduction element, severity 4 does. The line break in an error's
  // name becomes a space in the type attribute, and an empty description leaves the element
  // without text.
  remark.addAnnotation(menc::TheoryAnnotation(600, 2, "Some\nRemark", "A remark.", "R"));
  remark.addAnnotation(menc::TheoryAnnotation(601, 3, "Some\nWarning", "A warning.", "W"));
  error.addAnnotation(menc::TheoryAnnotation(602, 4, "Odd\nError", "", "E"));
  // The items are plain pointers to the entries above, which must live until the category is
  // written.
  items[0] = &remark;
  items[1] = &error;
  juce::XmlElement element("items");
  double possible = 0, achieved = 0;
  writeItemCategory(flow, items, possible, achieved, element, "Composition");
  EXPECT_EQ(xml(element), "<items><item-category category-name=\"Composition\"/>"
                          "<item index=\"1\" points-possible=\"2.00\" points-achieved=\"2.00\"/>"
                          "<item index=\"2\" points-possible=\"2.00\" points-achieved=\"2.00\">"
                          "<deduction type=\"Odd Error\"/></item></items>");
  EXPECT_EQ(possible, 4.0);
  EXPECT_EQ(achieved, 4.0);
}

TEST_F(NotationGradingTest, FiguredBassWritesCompositionThenAnalysis)
{
  NotationFlow& flow = assignment(0x113);
  answer(flow, {"C:I", "IV", "V6", "I"});
  const std::string report = grade(flow);
  const auto composition = report.find("category-name=\"Composition\"");
  const auto analysis = report.find("category-name=\"Analysis\"");
  ASSERT_NE(composition, std::string::npos) << report;
  ASSERT_NE(analysis, std::string::npos) << report;
  EXPECT_LT(composition, analysis);
  // The search starts behind the "Analysis" heading, so it proves that item numbers begin at 1
  // again in the second category.
  EXPECT_NE(report.find("<item index=\"1\"", analysis), std::string::npos) << report;
  EXPECT_NE(report.find("type=\"Figured Bass\""), std::string::npos);
}

TEST_F(NotationGradingTest, AssessmentWithoutPositionsIsWrittenEmpty)
{
  NotationFlow& flow = addFlow("4/4 key:0 grand");
  // The type is assigned directly, as there are no chords to analyze or answer first. The report
  // still has its category heading, and 0 of 0 points gives 0 percent instead of a division by
  // zero.
  flow.assessmentType = 0x111;
  double possible = 0, achieved = 0;
  EXPECT_EQ(grade(flow, &possible, &achieved),
            "<assessment type=\"Roman Analysis\" points-possible=\"0.00\" points-achieved=\"0.00\" "
            "percent-correct=\"0\"><items><item-category category-name=\"Analysis\"/></items></assessment>");
  EXPECT_EQ(possible, 0.0);
  EXPECT_EQ(achieved, 0.0);
}

TEST(NotationGradingNumbers, PointsPercentagesAndItemSums)
{
  // Whole hundredths, values between them (rounded as the C library
  // rounds the exact binary value: 0.125 and 2.675 lie on or below the
  // half), negative values and ones too large for whole hundredths.
  const struct
  {
    double value;
    const char* text;
  } points[] = {{1, "1.00"},
                {0.5, "0.50"},
                {-0.0, "0.00"},
                {std::nan(""), "0.00"},
                {std::numeric_limits<double>::infinity(), "0.00"},
                {-std::numeric_limits<double>::infinity(), "0.00"},
                {-0.5, "-0.50"},
                {-7, "-7.00"},
                {0.07, "0.07"},
                {12345.25, "12345.25"},
                {0.1 + 0.2, "0.30"},
                {1.0 / 3, "0.33"},
                {0.125, "0.12"},
                {0.375, "0.38"},
                {2.675, "2.67"},
                {-1e-10, "-0.00"},
                {1e20, "100000000000000000000.00"}};
  // Values that are not finite, and negative zero, print as "0.00", while a tiny negative value
  // keeps its sign as "-0.00". 0.125 and 0.375 lie exactly halfway and go to the even digit, 0.12
  // and 0.38.
  for (const auto& p : points)
    EXPECT_EQ(formatReportPoints(p.value), p.text) << p.value;

  const struct
  {
    double achieved, possible;
    juce::int64 percent;
  } shares[] = {{2.5, 4, 63}, {1, 3, 33}, {2, 3, 67}, {3.5, 4, 88}, {0, 0, 0}, {1, 0, 0}, {0, 4, 0}};
  // Halves go up here, unlike in the points above: 2.5 of 4 is 62.5 percent and gives 63. With
  // nothing possible the share is 0, even when a point was achieved.
  for (const auto& s : shares)
    EXPECT_EQ(percentCorrect(s.achieved, s.possible), s.percent) << s.achieved << " of " << s.possible;

  // The default Roman-analysis row: a wrong key (-1) and a wrong quality
  // (-0.5) cost more than the item; the quality alone half of it.
  PointDistribution row;
  row.setDefaultPointsAndErrors(0x111);
  menc::TheoryLineEntry both, quality, worthless;
  PointDistribution lost = row;
  lost.setPointsAndErrors(1, -0.5);
  // Clears the remaining error slots of the default row, so that just the wrong quality in slot 1
  // costs anything: 1 - 0.5 = 0.5.
  for (int slot = 2; slot < PointDistribution::Slots; ++slot)
    lost.setPointsAndErrors(slot, 0);
  quality.setPoints(lost);
  // The wrong key is added after the quality entry took its points, and that entry still gives 0.5
  // below. With both errors the sum is 1 - 0.5 - 1 = -0.5, which is held at 0.
  lost.setPointsAndErrors(4, -1);
  both.setPoints(lost);
  EXPECT_EQ(itemPointsAchieved(both), 0.0);
  EXPECT_EQ(itemPointsAchieved(quality), 0.5);
  EXPECT_TRUE(isCountedItem(quality));
  // An entry that was never given points is worth nothing and is no item.
  EXPECT_FALSE(isCountedItem(worthless));
}

TEST(MarkupTokenContainer, AttachAddClearAndCollect)
{
  graph::AnalysisToken first, second;
  // Allocated by the test and deleted at its end, while both positions are still alive to have
  // their links checked.
  auto* container = new graph::MarkupTokenContainer;
  container->attachTo(&first);
  container->attachTo(&first);
  EXPECT_EQ(first.links.size(), 1) << "attaching twice makes one link";
  container->attachTo(&second);
  EXPECT_EQ(first.links.size(), 0) << "the old parent's links go";
  EXPECT_EQ(container->parentAnalysisToken, &second);
  graph::MarkupTokenContainer* found = nullptr;
  EXPECT_TRUE(graph::findMarkupTokenContainer(&second, found, graph::TokenLink, graph::Forward));
  EXPECT_EQ(found, container);

  // The three invalid calls must each print their error and change nothing. The orphan lives on
  // the stack, so it must not end up in the container's list.
  testing::internal::CaptureStdout();
  container->addMarkupToken(nullptr);
  graph::MarkupToken orphan;
  InitializeAnalysisMarkupToken(&orphan, nullptr, menc::TheoryAnnotation(), 1);
  InitializeAnalysisMarkupToken(nullptr, container, menc::TheoryAnnotation(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: addMarkupToken() received invalid MarkupToken.\n"
            "ERROR: InitializeAnalysisMarkupToken() received invalid MarkupToken or MarkupTokenContainer.\n"
            "ERROR: InitializeAnalysisMarkupToken() received invalid MarkupToken or MarkupTokenContainer.\n");
  EXPECT_TRUE(container->markupTokens.isEmpty());

  // Gives the codes 701, 702 and 701, so the one marking of severity 2 stands at index 1, where
  // the display checks look for it.
  for (int level : {1, 2, 1})
  {
    auto* marking = new graph::MarkupToken;
    InitializeAnalysisMarkupToken(marking, container, menc::TheoryAnnotation(700 + level, level, "", "", ""), 0);
  }
  juce::Array<menc::TheoryAnnotation> annotations;
  container->collectAnnotations(annotations);
  ASSERT_EQ(annotations.size(), 3);
  EXPECT_EQ(annotations[1].getCode(), 702);
  // The marking was only handed the container; its position was taken from the container's parent.
  EXPECT_EQ(container->markupTokens[2]->parentAnalysisToken, &second);

  // Markings of hidden severities only: nothing to display, also from a
  // junk index a document brought.
  container->indexToDisplay = 57;
  // With the third switch off, none of the severities 1 and 2 may be shown and the result is -1.
  // Turning it on makes the severity 2 marking at index 1 the choice.
  EXPECT_EQ(container->refreshDisplayChoice(true, true, false, false), -1);
  EXPECT_EQ(container->refreshDisplayChoice(true, true, true, false), 1);

  container->clearMarkupTokens();
  EXPECT_TRUE(container->markupTokens.isEmpty());
  EXPECT_EQ(container->getTokenToDisplay(), nullptr);
  // Deleting the container also takes its link off the position, so no link to freed memory is
  // left there.
  delete container;
  EXPECT_EQ(second.links.size(), 0);
}

TEST_F(NotationGradingTest, PointsThatAreNotFiniteReadAsZero)
{
  auto flow = makeFlow(phrase);
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), inf, -inf, 0.75, 0.25};
  quiet([&] {
    for (int i = 0; i < 5; ++i)
      flow->pointDistribution.setPointsAndErrors(i, values[i]);
  });
  // The values go through a save and a load, so what is checked is the distribution as read from
  // the archive. 0.75 and 0.25 must come back exactly.
  const archive_test::Bytes file = archive_test::Save(*flow);
  NotationFlow read(*document);
  quiet([&] { ASSERT_TRUE(archive_test::Load(file, read)); });
  const double expected[] = {0, 0, 0, 0.75, 0.25};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(read.pointDistribution.getPointsAndErrors(i), expected[i]) << i;
}

TEST_F(NotationGradingTest, DamagedMarkingsAndPointsAreRebuiltByGrading)
{
  NotationFlow& flow = assignment(0x111);
  answer(flow, {"C:I", "IV", "V6", "I"});
  auto tokens = tokensOf(flow);
  // What a damaged document may bring: a container with junk indices and a
  // marking of no known severity, a position without notes, a student
  // entry whose points are not finite.
  auto* junk = new graph::MarkupTokenContainer;
  // The correct first position gets the junk container, so grading has to remove it without
  // putting a new one in its place.
  junk->attachTo(tokens[0]);
  junk->indexToDisplay = 99;
  junk->validIndecies = {5, -3};
  auto* odd = new graph::MarkupToken;
  odd->annotation = menc::TheoryAnnotation(0, 9, "", "", "");
  junk->addMarkupToken(odd);
  // The position without notes remains an item: the total still expects four possible points.
  tokens[1]->noteNodes.Clear();
  PointDistribution broken;
  broken.setPointsAndErrors(0, std::nan(""));
  // Set after answer(), which would otherwise replace the entry and its broken points.
  tokens[3]->studentAnalysis.setPoints(broken);

  const std::string report = grade(flow);
  EXPECT_EQ(report.find("nan"), std::string::npos) << report;
  // Just the wrong inversion of the third chord costs points. The fourth item counts in full, so
  // its worth does not come from the broken points in the student's entry.
  EXPECT_NE(report.find("points-possible=\"4.00\" points-achieved=\"3.50\""), std::string::npos) << report;
  EXPECT_EQ(markup(flow), "2: 1327/4/1, shown 0\n") << "the correct position's junk container is gone";
}
} // namespace

TEST_F(NotationGradingTest, ACourseThatLabelsTheCadentialSixFourV64TakesAStudentsV64UnderIt)
{
  // The third chord has the notes C and E over G in the bass, a tonic six-four, and moves to the
  // dominant on the same bass note.
  const char* cadence = "4/4 key:0 grand analysis | C3 G3 E4 C5 | F2 A3 F4 C5 | G2 G3 C4 E5 | G2 G3 B3 D5";
  struct Case
  {
    bool courseLabel;
    const char* answer;  // the teacher's third chord
    const char* student; // the student's
    const char* achieved;
  };
  const Case cases[] = {
      // The course's own name for the chord, and the usual ones.
      {true, "Cad64", "V64", "4.00"},
      {true, "Cad64", "Cad64", "4.00"},
      {true, "Cad64", "I64", "4.00"},
      // Without the course's label V64 names the dominant.
      {false, "Cad64", "V64", "3.50"},
      // Only the cadential six-four goes by that name: a tonic six-four the
      // answer does not call cadential, and another inversion, stay wrong.
      {true, "I64", "V64", "3.50"},
      {true, "Cad64", "V6", "3.00"},
  };
  for (const Case& c : cases)
  {
    NotationFlow& flow = assignment(0x111, cadence, {"C:I", "IV", c.answer, "V"});
    answer(flow, {"C:I", "IV", c.student, "V"});
    // Set after the answers are parsed and before grading, so the label affects how the entries
    // are compared, not how the text was read.
    flow.cadentialSixFourLabel = c.courseLabel;
    const std::string report = grade(flow);
    // The match includes the start of "percent-correct", which follows the points in the
    // assessment element but not in an item, so an item's points cannot satisfy it.
    EXPECT_NE(report.find(std::string("points-achieved=\"") + c.achieved + "\" percent"), std::string::npos)
        << c.answer << " / " << c.student << (c.courseLabel ? " labelled V64: " : ": ") << report;
    // What the student typed stays on the theory line.
    const menc::TheoryLineEntry& third = tokensOf(flow)[2]->studentAnalysis;
    // The same text is parsed again for comparison: an accepted V64 must still read as V64 after
    // grading, not be rewritten to the teacher's chord.
    const menc::TheoryLineEntry asTyped = typed(c.student, true);
    EXPECT_EQ(third.getScaleDegree(), asTyped.getScaleDegree()) << c.student;
    EXPECT_EQ(third.getChordType().getWord(), asTyped.getChordType().getWord()) << c.student;
    EXPECT_EQ(third.getChordUsage(), asTyped.getChordUsage()) << c.student;
  }
}
