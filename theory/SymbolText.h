#pragma once
// The small readers of typed theory text: letters, accidentals, tonics,
// modes, keys, digits and interval qualities, the option bits of the symbol
// parsers and the codes they build. Every reader is a pure function that
// reports failure through its invalid value (-1, 0 or 15) and writes no
// message; the whole-symbol parsers are in SymbolParsers.h.
//
// Texts are UTF-8 bytes. The readers compare single bytes: a character
// outside ASCII never matches a letter, sign or digit.
#include "primitives/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace menc
{
/// Option bits given to the symbol parsers. Other bits pass through
/// unread.
enum SymbolParseOptions : int
{
  /// '*' is accepted as any numeral, figures, letter or accidental.
  AllowWildcards = 0x1,
  /// A '/' (applied chord) is an error.
  NoSecondary = 0x400,
  /// A '=' (pivot chord) is an error.
  NoPivot = 0x800,
  /// A numeral typed without figures keeps inversion 0.
  BlankInversionWithoutFigures = 0x4000,
  /// Figures that contradict the chord's structure are kept (inversions 5..11).
  AllowMismatchedFigures = 0x8000,
  /// Interval qualities are stored whatever the interval number.
  AllowAnyIntervalQuality = 0x10000,

  /// What the analysis token editor passes for a teacher's (override)
  /// layer, for a student's layer in an assessment, and what the score
  /// search passes.
  OverrideLayerOptions = 0,
  StudentLayerOptions = 0x438000,
  ScoreSearchOptions = AllowWildcards
};

/// Any text argument of the readers: a prim::String, a std::string, a
/// literal or a view, taken as its UTF-8 bytes without copying.
struct TypedText
{
  std::string_view bytes;

  TypedText(std::string_view text) noexcept : bytes(text) {}
  TypedText(const char* text) noexcept : bytes(text != nullptr ? text : "") {}
  TypedText(const std::string& text) noexcept : bytes(text) {}
  TypedText(const prim::String& text) noexcept : bytes(text.utf8()) {}
};

/// Scale-degree code ((number << 4) & 0x7F) | (alteration & 3): alteration
/// 1 lowered, 2 natural, 3 raised.
constexpr int makeScaleDegree(int alteration, int number) noexcept
{
  return int(((std::uint32_t(number) << 4) & 0x7Fu) | (std::uint32_t(alteration) & 3u));
}

/// Chord kind triad | seventh << 4 | structure << 8, cut to 16 bits.
constexpr int makeChordKind(int structure, int triad, int seventh) noexcept
{
  return int((std::uint32_t(triad) | std::uint32_t(seventh) << 4 | std::uint32_t(structure) << 8) & 0xFFFFu);
}

/// Modes whose third, sixth or seventh lies a semitone below the major
/// scale's (dorian, phrygian, minor, locrian; mixolydian for the seventh).
constexpr bool modeHasLoweredThird(int mode) noexcept
{
  return mode == 2 || mode == 3 || mode == 6 || mode == 7;
}
constexpr bool modeHasLoweredSixth(int mode) noexcept
{
  return mode == 3 || mode == 6 || mode == 7;
}
constexpr bool modeHasLoweredSeventh(int mode) noexcept
{
  return mode == 2 || mode == 3 || mode == 5 || mode == 6 || mode == 7;
}

/// One character: "C"/"c" 0 .. "B"/"b" 6, "*" 7; else -1.
int parseLetter(TypedText text) noexcept;

/// "s", "#", "Sharp" 3; "f", "b", "Flat" 1; "n", "Natural" 2; "ss", "##",
/// "DoubleSharp" 4; "ff", "bb", "DoubleFlat" 0; "*" 7; else -1. The
/// words ignore letter case, the signs and letters do not.
int parseAccidental(TypedText text) noexcept;

/// A pitch name without octave: a letter and an optional accidental
/// ("Bb", "f#", "CSharp"); "*" is 63; -1 when not a pitch name.
int parseTonic(TypedText text) noexcept;

/// "M" 1, "m" 6, otherwise the first of major, minor, dorian, phrygian,
/// lydian, mixolydian, locrian that the text begins (ignoring case):
/// "mi" minor, "l" lydian, "d" dorian. 0 when none.
int parseMode(TypedText text) noexcept;

/// A key: tonic letter (upper case major, lower case minor), optional '#'
/// or 'b', then nothing, a '-' and a whole mode name ("C-dorian", also
/// "ionian" and "aeolian"), or a mode read by parseMode ("Cm", "CMajor").
/// The key code, 0 when the text names no key.
std::int16_t parseKeyText(TypedText text) noexcept;

/// Exactly one decimal digit: its value; else -1.
int parseDigit(TypedText text) noexcept;

/// "P"/"p" 6, "M" 7, "m" 5, "o"/"d" 4, "+"/"A" 8, and repeated marks
/// "oo"/"dd" 3 .. "ooooo"/"ddddd" 0, "++"/"AA" 9 .. "+++++"/"AAAAA" 12
/// ('d', 'A' and 'P' in either case); 15 when the text is no quality.
int parseIntervalQuality(TypedText text) noexcept;

/// Whether an interval quality exists for a simple number (1..8): perfect
/// for 1, 4, 5, 8; major and minor for 2, 3, 6, 7; the altered qualities
/// for every number, except quintuply diminished (5 only) and quintuply
/// augmented (4 only). Number 0 or quality 15 is always compatible.
bool isIntervalQualityCompatible(int quality, int simpleNumber) noexcept;

/// The characters that may follow a root letter as its accidental:
/// "Ss#FfbNn".
bool isAccidentalCharacter(int character) noexcept;

/// The simple number (1..8) and the whole octaves of an interval number of
/// 1 or more: 8, 15 and 22 are octaves (simple 8 with 0, 1 and 2 octaves),
/// 9 is a second and an octave, 16 a second and two octaves. 0 for both
/// when the number is below 1.
constexpr int intervalSimpleNumber(std::int64_t n) noexcept
{
  if (n < 1)
    return 0;
  const int step = int((n - 1) % 7);
  return step == 0 && n != 1 ? 8 : step + 1;
}

constexpr std::int64_t intervalOctaves(std::int64_t n) noexcept
{
  return n <= 8 ? 0 : (n - 2) / 7;
}
} // namespace menc
