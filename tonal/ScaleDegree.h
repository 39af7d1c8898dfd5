#pragma once
// Scale-degree codes: degree * 16 + alteration, degree 1..7, alteration
// 1 lowered, 2 diatonic, 3 raised (0x12 the tonic, 0x52 the dominant, 0x73 the
// raised seventh). 0 is none; 0x83 any degree.
#include "tonal/Interval.h"
#include "tonal/Note.h"

#include <cstdint>

namespace menc
{
constexpr int NoScaleDegree = 0;
constexpr int AnyScaleDegree = 0x83;

constexpr int scaleDegreeNumber(int code) noexcept
{
  return int((std::uint32_t(code) >> 4) & 15u);
}

constexpr int scaleDegreeAlteration(int code) noexcept
{
  return int(std::uint32_t(code) & 15u);
}

constexpr bool isRaisedDegree(int code) noexcept
{
  return scaleDegreeAlteration(code) == 3;
}

constexpr bool isLoweredDegree(int code) noexcept
{
  return scaleDegreeAlteration(code) == 1;
}

// The degree's spelling in C: letter degree - 1, accidental the alteration
// (0x21 D flat, 0x73 B sharp); -1 for a degree outside 1..7.
constexpr int scaleDegreeSpelling(int code) noexcept
{
  const int degree = scaleDegreeNumber(code);
  return degree < 1 || degree > 7 ? -1 : makeSpellingIndex(degree - 1, scaleDegreeAlteration(code));
}

// The ascending interval of a degree above the tonic, within the octave: the
// major-scale interval for a natural degree, one quality lower for a lowered
// one, augmented for a raised one (0x21 a minor second, 0x43 an augmented
// fourth, 0x11 a diminished unison). Any other code gives Interval(-128),
// which is no valid interval.
constexpr Interval degreeInterval(int code) noexcept
{
  const int number = scaleDegreeNumber(code);
  const int alteration = scaleDegreeAlteration(code);
  if (number < 1 || number > 7 || alteration < 1 || alteration > 3)
    return Interval(-128);
  const bool perfect = Interval::isPerfectNumber(number);
  const int quality = alteration == 3 ? Augmented
                      : alteration == 2 ? (perfect ? Perfect : Major)
                                        : (perfect ? Diminished : Minor);
  return Interval(quality, number, 0, true);
}

// The inverse of degreeInterval from number and quality alone: 0 for an
// interval that names no degree (an octave included).
constexpr int intervalDegree(const Interval& interval) noexcept
{
  const int number = interval.getNumber();
  if (number < 1 || number > 7)
    return NoScaleDegree;
  const bool perfect = Interval::isPerfectNumber(number);
  const int quality = interval.getQuality();
  int alteration = 0;
  if (quality == Augmented)
    alteration = 3;
  else if (quality == (perfect ? Perfect : Major))
    alteration = 2;
  else if (quality == (perfect ? Diminished : Minor))
    alteration = 1;
  return alteration == 0 ? NoScaleDegree : number * 16 + alteration;
}
} // namespace menc
