/*
 * Feeds short strings to the text parsers and compares the integer codes they return, mostly
 * through tables of input and expected result. Unreadable text gives 0 for keys and modes, 15 for
 * interval qualities, and -1 for tonics, letters, accidentals and digits, where 0 is already a
 * real code. The last test checks how degree and chord codes are packed and which modes lower a
 * third, sixth or seventh.
 */
#include "theory/SymbolText.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"

#include <gtest/gtest.h>

namespace
{
using namespace menc;

int key(int letter, int accidental, int mode)
{
  return KeyCode::fromTonic(makeSpellingIndex(letter, accidental), mode);
}

// Without mode text the case of the tonic letter picks major or minor; mode text overrides it, so
// cM is major and Cm minor.
TEST(SymbolText, KeyTexts)
{
  const struct
  {
    const char* text;
    int key;
  } cases[] = {
      {"C", key(LetterC, Natural, 1)},
      {"c", key(LetterC, Natural, 6)},
      {"Bb", key(LetterB, Flat, 1)},
      {"bb", key(LetterB, Flat, 6)},
      {"f#", key(LetterF, Sharp, 6)},
      {"CMajor", 24},
      {"CMinor", 101},
      {"Cm", key(LetterC, Natural, 6)},
      {"cM", key(LetterC, Natural, 1)},
      {"D-dorian", key(LetterD, Natural, 2)},
      {"a-AEOLIAN", key(LetterA, Natural, 6)},
      {"G-ionian", key(LetterG, Natural, 1)},
      {"Emix", key(LetterE, Natural, 5)},
      {"", 0},
      {"H", 0},
      {"C-", 0},
      {"C-dor", 0}, // after '-' only whole names
      {"Cx", 0},
      {"Cbb", 0},
      {"b#", 0}, // B sharp minor needs more than seven sharps
      {"*", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseKeyText(c.text), c.key) << c.text;
}

TEST(SymbolText, ModesTonicsLettersAndAccidentals)
{
  // M is 1 and m is 6, while MIX shows that longer text may ignore case. aeolian and ionian give 0
  // here although parseKeyText takes them after a dash.
  const struct
  {
    const char* text;
    int mode;
  } modes[] = {{"M", 1},  {"m", 6},   {"ma", 1},   {"mi", 6},       {"MIX", 5},     {"l", 4},  {"lo", 7},
               {"d", 2},  {"phr", 3}, {"", 0},     {"aeolian", 0},  {"ionian", 0},  {"x", 0},  {"majors", 0}};
  for (const auto& c : modes)
    EXPECT_EQ(parseMode(c.text), c.mode) << c.text;

  // The index is letter * 8 + accidental: Bb is 6 * 8 + 1 = 49, the star 7 * 8 + 7 = 63.
  const struct
  {
    const char* text;
    int spelling;
  } tonics[] = {{"C", 2},  {"Bb", 49},   {"f#", 27},  {"CSharp", 3}, {"ebb", 16}, {"Cn", 2}, {"*", 63},
                {"", -1},  {"H", -1},    {"C*", -1},  {"Cx", -1},    {"CS", -1},  {"é", -1}};
  for (const auto& c : tonics)
    EXPECT_EQ(parseTonic(c.text), c.spelling) << c.text;

  const struct
  {
    const char* text;
    int value;
  } accidentals[] = {{"s", 3},  {"#", 3},  {"SHARP", 3}, {"f", 1},       {"b", 1},  {"flat", 1},
                     {"n", 2},  {"Natural", 2}, {"ss", 4}, {"##", 4}, {"doublesharp", 4}, {"ff", 0},
                     {"bb", 0}, {"DoubleFlat", 0}, {"*", 7}, {"S", -1}, {"N", -1},  {"B", -1}, {"", -1}};
  for (const auto& c : accidentals)
    EXPECT_EQ(parseAccidental(c.text), c.value) << c.text;

  EXPECT_EQ(parseLetter("c"), 0);
  EXPECT_EQ(parseLetter("B"), 6);
  EXPECT_EQ(parseLetter("*"), 7);
  EXPECT_EQ(parseLetter("H"), -1);
  EXPECT_EQ(parseLetter("CC"), -1);
  EXPECT_EQ(parseDigit("7"), 7);
  EXPECT_EQ(parseDigit("10"), -1);
  EXPECT_EQ(parseDigit(""), -1);
}

TEST(SymbolText, IntervalQualitiesAndNumbers)
{
  // Each repeated sign moves one step outward, down from 4 to 0 or up from 8 to 12; a sixth sign
  // or a mix such as od gives 15.
  const struct
  {
    const char* text;
    int quality;
  } qualities[] = {{"p", 6},     {"P", 6},      {"M", 7},     {"m", 5},    {"o", 4},     {"D", 4},
                   {"+", 8},     {"a", 8},      {"oo", 3},    {"dD", 3},   {"++", 9},    {"AA", 9},
                   {"ooo", 2},   {"aaa", 10},   {"oooo", 1},  {"++++", 11}, {"ddddd", 0}, {"+++++", 12},
                   {"oooooo", 15}, {"od", 15},  {"+A", 15},   {"mm", 15},  {"", 15},     {"X", 15}};
  for (const auto& c : qualities)
    EXPECT_EQ(parseIntervalQuality(c.text), c.quality) << c.text;

  EXPECT_TRUE(isIntervalQualityCompatible(6, 8));
  EXPECT_FALSE(isIntervalQualityCompatible(6, 3));
  EXPECT_TRUE(isIntervalQualityCompatible(5, 7));
  EXPECT_FALSE(isIntervalQualityCompatible(7, 4));
  EXPECT_TRUE(isIntervalQualityCompatible(4, 1));
  EXPECT_TRUE(isIntervalQualityCompatible(11, 5));
  // With double accidentals at most, a fivefold diminished fifth exists (B double sharp up to F
  // double flat) but no such fourth; for fivefold augmented it is the reverse.
  EXPECT_TRUE(isIntervalQualityCompatible(0, 5));
  EXPECT_FALSE(isIntervalQualityCompatible(0, 4));
  EXPECT_TRUE(isIntervalQualityCompatible(12, 4));
  EXPECT_FALSE(isIntervalQualityCompatible(12, 5));
  EXPECT_TRUE(isIntervalQualityCompatible(7, 0));
  EXPECT_TRUE(isIntervalQualityCompatible(15, 5));
  EXPECT_FALSE(isIntervalQualityCompatible(13, 5));

  // Numbers above 8 fold into 2 to 8: for 15, (15 - 2) % 7 + 2 = 8 and (15 - 2) / 7 = 1 octave.
  const struct
  {
    int n, simple, octaves;
  } numbers[] = {{1, 1, 0},  {7, 7, 0},  {8, 8, 0},  {9, 2, 1},  {10, 3, 1}, {15, 8, 1},
                 {16, 2, 2}, {22, 8, 2}, {100, 2, 14}, {0, 0, 0}};
  for (const auto& c : numbers)
  {
    EXPECT_EQ(intervalSimpleNumber(c.n), c.simple) << c.n;
    EXPECT_EQ(intervalOctaves(c.n), c.octaves) << c.n;
  }
}

TEST(SymbolText, CodesBuiltByTheParsers)
{
  EXPECT_EQ(makeScaleDegree(2, 5), 0x52);
  EXPECT_EQ(makeScaleDegree(1, 6), 0x61);
  EXPECT_EQ(makeScaleDegree(3, 0), 0x03);
  // The second argument takes the lowest digit and the third the middle one.
  EXPECT_EQ(makeChordKind(10, 3, 2), 0xA23);
  EXPECT_EQ(makeChordKind(11, 7, 1), 0xB17);
  EXPECT_TRUE(modeHasLoweredThird(2) && !modeHasLoweredThird(5));
  EXPECT_TRUE(modeHasLoweredSixth(3) && !modeHasLoweredSixth(2));
  EXPECT_TRUE(modeHasLoweredSeventh(5) && !modeHasLoweredSeventh(4));
}
} // namespace
