/*
 * Checks intervals as packed words: how they are built from codes, sized in semitones, inverted,
 * and measured between notes or bare spellings. A helper compares validity and the four fields at
 * once, so a wrong direction or octave count fails as surely as a wrong quality. The between and
 * transpose tests belong together: the first fixes results by hand, the second checks over a wide
 * range of pitches that the measured interval leads back to its target.
 */
#include "tonal/Interval.h"

#include "tonal/Note.h"

#include <gtest/gtest.h>

#include <climits>

using namespace menc;

namespace
{
void expectInterval(const Interval& i, int quality, int number, int octaves, bool ascending)
{
  EXPECT_TRUE(i.isValid());
  EXPECT_EQ(i.getQuality(), quality);
  EXPECT_EQ(i.getNumber(), number);
  EXPECT_EQ(i.getOctaves(), octaves);
  EXPECT_EQ(i.isAscending(), ascending);
}

Note n(int letter, int accidental, int octave)
{
  return Note(letter, accidental, octave);
}
} // namespace

TEST(Interval, ConstructedStates)
{
  const Interval none;
  EXPECT_EQ(none.getWord(), 0x02000000u);
  EXPECT_FALSE(none.isValid());
  EXPECT_TRUE(none.isZero());

  // Code 0 gives a valid interval with nothing chosen, unlike the default object, whose valid bit
  // is off.
  const Interval unset(0);
  expectInterval(unset, UndeterminedQuality, 0, 0, true);
  EXPECT_TRUE(unset.isUnset());
  EXPECT_FALSE(unset.isZero());

  // The sign of the code is the direction, and the magnitude holds quality and number as two hex
  // digits: 37 is 0x25, so quality 2 and number 5.
  expectInterval(Interval(-37), 2, 5, 0, false);
  expectInterval(Interval(0x72), Major, 2, 0, true);
  expectInterval(Interval(-0x76), Major, 6, 0, false);
  // Packed as direction in bit 0, quality from bit 1 and number from bit 5.
  EXPECT_EQ(Interval(0x53).getValue(), 1 | Minor << 1 | 3 << 5);

  // Fields keep their low bits; the most negative code is no trap.
  expectInterval(Interval(INT_MIN), 0, 0, 0, false);
  expectInterval(Interval(0x1234), 3, 4, 0, true);
  expectInterval(Interval(17, 20, 33, true), 1, 4, 1, true);

  Interval cleared = Interval::fromWord(0);
  EXPECT_TRUE(cleared.isZero());
  EXPECT_FALSE(cleared.isValid());
}

TEST(Interval, Semitones)
{
  struct Case
  {
    int quality, number, semitones;
  };
  // -128 marks a quality that does not fit the number. Diminished counts down from perfect or from
  // minor, depending on the number: a fifth is 7 - 1 = 6, a second 1 - 1 = 0. Sizes may drop below
  // zero, as quality 0 on a second does with 1 - 5 = -4.
  const Case simple[] = {
      {Perfect, 1, 0},   {Perfect, 4, 5},     {Perfect, 5, 7},    {Perfect, 8, 12},  {Major, 2, 2},
      {Major, 3, 4},     {Major, 6, 9},       {Major, 7, 11},     {Minor, 2, 1},     {Minor, 3, 3},
      {Minor, 6, 8},     {Minor, 7, 10},      {Diminished, 2, 0}, {Diminished, 5, 6}, {Diminished, 8, 11},
      {4, 6, 7},         {1, 6, 4},           {0, 2, -4},         {Augmented, 1, 1}, {Augmented, 4, 6},
      {Augmented, 8, 13}, {12, 7, 16},        {Perfect, 3, -128}, {Major, 5, -128},  {Minor, 4, -128},
      {Diminished, 1, -128}, {13, 3, -128},   {15, 0, -128},      {-1, 3, -128},     {Major, 9, -128},
  };
  for (const auto& c : simple)
    EXPECT_EQ(Interval::semitones(c.quality, c.number), c.semitones) << c.quality << " " << c.number;

  EXPECT_EQ(Interval(-0x72).getSemitones(), -2);
  EXPECT_EQ(Interval(0x46).getSemitones(), 7);
  EXPECT_EQ(Interval(0x16).getSemitones(), 4);
  // An octave adds 12 and the direction is applied last: 4 + 12 = 16, then -(4 + 24) = -28. With
  // no size the same sum gives -(-128 + 12) = 116.
  EXPECT_EQ(Interval(Major, 3, 1, true).getSemitones(), 16);
  EXPECT_EQ(Interval(Major, 3, 2, false).getSemitones(), -28);
  // Without a size the octaves and the sign still apply.
  EXPECT_EQ(Interval(Perfect, 3, 1, false).getSemitones(), 116);
  EXPECT_TRUE(Interval::isPerfectNumber(5));
  EXPECT_FALSE(Interval::isPerfectNumber(6));
}

// Inverting takes quality to 12 minus itself and number to 9 minus itself, so major (7) becomes
// minor (5) and a third a sixth. The argument is the new direction, and extra octaves are dropped.
TEST(Interval, Inversion)
{
  Interval third(0x73);
  third.invert(false);
  expectInterval(third, Minor, 6, 0, false);
  Interval fifth(0x65);
  fifth.invert(false);
  expectInterval(fifth, Perfect, 4, 0, false);
  Interval tritone(0x84);
  tritone.invert(false);
  expectInterval(tritone, Diminished, 5, 0, false);
  Interval tenth(Major, 3, 1, false);
  tenth.invert(true);
  expectInterval(tenth, Minor, 6, 0, true);
  Interval unset(0);
  unset.invert(false); // quality 12 - 15 and number 9 stay inside their fields
  EXPECT_EQ(unset.getQuality(), 13);
  EXPECT_EQ(unset.getNumber(), 9);
}

TEST(Interval, BetweenPitches)
{
  struct Case
  {
    Note first, second;
    int quality, number, octaves;
    bool ascending;
  };
  // Letter and octave decide number and direction before accidentals do: C sharp 4 to D flat 4 is
  // still an ascending second although both sound alike. On one and the same letter the
  // accidentals set the direction. An exact octave is number 8 with no octaves, not a unison plus
  // one.
  const Case cases[] = {
      {n(LetterC, Natural, 4), n(LetterD, Sharp, 4), Augmented, 2, 0, true},
      {n(LetterE, Natural, 4), n(LetterC, Natural, 4), Major, 3, 0, false},
      {n(LetterB, Natural, 3), n(LetterF, Natural, 4), Diminished, 5, 0, true},
      {n(LetterB, Natural, 3), n(LetterF, Sharp, 4), Perfect, 5, 0, true},
      {n(LetterF, Natural, 4), n(LetterB, Natural, 4), Augmented, 4, 0, true},
      {n(LetterF, Sharp, 4), n(LetterB, Natural, 4), Perfect, 4, 0, true},
      {n(LetterC, Natural, 4), n(LetterC, Sharp, 4), Augmented, 1, 0, true},
      {n(LetterC, Sharp, 4), n(LetterC, Natural, 4), Augmented, 1, 0, false},
      {n(LetterC, DoubleFlat, 4), n(LetterC, DoubleSharp, 4), 11, 1, 0, true},
      {n(LetterG, Sharp, 4), n(LetterG, Sharp, 4), Perfect, 1, 0, true},
      {n(LetterC, Natural, 4), n(LetterC, Natural, 5), Perfect, 8, 0, true},
      {n(LetterC, Natural, 4), n(LetterD, Natural, 5), Major, 2, 1, true},
      {n(LetterC, Natural, 4), n(LetterC, Natural, 6), Perfect, 8, 1, true},
      {n(LetterC, Sharp, 4), n(LetterD, Flat, 4), Diminished, 2, 0, true},
      {n(LetterB, Sharp, 3), n(LetterC, Natural, 4), Diminished, 2, 0, true},
      {n(LetterB, Natural, 3), n(LetterF, Flat, 4), DoublyDiminished, 5, 0, true},
      {n(LetterB, Flat, 3), n(LetterF, Sharp, 4), Augmented, 5, 0, true},
      {n(LetterF, Flat, 4), n(LetterB, Natural, 4), DoublyAugmented, 4, 0, true},
      {n(LetterF, Sharp, 4), n(LetterB, Flat, 4), Diminished, 4, 0, true},
      {n(LetterC, DoubleSharp, 4), n(LetterB, DoubleFlat, 4), TriplyDiminished, 7, 0, true},
      {n(LetterD, Natural, 5), n(LetterC, Natural, 4), Major, 2, 1, false},
  };
  for (const auto& c : cases)
    expectInterval(Interval::between(c.first, c.second), c.quality, c.number, c.octaves, c.ascending);
}

// For every spelling with at most two flats or sharps in octaves 1 to 7,
// moving a by the interval from a to b lands exactly on b.
TEST(Interval, TransposingByTheIntervalBetweenReachesTheTarget)
{
  std::vector<Note> notes;
  for (int octave = 1; octave <= 7; ++octave)
    for (int letter = 0; letter < 7; ++letter)
      for (int accidental = DoubleFlat; accidental <= DoubleSharp; ++accidental)
        notes.push_back(Note(letter, accidental, octave));
  for (const Note& a : notes)
    for (const Note& b : notes)
    {
      const Interval i = Interval::between(a, b);
      const Note reached = a.transpose(i);
      // Whole words are compared, so an enharmonic twin of the target does not pass. FAIL leaves
      // the test at the first mismatch, which avoids a flood of output over some 60,000 pairs.
      if (reached.getWord() != b.getWord())
        FAIL() << "from key " << a.getPitchKey() << " to key " << b.getPitchKey() << ": reached "
               << reached.getPitchKey() << " (valid " << reached.isValid() << ")";
    }
}

// The spelling is placed at or below the given note: equal spellings give a unison, not an octave,
// and F sharp (27) under C5 gives a diminished fifth.
TEST(Interval, FromSpellings)
{
  // E below C4 is E3: a minor sixth up to C4.
  expectInterval(Interval::fromSpellingUpTo(18, n(LetterC, Natural, 4)), Minor, 6, 0, true);
  expectInterval(Interval::fromSpellingUpTo(2, n(LetterC, Natural, 4)), Perfect, 1, 0, true);
  expectInterval(Interval::fromSpellingUpTo(27, n(LetterC, Natural, 5)), Diminished, 5, 0, true);
  // With no octaves given the second spelling is taken above the first, so swapping G and C turns
  // a fourth into a fifth.
  expectInterval(Interval::betweenSpellings(34, 2), Perfect, 4, 0, true);
  expectInterval(Interval::betweenSpellings(2, 34), Perfect, 5, 0, true);
  expectInterval(Interval::betweenSpellings(3, 9), Diminished, 2, 0, true);
}
