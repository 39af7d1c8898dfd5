/*
 * Checks how qualities, interval numbers and whole intervals become words, symbols or letters, and
 * how typed roman numeral text is normalized and its characters classified. Most tests are tables
 * of input and expected text run through one loop, with the input or expected text added to the
 * failure message to identify the row. Results are compared as UTF-8. Values outside a table have
 * to give an empty text, or drop out of a longer one, so each group of rows includes some of them.
 */
#include "tonal/Note.h"
#include "tonal/TheoryText.h"

#include <gtest/gtest.h>

using namespace menc;

namespace
{
std::string str(const prim::String& s) { return s.utf8(); }
} // namespace

TEST(TheoryText, LetterAndQualityTables)
{
  // Index 7 is still a valid entry and gives the star; the indices on either side of 0 to 7 give
  // an empty text.
  EXPECT_EQ(str(letterName(0)), "C");
  EXPECT_EQ(str(letterName(6)), "B");
  EXPECT_EQ(str(letterName(7)), "*");
  for (int bad : {-1, 8, 1000})
    EXPECT_EQ(str(letterName(bad)), "") << bad;

  struct Case
  {
    int quality, style;
    const char* text;
  };
  // Codes 0 and 8 are gaps that give an empty text although 15 has one again, so a range check
  // alone does not describe the valid codes.
  const Case chordQualities[] = {
      {1, WordsStyle, "diminished"}, {1, SymbolsStyle, "o"}, {1, LettersStyle, "d"},
      {4, WordsStyle, "augmented"},  {4, SymbolsStyle, "+"}, {4, LettersStyle, "A"},
      {5, SymbolsStyle, "L"},        {6, WordsStyle, "French"}, {7, LettersStyle, "Z"},
      {15, WordsStyle, "*"},         {3, 0x84, "major"},     // extras do not change the form
      {3, 1, "M"},                   {0, WordsStyle, ""},    {8, SymbolsStyle, ""},
      {-3, LettersStyle, ""},
  };
  for (const auto& c : chordQualities)
    EXPECT_EQ(str(chordQualityText(c.quality, c.style)), c.text) << c.quality << " style " << c.style;

  // Interval qualities use a different scale from chord qualities: 4 is diminished here but
  // augmented above. The scale is centred on 6, perfect, and runs from 0, five times diminished,
  // to 12, five times augmented.
  const Case intervalQualities[] = {
      {0, WordsStyle, "quintuply-diminished"}, {0, SymbolsStyle, "ooooo"}, {3, LettersStyle, "dd"},
      {4, SymbolsStyle, "o"},                  {6, LettersStyle, "P"},     {9, WordsStyle, "doubly-augmented"},
      {12, LettersStyle, "AAAAA"},             {13, WordsStyle, ""},       {15, SymbolsStyle, ""},
      {-1, SymbolsStyle, ""},
  };
  for (const auto& c : intervalQualities)
    EXPECT_EQ(str(intervalQualityText(c.quality, c.style)), c.text) << c.quality << " style " << c.style;

  // Words exist for 1 to 8 only, so 9 gives nothing in words, whereas the other styles write the
  // number itself, even 13.
  EXPECT_EQ(str(intervalNumberText(1, WordsStyle)), "unison");
  EXPECT_EQ(str(intervalNumberText(8, WordsStyle)), "octave");
  EXPECT_EQ(str(intervalNumberText(9, WordsStyle)), "");
  EXPECT_EQ(str(intervalNumberText(-2, WordsStyle)), "");
  EXPECT_EQ(str(intervalNumberText(0, LettersStyle)), "");
  EXPECT_EQ(str(intervalNumberText(6, SymbolsStyle)), "6");
  EXPECT_EQ(str(intervalNumberText(13, LettersStyle)), "13");
}

TEST(TheoryText, IntervalText)
{
  struct Case
  {
    Interval interval;
    int style;
    const char* text;
  };
  // Letters and symbols fold the octaves into the number, 3 + 7 = 10 for M10 and 8 + 7 = 15 for
  // P15, while words put "compound" in front. A plain code is quality times 16 plus number, so
  // 0x65 is quality 6 and number 5, and a negative code points down. The words style keeps its
  // joining space when a part is empty, hence "major " and " ".
  const Case cases[] = {
      {Interval(7, 3, 1, true), WordsStyle, "compound major third"},
      {Interval(7, 3, 1, true), LettersStyle, "M10"},
      {Interval(7, 3, 1, true), SymbolsStyle, "M10"},
      {Interval(0x65), SymbolsStyle | ShowDirection, "P5+"},
      {Interval(-0x65), WordsStyle | ShowDirection, "perfect fifth down"},
      {Interval(0x65), WordsStyle | ShowDirection, "perfect fifth up"},
      {Interval(-0x76), LettersStyle | ShowDirection, "M6-"},
      {Interval(6, 8, 1, true), LettersStyle, "P15"},
      {Interval(6, 8, 1, true), WordsStyle, "compound perfect octave"},
      {Interval(9, 4, 0, true), SymbolsStyle, "++4"},
      {Interval(3, 5, 2, false), WordsStyle, "compound doubly-diminished fifth"},
      // Parts outside the tables are left out, never read beyond them.
      {Interval(13, 3, 0, true), LettersStyle, "3"},
      {Interval(7, 9, 0, true), LettersStyle, "M"},
      {Interval(7, 9, 0, true), WordsStyle, "major "},
      {Interval(0), WordsStyle, " "}, // the unset interval: two empty parts
      {Interval(0), LettersStyle, ""},
      {Interval(), WordsStyle, ""}, // not valid
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(intervalToText(c.interval, c.style)), c.text) << c.text;
}

TEST(TheoryText, NormalizeRomanText)
{
  struct Case
  {
    const char* typed;
    const char* normal;
  };
  // Abbreviations match in either case, but the slash is folded into a bar only before a small o,
  // so vii/O7 stays as typed. Adjacent abbreviations are each replaced: Gerger gives JJ.
  const Case cases[] = {
      {"Ger65", "J65"}, {"GER7", "J7"},    {"Gr", "J"},       {"ge6", "J6"},       {"Fr43", "K43"},
      {"It6", "L6"},    {"iT", "L"},       {"Sw", "Z"},       {"vii/o7", "vii|7"}, {"vii/O7", "vii/O7"},
      {"C:V7", "C:V7"}, {"Gerger", "JJ"}, {"", ""},
  };
  for (const auto& c : cases)
  {
    // The text is rewritten in place, so each row needs its own copy.
    prim::String text(c.typed);
    normalizeRomanText(text);
    EXPECT_EQ(str(text), c.normal) << c.typed;
  }
}

// A text of two million characters full of abbreviations is rewritten in
// one pass, not copied once for every abbreviation in it (which took
// minutes).
TEST(TheoryText, LongRomanTextIsRewrittenInOnePass)
{
  std::string typed, normal;
  for (int i = 0; i < 300000; i++)
  {
    // Each block of seven characters holds three replacements, Ger to J, /o to | and It to L, so
    // 2.1 million characters shrink to 900,000.
    typed += "Ger/oIt";
    normal += "J|L";
  }
  prim::String text(typed.c_str());
  normalizeRomanText(text);
  EXPECT_EQ(str(text), normal);
}

// The second argument admits the star and changes nothing else tested here. The value 0x100 + 'C'
// has the low byte of a valid letter, so a lookup that narrows its argument to a byte would
// wrongly accept it.
TEST(TheoryText, RomanNumeralCharacters)
{
  for (char c : std::string("/=CcHhxX#:bIiVvNJKLZad+o|-765432"))
    EXPECT_TRUE(isRomanNumeralCharacter(c, false)) << c;
  for (char c : std::string("*Qq8910 .\t"))
    EXPECT_FALSE(isRomanNumeralCharacter(c, false)) << c;
  EXPECT_TRUE(isRomanNumeralCharacter('*', true));
  EXPECT_TRUE(isFigureCharacter('*', true));
  EXPECT_FALSE(isFigureCharacter('*', false));
  EXPECT_TRUE(isQualityCharacter('|', false));
  EXPECT_FALSE(isNumeralCharacter('o', false));
  // Characters beyond one byte, the terminator and negative values are no members.
  for (int c : {0, -1, 0x100 + 'C', 0x2160 /* roman numeral one */, 0x10FFFF})
    EXPECT_FALSE(isRomanNumeralCharacter(c, true)) << c;
}
