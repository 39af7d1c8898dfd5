// Cases of the single-score generators that a read-back does not show:
// clef layout, skipped items, keys and directions of scales.
#include "generators/Generators.h"
#include "generators/Random.h"
#include "tests/support/ReadBack.h"
#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

namespace
{
// Calls the interval, chord and scale generators directly with narrow choices and checks the clef,
// key and note records of the scores and some of the text printed on the way. Notes are read per
// measure through the shared read-back helper, while clefs and keys are taken from the first
// voice. The fixture seeds the random source before each test, and tests that need a spread of
// draws reseed or loop over their inputs. Most calls run inside a stdout capture because the
// generators print a trace.
class GeneratorCasesTest : public testing::Test
{
protected:
  void SetUp() override { setGeneratorTestSeed(5); }
  void TearDown() override { clearGeneratorTestSeed(); }
};

// The records of a kind that the voice split left in the first voice (the
// other voices hold staff-less copies).
template <typename Record>
std::vector<const Record*> records(const menc::Score& score)
{
  // The pointers refer to items of the score, so the score must outlive the returned list.
  std::vector<const Record*> found;
  const menc::Voice* voice = score.getPart(0)->getVoice(0);
  for (int i = 0; i < voice->size(); ++i)
    if (const auto* r = dynamic_cast<const Record*>(voice->getItem(i)))
      found.push_back(r);
  return found;
}

// The clefs are passed as 2, 1 and drawn under thirty seeds, so both draw orders should occur;
// type 1 must end up on staff 1 each time. The interval code 0x73 is quality 7, number 3, a major
// third.
TEST_F(GeneratorCasesTest, TwoStaffIntervalsPutTheHigherClefAboveWhicheverIsDrawnFirst)
{
  for (int seed = 1; seed <= 30; ++seed)
  {
    setGeneratorTestSeed(seed);
    const auto score = generateIntervalScore(2, 4, 1, {2, 1}, true, {menc::Interval(0x73)});
    for (const auto* clef : records<menc::ClefData>(*score))
      EXPECT_EQ(clef->getType(), clef->staff == 1 ? 1 : 2) << seed;
    for (const auto& measure : snvtest::measureNotes(*score))
    {
      ASSERT_EQ(measure.size(), 2u);
      EXPECT_EQ(measure[1].staff, 2);
      EXPECT_EQ(measure[1].clef, 2);
    }
  }
  // A single offered clef still gives two staves.
  EXPECT_EQ(generateIntervalScore(2, 1, 1, {1}, true, {menc::Interval(0x73)})->getPart(0)->getNumStaves(), 2);
}

TEST_F(GeneratorCasesTest, AChordTypeWithoutATableEntryLeavesItsMeasureOut)
{
  testing::internal::CaptureStdout();
  const auto score =
      generateChordScore(1, 4, 1, {1}, false, {menc::ChordType(0x603, 1, 0), menc::ChordType(0x777, 1, 0)});
  const std::string out = testing::internal::GetCapturedStdout();
  // The four items are shared evenly between the two types. The two without a table entry are
  // dropped and not replaced, so two measures remain.
  EXPECT_EQ(snvtest::measureNotes(*score).size(), 2u);
  EXPECT_NE(out.find("Shouldn't happen: M IS NULL!\n"), std::string::npos) << out;
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test. The text is compared exactly, including the missing space after the item count.
  EXPECT_EQ(out.rfind("======= Chord Generator =======\nstaffs: 1 items: 4accis: 1\nclefs: [treble-clef]\n", 0), 0u)
      << out;
}

TEST_F(GeneratorCasesTest, ChordsSitInCloseStackedPositionFromTheBass)
{
  testing::internal::CaptureStdout();
  // Second-inversion major triad: the fifth in the bass, a fourth then a major third.
  const auto score = generateChordScore(1, 20, 1, {1, 2}, true, {menc::ChordType(0x603, 3, 0)});
  testing::internal::GetCapturedStdout();
  for (const auto& measure : snvtest::measureNotes(*score))
  {
    ASSERT_EQ(measure.size(), 3u);
    // On a C major chord this is G C E: G to C is a perfect fourth, 0x64, and C to E a major
    // third, 0x73. An open spacing would change one of the two.
    const auto first = menc::Interval::between(measure[0].note, measure[1].note);
    const auto second = menc::Interval::between(measure[1].note, measure[2].note);
    EXPECT_EQ(first.getQuality() * 16 + first.getNumber(), 0x64);
    EXPECT_EQ(second.getQuality() * 16 + second.getNumber(), 0x73);
  }
}

struct ScaleCase
{
  int signature;
  short code;
  int forms;
  // A key code is mode * 16 + signature + 8: C major is 1 * 16 + 8 = 24, C minor 6 * 16 + 5 = 101,
  // E dorian 2 * 16 + 10 = 42.
  int expectedKey;
};

TEST_F(GeneratorCasesTest, ScaleKeysAndDirections)
{
  const ScaleCase cases[] = {
      {-7, 0x100, 1, menc::KeyCode::make(1, 1)},  // seven flats
      {-3, 0x200, 1, menc::KeyCode::make(5, 6)},  // C minor
      {0, 0x100, 1, 24},                          // C major
      {2, 0x300, 1, menc::KeyCode::make(10, 2)},  // E dorian
  };
  for (const ScaleCase& c : cases)
  {
    testing::internal::CaptureStdout();
    const auto score = generateScaleScore(1, 3, false, false, false, c.forms, {1}, {c.signature}, {c.code});
    testing::internal::GetCapturedStdout();
    const auto keys = records<menc::KeyData>(*score);
    // Three scales were asked for, and each brings its own key record.
    ASSERT_EQ(keys.size(), 3u);
    for (const auto* key : keys)
      EXPECT_EQ(key->getType(), c.expectedKey);
    EXPECT_EQ(score->info.key, c.expectedKey);
    EXPECT_EQ(score->info.meter, 5);
    const auto measures = snvtest::measureNotes(*score, 2.0);
    const int tonic = menc::KeyCode::getTonic(c.expectedKey);
    for (const auto& m : measures)
      EXPECT_EQ(m.front().note.getSpelling(), tonic);
  }
}

// Compares only the two ends, which is enough for a scale that runs one way. The measure must hold
// at least one note.
bool ascending(const std::vector<snvtest::PlacedNote>& measure)
{
  return measure.front().note < measure.back().note;
}

TEST_F(GeneratorCasesTest, ScaleFormsAndMelodicMinor)
{
  testing::internal::CaptureStdout();
  // Form 2 runs the major scale below downwards, but the melodic minor, 0x201, goes up even so.
  const auto melodic = generateScaleScore(1, 6, false, false, false, 2, {1}, {0}, {0x201});
  const auto down = generateScaleScore(1, 6, false, true, false, 2, {1}, {0}, {0x100});
  // Form 0 alternates: measures 0, 2 and 4 go up, 1, 3 and 5 go down.
  const auto alternate = generateScaleScore(1, 6, false, false, false, 0, {1}, {0}, {0x202});
  testing::internal::GetCapturedStdout();
  for (const auto& m : snvtest::measureNotes(*melodic, 2.0))
    EXPECT_TRUE(ascending(m));
  for (const auto& m : snvtest::measureNotes(*down, 2.0))
    EXPECT_FALSE(ascending(m));
  const auto measures = snvtest::measureNotes(*alternate, 2.0);
  for (size_t i = 0; i < measures.size(); ++i)
    EXPECT_EQ(ascending(measures[i]), i % 2 == 0) << i;
}

TEST_F(GeneratorCasesTest, HiddenKeySignaturesLeaveTheAccidentalsOnTheNotes)
{
  testing::internal::CaptureStdout();
  const auto score = generateScaleScore(1, 10, false, false, true, 1, {1}, {-4, 3}, {0x100});
  const std::string out = testing::internal::GetCapturedStdout();
  for (const auto* key : records<menc::KeyData>(*score))
    EXPECT_EQ(key->getType(), 24);
  EXPECT_EQ(score->info.key, 24);
  // The scales stop short of the upper tonic here, so each altered letter counts once: A flat
  // major gives 4, A major 3, and 5 * 4 + 5 * 3 = 35. With the octave added, A flat would count
  // twice.
  int altered = 0;
  for (const auto& m : snvtest::measureNotes(*score, 2.0))
    for (const auto& p : m)
      altered += p.note.getAccidental() != menc::Natural ? 1 : 0;
  EXPECT_EQ(altered, 5 * 4 + 5 * 3) << "five scales of four flats and five of three sharps";
  EXPECT_NE(out.find("b#: [-4, 3]\n"), std::string::npos);
  EXPECT_NE(out.find("scales: [10]\n"), std::string::npos);
}
} // namespace

namespace
{
// The accidental a key signature of the given count (negative: flats) puts
// on a letter (0 C .. 6 B), worked out from the orders of sharps and flats.
int signatureAccidental(int signature, int letter)
{
  static const int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
  static const int flatOrder[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
  // The first entries of the order, as many as the signature has accidentals, are the altered
  // letters: with 2 sharps these are 3 and 0, F and C. A signature of 0 skips the loop, and
  // anything beyond 7 either way would read past the tables.
  for (int i = 0; i < std::abs(signature); ++i)
    if ((signature > 0 ? sharpOrder : flatOrder)[i] == letter)
      return signature > 0 ? menc::Sharp : menc::Flat;
  return menc::Natural;
}

// Every scale in every key signature is spelled from its signature, one
// note a letter: only the raised degrees of the minor forms depart from it.
TEST_F(GeneratorCasesTest, ScaleNotesAreSpelledFromTheirKeySignature)
{
  const short codes[] = {0x100, 0x200, 0x201, 0x202, 0x300, 0x400, 0x500, 0x600, 0x700};
  for (short code : codes)
    for (int signature = -7; signature <= 7; ++signature)
      for (bool hidden : {false, true})
      {
        testing::internal::CaptureStdout();
        const auto score = generateScaleScore(1, 2, false, true, hidden, 1, {1}, {signature}, {code});
        testing::internal::GetCapturedStdout();
        const auto measures = snvtest::measureNotes(*score, 2.0);
        ASSERT_EQ(measures.size(), 2u);
        // The low four bits of a key code hold the signature plus 8, so a hidden signature must
        // read as 8, no accidentals, whatever the scale.
        for (const auto* key : records<menc::KeyData>(*score))
          EXPECT_EQ(key->getType() % 16, hidden ? 8 : signature + 8) << code << " " << signature;
        for (const auto& measure : measures)
        {
          ASSERT_EQ(measure.size(), 8u);
          for (size_t degree = 0; degree < measure.size(); ++degree)
          {
            const menc::Note note = measure[degree].note;
            // Letters step up by one and wrap after B: a scale on A runs 5, 6, 0, 1 and so on to 5
            // again on the eighth note.
            EXPECT_EQ(note.getLetter(), (measure[0].note.getLetter() + int(degree)) % 7);
            // Degrees count from 0, so 5 and 6 are the sixth and seventh. 0x202 raises only the
            // seventh, 0x201 both.
            const bool raised = (code == 0x202 && degree == 6) || (code == 0x201 && (degree == 5 || degree == 6));
            // Accidentals are consecutive numbers a semitone apart, so raising adds 1: in C minor
            // the B flat of the signature becomes natural, and with seven sharps a raised G sharp
            // becomes a double sharp.
            EXPECT_EQ(note.getAccidental(), signatureAccidental(signature, note.getLetter()) + (raised ? 1 : 0))
                << "scale " << juce::String::toHexString(code) << " signature " << signature << " degree "
                << degree + 1;
          }
        }
      }
}
} // namespace
