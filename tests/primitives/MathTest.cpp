/*
 * Pins the numeric helpers to exact values at the places where they are easiest to break: type
 * limits, missing-value markers, signed modulo, rounding at halves, saturation, and equations
 * without a usable root. The tests share no state and run in any order. Several tests loop over a
 * table of inputs and expected results, so a new edge case is one more row. Some expectations hold
 * just on a 64-bit POSIX platform with LP64 type sizes, and the build report test checks that this
 * is what was detected.
 */
#include "primitives/Math.h"
#include "primitives/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using prim::int64;
constexpr double pi = 3.141592653589793;

TEST(Limits, ConstantsOfEachType)
{
  EXPECT_EQ(prim::Limits<unsigned char>::Max(), 255);
  // Holds where plain char is signed, as on x86-64 Linux; with an unsigned char the minimum would
  // be 0.
  EXPECT_EQ(prim::Limits<char>::Min(), -128);
  EXPECT_EQ(prim::Limits<unsigned short>::HighBit(), 32768);
  EXPECT_EQ(prim::Limits<unsigned int>::HighBit(), 2147483648u);
  EXPECT_EQ(prim::Limits<unsigned long>::HighBit(), 9223372036854775808ul);
  // HighBit sets the top bit alone. In a signed type that is the sign bit, so short reads it as
  // -32768, while a floating type gives 0.
  EXPECT_EQ(prim::Limits<short>::HighBit(), -32768);
  EXPECT_EQ(prim::Limits<double>::HighBit(), 0.0);
  // Integers have no real NaN, so one value stands in as the marker: the minimum for long, 0 for
  // unsigned int.
  EXPECT_EQ(prim::Limits<long>::QuietNaN(), std::numeric_limits<long>::min());
  EXPECT_EQ(prim::Limits<unsigned int>::QuietNaN(), 0u);
  EXPECT_EQ(prim::Limits<long double>::Bits(), 128);
  EXPECT_EQ(prim::Limits<long double>::Bytes(), 16);
  EXPECT_EQ(prim::Limits<float>::Bits(), 32);
  EXPECT_TRUE(prim::Limits<int>::Integral());
  EXPECT_TRUE(prim::Limits<float>::Floating());
  EXPECT_TRUE(prim::Limits<float>::IsSigned());
  EXPECT_FALSE(prim::Limits<unsigned long>::IsSigned());
  EXPECT_FALSE(prim::Limits<int>::HasQuietNaN());
  EXPECT_TRUE(prim::Limits<double>::HasInfinity());
  // For floating types Min is the smallest positive normal value, while Least is the most negative
  // finite one.
  EXPECT_EQ(prim::Limits<float>::Min(), std::ldexp(1.0f, -126));
  EXPECT_EQ(prim::Limits<float>::Least(), -(2 - std::ldexp(1.0f, -23)) * std::ldexp(1.0f, 127));
  EXPECT_GT(prim::Limits<float>::Min(), 0.0f);
  EXPECT_EQ(prim::Limits<double>::Min(), std::ldexp(1.0, -1022));
  EXPECT_EQ(prim::Limits<int>::Infinity(), 2147483647);
  EXPECT_EQ(prim::Limits<int>::NegativeInfinity(), -2147483647 - 1);
  EXPECT_EQ(prim::Limits<short>::One(), 1);
}

TEST(Limits, SpecialValuesAndExactComparisons)
{
  using D = prim::Limits<double>;
  using LD = prim::Limits<long double>;
  const double inf = D::Infinity();
  // Since 0 is the unsigned marker, it counts as NaN and not as bounded, whereas for long 0 is an
  // ordinary value.
  EXPECT_TRUE(prim::Limits<unsigned int>::IsNaN(0));
  EXPECT_FALSE(prim::Limits<unsigned int>::Bounded(0));
  EXPECT_TRUE(prim::Limits<long>::IsNaN(std::numeric_limits<long>::min()));
  EXPECT_TRUE(prim::Limits<long>::Bounded(0));
  // Two infinities do not count as equal here, unlike with the built-in ==.
  EXPECT_FALSE(D::IsEqual(inf, inf));
  EXPECT_TRUE(D::IsZero(-0.0));
  EXPECT_FALSE(D::IsNaN(inf));
  EXPECT_TRUE(D::IsNaN(D::QuietNaN()));
  EXPECT_FALSE(D::IsEqual(D::QuietNaN(), D::QuietNaN()));
  EXPECT_TRUE(D::IsEqual(0.5, 0.5));
  EXPECT_TRUE(D::IsEqual(0.0, -0.0));
  EXPECT_FALSE(D::IsBitwiseEqual(0.0, -0.0));
  EXPECT_TRUE(D::Unbounded(-inf));
  EXPECT_TRUE(D::Bounded(1e308));
  EXPECT_TRUE(LD::IsNaN(LD::QuietNaN()));
  EXPECT_TRUE(LD::IsBitwiseEqual(LD::QuietNaN(), static_cast<long double>(prim::Limits<float>::QuietNaN())));
  EXPECT_TRUE(LD::IsZero(-0.0L));
  // The default quiet NaN: sign clear, exponent all ones, top fraction bit only.
  const double nan = D::QuietNaN();
  prim::uint64 bits;
  std::memcpy(&bits, &nan, 8);
  EXPECT_EQ(bits, 0x7FF8000000000000ull);
}

TEST(Math, IntegerModulo)
{
  // Negative dividends wrap upwards: -1 mod 12 is 11. With a negative divisor, 5 mod -3 is -(5 mod
  // 3) = -2, where floored division would give -1. A zero divisor gives -1.
  struct
  {
    int64 a, b, result;
  } cases[] = {
      {-1, 12, 11}, {-12, 12, 0}, {5, -3, -2}, {7, 0, -1}, {25, 12, 1}, {-25, -12, -11}, {0, 5, 0},
      {std::numeric_limits<int64>::min(), 12, 4},       // A negative divisor negates the result for |b|.
      {7, std::numeric_limits<int64>::min(), -7},
      {-1, std::numeric_limits<int64>::min(), -std::numeric_limits<int64>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(prim::Mod(c.a, c.b), c.result) << c.a << " mod " << c.b;
  EXPECT_EQ(prim::Mod(-1, 12), 11);
  // The built-in % overflows for the minimum divided by -1 and can trap, so this pair needs its
  // own path.
  EXPECT_EQ(prim::Mod(-2147483647 - 1, -1), 0);
  EXPECT_DOUBLE_EQ(prim::Mod(-1.0, 3.0), 1.0);
  EXPECT_FLOAT_EQ(prim::Mod(7.5f, 2.0f), 1.5f);
}

TEST(Math, Rounding)
{
  // Halves go up, not away from zero: 2.5 becomes 3 but -2.5 becomes -2.
  EXPECT_EQ(prim::Round(2.5), 3);
  EXPECT_EQ(prim::Round(-2.5), -2);
  EXPECT_EQ(prim::Round(-2.6f), -3);
  EXPECT_EQ(prim::Floor(-0.5), -1);
  EXPECT_EQ(prim::Ceil(-0.5), 0);
  EXPECT_EQ(prim::Truncate(-1.7), -1);
  EXPECT_EQ(prim::Truncate(1.7), 1);
  // The sign of the input does not matter: both results are minus the fractional part of the
  // magnitude.
  EXPECT_DOUBLE_EQ(prim::Fraction(2.25), -0.25);
  EXPECT_DOUBLE_EQ(prim::Fraction(-2.25), -0.25);
  // Outside the 64-bit range: saturated, NaN gives the missing-value marker.
  EXPECT_EQ(prim::Floor(1e30), std::numeric_limits<int64>::max());
  EXPECT_EQ(prim::Ceil(-1e30), std::numeric_limits<int64>::min());
  EXPECT_EQ(prim::Round(std::nan("")), prim::Limits<int64>::QuietNaN());
}

TEST(Math, AnglesSignsAndPowers)
{
  // Angles run from 0 up to a full turn, so straight down is 1.5 pi and not -pi/2.
  EXPECT_DOUBLE_EQ(prim::Angle(0.0, -1.0), 1.5 * pi);
  EXPECT_EQ(prim::Angle(0.0, 0.0), 0.0);
  // The arguments are x, then y, the reverse of std::atan2.
  EXPECT_DOUBLE_EQ(prim::ArcTan(-1.0, 0.0), pi);
  EXPECT_DOUBLE_EQ(prim::Distance(1.0, 1.0, 4.0, 5.0), 5.0);
  EXPECT_DOUBLE_EQ(prim::Log(2.0, 8.0), 3.0);
  EXPECT_NEAR(prim::Log2(8.0), 3.0, 1e-12);
  EXPECT_EQ(prim::Sign(std::nan("")), 0.0);
  EXPECT_EQ(prim::Sign(-3.0f), -1.0f);
  EXPECT_EQ(prim::Sign(int64(-9)), -1);
  EXPECT_EQ(prim::Abs(-2147483647 - 1), -2147483647 - 1); // no positive counterpart
  EXPECT_EQ(prim::Chop(1e-9, 1e-6), 0.0);
  EXPECT_EQ(prim::Chop(-2e-6, 1e-6), -2e-6);
  EXPECT_EQ(prim::PowerOfTwoCeiling(5), 8);
  // The sign is dropped before rounding up: 1000 lies between 512 and 1024.
  EXPECT_EQ(prim::PowerOfTwoCeiling(int64(-1000)), 1024);
  EXPECT_EQ(prim::PowerOfTwoCeiling(0.3), 0.5);
  EXPECT_EQ(prim::PowerOfTwoCeiling(0), 0);
  EXPECT_EQ(prim::PowerOfTwoCeiling(2147483647), 2147483647); // saturates
}

TEST(Math, Solvers)
{
  struct
  {
    double a, b, c;
    int roots;
    double r1, r2;
  } cases[] = {
      {1, -3, 2, 2, 1, 2},
      {2, 0, -8, 2, -2, 2},
      {1, 2, 1, 1, -1, 0},
      {0, 2, -4, 1, 2, 99}, // linear: second root untouched
      {1, 0, 1, 0, 0, 0},
      {std::nan(""), 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases)
  {
    // The value 99 shows whether an output was written. Without real roots both become 0, and a
    // double root sets the second to 0.
    double r1 = 99, r2 = 99;
    EXPECT_EQ(prim::SolveQuadratic(r1, r2, c.a, c.b, c.c), c.roots) << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(r1, c.r1);
    EXPECT_DOUBLE_EQ(r2, c.r2);
  }
  double x = 0;
  // Solves a * x + b = 0, so 2x - 3 = 0 gives 1.5; a zero slope returns false and leaves NaN in x.
  EXPECT_TRUE(prim::SolveLinear(x, 2, -3));
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_FALSE(prim::SolveLinear(x, 0, 1));
  EXPECT_TRUE(std::isnan(x));
}

TEST(Math, MemoryHelpersIgnoreNullAndEmpty)
{
  char a[4] = {'a', 'b', 'c', 'd'};
  prim::Memory::Copy(a, "xy", 0);
  prim::Memory::Copy(nullptr, "xy", 2);
  prim::Memory::Copy(a, nullptr, 2);
  prim::Memory::Set(a, 'z', -1);
  prim::Memory::Set(nullptr, 'z', 4);
  EXPECT_EQ(std::string(a, 4), "abcd");
  // Source and target share two bytes, so a plain forward copy would smear the first letter into
  // "aaaa".
  prim::Memory::Copy(a + 1, a, 3); // overlapping
  EXPECT_EQ(std::string(a, 4), "aabc");
  prim::Memory::Set(a, 'z', 2);
  EXPECT_EQ(std::string(a, 4), "zzbc");
}

TEST(Limits, BuildReportListsWhatTheCompilerDetected)
{
  const prim::String report = prim::BuildReport();
  EXPECT_TRUE(report.StartsWith(" Compiler-Detected Environment \n-------------------------------\n"));
  EXPECT_TRUE(report.Contains("\nPRIM_ENVIRONMENT_POSIX\n"));
  EXPECT_TRUE(report.Contains("\nPRIM_ENVIRONMENT_LP64\n"));
  EXPECT_FALSE(report.Contains("APPLE"));
}
} // namespace
