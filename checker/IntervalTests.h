#pragma once
// Small tests on intervals and chord kinds that chord identification, the
// non-harmonic-tone classification and the part-writing checks share.
// Interval numbers are those of menc::Interval::between: simple numbers with
// the octaves counted apart, so a ninth passes as a second and a tenth as a
// third.
#include "tonal/ChordType.h"
#include "tonal/Interval.h"

namespace norv
{
// Number and quality; a quality of 15 (undetermined) accepts any quality.
constexpr bool isIntervalOf(const menc::Interval& interval, int number, int quality = menc::UndeterminedQuality) noexcept
{
  return interval.getNumber() == number && (quality == menc::UndeterminedQuality || interval.getQuality() == quality);
}

constexpr bool isSecondInterval(const menc::Interval& i, int quality = menc::UndeterminedQuality) noexcept
{
  return isIntervalOf(i, 2, quality);
}
constexpr bool isThirdInterval(const menc::Interval& i, int quality = menc::UndeterminedQuality) noexcept
{
  return isIntervalOf(i, 3, quality);
}
constexpr bool isFourthInterval(const menc::Interval& i, int quality = menc::UndeterminedQuality) noexcept
{
  return isIntervalOf(i, 4, quality);
}
constexpr bool isSixthInterval(const menc::Interval& i, int quality = menc::UndeterminedQuality) noexcept
{
  return isIntervalOf(i, 6, quality);
}
constexpr bool isSeventhInterval(const menc::Interval& i, int quality = menc::UndeterminedQuality) noexcept
{
  return isIntervalOf(i, 7, quality);
}

// The same pitch struck again: a perfect unison.
constexpr bool isRepetition(const menc::Interval& i) noexcept
{
  return isIntervalOf(i, 1, menc::Perfect);
}

// A perfect unison, fifth or octave, or a minor or major third or sixth,
// compound intervals included.
constexpr bool isConsonantInterval(const menc::Interval& i) noexcept
{
  switch (i.getNumber())
  {
  case 1:
  case 5:
  case 8:
    return i.getQuality() == menc::Perfect;
  case 3:
  case 6:
    return i.getQuality() == menc::Minor || i.getQuality() == menc::Major;
  default:
    return false;
  }
}

constexpr bool isDissonantInterval(const menc::Interval& i) noexcept
{
  return !isConsonantInterval(i);
}

constexpr bool isMinorTriadKind(const menc::ChordType& chord) noexcept
{
  return chord.getKind() == menc::MinorTriad;
}

constexpr bool isDiminishedTriadKind(const menc::ChordType& chord) noexcept
{
  return chord.getKind() == menc::DiminishedTriad;
}

constexpr bool isMajorOrMinorTriadKind(const menc::ChordType& chord) noexcept
{
  return chord.getKind() == menc::MajorTriad || chord.getKind() == menc::MinorTriad;
}

// A falling unison or second of one or two semitones.
constexpr bool isDescendingStep(const menc::Interval& i) noexcept
{
  const int size = i.getSemitones();
  return i.isDescending() && (i.getNumber() == 1 || i.getNumber() == 2) && (size == -1 || size == -2);
}

// A leap: a third or more, octaves not counted.
constexpr bool isLeap(const menc::Interval& i) noexcept
{
  return i.getNumber() > 2;
}

// Italian, German, French and Swiss sixths: an odd structure field.
constexpr bool isAugmentedSixthFamily(const menc::ChordType& chord) noexcept
{
  return chord.isDefined() && (chord.getStructure() & 1) != 0;
}
} // namespace norv
