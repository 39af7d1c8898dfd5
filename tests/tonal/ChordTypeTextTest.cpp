/*
 * Checks the texts a chord type builds for itself: quality, inversion figures, the chord symbol
 * over a root, and the roman numeral within a key. Symbols and numerals carry quality and figures
 * as parts, so a change to those shows up in several tables. Numerals also depend on a packed
 * degree, on the key's mode and on the triad quality, which sets the case of the letters. A final
 * sweep runs the builders over the whole range of kinds and inversions.
 */
#include "tonal/ChordNaming.h"
#include "tonal/ChordType.h"
#include "tonal/KeyCode.h"
#include "tonal/TheoryText.h"

#include <gtest/gtest.h>

using namespace menc;

namespace
{
std::string str(const prim::String& s) { return s.utf8(); }

ChordType chord(int kind, int inversion = 1, int missing = 0) { return ChordType(kind, inversion, missing); }

// The low digit is 8 plus the sharps or minus the flats, and the next digit is the mode: C minor
// has three flats, so 8 - 3 = 5, and 5 + 96 = 101.
const int CMajor = 8 + 16 * 1;
const int CMinor = 5 + 16 * 6;
} // namespace

TEST(ChordTypeText, QualityText)
{
  struct Case
  {
    int kind, style;
    const char* text;
  };
  // The words style joins the triad and seventh qualities with a hyphen, but the two diminished
  // kinds have names of their own. CollapseSeventhQuality merges the pair only when both halves
  // agree: dd becomes d, Mm stays Mm.
  const Case cases[] = {
      {MajorTriad, WordsStyle, "major triad"},
      {DiminishedTriad, WordsStyle, "diminished triad"},
      {AugmentedTriad, SymbolsStyle, "+"},
      {MinorTriad, LettersStyle, "m"},
      {ItalianSixth, WordsStyle, "Italian augmented sixth"},
      {GermanSixth, SymbolsStyle, "Ger"},
      {FrenchSixth, LettersStyle, "Fr"},
      {SwissSixth, WordsStyle, "Swiss augmented sixth"},
      {FullyDiminishedSeventh, WordsStyle, "fully-diminished seventh"},
      {HalfDiminishedSeventh, WordsStyle, "half-diminished seventh"},
      {DominantSeventh, WordsStyle, "major-minor seventh"},
      {MinorSeventh, WordsStyle, "minor-minor seventh"},
      {MajorSeventh, WordsStyle, "major-major seventh"},
      {DominantSeventh, SymbolsStyle, "Mm"},
      {HalfDiminishedSeventh, SymbolsStyle, "om"},
      {FullyDiminishedSeventh, SymbolsStyle, "oo"},
      {FullyDiminishedSeventh, SymbolsStyle | CollapseSeventhQuality, "o"},
      {FullyDiminishedSeventh, LettersStyle | CollapseSeventhQuality, "d"},
      {FullyDiminishedSeventh, LettersStyle, "dd"},
      {DominantSeventh, LettersStyle | CollapseSeventhQuality, "Mm"},
      // Only exactly 4 is the words style here: extras fall back to the quality names alone.
      {MajorTriad, WordsStyle | ShowNatural, "major"},
      {DominantSeventh, WordsStyle | ShowNatural, "majorminor"},
      {0, WordsStyle, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chord(c.kind).getQualityText(c.style)), c.text) << std::hex << c.kind << " style " << c.style;
}

TEST(ChordTypeText, InversionFigures)
{
  struct Case
  {
    int kind, inversion;
    const char* figures;
  };
  // The 53 of a root-position triad is left out by default, yet the Italian sixth shows it. Codes
  // past the real inversions can still give figures: a triad with 6 gives 7, a seventh chord with
  // 7 gives 63. An empty string is therefore no test for a bad inversion.
  const Case cases[] = {
      {MajorTriad, 1, ""},       {MajorTriad, 2, "6"},       {MajorTriad, 3, "64"},      {MajorTriad, 4, ""},
      {MajorTriad, 5, "4"},      {MajorTriad, 6, "7"},       {MajorTriad, 7, "65"},      {MajorTriad, 8, "43"},
      {MajorTriad, 9, "42"},     {MajorTriad, 10, ""},       {MajorTriad, 15, "5*"},     {MajorTriad, 0, ""},
      {ItalianSixth, 1, "53"},        {ItalianSixth, 2, "6"},          {DominantSeventh, 1, "7"},  {DominantSeventh, 2, "65"},
      {DominantSeventh, 3, "43"}, {DominantSeventh, 4, "42"}, {DominantSeventh, 5, ""},  {DominantSeventh, 6, "5"},
      {DominantSeventh, 7, "63"}, {DominantSeventh, 8, ""},   {DominantSeventh, 10, "4"}, {DominantSeventh, 11, "6"},
      {DominantSeventh, 12, ""}, {DominantSeventh, 15, "7*"}, {GermanSixth, 1, "7"},          {0, 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chord(c.kind, c.inversion).getInversionFigures(false)), c.figures)
        << std::hex << c.kind << " inversion " << std::dec << c.inversion;

  // The root-position flag only shows the 53 of a three-note chord.
  EXPECT_EQ(str(chord(MajorTriad, 1).getInversionFigures(true)), "53");
  EXPECT_EQ(str(chord(MajorTriad, 2).getInversionFigures(true)), "6");
  EXPECT_EQ(str(chord(DominantSeventh, 1).getInversionFigures(true)), "7");
  EXPECT_EQ(str(chord(0, 1).getInversionFigures(true)), "");
}

TEST(ChordTypeText, ChordSymbols)
{
  struct Case
  {
    int kind, inversion, root;
    bool collapse;
    const char* text;
  };
  // The root is a spelling index, letter * 8 + accidental: 41 is 5 * 8 + 1, A flat. Collapsing
  // turns MM65 into M65, where the figures alone still tell a seventh chord from a triad.
  const Case cases[] = {
      {MajorTriad, 1, 2, false, "CM"},
      {DominantSeventh, 1, 34, false, "GMm7"},      // G
      {HalfDiminishedSeventh, 3, 49, false, "Bbom43"},     // B flat
      {GermanSixth, 1, 41, false, "AbGer7"},             // A flat
      {MajorSeventh, 2, 50, true, "BM65"},          // B, collapsed
      {MajorSeventh, 2, 50, false, "BMM65"},
      {MinorTriad, 3, 27, false, "F#m64"},          // F sharp
      {FullyDiminishedSeventh, 4, 51, true, "B#o42"},      // B sharp
      {ItalianSixth, 1, 41, false, "AbIt53"},
      {MajorTriad, 1, -1, false, "M"},              // no root
      {MajorTriad, 1, 63, false, "*M"},             // any pitch
      {0, 1, 2, false, "C"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chord(c.kind, c.inversion).getChordSymbolText(c.root, c.collapse)), c.text) << c.text;
}

TEST(ChordTypeText, RomanNumeralText)
{
  struct Case
  {
    int kind, inversion, degree, key;
    const char* text;
  };
  // The degree's high digit is the step and its low digit 1, 2 or 3 for lowered, natural or
  // raised; the key then decides which sign is printed. Minor and diminished triads give small
  // letters. Augmented sixths print their own name in place of the numeral, Swiss under the German
  // one, and the lowered second in C minor prints N, or n for a minor triad.
  const Case cases[] = {
      {DominantSeventh, 1, 0x52, CMajor, "V7"},
      {MinorTriad, 2, 0x22, CMajor, "ii6"},
      {FullyDiminishedSeventh, 4, 0x73, CMinor, "#viio42"},
      {HalfDiminishedSeventh, 1, 0x72, CMajor, "vii/o7"},
      {GermanSixth, 1, 0x43, CMinor, "Ger7"},
      {SwissSixth, 1, 0x23, CMajor, "Ger7"},
      {FrenchSixth, 1, 0x22, CMinor, "Fr7"},
      {ItalianSixth, 2, 0x43, CMinor, "It6"},
      {MajorTriad, 2, 0x21, CMinor, "N6"},
      {MinorTriad, 1, 0x21, CMinor, "n"},
      {AugmentedTriad, 1, 0x32, CMinor, "+#III"},
      {MajorTriad, 3, 0x12, CMajor, "I64"},
      {MinorTriad, 1, 0x11, CMajor, "bi"},
      {MajorTriad, 1, 0x53, CMajor, "#V"},
      {MajorTriad, 1, 0x41, CMinor, "bIV"},
      {MajorSeventh, 3, 0x63, CMajor, "#VI43"},
      {0, 0, 0x52, CMajor, "V"},
      // Triad quality undetermined: a star stands for the numeral.
      {0x6FF, 15, 0x83, CMajor, "*5*"},
      // Degree codes that name no numeral give no text at all.
      {MajorTriad, 1, 0, CMajor, ""},
      {DominantSeventh, 1, 0x54, CMajor, ""},
      {DominantSeventh, 1, 0x99, CMajor, ""},
      {DominantSeventh, 1, -1, CMajor, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(chord(c.kind, c.inversion).getRomanNumeralText(c.degree, c.key)), c.text) << c.text;
}

TEST(ChordTypeText, ModalDegreesFollowTheKeysMode)
{
  // The lowered third, sixth and seventh are plain in minor and flat in
  // major; the natural third and sixth are sharp in minor.
  struct Case
  {
    int degree, mode;
    const char* numeral;
  };
  // The low digit is relative to the major scale, the printed sign to the key's own scale: 0x61 is
  // flat in major but plain in minor, where 0x62 gets the sharp. Mode 0 prints neither sign for
  // the third.
  const Case cases[] = {
      {0x31, 1, "bIII"}, {0x31, 6, "III"}, {0x32, 1, "III"},  {0x32, 6, "#III"},
      {0x61, 1, "bVI"},  {0x61, 6, "VI"},  {0x62, 1, "VI"},   {0x62, 6, "#VI"},
      {0x71, 1, "bVII"}, {0x71, 6, "VII"}, {0x71, 5, "VII"},  {0x31, 2, "III"},
      {0x62, 2, "VI"},   {0x61, 3, "VI"},  {0x31, 0, "III"},  {0x32, 0, "III"},
      {0x72, 1, "VII"},  {0x72, 6, "#VII"}, {0x72, 5, "#VII"},
  };
  for (const auto& c : cases)
  {
    // The key's tonic does not matter, only its mode.
    for (int tonic : {2, 27, 34}) // C, F sharp, G
    {
      const int key = KeyCode::fromTonic(tonic, c.mode);
      EXPECT_EQ(str(chord(MajorTriad).getRomanNumeral(c.degree, key)), c.numeral)
          << std::hex << c.degree << " mode " << c.mode << " tonic " << std::dec << tonic;
    }
  }
  EXPECT_EQ(str(chord(MinorTriad).getRomanNumeral(0x31, CMajor)), "biii");
  // The leading-tone chords of minor stay plain.
  EXPECT_EQ(str(chord(DiminishedTriad).getRomanNumeral(0x72, KeyCode::fromTonic(2, 6))), "vii");
  EXPECT_EQ(str(chord(MinorTriad).getRomanNumeral(0x72, KeyCode::fromTonic(2, 6))), "vii");
}

TEST(ChordTypeText, EveryCodeGivesATextOrNothing)
{
  // Every kind and inversion, and degree and key codes beyond their ranges:
  // the builders stay inside their tables (the sanitizer build checks the
  // reads) and a chord of neither three nor four notes has no texts at all.
  for (int kind = 0; kind < 0x1000; ++kind)
    for (int inversion = 0; inversion < 16; ++inversion)
    {
      // The inversion doubles as the missing mask, so the sweep meets 16 masks without another
      // loop.
      const ChordType ct(kind, inversion, inversion);
      // These results are thrown away; the calls only exercise the lookups. The root runs from -2
      // to 67, past both the -1 for no root and the 63 for any pitch.
      ct.getQualityText(4);
      ct.getChordSymbolText(kind % 70 - 2, inversion & 1);
      ct.getRomanNumeralText(0x52, 0);
      const bool identified = ct.isThreeNoteChord() || ct.isFourNoteChord();
      for (int style : {0, 2, 4, 0x2C4})
      {
        const bool empty = chordInversionText(ct, style).isEmpty() && inversionName(ct, style).isEmpty() &&
                           ct.getInversionFigures(true).isEmpty() && chordName(ct).isEmpty();
        // The condition works one way: empty text is demanded of unidentified chords, while an
        // identified one may give text or none.
        EXPECT_TRUE(identified || empty) << std::hex << kind << " " << inversion;
      }
    }
  // The longest numeral has four characters, a sign plus three letters as in bVII, so anything
  // longer means stray text.
  for (int degree = -2; degree < 0x100; ++degree)
    for (int key : {-1, 0, 1, 24, 99, 128, 0x7FFF, -0x8000})
      EXPECT_FALSE(ChordType(DominantSeventh, 1, 0).getRomanNumeral(degree, key).length() > 4);
}
