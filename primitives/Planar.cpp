/*
 * Carries out the box and transform arithmetic declared in the header, on plain values with no
 * shared state. Boxes may hold their corners in either order, so unions and overlaps order them
 * first, while growing works from the sign of each extent. Emptiness is tested before coordinates
 * are combined.
 */
#include "primitives/Planar.h"

#include <limits>
#include <utility>

namespace prim::planar
{
void Box::normalize()
{
  if (a.x > b.x)
    std::swap(a.x, b.x);
  if (a.y > b.y)
    std::swap(a.y, b.y);
}

void Box::Dilate(double t)
{
  // Both signs are taken before a corner moves: with a.x = 10, b.x = 4 and t = 1, sx is -1 and the
  // corners become 11 and 3.
  const double sx = Sign(b.x - a.x), sy = Sign(b.y - a.y);
  a.x -= sx * t;
  b.x += sx * t;
  a.y -= sy * t;
  b.y += sy * t;
}

Box Box::operator+(const Box& other) const
{
  Box p = *this, q = other;
  const bool pEmpty = p.IsEmpty(), qEmpty = q.IsEmpty();
  p.normalize();
  q.normalize();
  if (pEmpty && qEmpty)
    return Box();
  if (pEmpty)
    return q;
  if (qEmpty)
    return p;
  return Box(Min(p.a.x, q.a.x), Min(p.a.y, q.a.y), Max(p.b.x, q.b.x), Max(p.b.y, q.b.y));
}

Box Box::operator+(const Complex<double>& p) const
{
  if (p.IsUndefined())
    return *this;
  if (IsEmpty())
    return Box(p, p);
  return Box(Min(a.x, p.x), Min(a.y, p.y), Max(b.x, p.x), Max(b.y, p.y));
}

Affine Affine::Rotate(double angle)
{
  const double cs = Cos(angle), sn = Sin(angle);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::operator*(const Affine& u) const
{
  // The translation of u passes through this linear part before this offset is added:
  // Translate(10, 0) * Scale(2) takes x = 3 to 16.
  return {u.a * a + u.b * c,       u.a * b + u.b * d,       u.c * a + u.d * c,
          u.c * b + u.d * d,       u.e * a + u.f * c + e,   u.e * b + u.f * d + f};
}

Affine Affine::Inverse() const
{
  const double determinant = a * d - b * c;
  if (determinant == 0)
    return {0, 0, 0, 0, 0, 0};
  const double k = 1 / determinant;
  return {d * k, -b * k, -c * k, a * k, (c * f - d * e) * k, (b * e - a * f) * k};
}

IntBox IntBox::intersection(const IntBox& other) const
{
  if (IsEmpty() || other.IsEmpty())
    return {};
  const int64 left = Max(Left(), other.Left()), right = Min(Right(), other.Right());
  const int64 bottom = Max(Bottom(), other.Bottom()), top = Min(Top(), other.Top());
  // Strict comparisons keep boxes that only touch: 0..5 and 5..9 overlap in 5..5, which has no
  // width yet is not empty.
  if (left > right || bottom > top)
    return {};
  return {{left, bottom}, {right, top}};
}

IntBox IntBox::unionWith(const IntBox& other) const
{
  if (IsEmpty())
    return other;
  if (other.IsEmpty())
    return *this;
  return {{Min(Left(), other.Left()), Min(Bottom(), other.Bottom())},
          {Max(Right(), other.Right()), Max(Top(), other.Top())}};
}

IntBox IntBox::grow(int64 pixels) const
{
  // Moving a marker coordinate would turn an empty box into an ordinary one.
  if (IsEmpty())
    return *this;
  const auto sign = [](int64 from, int64 to) -> int64 { return to > from ? 1 : to < from ? -1 : 0; };
  // Held at the ends of the 64-bit range rather than wrapping.
  const auto add = [](int64 v, int64 d) {
    int64 sum = 0;
    if (!__builtin_add_overflow(v, d, &sum))
      return sum;
    return d > 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
  };
  const int64 dx = pixels * sign(a.x, b.x), dy = pixels * sign(a.y, b.y);
  return {{add(a.x, -dx), add(a.y, -dy)}, {add(b.x, dx), add(b.y, dy)}};
}
} // namespace prim::planar
