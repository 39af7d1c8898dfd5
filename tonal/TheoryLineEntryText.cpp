// The Roman-numeral text of a theory-line entry, in the grammar the theory
// line's parser reads.
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryLineEntry.h"

namespace menc
{
namespace
{
// The numeral text of one chord read in key. Typed over, it is written so
// that the parser reads it back as the same chord in that key: without a
// key the numerals are those of major, and the Swiss sixth, which the
// numeral text writes "Ger", is written "Sw", since "Ger" reads as the
// German sixth on the raised fourth.
prim::String numeralText(ChordType chord, int degree, int key, bool typingOver)
{
  if (typingOver)
  {
    if (chord.isSwissSixth())
      return prim::String("Sw") << chord.getInversionFigures(false);
    // The numeral text writes a minor chord on the lowered second "n",
    // which the parser does not read; "bii" is read as that chord (with a
    // major seventh when it has one).
    if (degree == 0x21 && chord.getTriadQuality() == 2 && (!chord.isSeventhChord() || chord.getSeventhQuality() == 3))
      return prim::String("bii") << chord.getInversionFigures(false);
    // So is the diminished chord there: "biio7" for "no7".
    if (degree == 0x21 && chord.getTriadQuality() == 1)
    {
      const prim::String text = chord.getRomanNumeralText(degree, key);
      return prim::String("bii") << text.Substring(1, text.length() - 1);
    }
    if (key == KeyCode::NoKey)
      key = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Ionian);
  }
  return chord.getRomanNumeralText(degree, key);
}
} // namespace

prim::String TheoryLineEntry::getRomanNumeralText() const
{
  return romanNumeralText(getKey(), false);
}

prim::String TheoryLineEntry::getRomanNumeralText(int keyInEffect) const
{
  return romanNumeralText(getKey() != KeyCode::NoKey ? getKey() : keyInEffect, true);
}

prim::String TheoryLineEntry::romanNumeralText(int key, bool typingOver) const
{
  prim::String text;
  if (isDirect())
    text << KeyCode::formatName(keyTonic, keyMode, SymbolsStyle) << ":";
  // The parser gives the usage only to "Cad" and "cad" (or "CI", "CV") on
  // the tonic's major or minor triad, and only outside applied and pivot
  // chords; written as "I64" the usage would be lost when read again.
  // In a key "Cad" reads as the six-four of that key's own third, whatever
  // its capital: the other one (a major six-four in minor) is written "CI"
  // or "ci", whose second letter gives the quality in every key.
  const int triad = chordType.getTriadQuality();
  if (typingOver && chordUsage == 1 && scaleDegree == 0x12 && chordType.isTriad() && (triad == 2 || triad == 3) &&
      !isPivot() && !isSecondary())
  {
    const int mode = KeyCode::getMode(key);
    const bool minorThird = KeyCode::getModeClass(mode) == 6;
    if (mode != KeyCode::NoMode && minorThird != (triad == 2))
      return text << (triad == 3 ? "CI" : "ci") << chordType.getInversionFigures(false);
    return text << (triad == 3 ? "Cad" : "cad") << chordType.getInversionFigures(false);
  }
  text << numeralText(chordType, scaleDegree, key, typingOver);
  if (isPivot())
  {
    // The second chord is read in the second key; a pivot that keeps its
    // chord repeats the first one.
    const ChordType second = chordType2.getKind() != 0 ? chordType2 : chordType;
    text << "=" << KeyCode::formatName(keyTonic2, keyMode2, SymbolsStyle) << ":"
         << numeralText(second, scaleDegree2, getSecondaryKey(), typingOver);
  }
  else if (isSecondary())
    text << "/" << numeralText(chordType2, scaleDegree2, key, typingOver);
  return text;
}
} // namespace menc
