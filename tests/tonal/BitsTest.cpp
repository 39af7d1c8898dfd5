/*
 * Checks helpers that read and write bit fields in a 32-bit word, mostly by comparing the whole
 * word so that a change to neighbouring bits shows up.
 */
#include "tonal/Bits.h"

#include <gtest/gtest.h>

#include <climits>

using namespace menc;

TEST(Bits, FieldsAreStoredThroughMasks)
{
  EXPECT_EQ(bitMask(0), 0u);
  EXPECT_EQ(bitMask(5), 31u);
  EXPECT_EQ(bitMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(bitMask(40), 0xFFFFFFFFu);
  EXPECT_EQ(bitMask(-3), 0u);

  Word w = 0xFFFFFFFFu;
  setBits(w, 8, 4, 0x35); // too wide: only the low four bits land
  EXPECT_EQ(w, 0xFFFFF5FFu);
  setBits(w, 8, 4, -1);
  EXPECT_EQ(w, 0xFFFFFFFFu);
  // Only bits 28 to 31 exist, so the write clears the top digit and nothing wraps round to the low
  // bits.
  setBits(w, 28, 8, 0); // the field runs off the top of the word
  EXPECT_EQ(w, 0x0FFFFFFFu);
  EXPECT_EQ(getBits(w, 24, 8), 0x0Fu);
  setBits(w, 0, 32, 0x12345678);
  EXPECT_EQ(w, 0x12345678u);
}

TEST(Bits, PositionsOutsideTheWordAreIgnored)
{
  Word w = 0xABCDu;
  setBits(w, 32, 4, 15);
  setBits(w, -1, 4, 15);
  setBit(w, 40, true);
  EXPECT_EQ(w, 0xABCDu);
  EXPECT_EQ(getBits(w, 32, 8), 0u);
  EXPECT_EQ(getBits(w, -5, 8), 0u);
  EXPECT_FALSE(testBit(w, 64));
  EXPECT_FALSE(testBit(w, -1));
}

// The valid bit is bit 23: clearing it also wipes the 23 bits below, while the tag from bit 24 up
// survives until zeroWord.
TEST(Bits, ClearingTheValidBitKeepsOnlyTheTag)
{
  Word w = 0x03FFFFFFu;
  setValid(w, false);
  EXPECT_EQ(w, 0x03000000u);
  EXPECT_TRUE(isEmptyCode(w));
  setValid(w, true);
  EXPECT_EQ(w, 0x03800000u);
  EXPECT_TRUE(isValidCode(w));
  zeroWord(w);
  EXPECT_EQ(w, 0u);
  EXPECT_FALSE(isValidCode(w));
}

TEST(Bits, SignMagnitudeFields)
{
  struct Case
  {
    std::int64_t written;
    int read;
  };
  // The top bit of the field, bit 13 here, holds the sign and the seven below it the magnitude:
  // -130 keeps 130 & 127 = 2 and reads back as -2.
  const Case cases[] = {{0, 0}, {5, 5}, {-5, -5}, {127, 127}, {-127, -127},
                        {128, 0}, {-128, 0}, {130, 2}, {-130, -2}, {INT_MIN, 0}, {INT_MAX, 127}};
  for (const auto& c : cases)
  {
    Word w = 0xFFFFFFFFu;
    setSignedBits(w, 6, 8, c.written);
    EXPECT_EQ(getSignedBits(w, 6, 8), c.read) << c.written;
    EXPECT_EQ(w & ~(0xFFu << 6), 0xFFFFFFFFu & ~(0xFFu << 6)) << "bits outside the field changed";
  }
  EXPECT_EQ(getSignedBits(Word(1) << 13, 6, 8), 0); // negative zero
  EXPECT_EQ(getSignedBits(0xFFFFFFFFu, 6, 1), 0);
}

TEST(Bits, FlagWords)
{
  EXPECT_EQ(setFlags(0x10, 0x01), 0x11);
  EXPECT_EQ(clearFlags(0x13, 0x02), 0x11);
  EXPECT_TRUE(hasAllBits(0x13, 0x03));
  EXPECT_FALSE(hasAllBits(0x11, 0x03));
}
