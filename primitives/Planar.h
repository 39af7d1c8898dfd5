#pragma once
// Planar geometry of the drawing layer: points (prim::Complex), integer points,
// boxes and 2-D affine transforms. Drawing coordinates grow upward in y, so of
// a box Top is the larger y and Bottom the smaller.
//
// Everything here is a plain value without failure reports. NaN marks the
// missing: a point with a NaN coordinate is undefined and a box with one is
// empty (the default box has both corners (NaN, NaN)).
#include "primitives/Array.h"
#include "primitives/Limits.h"
#include "primitives/Math.h"
#include "primitives/Types.h"

#include <cmath>

namespace prim
{
// The smaller / larger operand; the second one when they are equal or when
// either is NaN.
template <class T>
constexpr T Min(T a, T b)
{
  return a < b ? a : b;
}
template <class T>
constexpr T Max(T a, T b)
{
  return a > b ? a : b;
}

namespace planar
{
// A point of two 64-bit integers: pixel positions and sizes.
struct IntVector
{
  int64 x = 0;
  int64 y = 0;

  constexpr IntVector() = default;
  constexpr IntVector(int64 x, int64 y) : x(x), y(y) {}

  IntVector operator+(const IntVector& o) const { return {x + o.x, y + o.y}; }
  IntVector operator-(const IntVector& o) const { return {x - o.x, y - o.y}; }
  bool operator==(const IntVector& o) const { return x == o.x && y == o.y; }
  bool operator!=(const IntVector& o) const { return !(*this == o); }
};

// An axis-aligned box of two integer corners in any order: pixel boxes. The
// empty box has both corners at the integer marker of a missing value; a box
// with the marker in any coordinate is empty.
struct IntBox
{
  IntVector a{Limits<int64>::QuietNaN(), Limits<int64>::QuietNaN()};
  IntVector b{Limits<int64>::QuietNaN(), Limits<int64>::QuietNaN()};

  IntBox() = default; // the empty box
  constexpr IntBox(const IntVector& a, const IntVector& b) : a(a), b(b) {}

  bool IsEmpty() const
  {
    const int64 marker = Limits<int64>::QuietNaN();
    return a.x == marker || a.y == marker || b.x == marker || b.y == marker;
  }

  int64 Left() const { return a.x < b.x ? a.x : b.x; }
  int64 Right() const { return a.x < b.x ? b.x : a.x; }
  int64 Bottom() const { return a.y < b.y ? a.y : b.y; }
  int64 Top() const { return a.y < b.y ? b.y : a.y; }
  // The signed differences of the corners, b - a; 0 for the empty box.
  int64 Width() const { return IsEmpty() ? 0 : b.x - a.x; }
  int64 Height() const { return IsEmpty() ? 0 : b.y - a.y; }

  // Left and bottom edges belong to the box, right and top edges do not.
  bool contains(const IntVector& p) const
  {
    return !IsEmpty() && Left() <= p.x && p.x < Right() && Bottom() <= p.y && p.y < Top();
  }

  // The overlap of the two boxes, each taken with ordered corners and closed
  // edges; empty when they do not meet or either is empty.
  IntBox intersection(const IntBox& other) const;
  // The smallest box holding both; an empty operand yields the other.
  IntBox unionWith(const IntBox& other) const;
  // Each corner moves outward by the pixels times the sign of the box's
  // width or height, so a box of no width does not grow sideways.
  IntBox grow(int64 pixels) const;
};
} // namespace planar

// A point or vector: x is the real part, y the imaginary part.
template <class T>
struct Complex
{
  T x = 0;
  T y = 0;

  constexpr Complex() = default;
  constexpr Complex(T x, T y) : x(x), y(y) {}
  constexpr Complex(const planar::IntVector& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)) {}

  Complex operator+(const Complex& o) const { return {x + o.x, y + o.y}; }
  Complex operator-(const Complex& o) const { return {x - o.x, y - o.y}; }
  Complex operator*(T s) const { return {x * s, y * s}; }
  Complex operator/(T s) const { return {x / s, y / s}; } // division by 0 follows floating point
  Complex& operator+=(const Complex& o)
  {
    x += o.x;
    y += o.y;
    return *this;
  }

  // Exact: no tolerance; +0 equals -0, and a point with a NaN or infinite
  // coordinate equals no point, itself included.
  bool operator==(const Complex& o) const { return Limits<T>::IsEqual(x, o.x) && Limits<T>::IsEqual(y, o.y); }
  bool operator!=(const Complex& o) const { return !(*this == o); }

  // Each coordinate truncated toward zero. A NaN coordinate gives the integer
  // marker of a missing value; coordinates beyond the 64-bit range give the
  // nearest end of it.
  explicit operator planar::IntVector() const { return {Truncate(x), Truncate(y)}; }

  // Sets the point at the given angle (radians) and distance from the origin.
  void Polar(T angle, T magnitude)
  {
    x = Cos(angle) * magnitude;
    y = Sin(angle) * magnitude;
  }

  // The direction of the point seen from the origin, in [0, 2 pi).
  T Angle() const { return prim::Angle(x, y); }

  // The distance from the origin.
  T Mag() const { return Hypotenuse(x, y); }

  // True when either coordinate is NaN.
  bool IsUndefined() const { return std::isnan(x) || std::isnan(y); }
};

namespace planar
{
// The type of layout sizes and positions.
struct Vector : Complex<double>
{
  constexpr Vector() = default;
  constexpr Vector(double x, double y) : Complex<double>(x, y) {}
  constexpr Vector(const Complex<double>& c) : Complex<double>(c) {}
};

// An outline: its points in the order they were appended.
using Polygon = Array<Complex<double>>;

// A segment between two points, in either order.
struct Line
{
  Complex<double> a, b;

  constexpr Line() = default;
  constexpr Line(const Complex<double>& a, const Complex<double>& b) : a(a), b(b) {}
};

// An axis-aligned box given by two corners in any order.
struct Box
{
  Complex<double> a{Limits<double>::QuietNaN(), Limits<double>::QuietNaN()};
  Complex<double> b{Limits<double>::QuietNaN(), Limits<double>::QuietNaN()};

  Box() = default; // the empty box
  Box(const Complex<double>& a, const Complex<double>& b) : a(a), b(b) {}
  Box(double x0, double y0, double x1, double y1) : a(x0, y0), b(x1, y1) {}

  double Left() const { return Min(a.x, b.x); }
  double Right() const { return Max(a.x, b.x); }
  double Bottom() const { return Min(a.y, b.y); }
  double Top() const { return Max(a.y, b.y); }
  Complex<double> TopLeft() const { return {Left(), Top()}; }
  Complex<double> TopRight() const { return {Right(), Top()}; }
  Complex<double> BottomLeft() const { return {Left(), Bottom()}; }
  Complex<double> BottomRight() const { return {Right(), Bottom()}; }
  double Width() const { return std::fabs(b.x - a.x); }
  double Height() const { return std::fabs(b.y - a.y); }

  bool IsEmpty() const { return a.IsUndefined() || b.IsUndefined(); }

  // Puts the smaller x and the smaller y into the first corner.
  void normalize();

  // Moves every side outward by t (inward for a negative t), whichever way
  // the corners lie; an axis along which the box has no extent stays so.
  void Dilate(double t);

  // Left and bottom edges belong to the box, right and top edges do not.
  bool contains(const Complex<double>& p) const
  {
    return Left() <= p.x && Bottom() <= p.y && p.x < Right() && p.y < Top();
  }

  // The union of two boxes; an empty operand adds nothing.
  Box operator+(const Box& other) const;

  // The box grown to hold the point. An empty box becomes the point itself;
  // an undefined point adds nothing.
  Box operator+(const Complex<double>& p) const;
};

// A 2-D affine transform in the operand order of the PDF "cm" operator:
// (x, y) maps to (a x + c y + e, b x + d y + f). The translation is stored
// first: a reader after a placement's offset alone then finds it at the
// start of the transform, on the line of whatever stands before it.
struct Affine
{
  double e = 0, f = 0, a = 1, b = 0, c = 0, d = 1;

  Affine() = default;
  Affine(double a, double b, double c, double d, double e, double f) : e(e), f(f), a(a), b(b), c(c), d(d) {}

  static Affine Unit() { return {}; }
  static Affine Translate(const Complex<double>& t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine Scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static Affine Scale(const Complex<double>& s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Counter-clockwise in the y-up system.
  static Affine Rotate(double angle);

  // T * U applies U first, then T.
  Affine operator*(const Affine& u) const;
  Affine& operator*=(const Affine& u) { return *this = *this * u; }

  // The all-zero transform when the determinant is exactly 0.
  Affine Inverse() const;
  // Takes back a factor that *= added last.
  Affine& operator/=(const Affine& u) { return *this = *this * u.Inverse(); }

  Complex<double> operator*(const Complex<double>& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};
} // namespace planar
} // namespace prim
