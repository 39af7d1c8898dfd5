/*
 * Measures the interval between two notes from their spelling. The diatonic distance gives number
 * and octaves, and a table of natural letter pairs, corrected for accidentals, gives the quality.
 * The spelling-only entry points first choose octaves so that the interval runs upward, then use
 * the same measurement.
 */
#include "tonal/Interval.h"

#include "tonal/Note.h"

#include <cstdlib>

namespace menc
{
namespace
{
// Quality from the lower letter (row) up to the upper letter (column),
// both natural.
constexpr int naturalQuality[7][7] = {
    {6, 7, 7, 6, 6, 7, 7}, // C
    {5, 6, 7, 5, 6, 6, 7}, // D
    {5, 5, 6, 5, 5, 6, 6}, // E
    {6, 7, 7, 6, 7, 7, 8}, // F
    {6, 6, 7, 5, 6, 7, 7}, // G
    {5, 6, 6, 5, 5, 6, 7}, // A
    {5, 5, 6, 4, 5, 5, 6}, // B
};

// Here m is the accidental difference minus one. Widening B-F (diminished) by one gives perfect,
// by two augmented; narrowing a major by one gives minor, by two diminished.
int alteredQuality(int natural, int m, bool widening) noexcept
{
  switch (natural)
  {
  case Diminished:
    return widening ? (m == 0 ? Perfect : m + 7) : 3 - m;
  case Minor:
    return widening ? m + 7 : 4 - m;
  case Perfect:
    return widening ? m + 8 : 4 - m;
  case Major:
    return widening ? m + 8 : 5 - m;
  case Augmented:
    return widening ? m + 9 : (m == 0 ? Perfect : 5 - m);
  default:
    return UndeterminedQuality;
  }
}
} // namespace

Interval Interval::between(const Note& first, const Note& second) noexcept
{
  Interval result = fromWord(taggedWord(IntervalTag));
  result.setAscending(second.getPitchKey() >= first.getPitchKey());

  const int firstPosition = first.getDiatonicPosition();
  const int secondPosition = second.getDiatonicPosition();
  const int steps = std::abs(firstPosition - secondPosition);
  // Whole octaves stay number 8 rather than 1: 7 steps give 8 with no extra octave, 8 steps a
  // second plus one, 14 steps 8 plus one.
  result.setNumberField(steps == 0 ? 1 : steps % 7 == 0 ? 8 : steps % 7 + 1);
  result.setOctaveField(steps < 8 ? 0 : (steps - 1) / 7);

  if (steps == 0)
  {
    const int difference = std::abs(first.getAccidental() - second.getAccidental());
    // On one staff position a difference of 1 is augmented, 2 doubly augmented; only the direction
    // tells which note came first.
    result.setQualityField(difference == 0 ? Perfect : Augmented + difference - 1);
    return result;
  }

  // The table is read from the lower letter up, whichever note came first.
  const Note& lower = firstPosition < secondPosition ? first : second;
  const Note& upper = firstPosition < secondPosition ? second : first;
  const int lowerLetter = lower.getLetter();
  const int upperLetter = upper.getLetter();
  const int natural =
      lowerLetter < 7 && upperLetter < 7 ? naturalQuality[lowerLetter][upperLetter] : int(UndeterminedQuality);
  const int lowerAccidental = lower.getAccidental();
  const int upperAccidental = upper.getAccidental();
  if (lowerAccidental == upperAccidental)
    result.setQualityField(natural);
  else
    result.setQualityField(alteredQuality(natural, std::abs(upperAccidental - lowerAccidental) - 1,
                                          upperAccidental > lowerAccidental));
  return result;
}

Interval Interval::fromSpellingUpTo(int spelling, const Note& pitch) noexcept
{
  Note placed(spelling, pitch.getOctave());
  // For B up to C4, B4 lies too high and becomes B3, giving a minor second.
  if (placed > pitch)
    placed.setOctave(pitch.getOctave() - 1);
  return between(placed, pitch);
}

Interval Interval::betweenSpellings(int first, int second) noexcept
{
  Note from(first, 4);
  const Note to(second, 4);
  if (from > to)
    from.setOctave(3);
  return between(from, to);
}
} // namespace menc
