#pragma once
// Small math helpers over float, double and long double (and the integers
// where it matters): trigonometry and angles, rounding to 64-bit integers,
// integer modulo for pitch classes and table positions, equation solvers,
// byte-block helpers.
#include "primitives/Limits.h"

#include <cmath>

namespace prim
{
constexpr double TwoPi = 6.283185307179586;

// Exponentials and logarithms.
inline float Exp(float x) { return std::exp(x); }
inline double Exp(double x) { return std::exp(x); }
inline long double Exp(long double x) { return std::exp(x); }
inline float Power(float base, float exponent) { return std::pow(base, exponent); }
inline double Power(double base, double exponent) { return std::pow(base, exponent); }
inline long double Power(long double base, long double exponent) { return std::pow(base, exponent); }
inline float Log(float x) { return std::log(x); }
inline double Log(double x) { return std::log(x); }
inline long double Log(long double x) { return std::log(x); }
inline float Log(float base, float x) { return std::log(x) / std::log(base); }
inline double Log(double base, double x) { return std::log(x) / std::log(base); }
inline long double Log(long double base, long double x) { return std::log(x) / std::log(base); }
inline float Log2(float x) { return std::log(x) * 1.442695f; }
inline double Log2(double x) { return std::log(x) * 1.4426950408889634; }
inline long double Log2(long double x) { return std::log(x) * 1.4426950408889634L; }
inline float Log10(float x) { return std::log10(x); }
inline double Log10(double x) { return std::log10(x); }
inline long double Log10(long double x) { return std::log10(x); }
inline float Sqrt(float x) { return std::sqrt(x); }
inline double Sqrt(double x) { return std::sqrt(x); }
inline long double Sqrt(long double x) { return std::sqrt(x); }

// Trigonometry, in radians.
inline float Sin(float a) { return std::sin(a); }
inline double Sin(double a) { return std::sin(a); }
inline long double Sin(long double a) { return std::sin(a); }
inline float Cos(float a) { return std::cos(a); }
inline double Cos(double a) { return std::cos(a); }
inline long double Cos(long double a) { return std::cos(a); }
inline float Tan(float a) { return std::tan(a); }
inline double Tan(double a) { return std::tan(a); }
inline long double Tan(long double a) { return std::tan(a); }
inline float ArcSin(float x) { return std::asin(x); }
inline double ArcSin(double x) { return std::asin(x); }
inline long double ArcSin(long double x) { return std::asin(x); }
inline float ArcCos(float x) { return std::acos(x); }
inline double ArcCos(double x) { return std::acos(x); }
inline long double ArcCos(long double x) { return std::acos(x); }
inline float ArcTan(float x) { return std::atan(x); }
inline double ArcTan(double x) { return std::atan(x); }
inline long double ArcTan(long double x) { return std::atan(x); }
// The angle of the point (x, y), in [-pi, pi].
inline float ArcTan(float x, float y) { return std::atan2(y, x); }
inline double ArcTan(double x, double y) { return std::atan2(y, x); }
// The angle of the point (x, y), in [0, 2 pi).
inline float Angle(float x, float y)
{
  float a = std::atan2(y, x);
  return a < 0 ? a + 6.2831855f : a;
}
inline double Angle(double x, double y)
{
  double a = std::atan2(y, x);
  return a < 0 ? a + TwoPi : a;
}

// Rounding to 64-bit integers. A NaN gives the missing-value marker
// (Limits<int64>::QuietNaN()); values beyond the 64-bit range saturate.
int64 Floor(double x);
inline int64 Floor(float x) { return Floor(double(x)); }
int64 Ceil(double x);
inline int64 Ceil(float x) { return Ceil(double(x)); }
// Floor(x + 0.5): a half goes up, so -2.5 gives -2.
inline int64 Round(double x) { return Floor(x + 0.5); }
inline int64 Round(float x) { return Floor(x + 0.5f); }
inline int64 Truncate(double x) { return x >= 0 ? Floor(x) : Ceil(x); }
inline int64 Truncate(float x) { return x >= 0 ? Floor(x) : Ceil(x); }
// Never positive: Floor(x) - x for x >= 0, x - Ceil(x) for x < 0.
inline double Fraction(double x) { return x >= 0 ? std::floor(x) - x : x - std::ceil(x); }
inline float Fraction(float x) { return x >= 0 ? std::floor(x) - x : x - std::ceil(x); }

inline float Abs(float x) { return x >= 0 ? x : -x; }
inline double Abs(double x) { return x >= 0 ? x : -x; }
// The least integer has no positive counterpart and stays as it is.
inline int32 Abs(int32 x) { return x >= 0 ? x : int32(0u - uint32(x)); }
inline int64 Abs(int64 x) { return x >= 0 ? x : int64(0ull - uint64(x)); }

// 2 to the power Ceil(Log2(Abs(x))); 0 for 0. The integer forms saturate.
float PowerOfTwoCeiling(float x);
double PowerOfTwoCeiling(double x);
int32 PowerOfTwoCeiling(int32 x);
int64 PowerOfTwoCeiling(int64 x);

// 0 inside (-tolerance, tolerance), else x.
inline float Chop(float x, float tolerance) { return (x > -tolerance && x < tolerance) ? 0.0f : x; }
inline double Chop(double x, double tolerance) { return (x > -tolerance && x < tolerance) ? 0.0 : x; }

// 1, -1 or 0 (also 0 for NaN).
inline float Sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }
inline double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }
inline int32 Sign(int32 x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
inline int64 Sign(int64 x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

inline float Hypotenuse(float a, float b) { return std::sqrt(a * a + b * b); }
inline double Hypotenuse(double a, double b) { return std::sqrt(a * a + b * b); }
inline float Distance(float x1, float y1, float x2, float y2) { return Hypotenuse(x2 - x1, y2 - y1); }
inline double Distance(double x1, double y1, double x2, double y2) { return Hypotenuse(x2 - x1, y2 - y1); }

// Integer modulo in [0, |b|) for a positive divisor and in (-|b|, 0] for a
// negative one: Mod(-1, 12) is 11, Mod(5, -3) is -2. A zero divisor gives -1.
int32 Mod(int32 a, int32 b);
int64 Mod(int64 a, int64 b);
// The fractional part of |a / b|, times b: Mod(-1.0, 3.0) is 1.0.
float Mod(float a, float b);
double Mod(double a, double b);

// Root of a x + b = 0. False (and x NaN) when there is no finite root.
bool SolveLinear(double& x, double a, double b);
// Real roots of a x^2 + b x + c = 0, in ascending order; returns how many were
// stored (see the cases in the implementation).
int SolveQuadratic(double& r1, double& r2, double a, double b, double c);

// Processor time of the process as the C library's clock reports it.
uint32 Clock();

namespace Memory
{
// Fill / copy count bytes; nothing happens for a null pointer or count <= 0.
void Set(void* destination, uint8 value, count n);
void Copy(void* destination, const void* source, count n);
} // namespace Memory
} // namespace prim
