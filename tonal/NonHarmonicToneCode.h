#pragma once
// The tone code of one note in one sonority (type tag 4): the chord member it
// sounds or the kind of non-harmonic tone it is. The eight-bit code is the
// kind (bits 0-3) and its detail (bits 4-7).
#include "primitives/String.h"
#include "tonal/Bits.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace menc
{
class NonHarmonicToneCode
{
public:
  enum Kind
  {
    NotClassified = 0,
    ChordTone = 1,
    NeighbourTone = 2,
    PassingTone = 3,
    EscapeTone = 4,
    ChangingTone = 5,
    Appoggiatura = 6,
    Anticipation = 7,
    PedalTone = 8,
    Suspension = 9,
    Retardation = 10,
    Ornament = 11,
    UnrecognisedTone = 12
  };

  enum Detail
  {
    AnyDetail = 0,
    // Chord members, for kind ChordTone.
    Root = 1,
    Third = 2,
    Fifth = 3,
    Seventh = 4,
    // How a non-harmonic tone is approached, for kinds 2 .. 8.
    ApproachedFalling = 5,
    ApproachedRising = 6
  };

  /// Not classified yet: code 0, valid.
  constexpr NonHarmonicToneCode() noexcept : word(taggedWord(NonHarmonicToneTag)) {}
  constexpr NonHarmonicToneCode(int kind, int detail) noexcept : word(taggedWord(NonHarmonicToneTag))
  {
    setBits(word, 0, 4, kind);
    setBits(word, 4, 4, detail);
  }
  /// From a whole eight-bit code; higher bits are cut off.
  constexpr explicit NonHarmonicToneCode(int code) noexcept : word(taggedWord(NonHarmonicToneTag)) { setCode(code); }

  static constexpr NonHarmonicToneCode fromWord(Word w) noexcept
  {
    NonHarmonicToneCode c;
    c.word = w;
    return c;
  }

  constexpr Word getWord() const noexcept { return word; }
  constexpr void setWord(Word w) noexcept { word = w; }
  constexpr bool isValid() const noexcept { return isValidCode(word); }
  /// False clears the fields and keeps the tag, as for every packed value.
  constexpr void setValid(bool flag) noexcept { menc::setValid(word, flag); }

  constexpr int getCode() const noexcept { return int(getBits(word, 0, 8)); }
  constexpr int getKind() const noexcept { return int(getBits(word, 0, 4)); }
  constexpr int getDetail() const noexcept { return int(getBits(word, 4, 4)); }
  constexpr void setCode(int code) noexcept { setBits(word, 0, 8, code); }

  constexpr bool is(int code) const noexcept { return getCode() == code; }
  /// Same kind, and the same detail unless the detail asked for is 0 (any).
  constexpr bool matches(int kind, int detail) const noexcept
  {
    return getKind() == kind && (detail == AnyDetail || getDetail() == detail);
  }
  /// Kinds 0 (not classified) and 1 (chord tone) are harmonic.
  constexpr bool isNonHarmonic() const noexcept { return getKind() >= NeighbourTone; }

private:
  Word word;
};

/// The short label of a tone code: "1" .. "7" for chord members, "NT", "PT",
/// "4-3", "R7-8" ... for the others; empty for codes without a label.
prim::String nonHarmonicToneLabel(int code);
prim::String nonHarmonicToneLabel(NonHarmonicToneCode code);

/// Marks the chord members among the notes of one sonority. memberSpellings
/// holds the spellings of root, third, fifth and seventh (-1 for a member the
/// chord lacks); a note whose spelling equals one of them, whatever its
/// octave, gets the chord-tone code of the first such member. Codes are kept
/// per voice: a voice at or beyond the end of codes is appended. Rests,
/// notes that are not valid and notes of no member keep their codes.
void markChordTones(const juce::Array<Note>& notes, const int (&memberSpellings)[4],
                    juce::Array<NonHarmonicToneCode>& codes);
} // namespace menc
