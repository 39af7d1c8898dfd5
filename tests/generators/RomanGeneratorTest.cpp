/*
 * Tests the Roman-numeral exercise from its parts up to whole batches. It starts with the choice
 * of bass note and the texts for choices and key signatures, then covers skipped draws, the trace
 * and the layout of a score. Finally, batches drawn from the full grid are read back through the
 * analysis and compared with the choices the generator reports. The draws depend on the test seed,
 * which is set before each test and cleared after it.
 */
#include "generators/Random.h"
#include "generators/RomanGenerator.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RomanGrid.h"
#include "tonal/KeyCode.h"

#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using menc::Note;

class RomanGeneratorTest : public testing::Test
{
protected:
  void SetUp() override { setGeneratorTestSeed(17); }
  void TearDown() override { clearGeneratorTestSeed(); }
};

// The table is built on first use and left unchanged afterwards, so the returned reference stays
// valid. The kind and inversion must be in the table, because the lookup result is dereferenced at
// once.
const norv::ChordTableEntry& entryOf(int kind, int inversion)
{
  static norv::ChordTable table;
  if (table.isEmpty())
    norv::buildChordTypeTable(table);
  return *norv::findChordTableEntry(table, menc::ChordType(kind, inversion, 0));
}

juce::String name(const Note& note)
{
  return Note::toString(note, menc::SymbolsStyle).juceString();
}

TEST_F(RomanGeneratorTest, TonicTriadOnTrebleTakesEitherFittingOctaveEquallyOften)
{
  std::map<juce::String, int> basses;
  for (int i = 0; i < 2000; ++i)
    ++basses[name(findRomanBassNote(1, 24, 0x12, entryOf(0x603, 1)))];
  ASSERT_EQ(basses.size(), 2u);
  // An even split of 2000 draws has a standard deviation of about 22, so a tolerance of 100 leaves
  // ample room for chance.
  EXPECT_NEAR(basses["C4"], 1000, 100);
  EXPECT_NEAR(basses["C5"], 1000, 100);
}

TEST_F(RomanGeneratorTest, TheBassIsTheInversionsMember)
{
  struct Case
  {
    int key, root, kind, inversion;
    const char* bassName;
  };
  // Inversion 1 puts the root in the bass, 2 the third, 3 the fifth and 4 the seventh. In the It6
  // row the root is F#, so inversion 2 gives its third, Ab.
  const Case cases[] = {
      {menc::KeyCode::make(9, 1), 0x52, 0x603, 2, "F#"}, // V6 in G: the leading tone
      {24, 0x52, 0xA23, 4, "F"},                          // V42 in C: the seventh
      {24, 0x52, 0xA23, 3, "D"},                          // V43: the fifth
      {menc::KeyCode::make(5, 6), 0x43, 0x505, 2, "Ab"},  // It6 in c: the lowered sixth
      {menc::KeyCode::make(5, 6), 0x21, 0x603, 2, "F"},   // N6 in c
      {menc::KeyCode::make(12, 1), 0x72, 0x601, 1, "D#"}, // vii in E
  };
  for (const Case& c : cases)
  {
    const Note bass = findRomanBassNote(2, c.key, c.root, entryOf(c.kind, c.inversion));
    ASSERT_TRUE(bass.isValid()) << c.bassName;
    // Only the spelling is compared, as the octave may vary from draw to draw.
    EXPECT_EQ(Note::spellingToString(bass.getSpelling(), menc::SymbolsStyle), c.bassName);
  }
}

TEST_F(RomanGeneratorTest, ChoiceTextsAndSignatureNames)
{
  RomanChoice v7{1, 0x52, menc::ChordType(0xA23, 1, 0)};
  RomanChoice iv{6, 0x42, menc::ChordType(0x602, 1, 0)};
  RomanChoice flatSix{1, 0x61, menc::ChordType(0x603, 1, 0)};
  // The mode sets the prefix, M for 1 and m for 6, and the chord kind sets the case, so the minor
  // triad 0x602 on the fourth degree reads iv. Root 0x61 adds the flat.
  EXPECT_EQ(romanChoiceToString(v7), "M:V7");
  EXPECT_EQ(romanChoiceToString(iv), "m:iv");
  EXPECT_EQ(romanChoiceToString(flatSix), "M:bVI");
  EXPECT_EQ(v7.getKeyCode(1), menc::KeyCode::make(1, 1));
  // Signatures are numbered 1 to 15 with 8 in the middle, so number minus 8 gives the sharps, or
  // the flats when negative: 1 is seven flats, 15 seven sharps. Zero is outside the range and has
  // no name.
  EXPECT_EQ(getKeySignatureIdentifier(1), "SevenFlats");
  EXPECT_EQ(getKeySignatureIdentifier(8), "NoAccidentals");
  EXPECT_EQ(getKeySignatureIdentifier(15), "SevenSharps");
  EXPECT_EQ(getKeySignatureIdentifier(0), "");
}

TEST_F(RomanGeneratorTest, SkippedDrawsLeaveTheBatchShorter)
{
  juce::OwnedArray<menc::Score> scores;
  testing::internal::CaptureStdout();
  RomanChoice unknown{1, 0x12, menc::ChordType(0x777, 1, 0)};
  RomanChoice tonic{1, 0x12, menc::ChordType(0x603, 1, 0)};
  generateBlockRomanScores(scores, 4, {1}, {8}, {unknown, tonic});
  const std::string modelLess = testing::internal::GetCapturedStdout();
  // Two of the four draws met the unknown kind and were dropped without a replacement, so a batch
  // can be smaller than requested.
  EXPECT_EQ(scores.size(), 2);
  EXPECT_NE(modelLess.find("Shouldn't happen: Chord model is null!\n"), std::string::npos);

  testing::internal::CaptureStdout();
  // The array still holds two scores here, so the size of 0 checked below also shows that the
  // generator empties it first.
  generateBlockRomanScores(scores, 3, {1}, {}, {tonic}); // no key signature: no key to place it in
  const std::string keyLess = testing::internal::GetCapturedStdout();
  EXPECT_EQ(scores.size(), 0);
  EXPECT_NE(keyLess.find("Shouldn't happen: No bass note!\n"), std::string::npos);
}

TEST_F(RomanGeneratorTest, TraceAndScoreLayout)
{
  juce::OwnedArray<menc::Score> scores;
  RomanChoice v6{1, 0x52, menc::ChordType(0x603, 2, 0)};
  testing::internal::CaptureStdout();
  generateBlockRomanScores(scores, 1, {2}, {9}, {v6});
  const std::string out = testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix. The prefix stops after the bass, F# for V6 in G, as the upper notes depend on the
  // draw.
  EXPECT_EQ(out.rfind("======= Block Roman Generator =======\nnumScores: 1, allowable clefs: bass-clef\n"
                      "allowable sigs: OneSharp\nromans: M:V6\n0) clef=bass-clef, roman=GM:V6, chord=[F#",
                      0),
            0u)
      << out;
  ASSERT_EQ(scores.size(), 1);
  const menc::ScoreInfo& info = scores[0]->info;
  EXPECT_EQ(info.title, "Romans");
  EXPECT_EQ(info.key, menc::KeyCode::make(9, 1));
  // The score asks for analysis 1, the same number the read-back test below passes to readBack.
  EXPECT_EQ(info.analyses, juce::Array<juce::int32>{1});
  const auto measures = snvtest::measureNotes(*scores[0]);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures[0].size(), 3u);
}

// Every choice of the page's grid, in every key signature, on the offered
// clefs: the Roman-numeral analysis of the lone chord reads the drawn key,
// degree, kind and inversion; the minor seventh on the tonic (i7) too, which
// once had no degree, so the exercise's own answer named none.
TEST_F(RomanGeneratorTest, RomanAnalysisReadsEveryGridChoiceBack)
{
  const juce::Array<RomanChoice> all = snvtest::allRomanGridChoices();
  ASSERT_EQ(all.size(), 252);
  const juce::Array<short> clefs{1, 2, 9, 11, 12, 8, 7};
  const juce::Array<short> sigs{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  int read = 0, tonicMinorSevenths = 0;
  for (int seed = 1; seed <= 20; ++seed)
  {
    setGeneratorTestSeed(seed);
    juce::OwnedArray<menc::Score> scores;
    juce::Array<RomanChoice> drawn;
    testing::internal::CaptureStdout();
    // The drawn array receives the choice behind each score. Both sizes must be 100 for item to
    // index a score and its choice together.
    generateBlockRomanScores(scores, 100, clefs, sigs, all, &drawn);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(scores.size(), 100);
    ASSERT_EQ(drawn.size(), 100);
    for (int item = 0; item < 100; ++item)
    {
      const RomanChoice& choice = drawn.getReference(item);
      const menc::Score& score = *scores[item];
      const auto measures = snvtest::measureNotes(score);
      ASSERT_EQ(measures.size(), 1u);
      juce::String notes;
      for (const snvtest::PlacedNote& p : measures[0])
      {
        // Chords here may reach nine steps either way, one more than the other exercises allow.
        const int step = Note::offsetForType(p.clef, p.note);
        ASSERT_TRUE(step >= -9 && step <= 9) << name(p.note) << " clef " << p.clef;
        notes << name(p.note) << " ";
      }
      const auto entries = snvtest::readBack(score, 1);
      ASSERT_EQ(entries.size(), 1u);
      const menc::TheoryLineEntry& e = entries[0];
      // Built before the checks, so that a failure names the choice, key, clef, notes and the
      // numeral that was read.
      const juce::String context = romanChoiceToString(choice) + " in " +
                                   menc::KeyCode::toString(score.info.key, menc::SymbolsStyle).juceString() +
                                   ", clef " + juce::String(measures[0][0].clef) + ": " + notes + "read " +
                                   e.getRomanNumeralText().juceString();
      EXPECT_EQ(e.getKey(), score.info.key) << context;
      EXPECT_EQ(e.getChordType().getKind(), choice.chordType.getKind()) << context;
      EXPECT_EQ(e.getChordType().getInversion(), choice.chordType.getInversion()) << context;
      EXPECT_EQ(e.getScaleDegree(), choice.rootCode) << context;
      // Counts how often the minor seventh on the tonic was drawn, so that the final check can
      // prove this case was really exercised and did not pass by never occurring.
      if (choice.rootCode == 0x12 && choice.chordType.getKind() == 0xA22)
        ++tonicMinorSevenths;
      ++read;
    }
  }
  EXPECT_EQ(read, 2000);
  EXPECT_GT(tonicMinorSevenths, 0);
}
} // namespace
