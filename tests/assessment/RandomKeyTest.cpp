// The random key of an assignment: the candidate keys, the transposition of
// key codes, signatures and whole scores, and the draw itself.
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/assessment/ScoreNotes.h"

#include "assessment/Transposition.h"
#include "graph/AnalysisToken.h"
#include "tonal/KeyCode.h"
#include "tonal/TheoryText.h"

namespace
{
using menc::Interval;
using menc::KeyCode;
using snvtest::noteAt;

std::string names(const juce::Array<prim::int16>& keys)
{
  std::string text;
  for (prim::int16 key : keys)
    text += (text.empty() ? "" : " ") + KeyCode::toString(key, 4).juceString().toStdString();
  return text;
}

std::string pitchOf(graph::NoteNode* note)
{
  return menc::Note::toString(menc::MakePitch(note->raw, NotationFlow::clefCodeOf(note)), 2).juceString().toStdString();
}

TEST_F(NotationFlowTest, CandidateKeysAroundTheTonic)
{
  struct Case
  {
    const char* key;
    prim::int64 width, accidentals;
    const char* expected;
  };
  const Case cases[] = {
      {"key:1", 2, 1, "F-major G-major"},
      {"key:0m", 1, 0, "A-minor"},
      {"key:0", 6, 7,
       "Cb-major Gb-major Db-major Ab-major Eb-major Bb-major F-major C-major G-major D-major A-major E-major "
       "B-major F#-major C#-major"},
      {"key:2", 5, 2, "Bb-major F-major C-major G-major D-major"},
      // A window wrapping past C.
      {"key:5", 2, 7, "Cb-major Db-major Bb-major C-major A-major B-major C#-major"},
      // Width 0 is the key alone; no key of the mode within the limits.
      {"key:7", 0, 0, "C#-major"},
      {"key:2", 3, -1, ""},
      // Wider than six semitones still admits every pitch class.
      {"key:0", 2147483647, 0, "C-major"},
      {"key:0", 40, 1, "F-major C-major G-major"},
  };
  for (const Case& c : cases)
  {
    auto flow = makeFlow((juce::String("4/4 ") + c.key + " | C4").toRawUTF8());
    juce::Array<prim::int16> keys;
    flow->collectCandidateKeys(c.width, c.accidentals, keys);
    EXPECT_EQ(names(keys), c.expected) << c.key << " " << c.width << " " << c.accidentals;
  }
}

TEST(Transposition, KeyCodesAndSignatures)
{
  const prim::int16 dMajor = KeyCode::make(10, 1), gMajor = KeyCode::make(9, 1);
  const Interval fourthUp(menc::Perfect, 4, 0, true);
  struct Case
  {
    prim::int16 key;
    Interval by;
    prim::int16 expected;
  };
  const Case cases[] = {
      {0, fourthUp, 0},
      {dMajor, Interval(0), 0},
      {dMajor, Interval(), 0},
      {dMajor, Interval(menc::Perfect, 1, 0, true), dMajor},
      {dMajor, Interval(menc::Perfect, 8, 0, false), dMajor},
      {dMajor, fourthUp, gMajor},
      {KeyCode::make(10, 0), fourthUp, gMajor},                                      // no mode counts as major
      {KeyCode::make(8, 6), Interval(menc::Minor, 3, 0, true), KeyCode::make(5, 6)}, // A minor to C minor
      {KeyCode::make(15, 1), Interval(menc::Major, 2, 0, true), 0},                  // D# major: nine sharps
      {KeyCode::make(8, 9), fourthUp, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(transposeKeyCode(c.key, c.by), c.expected) << c.key;

  EXPECT_EQ(transposeSignature(8, Interval(menc::Perfect, 5, 0, true)), 9);
  EXPECT_EQ(transposeSignature(10, Interval(menc::Perfect, 4, 0, false)), 11);
  EXPECT_EQ(transposeSignature(15, Interval(menc::Major, 2, 0, true)), 0);
  for (prim::int16 outside : {0, 16, -3})
    EXPECT_EQ(transposeSignature(outside, fourthUp), 0) << outside;
}

TEST(Transposition, AtMostAFourthEitherWay)
{
  const prim::int16 d = KeyCode::make(10, 1);
  EXPECT_EQ(menc::intervalToText(keyTransposition(d, KeyCode::make(9, 1)), menc::ShowDirection), "P4+");
  EXPECT_EQ(menc::intervalToText(keyTransposition(d, KeyCode::make(11, 1)), menc::ShowDirection), "P4-");
  EXPECT_EQ(menc::intervalToText(keyTransposition(d, KeyCode::make(8, 1)), menc::ShowDirection), "M2-");
  // Db to C# major is an augmented seventh up, moved as a diminished second down.
  EXPECT_EQ(menc::intervalToText(keyTransposition(KeyCode::make(3, 1), KeyCode::make(15, 1)), menc::ShowDirection),
            "d2-");
}

TEST_F(NotationFlowTest, TransposingAScoreMovesNotesKeysAndAnswers)
{
  auto flow = makeFlow("4/4 key:2 grand analysis | D3 R F#4 D5");
  flow->analyze();
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
  ASSERT_GT(tokens.n(), 0);
  graph::AnalysisToken& token = *tokens[0];
  token.studentAnalysis.setPitch(63);
  token.studentAnalysis.setKeyTonic(menc::makeSpellingIndex(menc::LetterD, menc::Natural));
  token.overrideAnalysis.setKeyTonic(200);
  const menc::Note rest = noteAt(*flow, 0, 3)->raw;

  EXPECT_TRUE(transposeScore(*flow->graph, Interval(menc::Perfect, 4, 0, true)));
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 1)), "G5");
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 2)), "B4");
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 4)), "G3");
  EXPECT_EQ(noteAt(*flow, 0, 3)->raw.getWord(), rest.getWord());
  EXPECT_EQ(flow->getKey(), KeyCode::make(9, 1));
  EXPECT_EQ(token.studentAnalysis.getPitch(), 63);
  EXPECT_EQ(token.studentAnalysis.getKeyTonic(), menc::makeSpellingIndex(menc::LetterG, menc::Natural));
  EXPECT_EQ(token.overrideAnalysis.getKeyTonic(), 200);

  // A staff without a clef before its notes: those notes fail and stay,
  // everything else still moves.
  graph::Island* first = dynamic_cast<graph::Island*>(flow->graph->getTop());
  graph::ClefToken* clef = nullptr;
  ASSERT_TRUE(graph::Node::findLinked<graph::ClefToken>(first, clef, graph::TokenLink, graph::Forward));
  first->disconnect(clef);
  delete clef;
  const menc::Note unclefed = noteAt(*flow, 0, 1)->raw;
  EXPECT_FALSE(transposeScore(*flow->graph, Interval(menc::Major, 2, 0, true)));
  EXPECT_EQ(noteAt(*flow, 0, 1)->raw.getWord(), unclefed.getWord());
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 4)), "A3");
  EXPECT_EQ(token.studentAnalysis.getKeyTonic(), menc::makeSpellingIndex(menc::LetterA, menc::Natural));
}

TEST_F(NotationFlowTest, RandomKeyIsDrawnFromTheCandidates)
{
  struct Case
  {
    prim::uint32 seed;
    prim::int16 key;
    const char* soprano;
  };
  // Candidates Bb, F, C, G and D major; draws 4, 1 and 2.
  const Case cases[] = {{1, KeyCode::make(10, 1), "D5"}, {2, KeyCode::make(7, 1), "F5"}, {3, KeyCode::make(8, 1), "C5"}};
  for (const Case& c : cases)
  {
    auto flow = makeFlow("4/4 key:2 | D5");
    flow->assessmentType = 0x101;
    flow->RandomWidth = 5;
    flow->RandomAccidentals = 2;
    EXPECT_TRUE(flow->isTransposingAssignment());
    EXPECT_EQ(flow->randomizeKey(c.seed), c.key);
    EXPECT_EQ(flow->getKey(), c.key);
    EXPECT_EQ(pitchOf(noteAt(*flow, 0, 1)), c.soprano) << c.seed;
  }

  // No candidate: the score keeps its key and nothing is drawn.
  auto flow = makeFlow("4/4 key:2 | D5");
  flow->RandomWidth = 5;
  flow->RandomAccidentals = -1;
  EXPECT_FALSE(flow->isTransposingAssignment());
  EXPECT_EQ(flow->randomizeKey(2), 0);
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 1)), "D5");

  // A failed transposition is reported on the console.
  flow->RandomAccidentals = 2;
  graph::Island* first = dynamic_cast<graph::Island*>(flow->graph->getTop());
  graph::ClefToken* clef = nullptr;
  ASSERT_TRUE(graph::Node::findLinked<graph::ClefToken>(first, clef, graph::TokenLink, graph::Forward));
  first->disconnect(clef);
  delete clef;
  testing::internal::CaptureStdout();
  EXPECT_EQ(flow->randomizeKey(2), KeyCode::make(7, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Assignment randomization of key = D-major to F-major (interval=m3) failed.\n");
}
} // namespace

namespace
{
TEST_F(NotationFlowTest, TheServicesTransposeAnAssignmentFromTheClock)
{
  // A major with at most two accidentals a semitone away: only Bb major
  // qualifies, whatever the clock gives.
  auto flow = makeFlow("4/4 key:3 | A4");
  EXPECT_FALSE(services->isTransposingAssignment(*flow)) << "not an assessment";
  flow->assessmentType = 0x101;
  flow->RandomWidth = 1;
  flow->RandomAccidentals = 2;
  ASSERT_TRUE(services->isTransposingAssignment(*flow));
  EXPECT_EQ(services->getRandomWidth(*flow), 1);
  services->randomizeKey(*flow);
  EXPECT_EQ(flow->getKey(), KeyCode::make(6, 1));
  EXPECT_EQ(pitchOf(noteAt(*flow, 0, 1)), "Bb4");
}
} // namespace
