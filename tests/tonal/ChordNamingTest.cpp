/*
 * Compares three ways of turning a chord into text: a full English name, the inversion alone in
 * words or figures, and a compact label of quality, figures and missing members. The tests walk
 * tables of chord kind, inversion code and, where it matters, a mask of absent members. The
 * builders treat odd inversion codes differently, so the tables hold those cases beside the usual
 * ones. A chord of kind 0 gives empty text in all three.
 */
#include "tonal/ChordNaming.h"
#include "tonal/TheoryText.h"

#include <gtest/gtest.h>

using namespace menc;

namespace
{
std::string str(const prim::String& s) { return s.utf8(); }
// Bits of the missing-members mask, combined with |; a label prints them as 1, 3, 5 and 7, so Root
// | Fifth becomes ~15.
const int Root = 1, Third = 2, Fifth = 4, Seventh = 8;
} // namespace

TEST(ChordNaming, Names)
{
  struct Case
  {
    int kind, inversion, missing;
    const char* name;
  };
  // Inversion codes count from 1 for root position, and 15 prints as a figure with a star. Code 0
  // still reads as root position for a triad, but a seventh chord then gets no inversion phrase.
  const Case cases[] = {
      {0x603, 2, Fifth, "major triad in first inversion without a fifth"},
      {0xA23, 1, 0, "major/minor seventh in root position"},
      {0x915, 1, Root, "augmented sixth without a root"},
      {0x603, 1, Root | Fifth, "major triad in root position without a root and fifth"},
      {0xA22, 4, Third | Seventh, "minor seventh in third inversion without a third and seventh"},
      {0xA21, 3, 0, "half-diminished seventh in second inversion"},
      {0xA11, 2, 0, "diminished seventh in first inversion"},
      {0xA33, 1, 0, "major seventh in root position"},
      {0xA32, 1, 0, "minor/major seventh in root position"},
      {0xA34, 1, 0, "augmented/major seventh in root position"},
      {0xB26, 1, 0, "augmented sixth"},
      {0xB17, 2, 0, "augmented sixth"},
      // The three-note Italian sixth takes the triad row and has no inversion name.
      {0x505, 1, 0, "Italian triad"},
      // A three-note chord with inversion 4 is in root position by name.
      {0x602, 4, 0, "minor triad in root position"},
      {0x603, 15, 0, "major triad in 5*"},
      {0xA23, 15, 0, "major/minor seventh in 7*"},
      {0xA23, 0, 0, "major/minor seventh"},
      {0x601, 0, Root | Third | Fifth | Seventh,
       "diminished triad in root position without a root and third and fifth and seventh"},
      {0, 1, Fifth, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chordName(ChordType(c.kind, c.inversion, c.missing))), c.name) << c.name;
  EXPECT_EQ(str(chordQualityName(ChordType(0x604, 3, 0))), "augmented triad");
  EXPECT_EQ(str(chordQualityName(ChordType())), "");
}

TEST(ChordNaming, InversionNames)
{
  struct Case
  {
    int kind, inversion;
    const char* words;
    const char* figures;
  };
  // Figures stay empty for a triad in root position, while a seventh chord shows 7 there.
  // Augmented sixths have neither words nor figures here, though the compact label of 0x505 does
  // carry a 6.
  const Case cases[] = {
      {0x603, 1, "root position", ""}, {0x603, 2, "first inversion", "6"}, {0x603, 3, "second inversion", "64"},
      {0x603, 4, "root position", ""}, {0x603, 15, "5*", "5*"},            {0xA23, 1, "root position", "7"},
      {0xA23, 2, "first inversion", "65"}, {0xA23, 3, "second inversion", "43"},
      {0xA23, 4, "third inversion", "42"}, {0xA23, 15, "7*", "7*"},        {0xA23, 5, "", ""},
      {0x505, 2, "", ""},              {0x915, 3, "", ""},                 {0, 2, "", ""},
  };
  for (const auto& c : cases)
  {
    const ChordType chord(c.kind, c.inversion, 0);
    EXPECT_EQ(str(inversionName(chord, WordsStyle)), c.words) << std::hex << c.kind << " " << c.inversion;
    // An added flag still gives words here; getQualityText is stricter and wants exactly
    // WordsStyle for its full wording.
    EXPECT_EQ(str(inversionName(chord, WordsStyle | ShowMissingMembers)), c.words);
    EXPECT_EQ(str(inversionName(chord, LettersStyle)), c.figures) << std::hex << c.kind << " " << c.inversion;
    EXPECT_EQ(str(inversionName(chord, SymbolsStyle)), c.figures);
  }
}

TEST(ChordNaming, CompactLabels)
{
  struct Case
  {
    int kind, inversion, missing, style;
    const char* label;
  };
  const int dump = LettersStyle | 1 | ShowMissingMembers; // 129, as the sonority dump asks
  // The first row reads as quality Mm, figures 65 for inversion 2, then ~5 for the missing fifth;
  // without ShowMissingMembers the part from the tilde on is dropped.
  const Case cases[] = {
      {0xA23, 2, Fifth, dump, "Mm65~5"},
      {0x602, 3, 0, dump, "m64"},
      {0x603, 1, 0, dump, "M"},
      {0x603, 1, Root | Fifth, dump, "M~15"},
      {0x603, 1, Root | Fifth, LettersStyle, "M"},
      {0xA11, 4, Third | Seventh, dump, "dd42~37"},
      {0x601, 4, 0, dump, "d42"}, // a triad with inversion 4 still carries 42
      {0xA21, 3, 0, SymbolsStyle, "om43"},
      {0x604, 2, 0, WordsStyle, "augmented6"},
      {0x505, 2, 0, dump, "L6"},
      {0xB26, 1, 0, dump, "Km"},
      {0x6FF, 15, 0, dump, "*"},
      {0, 2, Root, dump, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chordInversionText(ChordType(c.kind, c.inversion, c.missing), c.style)), c.label) << c.label;
}
