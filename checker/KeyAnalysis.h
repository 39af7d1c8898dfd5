#pragma once
// Interval and key helpers of the key analysis. Spellings are letter * 8 +
// accidental; -1 is no spelling and stands for no pitch: no helper treats it
// as a pitch.
#include "tonal/ChordType.h"
#include "tonal/Interval.h"

namespace norv
{
// Both spellings in octave 4 and the interval from the first to the second;
// the unset interval when either is -1.
menc::Interval intervalBetweenSpellings(int first, int second) noexcept;

// An interval above a fourth is inverted (direction flipped too), and the
// octaves are dropped: a root rising a fourth or falling a fifth both give an
// ascending perfect fourth.
menc::Interval reduceInterval(menc::Interval interval) noexcept;

// The reduced interval between two spellings.
inline menc::Interval reducedMotion(int first, int second) noexcept
{
  return reduceInterval(intervalBetweenSpellings(first, second));
}

constexpr bool isMinorSecond(const menc::Interval& i) noexcept
{
  return i.getNumber() == 2 && i.getQuality() == menc::Minor;
}
constexpr bool isMajorSecond(const menc::Interval& i) noexcept
{
  return i.getNumber() == 2 && i.getQuality() == menc::Major;
}
constexpr bool isPerfectFourth(const menc::Interval& i) noexcept
{
  return i.getNumber() == 4 && i.getQuality() == menc::Perfect;
}
constexpr bool isAugmentedFourth(const menc::Interval& i) noexcept
{
  return i.getNumber() == 4 && i.getQuality() == menc::Augmented;
}

// The spelling moved by an interval code (octave 4); -1 for -1 or when the
// result needs more than a double accidental.
int transposePitchClass(int spelling, int intervalCode) noexcept;

// The major tonic a key is read from: the relative major's for a minor or
// dorian key, else the key's own tonic.
int homeMajorTonic(int keyCode) noexcept;

// The spelling is one of the seven notes of the key's signature (the mode
// does not matter). Never for a double accidental or a key without a
// signature.
bool isDiatonicInSignature(int spelling, int keyCode) noexcept;

// Of two keys, the one whose signature is nearer the reference key's; on a
// tie the one in the reference key's mode, else 0.
int closestKeyBySignature(int reference, int a, int b) noexcept;

// The harmonic function code of a chord on a scale degree (0 none, 1 tonic,
// 4 predominant, 5 dominant).
int harmonicFunctionOf(menc::ChordType chordType, int degree) noexcept;

// Where two keys' reaches overlap (start s, end e): the start when the later
// key is the home key, else the end.
constexpr int choosePivotIndex(int start, int end, bool laterIsHome) noexcept
{
  return laterIsHome ? start : end;
}
} // namespace norv
