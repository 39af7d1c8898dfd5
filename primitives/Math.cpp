/*
 * Implements the out-of-line math helpers: rounding to integers, modulo, equation roots, byte
 * blocks and a text report of the build's environment macros. Floor, Ceil and the integer
 * power-of-two forms end in saturateTo, so their results never overflow a cast, and both integer
 * Mod overloads share integerMod. Nothing here keeps state between calls.
 */
#include "primitives/Math.h"

#include "primitives/String.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace prim
{
namespace
{
// Converts an integer-valued floating value to I without leaving its range;
// NaN gives the missing-value marker.
template <typename I, typename F>
I saturateTo(F v)
{
  // NaN would fail both comparisons below and reach the cast, whose result is then undefined, so
  // it is tested first.
  if (std::isnan(v))
    return Limits<I>::QuietNaN();
  // The test is >= because F(Max) can round up: the greatest int64 becomes 2^63 as a double, which
  // no longer fits the cast.
  if (v >= F(Limits<I>::Max()))
    return Limits<I>::Max();
  if (v <= F(Limits<I>::Min()))
    return Limits<I>::Min();
  return I(v);
}

template <typename I>
I integerMod(I a, I b)
{
  using U = std::make_unsigned_t<I>;
  // Magnitudes in unsigned arithmetic, so the least integer is handled too.
  const U m = b < 0 ? U(U(0) - U(b)) : U(b);
  if (m == 0)
    return I(-1);
  U r;
  // For a = -5, b = 3 the magnitude leaves 2, and 3 - 2 gives 1. The outer % m turns m back into 0
  // when a is a multiple of b.
  if (a >= 0)
    r = U(a) % m;
  else
    r = (m - (U(U(0) - U(a)) % m)) % m;
  // r < m, so -r fits even when m is the magnitude of the least integer.
  return b < 0 ? I(U(0) - r) : I(r);
}
} // namespace

int64 Floor(double x) { return saturateTo<int64>(std::floor(x)); }
int64 Ceil(double x) { return saturateTo<int64>(std::ceil(x)); }

// 5 has a logarithm near 2.32, so the exponent is 3 and the result 8. For 0 the logarithm is minus
// infinity, Ceil saturates it and the power underflows to 0.
float PowerOfTwoCeiling(float x) { return std::pow(2.0f, float(Ceil(Log2(Abs(x))))); }
double PowerOfTwoCeiling(double x) { return std::pow(2.0, double(Ceil(Log2(Abs(x))))); }
int32 PowerOfTwoCeiling(int32 x)
{
  // 1500000000 needs 2^31, which int32 cannot hold, so the result is 2147483647.
  return saturateTo<int32>(std::pow(2.0f, float(Ceil(Log2(Abs(float(x)))))));
}
int64 PowerOfTwoCeiling(int64 x)
{
  return saturateTo<int64>(std::pow(2.0, double(Ceil(Log2(Abs(double(x)))))));
}

int32 Mod(int32 a, int32 b) { return integerMod(a, b); }
int64 Mod(int64 a, int64 b) { return integerMod(a, b); }

float Mod(float a, float b)
{
  // The sign of a is lost here: Mod(-5.0, 3.0) is about 2, while the integer form gives 1.
  const float q = std::fabs(a / b);
  return (q - std::floor(q)) * b;
}

double Mod(double a, double b)
{
  const double q = std::fabs(a / b);
  return (q - std::floor(q)) * b;
}

bool SolveLinear(double& x, double a, double b)
{
  x = -b / a;
  if (Limits<double>::Unbounded(x))
  {
    x = Limits<double>::QuietNaN();
    return false;
  }
  return true;
}

int SolveQuadratic(double& r1, double& r2, double a, double b, double c)
{
  const double d = b * b - 4.0 * a * c;
  if (d < 0)
  {
    r1 = r2 = 0;
    return 0;
  }
  const double s = std::sqrt(d);
  if (s > 0)
  {
    // The numerically stable form: no cancellation between -b and s.
    const double q = -0.5 * (b + Sign(b) * s);
    // For x^2 - 3x + 2, s is 1 and q is 2, giving roots 2 / 2 = 1 and 2 / 1 = 2. With b = 0, q is
    // 0 and cannot divide c, so the plain formula takes over.
    if (Limits<double>::IsNotZero(q))
    {
      r1 = c / q;
      // With a = 0 only r1 is stored; r2 keeps the caller's value.
      if (a < 0 || a > 0)
        r2 = q / a;
      else
        return 1; // linear: r1 is its root
    }
    else
    {
      r1 = (-b + s) / (2.0 * a);
      r2 = (-b - s) / (2.0 * a);
    }
    if (r1 > r2)
      std::swap(r1, r2);
    return 2;
  }
  if (Limits<double>::IsZero(s))
  {
    r1 = -b / (2.0 * a);
    r2 = 0;
    return 1;
  }
  r1 = r2 = 0; // s is not a number
  return 0;
}

uint32 Clock() { return uint32(std::clock()); }

void Memory::Set(void* destination, uint8 value, count n)
{
  // A negative n must stop here, since size_t would turn it into a huge length.
  if (destination != nullptr && n > 0)
    std::memset(destination, value, size_t(n));
}

void Memory::Copy(void* destination, const void* source, count n)
{
  // memmove lets the two blocks overlap.
  if (destination != nullptr && source != nullptr && n > 0)
    std::memmove(destination, source, size_t(n));
}

String BuildReport()
{
  String s;
  s << " Compiler-Detected Environment \n";
  s << "-------------------------------\n";
#ifdef PRIM_ENVIRONMENT_POSIX
  s << "PRIM_ENVIRONMENT_POSIX\n";
#endif
#ifdef PRIM_ENVIRONMENT_APPLE
  s << "PRIM_ENVIRONMENT_APPLE\n";
#endif
#ifdef PRIM_ENVIRONMENT_LP64
  s << "PRIM_ENVIRONMENT_LP64\n";
#endif
#ifdef PRIM_ENVIRONMENT_LITTLE_ENDIAN
  s << "PRIM_ENVIRONMENT_LITTLE_ENDIAN\n";
#endif
  return s;
}

void PrintBuildReport()
{
  // The named String keeps the bytes behind utf8() alive for both calls below.
  const String report = BuildReport();
  std::fwrite(report.utf8(), 1, std::strlen(report.utf8()), stdout);
  std::fflush(stdout);
}
} // namespace prim
