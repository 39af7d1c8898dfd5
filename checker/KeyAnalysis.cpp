/*
 * Does the spelling, interval and key arithmetic of the key analysis without keeping any state.
 * The spelling helpers pass one validity test before they build a note, and build it in octave 4.
 * A missing answer is reported by value: -1 for a spelling, the zero interval, or 0 for a key or a
 * function.
 */
#include "checker/KeyAnalysis.h"

#include "tonal/KeyCode.h"
#include "tonal/Note.h"

#include <cstdlib>

namespace norv
{
namespace
{
bool isPitchName(int spelling) noexcept
{
  // The sign is tested first, so -1 is never split into letter and accidental. 56, which is 7 * 8,
  // fails too, as letters end at 6.
  return spelling >= 0 && menc::spellingLetter(spelling) <= 6 && menc::spellingAccidental(spelling) <= menc::DoubleSharp;
}
} // namespace

menc::Interval intervalBetweenSpellings(int first, int second) noexcept
{
  if (!isPitchName(first) || !isPitchName(second))
    return menc::Interval(0);
  return menc::Interval::between(menc::Note(first, 4), menc::Note(second, 4));
}

menc::Interval reduceInterval(menc::Interval interval) noexcept
{
  // A falling fifth is turned into a rising fourth, but a falling fourth is not above a fourth and
  // stays falling.
  if (interval.getNumber() > 4)
    interval.invert(false);
  interval.setOctaveField(0);
  return interval;
}

int transposePitchClass(int spelling, int intervalCode) noexcept
{
  if (!isPitchName(spelling))
    return -1;
  const menc::Note moved = menc::Note(spelling, 4).transpose(menc::Interval(intervalCode));
  return moved.isValid() ? moved.getSpelling() : -1;
}

int homeMajorTonic(int keyCode) noexcept
{
  if (menc::KeyCode::isMinorKey(keyCode, true))
    return menc::KeyCode::getTonic(menc::KeyCode::getRelativeKey(keyCode));
  return menc::KeyCode::getTonic(keyCode);
}

bool isDiatonicInSignature(int spelling, int keyCode) noexcept
{
  // The accidental the signature gives the letter, and no other.
  return isPitchName(spelling) && menc::KeyCode::getIndex(keyCode) != 0 &&
         menc::classifyDegreeAlteration(spelling, keyCode) == 2;
}

int closestKeyBySignature(int reference, int a, int b) noexcept
{
  const int offset = menc::keySignatureOffset(menc::KeyCode::getIndex(reference));
  const int distanceA = std::abs(offset - menc::keySignatureOffset(menc::KeyCode::getIndex(a)));
  const int distanceB = std::abs(offset - menc::keySignatureOffset(menc::KeyCode::getIndex(b)));
  // With offsets 1 for the reference, 3 for a and 0 for b, the distances are 2 and 1, so b wins
  // whatever its mode.
  if (distanceA < distanceB)
    return a;
  if (distanceB < distanceA)
    return b;
  // If both keys share the reference's mode, a wins the tie.
  const int mode = menc::KeyCode::getMode(reference);
  if (menc::KeyCode::getMode(a) == mode)
    return a;
  if (menc::KeyCode::getMode(b) == mode)
    return b;
  return 0;
}

int harmonicFunctionOf(menc::ChordType chordType, int degree) noexcept
{
  const int quality = chordType.getTriadQuality();
  const int kind = chordType.getKind();
  // Degrees such as 0x42 and 0x52 ignore the chord type, and 0x62 falls back to 4, so an undefined
  // chord can still get a function there.
  switch (degree)
  {
  case 0x12:
    return quality == 3 || quality == 2 ? 1 : 0;
  case 0x21:
    return quality == 3 || quality == 4 ? 4 : 0;
  case 0x22:
    return quality == 2 || quality == 1 || kind == menc::FrenchSixth ? 4 : 0;
  case 0x23:
    return kind == menc::SwissSixth ? 4 : 0;
  case 0x31:
  case 0x32:
  case 0x42:
  case 0x71:
    return 4;
  case 0x43:
    return kind == menc::ItalianSixth || kind == menc::GermanSixth ? 4 : 0;
  case 0x52:
    return 5;
  case 0x61:
    return quality == 3 || quality == 4 ? 1 : 0;
  case 0x62:
    return quality == 2 ? 1 : 4;
  case 0x72:
    return quality == 1 ? 5 : 0;
  default:
    return 0;
  }
}
} // namespace norv
