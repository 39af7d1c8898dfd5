#pragma once
// menc::Interval: a packed 32-bit interval with type tag 2.
//
// Bit 0 direction (1 upward or unison, 0 downward); bits 1-4 quality (0..4
// quintuply to plainly diminished, 5 minor, 6 perfect, 7 major, 8..12 plainly
// to quintuply augmented, 15 undetermined); bits 5-8 number (1 unison .. 8
// octave, 0 none); bits 9-12 extra octaves. As a signed code an interval is
// quality * 16 + number, negative for a downward interval (0x65 a perfect
// fifth up, -0x76 a major sixth down).
#include "tonal/Bits.h"

namespace menc
{
class Note;

enum IntervalQuality
{
  QuintuplyDiminished = 0,
  QuadruplyDiminished = 1,
  TriplyDiminished = 2,
  DoublyDiminished = 3,
  Diminished = 4,
  Minor = 5,
  Perfect = 6,
  Major = 7,
  Augmented = 8,
  DoublyAugmented = 9,
  TriplyAugmented = 10,
  QuadruplyAugmented = 11,
  QuintuplyAugmented = 12,
  UndeterminedQuality = 15
};

class Interval
{
public:
  static constexpr int NoSize = -128;

  // Tag 2 with every other bit clear: not valid, every field 0.
  constexpr Interval() noexcept : word(Word(IntervalTag) << TagShift) {}

  // From a signed code quality * 16 + number; 0 gives the unset interval
  // (quality 15, number 0, ascending). Fields are cut to their widths.
  constexpr explicit Interval(int code) noexcept : word(taggedWord(IntervalTag))
  {
    if (code == 0)
    {
      setQualityField(UndeterminedQuality);
      setBit(word, 0, true);
      return;
    }
    const std::int64_t magnitude = code < 0 ? -std::int64_t(code) : std::int64_t(code);
    setNumberField(int(magnitude % 16));
    setQualityField(int(magnitude / 16));
    setBit(word, 0, code > 0);
  }

  constexpr Interval(int quality, int number, int octaves, bool ascending) noexcept : word(taggedWord(IntervalTag))
  {
    setQualityField(quality);
    setNumberField(number);
    setOctaveField(octaves);
    setBit(word, 0, ascending);
  }

  static constexpr Interval fromWord(Word w) noexcept
  {
    Interval i;
    i.word = w;
    return i;
  }

  constexpr Word getWord() const noexcept { return word; }
  constexpr void setWord(Word w) noexcept { word = w; }
  constexpr bool isValid() const noexcept { return isValidCode(word); }
  constexpr void setValid(bool flag) noexcept { menc::setValid(word, flag); }

  constexpr int getQuality() const noexcept { return int(getBits(word, 1, 4)); }
  constexpr int getNumber() const noexcept { return int(getBits(word, 5, 4)); }
  constexpr int getOctaves() const noexcept { return int(getBits(word, 9, 4)); }
  // Bits 0-11.
  constexpr int getValue() const noexcept { return int(getBits(word, 0, 12)); }
  constexpr void setQualityField(int quality) noexcept { setBits(word, 1, 4, quality); }
  constexpr void setNumberField(int number) noexcept { setBits(word, 5, 4, number); }
  constexpr void setOctaveField(int octaves) noexcept { setBits(word, 9, 4, octaves); }
  constexpr void setAscending(bool ascending) noexcept { setBit(word, 0, ascending); }

  constexpr bool isAscending() const noexcept { return testBit(word, 0); }
  constexpr bool isDescending() const noexcept { return !isAscending(); }
  constexpr int directionSign() const noexcept { return isAscending() ? 1 : -1; }
  // Bits 0-11 all clear; also the test for an empty chord type.
  constexpr bool isZero() const noexcept { return getValue() == 0; }
  constexpr bool isUnset() const noexcept { return getQuality() == UndeterminedQuality && getNumber() == 0; }

  // A melodic step: a unison or second (octaves 0) spanning one or two
  // semitones, either way. A repeated note, a ninth and an augmented second
  // are not steps.
  constexpr bool isStep() const noexcept
  {
    const int size = getSemitones();
    return (getNumber() == 1 || getNumber() == 2) && (size == 1 || size == 2 || size == -1 || size == -2);
  }

  static constexpr bool isPerfectNumber(int number) noexcept
  {
    return number == 1 || number == 4 || number == 5 || number == 8;
  }

  // Semitones of a simple interval; NoSize (-128) for a pair without a size.
  static constexpr int semitones(int quality, int number) noexcept
  {
    if (number < 1 || number > 8 || quality < 0 || quality > 12)
      return NoSize;
    constexpr int diminishedBase[9] = {0, NoSize, 0, 2, 4, 6, 7, 9, 11};
    constexpr int augmentedBase[9] = {0, 1, 3, 5, 6, 8, 10, 12, 13};
    constexpr int perfect[9] = {0, 0, NoSize, NoSize, 5, 7, NoSize, NoSize, 12};
    constexpr int major[9] = {0, NoSize, 2, 4, NoSize, NoSize, 9, 11, NoSize};
    constexpr int minor[9] = {0, NoSize, 1, 3, NoSize, NoSize, 8, 10, NoSize};
    if (quality <= Diminished)
      return number == 1 ? NoSize : diminishedBase[number] - (Diminished - quality);
    if (quality == Minor)
      return minor[number];
    if (quality == Perfect)
      return perfect[number];
    if (quality == Major)
      return major[number];
    return augmentedBase[number] + (quality - Augmented);
  }

  // The simple size plus 12 per extra octave, with the direction's sign; an
  // interval without a size carries -128 through the same arithmetic.
  constexpr int getSemitones() const noexcept
  {
    return (semitones(getQuality(), getNumber()) + 12 * getOctaves()) * directionSign();
  }

  // The interval from the first pitch to the second, from their spelling.
  static Interval between(const Note& first, const Note& second) noexcept;

  // Turns the interval into its inversion in place: number 9 - number,
  // quality 12 - quality, direction flipped; octaves cleared when asked.
  constexpr void invert(bool clearOctaves) noexcept
  {
    setNumberField(9 - getNumber());
    setQualityField(12 - getQuality());
    setBit(word, 0, !isAscending());
    if (clearOctaves)
      setOctaveField(0);
  }

  // The spelling placed in the pitch's octave (one lower when that lies above
  // the pitch), and the interval from it up to the pitch.
  static Interval fromSpellingUpTo(int spelling, const Note& pitch) noexcept;

  // Both spellings in octave 4, the first an octave lower when it lies above
  // the second, and the interval from the first up to the second.
  static Interval betweenSpellings(int first, int second) noexcept;

private:
  Word word;
};
} // namespace menc
