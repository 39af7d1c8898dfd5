#pragma once
// prim::Rational<T>: exact fractions for score times (onsets, durations,
// offsets), kept as numerator / denominator. A denominator of 0 marks the
// empty value (no value, or the result of an impossible operation); the empty
// value made here is always 0/0. Results are normalised: positive
// denominator, no common factor, zero as 0/1.
//
// Arithmetic never traps: an empty operand, a division by zero, or a result
// that does not fit in T gives the empty value.
#include "primitives/Math.h"

#include <type_traits>

namespace prim
{
namespace detail
{
template <typename T>
bool checkedMultiply(T a, T b, T& out)
{
  return !__builtin_mul_overflow(a, b, &out);
}
} // namespace detail

// Greatest common divisor of |a| and |b| (positive); 0 when either is 0 or
// either is the least integer (whose magnitude does not exist).
template <typename T>
T gcd(T a, T b)
{
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
  if (a == 0 || b == 0 || a == Limits<T>::Min() || b == Limits<T>::Min())
    return 0;
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  while (b != 0)
  {
    const T r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Least common multiple of |a| and |b|; 0 when either is 0 or when it does
// not fit in T.
template <typename T>
T lcm(T a, T b)
{
  const T g = gcd(a, b);
  if (g == 0)
    return 0;
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  T m;
  return detail::checkedMultiply(T(a / g), b, m) ? m : T(0);
}

inline int64 gcd(int64 a, int64 b) { return gcd<int64>(a, b); }
inline int64 lcm(int64 a, int64 b) { return lcm<int64>(a, b); }

template <typename T>
class Rational
{
  static_assert(std::is_integral_v<T> && std::is_signed_v<T>, "Rational needs a signed integer type");

public:
  Rational() noexcept = default; // the empty value
  Rational(int n) noexcept : numerator(T(n)), denominator(1) {}
  Rational(T n, T d) noexcept : numerator(n), denominator(d) { normalise(); }

  // Stores both fields unchanged, without normalising.
  Rational& Set(T n, T d) noexcept
  {
    numerator = n;
    denominator = d;
    return *this;
  }
  Rational& operator=(int n) noexcept { return Set(T(n), 1); }

  T Numerator() const noexcept { return numerator; }
  T Denominator() const noexcept { return denominator; }
  bool IsEmpty() const noexcept { return denominator == 0; }
  bool IsNotEmpty() const noexcept { return denominator != 0; }
  double ToDouble() const noexcept { return denominator == 0 ? 0.0 : double(numerator) / double(denominator); }

  friend Rational operator+(const Rational& a, const Rational& b) { return sum(a, b, false); }
  friend Rational operator-(const Rational& a, const Rational& b) { return sum(a, b, true); }
  friend Rational operator*(const Rational& a, const Rational& b)
  {
    T n, d;
    if (!detail::checkedMultiply(b.numerator, a.numerator, n) ||
        !detail::checkedMultiply(b.denominator, a.denominator, d))
      return Rational();
    return Rational(n, d);
  }
  // Dividing by zero gives the empty value.
  friend Rational operator/(const Rational& a, const Rational& b)
  {
    T n, d;
    if (!detail::checkedMultiply(a.numerator, b.denominator, n) ||
        !detail::checkedMultiply(a.denominator, b.numerator, d))
      return Rational();
    return Rational(n, d);
  }
  Rational operator-() const { return *this * Rational(T(-1), T(1)); }

  Rational& operator+=(const Rational& b) { return assign(*this + b); }
  Rational& operator-=(const Rational& b) { return assign(*this - b); }
  Rational& operator*=(const Rational& b) { return assign(*this * b); }
  Rational& operator/=(const Rational& b) { return assign(*this / b); }

  // Field by field, so normalised values compare by value.
  friend bool operator==(const Rational& a, const Rational& b)
  {
    return a.numerator == b.numerator && a.denominator == b.denominator;
  }
  friend bool operator!=(const Rational& a, const Rational& b) { return !(a == b); }
  friend bool operator==(const Rational& a, int k) { return a.numerator == T(k) && a.denominator == 1; }
  friend bool operator!=(const Rational& a, int k) { return !(a == k); }

  // Ordering by the sign of the normalised difference (0 when it is empty).
  friend bool operator<(const Rational& a, const Rational& b) { return (a - b).numerator < 0; }
  friend bool operator>(const Rational& a, const Rational& b) { return (a - b).numerator > 0; }
  friend bool operator<=(const Rational& a, const Rational& b) { return (a - b).numerator <= 0; }
  friend bool operator>=(const Rational& a, const Rational& b) { return (a - b).numerator >= 0; }

private:
  static Rational sum(const Rational& a, const Rational& b, bool subtract)
  {
    if (a.denominator == 0 || b.denominator == 0)
      return Rational();
    const T m = lcm(a.denominator, b.denominator);
    T left, right, n;
    if (m == 0 || !detail::checkedMultiply(a.numerator, T(m / a.denominator), left) ||
        !detail::checkedMultiply(b.numerator, T(m / b.denominator), right))
      return Rational();
    const bool overflow = subtract ? __builtin_sub_overflow(left, right, &n) : __builtin_add_overflow(left, right, &n);
    return overflow ? Rational() : Rational(n, m);
  }

  Rational& assign(const Rational& r) { return Set(r.numerator, r.denominator); }

  void normalise() noexcept
  {
    if (denominator < 0)
    {
      if (numerator == Limits<T>::Min() || denominator == Limits<T>::Min())
      {
        Set(0, 0);
        return;
      }
      numerator = -numerator;
      denominator = -denominator;
    }
    if (denominator == 0)
    {
      numerator = 0;
      return;
    }
    if (numerator == 0)
    {
      denominator = 1;
      return;
    }
    const T g = gcd(numerator, denominator);
    if (g < 1)
    {
      Set(0, 0);
      return;
    }
    // Divided by their greatest common divisor, the two are coprime.
    if (g != 1)
    {
      numerator /= g;
      denominator /= g;
    }
  }

  T numerator = 0;
  T denominator = 0;
};

template <typename T>
Rational<T> Abs(const Rational<T>& a)
{
  return a > Rational<T>(0) ? a : -a;
}

} // namespace prim
