/*
 * Checks the score generators' building blocks and the scores made from them: accidental shifts,
 * pitch draws inside clef limits, and the header and records of a finished score. The draws are
 * random, so the fixture fixes a seed and the tests sample many times, comparing the set or the
 * ratio of outcomes instead of a single one. Whole scores are reduced to text or record counts
 * through each item's toString, and two scores can be compared by running them from the same seed.
 */
#include "generators/Generators.h"
#include "generators/Random.h"
#include "generators/ScoreAssembly.h"
#include "score/BarlineData.h"
#include "tests/support/ReadBack.h"
#include "import/MusicXmlDocument.h"

#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using menc::Note;

// Seeds before each test and clears afterwards, so the sampled results repeat from run to run and
// no fixed seed reaches tests outside this fixture.
class ScoreAssemblyTest : public testing::Test
{
protected:
  void SetUp() override { setGeneratorTestSeed(3); }
  void TearDown() override { clearGeneratorTestSeed(); }
};

Note pitch(const char* text)
{
  return menc::pitchFromText(prim::String(text));
}

// Gathers the distinct spellings that repeated draws give. The notes are parsed afresh each round
// because applyAccidentals changes the array in place; reusing it would pile one shift on another.
// The set can match in full only if draws is large enough for the rarest outcome to turn up.
std::set<juce::String> shiftsSeen(int mode, std::initializer_list<const char*> item, int draws)
{
  std::set<juce::String> seen;
  for (int i = 0; i < draws; ++i)
  {
    juce::Array<Note> notes;
    for (const char* text : item)
      notes.add(pitch(text));
    applyAccidentals(mode, notes);
    juce::StringArray names;
    for (const Note& n : notes)
      names.add(Note::toString(n, menc::SymbolsStyle).juceString());
    seen.insert(names.joinIntoString(" "));
  }
  return seen;
}

TEST_F(ScoreAssemblyTest, CommonShiftKeepsTheQualitiesAndStaysInsideTheMode)
{
  // One step up would need G##4 and two steps down Cbb4, both beyond a single accidental, so two
  // results remain.
  EXPECT_EQ(shiftsSeen(1, {"C4", "E4", "G#4"}, 400), (std::set<juce::String>{"C4 E4 G#4", "Cb4 Eb4 G4"}));
  // Mode 2 admits double accidentals: the shifts run from -2 to +1, as +2 would need a triple
  // sharp on G.
  EXPECT_EQ(shiftsSeen(2, {"C4", "E4", "G#4"}, 1000),
            (std::set<juce::String>{"Cbb4 Ebb4 Gb4", "Cb4 Eb4 G4", "C4 E4 G#4", "C#4 E#4 G##4"}));
  // Mode 0 drops the accidental instead of shifting the chord, so the major third D4 F#4 becomes
  // the minor third D4 F4.
  EXPECT_EQ(shiftsSeen(0, {"D4", "F#4"}, 20), (std::set<juce::String>{"D4 F4"}));
  EXPECT_EQ(shiftsSeen(0, {"B3", "F4"}, 20), (std::set<juce::String>{"B3 F4"}));
  // Notes already needing more room than the mode allows stay as they are.
  EXPECT_EQ(shiftsSeen(1, {"Cb4", "E#4"}, 50), (std::set<juce::String>{"Cb4 E#4"}));
}

TEST_F(ScoreAssemblyTest, DoubleShiftsComeAQuarterAsOftenAsSingleOnes)
{
  int doubles = 0, naturals = 0;
  // The weights add up to 3.5, so about 5714 naturals and 2857 doubles are expected, enough for
  // the ratio to settle well inside the 0.05 tolerance.
  for (int i = 0; i < 20000; ++i)
  {
    juce::Array<Note> notes{pitch("D4")};
    applyAccidentals(2, notes);
    const int a = notes[0].getAccidental();
    doubles += a == menc::DoubleFlat || a == menc::DoubleSharp ? 1 : 0;
    naturals += a == menc::Natural ? 1 : 0;
  }
  // Weights 0.25, 1, 1, 1, 0.25: both doubles together half as often as a natural.
  EXPECT_NEAR(double(doubles) / naturals, 0.5, 0.05);
}

TEST_F(ScoreAssemblyTest, PlacementKeepsBothNotesWithinTheSecondLedgerLines)
{
  const Note a3 = pitch("A3"), c6 = pitch("C6"), c5 = pitch("C5");
  std::set<int> heights;
  for (int i = 0; i < 3000; ++i)
  {
    const Note single = pickPitchInClefRange(1, 1, menc::Interval(0x61));
    ASSERT_FALSE(isWrittenBelow(single, a3));
    ASSERT_FALSE(isWrittenBelow(c6, single));
    ASSERT_EQ(single.getAccidental(), menc::Natural);
    heights.insert(single.getDiatonicPosition());
    // With this interval the lower note has to stop at C5, an octave under the C6 limit, to leave
    // room for the upper one.
    const Note lower = pickPitchInClefRange(1, 1, menc::Interval(0x68));
    ASSERT_FALSE(isWrittenBelow(lower, a3));
    ASSERT_FALSE(isWrittenBelow(c5, lower));
  }
  // A3 to C6 inclusive covers 17 staff positions; all of them must turn up, so the draw reaches
  // both ends.
  EXPECT_EQ(heights.size(), 17u);
  // Treble over bass: the lower note on the bass staff's range, the tenth
  // above it within the treble's.
  for (int i = 0; i < 2000; ++i)
  {
    // The low end is set by the upper note: a major tenth below A3 is F2. The high end is set by
    // the lower note's own limit, E4, whose tenth G#5 is still under C6.
    const Note lower = pickPitchInClefRange(1, 2, menc::Interval(menc::Major, 3, 1, true));
    const Note upper = lower.transpose(menc::Interval(menc::Major, 3, 1, true));
    ASSERT_FALSE(isWrittenBelow(lower, pitch("C2")));
    ASSERT_FALSE(isWrittenBelow(pitch("E4"), lower));
    ASSERT_FALSE(isWrittenBelow(upper, a3));
    ASSERT_FALSE(isWrittenBelow(c6, upper));
  }
  // A span wider than the clefs allow: the low limit, no undefined draw.
  EXPECT_EQ(pickPitchInClefRange(1, 1, menc::Interval(menc::Perfect, 8, 3, true)), a3);
}

TEST_F(ScoreAssemblyTest, HeaderAndLayoutOfAnEmptyScore)
{
  // A count of zero still builds the part and fills in the header; only the voices stay empty.
  const auto score = generatePitchScore(1, 0, 1, {1}, false);
  ASSERT_EQ(score->getNumParts(), 1);
  const menc::Part* part = score->getPart(0);
  EXPECT_EQ(part->getName(), "Piano");
  EXPECT_EQ(part->getInstrument(), 64);
  for (int v = 0; v < part->getNumVoiceList(); ++v)
    EXPECT_EQ(part->getVoice(v)->size(), 0);
  const menc::ScoreInfo& info = score->info;
  EXPECT_EQ(info.title, "Pitches");
  EXPECT_EQ(info.copyright, "Generated exercise");
  EXPECT_EQ(info.key, 24);
  EXPECT_EQ(info.meter, 8);
  EXPECT_EQ(info.tempo, 120);
  EXPECT_EQ(info.parts, juce::StringArray("Piano"));
  EXPECT_EQ(info.instruments, juce::Array<juce::int32>{64});
  EXPECT_EQ(info.analyses, juce::Array<juce::int32>{5});
  EXPECT_EQ(info.stemDirectionByVoiceIndex, (juce::Array<juce::int32>{0, 1, -1}));
  EXPECT_EQ(generatePitchScore(2, 0, 1, {1}, false)->info.stemDirectionByVoiceIndex,
            (juce::Array<juce::int32>{0, 0, 0}));
}

// Writes out the first part voice by voice, one item to a line, so that two scores can be compared
// as plain text.
juce::String describe(const menc::Score& score)
{
  juce::String text;
  const menc::Part* part = score.getPart(0);
  for (int v = 0; v < part->getNumVoiceList(); ++v)
    for (int i = 0; i < part->getVoice(v)->size(); ++i)
      text << part->getVoice(v)->getItem(i)->toString().juceString() << "\n";
  return text;
}

TEST_F(ScoreAssemblyTest, AnAccidentalModeAboveTwoBehavesAsTwo)
{
  // The seed is set again before each generation, so all three runs see the same draws and differ
  // in the mode alone. Besides 3, the mode -1 must also match 2.
  setGeneratorTestSeed(11);
  const juce::String two = describe(*generateChordScore(1, 30, 2, {1, 2}, true, {menc::ChordType(0x603, 1, 0)}));
  setGeneratorTestSeed(11);
  EXPECT_EQ(describe(*generateChordScore(1, 30, 3, {1, 2}, true, {menc::ChordType(0x603, 1, 0)})), two);
  setGeneratorTestSeed(11);
  EXPECT_EQ(describe(*generateChordScore(1, 30, -1, {1, 2}, true, {menc::ChordType(0x603, 1, 0)})), two);
}

// Matches on the start of an item's text, so the kind is given without its closing bracket and the
// record's contents don't matter.
int countRecords(const menc::Score& score, const char* kind)
{
  int n = 0;
  const menc::Part* part = score.getPart(0);
  for (int v = 0; v < part->getNumVoiceList(); ++v)
    for (int i = 0; i < part->getVoice(v)->size(); ++i)
      n += part->getVoice(v)->getItem(i)->toString().juceString().startsWith(kind) ? 1 : 0;
  return n;
}

TEST_F(ScoreAssemblyTest, ClefKeyAndMeterRecordsFollowTheClefSetting)
{
  const auto once = generatePitchScore(1, 6, 0, {1, 2, 9}, false);
  EXPECT_EQ(countRecords(*once, "<Clef"), 1);
  EXPECT_EQ(countRecords(*once, "<Key"), 1);
  EXPECT_EQ(countRecords(*once, "<Meter"), 1);
  // With the last argument true, six items bring six clefs, while the key is still written once.
  const auto every = generatePitchScore(1, 6, 0, {2}, true);
  EXPECT_EQ(countRecords(*every, "<Clef"), 6);
  EXPECT_EQ(countRecords(*every, "<Key"), 1);
  EXPECT_EQ(countRecords(*every, "<Barline"), 6);
}
} // namespace
