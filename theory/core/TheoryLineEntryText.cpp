// The Roman-numeral text of a theory-line entry, in the grammar the theory
// line's parser reads.
#include "theory/core/KeyCode.h"
#include "theory/core/TextStyle.h"
#include "theory/core/TheoryLineEntry.h"

namespace menc
{
prim::String TheoryLineEntry::getRomanNumeralText() const
{
  return romanNumeralText(getKey(), false);
}

prim::String TheoryLineEntry::getRomanNumeralText(int keyInEffect) const
{
  int key = getKey() != KeyCode::NoKey ? getKey() : keyInEffect;
  if (key == KeyCode::NoKey)
    key = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Ionian);
  return romanNumeralText(key, true);
}

prim::String TheoryLineEntry::romanNumeralText(int key, bool typingOver) const
{
  prim::String text;
  if (isDirect())
    text << KeyCode::formatName(keyTonic, keyMode, SymbolsStyle) << ":";
  // The parser gives the usage only to "Cad" and "cad" (or "CI", "CV") on
  // the tonic's major or minor triad, and only outside applied and pivot
  // chords; written as "I64" the usage would be lost when read again.
  const int triad = chordType.getTriadQuality();
  if (typingOver && chordUsage == 1 && scaleDegree == 0x12 && chordType.isTriad() && (triad == 2 || triad == 3) &&
      !isPivot() && !isSecondary())
    return text << (triad == 3 ? "Cad" : "cad") << chordType.getInversionFigures(false);
  text << chordType.getRomanNumeralText(scaleDegree, key);
  if (isPivot())
  {
    // The second chord is read in the second key; a pivot that keeps its
    // chord repeats the first one.
    const ChordType second = chordType2.getKind() != 0 ? chordType2 : chordType;
    text << "=" << KeyCode::formatName(keyTonic2, keyMode2, SymbolsStyle) << ":"
         << second.getRomanNumeralText(scaleDegree2, getSecondaryKey());
  }
  else if (isSecondary())
    text << "/" << chordType2.getRomanNumeralText(scaleDegree2, key);
  return text;
}
} // namespace menc
