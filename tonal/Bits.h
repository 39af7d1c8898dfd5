#pragma once
// Bit-field access for the packed 32-bit music values (notes, intervals, chord
// types, non-harmonic tone codes). Every packed word carries a type tag in
// bits 24-31 and a valid bit (23); the low 23 bits are the type's fields.
//
// All helpers are total: shifts and widths outside the word are clamped or
// ignored, and values are cut to their field through masks, so no argument can
// cause undefined behaviour.
#include <cstdint>

namespace menc
{
using Word = std::uint32_t;

constexpr int TagShift = 24;
constexpr int ValidBit = 23;

enum PackedTag : Word
{
  NoteTag = 1,
  IntervalTag = 2,
  ChordTypeTag = 3,
  NonHarmonicToneTag = 4
};

// mask[n] = 2^n - 1 for n = 0..32; widths outside that range are clamped.
constexpr Word bitMask(int width) noexcept
{
  return width <= 0 ? 0u : width >= 32 ? 0xFFFFFFFFu : (Word(1) << width) - 1u;
}

constexpr Word getBits(Word word, int shift, int width) noexcept
{
  return shift < 0 || shift > 31 ? 0u : (word >> shift) & bitMask(width);
}

// Stores value & mask[width] in the field and leaves the other bits alone; a
// value too wide for its field keeps only its low bits (negative values are
// taken in two's complement).
constexpr void setBits(Word& word, int shift, int width, std::int64_t value) noexcept
{
  if (shift < 0 || shift > 31)
    return;
  const Word mask = bitMask(width) << shift;
  word = (word & ~mask) | ((Word(std::uint64_t(value)) << shift) & mask);
}

constexpr bool testBit(Word word, int n) noexcept
{
  return getBits(word, n, 1) != 0;
}

constexpr void setBit(Word& word, int n, bool flag) noexcept
{
  setBits(word, n, 1, flag ? 1 : 0);
}

// true: sets the valid bit alone. false: clears bits 0-23 in one step, so the
// fields go too and only the type tag remains.
constexpr void setValid(Word& word, bool flag) noexcept
{
  if (flag)
    word |= Word(1) << ValidBit;
  else
    word &= ~bitMask(ValidBit + 1);
}

constexpr bool isValidCode(Word word) noexcept
{
  return testBit(word, ValidBit);
}

constexpr bool isEmptyCode(Word word) noexcept
{
  return !isValidCode(word);
}

constexpr void zeroWord(Word& word) noexcept
{
  word = 0;
}

constexpr Word getTag(Word word) noexcept
{
  return getBits(word, TagShift, 8);
}

// A cleared word with the given tag and the valid bit set.
constexpr Word taggedWord(Word tag) noexcept
{
  return ((tag & 0xFFu) << TagShift) | (Word(1) << ValidBit);
}

// A field read as sign and magnitude: the top bit of the field is the sign
// (set for negative), the bits below it the magnitude.
constexpr int getSignedBits(Word word, int first, int width) noexcept
{
  if (width < 2)
    return 0;
  if (width > 32)
    width = 32;
  const int magnitude = int(getBits(word, first, width - 1) & 0x7FFFFFFFu);
  return testBit(word, first + width - 1) ? -magnitude : magnitude;
}

// Writes value into the field as sign and magnitude; a magnitude too large
// for the field keeps only its low bits.
constexpr void setSignedBits(Word& word, int first, int width, std::int64_t value) noexcept
{
  if (width < 2)
    return;
  const std::uint64_t magnitude = value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
  setBits(word, first, width - 1, std::int64_t(magnitude & 0x7FFFFFFFu));
  setBit(word, first + width - 1, value < 0);
}

// Flag words.
constexpr std::int64_t setFlags(std::int64_t a, std::int64_t b) noexcept
{
  return a | b;
}

constexpr std::int64_t clearFlags(std::int64_t a, std::int64_t b) noexcept
{
  return a & ~b;
}

constexpr bool hasAllBits(std::int64_t value, std::int64_t mask) noexcept
{
  return (value & mask) == mask;
}
} // namespace menc
