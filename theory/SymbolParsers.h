#pragma once
// Parsers of what teachers and students type on the theory line: Roman
// numerals with keys, figures, applied and pivot chords; chord symbols and
// chord types; intervals; pitches and pitch classes; scale degrees. Each
// fills one menc::TheoryLineEntry or rejects the text with one plain-English
// message, and the entry texts print an entry back in the same grammar.
//
// All functions are pure; nothing throws. Every number read from the text is
// bounded, so no text, however long, can overflow a count.
#include "primitives/String.h"
#include "theory/SymbolText.h"
#include "tonal/TheoryLineEntry.h"

#include <string>
#include <string_view>

namespace menc
{
/// The parsers of the theory line. The analysis token editor takes them as
/// its own (it derives from this class), the score search and the test
/// tools call them directly.
///
/// Each returns true when the text is valid (the empty text included) and
/// otherwise writes the reason into the message: the texts of a rejected
/// character, an improper applied or pivot chord, an interval and a
/// quality-number mismatch replace the message's contents, the others are
/// appended to it (callers pass an empty message, so both read the same).
class SymbolParsers
{
public:
  /// Clears the entry, then reads an optional key ("C:", "f#:", "Cdor:"), a
  /// numeral with quality marks and figures ("V65", "viio7", "Ger", "N6"),
  /// an applied chord ("V7/V") or a pivot ("C:I=G:IV"). Blanks (no-break
  /// ones too), tabs and line feeds are ignored. keyCode is the key in effect
  /// where the symbol stands (0 for none); its mode decides III, VI, VII and
  /// the German sixth.
  static bool parseRomanNumeral(TheoryLineEntry& entry, const prim::String& text, int options, int keyCode,
                                prim::String& message);

  /// Clears the entry, then reads a chord symbol (root and quality: "Am",
  /// "GMm7", "F#/o7") or, with chordSymbol false, a chord type (quality
  /// alone: "Mm7", "o", "It6"). Blanks (no-break ones too), tabs and line
  /// feeds are ignored.
  static bool parseChordSymbol(TheoryLineEntry& entry, const prim::String& text, bool chordSymbol, int options,
                               prim::String& message);

  /// Reads an interval ("M3", "P5-", "A4", "M10") taken exactly as typed,
  /// and stores it in the entry's interval alone, only on success.
  static bool parseInterval(TheoryLineEntry& entry, const prim::String& text, int options, prim::String& message);

  /// Clears the entry, then reads a pitch ("C#4"; withOctave) or a pitch
  /// class ("Eb"). A pitch typed without octave keeps octave -1.
  static bool parsePitch(TheoryLineEntry& entry, const prim::String& text, bool withOctave, int options,
                         prim::String& message);

  /// Clears the entry, then reads a scale degree: "5", "+4" (raised), "-6"
  /// (lowered); "+" or "-" alone stores the alteration without a number.
  static bool parseScaleDegree(TheoryLineEntry& entry, const prim::String& text, int options,
                               prim::String& message);

  /// The text as the theory line keeps what was typed: without white space
  /// at either end, no-break spaces included (U+00A0, U+2007, U+202F), which
  /// look like any blank. Every reader of typed answers trims so before it
  /// parses, since the interval reader takes its text exactly as given.
  static prim::String trimmedText(const prim::String& text);
};

// ---- Pieces of the Roman-numeral reader ---------------------------------

/// Reads a key from the front of a symbol. True with keyCode 0 when the
/// text starts with no key ("V", "bVI", "Cad64", a lone "F", "G" or "b"),
/// true with the key and the text cut after it ("C:V" -> "V"; a lone key
/// "Eb" or "Cm" leaves nothing), false when a key is written but names none
/// ("Cbb:I"). A text that starts with ':' loses the colon.
bool parseKeyPrefix(std::string& text, int& keyCode);

/// Moves the trailing decimal digits (and a '*' right after them) of the
/// text into figures ("V65" -> "V" and "65"); figures is empty when the text
/// does not end in a digit.
void splitTrailingFigures(std::string& text, std::string& figures);

/// What a numeral with its figures means.
struct NumeralReading
{
  int degree = 0;
  int structure = 0;
  int triad = 0;
  int seventh = 0;
  int inversion = 0;
  int function = 0;
  int usage = 0;
};

/// Looks the numeral up (exact letter case except the abbreviations) and
/// applies the figures. A lone "b" or "#" is valid and means nothing yet.
bool parseNumeral(std::string_view numeral, std::string_view figures, int options, int keyCode,
                  NumeralReading& reading);

/// The inversion the figures write for a structure (6 triad, 5 Italian,
/// 9 German, 10 seventh chord, 11 French or Swiss; 0 not yet fixed, which
/// the figures may fix). Figures that contradict the structure are valid
/// only with AllowMismatchedFigures.
bool parseFigures(std::string_view figures, int options, int& structure, int& inversion);

/// The single letters of the normalised text written out: 'J' "Gr",
/// 'K' "Fr", 'L' "It", 'Z' "Sw", '|' "/o".
std::string expandRomanAbbreviations(std::string_view text);

// ---- Pieces of the other readers ----------------------------------------

/// Reads a root letter and up to two accidental characters from the front
/// of the text and removes them ("Bbm" -> B flat, "m"). An empty text is
/// valid with spelling -1; a bad letter or accidental is not (spelling -1,
/// text unchanged).
bool parsePitchPrefix(std::string& text, int& spelling);

/// A chord quality ("M", "mm", "/o", "Ger") with its figures: structure,
/// triad and seventh quality and inversion. A triad quality with a seventh
/// chord's figures becomes that seventh chord ("o7" fully diminished, "m7"
/// minor, "+7" augmented with a minor seventh).
bool parseChordQuality(std::string_view quality, std::string_view figures, int options, int& structure, int& triad,
                       int& seventh, int& inversion);

/// An interval read from text: quality (15 none), simple number (0 none),
/// octaves and direction (1 up, -1 down, 0 not written).
struct IntervalReading
{
  int quality = 15;
  int simpleNumber = 0;
  int octaves = 0;
  int direction = 0;
};

/// Reads quality, number and direction; false with the message replaced when
/// a part is not valid. The quality is not checked against the number.
bool parseIntervalText(std::string_view text, IntervalReading& reading, prim::String& message);

// ---- Texts of an entry ----------------------------------------------------

/// Chord symbol of the entry's chord type on its pitch ("GMm7"); the flag
/// writes one letter for equal triad and seventh qualities. Empty without a
/// chord type.
prim::String entryChordSymbolText(const TheoryLineEntry& entry, bool collapse);
/// The same without the root ("Mm7").
prim::String entryChordTypeText(const TheoryLineEntry& entry, bool collapse);
/// The interval in a text style ("M10" in symbols); empty when unset.
prim::String entryIntervalText(const TheoryLineEntry& entry, int style);
/// "C#" and, with the octave, "C#4"; empty without a pitch.
prim::String entryPitchText(const TheoryLineEntry& entry, bool withOctave);
/// "5", "+4", "-6", "+"; empty without a degree.
prim::String entryScaleDegreeText(const TheoryLineEntry& entry);
} // namespace menc
