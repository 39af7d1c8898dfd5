/*
 * Checks the readers for chord symbols, intervals, pitches and scale degrees with tables of typed
 * texts. The helper parse picks the reader for a kind and returns its verdict, the filled entry
 * and the message, and describe turns an entry into text so that whole entries compare as strings.
 * A table row gives the expected description, the parser's own spelling of the same thing, or the
 * message of a refused text. In the other direction, printed turns an entry back into text, so
 * that reading and printing are checked against each other.
 */
#include "EntryDescription.h"
#include "theory/SymbolParsers.h"
#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace menc;
using menc::testing::describe;

// Six kinds share four readers: a chord type is a chord symbol without its root, and a pitch class
// is a pitch that may not have an octave.
enum Kind
{
  ChordSymbol,
  ChordTypeOnly,
  IntervalKind,
  PitchKind,
  PitchClassKind,
  DegreeKind
};

// The entry is kept for refused texts too, because what a failed read leaves behind is itself
// tested.
struct Parsed
{
  bool valid;
  TheoryLineEntry entry;
  std::string message;
};

Parsed parse(Kind kind, const std::string& text, int options = 0)
{
  Parsed p;
  prim::String message;
  const prim::String typed(text.data(), prim::count(text.size()));
  // p.valid has no initial value, so each kind needs a branch here that sets it.
  switch (kind)
  {
    case ChordSymbol:
    case ChordTypeOnly:
      p.valid = SymbolParsers::parseChordSymbol(p.entry, typed, kind == ChordSymbol, options, message);
      break;
    case IntervalKind: p.valid = SymbolParsers::parseInterval(p.entry, typed, options, message); break;
    case PitchKind:
    case PitchClassKind:
      p.valid = SymbolParsers::parsePitch(p.entry, typed, kind == PitchKind, options, message);
      break;
    case DegreeKind: p.valid = SymbolParsers::parseScaleDegree(p.entry, typed, options, message); break;
  }
  p.message = message.utf8();
  return p;
}

// The inverse of parse, with the same flags for root and octave, so that a printed text can be
// read again as the same kind.
std::string printed(Kind kind, const TheoryLineEntry& e)
{
  switch (kind)
  {
    case ChordSymbol: return entryChordSymbolText(e, true).utf8();
    case ChordTypeOnly: return entryChordTypeText(e, true).utf8();
    case IntervalKind: return entryIntervalText(e, SymbolsStyle).utf8();
    case PitchKind: return entryPitchText(e, true).utf8();
    case PitchClassKind: return entryPitchText(e, false).utf8();
    case DegreeKind: return entryScaleDegreeText(e).utf8();
  }
  return {};
}

struct Case
{
  Kind kind;
  const char* text;
  int options;
  const char* expected; // describe() of the entry, or the message
};

// A text as analysts write it and the parser's own spelling of what it means.
struct Spelling
{
  Kind kind;
  const char* written;
  const char* own;
};

// Each written text reads as the same entry as its own spelling.
template <std::size_t N>
void expectReadAlike(const Spelling (&same)[N])
{
  for (const Spelling& c : same)
  {
    const Parsed written = parse(c.kind, c.written), own = parse(c.kind, c.own);
    // Both reads must succeed first: two refused texts could leave equal entries and pass the
    // comparison alone.
    EXPECT_TRUE(written.valid) << c.written << ": " << written.message;
    EXPECT_TRUE(own.valid) << c.own;
    EXPECT_EQ(describe(written.entry), describe(own.entry)) << c.written;
  }
}

// Each text is refused with the expected message.
template <std::size_t N>
void expectRefused(const Case (&refused)[N])
{
  for (const Case& c : refused)
  {
    const Parsed p = parse(c.kind, c.text, c.options);
    EXPECT_FALSE(p.valid) << c.text;
    EXPECT_EQ(p.message, c.expected) << c.text;
  }
}

// Far beyond 64-bit integers, which end at 19 or 20 digits, yet made of digits only, so the
// refusal must come from the size.
const std::string fortyDigits(40, '9');

// In a description, ct gives the chord kind in hexadecimal and then the position: 1 is root
// position and 2, 3 and 4 are the inversions, so Ebm64 is 602/3 and the figure 42 gives A23/4. In
// deg the first digit is the degree and the last is 1 for lowered, 2 for plain and 3 for raised:
// -6 is 61, 5 is 52 and +4 is 43. A sign alone leaves out the degree, so + is just 3.
TEST(SymbolParser, ValidTextsFillTheEntry)
{
  // In int the parts are quality, size, added octaves and direction, with + when none is typed.
  // Octaves of seven steps are taken off the number until 8 or less is left: M10 is 3 and one
  // octave, M100 is 2 and 14 octaves since 98 is 14 times 7, and P113 is 8 and 15. An octave stays
  // 8, so P15 is 8 and one octave, not a unison and two. An empty chord symbol or interval is
  // valid and fills nothing.
  const Case cases[] = {
      {ChordSymbol, "", 0, ""},
      {ChordSymbol, "C", 0, "ct=603/1 pitch=C"},
      {ChordSymbol, "CMm7", 0, "ct=A23/1 pitch=C"},
      {ChordSymbol, "A m", 0, "ct=602/1 pitch=A"},
      {ChordSymbol, "Bbo7", 0, "ct=A11/1 pitch=Bb"},
      {ChordSymbol, "F#/o7", 0, "ct=A21/1 pitch=F#"},
      {ChordSymbol, "Ebm64", 0, "ct=602/3 pitch=Eb"},
      {ChordSymbol, "Cs", 0, "ct=603/1 pitch=C#"},
      {ChordSymbol, "Cbb", 0, "ct=603/1 pitch=Cbb"},
      {ChordSymbol, "AbGer7", 0, "ct=915/1 pitch=Ab"},
      {ChordTypeOnly, "Mm7", 0, "ct=A23/1"},
      {ChordTypeOnly, "Mm", 0, "ct=A23/1"},
      {ChordTypeOnly, "M7", 0, "ct=A33/1"},
      {ChordTypeOnly, "m7", 0, "ct=A22/1"},
      {ChordTypeOnly, "+7", 0, "ct=A24/1"},
      {ChordTypeOnly, "o", 0, "ct=601/1"},
      {ChordTypeOnly, "o7", 0, "ct=A11/1"},
      {ChordTypeOnly, "/o7", 0, "ct=A21/1"},
      {ChordTypeOnly, "/7", 0, "ct=A21/1"},
      {ChordTypeOnly, "m6", 0, "ct=602/2"},
      {ChordTypeOnly, "It6", 0, "ct=505/2"},
      {ChordTypeOnly, "i6", 0, "ct=505/2"},
      {ChordTypeOnly, "I", 0, "ct=505/2"},
      {ChordTypeOnly, "Ger65", 0, "ct=915/2"},
      {ChordTypeOnly, "Fr", 0, "ct=B26/3"},
      // A seventh chord's figure that leaves its position open is kept as
      // written on both layers; an augmented sixth's "6" is its usual position.
      {ChordTypeOnly, "Mm6", 0, "ct=A23/B"},
      {ChordTypeOnly, "Mm6", AllowMismatchedFigures, "ct=A23/B"},
      {ChordTypeOnly, "Ger6", 0, "ct=915/2"},
      {ChordTypeOnly, "Fr6", AllowMismatchedFigures, "ct=B26/3"},
      {ChordTypeOnly, "It7", AllowMismatchedFigures, "ct=505/6"},
      {IntervalKind, "", 0, ""},
      {IntervalKind, "M3", 0, "int=7/3/0+"},
      {IntervalKind, "m6", 0, "int=5/6/0+"},
      {IntervalKind, "p8", 0, "int=6/8/0+"},
      {IntervalKind, "d5", 0, "int=4/5/0+"},
      {IntervalKind, "a4", 0, "int=8/4/0+"},
      {IntervalKind, "o7", 0, "int=4/7/0+"},
      {IntervalKind, "dd3", 0, "int=3/3/0+"},
      {IntervalKind, "AA6", 0, "int=9/6/0+"},
      {IntervalKind, "M3-", 0, "int=7/3/0-"},
      {IntervalKind, "M3+", 0, "int=7/3/0+"},
      {IntervalKind, "M10", 0, "int=7/3/1+"},
      {IntervalKind, "P15", 0, "int=6/8/1+"},
      {IntervalKind, "P12", 0, "int=6/5/1+"},
      {IntervalKind, "M", 0, "int=7/0/0+"},
      {IntervalKind, "+++++4", 0, "int=12/4/0+"},
      {IntervalKind, "++++7", 0, "int=11/7/0+"},
      {IntervalKind, "P3", AllowAnyIntervalQuality, "int=6/3/0+"},
      // Numbers are not limited by the reader: a major second and fourteen
      // octaves, and leading zeros of any length.
      {IntervalKind, "M100", 0, "int=7/2/14+"},
      {IntervalKind, "M0000000000000000000000000000000000000003", 0, "int=7/3/0+"},
      {PitchKind, "C4", 0, "pitch=C oct=4"},
      {PitchKind, "E\u266d\u2085", 0, "pitch=Eb oct=5"},
      {ChordSymbol, "GMm\u2077", 0, "ct=A23/1 pitch=G"},
      {ChordTypeOnly, "Mm\u2074\u00b2", 0, "ct=A23/4"},
      // The widest interval an entry holds: an octave and fifteen more.
      {IntervalKind, "P113", 0, "int=6/8/15+"},
      {PitchKind, "c#4", 0, "pitch=C# oct=4"},
      {PitchKind, "Bb3", 0, "pitch=Bb oct=3"},
      {PitchKind, "F##0", 0, "pitch=F## oct=0"},
      {PitchKind, "C", 0, "pitch=C"},
      {PitchClassKind, "Eb", 0, "pitch=Eb"},
      {DegreeKind, "5", 0, "deg=52"},
      {DegreeKind, "+4", 0, "deg=43"},
      {DegreeKind, "-6", 0, "deg=61"},
      {DegreeKind, "3x", 0, "deg=32"},
      {DegreeKind, "+", 0, "deg=3"},
      {DegreeKind, " 7 ", 0, "deg=72"},
      // No-break spaces are blanks too.
      {ChordSymbol, "B\u00a0m7", 0, "ct=A22/1 pitch=B"},
      {ChordTypeOnly, "Mm\u202f7", 0, "ct=A23/1"},
      {PitchKind, "C#\u00a04", 0, "pitch=C# oct=4"},
      {PitchClassKind, "Eb\u00a0", 0, "pitch=Eb"},
      {DegreeKind, "\u00a0+4", 0, "deg=43"},
  };
  for (const Case& c : cases)
  {
    const Parsed p = parse(c.kind, c.text, c.options);
    EXPECT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_EQ(p.message, "") << c.text;
    EXPECT_EQ(describe(p.entry), c.expected) << c.text;
  }
}

// The signs and stacked figures of printed chord symbols, typed as they are
// printed, read as the parser's own spelling of the same chord.
TEST(SymbolParser, PrintedSignsAndSlashedFiguresReadAsTheSameChord)
{
  // A slash has two uses here: before o it belongs to the half-diminished sign, between figures it
  // only separates them, so the sign with 6/5 becomes /o65. Lookalikes are read as well, such as
  // the diameter sign for the slashed o and the masculine ordinal for the degree sign. The escapes
  // take exactly four hexadecimal digits after the u, so a figure typed right behind them is a
  // separate character.
  const Spelling same[] = {
      {ChordSymbol, "B\u00f87", "B/o7"},       {ChordSymbol, "Bb\u00d86/5", "Bb/o65"},
      {ChordSymbol, "F#\u23007", "F#/o7"},     {ChordSymbol, "Bb\u00b07", "Bbo7"},
      {ChordSymbol, "C\u00ba", "Co"},          {ChordSymbol, "GMm4/3", "GMm43"},
      {ChordTypeOnly, "\u00f84/2", "/o42"},    {ChordTypeOnly, "\u00b07", "o7"},
      {ChordTypeOnly, "m6/4", "m64"},
      // Pitches are spelled with the same signs as roots.
      {PitchKind, "B\u266d3", "Bb3"},         {PitchKind, "c\u266f4", "C#4"},
      {PitchClassKind, "E\u266d", "Eb"},      {PitchClassKind, "F\u266f\u266f", "F##"},
      {PitchClassKind, "A\u266d\u266d", "Abb"},
  };
  expectReadAlike(same);
}

// Chord symbols as lead sheets write them read as the chord they name; those
// whose lead-sheet meaning the figures of this grammar would change (the
// added sixth, extended chords) or that name no chord stay refused.
TEST(SymbolParser, LeadSheetChordSymbolsReadAsTheChordTheyName)
{
  // A slash followed by a note sets the position by the chord member in the bass. For C, the third
  // E gives 6 and the fifth G gives 64; for G7, B gives 65, D gives 43 and the seventh F gives 42.
  // The bass has to be spelled as in the chord, so C/Eb is refused below. A bare 7 after a root
  // means the dominant seventh, while maj7, m7 and dim7 name their own.
  const Spelling same[] = {
      {ChordSymbol, "C7", "CMm7"},          {ChordSymbol, "Bb7", "BbMm7"},
      {ChordSymbol, "B\u266d7", "BbMm7"},   {ChordSymbol, "Gdom7", "GMm7"},
      {ChordSymbol, "Cmaj7", "CMM7"},       {ChordSymbol, "Ebmaj7", "EbMM7"},
      {ChordSymbol, "CMaj7", "CMM7"},       {ChordSymbol, "C\u03947", "CMM7"},
      {ChordSymbol, "C\u0394", "CMM7"},     {ChordSymbol, "C\u22067", "CMM7"},
      {ChordSymbol, "Cmaj", "CM"},          {ChordSymbol, "Cmin", "Cm"},
      {ChordSymbol, "C-", "Cm"},            {ChordSymbol, "C-7", "Cmm7"},
      {ChordSymbol, "Cmin7", "Cmm7"},       {ChordSymbol, "F#m7", "F#mm7"},
      {ChordSymbol, "Cm7b5", "C/o7"},       {ChordSymbol, "Cm7\u266d5", "C/o7"},
      {ChordSymbol, "C-7b5", "C/o7"},       {ChordSymbol, "Cm7(b5)", "C/o7"},
      {ChordSymbol, "Cdim", "Co"},          {ChordSymbol, "Cdim7", "Coo7"},
      {ChordSymbol, "Caug", "C+"},          {ChordSymbol, "Caug7", "C+m7"},
      {ChordSymbol, "C", "CM"},             {ChordSymbol, "Bb", "BbM"},
      // A bass after a slash gives the position.
      {ChordSymbol, "C/E", "CM6"},          {ChordSymbol, "C/G", "CM64"},
      {ChordSymbol, "Dm/F", "Dm6"},         {ChordSymbol, "G7/B", "GMm65"},
      {ChordSymbol, "G7/D", "GMm43"},       {ChordSymbol, "G7/F", "GMm42"},
      {ChordSymbol, "Cmaj7/E", "CMM65"},    {ChordSymbol, "Bb/D", "BbM6"},
      {ChordSymbol, "Ab/Eb", "AbM64"},      {ChordSymbol, "F#m/A", "F#m6"},
      {ChordSymbol, "Bdim/D", "Bo6"},       {ChordSymbol, "C/C", "CM"},
      {ChordTypeOnly, "maj7", "MM7"},       {ChordTypeOnly, "dim7", "oo7"},
      {ChordTypeOnly, "m7b5", "/o7"},       {ChordTypeOnly, "min", "m"},
  };
  expectReadAlike(same);

  // C6 and Cmin6 are refused although the parser's own CM6 and Dm6 are read as first inversions,
  // because in a lead sheet the 6 is an added note. Without a root, 7 and dom7 are refused too,
  // though C7 and Gdom7 are read.
  const Case refused[] = {
      {ChordSymbol, "C6", 0, "C6 is not a valid chord symbol."},
      {ChordSymbol, "Cmin6", 0, "Cmin6 is not a valid chord symbol."},
      {ChordSymbol, "C-6", 0, "C-6 is not a valid chord symbol."},
      {ChordSymbol, "C9", 0, "C9 is not a valid chord symbol."},
      {ChordSymbol, "Cmaj9", 0, "Cmaj9 is not a valid chord symbol."},
      {ChordSymbol, "Csus4", 0, "Csus4 is not a valid chord symbol."},
      {ChordSymbol, "Cadd9", 0, "Cadd9 is not a valid chord symbol."},
      {ChordSymbol, "C/D", 0, "C/D is not a valid chord symbol."},   // no member of the chord
      {ChordSymbol, "C/Eb", 0, "C/Eb is not a valid chord symbol."},
      {ChordSymbol, "C6/E", 0, "C6/E is not a valid chord symbol."}, // the position given twice
      {ChordSymbol, "CIt/E", 0, "CIt/E is not a valid chord symbol."},
      {ChordSymbol, "/E", 0, "/E is not a valid chord symbol."},
      {ChordSymbol, "C/H", 0, "C/H is not a valid chord symbol."},
      {ChordTypeOnly, "7", 0, "7 is not a valid chord type."},
      {ChordTypeOnly, "dom7", 0, "dom7 is not a valid chord type."},
      {ChordTypeOnly, "/E", 0, "/E is not a valid chord type."},
  };
  expectRefused(refused);

  // A search pattern's root alone finds that root under any chord.
  EXPECT_EQ(describe(parse(ChordSymbol, "C", AllowWildcards).entry), "pitch=C");
}

// Intervals with a quality word, a degree sign or the unison's "PU", and
// scale degrees with the caret for the hat, read as the parser's own
// spelling; what names no interval or degree stays refused.
TEST(SymbolParser, IntervalsAndDegreesAsAnalystsWriteThem)
{
  // The case of a single letter decides between major M and minor m, but a word is read in either
  // case, so MIN6- is minor. PU stands for quality and number together, so pu- is read while PU5
  // is refused below. The caret may come before or after the sign of a degree.
  const Spelling same[] = {
      {IntervalKind, "maj3", "M3"},    {IntervalKind, "Maj10", "M10"},  {IntervalKind, "min3", "m3"},
      {IntervalKind, "MIN6-", "m6-"},  {IntervalKind, "perf5", "P5"},   {IntervalKind, "dim5", "d5"},
      {IntervalKind, "Dim7", "d7"},    {IntervalKind, "aug4", "A4"},    {IntervalKind, "Aug6+", "A6+"},
      {IntervalKind, "\u00b05", "d5"}, {IntervalKind, "\u00ba7", "d7"}, {IntervalKind, "\u00b0\u00b03", "dd3"},
      {IntervalKind, "PU", "P1"},      {IntervalKind, "pu-", "P1-"},
      {DegreeKind, "^5", "5"},         {DegreeKind, "^1", "1"},         {DegreeKind, "+^4", "+4"},
      {DegreeKind, "^-6", "-6"},       {DegreeKind, "^ 7", "7"},
  };
  expectReadAlike(same);

  const Case refused[] = {
      {IntervalKind, "maj5", 0, "The interval quality 'major' is not compatible with the interval distance '5'"},
      {IntervalKind, "perf3", 0, "The interval quality 'perfect' is not compatible with the interval distance '3'"},
      {IntervalKind, "major3", 0, "The interval quality major is not valid."},
      {IntervalKind, "TT", 0, "The interval quality TT is not valid."}, // a tritone is A4 or d5
      {IntervalKind, "PU5", 0, "The interval quality PU is not valid."},
      {DegreeKind, "^", 0, "^ is not a valid scale degree."},
      {DegreeKind, "^^5", 0, "^^5 is not a valid scale degree."},
      {DegreeKind, "^8", 0, "^8 is not a valid scale degree."},
  };
  expectRefused(refused);
}

TEST(SymbolParser, RejectedTextsGiveOneMessage)
{
  // The interval messages tell apart a missing quality, an unknown one, a bad number, a bad
  // direction and a quality that does not fit the number. The fit is judged without the added
  // octaves: M12 is a fifth, P100 a second. P120 is 8 and 16 octaves and m114 is 2 and 16, one
  // octave more than an entry holds. Chord symbols and degrees are quoted without blanks, so M 9
  // gives M9, but an interval quality keeps its leading blank.
  const Case cases[] = {
      {ChordSymbol, "CX7", 0, "CX7 is not a valid chord symbol."},
      {ChordSymbol, "CS", 0, "CS is not a valid chord symbol."},
      {ChordSymbol, "Gsus", 0, "Gsus is not a valid chord symbol."},
      {ChordSymbol, "H", 0, "H is not a valid chord symbol."},
      {ChordSymbol, "7", 0, "7 is not a valid chord symbol."},
      {ChordTypeOnly, "7", 0, "7 is not a valid chord type."},
      {ChordTypeOnly, "It7", 0, "It7 is not a valid chord type."},
      {ChordTypeOnly, "M 9", 0, "M9 is not a valid chord type."},
      // Signs and stacked figures are named as typed, not as read.
      {ChordSymbol, "C6/9", 0, "C6/9 is not a valid chord symbol."},
      {ChordSymbol, "B\u266d\u00b0 9", 0, "B\u266d\u00b09 is not a valid chord symbol."},
      {ChordTypeOnly, "\u00f89", 0, "\u00f89 is not a valid chord type."},
      {IntervalKind, "3M", 0, "The interval 3M does not start with an interval quality"},
      {IntervalKind, "X3", 0, "The interval quality X is not valid."},
      {IntervalKind, "od3", 0, "The interval quality od is not valid."},
      {IntervalKind, " M3", 0, "The interval quality  M is not valid."},
      {IntervalKind, "M0", 0, "The interval distance 0 is not valid"},
      {IntervalKind, "M3x", 0, "The melodic interval direction x is invalid."},
      {IntervalKind, "M3+-", 0, "The melodic interval direction +- is invalid."},
      {IntervalKind, "P3", 0, "The interval quality 'perfect' is not compatible with the interval distance '3'"},
      {IntervalKind, "M5", 0, "The interval quality 'major' is not compatible with the interval distance '5'"},
      {IntervalKind, "M12", 0, "The interval quality 'major' is not compatible with the interval distance '12'"},
      {IntervalKind, "P100", 0, "The interval quality 'perfect' is not compatible with the interval distance '100'"},
      {IntervalKind, "+++++5", 0,
       "The interval quality 'quintuply-augmented' is not compatible with the interval distance '5'"},
      {PitchKind, "C10", 0, "C10 is not a valid pitch."},
      {PitchClassKind, "C\u2084", 0, "C\u2084 is not a valid pitch class (contains an octave)."},
      // Past fifteen octaves a number would wrap round to a small interval.
      {IntervalKind, "P120", 0, "The interval distance 120 is not valid"},
      {IntervalKind, "m114", 0, "The interval distance 114 is not valid"},
      {PitchKind, "H4", 0, "H4 is not a valid pitch."},
      {PitchKind, "CS4", 0, "CS4 is not a valid pitch."},
      {PitchClassKind, "H", 0, "H is not a valid pitch class."},
      {PitchClassKind, "Eb4", 0, "Eb4 is not a valid pitch class (contains an octave)."},
      {PitchClassKind, "E\u266d4", 0, "E\u266d4 is not a valid pitch class (contains an octave)."},
      {PitchKind, "E\u266d\u266d\u266d4", 0, "E\u266d\u266d\u266d4 is not a valid pitch."},
      {DegreeKind, "8", 0, "8 is not a valid scale degree."},
      {DegreeKind, "0", 0, "0 is not a valid scale degree."},
      {DegreeKind, "b3", 0, "b3 is not a valid scale degree."},
      {DegreeKind, "+-3", 0, "+-3 is not a valid scale degree."},
      {DegreeKind, "- - 3", 0, "--3 is not a valid scale degree."},
  };
  expectRefused(cases);
}

// A run of digits too long for any integer is refused with the message the
// number 0 gets, never read into an overflowing count.
TEST(SymbolParser, NumbersTooLargeForTheirTypeAreRefused)
{
  EXPECT_EQ(parse(IntervalKind, "M" + fortyDigits).message,
            "The interval distance " + fortyDigits + " is not valid");
  EXPECT_EQ(parse(IntervalKind, "M2147483648").message, "The interval distance 2147483648 is not valid");
  // This is the largest 32-bit signed integer, so it fits its type, yet it lies far past fifteen
  // octaves and is still refused. The option keeps the quality from being the reason.
  EXPECT_EQ(parse(IntervalKind, "m2147483647", AllowAnyIntervalQuality).message,
            "The interval distance 2147483647 is not valid");
  EXPECT_EQ(parse(DegreeKind, fortyDigits).message, fortyDigits + " is not a valid scale degree.");
  EXPECT_EQ(parse(DegreeKind, "+-" + fortyDigits).message, "+-" + fortyDigits + " is not a valid scale degree.");
  EXPECT_FALSE(parse(ChordTypeOnly, "M" + fortyDigits).valid);
}

TEST(SymbolParser, TheIntervalParserKeepsTheEntryOnFailureAndOnlySetsTheInterval)
{
  TheoryLineEntry entry;
  entry.setPitch(3);
  // The two hexadecimal digits are quality and size: 6 and 5, a perfect fifth, described as
  // 6/5/0+.
  entry.setInterval(Interval(0x65));
  prim::String message;
  // P3 has a known quality and a valid number and fails only because they do not fit, so even this
  // late refusal must leave the old fifth in place.
  EXPECT_FALSE(SymbolParsers::parseInterval(entry, "P3", 0, message));
  EXPECT_EQ(describe(entry), "pitch=C# int=6/5/0+");
  // The new interval replaces the old one as a whole, direction included, and the pitch stays.
  EXPECT_TRUE(SymbolParsers::parseInterval(entry, "m3-", 0, message));
  EXPECT_EQ(describe(entry), "pitch=C# int=5/3/0-");
}

// Unlike the interval reader, this one has already stored the root when the quality fails, so
// after a refusal the entry cannot be taken as unchanged.
TEST(SymbolParser, AChordSymbolKeepsTheRootReadBeforeABadQuality)
{
  const Parsed p = parse(ChordSymbol, "Bbx");
  EXPECT_FALSE(p.valid);
  EXPECT_EQ(describe(p.entry), "pitch=Bb");
}

TEST(SymbolParser, EntriesPrintBackInTheirGrammar)
{
  struct RoundTrip
  {
    Kind kind;
    const char* text;
    const char* printedAs;
    bool readsBack; // the printed text parses into the same entry
  };
  // The printed text is the parser's own form and may differ from the typed one: BMM65 loses an M,
  // Fr gains its usual position 43, and C gains the M of the major triad. Partly filled entries,
  // such as a quality without a number or a sign without a degree, have to print and read back
  // too.
  const RoundTrip cases[] = {
      {ChordSymbol, "CMm7", "CMm7", true},   {ChordSymbol, "Bbom43", "Bbom43", true},
      {ChordSymbol, "AbGer7", "AbGer7", true}, {ChordSymbol, "BMM65", "BM65", true},
      // The French and Swiss sixths begin with letters that are accidentals too.
      {ChordSymbol, "AbFr43", "AbFr43", true}, {ChordSymbol, "CFr", "CFr43", true},
      {ChordSymbol, "F#Fr7", "F#Fr7", true}, {ChordSymbol, "DSw43", "DSw43", true},
      {ChordSymbol, "EbbFr43", "EbbFr43", true},
      {ChordSymbol, "Bbo7", "Bbo7", true},   {ChordTypeOnly, "m6", "m6", true},
      {ChordTypeOnly, "It6", "It6", true},   {ChordTypeOnly, "Fr", "Fr43", true},
      {IntervalKind, "M10", "M10", true},    {IntervalKind, "dd3", "oo3", true},
      {IntervalKind, "M", "M", true},        {IntervalKind, "", "", true},
      {PitchKind, "c#4", "C#4", true},       {PitchKind, "C", "C", true},
      {PitchClassKind, "Ebb", "Ebb", true},  {DegreeKind, "+4", "+4", true},
      {DegreeKind, "-", "-", true},          {DegreeKind, "5", "5", true},
      {ChordSymbol, "C", "CM", true},
      // The editor's texts leave out the direction of an interval.
      {IntervalKind, "M3-", "M3", false},
  };
  for (const RoundTrip& c : cases)
  {
    const Parsed p = parse(c.kind, c.text);
    // ASSERT leaves the test at once, since a refused text has no complete entry to print; the
    // rows after it are then not run.
    ASSERT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_EQ(printed(c.kind, p.entry), c.printedAs) << c.text;
    // M3- is read as 7/3/0- but its printed M3 would read as 7/3/0+, so that row cannot return to
    // the same entry.
    if (c.readsBack)
    {
      EXPECT_EQ(describe(parse(c.kind, printed(c.kind, p.entry)).entry), describe(p.entry)) << c.text;
    }
  }
}
} // namespace
