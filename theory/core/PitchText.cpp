// Texts of accidentals, notes, spellings and keys.
#include "primitives/String.h"
#include "theory/core/KeyCode.h"
#include "theory/core/Note.h"

namespace menc
{
namespace
{
constexpr int LettersForm = 0;
constexpr int SymbolsForm = 2;
constexpr int WordsForm = 4;
// Lies above the four bits that textForm reads, so it combines with any form: 0x42 is symbols with
// naturals written out.
constexpr int NaturalSignBit = 0x40;

// Any other form value falls back to letters, so callers need to test for two forms only.
int textForm(int style)
{
  const int form = style & 0xF;
  return form == SymbolsForm || form == WordsForm ? form : LettersForm;
}

const char* letterText(int letter)
{
  static const char* const letters[] = {"C", "D", "E", "F", "G", "A", "B", "*"};
  return letter >= 0 && letter <= 7 ? letters[letter] : "";
}
} // namespace

// The accidental code indexes the tables directly, from 0 for a double flat to 4 for a double
// sharp, so the wildcard and the range must be tested before the lookup. A natural is empty unless
// its bit is set: style 0x44 gives "Natural", 0x42 gives "n".
prim::String accidentalName(int accidental, int style)
{
  static const char* const symbols[] = {"bb", "b", "", "#", "##"};
  static const char* const words[] = {"DoubleFlat", "Flat", "", "Sharp", "DoubleSharp"};
  static const char* const letters[] = {"ff", "f", "", "s", "ss"};
  const int form = textForm(style);
  if (accidental == UnspecifiedAccidental)
    return "*";
  if (accidental == Natural)
    return (style & NaturalSignBit) == 0 ? "" : form == WordsForm ? "Natural" : "n";
  if (accidental < DoubleFlat || accidental > DoubleSharp)
    return {};
  return form == SymbolsForm ? symbols[accidental] : form == WordsForm ? words[accidental] : letters[accidental];
}

prim::String Note::spellingToString(int spelling, int style)
{
  if (spelling == NoSpelling)
    return {};
  if (spelling == AnySpelling)
    return "*";
  prim::String text(letterText(spellingLetter(spelling)));
  text << accidentalName(spellingAccidental(spelling), style);
  return text;
}

prim::String Note::toString(const Note& note, int style)
{
  if (!note.isValid())
    return {};
  if (note.isRest())
    return "R";
  if (note.isEmpty())
    return {};
  prim::String text(letterText(note.getLetter()));
  text << accidentalName(note.getAccidental(), style) << note.getOctave();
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
  // Modes count from 1 and the tables from 0. parseMode accepts each of the short names, so "dor"
  // reads back as dorian.
  return textForm(style) == WordsForm ? words[mode - 1] : shortNames[mode - 1];
}

prim::String KeyCode::formatName(int tonic, int mode, int style)
{
  if (tonic < 0)
    return {};
  // The tonic is written with signs in every style; the style decides how the mode shows. C sharp
  // minor is "C#-minor" in words, "c#" in symbols and "C#m" in letters.
  prim::String text = Note::spellingToString(tonic, SymbolsForm);
  if (mode == NoMode)
    return text << (style == WordsForm ? "-?" : "?");
  if (style == WordsForm)
    return text << "-" << modeName(mode, WordsForm);
  // Letter case alone tells major from minor here; the other modes fall through to the last line
  // for a suffix, as in "Cdor".
  if (style == SymbolsForm)
  {
    if (mode == Ionian)
      return text;
    if (mode == Aeolian)
      return text.ToLower();
  }
  return text << modeName(mode, LettersForm);
}

prim::String KeyCode::toString(int code, int style)
{
  return formatName(getTonic(code), getMode(code), style);
}
} // namespace menc
