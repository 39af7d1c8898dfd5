#pragma once
// Scale-degree codes: degree * 16 + alteration, degree 1..7, alteration
// 1 lowered, 2 diatonic, 3 raised (0x12 the tonic, 0x52 the dominant, 0x73 the
// raised seventh). 0 is none; 0x83 any degree.
#include "theory/core/Note.h"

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
} // namespace menc
