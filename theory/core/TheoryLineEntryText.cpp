// The Roman-numeral text of a theory-line entry, in the grammar the theory
// line's parser reads.
#include "theory/core/KeyCode.h"
#include "theory/core/TextStyle.h"
#include "theory/core/TheoryLineEntry.h"

namespace menc
{
prim::String TheoryLineEntry::getRomanNumeralText() const
{
  return romanNumeralText(getKey());
}

prim::String TheoryLineEntry::getRomanNumeralText(int keyInEffect) const
{
  int key = getKey() != KeyCode::NoKey ? getKey() : keyInEffect;
  if (key == KeyCode::NoKey)
    key = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Ionian);
  return romanNumeralText(key);
}

prim::String TheoryLineEntry::romanNumeralText(int key) const
{
  prim::String text;
  if (isDirect())
    text << KeyCode::formatName(keyTonic, keyMode, SymbolsStyle) << ":";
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
