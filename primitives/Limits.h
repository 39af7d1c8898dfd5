#pragma once
// prim::Limits<T>: one description of the range and special values of every
// numeric type, with exact (bitwise) comparisons. The integral types have no
// NaN, so their least value stands for a missing value (QuietNaN).
//
// Also the build report: the properties of the environment the compiler
// detected, as PRIM_ENVIRONMENT_* macros.
#include "primitives/Types.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__unix__) || defined(__unix) || defined(__APPLE__)
#define PRIM_ENVIRONMENT_POSIX 1
#endif
#if defined(__APPLE__)
#define PRIM_ENVIRONMENT_APPLE 1
#endif
#if defined(__LP64__) || defined(_LP64)
#define PRIM_ENVIRONMENT_LP64 1
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PRIM_ENVIRONMENT_LITTLE_ENDIAN 1
#endif

namespace prim
{
class String;

template <typename T>
struct Limits
{
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "Limits describes numeric types");

  static constexpr int Bits() { return int(sizeof(T) * 8); }
  static constexpr int Bytes() { return int(sizeof(T)); }
  static constexpr bool Integral() { return std::is_integral_v<T>; }
  static constexpr bool Floating() { return !Integral(); }
  static constexpr bool IsSigned() { return std::is_signed_v<T>; }

  // For floating types Min is the smallest positive normal value; the most
  // negative finite value is Least.
  static constexpr T Min() { return std::numeric_limits<T>::min(); }
  static constexpr T Max() { return std::numeric_limits<T>::max(); }
  static constexpr T Least()
  {
    if constexpr (Integral())
      return Min();
    else
      return -Max();
  }
  static constexpr T HighBit()
  {
    if constexpr (!Integral())
      return T(0);
    else if constexpr (IsSigned())
      return Min();
    else
      return T(Max() / 2 + 1);
  }

  static constexpr bool HasQuietNaN() { return Floating(); }
  static constexpr bool HasInfinity() { return Floating(); }

  // Floating: the default quiet NaN (the long double one is the float NaN
  // widened). Integral: the marker of a missing value, Least.
  static T QuietNaN()
  {
    if constexpr (Integral())
      return Least();
    else if constexpr (std::is_same_v<T, long double>)
      return static_cast<long double>(std::numeric_limits<float>::quiet_NaN());
    else
      return std::numeric_limits<T>::quiet_NaN();
  }
  static T Infinity()
  {
    if constexpr (Integral())
      return Max();
    else
      return std::numeric_limits<T>::infinity();
  }
  static T NegativeInfinity()
  {
    if constexpr (Integral())
      return Least();
    else
      return -std::numeric_limits<T>::infinity();
  }
  static constexpr T Zero() { return T(0); }
  static constexpr T One() { return T(1); }

  // Compares representations bit for bit (the ten significant bytes of an
  // x87 long double; the rest is padding).
  static bool IsBitwiseEqual(T a, T b)
  {
    if constexpr (Integral())
      return a == b;
    else
    {
      constexpr size_t n = (std::is_same_v<T, long double> && std::numeric_limits<long double>::digits == 64) ? 10 : sizeof(T);
      return std::memcmp(&a, &b, n) == 0;
    }
  }
  static bool IsBitwiseNotEqual(T a, T b) { return !IsBitwiseEqual(a, b); }

  // Integral: x is the missing-value marker (0 for unsigned types).
  static bool IsNaN(T x)
  {
    if constexpr (Integral())
      return IsBitwiseEqual(x, QuietNaN());
    else
      return std::isnan(x);
  }
  static bool Bounded(T x)
  {
    if constexpr (Integral())
      return !IsNaN(x);
    else
      return !IsNaN(x) && !IsBitwiseEqual(x, Infinity()) && !IsBitwiseEqual(x, NegativeInfinity());
  }
  static bool Unbounded(T x) { return !Bounded(x); }

  static bool IsZero(T x)
  {
    if constexpr (Integral())
      return x == 0;
    else
      return IsBitwiseEqual(x, T(0)) || IsBitwiseEqual(x, -T(0));
  }
  static bool IsNotZero(T x) { return !IsZero(x); }

  // Floating: the difference is zero, so equal infinities are not equal and
  // a NaN equals nothing.
  static bool IsEqual(T a, T b)
  {
    if constexpr (Integral())
      return a == b;
    else
      return IsZero(a - b);
  }
  static bool IsNotEqual(T a, T b) { return !IsEqual(a, b); }
};

// " Compiler-Detected Environment ", a rule, then one line per detected
// PRIM_ENVIRONMENT_* property.
String BuildReport();
// Writes BuildReport() to standard output.
void PrintBuildReport();
} // namespace prim
