/*
 * Runs whole analyses over small scores written as text and checks what they leave in the score
 * graph: tokens with engine entries, markings, locks, note labels and colours. Several tests
 * analyse one score repeatedly, because tokens outlive a run and the next run must reuse them,
 * clear what is stale and keep what is not its own. Messages are checked by capturing standard
 * output around the call. The last test skips the engine's results and sets tone codes by hand, to
 * pin down the labelling rules alone.
 */
#include "checker/ErrorCodes.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "tests/support/ScoreText.h"
#include "tonal/TheoryText.h"
#include "analysis/AnalysisDispatch.h"

#include <gtest/gtest.h>

namespace
{
using namespace norv;
using menc::NonHarmonicToneCode;

// Four voices in C with a passing D in the soprano on the second eighth.
const char* passingTone = "4/4 key:0 analysis | C3 G3 E4 C5:1/8 | - - - D5:1/8 | C3 G3 E4 E5 | G2 G3 D4 B4";

// Keeps the music, house style and settings together across calls, so a second analysis sees
// whatever the first one changed in them.
struct Score
{
  std::unique_ptr<menc::Music> music;
  modern::House house;
  AnalysisSettings settings;

  explicit Score(const char* text) : music(snvtest::scoreFromText(text)) {}

  int analyze(int type) { return analyzeMusic(*music, type, house, settings, 0); }

  // The analysis token of every instant, in score order.
  juce::Array<graph::AnalysisToken*> tokens() const
  {
    // Copied into a juce::Array, whose comparison goes element by element, so a test can check
    // that the very same token objects came back.
    prim::Array<graph::AnalysisToken*> found;
    graph::MusicNode::collectAnalysisTokens(music->getTop(), found);
    juce::Array<graph::AnalysisToken*> list;
    for (graph::AnalysisToken* t : found)
      list.add(t);
    return list;
  }
  // The layer the analysis writes, as opposed to overrideAnalysis, which it must leave alone.
  // Aborts when no token has the number, since there is no entry to refer to.
  const menc::TheoryLineEntry& engine(int sonority) const
  {
    for (graph::AnalysisToken* t : tokens())
      if (t->getSonorityNumber() == sonority)
        return t->automaticAnalysis;
    std::abort();
  }
  // Searches by sonority number, not by position: where sonority 1 got no token, the second token
  // in the list carries number 2.
  graph::AnalysisToken& token(int sonority) const
  {
    for (graph::AnalysisToken* t : tokens())
      if (t->getSonorityNumber() == sonority)
        return *t;
    std::abort();
  }
  // The soprano note of a sonority (its highest voice).
  graph::NoteNode& soprano(int sonority) const
  {
    // Note nodes run from the lowest voice to the highest, so the last one is the soprano. The
    // sonority must have at least one note.
    const prim::Array<graph::NoteNode*>& nodes = token(sonority).noteNodes;
    return *nodes[nodes.n() - 1];
  }
};

TEST(AnalysisDispatch, EachSonorityGetsAnEngineEntryInATokenOnTheEmptyRow)
{
  Score score(passingTone);
  EXPECT_EQ(score.analyze(RomanAnalysis), 4);
  const juce::Array<graph::AnalysisToken*> first = score.tokens();
  ASSERT_EQ(first.size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    graph::AnalysisToken& t = *first[i];
    EXPECT_EQ(t.getSonorityNumber(), i);
    // Sonority 1 strikes only the D5, but the three notes held beneath it count too, so its token
    // also lists four nodes, with one tone code for each.
    EXPECT_EQ(t.noteNodes.n(), 4);
    EXPECT_EQ(t.toneCodes.size(), 4);
    // The token hangs from the bottom island, below the four staves.
    graph::Island* island = t.findIsland();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->next(graph::InstantWiseLink, graph::Forward), nullptr);
  }
  EXPECT_TRUE(score.engine(0).hasChordType());
  EXPECT_TRUE(score.token(1).toneCodes[3].matches(NonHarmonicToneCode::PassingTone, 0));

  // Analysing again reuses the tokens and leaves the teacher's layer alone.
  first[2]->overrideAnalysis.setScaleDegree(0x52);
  score.analyze(IntervalAnalysis);
  // Compares pointers: the second run must fill the same four tokens, not equal new ones.
  EXPECT_EQ(score.tokens(), first);
  EXPECT_EQ(first[2]->overrideAnalysis.getScaleDegree(), 0x52);
  EXPECT_FALSE(score.engine(0).hasChordType());
  // C3 up to C5 is two octaves, a perfect fifteenth. The chord type of the Roman numeral run must
  // be gone from the same entry.
  EXPECT_EQ(menc::intervalToText(score.engine(0).getInterval(), menc::LettersStyle), "P15");
}

TEST(AnalysisDispatch, EveryTypeFillsItsOwnFields)
{
  Score chordal("key:0 analysis | C4 E4");
  chordal.analyze(ChordalAnalysis);
  ASSERT_EQ(chordal.engine(0).getNumAnnotations(), 1);
  EXPECT_EQ(chordal.engine(0).getAnnotation(0).explanation,
            "Unidentified Chord. The notes C4 E4 are not recognized as a chord.");
  // The finding's marking highlights every note of the sonority.
  graph::MarkupTokenContainer* container = nullptr;
  ASSERT_TRUE(graph::findMarkupTokenContainer(&chordal.token(0), container, graph::TokenLink, graph::Forward));
  ASSERT_EQ(container->markupTokens.size(), 1);
  EXPECT_EQ(container->markupTokens[0]->mirrorSelectionNodes.size(), 2);
  EXPECT_EQ(container->validIndecies, juce::Array<prim::int32>({0}));

  Score interval("key:0 analysis | C3 E4");
  interval.analyze(IntervalAnalysis);
  // C3 to E4 is an octave and a major third: 8 + 3 - 1 = 10, as both ends count and the shared C
  // is counted once.
  EXPECT_EQ(menc::intervalToText(interval.engine(0).getInterval(), menc::LettersStyle), "M10");

  Score degree("key:0 analysis | E##4");
  degree.analyze(ScaleDegreeAnalysis);
  EXPECT_EQ(degree.engine(0).getAnnotation(0).code, IncorrectScaleDegree);
  // Same score and token as before: the note analysis accepts the E##4 that the degree analysis
  // reported, so the old finding must disappear.
  degree.analyze(NoteAnalysis);
  EXPECT_EQ(degree.engine(0).getNumAnnotations(), 0);
  EXPECT_EQ(degree.engine(0).getOctave(), 4);
  // A finding that is gone takes its markings with it.
  EXPECT_FALSE(graph::findMarkupTokenContainer(&degree.token(0), container, graph::TokenLink, graph::Forward));

  Score blank("3/4 analysis | C4 | E4");
  blank.analyze(BlankAnalysis);
  EXPECT_EQ(blank.engine(1).getMetricStress(), 0);
  // The pitch stays at -1 although an E4 sounds here, so blank analysis names no note.
  EXPECT_EQ(blank.engine(1).getPitch(), -1);
}

TEST(AnalysisDispatch, NothingOrAnUnknownTypeLeavesTheScoreAsItWas)
{
  for (int type : {0, 7, -1, 1000})
  {
    Score score(passingTone);
    testing::internal::CaptureStdout();
    EXPECT_EQ(score.analyze(type), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(score.tokens().isEmpty()) << type;
    // Type 0 asks for nothing and stays silent; the other three values must each give the warning.
    EXPECT_EQ(out.find("Warning: unknown analysis type") != std::string::npos, type != 0) << out;
  }
}

TEST(AnalysisDispatch, AnInstantWithoutRoomForATokenIsReportedAndSkipped)
{
  // Without an analysis row every instant is short of room.
  {
    Score score("key:0 | C4 | D4 | E4");
    testing::internal::CaptureStdout();
    // The result counts the sonorities analysed, not the tokens stored: it is 3 here although no
    // token could be placed.
    EXPECT_EQ(score.analyze(NoteAnalysis), 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(score.tokens().isEmpty());
    int lines = 0;
    // Each report is a whole line, so the next message does not run on.
    for (size_t at = out.find("Could not find empty island to store analysis.\n"); at != std::string::npos;
         at = out.find("Could not find empty island to store analysis.\n", at + 1))
      ++lines;
    EXPECT_EQ(lines, 3) << out;
  }
  // One island of the analysis row holds something else: only its instant
  // goes without.
  {
    Score score("key:0 analysis | C4 D4 | D4 F4 | E4 G4");
    graph::Node* island = score.music->getTop();
    // Three steps pass over the clef, key and first chord and land on the second chord, which is
    // sonority 1.
    for (int i = 0; i < 3; ++i) // clef, key, first chord
      island = island->next(graph::PartWiseLink, graph::Forward);
    graph::Node* bottom = island;
    // Goes down to the last island of the instant, the one in the analysis row where its token
    // would hang.
    while (graph::Node* below = bottom->next(graph::InstantWiseLink, graph::Forward))
      bottom = below;
    // Any token on the island makes it occupied; a barline token serves as the obstacle.
    bottom->connect(new graph::BarlineToken, graph::TokenLink, graph::Forward);
    testing::internal::CaptureStdout();
    score.analyze(IntervalAnalysis);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not find empty island"), std::string::npos);
    const juce::Array<graph::AnalysisToken*> tokens = score.tokens();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0]->getSonorityNumber(), 0);
    // The third chord keeps number 2: a skipped instant leaves a gap and does not renumber those
    // after it.
    EXPECT_EQ(tokens[1]->getSonorityNumber(), 2);
  }
}

TEST(AnalysisDispatch, AScoreWithoutNotesSaysSo)
{
  {
    Score score("4/4 key:0 analysis | bar");
    testing::internal::CaptureStdout();
    EXPECT_EQ(score.analyze(RomanAnalysis), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Warning: the score has no notes to analyse"),
              std::string::npos);
    EXPECT_TRUE(score.tokens().isEmpty());
  }
  {
    // A Music without any score text behind it must give the same answer as a score that has only
    // a barline.
    menc::Music empty;
    modern::House house;
    testing::internal::CaptureStdout();
    EXPECT_EQ(analyzeMusic(empty, ChordalAnalysis, house, AnalysisSettings(), 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no notes"), std::string::npos);
  }
  // Rests only: silent sonorities, stored as such.
  for (int type = RomanAnalysis; type <= ScaleDegreeAnalysis; ++type)
  {
    Score score("analysis | R R | R R");
    // Silent sonorities still count towards the result, unlike the empty scores above, which
    // return 0.
    EXPECT_EQ(score.analyze(type), 2) << type;
    EXPECT_EQ(score.engine(1).getInactive() & menc::TheoryLineEntry::Silent, menc::TheoryLineEntry::Silent) << type;
  }
}

TEST(AnalysisDispatch, LockedNotesLockTheirSonorityForGood)
{
  Score score("key:0 analysis | C4 E4 | D4 F4");
  // This first run creates the tokens, through which the notes to lock are then reached.
  score.analyze(BlankAnalysis);
  for (graph::NoteNode* note : score.token(0).noteNodes)
    note->locked = true;
  score.token(1).noteNodes[0]->locked = true;
  score.analyze(BlankAnalysis);
  EXPECT_TRUE(score.token(0).sonorityLocked);
  EXPECT_FALSE(score.token(1).sonorityLocked); // one of two notes

  // Locking needs every note of the sonority, but unlocking one of them does not release it: the
  // flag set by the earlier run stays.
  score.token(0).noteNodes[0]->locked = false;
  score.analyze(BlankAnalysis);
  EXPECT_TRUE(score.token(0).sonorityLocked);
}

TEST(AnalysisDispatch, OtherTypesKeepTheHouseStyleSwitchesForTheNextAnalysis)
{
  Score score(passingTone);
  score.house.showChordMembers = true;
  // Chord symbols show chord members only; the passing tone is not labelled.
  score.analyze(ChordalAnalysis);
  // The switches are off for this type only in the flags derived for it; the caller's house style
  // must come back unchanged.
  EXPECT_TRUE(score.house.showNHTLabels);
  EXPECT_TRUE(score.house.showNHTColor);
  EXPECT_EQ(score.soprano(1).getProperty("Annotation"), "");
  // C5 is the root of the C chord, so its chord member label is 1.
  EXPECT_EQ(score.soprano(0).getProperty("Annotation"), "1");

  // Analysed as Roman numerals afterwards, the passing tone is labelled and
  // coloured again: the chord-symbol analysis did not switch that off.
  score.analyze(RomanAnalysis);
  EXPECT_EQ(score.soprano(1).getProperty("Annotation"), "PT");
  EXPECT_EQ(score.soprano(1).color.blue, score.house.nonHarmonicColor.blue);

  // Intervals show nothing.
  score.analyze(IntervalAnalysis);
  // The PT label and colour of the previous run must be wiped, not merely left unwritten.
  EXPECT_EQ(score.soprano(1).getProperty("Annotation"), "");
  EXPECT_EQ(score.soprano(0).getProperty("Annotation"), "");
  EXPECT_EQ(score.soprano(1).color.blue, 0.0f);

  const NoteLabelFlags chordal = labelFlagsFor(ChordalAnalysis, score.house);
  EXPECT_FALSE(chordal.nonHarmonicLabels || chordal.nonHarmonicColor);
  EXPECT_TRUE(chordal.chordMembers);
  // The house has all three switches on at this point, so false flags can only come from the type.
  for (int type : {IntervalAnalysis, BlankAnalysis, NoteAnalysis, ScaleDegreeAnalysis})
  {
    const NoteLabelFlags flags = labelFlagsFor(type, score.house);
    EXPECT_FALSE(flags.nonHarmonicLabels || flags.nonHarmonicColor || flags.chordMembers) << type;
  }
}

TEST(AnalysisDispatch, LabelsFromToneCodesAndCustomLabels)
{
  // Four sonorities of one voice; the tone codes are set by hand.
  Score score("key:0 analysis | C5 | D5 | E5 | F5");
  score.analyze(BlankAnalysis);
  score.token(0).toneCodes.set(0, NonHarmonicToneCode(NonHarmonicToneCode::PassingTone, 6));
  score.token(1).toneCodes.set(0, NonHarmonicToneCode(NonHarmonicToneCode::ChordTone, 1));
  score.token(2).toneCodes.set(0, NonHarmonicToneCode(NonHarmonicToneCode::PassingTone, 6));
  score.token(3).toneCodes.set(0, NonHarmonicToneCode(NonHarmonicToneCode::PassingTone, 6));
  // Custom labels: "None" suppresses both the label and the colour of a passing tone, while other
  // text replaces its label.
  score.token(2).noteNodes[0]->propertyRef("CustomAnnotation") = "None";
  score.token(3).noteNodes[0]->propertyRef("CustomAnnotation") = "x";
  // The passing tone of sonority 0 is held under the token of sonority 1 too.
  score.token(1).noteNodes.Add() = score.token(0).noteNodes[0];
  // Tone codes match note nodes by index, so the extra node needs a code of its own. Index 0 of
  // this token is still its own D5.
  score.token(1).toneCodes.add(NonHarmonicToneCode(NonHarmonicToneCode::PassingTone, 6));

  // Components are given from 0 to 255 but stored from 0 to 1, which is why a coloured note is
  // recognised below by a blue of 1.0f.
  const lumo::Color blue(0, 0, 255);
  struct Case
  {
    // In order: non-harmonic labels, non-harmonic colour, chord members.
    NoteLabelFlags flags;
    const char* labels;
    const char* coloured;
  };
  // One label and one colour mark per sonority. In the first row sonority 0 is labelled and
  // coloured, then met again under sonority 1 already labelled, and loses its colour; sonority 3
  // is met once and keeps it. With labels off, as in the third row, nothing marks the note as
  // already met and it stays coloured. The x needs non-harmonic labels on, so the chord member row
  // shows only the 1.
  const Case cases[] = {
      {{true, true, true}, "PT 1 - x", "0 0 0 1"},  // the held passing tone ends black
      {{true, false, false}, "PT - - x", "0 0 0 0"},
      {{false, true, false}, "- - - -", "1 0 0 1"}, // unlabelled, so the held note colours again
      {{false, false, true}, "- 1 - -", "0 0 0 0"},
      {{false, false, false}, "- - - -", "0 0 0 0"},
  };
  for (const Case& c : cases)
  {
    // Every note starts with an old label and the highlight colour, so a dash or a 0 proves that
    // annotateGraph cleared it.
    for (int i = 0; i < 4; ++i)
    {
      score.token(i).noteNodes[0]->propertyRef("Annotation") = "stale";
      score.token(i).noteNodes[0]->color = blue;
    }
    annotateGraph(score.music->getTop(), c.flags, blue);
    juce::StringArray labels, coloured;
    for (int i = 0; i < 4; ++i)
    {
      const graph::NoteNode& note = *score.token(i).noteNodes[0];
      const prim::String label = note.getProperty("Annotation");
      // A dash holds the place of an empty label, so the joined string still shows which sonority
      // each label belongs to.
      labels.add(label.isEmpty() ? "-" : label.juceString());
      coloured.add(note.color.blue == 1.0f ? "1" : "0");
    }
    EXPECT_EQ(labels.joinIntoString(" "), c.labels);
    EXPECT_EQ(coloured.joinIntoString(" "), c.coloured);
  }
  annotateGraph(nullptr, {true, true, true}, blue); // nothing to do
}
} // namespace
