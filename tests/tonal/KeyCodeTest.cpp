#include "tonal/KeyCode.h"

#include "tonal/ChordType.h"
#include "tonal/Note.h"
#include "tonal/ScaleDegree.h"

#include <gtest/gtest.h>

#include <climits>

using namespace menc;

TEST(KeyCode, CodeFields)
{
  EXPECT_EQ(KeyCode::make(8, 1), 24);
  EXPECT_EQ(KeyCode::make(3, 6), 99);
  EXPECT_EQ(KeyCode::make(0, 8), 128);
  EXPECT_EQ(KeyCode::make(INT_MAX, INT_MAX), std::int16_t(-17)); // cut to 16 bits
  EXPECT_EQ(KeyCode::getIndex(99), 3);
  EXPECT_EQ(KeyCode::getMode(99), 6);
  EXPECT_EQ(KeyCode::getMode(-17), -2); // the sign is kept
  EXPECT_EQ(KeyCode::getIndex(-17), 15);
  EXPECT_EQ(KeyCode::fromIndex(0), 1);
  EXPECT_EQ(KeyCode::fromIndex(14), 15);
  EXPECT_EQ(KeyCode::fromIndex(15), 0);
  EXPECT_EQ(KeyCode::fromIndex(-1), 0);
  EXPECT_EQ(keySignatureOffset(8), 0);
  EXPECT_EQ(keySignatureOffset(1), -7);
  EXPECT_EQ(keySignatureOffset(15), 7);
  EXPECT_TRUE(KeyCode::isMajorKey(24));
  EXPECT_FALSE(KeyCode::isMajorKey(KeyCode::make(8, 5)));
  EXPECT_TRUE(KeyCode::isMajorKey(KeyCode::make(8, 5), true));
  EXPECT_TRUE(KeyCode::isMinorKey(99));
  EXPECT_FALSE(KeyCode::isMinorKey(KeyCode::make(7, 2)));
  EXPECT_TRUE(KeyCode::isMinorKey(KeyCode::make(7, 2), true));
}

TEST(KeyCode, TonicsAndKeys)
{
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(11, 6)), 27); // F sharp minor
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(6, 2)), 2);   // C dorian
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(1, 1)), 1);   // C flat major
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(15, 7)), 51); // B sharp locrian
  EXPECT_EQ(KeyCode::getTonic(128), 63);
  EXPECT_EQ(KeyCode::getTonic(0), -1);
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(8, 0)), -1);
  EXPECT_EQ(KeyCode::getTonic(KeyCode::make(8, 9)), -1);
  EXPECT_EQ(KeyCode::getTonic(-1), -1);

  EXPECT_EQ(KeyCode::fromTonic(49, 6), 99);
  EXPECT_EQ(KeyCode::fromTonic(34, 6), 102);
  EXPECT_EQ(KeyCode::fromTonic(63, 8), 128);
  EXPECT_EQ(KeyCode::fromTonic(63, 1), 0);
  EXPECT_EQ(KeyCode::fromTonic(11, 1), 0); // D sharp major
  EXPECT_EQ(KeyCode::fromTonic(25, 6), 0); // F flat minor
  EXPECT_EQ(KeyCode::fromTonic(2, 0), 0);
  EXPECT_EQ(KeyCode::fromTonic(-1, 1), 0);
  EXPECT_EQ(KeyCode::fromTonic(INT_MIN, 1), 0);

  // Every key of the table finds its way back from its tonic.
  for (int index = 1; index <= 15; ++index)
    for (int mode = 1; mode <= 7; ++mode)
    {
      const int code = KeyCode::make(index, mode);
      EXPECT_EQ(KeyCode::fromTonic(KeyCode::getTonic(code), mode), code) << index << " " << mode;
    }
}

TEST(KeyCode, RelativeKeys)
{
  EXPECT_EQ(KeyCode::getRelativeKey(KeyCode::make(8, 1)), KeyCode::make(8, 6)); // C major: A minor
  EXPECT_EQ(KeyCode::getRelativeKey(KeyCode::make(5, 6)), KeyCode::make(5, 1)); // C minor: E flat major
  EXPECT_EQ(KeyCode::getRelativeKey(KeyCode::make(8, 5)), KeyCode::make(9, 6)); // G mixolydian: E minor
  EXPECT_EQ(KeyCode::getRelativeKey(KeyCode::make(7, 2)), KeyCode::make(6, 1)); // G dorian: B flat major
  EXPECT_EQ(KeyCode::getRelativeKey(0), 0);
  EXPECT_EQ(KeyCode::getRelativeKey(128), 0);
}

TEST(KeyCode, AlterationAgainstTheSignature)
{
  struct Case
  {
    int spelling, keyCode, expected;
  };
  const Case cases[] = {
      {18, KeyCode::make(5, 1), 3},  // E natural against three flats: raised
      {17, KeyCode::make(8, 1), 1},  // E flat against none: lowered
      {1, KeyCode::make(2, 1), 2},   // C flat against six flats: diatonic
      {25, KeyCode::make(1, 1), 2},  // F flat is only in the seven-flat signature
      {25, KeyCode::make(2, 1), 1},  // ... so against six flats it is lowered
      {26, KeyCode::make(1, 1), 3},  // and F natural against seven flats raised
      {27, KeyCode::make(9, 1), 2},  // F sharp in G major
      {26, KeyCode::make(9, 1), 1},  // F natural in G major
      {51, KeyCode::make(15, 1), 2}, // B sharp in C sharp major
      {52, KeyCode::make(15, 1), 3}, // a double sharp is always raised
      {48, KeyCode::make(1, 1), 1},  // a double flat is always lowered
      {-1, KeyCode::make(5, 1), 2},
      {18, 0, 2},
      {63, KeyCode::make(5, 1), 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classifyDegreeAlteration(c.spelling, c.keyCode), c.expected) << c.spelling << " " << c.keyCode;
}

TEST(ScaleDegree, Codes)
{
  EXPECT_EQ(scaleDegreeNumber(0x73), 7);
  EXPECT_EQ(scaleDegreeAlteration(0x73), 3);
  EXPECT_TRUE(isRaisedDegree(0x73));
  EXPECT_TRUE(isLoweredDegree(0x21));
  EXPECT_EQ(scaleDegreeSpelling(0x21), 9);  // D flat
  EXPECT_EQ(scaleDegreeSpelling(0x73), 51); // B sharp
  EXPECT_EQ(scaleDegreeSpelling(0x12), 2);
  EXPECT_EQ(scaleDegreeSpelling(0), -1);
  EXPECT_EQ(scaleDegreeSpelling(AnyScaleDegree), -1);
  EXPECT_EQ(makeSpellingIndex(-1, 2), -1);
  EXPECT_EQ(makeSpellingIndex(3, 3), 27);
}

TEST(ChordType, KindsAndTests)
{
  const ChordType empty;
  EXPECT_TRUE(empty.isValid());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_FALSE(empty.isDefined());
  EXPECT_EQ(empty.getWord(), 0x03800000u);

  const ChordType dominant(DominantSeventh, 3, 4);
  EXPECT_EQ(dominant.getTriadQuality(), 3);
  EXPECT_EQ(dominant.getSeventhQuality(), 2);
  EXPECT_EQ(dominant.getStructure(), 10);
  EXPECT_EQ(dominant.getInversion(), 3);
  EXPECT_EQ(dominant.getMissingMembers(), 4);
  EXPECT_TRUE(dominant.isSeventhChord());
  EXPECT_TRUE(dominant.isFourNoteChord());
  EXPECT_TRUE(dominant.isInversion(3));

  EXPECT_TRUE(ChordType(ItalianSixth, 1, 0).isThreeNoteChord());
  EXPECT_TRUE(ChordType(ItalianSixth, 1, 0).isItalianSixth());
  for (int kind : {GermanSixth, FrenchSixth, SwissSixth})
    EXPECT_TRUE(ChordType(kind, 1, 0).isFourNoteChord()) << kind;
  for (int kind : {ItalianSixth, GermanSixth, FrenchSixth, SwissSixth})
    EXPECT_EQ(ChordType(kind, 1, 0).getStructure() & 1, 1) << kind;
  EXPECT_TRUE(ChordType(HalfDiminishedSeventh, 1, 0).isHalfDiminishedSeventh());
  EXPECT_TRUE(ChordType(HalfDiminishedSeventh, 1, 0).isDiminished());
  EXPECT_TRUE(ChordType(0xFFF, 15, 0).isUndetermined());
  EXPECT_TRUE(ChordType(0xFFF, 15, 0).isUnknownQuality());
  EXPECT_FALSE(ChordType(0xFF3, 15, 0).isUndetermined());

  ChordType cleared = dominant;
  cleared.setValid(false);
  EXPECT_EQ(cleared.getWord(), 0x03000000u);

  // Values wider than their fields keep their low bits.
  const ChordType wide(0x1A23, 0x12, 0x31);
  EXPECT_EQ(wide.getKind(), 0xA23);
  EXPECT_EQ(wide.getInversion(), 2);
  EXPECT_EQ(wide.getMissingMembers(), 1);
  EXPECT_EQ(wide.getWord() >> 24, 3u);

  const NonHarmonicToneCode tone;
  EXPECT_EQ(tone.getWord(), 0x04800000u);
  const NonHarmonicToneCode passing(0x123);
  EXPECT_EQ(passing.getCode(), 0x23);
  EXPECT_EQ(passing.getKind(), 3);
  EXPECT_EQ(passing.getDetail(), 2);
}
