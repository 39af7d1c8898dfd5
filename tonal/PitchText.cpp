// Texts of accidentals, notes, spellings and keys.
#include "primitives/String.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/TextStyle.h"

namespace menc
{
namespace
{
// The names as C strings, so that a note's text is built in one string.
const char* letterText(int letter)
{
  static const char* const letters[] = {"C", "D", "E", "F", "G", "A", "B", "*"};
  // Spellings below 0 and the four-bit letter field can give letters outside the table; those add
  // no text.
  return letter >= 0 && letter <= 7 ? letters[letter] : "";
}

const char* accidentalText(int accidental, int style)
{
  static const char* const symbols[] = {"bb", "b", "", "#", "##"};
  static const char* const words[] = {"DoubleFlat", "Flat", "", "Sharp", "DoubleSharp"};
  static const char* const letters[] = {"ff", "f", "", "s", "ss"};
  const int form = textForm(style);
  // Has to precede the range check below, which would turn 7 into the empty text.
  if (accidental == UnspecifiedAccidental)
    return "*";
  // Naturals are settled here, so the empty middle entries of the three tables are only
  // placeholders that keep accidental values usable as indexes.
  if (accidental == Natural)
    return (style & ShowNatural) == 0 ? "" : form == WordsStyle ? "Natural" : "n";
  if (accidental < DoubleFlat || accidental > DoubleSharp)
    return "";
  return form == SymbolsStyle ? symbols[accidental] : form == WordsStyle ? words[accidental] : letters[accidental];
}
} // namespace

prim::String letterName(int letter)
{
  return letterText(letter);
}

prim::String accidentalName(int accidental, int style)
{
  return accidentalText(accidental, style);
}

const char* accidentalCString(int accidental, int style)
{
  return accidentalText(accidental, style);
}

prim::String Note::spellingToString(int spelling, int style)
{
  if (spelling == NoSpelling)
    return {};
  // Without this case the wildcard would be split into letter 7 and accidental 7 and come out as
  // "**".
  if (spelling == AnySpelling)
    return "*";
  prim::String text;
  text << letterText(spellingLetter(spelling)) << accidentalText(spellingAccidental(spelling), style);
  return text;
}

prim::String Note::toString(const Note& note, int style)
{
  if (!note.isValid())
    return {};
  if (note.isRest())
    return "R";
  // C double flat in octave -1 has the same clear bits as a note without a pitch, so it gives no
  // text either. A rest has bit 0 set and was answered above.
  if (note.isEmpty())
    return {};
  prim::String text;
  text << letterText(note.getLetter()) << accidentalText(note.getAccidental(), style) << note.getOctave();
  return text;
}

prim::String KeyCode::modeName(int mode, int style)
{
  static const char* const words[] = {"major", "dorian", "phrygian", "lydian", "mixolydian", "minor", "locrian"};
  static const char* const shortNames[] = {"M", "dor", "phr", "lyd", "mix", "m", "loc"};
  if (mode == AnyMode)
    return "*";
  if (mode < Ionian || mode > Locrian)
    return {};
  // Modes count from 1 and the tables from 0, hence the - 1; the range check above keeps the index
  // within 0..6.
  return textForm(style) == WordsStyle ? words[mode - 1] : shortNames[mode - 1];
}

prim::String KeyCode::formatName(int tonic, int mode, int style)
{
  if (tonic < 0)
    return {};
  // The tonic is spelled with symbols in every style, so words give "F#-minor", not
  // "FSharp-minor".
  prim::String text = Note::spellingToString(tonic, SymbolsStyle);
  if (mode == NoMode)
    return text << (style == WordsStyle ? "-?" : "?");
  // Extra style bits are not masked off here: WordsStyle combined with ShowNatural fails this test
  // and ends in the letters form below.
  if (style == WordsStyle)
    return text << "-" << modeName(mode, WordsStyle);
  if (style == SymbolsStyle)
  {
    if (mode == Ionian)
      return text;
    if (mode == Aeolian)
      return text.ToLower();
  }
  // Symbols reach this line for modes other than major and minor, as in "Ddor". A mode without a
  // name adds nothing, leaving the tonic alone.
  return text << modeName(mode, LettersStyle);
}

prim::String KeyCode::toString(int code, int style)
{
  // Code 24 = 8 + 16 * 1 has no accidentals and is major, so words give "C-major"; AnyKey gives
  // "*-*".
  return formatName(getTonic(code), getMode(code), style);
}
} // namespace menc
