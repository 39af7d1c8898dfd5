/*
 * Checks the random helpers the generators draw from: shuffle bags, the weighted chooser, the
 * middle-favouring draw and the seeded sequence of generators. A fixed seed set before each test
 * makes even the statistical checks repeatable, and it is cleared afterwards because it outlives
 * the fixture.
 */
#include "generators/Random.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
class RandomTest : public testing::Test
{
protected:
  void SetUp() override { setGeneratorTestSeed(7); }
  void TearDown() override { clearGeneratorTestSeed(); }
};

TEST_F(RandomTest, BagHandsOutEveryIndexOncePerPassAndNeverRepeatsAcrossAReshuffle)
{
  // A repeat across a reshuffle is a matter of chance: with independent shuffles of three, each of
  // the nine seams would repeat one time in three. Many bags are therefore tried.
  for (int run = 0; run < 200; ++run)
  {
    ShuffleBag bag(3);
    std::vector<int> picks;
    for (int i = 0; i < 30; ++i)
      picks.push_back(pickFromShuffleBag(bag, true));
    // Thirty picks from a bag of three are ten passes; pass 2, for example, covers picks 6 to 8.
    for (int pass = 0; pass < 10; ++pass)
      EXPECT_EQ((std::set<int>(picks.begin() + pass * 3, picks.begin() + pass * 3 + 3)), (std::set<int>{0, 1, 2}));
    for (size_t i = 1; i < picks.size(); ++i)
      ASSERT_NE(picks[i], picks[i - 1]) << "run " << run << " pick " << i;
  }
}

TEST_F(RandomTest, SmallAndEmptyBagsGiveZeroAndValueBagsKeepRepeats)
{
  // Bags of size one, zero and below zero all answer 0, and the no-repeat rule must not make them
  // loop forever.
  ShuffleBag one(1), none(0), negative(-4);
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(pickFromShuffleBag(one, true), 0);
    EXPECT_EQ(pickFromShuffleBag(none, true), 0);
    EXPECT_EQ(pickFromShuffleBag(negative, true), 0);
  }
  // A bag built from a list hands out its values, not indices. Equal values count separately, so
  // each pass gives 2 twice, hence the multiset.
  ShuffleBag values(juce::Array<int>{2, 2, 5});
  for (int pass = 0; pass < 20; ++pass)
  {
    std::multiset<int> seen;
    for (int i = 0; i < 3; ++i)
      seen.insert(pickFromShuffleBag(values, true));
    EXPECT_EQ(seen, (std::multiset<int>{2, 2, 5}));
  }
}

TEST_F(RandomTest, ChooserFollowsItsWeights)
{
  // The weights add up to 1.5, so they are relative: 0 should come up about 66,667 times and each
  // end about 16,667, a ratio of 4.
  WeightedChooser chooser({-1, 0, 1}, {0.25, 1.0, 0.25});
  std::map<int, int> counts;
  for (int i = 0; i < 100000; ++i)
    ++counts[chooser.choose()];
  ASSERT_EQ(counts.size(), 3u);
  for (int end : {-1, 1})
  {
    const double ratio = double(counts[0]) / counts[end];
    EXPECT_NEAR(ratio, 4.0, 0.2) << end;
  }
  EXPECT_EQ(WeightedChooser({}, {}).choose(), 0);
}

TEST_F(RandomTest, MiddleDrawStaysInRangeAndFavoursTheMiddle)
{
  std::map<int, int> counts;
  for (int i = 0; i < 100000; ++i)
  {
    const int r = drawFavouringMiddle(17);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 16);
    ++counts[r];
  }
  // For a size of 17 the results run from 0 to 16, with 8 in the middle.
  EXPECT_GT(counts[8], 4 * counts[0]);
  EXPECT_GT(counts[8], 4 * counts[16]);
  EXPECT_EQ(drawFavouringMiddle(1), 0);
  EXPECT_EQ(drawFavouringMiddle(0), 0);
}

TEST_F(RandomTest, TheTestSeedRepeatsARun)
{
  // Reseeds on each call, so both runs start from the same state. The draw stays below 50, so pick
  // 7 with draw 31 gives 731 and neither can hide a change in the other.
  auto run = [] {
    setGeneratorTestSeed(99);
    ShuffleBag bag(10);
    std::vector<int> picks;
    for (int i = 0; i < 20; ++i)
      picks.push_back(pickFromShuffleBag(bag, true) * 100 + drawFavouringMiddle(50));
    return picks;
  };
  EXPECT_EQ(run(), run());
}
// Skipping generators and making them later from a mark leave the sequence
// and give the generators exactly as making them in turn does; a seed of
// more than 48 bits included.
TEST_F(RandomTest, SkippedAndMarkedGeneratorsMatchTheSequence)
{
  for (const juce::int64 seed : {juce::int64(1), juce::int64(987654321), juce::int64(0x7123456789ABCDEF)})
    for (const int count : {0, 1, 2, 7, 1000, 2763})
    {
      setGeneratorTestSeed(seed);
      std::vector<juce::int64> made;
      // Two more than count, so that made[count], the first generator after the skip, exists.
      for (int i = 0; i < count + 2; ++i)
        made.push_back(makeGeneratorRandom().nextInt64());

      setGeneratorTestSeed(seed);
      std::optional<juce::int64> mark = markGeneratorSequence();
      skipGeneratorRandoms(count);
      EXPECT_EQ(makeGeneratorRandom().nextInt64(), made[size_t(count)]) << seed << " " << count;
      // The same mark is passed each time and must move on by one per call, giving made[0],
      // made[1] and made[2]. The skip and the generator made after it must not have disturbed it.
      for (int i = 0; i <= count && i < 3; ++i)
        EXPECT_EQ(makeGeneratorRandomAt(mark).nextInt64(), made[size_t(i)]) << seed << " " << count;
    }
  clearGeneratorTestSeed();
  // Without a test seed there is no sequence to mark, so the mark comes back empty.
  std::optional<juce::int64> none = markGeneratorSequence();
  EXPECT_FALSE(none.has_value());
  skipGeneratorRandoms(5); // nothing to skip
}
} // namespace
