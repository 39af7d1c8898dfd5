// Turning a notation flow into an assessment of a type: the points, locks,
// layers, house style and display style each type sets.
#include "assessment/AssessmentSetting.h"
#include "tests/assessment/NotationFlowFixture.h"

#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"

#include <string>

namespace
{
// Four chords of four notes each. The tests index their positions from 0 to 3, so a chord added or
// dropped here shifts those indices and the expected arrays.
const char* const phrase = "4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4 | C3 G3 E4 C5";

prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  return tokens;
}

// numberNodes fills a list of nodes and one of links for the whole graph; the links go unused, and
// the cast keeps the notes among the nodes.
std::vector<graph::NoteNode*> notesOf(NotationFlow& flow)
{
  prim::Array<graph::Node*> nodes;
  prim::Array<graph::Link*> links;
  flow.graph->numberNodes(nodes, links);
  std::vector<graph::NoteNode*> notes;
  for (graph::Node* node : nodes)
    if (auto* note = dynamic_cast<graph::NoteNode*>(node))
      notes.push_back(note);
  return notes;
}

// Flattening the slots into a vector lets one EXPECT_EQ compare a whole distribution and print
// both sides when they differ.
std::vector<double> slotsOf(const PointDistribution& points)
{
  std::vector<double> result;
  for (int i = 0; i < PointDistribution::Slots; ++i)
    result.push_back(points.getPointsAndErrors(i));
  return result;
}

// The expected row comes from the same setDefaultPointsAndErrors the defaults come from, so
// comparing with it shows that the flow took the row of this code, not that the numbers in the row
// are right.
std::vector<double> row(int code)
{
  PointDistribution points;
  points.setDefaultPointsAndErrors(code);
  return slotsOf(points);
}

// Alpha is left out, so two colours that differ in alpha alone compare as equal.
std::string rgb(const lumo::Color& c)
{
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int occurrences(const std::string& text, const std::string& line)
{
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    ++n;
  return n;
}

class AssessmentSettingTest : public NotationFlowTest
{
protected:
  // An analysed phrase in the document's flow, its second position a
  // repetition and its third one silent.
  NotationFlow& analysedPhrase()
  {
    // The marks below go onto the automatic layer after analyze, which produces that layer; set
    // earlier, they could be overwritten by its results.
    NotationFlow& flow = addFlow(phrase);
    flow.analyze();
    auto tokens = tokensOf(flow);
    // ASSERT_EQ returns without a value and so cannot stand in a function that returns a
    // reference. A wrong count is therefore reported, and the function goes on.
    EXPECT_EQ(tokens.n(), 4);
    tokens[1]->automaticAnalysis.setRedundant(2);
    tokens[2]->automaticAnalysis.setInactive(1);
    // Building the flow may mark the document as changed. Clearing that here means a later
    // isChanged() answers for the assessment type alone.
    document->setUnchanged();
    return flow;
  }

  // Warnings go to standard output, so the call runs under a capture and its text is handed back.
  // Captures cannot nest, so no caller may hold one open around this.
  std::string assess(NotationFlow& flow, int code)
  {
    testing::internal::CaptureStdout();
    flow.setAssessmentType(code);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(AssessmentSettingTest, RomanAnalysisLocksTheScoreAndOpensTheAnalysis)
{
  NotationFlow& flow = analysedPhrase();
  // The style, the two house flags and the first token's student layer start out different from
  // what the type should leave, so that each expectation below proves a change.
  flow.TheoryLineDisplayStyle = 3;
  flow.house->showInScoreGraphics = flow.house->showAnalysisMarkup = true;
  auto tokens = tokensOf(flow);
  tokens[0]->studentAnalysis.setText("V");
  tokens[0]->independentStudentAnalysis = false;
  const int countBefore = flow.counter;

  assess(flow, 0x111);

  EXPECT_EQ(flow.assessmentType, 0x111);
  EXPECT_TRUE(flow.hasAssessment());
  EXPECT_EQ(slotsOf(flow.pointDistribution), row(0x111));
  EXPECT_EQ(flow.TheoryLineDisplayStyle, 1);
  EXPECT_EQ(flow.house->assessmentType, 0x111);
  EXPECT_FALSE(flow.house->showInScoreGraphics);
  EXPECT_FALSE(flow.house->showAnalysisMarkup);
  EXPECT_TRUE(flow.house->lockSystems);
  EXPECT_TRUE(document->isChanged());
  EXPECT_GT(flow.counter, countBefore) << "the selection is cleared";
  EXPECT_FALSE(flow.keepSystemWidths);
  EXPECT_GT(flow.regions.size(), 0);
  for (graph::NoteNode* note : notesOf(flow))
    EXPECT_TRUE(note->locked);
  // Indexed by position: 0 and 3 are for the student to answer, 1 and 2 have their analysis
  // locked.
  const bool given[] = {false, true, true, false}; // the repetition and the silent position
  for (int i = 0; i < tokens.n(); ++i)
  {
    EXPECT_EQ(tokens[i]->role, 2) << i;
    EXPECT_TRUE(tokens[i]->sonorityLocked) << i;
    EXPECT_TRUE(tokens[i]->independentStudentAnalysis) << i;
    EXPECT_EQ(tokens[i]->analysisLocked, given[i]) << i;
    // The first token held the text V before the call, so this also proves that an earlier student
    // answer is wiped.
    EXPECT_TRUE(tokens[i]->studentAnalysis.isEmpty() && tokens[i]->studentAnalysis.getText().isEmpty()) << i;
  }
}

TEST_F(AssessmentSettingTest, ShowingAllEntriesOpensRepeatedPositions)
{
  NotationFlow& flow = analysedPhrase();
  // The flag is read while the type is being set, so it has to be in place before assess. With it
  // the repetition at index 1 is open, where the preceding test finds it locked.
  flow.house->showAllAnalysisSymbols = true;
  assess(flow, 0x111);
  auto tokens = tokensOf(flow);
  EXPECT_FALSE(tokens[1]->analysisLocked);
  EXPECT_TRUE(tokens[2]->analysisLocked) << "a silent position stays given";
}

TEST_F(AssessmentSettingTest, EachAnalysisTypeSelectsItsDisplayStyle)
{
  // Pairs of type code and expected style. Each flow starts at style 7, so the last three pairs,
  // which expect 7, state that those types leave the style alone.
  const int cases[][2] = {{0x111, 1}, {0x221, 3}, {0x231, 4}, {0x351, 5}, {0x561, 8},
                          {0x571, 9}, {0x681, 12}, {0x112, 7}, {0x0C0, 7}, {0x0F1, 7}};
  for (const auto& c : cases)
  {
    NotationFlow& flow = addFlow(phrase);
    flow.TheoryLineDisplayStyle = 7;
    assess(flow, c[0]);
    EXPECT_EQ(flow.TheoryLineDisplayStyle, c[1]) << std::hex << c[0];
  }
}

TEST_F(AssessmentSettingTest, BlankAnalysisGivesPositionsWithoutOverride)
{
  NotationFlow& flow = addFlow(phrase);
  flow.analyze();
  flow.AnalysisType = 4;
  auto tokens = tokensOf(flow);
  // Position 3 alone gets a scale degree and a chord type in its override layer. With AnalysisType
  // 4 it is then the one left open, while 0, 1 and 2 are locked although none of them was marked
  // as repeated or silent.
  tokens[3]->overrideAnalysis.setScaleDegree(0x12);
  tokens[3]->overrideAnalysis.setChordType(menc::ChordType(menc::MajorTriad, 1, 0));
  assess(flow, 0x111);
  for (int i = 0; i < tokens.n(); ++i)
    EXPECT_EQ(tokens[i]->analysisLocked, i != 3) << i;
}

TEST_F(AssessmentSettingTest, CompositionAfterAnalysisCopiesTheAnswersIntoLockedStudentLayers)
{
  NotationFlow& flow = analysedPhrase();
  auto tokens = tokensOf(flow);
  // The annotation sits on the engine's layer before either type is set, so that the zero count in
  // the student layer below shows it was left out of the copy.
  tokens[0]->automaticAnalysis.addAnnotation(menc::TheoryAnnotation(513, 4, "", "", "", 1, 2));
  assess(flow, 0x111);
  // Only the second call's output is kept. Of the four positions the silent one is meant to stay
  // locked and draws no warning, which leaves the three refusals counted below.
  const std::string out = assess(flow, 0x232);

  EXPECT_EQ(slotsOf(flow.pointDistribution), row(0x232));
  EXPECT_EQ(flow.TheoryLineDisplayStyle, 1) << "a composition keeps the style";
  // Every note was locked by the analysis type: no position can be unlocked.
  EXPECT_EQ(occurrences(out, "Warning: trying to unlock sonority whose notes are all locked.\n"), 3);
  for (int i = 0; i < tokens.n(); ++i)
  {
    // The student's scale degree and chord type are compared with the author entry as it reads
    // after both types were set.
    const menc::TheoryLineEntry& author = tokens[i]->getAuthorEntry();
    const menc::TheoryLineEntry& student = tokens[i]->studentAnalysis;
    EXPECT_TRUE(tokens[i]->sonorityLocked) << i;
    EXPECT_TRUE(tokens[i]->analysisLocked) << i;
    EXPECT_EQ(student.getNumAnnotations(), 0) << i;
    EXPECT_EQ(student.getRedundant(), i == 1 ? 2 : 0) << i << ": only the hidden repetition stays hidden";
    EXPECT_EQ(student.getScaleDegree(), author.getScaleDegree()) << i;
    EXPECT_EQ(student.getChordType().getWord(), author.getChordType().getWord()) << i;
  }
  EXPECT_EQ(tokens[0]->automaticAnalysis.getNumAnnotations(), 1) << "the engine's layer keeps its findings";
}

TEST_F(AssessmentSettingTest, CompositionOfAFreshScoreLeavesOnlySilentPositionsLocked)
{
  NotationFlow& flow = analysedPhrase();
  // No analysis type ran before, so the notes are still unlocked and the positions can be opened
  // without a warning.
  const std::string out = assess(flow, 0x112);
  EXPECT_EQ(out.find("Warning"), std::string::npos);
  auto tokens = tokensOf(flow);
  for (int i = 0; i < tokens.n(); ++i)
  {
    EXPECT_EQ(tokens[i]->sonorityLocked, i == 2) << i;
    // The lock of a position and the locks of its notes must agree: at index 2 both are set,
    // elsewhere neither.
    for (graph::NoteNode* note : tokens[i]->noteNodes)
      EXPECT_EQ(note->locked, i == 2) << i;
  }
}

TEST_F(AssessmentSettingTest, CompositionLabelsAChordWithAPassingToneOnce)
{
  // vi on the second beat, its soprano passing down an eighth to IV: the
  // teacher's theory line hides the eighth's repetition of vi, and so do the
  // numerals the student is given, unless every position is shown.
  const char* passing = "4/4 key:0 grand analysis | C3 G3 E4 C5 | A2 E3 C4 A4:1/8 | - - - G4:1/8 | "
                        "F2 F3 C4 F4 | G2 D3 B3 G4 | C3 E3 C4 C5";
  for (const bool showAll : {false, true})
  {
    NotationFlow& flow = addFlow(passing);
    flow.analyze();
    // Set after the analysis and before the assessment, so both rounds start from the same
    // analysis and differ in what the student is given.
    flow.house->showAllAnalysisSymbols = showAll;
    auto tokens = tokensOf(flow);
    ASSERT_EQ(tokens.n(), 6);
    // Checks the starting point: without a repetition at index 2 the round that hides it would
    // prove nothing.
    ASSERT_EQ(tokens[2]->getAuthorEntry().getRedundant(), 2) << "the eighth repeats vi";
    assess(flow, 0x112);
    for (int i = 0; i < tokens.n(); ++i)
      EXPECT_EQ(tokens[i]->studentAnalysis.getRedundant(), i == 2 && !showAll ? 2 : 0) << i << " show all " << showAll;
  }
}

TEST_F(AssessmentSettingTest, FiguredBassFreezesTheAnswerInTheOverrideLayer)
{
  NotationFlow& flow = analysedPhrase();
  auto tokens = tokensOf(flow);
  std::vector<menc::TheoryLineEntry> authors;
  for (graph::AnalysisToken* token : tokens)
  {
    token->independentStudentAnalysis = false;
    token->studentAnalysis.setText("I");
    // The entries are copied by value before the type is set, because assess writes the override
    // layer and the author entry could read differently afterwards.
    authors.push_back(token->getAuthorEntry());
  }
  assess(flow, 0x113);
  EXPECT_EQ(flow.TheoryLineDisplayStyle, 10);
  EXPECT_EQ(slotsOf(flow.pointDistribution), row(0x113));
  for (int i = 0; i < tokens.n(); ++i)
  {
    // Here the notes follow the same split as the analysis: positions 1 and 2 are locked in both,
    // while 0 and 3 stay open in both. The Roman analysis type locks the notes of all four.
    const bool given = i == 1 || i == 2;
    EXPECT_EQ(tokens[i]->role, 2) << i;
    EXPECT_TRUE(tokens[i]->independentStudentAnalysis) << i;
    EXPECT_EQ(tokens[i]->overrideAnalysis.getScaleDegree(), authors[std::size_t(i)].getScaleDegree()) << i;
    EXPECT_EQ(tokens[i]->overrideAnalysis.getRedundant(), authors[std::size_t(i)].getRedundant()) << i;
    EXPECT_EQ(tokens[i]->analysisLocked, given) << i;
    EXPECT_TRUE(tokens[i]->studentAnalysis.getText().isEmpty()) << i;
    for (graph::NoteNode* note : tokens[i]->noteNodes)
      EXPECT_EQ(note->locked, given) << i;
  }
}

TEST_F(AssessmentSettingTest, TypesWithoutScoreRolesOnlySetTheFlowAndItsStyle)
{
  for (int code : {0x0B0, 0x0C0})
  {
    NotationFlow& flow = analysedPhrase();
    // A changed slot makes the distribution distinct, so it would show if a type without defaults
    // reset the points instead of leaving them.
    flow.pointDistribution.setPointsAndErrors(0, 3);
    const std::vector<double> before = slotsOf(flow.pointDistribution);
    const std::string out = assess(flow, code);
    // The message carries the code in decimal: 0x0B0 appears as 176 and 0x0C0 as 192.
    EXPECT_NE(out.find("PointDistribution::setDefaultPointsAndErrors(): no defaults for AssessmentType " +
                       std::to_string(code) + "\n"),
              std::string::npos);
    EXPECT_EQ(slotsOf(flow.pointDistribution), before);
    EXPECT_EQ(flow.assessmentType, code);
    EXPECT_EQ(flow.house->assessmentType, code);
    EXPECT_TRUE(flow.house->lockSystems);
    EXPECT_FALSE(flow.house->showAnalysisMarkup);
    EXPECT_TRUE(document->isChanged());
    // Role 0 means the type assigned none; the analysis types above leave 2 here.
    for (graph::AnalysisToken* token : tokensOf(flow))
      EXPECT_EQ(token->role, 0);
    for (graph::NoteNode* note : notesOf(flow))
      EXPECT_FALSE(note->locked);
  }
}

TEST_F(AssessmentSettingTest, ColoursOfShownMarkingsAreReset)
{
  NotationFlow& flow = analysedPhrase();
  auto tokens = tokensOf(flow);
  const lumo::Color red(255, 0, 0);
  std::vector<graph::NoteNode*> shown, hidden;
  // Each of the two positions gets a container with two markings, and each marking colours one
  // note of its own, so a note's final colour can be traced to a single marking.
  for (int i : {0, 3})
  {
    auto* container = new graph::MarkupTokenContainer;
    tokens[i]->connect(container, graph::TokenLink, graph::Forward);
    container->parentAnalysisToken = tokens[i];
    for (int k = 0; k < 2; ++k)
    {
      auto* marking = new graph::MarkupToken;
      graph::NoteNode* note = tokens[i]->noteNodes[k];
      note->color = red;
      marking->colorizedNotes.add(note);
      // A null entry among the coloured notes has to be skipped by the reset.
      marking->colorizedNotes.add(nullptr);
      container->markupTokens.add(marking);
      (k == 0 ? shown : hidden).push_back(note);
    }
    // Index 0 alone is listed as valid, which makes the first marking the shown one and the second
    // hidden.
    container->validIndecies.add(0);
  }
  assess(flow, 0x111);
  for (graph::NoteNode* note : shown)
    EXPECT_EQ(rgb(note->color), rgb(lumo::Color(0, 0, 0)));
  for (graph::NoteNode* note : hidden)
    EXPECT_EQ(rgb(note->color), rgb(red)) << "a marking not shown keeps its colours";
  // A null argument must be accepted; there is nothing to assert beyond the call returning.
  resetColorizedNotes(nullptr);
}

TEST_F(AssessmentSettingTest, SonorityLockRefusesToUnlockAllLockedNotes)
{
  graph::AnalysisToken token;
  graph::NoteNode a, b;
  struct Case
  {
    std::vector<graph::NoteNode*> notes;
    // In order: the locks of the two notes, the token's own lock before the call, the value asked
    // for, the lock expected afterwards, and whether the warning is printed.
    bool aLocked, bLocked, before, request, after, warned;
  };
  // Unlocking is refused in the second case alone, where both notes are locked. An empty list does
  // not count as all locked, nor does one holding a null beside a locked note, and a request to
  // lock passes without a warning.
  const Case cases[] = {
      {{}, false, false, true, false, false, false},
      {{&a, &b}, true, true, true, false, true, true},
      {{&a, &b}, true, false, true, false, false, false},
      {{&a, &b}, true, true, false, true, true, false},
      {{&a, nullptr}, true, false, true, false, false, false},
  };
  for (const Case& c : cases)
  {
    // One token serves all cases, so the notes of the preceding case must go first.
    token.noteNodes.Clear();
    for (graph::NoteNode* note : c.notes)
      token.noteNodes.Add() = note;
    a.locked = c.aLocked;
    b.locked = c.bLocked;
    token.sonorityLocked = c.before;
    testing::internal::CaptureStdout();
    setSonorityLocked(token, c.request);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(token.sonorityLocked, c.after) << c.notes.size();
    EXPECT_EQ(out, c.warned ? "Warning: trying to unlock sonority whose notes are all locked.\n" : "");
  }
  // The notes are declared after the token and so destroyed before it; emptying the list keeps the
  // token from holding pointers to dead notes.
  token.noteNodes.Clear();
}
} // namespace
