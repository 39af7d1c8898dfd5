// Printed forms of chord types: quality letters and words, inversion figures,
// chord symbols and Roman numerals.
#include "tonal/ChordType.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/ScaleDegree.h"
#include "tonal/TheoryText.h"

namespace menc
{
namespace
{
const char* augmentedSixthName(const ChordType& chord, bool words)
{
  if (chord.isItalianSixth())
    return words ? "Italian augmented sixth" : "It";
  if (chord.isGermanSixth())
    return words ? "German augmented sixth" : "Ger";
  if (chord.isFrenchSixth())
    return words ? "French augmented sixth" : "Fr";
  if (chord.isSwissSixth())
    return words ? "Swiss augmented sixth" : "Sw";
  return "";
}

/// The numeral of a chord on a scale degree, before case and quality marks.
/// Whether the third, sixth and seventh need a sign depends on the key's
/// mode: the degree's spelling in C is classified against C in that mode.
const char* numeralFor(const ChordType& chord, int degree, int keyCode)
{
  auto againstMode = [keyCode](int degreeCode) {
    const int cInMode = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::getMode(keyCode));
    return classifyDegreeAlteration(scaleDegreeSpelling(degreeCode), cInMode);
  };
  switch (degree)
  {
    case 0x11: return "bI";
    case 0x12: return "I";
    case 0x13: return "#I";
    case 0x21: return "N";
    case 0x22: return chord.isFrenchSixth() ? "Fr" : "II";
    case 0x23: return chord.isSwissSixth() ? "Sw" : "#II";
    case 0x31: return againstMode(0x31) == 1 ? "bIII" : "III";
    case 0x32: return againstMode(0x32) == 3 ? "#III" : "III";
    case 0x33: return "#III";
    case 0x41: return "bIV";
    case 0x42: return "IV";
    case 0x43: return chord.isItalianSixth() ? "It" : chord.isGermanSixth() ? "Ger" : "#IV";
    case 0x51: return "bV";
    case 0x52: return "V";
    case 0x53: return "#V";
    case 0x61: return againstMode(0x61) == 1 ? "bVI" : "VI";
    case 0x62: return againstMode(0x62) == 3 ? "#VI" : "VI";
    case 0x63: return "#VI";
    case 0x71: return againstMode(0x71) == 1 ? "bVII" : "VII";
    // The major chord on the raised seventh of a mode that lowers it needs
    // its sharp, as on the raised third and sixth; the leading-tone chords
    // ("viio7") are written plain.
    case 0x72: return (chord.getTriadQuality() == 3 || chord.getTriadQuality() == 4) && againstMode(0x72) == 3
                          ? "#VII"
                          : "VII";
    case 0x73: return "#VII";
    default: return "";
  }
}
} // namespace

prim::String ChordType::getQualityText(int style) const
{
  const bool words = style == WordsStyle;
  if (isTriad())
  {
    prim::String result = chordQualityText(getTriadQuality(), style);
    if (words)
      result << " triad";
    return result;
  }
  if (!isSeventhChord())
    return prim::String(augmentedSixthName(*this, words));
  if (words)
  {
    if (isFullyDiminishedSeventh())
      return prim::String("fully-diminished seventh");
    if (isHalfDiminishedSeventh())
      return prim::String("half-diminished seventh");
    return chordQualityText(getTriadQuality(), style) << "-" << chordQualityText(getSeventhQuality(), style)
                                                      << " seventh";
  }
  prim::String result = chordQualityText(getTriadQuality(), style);
  if (!((style & CollapseSeventhQuality) && getTriadQuality() == getSeventhQuality()))
    result << chordQualityText(getSeventhQuality(), style);
  return result;
}

prim::String ChordType::getInversionFigures(bool showRootPosition) const
{
  // Inversions 5 .. 11 are figures that belong to the other structure, as
  // the Roman-numeral reader keeps them.
  static const char* const threeNote[16] = {"", "", "6", "64", "", "4", "7", "65",
                                            "43", "42", "", "", "", "", "", "5*"};
  static const char* const fourNote[16] = {"", "7", "65", "43", "42", "", "5", "63",
                                           "", "", "4", "6", "", "", "", "7*"};
  const int inversion = getInversion(); // four bits: inside both tables
  if (isThreeNoteChord())
  {
    if (inversion == 1)
      return prim::String(showRootPosition || isItalianSixth() ? "53" : "");
    return prim::String(threeNote[inversion]);
  }
  if (isFourNoteChord())
    return prim::String(fourNote[inversion]);
  return prim::String();
}

prim::String ChordType::getChordSymbolText(int rootSpelling, bool collapse) const
{
  prim::String result;
  if (rootSpelling != -1)
    result << Note::spellingToString(rootSpelling, SymbolsStyle);
  return result << getQualityText(SymbolsStyle | (collapse ? CollapseSeventhQuality : 0))
                << getInversionFigures(false);
}

prim::String ChordType::getRomanNumeral(int degree, int keyCode) const
{
  const prim::String numeral(numeralFor(*this, degree, keyCode));
  const int triad = getTriadQuality();
  return triad == 1 || triad == 2 ? numeral.ToLower() : numeral;
}

prim::String ChordType::getRomanNumeralText(int degree, int keyCode) const
{
  prim::String numeral = getRomanNumeral(degree, keyCode);
  // A degree code outside the table names no numeral; quality marks and
  // figures alone would read as a different symbol.
  if (numeral.isEmpty() && degree != AnyScaleDegree)
    return prim::String();

  prim::String result;
  if (isHalfDiminishedSeventh())
    result = numeral.ToLower() << "/o";
  else if (getTriadQuality() == 1)
    result = numeral.ToLower() << "o";
  else if (isSwissSixth())
    result = "Ger";
  else if (getTriadQuality() == 4)
    result = prim::String("+") << numeral;
  else if (getTriadQuality() == 15)
    result = "*";
  else
    result = numeral;
  return result << getInversionFigures(false);
}
} // namespace menc
