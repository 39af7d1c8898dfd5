// Roman numerals typed on the theory line: key prefix, numeral, quality
// marks, figures, applied chords ("/") and pivots ("=").
#include "theory/SymbolParsers.h"

#include "theory/ParserText.h"
#include "theory/TextMatch.h"
#include "tonal/KeyCode.h"
#include "tonal/TheoryText.h"

namespace menc
{
namespace
{
bool isKeyLetter(char c)
{
  switch (c)
  {
    case 'C': case 'c': case 'D': case 'd': case 'E': case 'e': case 'F': case 'f':
    case 'G': case 'g': case 'A': case 'a': case 'B': case 'b': return true;
    default: return false;
  }
}

// One row of the numeral table. Rows marked modal take the lowered degree
// (and for III and VI the major seventh quality) when the key's mode
// lowers that degree.
struct NumeralRow
{
  std::string_view numeral;
  bool ignoreCase;
  int number;
  int alteration;
  int triad;
  int seventh;
  int structure;
};

enum Modal
{
  NotModal,
  ModalThird,
  ModalSixth,
  ModalSeventh
};

struct ModalRow
{
  NumeralRow row;
  Modal modal;
  int loweredSeventh; // the seventh quality when the degree is lowered
};

// The table in the order it is searched; the first match wins. The German
// sixth and the cadential numerals depend on more than the row and are
// handled beside it.
const ModalRow numeralRows[] = {
    {{"I", false, 1, 2, 3, 3, 0}, NotModal, 0},
    {{"i", false, 1, 2, 2, 2, 0}, NotModal, 0},
    {{"bI", false, 1, 1, 3, 3, 0}, NotModal, 0},
    {{"bi", false, 1, 1, 2, 3, 0}, NotModal, 0},
    {{"#I", false, 1, 3, 3, 2, 0}, NotModal, 0},
    {{"#i", false, 1, 3, 2, 2, 0}, NotModal, 0},
    {{"II", false, 2, 2, 3, 2, 0}, NotModal, 0},
    {{"ii", false, 2, 2, 2, 2, 0}, NotModal, 0},
    {{"iio", false, 2, 2, 1, 1, 0}, NotModal, 0},
    {{"ii/o", false, 2, 2, 1, 2, 10}, NotModal, 0},
    {{"ii|", false, 2, 2, 1, 2, 10}, NotModal, 0},
    {{"N", false, 2, 1, 3, 3, 0}, NotModal, 0},
    {{"bII", false, 2, 1, 3, 3, 0}, NotModal, 0},
    {{"bii", false, 2, 1, 2, 3, 0}, NotModal, 0},
    {{"#II", false, 2, 3, 3, 2, 0}, NotModal, 0},
    {{"#ii", false, 2, 3, 2, 2, 0}, NotModal, 0},
    {{"III", false, 3, 2, 3, 2, 0}, ModalThird, 3},
    {{"iii", false, 3, 2, 2, 2, 0}, ModalThird, 3},
    {{"iiio", false, 3, 2, 1, 1, 0}, ModalThird, 1},
    {{"iii/o", false, 3, 2, 1, 2, 10}, ModalThird, 2},
    {{"iii|", false, 3, 2, 1, 2, 10}, ModalThird, 2},
    {{"bIII", false, 3, 1, 3, 3, 0}, NotModal, 0},
    {{"biii", false, 3, 1, 2, 3, 0}, NotModal, 0},
    {{"#III", false, 3, 2, 3, 2, 0}, NotModal, 0},
    {{"#iii", false, 3, 2, 2, 2, 0}, NotModal, 0},
    {{"IV", false, 4, 2, 3, 3, 0}, NotModal, 0},
    {{"iv", false, 4, 2, 2, 2, 0}, NotModal, 0},
    {{"ivo", false, 4, 2, 1, 1, 0}, NotModal, 0},
    {{"iv/o", false, 4, 2, 1, 2, 10}, NotModal, 0},
    {{"iv|", false, 4, 2, 1, 2, 10}, NotModal, 0},
    {{"bIV", false, 4, 1, 3, 3, 0}, NotModal, 0},
    {{"biv", false, 4, 1, 2, 3, 0}, NotModal, 0},
    {{"#IV", false, 4, 3, 3, 2, 0}, NotModal, 0},
    {{"#iv", false, 4, 3, 2, 2, 0}, NotModal, 0},
    {{"V", false, 5, 2, 3, 2, 0}, NotModal, 0},
    {{"v", false, 5, 2, 2, 2, 0}, NotModal, 0},
    {{"bV", false, 5, 1, 3, 3, 0}, NotModal, 0},
    {{"bv", false, 5, 1, 2, 3, 0}, NotModal, 0},
    {{"#V", false, 5, 3, 3, 2, 0}, NotModal, 0},
    {{"#v", false, 5, 3, 2, 2, 0}, NotModal, 0},
    {{"bVI", false, 6, 1, 3, 3, 0}, NotModal, 0},
    {{"VI", false, 6, 2, 3, 2, 0}, ModalSixth, 3},
    // Augmented sixths: the single letters of the normalised text, or the
    // written abbreviations when the reader is called directly.
    {{"L", false, 4, 3, 5, 0, 5}, NotModal, 0},
    {{"It", true, 4, 3, 5, 0, 5}, NotModal, 0},
    {{"J", false, 0, 0, 0, 0, 0}, NotModal, 0}, // German: see germanSixth
    {{"G", true, 0, 0, 0, 0, 0}, NotModal, 0},
    {{"Gr", true, 0, 0, 0, 0, 0}, NotModal, 0},
    {{"Ge", true, 0, 0, 0, 0, 0}, NotModal, 0},
    {{"Ger", true, 0, 0, 0, 0, 0}, NotModal, 0},
    {{"K", false, 2, 2, 6, 2, 11}, NotModal, 0},
    {{"F", true, 2, 2, 6, 2, 11}, NotModal, 0},
    {{"Fr", true, 2, 2, 6, 2, 11}, NotModal, 0},
    {{"Z", false, 2, 3, 7, 1, 11}, NotModal, 0},
    {{"S", true, 2, 3, 7, 1, 11}, NotModal, 0},
    {{"Sw", true, 2, 3, 7, 1, 11}, NotModal, 0},
    {{"vi", false, 6, 2, 2, 2, 0}, NotModal, 0},
    {{"#vi", false, 6, 2, 2, 2, 0}, NotModal, 0},
    {{"vio", false, 6, 2, 1, 1, 0}, NotModal, 0},
    {{"#vio", false, 6, 2, 1, 1, 0}, NotModal, 0},
    {{"vi/o", false, 6, 2, 1, 2, 10}, NotModal, 0},
    {{"vi|", false, 6, 2, 1, 2, 10}, NotModal, 0},
    // The half-diminished seventh on the raised sixth of a minor key, as
    // the theory line writes it there.
    {{"#vi/o", false, 6, 2, 1, 2, 10}, NotModal, 0},
    {{"#vi|", false, 6, 2, 1, 2, 10}, NotModal, 0},
    {{"#VI", false, 6, 2, 3, 2, 0}, NotModal, 0},
    {{"vii", false, 7, 2, 2, 2, 0}, NotModal, 0},
    {{"bVII", false, 7, 1, 3, 2, 0}, NotModal, 0},
    {{"VII", false, 7, 2, 3, 2, 0}, ModalSeventh, 2},
    {{"#VII", false, 7, 2, 3, 2, 0}, NotModal, 0},
    {{"viio", false, 7, 2, 1, 1, 0}, NotModal, 0},
    {{"vii/o", false, 7, 2, 1, 2, 10}, NotModal, 0},
    {{"vii|", false, 7, 2, 1, 2, 10}, NotModal, 0},
    // The seventh of a minor key written with the sharp that raises it
    // there: the same degree as "vii", as "#vi" is "vi" ("#viio7" is read
    // with the diminished chords below).
    {{"#vii", false, 7, 2, 2, 2, 0}, NotModal, 0},
};

bool isLoweredInMode(Modal modal, int mode)
{
  switch (modal)
  {
    case ModalThird: return modeHasLoweredThird(mode);
    case ModalSixth: return modeHasLoweredSixth(mode);
    case ModalSeventh: return modeHasLoweredSeventh(mode);
    default: return false;
  }
}

bool isUpperAscii(char c)
{
  return c >= 'A' && c <= 'Z';
}

// Looks the numeral up; false when no row matches.
bool lookUpNumeral(std::string_view numeral, int mode, NumeralReading& r)
{
  for (const ModalRow& m : numeralRows)
  {
    const NumeralRow& row = m.row;
    if (!(row.ignoreCase ? equalsIgnoringCase(numeral, row.numeral) : numeral == row.numeral))
      continue;
    if (row.number == 0)
    {
      // German sixth: on the raised fourth in every key, the chord the
      // analysis names "Ger" (in C: A flat, C, E flat, F sharp); its
      // spelling with the raised second is the Swiss sixth, "Sw".
      r = {makeScaleDegree(3, 4), 9, 5, 1, 0, 0, 0};
      return true;
    }
    const bool lowered = isLoweredInMode(m.modal, mode);
    r.degree = makeScaleDegree(lowered ? 1 : row.alteration, row.number);
    r.triad = row.triad;
    r.seventh = lowered ? m.loweredSeventh : row.seventh;
    r.structure = row.structure;
    return true;
  }
  // Cadential numerals: the case of one letter gives the quality.
  if (equalsIgnoringCase(numeral, "CI") || equalsIgnoringCase(numeral, "CV"))
  {
    r.degree = makeScaleDegree(2, 1);
    r.triad = isUpperAscii(numeral[1]) ? 3 : 2;
    r.usage = 1;
    return true;
  }
  if (numeral == "Cad" || numeral == "cad")
  {
    // "Cad" is a word, whose capital says nothing of the chord: in a key
    // the six-four is on that key's tonic, major or minor as its third is;
    // without a key the letter's case tells.
    r.degree = makeScaleDegree(2, 1);
    if (mode != 0)
      r.triad = modeHasLoweredThird(mode) ? 2 : 3;
    else
      r.triad = isUpperAscii(numeral[0]) ? 3 : 2;
    r.usage = 1;
    return true;
  }
  if (numeral == "*")
  {
    r.degree = 0x83;
    r.triad = 15;
    r.seventh = 15;
    r.inversion = 15;
    return true;
  }
  return false;
}

// A diminished or half-diminished chord on a degree that a minor numeral
// names: that numeral with 'o', or '|' (the typed "/o"), after it, as the
// theory line prints such chords on any degree ("io7", "#ivo7", "bvo",
// "v/o7", "#viio7"). The table's own rows for these chords come first.
bool lookUpDiminished(std::string_view numeral, int mode, NumeralReading& r)
{
  if (numeral.size() < 2 || (numeral.back() != 'o' && numeral.back() != '|'))
    return false;
  const bool half = numeral.back() == '|';
  NumeralReading minor;
  if (!lookUpNumeral(numeral.substr(0, numeral.size() - 1), mode, minor) || minor.triad != 2 ||
      minor.structure != 0 || minor.usage != 0)
    return false;
  r = minor;
  r.triad = 1;
  r.seventh = half ? 2 : 1;
  r.structure = half ? 10 : 0;
  return true;
}

bool isThreeNote(int structure)
{
  return (structure & 8) == 0 && (structure & 4) != 0;
}

bool isFourNote(int structure)
{
  return (structure & 8) != 0;
}

ChordType chordTypeOf(const NumeralReading& r)
{
  return r.structure != 0 ? ChordType(makeChordKind(r.structure, r.triad, r.seventh), r.inversion, 0) : ChordType();
}

// One symbol without '/' or '=': key prefix, numeral and figures.
struct SymbolReading
{
  int keyCode = 0;
  NumeralReading numeral;
};

bool readSymbol(std::string_view symbol, int options, int keyCode, SymbolReading& out, prim::String& message)
{
  std::string text(symbol);
  int prefixKey = 0;
  if (!parseKeyPrefix(text, prefixKey))
  {
    appendText(message, "Not a valid key: '");
    appendText(message, symbol);
    appendText(message, "'.");
    return false;
  }
  if (prefixKey != 0)
    keyCode = prefixKey;

  std::string figures;
  splitTrailingFigures(text, figures);
  if (!text.empty())
  {
    if (!parseNumeral(text, figures, options, keyCode, out.numeral))
    {
      appendText(message, "Not a valid roman: '");
      appendText(message, expandRomanAbbreviations(text));
      appendText(message, figures);
      appendText(message, "'.");
      return false;
    }
    if ((options & BlankInversionWithoutFigures) != 0 && figures.empty())
      out.numeral.inversion = 0;
  }
  else if (!figures.empty())
  {
    appendText(message, "Not a valid roman: '");
    appendText(message, figures);
    appendText(message, "'.");
    return false;
  }
  out.keyCode = prefixKey;
  return true;
}

// One side of an applied chord or a pivot: a second '/' or '=' is refused.
bool readSide(std::string_view side, int options, int keyCode, SymbolReading& out, prim::String& message)
{
  if (side.find('=') != std::string_view::npos)
  {
    message = "Improper context for pivot.";
    return false;
  }
  if (side.find('/') != std::string_view::npos)
  {
    message = "Improper context for secondary.";
    return false;
  }
  return readSymbol(side, options, keyCode, out, message);
}

// The two sides of the '/' or '=' at position at. The mark that splits the
// text is refused under its option; a second mark on either side is refused
// as well.
bool readSides(std::string_view text, std::size_t at, int options, int keyCode, SymbolReading& a, SymbolReading& b,
               prim::String& message)
{
  const bool pivot = text[at] == '=';
  if ((options & (pivot ? NoPivot : NoSecondary)) != 0)
  {
    message = pivot ? "Improper context for pivot." : "Improper context for secondary.";
    return false;
  }
  options |= NoSecondary | NoPivot;
  if (!readSide(text.substr(0, at), options, keyCode, a, message))
    return false;
  // "a:V7/III" names its target in A minor: the key typed before the chord,
  // not the key in effect where it stands, decides the mode-dependent
  // numerals of the right side ("III", "VI", "VII").
  return readSide(text.substr(at + 1), options, a.keyCode != 0 ? a.keyCode : keyCode, b, message);
}

void addTonicization(TheoryLineEntry& entry, int flag)
{
  entry.setTonicization(prim::int16(entry.getTonicization() | flag));
}

bool readPivot(TheoryLineEntry& entry, std::string_view text, std::size_t at, int options, int keyCode,
               prim::String& message)
{
  SymbolReading a, b;
  if (!readSides(text, at, options, keyCode, a, b, message))
    return false;

  const ChordType first = chordTypeOf(a.numeral);
  entry.setScaleDegree(prim::uint16(a.numeral.degree));
  entry.setChordType(first);
  entry.setKey(prim::int16(a.keyCode));
  if (entry.getKeyTonic() != -1)
    addTonicization(entry, TheoryLineEntry::Direct);
  if (b.keyCode == 0)
    return true; // a pivot without a second key is its left side alone

  entry.setKeyTonic2(prim::int16(KeyCode::getTonic(b.keyCode)));
  entry.setKeyMode2(prim::int16(KeyCode::getMode(b.keyCode)));
  entry.setScaleDegree2(prim::uint16(b.numeral.degree));
  addTonicization(entry, TheoryLineEntry::Pivot);
  const ChordType second = chordTypeOf(b.numeral);
  if (second.getKind() != 0)
  {
    entry.setChordType2(second);
    if (second.getKind() != first.getKind() || second.getInversion() != first.getInversion())
      addTonicization(entry, TheoryLineEntry::ReinterpretedPivot);
  }
  return true;
}

bool readApplied(TheoryLineEntry& entry, std::string_view text, std::size_t at, int options, int keyCode,
                 prim::String& message)
{
  SymbolReading a, b;
  if (!readSides(text, at, options, keyCode, a, b, message))
    return false;

  entry.setKey(prim::int16(a.keyCode));
  if (entry.getKeyTonic() != -1)
    entry.setTonicization(TheoryLineEntry::Direct);
  entry.setScaleDegree(prim::uint16(a.numeral.degree));
  entry.setChordType(chordTypeOf(a.numeral));
  entry.setScaleDegree2(prim::uint16(b.numeral.degree));
  // The target is only a degree with its triad quality.
  entry.setChordType2(ChordType(b.numeral.triad, 0, 0));
  addTonicization(entry, TheoryLineEntry::Secondary);
  return true;
}

bool readSimple(TheoryLineEntry& entry, std::string_view text, int options, int keyCode, prim::String& message)
{
  SymbolReading r;
  if (!readSymbol(text, options, keyCode, r, message))
    return false;
  if (r.keyCode != 0)
  {
    entry.setKey(prim::int16(r.keyCode));
    addTonicization(entry, TheoryLineEntry::Direct);
  }
  if (r.numeral.degree != 0)
    entry.setScaleDegree(prim::uint16(r.numeral.degree));
  if (r.numeral.structure != 0)
    entry.setChordType(chordTypeOf(r.numeral));
  if (r.numeral.function != 0)
    entry.setChordFunction(prim::int16(r.numeral.function));
  if (r.numeral.usage != 0)
    entry.setChordUsage(prim::int16(r.numeral.usage));
  return true;
}
} // namespace

bool parseKeyPrefix(std::string& text, int& keyCode)
{
  keyCode = 0;
  const std::size_t length = text.size();
  const std::size_t colon = text.find(':');
  const bool hasColon = colon != std::string::npos;
  const std::size_t end = hasColon ? colon : length;
  auto rest = [&] { return end < length ? text.substr(end + 1) : std::string(); };

  if (end == 0)
  {
    if (hasColon)
      text.erase(0, 1);
    return true;
  }
  const char letter = text[0];
  if (!isKeyLetter(letter))
    return true;
  if (length == 1)
  {
    // "F" and "G" are the French and German sixths, "b" begins a flat numeral.
    if (letter == 'F' || letter == 'f' || letter == 'G' || letter == 'g' || letter == 'b')
      return true;
    keyCode = parseKeyText(std::string_view(text));
    if (keyCode == 0)
      return false;
    text.clear();
    return true;
  }
  if (text[1] == ':')
  {
    keyCode = parseKeyText(std::string_view(text).substr(0, 1));
    if (keyCode == 0)
      return false;
    text.erase(0, 2);
    return true;
  }
  std::size_t pos = 1;
  if (text[1] == 'b' || text[1] == '#')
  {
    pos = 2;
    if (pos == end)
    {
      keyCode = parseKeyText(std::string_view(text).substr(0, 2));
      if (keyCode == 0)
        return false;
      text = rest();
      return true;
    }
  }
  // "C-major:" and "f#-minor:" spell the key as the grading messages and
  // the key texts in words name it; a student copying that spelling means
  // that key.
  if (pos < end && text[pos] == '-')
  {
    keyCode = parseKeyText(std::string_view(text).substr(0, end));
    if (keyCode != 0)
    {
      text = rest();
      return true;
    }
  }
  const int mode = pos < end ? parseMode(std::string_view(text).substr(pos, end - pos)) : 0;
  if (mode == 0)
    return !hasColon;
  keyCode = KeyCode::fromTonic(parseTonic(std::string_view(text).substr(0, pos)), mode);
  if (keyCode == 0)
    return false;
  text = rest();
  return true;
}

void splitTrailingFigures(std::string& text, std::string& figures)
{
  figures.clear();
  std::size_t end = text.size();
  if (end >= 2 && text[end - 1] == '*' && isDecimalDigit(text[end - 2]))
    --end;
  std::size_t start = end;
  while (start > 0 && isDecimalDigit(text[start - 1]))
    --start;
  if (start == end)
    return;
  figures = text.substr(start);
  text.erase(start);
}

bool parseFigures(std::string_view f, int options, int& structure, int& inversion)
{
  const bool mismatchAllowed = (options & AllowMismatchedFigures) != 0;
  const bool three = isThreeNote(structure);
  const bool four = isFourNote(structure);

  // Figures that name one structure: the inversion it has in that
  // structure, and the one it records when written for the other.
  auto figuresOf = [&](int ownStructure, int ownInversion, int mismatchedInversion) {
    const bool own = ownStructure == 10 ? four : three;
    const bool other = ownStructure == 10 ? three : four;
    if (own)
    {
      inversion = ownInversion;
      return true;
    }
    if (other)
    {
      inversion = mismatchedInversion;
      return mismatchAllowed;
    }
    structure = ownStructure;
    inversion = ownInversion;
    return true;
  };

  if (f == "7" || f == "75" || f == "753")
    return figuresOf(10, 1, 6);
  if (f == "5" || f == "53")
    return figuresOf(6, 1, 6);
  if (f == "65" || f == "653")
    return figuresOf(10, 2, 7);
  if (f == "43" || f == "643")
    return figuresOf(10, 3, 8);
  if (f == "2" || f == "42" || f == "642")
    return figuresOf(10, 4, 9);
  if (f == "63")
    return figuresOf(6, 2, 7);
  // An augmented sixth is named by its sixth: "Ger6", "Fr6" and "Sw6" are
  // the chord in its usual position, as "It6" is.
  if (f == "6" && (structure == 9 || structure == 11))
    f = std::string_view();
  // On any other four-note chord "6", "64" and "4" are valid but leave the
  // position open: they are kept as written, whoever types them, so that a
  // teacher's answer and a student's same text hold the same chord. A
  // search pattern leaves its inversion unset instead, which finds any.
  const bool keepOpenFigures = mismatchAllowed || (options & AllowWildcards) == 0;
  if (f == "64" || f == "6")
  {
    if (four)
    {
      if (keepOpenFigures)
        inversion = f == "64" ? 10 : 11;
      return true;
    }
    return figuresOf(6, f == "64" ? 3 : 2, 0);
  }
  if (f == "4")
  {
    if (three)
    {
      inversion = 5;
      return mismatchAllowed;
    }
    if (four && keepOpenFigures)
      inversion = 10;
    return true;
  }
  if (f == "7*" || f == "5*")
  {
    structure = f == "7*" ? 10 : 6;
    inversion = 15;
    return true;
  }
  if (f == "*")
  {
    inversion = 15;
    return true;
  }
  if (f.empty())
  {
    if (three)
      inversion = structure == 5 ? 2 : 1;
    else if (four)
      inversion = structure == 10 ? 1 : structure == 9 ? 2 : 3;
    else
    {
      structure = 6;
      inversion = 1;
    }
    return true;
  }
  return false;
}

// An applied chord said in words, "V of V": the word "of" between blanks is
// the slash. Written into a numeral ("Vof") it stays refused.
static prim::String withOfAsSlash(const prim::String& typed)
{
  const std::string text = bytesOf(typed);
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i > 0 && i + 2 < text.size() && isBlank(text[i - 1]) && lowerAscii(text[i]) == 'o' &&
        lowerAscii(text[i + 1]) == 'f' && isBlank(text[i + 2]))
    {
      if (!changed)
        out.assign(text, 0, i);
      out += '/';
      changed = true;
      ++i;
    }
    else if (changed)
      out += text[i];
  return changed ? prim::String(out.data(), prim::count(out.size())) : typed;
}

// A zero typed for the diminished circle right after a minor numeral
// ("vii07", "ii06", "vii0/V"): no figure is 0, so it can mean nothing else.
static void rewriteZeroAsDiminished(std::string& text)
{
  for (std::size_t i = 1; i < text.size(); ++i)
    if (text[i] == '0' && (text[i - 1] == 'i' || text[i - 1] == 'v') &&
        (i + 1 == text.size() || text[i + 1] == '/' || text[i + 1] == '=' || (text[i + 1] >= '2' && text[i + 1] <= '7')))
      text[i] = 'o';
}

// The augmented triad is written with '+' before an upper-case numeral
// ("+III", "+V7"), exactly as the theory line prints it, so the engine's own
// answer can be typed back: the numeral's degree and seventh with an
// augmented triad. A '+' after the numeral ("III+") stays refused, as
// before. Empty when the numeral carries no such sign.
static std::string_view augmentedNumeral(std::string_view numeral)
{
  if (numeral.size() < 2 || numeral.front() != '+' || numeral.back() == '+')
    return {};
  const std::string_view rest = numeral.substr(1);
  const std::size_t letter = rest.find_first_not_of("b#");
  if (letter == std::string_view::npos || (rest[letter] != 'I' && rest[letter] != 'V'))
    return {};
  return rest;
}

bool parseNumeral(std::string_view numeral, std::string_view figures, int options, int keyCode,
                  NumeralReading& reading)
{
  reading = NumeralReading();
  if (const std::string_view major = augmentedNumeral(numeral); !major.empty())
  {
    if (!lookUpNumeral(major, KeyCode::getMode(keyCode), reading) || reading.triad != 3 || reading.structure != 0 ||
        reading.usage != 0)
    {
      reading = NumeralReading();
      return false;
    }
    reading.triad = 4;
  }
  else if (!lookUpNumeral(numeral, KeyCode::getMode(keyCode), reading) &&
           !lookUpDiminished(numeral, KeyCode::getMode(keyCode), reading))
  {
    // A lone sign begins "bVI" or "#iv" while it is being typed.
    reading = NumeralReading();
    return numeral == "b" || numeral == "#";
  }
  if (!parseFigures(figures, options, reading.structure, reading.inversion))
    return false;
  // A cadential six-four is a triad in second inversion: figures of a
  // seventh chord ("Cad7", "Cad65") or of another position ("Cad6",
  // "Cad53") name no such chord. Read as written, the root position would
  // print as "Cad", which reads back as the six-four.
  if (reading.usage == 1 &&
      (isFourNote(reading.structure) || (!figures.empty() && reading.inversion != 3 && reading.inversion != 15)))
  {
    reading = NumeralReading();
    return false;
  }
  // The cadential six-four is a second-inversion chord by its name: "Cad"
  // alone is "Cad64", never a root-position tonic.
  if (reading.usage == 1 && figures.empty())
    reading.inversion = 3;
  if (isThreeNote(reading.structure))
    reading.seventh = 0;
  return true;
}

std::string expandRomanAbbreviations(std::string_view text)
{
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text)
    switch (c)
    {
      case 'J': out += "Gr"; break;
      case 'K': out += "Fr"; break;
      case 'L': out += "It"; break;
      case 'Z': out += "Sw"; break;
      case '|': out += "/o"; break;
      default: out += c;
    }
  return out;
}

bool SymbolParsers::parseRomanNumeral(TheoryLineEntry& entry, const prim::String& typed, int options, int keyCode,
                                      prim::String& message)
{
  entry.clear();
  std::string text = withoutBlanks(withOfAsSlash(typed));
  if (text.empty())
    return true;
  // The theory line draws the Swiss sixth as the German sixth in brackets
  // ("[Ger43]"); typed back so, it is read as the Swiss sixth, also after
  // the key that the first chord of a key's region names ("C:[Ger43]").
  const std::size_t open = text.find('[');
  const bool keyed = open != std::string::npos && open >= 2 && text[open - 1] == ':' &&
                     text.find_first_of("[]=", 0) == open;
  if (text.size() > 2 && (open == 0 || keyed) && text.back() == ']' &&
      text.find_first_of("[]", open + 1) == text.size() - 1)
  {
    const prim::String inner((text.substr(0, open) + text.substr(open + 1, text.size() - open - 2)).c_str());
    if (!parseRomanNumeral(entry, inner, options, keyCode, message))
      return false;
    const ChordType german = entry.getChordType();
    if (german.isGermanSixth() && entry.getScaleDegree() == makeScaleDegree(3, 4) && !entry.isSecondary() &&
        !entry.isPivot())
    {
      entry.setScaleDegree(makeScaleDegree(3, 2));
      entry.setChordType(ChordType(SwissSixth, german.getInversion(), german.getMissingMembers()));
      return true;
    }
    entry.clear();
    message = "Only a German sixth stands in brackets.";
    return false;
  }
  rewriteWrittenMarks(text);
  rewriteZeroAsDiminished(text);
  normalizeRoman(text);
  dropAugmentedSixthSign(text);

  const bool wildcards = (options & AllowWildcards) != 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!isRomanNumeralCharacter(static_cast<unsigned char>(text[i]), wildcards))
    {
      message = "Character '";
      appendText(message, characterAt(text, i));
      appendText(message, "' is not valid in a roman numeral.");
      return false;
    }

  if (const std::size_t at = text.find('='); at != std::string::npos)
    return readPivot(entry, text, at, options, keyCode, message);
  if (const std::size_t at = text.find('/'); at != std::string::npos)
    return readApplied(entry, text, at, options, keyCode, message);
  return readSimple(entry, text, options, keyCode, message);
}
} // namespace menc
