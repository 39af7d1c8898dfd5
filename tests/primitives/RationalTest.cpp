/*
 * Checks the arithmetic, ordering and normalisation of fractions over long by looking at both
 * stored fields. The constructor reduces and keeps the sign in the numerator. Whatever cannot be
 * represented becomes the empty value 0/0, which then carries through later arithmetic.
 */
#include "primitives/Rational.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>

namespace
{
using R = prim::Rational<long>;
// The magnitude of this value does not fit a long, so negating it would overflow; the tests use it
// to reach that edge.
constexpr long least = std::numeric_limits<long>::min();
constexpr long most = std::numeric_limits<long>::max();

void expectFields(const R& r, long n, long d)
{
  EXPECT_EQ(r.Numerator(), n);
  EXPECT_EQ(r.Denominator(), d);
}

TEST(Rational, ConstructionNormalises)
{
  expectFields(R(6, -4), -3, 2);
  expectFields(R(0, -5), 0, 1);
  expectFields(R(5, 0), 0, 0);
  expectFields(R(-12, -18), 2, 3);
  expectFields(R(least, 1), 0, 0);
  expectFields(R(1, least), 0, 0);
  expectFields(R(most, most), 1, 1);
  expectFields(R(), 0, 0);
  expectFields(R(-7), -7, 1);
  R r;
  r = 3;
  expectFields(r, 3, 1);
  expectFields(R().Set(2, 4), 2, 4); // stored as given
  EXPECT_TRUE(R().IsEmpty());
  EXPECT_TRUE(R(1, 2).IsNotEmpty());
}

TEST(Rational, Arithmetic)
{
  expectFields(R(1, 3) + R(1, 6), 1, 2);
  expectFields(R(1, 2) - R(3, 4), -1, 4);
  expectFields(R(2, 3) * R(3, 4), 1, 2);
  expectFields(R(1, 2) / R(3, 4), 2, 3);
  expectFields(R(1, 2) / R(0, 1), 0, 0);
  expectFields(R(3, 4) * 2, 3, 2);
  expectFields(R(3, 4) / 3, 1, 4);
  expectFields(-R(3, 4), -3, 4);
  expectFields(prim::Abs(R(-3, 4)), 3, 4);
  expectFields(prim::Abs(R(3, 4)), 3, 4);
  expectFields(prim::Abs(R(0)), 0, 1);

  // Tuplets and dots add up without rounding.
  R sum(0);
  // Three twelfths make 1/4, and 3/16 + 1/16 makes another 1/4, so the total is exactly 1/2.
  for (int i = 0; i < 3; ++i)
    sum += R(1, 12); // eighth-note triplet
  sum += R(3, 16) + R(1, 16);
  expectFields(sum, 1, 2);

  R r(1, 2);
  EXPECT_EQ(&(r -= R(1, 2)), &r);
  expectFields(r, 0, 1);
  r = 5;
  r *= R(1, 10);
  expectFields(r, 1, 2);
  r /= R(1, 4);
  expectFields(r, 2, 1);
  EXPECT_DOUBLE_EQ(R(-3, 8).ToDouble(), -0.375);
  EXPECT_EQ(R().ToDouble(), 0.0);
}

// An empty operand or an overflowing result gives the empty value and never
// traps (a division by a zero denominator would raise SIGFPE).
TEST(Rational, EmptyAndOverflowGiveEmptyWithoutTrapping)
{
  const R empty;
  const R half(1, 2);
  // The denominators most and most - 1 share no factor, so their common denominator is the full
  // product, which overflows. Set stores least unchecked, leaving the negation to catch it.
  const R results[] = {
      empty + half, half + empty, empty - half, half - empty, empty * half, half * empty, empty / half,
      half / empty, -empty, R(most, 1) + R(1, 1), R(least + 1, 1) - R(2, 1), R(most, 2) * R(most, 3),
      R(1, most) + R(1, most - 1), R(most, 1) / R(1, most), -R().Set(least, 1),
  };
  for (const R& r : results)
    expectFields(r, 0, 0);
  R r(1, 3);
  r += empty;
  EXPECT_TRUE(r.IsEmpty());
  // Ordering against an empty value: neither side is less.
  EXPECT_FALSE(empty < half);
  EXPECT_FALSE(half < empty);
}

TEST(Rational, Comparisons)
{
  EXPECT_TRUE(R(1, 2) == R(2, 4));
  // Equality compares fields while the ordering compares values, so 2/4 as stored is neither equal
  // to, less than nor greater than 1/2, yet <= holds.
  EXPECT_FALSE(R().Set(2, 4) == R(1, 2)); // fields differ
  EXPECT_FALSE(R().Set(2, 4) < R(1, 2));
  EXPECT_FALSE(R().Set(2, 4) > R(1, 2));
  EXPECT_TRUE(R().Set(2, 4) <= R(1, 2));
  EXPECT_TRUE(R(1, 2) != R(1, 3));
  EXPECT_TRUE(R(4, 2) == 2);
  EXPECT_FALSE(R(1, 2) == 0);
  EXPECT_TRUE(R(-1, 3) < R(-1, 4));
  EXPECT_TRUE(R(5, 4) > 1);
  EXPECT_TRUE(R(3, 3) <= 1);
  EXPECT_TRUE(R(3, 4) >= R(3, 4));
  EXPECT_TRUE(R(1, 4) < 1);
}

TEST(Rational, GcdAndLcm)
{
  EXPECT_EQ(prim::lcm(4, -6), 12);
  // Zero stands for no result here, also where a magnitude or the multiple does not fit.
  EXPECT_EQ(prim::gcd(0, 5), 0);
  EXPECT_EQ(prim::gcd(-12, 18), 6);
  EXPECT_EQ(prim::gcd(least, 2), 0);
  EXPECT_EQ(prim::lcm(least, 2), 0);
  EXPECT_EQ(prim::lcm(0, 3), 0);
  EXPECT_EQ(prim::lcm(most, most - 1), 0); // does not fit
  // The plain product, 24 * 2^80, would overflow, so the division by the common factor has to come
  // before the multiplication.
  EXPECT_EQ(prim::lcm(6L << 40, 4L << 40), 12L << 40);
}
} // namespace
