/*
 * Checks the text made from accidentals, spellings, notes and keys under the different style
 * numbers. Style 2 writes symbols, style 4 writes words, and other styles fall back to plain
 * letters. Note names build on the spelling text and add the octave; key names join a tonic and a
 * mode. Values with nothing to show give empty text, while wildcards give a star.
 */
#include "primitives/String.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"

#include <gtest/gtest.h>

using namespace menc;

TEST(PitchText, AccidentalNames)
{
  struct Case
  {
    int accidental, style;
    const char* text;
  };
  // Naturals stay silent unless the 0x40 bit is set: 0x42 gives "n" and 0x44 gives "Natural".
  // Accidental 7 is the wildcard, and other values outside 0 to 4 give nothing.
  const Case cases[] = {
      {0, 2, "bb"},     {1, 2, "b"},         {2, 2, ""},     {3, 2, "#"},         {4, 2, "##"},
      {0, 4, "DoubleFlat"}, {1, 4, "Flat"},  {2, 4, ""},     {3, 4, "Sharp"},     {4, 4, "DoubleSharp"},
      {0, 1, "ff"},     {1, 1, "f"},         {2, 1, ""},     {3, 0, "s"},         {4, 7, "ss"},
      {2, 0x42, "n"},   {2, 0x44, "Natural"}, {2, 0x41, "n"}, {3, 0x24, "Sharp"}, {7, 2, "*"},
      {7, 4, "*"},      {5, 2, ""},          {6, 4, ""},     {-1, 2, ""},         {8, 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(accidentalName(c.accidental, c.style), c.text) << c.accidental << " style " << c.style;
}

TEST(PitchText, SpellingsAndNotes)
{
  EXPECT_EQ(Note::spellingToString(2, 1), "C");
  EXPECT_EQ(Note::spellingToString(2, 2), "C");
  EXPECT_EQ(Note::spellingToString(2, 4), "C");
  EXPECT_EQ(Note::spellingToString(2, 0x44), "CNatural");
  EXPECT_EQ(Note::spellingToString(49, 2), "Bb");
  EXPECT_EQ(Note::spellingToString(49, 4), "BFlat");
  EXPECT_EQ(Note::spellingToString(-1, 2), "");
  EXPECT_EQ(Note::spellingToString(63, 4), "*");

  EXPECT_EQ(Note::toString(Note(LetterF, Sharp, 4), 2), "F#4");
  EXPECT_EQ(Note::toString(Note(LetterE, Flat, 3), 2), "Eb3");
  EXPECT_EQ(Note::toString(Note(LetterC, Sharp, 5), 1), "Cs5");
  EXPECT_EQ(Note::toString(Note(LetterE, Natural, 4), 1), "E4");
  EXPECT_EQ(Note::toString(Note(LetterB, Flat, 3), 4), "BFlat3");
  // Spelling -1 alone printed nothing above, but stored in a note it becomes letter 15 with
  // accidental 7, and that prints as a star.
  EXPECT_EQ(Note::toString(Note(-1, 4), 1), "*4");
  EXPECT_EQ(Note::toString(Note(LetterC, Natural, -1), 2), "C-1");
  EXPECT_EQ(Note::toString(Note(LetterC, Natural, 12), 2), "C12");
  EXPECT_EQ(Note::toString(Note::rest(), 2), "R");
  // The default note is valid, yet it must not print as a C double flat.
  EXPECT_EQ(Note::toString(Note(), 2), "");
  EXPECT_EQ(Note::toString(Note::invalid(), 2), "");
  EXPECT_EQ(Note::toString(Note::fromWord(0x0000FFFEu), 2), ""); // fields but no valid bit
}

TEST(PitchText, KeyNames)
{
  struct Case
  {
    int code, style;
    const char* text;
  };
  const int fSharpMinor = KeyCode::fromTonic(27, KeyCode::Aeolian);
  // In style 2 the case of the tonic tells minor from major, so neither needs a suffix; the other
  // modes keep a capital and add a short name.
  const Case cases[] = {
      {fSharpMinor, 2, "f#"},
      {fSharpMinor, 1, "F#m"},
      {fSharpMinor, 4, "F#-minor"},
      {fSharpMinor, 0x14, "F#m"}, // the style is compared whole
      {KeyCode::make(8, 1), 2, "C"},
      {KeyCode::make(8, 1), 0, "CM"},
      {KeyCode::make(8, 1), 4, "C-major"},
      {KeyCode::make(5, 1), 4, "Eb-major"},
      {KeyCode::make(8, 6), 2, "a"},
      {KeyCode::make(2, 6), 2, "eb"},
      {KeyCode::make(8, 2), 2, "Ddor"},
      {KeyCode::make(8, 2), 1, "Ddor"},
      {KeyCode::make(8, 2), 4, "D-dorian"},
      {KeyCode::make(8, 5), 2, "Gmix"},
      {KeyCode::make(8, 7), 4, "B-locrian"},
      {KeyCode::AnyKey, 2, "**"},
      {KeyCode::AnyKey, 4, "*-*"},
      {0, 2, ""},
      {0, 4, ""},
      {KeyCode::make(8, 0), 4, ""}, // no mode: no tonic either
      {KeyCode::make(0, 1), 4, ""},
      {-1, 4, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyCode::toString(c.code, c.style), c.text) << c.code << " style " << c.style;

  // Given a tonic directly, mode 0 shows a question mark, whereas toString has no tonic for such a
  // code and returns empty text. Mode 9 has no name, but the hyphen of style 4 is still written.
  EXPECT_EQ(KeyCode::formatName(2, 0, 2), "C?");
  EXPECT_EQ(KeyCode::formatName(2, 0, 4), "C-?");
  EXPECT_EQ(KeyCode::formatName(-1, 1, 4), "");
  EXPECT_EQ(KeyCode::formatName(2, 9, 4), "C-");
  EXPECT_EQ(KeyCode::modeName(6, 4), "minor");
  // Unlike toString, modeName still finds the long form when 0x10 is added to style 4.
  EXPECT_EQ(KeyCode::modeName(6, 0x14), "minor");
  EXPECT_EQ(KeyCode::modeName(3, 2), "phr");
  EXPECT_EQ(KeyCode::modeName(8, 1), "*");
  EXPECT_EQ(KeyCode::modeName(0, 4), "");
  EXPECT_EQ(KeyCode::modeName(-3, 4), "");
}
