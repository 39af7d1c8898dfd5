#include "tonal/KeyCode.h"

#include "tonal/Note.h"

namespace menc
{
namespace
{
// Spellings of the major tonics of key indices 1..15 (C flat .. C sharp).
constexpr int majorTonics[16] = {-1, 1, 33, 9, 41, 17, 49, 26, 2, 34, 10, 42, 18, 50, 27, 3};

// The interval from the major tonic of a signature up to the tonic of each
// mode 1..7: none, major second, major third, perfect fourth, perfect fifth,
// major sixth, major seventh.
constexpr int modeIntervals[8] = {0, 0x61, 0x72, 0x73, 0x64, 0x65, 0x76, 0x77};

bool isPitchName(int spelling) noexcept
{
  return spelling >= 0 && spellingLetter(spelling) <= 6 && spellingAccidental(spelling) <= DoubleSharp;
}
} // namespace

int KeyCode::majorTonic(int index) noexcept
{
  return index >= 1 && index <= 15 ? majorTonics[index] : -1;
}

int KeyCode::getTonic(int code) noexcept
{
  if (std::int16_t(std::uint16_t(std::uint32_t(code))) == AnyKey)
    return AnySpelling;
  const int index = getIndex(code);
  const int mode = getMode(code);
  if (index == 0 || mode < Ionian || mode > Locrian)
    return -1;
  const Note tonic = Note(majorTonics[index], 4).transpose(Interval(modeIntervals[mode]));
  return tonic.isValid() ? tonic.getSpelling() : -1;
}

std::int16_t KeyCode::fromTonic(int spelling, int mode) noexcept
{
  if (spelling == AnySpelling && mode == AnyMode)
    return AnyKey;
  if (mode < Ionian || mode > Locrian || !isPitchName(spelling))
    return NoKey;
  const Note major = Note(spelling, 4).transpose(Interval(-modeIntervals[mode]));
  if (!major.isValid())
    return NoKey;
  const int majorSpelling = major.getSpelling();
  for (int index = 1; index <= 15; ++index)
    if (majorTonics[index] == majorSpelling)
      return make(index, mode);
  return NoKey;
}

std::int16_t KeyCode::getRelativeKey(int code) noexcept
{
  const int tonic = getTonic(code);
  if (!isPitchName(tonic))
    return NoKey;
  const bool major = isMajorKey(code, true);
  const Note moved = Note(tonic, 4).transpose(Interval(major ? -0x53 : 0x53));
  if (!moved.isValid())
    return NoKey;
  return fromTonic(moved.getSpelling(), major ? Aeolian : Ionian);
}

int classifyDegreeAlteration(int spelling, int keyCode) noexcept
{
  const int index = KeyCode::getIndex(keyCode);
  if (index == 0 || !isPitchName(spelling))
    return 2;
  const int letter = spellingLetter(spelling);
  const int accidental = spellingAccidental(spelling);
  if (accidental == DoubleFlat)
    return 1;
  if (accidental == DoubleSharp)
    return 3;
  // The index at and below which a letter is flat (B E A D G C F enter at
  // 7 .. 1) and at and above which it is sharp (F C G D A E B at 9 .. 15).
  static constexpr int flatFrom[7] = {2, 4, 6, 1, 3, 5, 7};       // C D E F G A B
  static constexpr int sharpFrom[7] = {10, 12, 14, 9, 11, 13, 15}; // C D E F G A B
  const int signature = index <= flatFrom[letter] ? Flat : index >= sharpFrom[letter] ? Sharp : Natural;
  return accidental < signature ? 1 : accidental == signature ? 2 : 3;
}
} // namespace menc
