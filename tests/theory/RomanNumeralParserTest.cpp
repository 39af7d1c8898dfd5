#include "EntryDescription.h"
#include "theory/SymbolParsers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace menc;
using menc::testing::describe;

const int cMajor = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Ionian);
const int cMinor = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Aeolian);

struct Case
{
  const char* text;
  int key;
  int options;
  const char* expected; // describe() of the entry, or the message
};

struct Parsed
{
  bool valid;
  TheoryLineEntry entry;
  std::string message;
};

Parsed parse(const char* text, int key = 0, int options = 0)
{
  Parsed p;
  prim::String message;
  p.valid = SymbolParsers::parseRomanNumeral(p.entry, prim::String(text), options, key, message);
  p.message = message.utf8();
  return p;
}

TEST(RomanNumeralParser, ValidTextsFillTheEntry)
{
  const Case cases[] = {
      {"", 0, 0, ""},
      {" \t\n ", 0, 0, ""},
      {"V", 0, 0, "deg=52 ct=603/1"},
      {"V7", 0, 0, "deg=52 ct=A23/1"},
      {"V65", 0, 0, "deg=52 ct=A23/2"},
      {"V 4 3", 0, 0, "deg=52 ct=A23/3"},
      // No-break spaces, typed with Option or AltGr or pasted, are blanks.
      {"C:\u00a0V\u00a065", 0, 0, "t=1 key=CM deg=52 ct=A23/2"},
      {"\u00a0V7/V\u202f", 0, 0, "t=2 deg=52 ct=A23/1 deg2=52 ct2=3/0"},
      {"vii\u2007o7", 0, 0, "deg=72 ct=A11/1"},
      {"V42", 0, 0, "deg=52 ct=A23/4"},
      {"V2", 0, 0, "deg=52 ct=A23/4"},
      {"I64", 0, 0, "deg=12 ct=603/3"},
      {"Cad64", 0, 0, "deg=12 ct=603/3 use=1"},
      {"cad64", 0, 0, "deg=12 ct=602/3 use=1"},
      {"CV64", 0, 0, "deg=12 ct=603/3 use=1"},
      {"cv64", 0, 0, "deg=12 ct=602/3 use=1"},
      {"CI64", 0, 0, "deg=12 ct=603/3 use=1"},
      // The augmented triad, its sign before or after the numeral; the
      // seventh is the numeral's own.
      {"+III", cMinor, 0, "deg=31 ct=604/1"},
      {"+III7", cMinor, 0, "deg=31 ct=A34/1"},
      {"+V", 0, 0, "deg=52 ct=604/1"},
      {"+V6", 0, 0, "deg=52 ct=604/2"},
      {"+V7", 0, 0, "deg=52 ct=A24/1"},
      {"+I7", 0, 0, "deg=12 ct=A34/1"},
      {"C:+V/IV", 0, 0, "t=3 key=CM deg=52 ct=604/1 deg2=42 ct2=3/0"},
      // A cadential label without figures is still the six-four.
      {"Cad", 0, 0, "deg=12 ct=603/3 use=1"},
      {"cad", 0, 0, "deg=12 ct=602/3 use=1"},
      {"CV", 0, 0, "deg=12 ct=603/3 use=1"},
      {"C:Cad", 0, 0, "t=1 key=CM deg=12 ct=603/3 use=1"},
      {"Cad5*", 0, AllowWildcards, "deg=12 ct=603/F use=1"},
      {"N6", 0, 0, "deg=21 ct=603/2"},
      {"bII6", 0, 0, "deg=21 ct=603/2"},
      {"It6", 0, 0, "deg=43 ct=505/2"},
      {"IT6", 0, 0, "deg=43 ct=505/2"},
      {"It", 0, 0, "deg=43 ct=505/2"},
      // The German sixth stands on the raised fourth in every key; the
      // Swiss spelling is "Sw", or the German sixth in brackets as the
      // theory line draws it.
      {"Ger65", cMajor, 0, "deg=43 ct=915/2"},
      {"Ger65", cMinor, 0, "deg=43 ct=915/2"},
      {"[Ger43]", cMajor, 0, "deg=23 ct=B17/3"},
      {"[ Ger7 ]", cMinor, 0, "deg=23 ct=B17/1"},
      // After the key a student names with the first chord of its region.
      {"C:[Ger65]", 0, StudentLayerOptions, "t=1 key=CM deg=23 ct=B17/2"},
      {"eb:[Ger7]", 0, 0, "t=1 key=Ebm deg=23 ct=B17/1"},
      {"Ger", 0, 0, "deg=43 ct=915/2"},
      {"Gr7", 0, 0, "deg=43 ct=915/1"},
      {"Fr43", 0, 0, "deg=22 ct=B26/3"},
      {"Fr", 0, 0, "deg=22 ct=B26/3"},
      {"Sw", 0, 0, "deg=23 ct=B17/3"},
      // An augmented sixth named with its sixth stands in its usual
      // position, whoever types it.
      {"Ger6", cMajor, 0, "deg=43 ct=915/2"},
      {"Ger6", cMinor, StudentLayerOptions, "deg=43 ct=915/2"},
      {"Fr6", 0, 0, "deg=22 ct=B26/3"},
      {"Fr6", 0, StudentLayerOptions, "deg=22 ct=B26/3"},
      {"Sw6", 0, StudentLayerOptions, "deg=23 ct=B17/3"},
      // Figures that leave a seventh chord's position open are kept as
      // written on both layers.
      {"vii/o6", 0, 0, "deg=72 ct=A21/B"},
      {"vii/o6", 0, StudentLayerOptions, "deg=72 ct=A21/B"},
      {"ii/o64", 0, 0, "deg=22 ct=A21/A"},
      {"Ger4", 0, 0, "deg=43 ct=915/A"},
      // The mode decides the modal degrees.
      {"III7", cMinor, 0, "deg=31 ct=A33/1"},
      {"III7", cMajor, 0, "deg=32 ct=A23/1"},
      {"VI", cMinor, 0, "deg=61 ct=603/1"},
      {"VI", cMajor, 0, "deg=62 ct=603/1"},
      {"VII", cMinor, 0, "deg=71 ct=603/1"},
      {"VII", cMajor, 0, "deg=72 ct=603/1"},
      {"viio7", 0, 0, "deg=72 ct=A11/1"},
      {"vii/o7", 0, 0, "deg=72 ct=A21/1"},
      {"vii/o", 0, 0, "deg=72 ct=A21/1"},
      {"viio", 0, 0, "deg=72 ct=601/1"},
      {"ii/o65", 0, 0, "deg=22 ct=A21/2"},
      // Keys before the numeral.
      {"C:V", 0, 0, "t=1 key=CM deg=52 ct=603/1"},
      {"c:V", 0, 0, "t=1 key=Cm deg=52 ct=603/1"},
      {"Eb:I", 0, 0, "t=1 key=EbM deg=12 ct=603/1"},
      {"f#:iv", 0, 0, "t=1 key=F#m deg=42 ct=602/1"},
      {"Cm:V", 0, 0, "t=1 key=Cm deg=52 ct=603/1"},
      {"Cdor:i", 0, 0, "t=1 key=Cdor deg=12 ct=602/1"},
      {"C", 0, 0, "t=1 key=CM"},
      {"bb", 0, 0, "t=1 key=Bbm"},
      {"F", 0, 0, "deg=22 ct=B26/3"},
      {"b", 0, 0, ""},
      // A typed key replaces the key in effect for the modal degrees.
      {"c:VI", cMajor, 0, "t=1 key=Cm deg=61 ct=603/1"},
      // Applied chords and pivots.
      {"V/V", 0, 0, "t=2 deg=52 ct=603/1 deg2=52 ct2=3/0"},
      {"V7/ii", 0, 0, "t=2 deg=52 ct=A23/1 deg2=22 ct2=2/0"},
      {"C:V/V", 0, 0, "t=3 key=CM deg=52 ct=603/1 deg2=52 ct2=3/0"},
      {"V/", 0, 0, "t=2 deg=52 ct=603/1"},
      {"C:I=G:IV", 0, 0, "t=5 key=CM deg=12 ct=603/1 key2=GM deg2=42 ct2=603/1"},
      {"C:I=G:IV6", 0, 0, "t=13 key=CM deg=12 ct=603/1 key2=GM deg2=42 ct2=603/2"},
      {"C:I=G:ii", 0, 0, "t=13 key=CM deg=12 ct=603/1 key2=GM deg2=22 ct2=602/1"},
      {"C:I=IV", 0, 0, "t=1 key=CM deg=12 ct=603/1"},
      // A lone sign skips the figures while the numeral is being typed.
      {"b7", 0, 0, ""},
      {"#6", 0, 0, ""},
      // Options.
      {"*", 0, AllowWildcards, "deg=83 ct=60F/1"},
      {"*7*", 0, AllowWildcards, "deg=83 ct=AFF/F"},
      {"It7", 0, AllowMismatchedFigures, "deg=43 ct=505/6"},
      {"V", 0, BlankInversionWithoutFigures, "deg=52 ct=603/0"},
      {"V53", 0, BlankInversionWithoutFigures, "deg=52 ct=603/1"},
      {"V6", 0, StudentLayerOptions, "deg=52 ct=603/2"},
  };
  for (const Case& c : cases)
  {
    const Parsed p = parse(c.text, c.key, c.options);
    EXPECT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_EQ(p.message, "") << c.text;
    EXPECT_EQ(describe(p.entry), c.expected) << c.text;
  }
}

TEST(RomanNumeralParser, RejectedTextsGiveOneMessage)
{
  const Case cases[] = {
      {"Cbb:I", 0, 0, "Not a valid key: 'Cbb:I'."},
      // The message shows the symbol as normalised: the abbreviation's letter.
      {"Cbb:Ger", 0, 0, "Not a valid key: 'Cbb:J'."},
      {"H:I", 0, 0, "Not a valid roman: 'H:I'."},
      {"V/V/V", 0, 0, "Improper context for secondary."},
      {"I=IV=V", 0, 0, "Improper context for pivot."},
      {"C:V/V=G:V", 0, 0, "Improper context for secondary."},
      {"V/V", 0, NoSecondary, "Improper context for secondary."},
      {"I=V", 0, NoPivot, "Improper context for pivot."},
      {"V9", 0, 0, "Character '9' is not valid in a roman numeral."},
      {"V8", 0, 0, "Character '8' is not valid in a roman numeral."},
      {"Q", 0, 0, "Character 'Q' is not valid in a roman numeral."},
      {"*", 0, 0, "Character '*' is not valid in a roman numeral."},
      {"Vx", 0, 0, "Not a valid roman: 'Vx'."},
      {"It7", 0, 0, "Not a valid roman: 'It7'."},
      // A cadential six-four has no seventh.
      {"Cad7", 0, 0, "Not a valid roman: 'Cad7'."},
      {"Cad65", 0, StudentLayerOptions, "Not a valid roman: 'Cad65'."},
      {"cad43", 0, 0, "Not a valid roman: 'cad43'."},
      {"CV42", 0, 0, "Not a valid roman: 'CV42'."},
      // Nor another position.
      {"Cad53", 0, 0, "Not a valid roman: 'Cad53'."},
      {"Cad5", 0, StudentLayerOptions, "Not a valid roman: 'Cad5'."},
      {"cad6", 0, 0, "Not a valid roman: 'cad6'."},
      {"CV63", 0, StudentLayerOptions, "Not a valid roman: 'CV63'."},
      {"Cad4", 0, StudentLayerOptions, "Not a valid roman: 'Cad4'."},
      {"Gerx", 0, 0, "Not a valid roman: 'Grx'."},
      {"[V7]", 0, 0, "Only a German sixth stands in brackets."},
      {"[Sw43]", 0, 0, "Only a German sixth stands in brackets."},
      {"[[Ger]]", 0, 0, "Character '[' is not valid in a roman numeral."},
      {"[Ger", 0, 0, "Character '[' is not valid in a roman numeral."},
      {"C:[V7]", 0, 0, "Only a German sixth stands in brackets."},
      {"C:[Ger", 0, 0, "Character '[' is not valid in a roman numeral."},
      {"C:I=[Ger65]", 0, 0, "Character '[' is not valid in a roman numeral."},
      {"vii/ox", 0, 0, "Not a valid roman: 'vii/ox'."},
      {"III+", 0, 0, "Not a valid roman: 'III+'."},
      {"V+6", 0, 0, "Not a valid roman: 'V+6'."},
      {"iii+", 0, 0, "Not a valid roman: 'iii+'."},
      {"+V+", 0, 0, "Not a valid roman: '+V+'."},
      {"++V", 0, 0, "Not a valid roman: '++V'."},
      {"Cad+", 0, 0, "Not a valid roman: 'Cad+'."},
      {"N+", 0, 0, "Not a valid roman: 'N+'."},
      {"+It6", 0, 0, "Not a valid roman: '+It6'."},
      {"C:64", 0, 0, "Not a valid roman: '64'."},
      {"V/x", 0, 0, "Not a valid roman: 'x'."},
      {"Cbb:I=G:V", 0, 0, "Not a valid key: 'Cbb:I'."},
      // Characters outside ASCII are reported whole.
      {"V\xC3\xA9", 0, 0, "Character '\xC3\xA9' is not valid in a roman numeral."},
      {"V\x01", 0, 0, "Character '\x01' is not valid in a roman numeral."},
      // Bytes that are not UTF-8 become Latin-1 letters (0xFF is U+00FF) as
      // the text is made; the abbreviations' rewriting still applies around them.
      {"Ger\xFF\xFF\xFF\xFF", 0, 0, "Character '\xC3\xBF' is not valid in a roman numeral."},
      {"it\xC3\xA9t", 0, 0, "Character '\xC3\xA9' is not valid in a roman numeral."},
      {"\xFF/o", 0, 0, "Character '\xC3\xBF' is not valid in a roman numeral."},
  };
  for (const Case& c : cases)
  {
    const Parsed p = parse(c.text, c.key, c.options);
    EXPECT_FALSE(p.valid) << c.text;
    EXPECT_EQ(p.message, c.expected) << c.text;
  }
}

TEST(RomanNumeralParser, KeyAndRomanMessagesAreAppended)
{
  TheoryLineEntry entry;
  prim::String message("Earlier. ");
  EXPECT_FALSE(SymbolParsers::parseRomanNumeral(entry, "Vx", 0, 0, message));
  EXPECT_STREQ(message.utf8(), "Earlier. Not a valid roman: 'Vx'.");
  message = "Earlier. ";
  EXPECT_FALSE(SymbolParsers::parseRomanNumeral(entry, "V9", 0, 0, message));
  EXPECT_STREQ(message.utf8(), "Character '9' is not valid in a roman numeral.");
}

TEST(RomanNumeralParser, AnEntryIsClearedBeforeTheParse)
{
  TheoryLineEntry entry;
  entry.setPitch(12);
  entry.setText("typed");
  prim::String message;
  EXPECT_TRUE(SymbolParsers::parseRomanNumeral(entry, "", 0, 0, message));
  EXPECT_TRUE(entry.isEmpty());
  EXPECT_EQ(entry.getPitch(), -1);
  EXPECT_TRUE(entry.getText().isEmpty());
}

TEST(RomanNumeralParser, WhatAnalystsWritePrintsBackAsTyped)
{
  struct RoundTrip
  {
    const char* text;
    int key;
  };
  const RoundTrip cases[] = {
      {"V65", 0},     {"ii65", 0},      {"V43", 0},        {"viio64", 0},      {"V7/IV", 0},    {"viio6", 0},
      {"iii6", 0},    {"V42", 0},       {"I64", 0},        {"vii/o7", 0},      {"viio7", 0},    {"N6", 0},
      {"It6", 0},     {"Fr43", 0},      {"Ger65", cMinor}, {"Ger65", cMajor},  {"V/V", 0},      {"V7/ii", 0},
      {"C:V/V", 0},   {"C:I=G:IV6", 0}, {"C:I=G:IV", 0},   {"c:i=Eb:vi", 0},   {"C:bVI", 0},    {"c:VI", 0},
      {"c:#vi", 0},   {"f#:iv", 0},     {"Eb:I", 0},       {"Cdor:i", 0},      {"C:", 0},       {"ii/o65", 0},
      {"V/viio", 0},  {"C:I=G:", 0},
  };
  for (const RoundTrip& c : cases)
  {
    const Parsed p = parse(c.text, c.key);
    ASSERT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_STREQ(p.entry.getRomanNumeralText().utf8(), c.text);
  }
}

// Typed over in the key where it stands, an entry without a key of its own
// is written so that it reads back as the same chord: the mode decides
// whether the lowered third, sixth and seventh carry a flat.
TEST(RomanNumeralParser, NumeralsArePrintedBackForTheKeyInEffect)
{
  struct RoundTrip
  {
    const char* text;
    int key;
  };
  const RoundTrip cases[] = {
      {"bVI", cMajor}, {"bVI", 0},      {"bVII7", 0},     {"bIII6", cMajor}, {"VI", cMajor},
      {"VI", cMinor},  {"#vi", cMinor}, {"III7", cMinor}, {"#III", cMinor},  {"V/bVI", cMajor},
      {"V/VI", cMinor}, {"C:bVI", cMinor}, {"#vi/o7", cMinor}, {"#vi/o65", cMinor}, {"#vio7", cMinor},
      // The cadential six-four keeps its usage.
      {"Cad64", 0},    {"cad64", cMinor}, {"C:Cad64", 0},
      // A six-four whose third is not its key's: "Cad" would read as the key's.
      {"CI64", cMinor}, {"ci64", cMajor}, {"c:CI64", 0}, {"C:ci64", cMinor},
      // The Swiss sixth is written "Sw" in every key, since "Ger" reads as
      // the German sixth.
      {"Sw43", cMinor}, {"Sw65", 0},      {"Sw43", cMajor}, {"Ger65", cMinor}, {"Ger65", cMajor}, {"C:I=c:Sw43", 0},
      // The augmented triad, written with its sign before the numeral.
      {"+III", cMinor}, {"+V7", cMinor},  {"+IV6", cMajor}, {"+bVI", cMajor},
      // The minor chord on the lowered second, which the theory line writes "n".
      {"bii6", cMajor}, {"bii7", 0},      {"V/bii", 0},
      // Diminished chords on raised degrees.
      {"#ivo7", cMajor}, {"#iv/o7", cMinor}, {"#io7", cMajor}, {"#iio6", 0}, {"#vo65", cMinor},
      // Augmented sixths named by their sixth, and figures that leave a
      // seventh chord's position open.
      {"vii/o6", 0},   {"ii/o4", cMinor},
      // The major chord on the raised seventh of minor, apart from the
      // subtonic "VII".
      {"#VII", cMinor}, {"#VII7", cMinor}, {"VII", cMinor}, {"V/#VII", cMinor},
  };
  for (const RoundTrip& c : cases)
  {
    const Parsed p = parse(c.text, c.key);
    ASSERT_TRUE(p.valid) << c.text << ": " << p.message;
    const prim::String printed = p.entry.getRomanNumeralText(c.key);
    EXPECT_STREQ(printed.utf8(), c.text) << c.key;
    const Parsed again = parse(printed.utf8(), c.key);
    EXPECT_EQ(describe(again.entry), describe(p.entry)) << c.text << " " << c.key;
  }
}

// The theory line prints a diminished or half-diminished chord on any degree
// as the minor numeral of that degree with its mark: wherever that minor
// numeral reads back as its degree, so must the diminished chords, in every
// position, alone and as applied chords.
TEST(RomanNumeralParser, DiminishedChordsOnEveryDegreeReadBackAsPrinted)
{
  int checked = 0;
  for (int key : {cMajor, cMinor})
    for (int number = 1; number <= 7; ++number)
      for (int alteration = 1; alteration <= 3; ++alteration)
      {
        const int degree = makeScaleDegree(alteration, number);
        TheoryLineEntry minor;
        minor.setScaleDegree(prim::uint16(degree));
        minor.setChordType(ChordType(MinorTriad, 1, 0));
        const Parsed minorBack = parse(minor.getRomanNumeralText(key).utf8(), key);
        if (!minorBack.valid || describe(minorBack.entry) != describe(minor))
          continue;
        for (int kind : {int(DiminishedTriad), int(FullyDiminishedSeventh), int(HalfDiminishedSeventh)})
          for (int inversion = 1; inversion <= (kind == DiminishedTriad ? 3 : 4); ++inversion)
            for (bool applied : {false, true})
            {
              TheoryLineEntry entry;
              entry.setScaleDegree(prim::uint16(applied ? 0x72 : degree));
              entry.setChordType(ChordType(kind, inversion, 0));
              if (applied)
              {
                entry.setTonicization(TheoryLineEntry::Secondary);
                entry.setScaleDegree2(prim::uint16(degree));
                entry.setChordType2(ChordType(2, 0, 0));
              }
              const std::string printed = entry.getRomanNumeralText(key).utf8();
              const Parsed back = parse(printed.c_str(), key);
              EXPECT_TRUE(back.valid) << printed << ": " << back.message;
              EXPECT_EQ(describe(back.entry), describe(entry)) << printed << " in " << key;
              ++checked;
            }
      }
  EXPECT_GT(checked, 200);
}

// A key prefix read off the front of an entry: whether it reads, the key it
// names, and what is left for the numeral.
struct Prefix
{
  const char* text;
  bool valid;
  int key;
  const char* rest;
};

template <std::size_t N>
void expectKeyPrefixes(const Prefix (&cases)[N])
{
  for (const Prefix& c : cases)
  {
    std::string text = c.text;
    int key = -1;
    EXPECT_EQ(parseKeyPrefix(text, key), c.valid) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    if (c.valid)
    {
      EXPECT_EQ(text, c.rest) << c.text;
    }
  }
}

TEST(RomanNumeralParser, KeyPrefix)
{
  const int eFlatMajor = KeyCode::fromTonic(makeSpellingIndex(LetterE, Flat), KeyCode::Ionian);
  const int cDorian = KeyCode::fromTonic(makeSpellingIndex(LetterC, Natural), KeyCode::Dorian);
  const Prefix cases[] = {
      {"", true, 0, ""},         {":V", true, 0, "V"},        {"V", true, 0, "V"},
      {"#iv", true, 0, "#iv"},   {"C:V", true, cMajor, "V"},  {"c:", true, cMinor, ""},
      {"Eb:I", true, eFlatMajor, "I"}, {"Eb", true, eFlatMajor, ""}, {"Cm", true, cMinor, ""},
      {"Cm:V", true, cMinor, "V"}, {"cM:", true, cMajor, ""},  {"Cdor:i", true, cDorian, "i"},
      {"C", true, cMajor, ""},   {"F", true, 0, "F"},         {"b", true, 0, "b"},
      {"bVI", true, 0, "bVI"},   {"Cad64", true, 0, "Cad64"}, {"CI64", true, 0, "CI64"},
      {"Cbb:I", false, 0, ""},   {"C#b:I", false, 0, ""},     {"Cx:V", false, 0, ""},
  };
  expectKeyPrefixes(cases);
}

// Grading messages and key names in words spell a key "C-major" or
// "F#-minor": a student who copies that spelling in front of a numeral
// means that key.
TEST(RomanNumeralParser, KeysSpelledInWordsReadAsKeys)
{
  const int aMinor = KeyCode::fromTonic(makeSpellingIndex(LetterA, Natural), KeyCode::Aeolian);
  const int fSharpMinor = KeyCode::fromTonic(makeSpellingIndex(LetterF, Sharp), KeyCode::Aeolian);
  const int eFlatMajor = KeyCode::fromTonic(makeSpellingIndex(LetterE, Flat), KeyCode::Ionian);
  const int dDorian = KeyCode::fromTonic(makeSpellingIndex(LetterD, Natural), KeyCode::Dorian);
  const Prefix cases[] = {
      {"C-major:V7", true, cMajor, "V7"},   {"A-minor:i", true, aMinor, "i"},
      {"F#-minor:", true, fSharpMinor, ""}, {"Eb-Major:IV6", true, eFlatMajor, "IV6"},
      {"D-dorian:i", true, dDorian, "i"},   {"a-aeolian:V", true, aMinor, "V"},
      {"C-major", true, cMajor, ""},
      // Not a mode's whole name: no key, and refused before a colon.
      {"C-maj:V", false, 0, ""},            {"C-:V", false, 0, ""},
      {"C-x", true, 0, "C-x"},
  };
  expectKeyPrefixes(cases);

  // The whole entry is the one the symbols spelling gives.
  for (const char* text : {"C-major:V7", "a-minor:V/III", "C-major:I=G-major:IV", "c-minor:V/V"})
  {
    std::string shortForm = text;
    for (const char* word : {"-major", "-minor"})
      for (std::size_t at; (at = shortForm.find(word)) != std::string::npos;)
        shortForm.erase(at, 6);
    const Parsed words = parse(text, cMajor);
    const Parsed symbols = parse(shortForm.c_str(), cMajor);
    ASSERT_TRUE(words.valid) << text << ": " << words.message;
    ASSERT_TRUE(symbols.valid) << shortForm;
    EXPECT_EQ(describe(words.entry), describe(symbols.entry)) << text;
  }
}

// An applied chord written after a key names its target in that key: the
// mode-dependent numerals of the target ("III", "VI", "VII") follow the key
// typed before the chord, not the key in effect where it stands, as the
// theory line prints the applied chord that opens a new key.
TEST(RomanNumeralParser, AnAppliedChordsTargetIsReadInTheKeyItNames)
{
  const int aMinor = KeyCode::fromTonic(makeSpellingIndex(LetterA, Natural), KeyCode::Aeolian);
  const Case cases[] = {
      {"a:V7/III", cMajor, 0, "t=3 key=Am deg=52 ct=A23/1 deg2=31 ct2=3/0"},
      {"a:V/VI", cMajor, 0, "t=3 key=Am deg=52 ct=603/1 deg2=61 ct2=3/0"},
      {"a:viio7/VII", cMajor, 0, "t=3 key=Am deg=72 ct=A11/1 deg2=71 ct2=3/0"},
      {"a:V/iii", cMajor, 0, "t=3 key=Am deg=52 ct=603/1 deg2=31 ct2=2/0"},
      {"C:V/III", aMinor, 0, "t=3 key=CM deg=52 ct=603/1 deg2=32 ct2=3/0"},
      {"C:V7/vi", aMinor, 0, "t=3 key=CM deg=52 ct=A23/1 deg2=62 ct2=2/0"},
      // Without a key of its own the target is read in the key in effect.
      {"V7/III", cMajor, 0, "t=2 deg=52 ct=A23/1 deg2=32 ct2=3/0"},
      {"V7/III", aMinor, 0, "t=2 deg=52 ct=A23/1 deg2=31 ct2=3/0"},
      {"V/VI", 0, 0, "t=2 deg=52 ct=603/1 deg2=62 ct2=3/0"},
  };
  for (const Case& c : cases)
  {
    const Parsed p = parse(c.text, c.key);
    ASSERT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_EQ(describe(p.entry), c.expected) << c.text << " in " << c.key;
    // Typed over, it prints back as it was typed.
    EXPECT_STREQ(p.entry.getRomanNumeralText(c.key).utf8(), c.text) << c.key;
  }
}

TEST(RomanNumeralParser, FiguresAgainstTheStructure)
{
  struct Figures
  {
    const char* figures;
    int structureIn;
    int options;
    bool valid;
    int structure;
    int inversion;
  };
  const Figures cases[] = {
      {"7", 6, 0, false, 6, 6},     {"7", 6, AllowMismatchedFigures, true, 6, 6},
      {"753", 10, 0, true, 10, 1},  {"7", 0, 0, true, 10, 1},
      {"53", 10, 0, false, 10, 6},  {"5", 0, 0, true, 6, 1},
      {"653", 6, 0, false, 6, 7},   {"643", 10, 0, true, 10, 3},
      {"2", 0, 0, true, 10, 4},     {"642", 6, AllowMismatchedFigures, true, 6, 9},
      {"64", 10, 0, true, 10, 10},  {"64", 10, AllowMismatchedFigures, true, 10, 10},
      {"6", 10, 0, true, 10, 11},   {"6", 9, 0, true, 9, 2},      {"6", 11, AllowMismatchedFigures, true, 11, 3},
      // A search pattern leaves the position open to find any.
      {"6", 10, AllowWildcards, true, 10, 0}, {"4", 10, AllowWildcards, true, 10, 0},
      {"6", 9, AllowWildcards, true, 9, 2},
      {"6", 10, AllowMismatchedFigures, true, 10, 11}, {"63", 10, 0, false, 10, 7},
      {"4", 6, 0, false, 6, 5},     {"4", 0, 0, true, 0, 0},
      {"4", 9, AllowMismatchedFigures, true, 9, 10},
      {"7*", 6, 0, true, 10, 15},   {"5*", 10, 0, true, 6, 15},
      {"*", 6, 0, true, 6, 15},     {"", 5, 0, true, 5, 2},
      {"", 9, 0, true, 9, 2},       {"", 11, 0, true, 11, 3},
      {"", 0, 0, true, 6, 1},       {"9", 6, 0, false, 6, 0},
      {"66", 0, 0, false, 0, 0},
  };
  for (const Figures& c : cases)
  {
    int structure = c.structureIn;
    int inversion = 0;
    EXPECT_EQ(parseFigures(c.figures, c.options, structure, inversion), c.valid) << c.figures << " on " << c.structureIn;
    EXPECT_EQ(structure, c.structure) << c.figures << " on " << c.structureIn;
    EXPECT_EQ(inversion, c.inversion) << c.figures << " on " << c.structureIn;
  }
}

TEST(RomanNumeralParser, TrailingFiguresAndWrittenOutAbbreviations)
{
  struct Split
  {
    const char* text;
    const char* front;
    const char* figures;
  };
  const Split cases[] = {{"V65", "V", "65"}, {"V", "V", ""}, {"V*", "V*", ""},
                         {"*7*", "*", "7*"}, {"65", "", "65"}, {"I6x", "I6x", ""}};
  for (const Split& c : cases)
  {
    std::string text = c.text;
    std::string figures = "old";
    splitTrailingFigures(text, figures);
    EXPECT_EQ(text, c.front) << c.text;
    EXPECT_EQ(figures, c.figures) << c.text;
  }
  EXPECT_EQ(expandRomanAbbreviations("JKLZ|x"), "GrFrItSw/ox");
}

// The signs and stacked figures of printed analyses, typed as they are
// printed, read as the same chord as the parser's own spelling; a sign in the
// wrong place is still refused, and a different inversion stays different.
TEST(RomanNumeralParser, PrintedSignsAndSlashedFiguresReadAsTheSameChord)
{
  const struct
  {
    const char* written;
    const char* own;
    int key;
  } same[] = {
      {"V6/5", "V65", cMajor},
      {"V4/3/V", "V43/V", cMajor},
      {"V4/2", "V42", cMajor},
      {"I6/4", "I64", cMajor},
      {"Cad 6/4", "Cad64", cMajor},
      {"ii6/5", "ii65", cMinor},
      {"vii\u00f87", "vii/o7", cMajor},
      {"vii\u00d84/3/V", "vii/o43/V", cMajor},
      {"ii\u23006/5", "ii/o65", cMinor},
      {"vii\u22057", "vii/o7", cMajor},
      {"vii\u2205\u2074\u2083/V", "vii/o43/V", cMajor},
      {"vii/\u00b07", "vii/o7", cMajor},
      {"vii\u00b07", "viio7", cMinor},
      {"vii\u00ba7/V", "viio7/V", cMajor},
      {"ii\u00b06", "iio6", cMinor},
      {"It+6", "It6", cMinor},
      {"Fr+6", "Fr43", cMinor},
      {"Ger+6", "Ger65", cMajor},
      {"gr+6", "Ger65", cMinor},
      {"[Ger+6]", "[Ger65]", cMajor},
      {"It\u207a\u2076", "It6", cMinor},
      {"Ger\u207a\u2076", "Ger65", cMajor},
      {"Fr\u207a\u2076", "Fr43", cMajor},
      {"C:V6/5/V", "C:V65/V", 0},
      // Figures pasted as superscripts and subscripts.
      {"V\u2076\u2085", "V65", cMajor},
      {"V\u2074\u2083/V", "V43/V", cMajor},
      {"V\u2074\u2082", "V42", cMajor},
      {"I\u2076\u2084", "I64", cMajor},
      {"vii\u00b0\u2077", "viio7", cMinor},
      {"vii\u00f8\u2076\u2085", "vii/o65", cMajor},
      {"IV\u2076", "IV6", cMajor},
      {"Cad\u2076\u2084", "Cad64", cMajor},
      {"V\u2077/IV", "V7/IV", cMajor},
      // The music flat and sharp signs, and the sharp that raises the
      // seventh of a minor key.
      {"\u266dVI", "bVI", cMajor},
      {"\u266dII6", "N6", cMinor},
      {"\u266fiv\u00b07", "#ivo7", cMajor},
      {"\u266fiv\u00f865/V", "#iv/o65/V", cMajor},
      {"B\u266d:V7", "Bb:V7", 0},
      {"f\u266f:i=A:vi", "f#:i=A:vi", 0},
      {"#viio7", "viio7", cMinor},
      {"#vii\u00f843", "vii/o43", cMinor},
      {"#vii6", "vii6", cMinor},
      {"viio7/\u266fiv", "viio7/#iv", cMajor},
  };
  for (const auto& c : same)
  {
    const Parsed written = parse(c.written, c.key), own = parse(c.own, c.key);
    EXPECT_TRUE(written.valid) << c.written << ": " << written.message;
    EXPECT_TRUE(own.valid) << c.own;
    EXPECT_EQ(describe(written.entry), describe(own.entry)) << c.written;
  }

  const Case refused[] = {
      {"It+64", 0, 0, "Not a valid roman: 'It+64'."},
      {"It\u207a\u2076\u2084", 0, 0, "Not a valid roman: 'It+64'."},
      {"V\u207a", 0, 0, "Not a valid roman: 'V+'."},
      {"V6/5/V/V", 0, 0, "Improper context for secondary."},
      {"V6//5", 0, 0, "Improper context for secondary."},
      {"\u00f8", 0, 0, "Not a valid roman: '/o'."},
  };
  for (const Case& c : refused)
  {
    const Parsed p = parse(c.text, c.key, c.options);
    EXPECT_FALSE(p.valid) << c.text;
    EXPECT_EQ(p.message, c.expected) << c.text;
  }
  EXPECT_NE(describe(parse("V6/4", cMajor).entry), describe(parse("V", cMajor).entry));
}

// What analysts type besides the printed forms: an applied chord said in
// words, a zero for the diminished circle, and the cadential label written
// as a word in a key, whose tonic gives the six-four its quality.
TEST(RomanNumeralParser, AnalystsSpellingsReadAsTheChordTheyMean)
{
  const struct
  {
    const char* written;
    const char* own;
    int key;
  } same[] = {
      {"V of V", "V/V", cMajor},
      {"V7 OF IV", "V7/IV", cMajor},
      {"viio7 of V", "viio7/V", cMajor},
      {"vii07", "viio7", cMajor},
      {"vii0", "viio", cMajor},
      {"ii06", "iio6", cMinor},
      {"vii065", "viio65", cMinor},
      {"vii07/V", "viio7/V", cMajor},
      {"V/vii0", "V/viio", cMajor},
      {"C:vii0=a:ii0", "C:viio=a:iio", 0},
  };
  for (const auto& c : same)
  {
    const Parsed written = parse(c.written, c.key), own = parse(c.own, c.key);
    EXPECT_TRUE(written.valid) << c.written << ": " << written.message;
    EXPECT_TRUE(own.valid) << c.own;
    EXPECT_EQ(describe(written.entry), describe(own.entry)) << c.written;
  }

  const Case cadential[] = {
      {"Cad64", cMinor, 0, "deg=12 ct=602/3 use=1"},
      {"Cad 6/4", cMinor, 0, "deg=12 ct=602/3 use=1"},
      {"Cad", cMinor, 0, "deg=12 ct=602/3 use=1"},
      {"cad64", cMajor, 0, "deg=12 ct=603/3 use=1"},
      {"Cdor:Cad", cMajor, 0, "t=1 key=Cdor deg=12 ct=602/3 use=1"},
      {"a:Cad64", cMajor, 0, "t=1 key=Am deg=12 ct=602/3 use=1"},
      // Without a key the letter's case tells, and the numeral forms say
      // the quality themselves.
      {"Cad64", 0, 0, "deg=12 ct=603/3 use=1"},
      {"cad64", 0, 0, "deg=12 ct=602/3 use=1"},
      {"CI64", cMinor, 0, "deg=12 ct=603/3 use=1"},
      {"cv64", cMajor, 0, "deg=12 ct=602/3 use=1"},
  };
  for (const Case& c : cadential)
  {
    const Parsed p = parse(c.text, c.key, c.options);
    EXPECT_TRUE(p.valid) << c.text << ": " << p.message;
    EXPECT_EQ(describe(p.entry), c.expected) << c.text;
  }

  const Case refused[] = {
      {"Vof V", 0, 0, "Not a valid roman: 'VofV'."},
      {"V ofV", 0, 0, "Not a valid roman: 'VofV'."},
      {"V of V of V", 0, 0, "Improper context for secondary."},
      {"V0", 0, 0, "Character '0' is not valid in a roman numeral."},
      {"vii08", 0, 0, "Character '0' is not valid in a roman numeral."},
      {"vii00", 0, 0, "Character '0' is not valid in a roman numeral."},
  };
  for (const Case& c : refused)
  {
    const Parsed p = parse(c.text, c.key, c.options);
    EXPECT_FALSE(p.valid) << c.text;
    EXPECT_EQ(p.message, c.expected) << c.text;
  }
}

// A long text of valid characters is read without trouble and refused
// with the numeral written out in the message.
TEST(RomanNumeralParser, VeryLongTextIsRefusedWhole)
{
  const std::string numeral(100000, 'I');
  const Parsed p = parse((numeral + "=" + numeral + "/V").c_str());
  EXPECT_FALSE(p.valid);
  EXPECT_EQ(p.message, "Not a valid roman: '" + numeral + "'.");
}
} // namespace
