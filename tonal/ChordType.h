#pragma once
// menc::ChordType: a packed 32-bit chord type with type tag 3.
//
// Bits 0-3 triad quality (1 diminished, 2 minor, 3 major, 4 augmented,
// 5 Italian, 6 French, 7 Swiss, 15 undetermined, 0 none); bits 4-7 seventh
// quality (same codes); bits 8-11 structure (6 triad, 10 seventh chord,
// 5 Italian, 9 German, 11 French or Swiss sixth: value 4 marks a three-note
// chord, 8 a four-note chord, 1 the augmented-sixth family); bits 12-15
// inversion (1 root position .. 4 third inversion, 5..11 figures that do not
// fit the structure, 15 undetermined); bits 16-19 missing members (1 root,
// 2 third, 4 fifth, 8 seventh). The kind is bits 0-11.
#include "tonal/Bits.h"
// The tone codes of chord members are kept with the chord types.
#include "tonal/NonHarmonicToneCode.h"

namespace prim
{
class String;
}

namespace menc
{
enum ChordKind
{
  DiminishedTriad = 0x601,
  MinorTriad = 0x602,
  MajorTriad = 0x603,
  AugmentedTriad = 0x604,
  FullyDiminishedSeventh = 0xA11,
  HalfDiminishedSeventh = 0xA21,
  MinorSeventh = 0xA22,
  DominantSeventh = 0xA23,
  MinorMajorSeventh = 0xA32,
  MajorSeventh = 0xA33,
  AugmentedMajorSeventh = 0xA34,
  ItalianSixth = 0x505,
  GermanSixth = 0x915,
  FrenchSixth = 0xB26,
  SwissSixth = 0xB17
};

class ChordType
{
public:
  // Tag 3, valid, kind, inversion and missing members 0: the empty chord type.
  constexpr ChordType() noexcept : word(taggedWord(ChordTypeTag)) {}

  constexpr ChordType(int kind, int inversion, int missingMembers) noexcept : word(taggedWord(ChordTypeTag))
  {
    setBits(word, 0, 12, kind);
    setBits(word, 12, 4, inversion);
    setBits(word, 16, 4, missingMembers);
  }

  static constexpr ChordType fromWord(Word w) noexcept
  {
    ChordType c;
    c.word = w;
    return c;
  }

  constexpr Word getWord() const noexcept { return word; }
  constexpr void setWord(Word w) noexcept { word = w; }
  constexpr bool isValid() const noexcept { return isValidCode(word); }
  constexpr void setValid(bool flag) noexcept { menc::setValid(word, flag); }

  constexpr int getKind() const noexcept { return int(getBits(word, 0, 12)); }
  constexpr int getTriadQuality() const noexcept { return int(getBits(word, 0, 4)); }
  constexpr int getSeventhQuality() const noexcept { return int(getBits(word, 4, 4)); }
  constexpr int getStructure() const noexcept { return int(getBits(word, 8, 4)); }
  constexpr int getInversion() const noexcept { return int(getBits(word, 12, 4)); }
  constexpr int getMissingMembers() const noexcept { return int(getBits(word, 16, 4)); }

  constexpr bool isDefined() const noexcept { return getKind() != 0; }
  constexpr bool isEmpty() const noexcept { return getKind() == 0; }
  // Triad quality, seventh quality and inversion all undetermined: a wildcard.
  constexpr bool isUndetermined() const noexcept
  {
    return getTriadQuality() == 15 && getSeventhQuality() == 15 && getInversion() == 15;
  }
  constexpr bool isTriad() const noexcept { return getStructure() == 6; }
  constexpr bool isSeventhChord() const noexcept { return getStructure() == 10; }
  constexpr bool isThreeNoteChord() const noexcept { return (getStructure() & 4) != 0; }
  constexpr bool isFourNoteChord() const noexcept { return (getStructure() & 8) != 0; }
  constexpr bool isDiminished() const noexcept { return getTriadQuality() == 1; }
  constexpr bool isMinor() const noexcept { return getTriadQuality() == 2; }
  constexpr bool isAugmented() const noexcept { return getTriadQuality() == 4; }
  constexpr bool isUnknownQuality() const noexcept { return getTriadQuality() == 15; }
  constexpr bool isInversion(int inversion) const noexcept { return getInversion() == inversion; }
  constexpr bool isFullyDiminishedSeventh() const noexcept { return getKind() == FullyDiminishedSeventh; }
  constexpr bool isHalfDiminishedSeventh() const noexcept { return getKind() == HalfDiminishedSeventh; }
  constexpr bool isItalianSixth() const noexcept { return getKind() == ItalianSixth; }
  constexpr bool isGermanSixth() const noexcept { return getKind() == GermanSixth; }
  constexpr bool isFrenchSixth() const noexcept { return getKind() == FrenchSixth; }
  constexpr bool isSwissSixth() const noexcept { return getKind() == SwissSixth; }

  // Texts (a style's low four bits: 4 words, 2 symbols, else letters).
  // The quality: "major triad", "Mm", "om", "Ger"; only exactly 4 is words.
  prim::String getQualityText(int style) const;
  // The figures of the inversion: "6", "64", "65", "43", "42"; a three-note
  // chord in root position shows "53" only when asked (or as an Italian sixth).
  prim::String getInversionFigures(bool showRootPosition) const;
  // Root (nothing for -1), quality symbols, figures: "GMm7", "Bbom43"; the
  // collapse flag writes one letter for equal triad and seventh qualities.
  prim::String getChordSymbolText(int rootSpelling, bool collapse) const;
  // The numeral of the chord on a scale degree in a key ("V", "ii", "bVI",
  // "Ger"), the key's mode deciding the signs of the modal degrees.
  prim::String getRomanNumeral(int degree, int keyCode) const;
  // The numeral with its quality marks and figures: "V7", "#viio42",
  // "vii/o7"; empty for a degree code that names no numeral.
  prim::String getRomanNumeralText(int degree, int keyCode) const;

  // How a candidate chord type departs from a pattern under the strictness
  // flags of TheoryLineEntry::difference: 0, or the chord-quality bit (1)
  // and/or the inversion bit (4).
  static int difference(const ChordType& candidate, const ChordType& pattern, int strictness) noexcept;

private:
  Word word;
};
} // namespace menc
