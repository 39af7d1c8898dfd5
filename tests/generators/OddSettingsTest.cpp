// Settings the pages never send still make a score without crashing or
// hanging.
#include "generators/Generators.h"
#include "generators/Random.h"
#include "generators/RomanGenerator.h"
#include "tests/support/RomanGrid.h"

#include <gtest/gtest.h>

namespace
{
class OddSettingsTest : public testing::Test
{
protected:
  // The generators' traces are not what these cases look at.
  void SetUp() override { testing::internal::CaptureStdout(); }
  // GoogleTest allows one stdout capture at a time, so each has to be ended here before the next
  // SetUp starts another.
  void TearDown() override
  {
    testing::internal::GetCapturedStdout();
    clearGeneratorTestSeed();
  }
};

// Shares no value with the clefs the read-back tests offer, and ends with both limits of short.
const juce::Array<short> oddClefs{0, -1, 3, 4, 5, 6, 10, 13, 14, 15, 16, 17, 1000, -32768, 32767};

TEST_F(OddSettingsTest, SingleScoreGenerators)
{
  setGeneratorTestSeed(7);
  juce::Array<menc::Interval> intervals{menc::Interval(), menc::Interval(0x68), menc::Interval(6, 1, 15, true),
                                        menc::Interval(8, 7, 3, false), menc::Interval(0xFFFF)};
  juce::Array<menc::ChordType> chords{menc::ChordType(), menc::ChordType(0xA23, 9, 0), menc::ChordType(0xFFF, 1, 0),
                                      menc::ChordType(0x603, 1, 0)};
  // Fifteen clefs, five staff counts and six accidental modes make 450 rounds of three scores
  // each.
  for (short clef : oddClefs)
    for (int staves : {-1, 0, 1, 2, 3})
      for (int acc : {-5, 0, 1, 2, 3, 99})
      {
        const juce::Array<short> clefs{clef};
        EXPECT_NE(generatePitchScore(staves, 30, acc, clefs, true), nullptr);
        EXPECT_NE(generateIntervalScore(staves, 30, acc, clefs, true, intervals), nullptr);
        EXPECT_NE(generateChordScore(staves, 30, acc, clefs, true, chords), nullptr);
      }
  // Negative and zero item counts, together with empty clef and choice lists, must still give a
  // score object rather than null.
  for (int items : {-3, 0, 1})
  {
    EXPECT_NE(generatePitchScore(1, items, 1, {}, false), nullptr);
    EXPECT_NE(generateIntervalScore(1, items, 1, {}, false, {}), nullptr);
    EXPECT_NE(generateChordScore(1, items, 1, {}, false, {}), nullptr);
    EXPECT_NE(generateScaleScore(1, items, false, true, true, 0, {}, {}, {}), nullptr);
  }
  const juce::Array<int> sigs{-100, -8, -7, 0, 7, 8, 100, -1000000000};
  const juce::Array<short> scales{0, -1, 0x100, 0x1FF, 0x203, 0x2FF, 0x7FF, 0x800, 0x7FFF};
  // The two flags are derived from forms so that all four pairings occur: 0 gives true and false,
  // 1 gives false and false, 2 gives true and true, 3 gives false and true.
  for (short clef : oddClefs)
    for (int forms : {-1, 0, 1, 2, 3, 4, 99})
      EXPECT_NE(generateScaleScore(1, 30, true, forms % 2 == 0, forms > 1, forms, {clef}, sigs, scales), nullptr);
}

TEST_F(OddSettingsTest, RomanGenerator)
{
  setGeneratorTestSeed(7);
  juce::Array<RomanChoice> romans = snvtest::allRomanGridChoices();
  // Adds 48 choices to the regular grid by pairing each mode with each root, all on one chord
  // type, so only the mode or the root is unusual.
  for (short mode : {0, 2, 3, 7, 99, -1})
    for (short root : {0, 0x10, 0x12, 0x14, 0x80, 0x99, 0xFF, -1})
      romans.add({mode, root, menc::ChordType(0x603, 1, 0)});
  // The reverse case: an ordinary mode and root with a default-constructed chord type.
  romans.add({1, 0x12, menc::ChordType()});
  for (short clef : oddClefs)
  {
    juce::OwnedArray<menc::Score> scores;
    // The size of the batch is left unchecked, since draws that cannot be built are skipped;
    // getting through the call is the test.
    generateBlockRomanScores(scores, 300, {clef}, {0, -1, 16, 100, 1, 15, 8}, romans);
  }
  juce::OwnedArray<menc::Score> scores;
  // With nothing to choose from, the batch is empty, unlike the single-score generators, which
  // still return a score.
  generateBlockRomanScores(scores, 5, {}, {}, {});
  EXPECT_EQ(scores.size(), 0);
}
} // namespace
