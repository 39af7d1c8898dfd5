/*
 * Checks the conversion between text and fractions in both directions. Reading accepts a whole
 * number or one fraction filling the entire text, and gives the empty value for the rest.
 */
#include "primitives/RationalText.h"

#include <gtest/gtest.h>

TEST(RationalText, ReadsReducedFractionsAndRefusesEverythingElse)
{
  struct Case
  {
    const char* text;
    long numerator, denominator;
  };
  const Case cases[] = {
      {"1280/720", 16, 9},
      {"720/480", 3, 2},
      {"-6/4", -3, 2},
      {"5", 5, 1},
      {"0/7", 0, 1},
      {"-0", 0, 1},
      // Everything else is the empty value.
      {"", 0, 0},
      {"/", 0, 0},
      {"3/", 0, 0},
      {"/4", 0, 0},
      {"1/0", 0, 0},
      {"1/2/3", 0, 0},
      {"+1/2", 0, 0},
      {" 1/2", 0, 0},
      {"1/2 ", 0, 0},
      {"1.5", 0, 0},
      {"1280/720 [SAR", 0, 0},
      {"--1", 0, 0},
      {"99999999999999999999/1", 0, 0},
      {"1/99999999999999999999", 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    // The denominator tells a refusal from a real zero: "0/7" reads as 0/1, while "1/0" reads as
    // 0/0.
    const prim::Rational<long> r = prim::readRational(c.text);
    EXPECT_EQ(r.Numerator(), c.numerator);
    EXPECT_EQ(r.Denominator(), c.denominator);
  }
}

TEST(RationalText, WritesTheNumeratorAloneForWholeNumbersAndNaNForTheEmptyValue)
{
  EXPECT_EQ(prim::toString(prim::Rational<long>(16, 9)), "16/9");
  EXPECT_EQ(prim::toString(prim::Rational<long>(-6, 4)), "-3/2");
  EXPECT_EQ(prim::toString(prim::Rational<long>(1920, 1)), "1920");
  // The constructor reduces 0/5 to 0/1, so it counts as a whole number and is written without a
  // denominator.
  EXPECT_EQ(prim::toString(prim::Rational<long>(0, 5)), "0");
  EXPECT_EQ(prim::toString(prim::Rational<long>()), "NaN");
  EXPECT_EQ(prim::toString(prim::readRational("1280/720")), "16/9");
}
