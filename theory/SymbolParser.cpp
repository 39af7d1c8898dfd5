// Chord symbols, chord types, intervals, pitches, pitch classes and scale
// degrees typed on the theory line, and the texts of an entry.
#include "graph/ScoreNames.h"
#include "theory/ParserText.h"
#include "theory/SymbolParsers.h"
#include "theory/TextMatch.h"
#include "tonal/ChordSpelling.h"
#include "tonal/Note.h"
#include "tonal/ScaleDegree.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

#include <limits>

namespace menc
{
namespace
{
struct QualityRow
{
  std::string_view text;
  bool ignoreCase;
  int structure;
  int triad;
  int seventh;
};

const QualityRow qualityRows[] = {
    {"o", false, 6, 1, 0},   {"d", false, 6, 1, 0},   {"oo", false, 10, 1, 1}, {"dd", false, 10, 1, 1},
    {"dm", false, 10, 1, 2}, {"om", false, 10, 1, 2}, {"/", false, 10, 1, 2},  {"/o", false, 10, 1, 2},
    {"dM", false, 10, 1, 3}, {"oM", false, 10, 1, 3}, {"dA", false, 10, 1, 4}, {"oA", false, 10, 1, 4},
    {"d+", false, 10, 1, 4}, {"o+", false, 10, 1, 4}, {"m", false, 6, 2, 0},   {"mo", false, 10, 2, 1},
    {"md", false, 10, 2, 1}, {"mm", false, 10, 2, 2}, {"mM", false, 10, 2, 3}, {"mA", false, 10, 2, 4},
    {"m+", false, 10, 2, 4}, {"M", false, 6, 3, 0},   {"Mo", false, 10, 3, 1}, {"Md", false, 10, 3, 1},
    {"Mm", false, 10, 3, 2}, {"MM", false, 10, 3, 3}, {"MA", false, 10, 3, 4}, {"M+", false, 10, 3, 4},
    {"A", false, 6, 4, 0},   {"+", false, 6, 4, 0},   {"Ao", false, 10, 4, 1}, {"Ad", false, 10, 4, 1},
    {"+o", false, 10, 4, 1}, {"+d", false, 10, 4, 1}, {"Am", false, 10, 4, 2}, {"+m", false, 10, 4, 2},
    {"AM", false, 10, 4, 3}, {"+M", false, 10, 4, 3}, {"AA", false, 10, 4, 4}, {"++", false, 10, 4, 4},
    {"I", true, 5, 5, 0},    {"It", true, 5, 5, 0},   {"G", true, 9, 5, 1},    {"Gr", true, 9, 5, 1},
    {"Ge", true, 9, 5, 1},   {"Ger", true, 9, 5, 1},  {"F", true, 11, 6, 2},   {"Fr", true, 11, 6, 2},
    {"S", true, 11, 7, 1},   {"Sw", true, 11, 7, 1},
};

// The decimal number of a run of digits, or -1 when it does not fit an int.
// The caller has checked that the run is not empty.
int decimalValue(std::string_view digits)
{
  long long value = 0;
  for (char c : digits)
  {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max())
      return -1;
  }
  return int(value);
}

// The quality words and signs of lead sheets, put into the parser's own
// spelling: "maj" and the triangle major ("Cmaj7", "CΔ7", "CΔ"), "min" and
// '-' minor ("Cmin", "C-7"), "dim" diminished, "aug" augmented, "m7b5" the
// half-diminished seventh and, after a root, a bare or "dom" seventh the
// dominant seventh ("G7"). Each names one chord only. Words with other
// figures stay refused: "Cmin6" or "C-6" is an added-sixth chord on a lead
// sheet, which the figures of this grammar would read as an inversion.
void rewriteLeadSheetQuality(std::string& quality, std::string& figures, bool afterRoot)
{
  const bool triadOrSeventh = figures.empty() || figures == "7";
  // The Greek capital delta and the increment sign, which keyboards type.
  const bool triangle = quality == "\xCE\x94" || quality == "\xE2\x88\x86";
  if (triangle && triadOrSeventh)
  {
    quality = "MM";
    figures = "7";
  }
  else if (equalsIgnoringCase(quality, "maj") && triadOrSeventh)
    quality = figures.empty() ? "M" : "MM";
  else if ((equalsIgnoringCase(quality, "min") || quality == "-") && triadOrSeventh)
    quality = "m";
  else if (equalsIgnoringCase(quality, "dim") && triadOrSeventh)
    quality = "o";
  else if (equalsIgnoringCase(quality, "aug") && triadOrSeventh)
    quality = "+";
  else if (afterRoot && (quality.empty() || quality == "dom") && figures == "7")
    quality = "Mm";
  else if (((quality == "m7b" || quality == "min7b" || quality == "-7b") && figures == "5") ||
           ((quality == "m7(b5)" || quality == "min7(b5)" || quality == "-7(b5)") && figures.empty()))
  {
    quality = "/o";
    figures = "7";
  }
}

// A lead sheet's bass after a slash ("C/E", "G7/B"): the chord's position,
// read from which member the bass is. Only a triad or seventh chord written
// in root position takes one; 0 when the bass is no member of the chord.
int inversionOfBass(int root, const ChordType& chord, int bass)
{
  if ((chord.getStructure() != 6 && chord.getStructure() != 10) || chord.getInversion() != 1)
    return 0;
  Note members[4];
  const int count = spellChord(chord, members, Note(root, 4));
  for (int i = 0; i < count; ++i)
    if (members[i].getSpelling() == bass)
      return i + 1;
  return 0;
}

// Splits a lead sheet's bass off the end of a chord symbol: a slash followed
// by a pitch name that ends the text ("Dm/F", "Cmaj7/Eb"). The half-
// diminished slash ("C/o7", "C/7") is followed by no letter and stays.
bool splitSlashBass(std::string& text, int& bass)
{
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos || slash == 0)
    return false;
  std::string rest = text.substr(slash + 1);
  int spelling = -1;
  if (rest.empty() || !parsePitchPrefix(rest, spelling) || !rest.empty() || spelling == -1 ||
      spellingLetter(spelling) > 6)
    return false;
  bass = spelling;
  text.erase(slash);
  return true;
}

void failChord(prim::String& message, std::string_view text, bool chordSymbol)
{
  appendText(message, text);
  appendText(message, chordSymbol ? " is not a valid chord symbol." : " is not a valid chord type.");
}
} // namespace

prim::String SymbolParsers::trimmedText(const prim::String& text)
{
  // The framework's trim keeps the no-break spaces: both are taken off in
  // turn until neither finds anything more.
  const juce::String noBreakSpaces = juce::String::fromUTF8("\xC2\xA0\xE2\x80\x87\xE2\x80\xAF");
  juce::String trimmed = text.juceString().trim();
  for (juce::String before; trimmed != before;)
  {
    before = trimmed;
    trimmed = trimmed.trimCharactersAtStart(noBreakSpaces).trimCharactersAtEnd(noBreakSpaces).trim();
  }
  return trimmed;
}

bool parsePitchPrefix(std::string& text, int& spelling)
{
  spelling = -1;
  if (text.empty())
    return true;
  const int letter = parseLetter(std::string_view(text).substr(0, 1));
  if (letter == -1)
    return false;
  std::size_t n = 0;
  while (n < 2 && 1 + n < text.size() && isAccidentalCharacter(static_cast<unsigned char>(text[1 + n])))
    ++n;
  int accidental = n > 0 ? parseAccidental(std::string_view(text).substr(1, n)) : int(Natural);
  // 'F' and 'S' are accidental characters and also begin the French and
  // Swiss sixths: when the run reads as no accidental and "Fr" or "Sw"
  // starts inside it, the root ends before that word ("AbFr43", "CSw"),
  // as the chord-symbol texts write these chords.
  for (std::size_t k = n; accidental == -1 && k-- > 0;)
  {
    const std::string_view word = std::string_view(text).substr(1 + k, 2);
    if (equalsIgnoringCase(word, "fr") || equalsIgnoringCase(word, "sw"))
    {
      n = k;
      accidental = n > 0 ? parseAccidental(std::string_view(text).substr(1, n)) : int(Natural);
    }
  }
  if (accidental == -1)
    return false;
  spelling = makeSpellingIndex(letter, accidental);
  text.erase(0, 1 + n);
  return true;
}

bool parseChordQuality(std::string_view quality, std::string_view figures, int options, int& structure, int& triad,
                       int& seventh, int& inversion)
{
  structure = triad = seventh = inversion = 0;
  // Whether the figures alone call for a seventh chord.
  int figuredStructure = 0;
  int scratchInversion = 0;
  parseFigures(figures, options, figuredStructure, scratchInversion);

  const QualityRow* match = nullptr;
  for (const QualityRow& row : qualityRows)
    if (row.ignoreCase ? equalsIgnoringCase(quality, row.text) : quality == row.text)
    {
      match = &row;
      break;
    }
  if (match == nullptr)
    return false;
  structure = match->structure;
  triad = match->triad;
  seventh = match->seventh;

  // A triad written with a seventh chord's figures is that seventh chord:
  // the seventh repeats the triad's quality, an augmented triad takes a
  // minor seventh. Only triads: the Italian sixth with "7" stays a
  // mismatch of figures.
  if (structure == 6 && (figuredStructure & 8) != 0)
  {
    structure = figuredStructure;
    seventh = triad == 4 ? 2 : triad;
  }
  if (!parseFigures(figures, options, structure, inversion))
    return false;
  if ((structure & 8) == 0 && (structure & 4) != 0)
    seventh = 0;
  return true;
}

bool parseIntervalText(std::string_view text, IntervalReading& reading, prim::String& message)
{
  reading = IntervalReading();
  if (text.empty())
    return true;
  // The quality is everything before the first digit.
  std::size_t qualityEnd = 0;
  while (qualityEnd < text.size() && !isDecimalDigit(text[qualityEnd]))
    ++qualityEnd;
  if (qualityEnd == 0)
  {
    message = "The interval ";
    appendText(message, text);
    appendText(message, " does not start with an interval quality");
    return false;
  }
  const std::string_view qualityText = text.substr(0, qualityEnd);
  reading.quality = parseIntervalQuality(qualityText);
  if (reading.quality == 15)
  {
    message = "The interval quality ";
    appendText(message, qualityText);
    appendText(message, " is not valid.");
    return false;
  }
  if (qualityEnd == text.size())
    return true; // a quality alone

  std::size_t end = qualityEnd;
  while (end < text.size() && isDecimalDigit(text[end]))
    ++end;
  const std::string_view number = text.substr(qualityEnd, end - qualityEnd);
  // A number too large for an int is refused like the number 0, and so is
  // one past the widest interval an entry holds (fifteen octaves above the
  // simple interval), which would otherwise wrap round to a small one.
  const int n = decimalValue(number);
  constexpr int widestOctaves = 15; // the four bits of an interval's octave field
  if (n <= 0 || intervalOctaves(n) > widestOctaves)
  {
    message = "The interval distance ";
    appendText(message, number);
    appendText(message, " is not valid");
    return false;
  }
  reading.simpleNumber = intervalSimpleNumber(n);
  reading.octaves = int(intervalOctaves(n));

  const std::string_view direction = text.substr(end);
  if (direction == "+")
    reading.direction = 1;
  else if (direction == "-")
    reading.direction = -1;
  else if (!direction.empty())
  {
    message = "The melodic interval direction ";
    appendText(message, direction);
    appendText(message, " is invalid.");
    return false;
  }
  return true;
}

bool SymbolParsers::parseChordSymbol(TheoryLineEntry& entry, const prim::String& typed, bool chordSymbol,
                                     int options, prim::String& message)
{
  entry.clear();
  std::string text = withoutBlanks(typed);
  if (text.empty())
    return true;
  // A refused symbol is named as it was typed.
  const std::string whole = text;
  rewriteWrittenMarks(text);
  int bass = -1;
  const bool slashBass = chordSymbol && splitSlashBass(text, bass);
  std::string figures;
  splitTrailingFigures(text, figures);
  if (text.empty())
  {
    failChord(message, whole, chordSymbol);
    return false;
  }
  int root = -1;
  if (chordSymbol)
  {
    if (!parsePitchPrefix(text, root))
    {
      failChord(message, whole, chordSymbol);
      return false;
    }
    entry.setPitch(prim::int16(root));
  }
  rewriteLeadSheetQuality(text, figures, chordSymbol);
  // A root alone is the major triad, as on a lead sheet ("C", "C/E"); a
  // search pattern's root alone finds that root under any chord.
  if (chordSymbol && text.empty() && figures.empty() && (options & AllowWildcards) == 0)
    text = "M";
  if (chordSymbol && text.empty())
  {
    // Figures need a quality ("C65" is no symbol), and so does a bass.
    if (!figures.empty() || slashBass)
    {
      failChord(message, whole, chordSymbol);
      return false;
    }
    return true;
  }
  int structure, triad, seventh, inversion;
  if (!parseChordQuality(text, figures, options, structure, triad, seventh, inversion))
  {
    failChord(message, whole, chordSymbol);
    return false;
  }
  if (structure == 0)
    return true;
  ChordType chord(makeChordKind(structure, triad, seventh), inversion, 0);
  if (slashBass)
  {
    const int position = inversionOfBass(root, chord, bass);
    if (position == 0)
    {
      failChord(message, whole, chordSymbol);
      return false;
    }
    chord = ChordType(chord.getKind(), position, 0);
  }
  entry.setChordType(chord);
  return true;
}

namespace
{
// Intervals as analysts also write them, put into the parser's own spelling:
// the degree sign or masculine ordinal for the diminished 'o' ("°5"), a
// quality word before the number ("maj3", "Dim5", "perf4", "aug6") and the
// perfect unison "PU". The text is otherwise taken as typed.
std::string withIntervalWords(std::string text)
{
  if (text.find('\xC2') != std::string::npos)
  {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\xC2' && i + 1 < text.size() && (text[i + 1] == '\xB0' || text[i + 1] == '\xBA'))
      {
        out += 'o';
        ++i;
      }
      else
        out += text[i];
    text = std::move(out);
  }
  static const struct
  {
    std::string_view word;
    std::string_view quality;
  } words[] = {{"perf", "P"}, {"maj", "M"}, {"min", "m"}, {"dim", "d"}, {"aug", "A"}};
  for (const auto& w : words)
    if (text.size() > w.word.size() && equalsIgnoringCase(std::string_view(text).substr(0, w.word.size()), w.word) &&
        isDecimalDigit(text[w.word.size()]))
      return std::string(w.quality) + text.substr(w.word.size());
  if (text.size() >= 2 && equalsIgnoringCase(std::string_view(text).substr(0, 2), "pu") &&
      (text.size() == 2 || text.substr(2) == "+" || text.substr(2) == "-"))
    return "P1" + text.substr(2);
  return text;
}
} // namespace

bool SymbolParsers::parseInterval(TheoryLineEntry& entry, const prim::String& typed, int options,
                                  prim::String& message)
{
  const std::string text = withIntervalWords(bytesOf(typed));
  IntervalReading r;
  if (!parseIntervalText(text, r, message))
    return false;
  if ((options & AllowAnyIntervalQuality) == 0 && !isIntervalQualityCompatible(r.quality, r.simpleNumber))
  {
    message = "The interval quality '";
    message << intervalQualityText(r.quality, WordsStyle) << "' is not compatible with the interval distance '"
            << std::int64_t(r.octaves) * 7 + r.simpleNumber << "'";
    return false;
  }
  entry.setInterval(Interval(r.quality, r.simpleNumber, r.octaves, r.direction >= 0));
  return true;
}

bool SymbolParsers::parsePitch(TheoryLineEntry& entry, const prim::String& typed, bool withOctave, int,
                               prim::String& message)
{
  entry.clear();
  std::string text = withoutBlanks(typed);
  if (text.empty())
    return true;
  const std::string whole = text;
  rewriteAccidentalSigns(text);
  rewriteRaisedDigits(text);
  int spelling = -1;
  if (!parsePitchPrefix(text, spelling))
  {
    appendText(message, whole);
    appendText(message, withOctave ? " is not a valid pitch." : " is not a valid pitch class.");
    return false;
  }
  int octave = -1;
  if (!text.empty())
  {
    if (!withOctave)
    {
      appendText(message, whole);
      appendText(message, " is not a valid pitch class (contains an octave).");
      return false;
    }
    octave = parseDigit(text);
    if (octave == -1)
    {
      appendText(message, whole);
      appendText(message, " is not a valid pitch.");
      return false;
    }
  }
  entry.setPitch(prim::int16(spelling));
  entry.setOctave(prim::int16(octave));
  return true;
}

bool SymbolParsers::parseScaleDegree(TheoryLineEntry& entry, const prim::String& typed, int,
                                     prim::String& message)
{
  entry.clear();
  const std::string text = withoutBlanks(typed);
  if (text.empty())
    return true;
  int alteration = 2;
  std::string_view rest = text;
  // The caret that stands for the hat over a degree ("^5", "+^4", "^+4").
  if (rest[0] == '^')
    rest.remove_prefix(1);
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
  {
    alteration = rest[0] == '+' ? 3 : 1;
    rest.remove_prefix(1);
  }
  if (!rest.empty() && rest[0] == '^' && text[0] != '^')
    rest.remove_prefix(1);
  if (rest.empty() && alteration == 2)
  {
    appendText(message, text);
    appendText(message, " is not a valid scale degree.");
    return false;
  }
  int number = 0;
  if (!rest.empty())
  {
    // The leading integer: an optional '-' and the digits before the first
    // other character. Only 1..7 are degrees, so a long run stops counting
    // once it is past them.
    std::size_t i = 0;
    const bool negative = rest[0] == '-';
    if (negative)
      ++i;
    long long value = 0;
    for (; i < rest.size() && isDecimalDigit(rest[i]); ++i)
      value = value > 7 ? value : value * 10 + (rest[i] - '0');
    if (negative || value <= 0 || value > 7)
    {
      appendText(message, text);
      appendText(message, " is not a valid scale degree.");
      return false;
    }
    number = int(value);
  }
  entry.setScaleDegree(prim::uint16(makeScaleDegree(alteration, number)));
  return true;
}

prim::String entryChordSymbolText(const TheoryLineEntry& entry, bool collapse)
{
  if (!entry.hasChordType())
    return {};
  return entry.getChordType().getChordSymbolText(entry.getPitch(), collapse);
}

prim::String entryChordTypeText(const TheoryLineEntry& entry, bool collapse)
{
  if (!entry.hasChordType())
    return {};
  return entry.getChordType().getChordSymbolText(NoSpelling, collapse);
}

prim::String entryIntervalText(const TheoryLineEntry& entry, int style)
{
  const Interval interval = entry.getInterval();
  return interval.isUnset() ? prim::String() : intervalToText(interval, style);
}

prim::String entryPitchText(const TheoryLineEntry& entry, bool withOctave)
{
  if (entry.getPitch() == NoSpelling)
    return {};
  prim::String text = Note::spellingToString(entry.getPitch(), SymbolsStyle);
  if (withOctave)
    text << FigureNumberToString(entry.getOctave());
  return text;
}

prim::String entryScaleDegreeText(const TheoryLineEntry& entry)
{
  const int code = entry.getScaleDegree();
  if (code == NoScaleDegree)
    return {};
  prim::String text;
  if (isRaisedDegree(code))
    text << "+";
  else if (isLoweredDegree(code))
    text << "-";
  if (scaleDegreeNumber(code) != 0)
    text << scaleDegreeNumber(code);
  return text;
}
} // namespace menc
