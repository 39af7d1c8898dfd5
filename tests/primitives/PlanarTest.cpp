/*
 * Checks planar points, boxes and affine transforms against results worked out by hand. Undefined
 * values are the thread running through it: a NaN coordinate makes a point undefined and a box
 * empty, and the integer types use a reserved number for the same purpose. Box corners may lie in
 * either order, so many cases repeat a rectangle with its corners swapped. Exact comparison is
 * used where the arithmetic does not round, and a tolerance where trigonometry or an inverse can
 * leave a small error.
 */
#include "primitives/Planar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using prim::Complex;
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::IntVector;
using prim::planar::Vector;

// NaN compares unequal even to itself, so expectations about it go through isnan or IsUndefined,
// not EXPECT_EQ.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double pi = 3.14159265358979323846;

// Compares the stored corners, not the derived sides, so a change in the order of a and b fails as
// well as a wrong value.
void expectCorners(const Box& box, double x0, double y0, double x1, double y1)
{
  EXPECT_EQ(box.a.x, x0);
  EXPECT_EQ(box.a.y, y0);
  EXPECT_EQ(box.b.x, x1);
  EXPECT_EQ(box.b.y, y1);
}

TEST(Complex, EqualityIsExact)
{
  EXPECT_TRUE(Complex<double>(1, 2) == Complex<double>(1, 2));
  EXPECT_FALSE(Complex<double>(1, 2) == Complex<double>(1, 2.000001));
  EXPECT_TRUE(Complex<double>(0, -0.0) == Complex<double>(0, 0));
  Complex<double> infinite(inf, 0), undefined(nan, 0);
  // Two plain infinities would compare equal, so the operator cannot be a mere == on each
  // coordinate. The point is still not undefined.
  EXPECT_FALSE(infinite == infinite);
  EXPECT_FALSE(undefined == undefined);
  EXPECT_TRUE(undefined.IsUndefined());
  EXPECT_FALSE(infinite.IsUndefined());
}

TEST(Complex, ArithmeticAndPolarForm)
{
  Complex<double> p(1, 2), q(3, -1);
  EXPECT_EQ(p + q, Complex<double>(4, 1));
  EXPECT_EQ(p - q, Complex<double>(-2, 3));
  EXPECT_EQ(p * 2.0, Complex<double>(2, 4));
  EXPECT_EQ(p / 2.0, Complex<double>(0.5, 1));
  p += q;
  EXPECT_EQ(p, Complex<double>(4, 1));
  EXPECT_EQ(Complex<double>(3, 4).Mag(), 5);

  // Angles count upward from 0 past pi instead of turning negative: atan2 would give -pi/2 for (0,
  // -1), where 3 * pi / 2 is expected here.
  EXPECT_DOUBLE_EQ(Complex<double>(0, -1).Angle(), 3 * pi / 2);
  EXPECT_DOUBLE_EQ(Complex<double>(-1, 0).Angle(), pi);
  EXPECT_EQ(Complex<double>(0, 0).Angle(), 0);
  Complex<double> r;
  // The angle comes first, then the length. The cosine of the double nearest pi / 2 is about 6e-17
  // and not 0, hence the tolerance on x.
  r.Polar(pi / 2, 2);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(r.y, 2);

  Vector v(1.5, 2.5);
  Complex<double> c = v;
  Vector w = c + v;
  EXPECT_EQ(w, Complex<double>(3, 5));
  EXPECT_EQ(Vector(), Complex<double>(0, 0));
}

TEST(Complex, ConversionToIntegerPointsTruncatesTowardZero)
{
  struct Case
  {
    double x, y;
    prim::int64 ix, iy;
  };
  // An integer has no NaN, so a reserved value marks it. Each coordinate converts on its own,
  // (nan, 3) giving (missing, 3), and values beyond 64 bits are held at the nearest end of the
  // range.
  const prim::int64 missing = prim::Limits<prim::int64>::QuietNaN();
  const Case cases[] = {
      {-1.7, 2.9, -1, 2},
      {0.999, -0.999, 0, 0},
      {1e300, -1e300, INT64_MAX, INT64_MIN},
      {inf, -inf, INT64_MAX, INT64_MIN},
      {nan, 3, missing, 3},
  };
  for (const auto& c : cases)
  {
    IntVector v(Complex<double>(c.x, c.y));
    EXPECT_EQ(v.x, c.ix) << c.x;
    EXPECT_EQ(v.y, c.iy) << c.y;
  }
  Complex<double> back = IntVector(-3, 4) + IntVector(1, 1);
  EXPECT_EQ(back, Complex<double>(-2, 5));
}

TEST(Box, SidesCornersAndSizeWhicheverWayTheCornersLie)
{
  // All three are the rectangle from (1, 1) to (3, 4), given by different diagonals. Top is the
  // larger y, and the sizes stay positive: 3 - 1 = 2 and 4 - 1 = 3.
  for (const Box& box : {Box(3, 1, 1, 4), Box(1, 4, 3, 1), Box(Complex<double>(1, 1), Complex<double>(3, 4))})
  {
    EXPECT_EQ(box.TopLeft(), Complex<double>(1, 4));
    EXPECT_EQ(box.TopRight(), Complex<double>(3, 4));
    EXPECT_EQ(box.BottomLeft(), Complex<double>(1, 1));
    EXPECT_EQ(box.BottomRight(), Complex<double>(3, 1));
    EXPECT_EQ(box.Width(), 2);
    EXPECT_EQ(box.Height(), 3);
    EXPECT_FALSE(box.IsEmpty());
  }
  Box point(2, 2, 2, 2);
  // Having no area is not the same as being empty. The box still contains nothing, because no x
  // satisfies 2 <= x < 2.
  EXPECT_FALSE(point.IsEmpty());
  EXPECT_FALSE(point.contains(Complex<double>(2, 2)));
}

TEST(Box, ContainsIncludesOnlyTheLeftAndBottomEdges)
{
  // With half-open edges, two boxes side by side never both claim a point on their common edge:
  // (2, 1) belongs to the neighbour on the right.
  Box box(1, 1, 2, 2);
  EXPECT_TRUE(box.contains({1, 1}));
  EXPECT_TRUE(box.contains({1.5, 1.999}));
  EXPECT_FALSE(box.contains({2, 1}));
  EXPECT_FALSE(box.contains({1, 2}));
  EXPECT_FALSE(box.contains({nan, 1.5}));
}

TEST(Box, DilateGrowsEverySideWhicheverWayTheCornersLie)
{
  Box reversed(2, 2, 1, 1);
  // Each corner moves away from the other one. Here a is the larger, so it goes from 2 to 2.5
  // while b goes from 1 to 0.5.
  reversed.Dilate(0.5);
  expectCorners(reversed, 2.5, 2.5, 0.5, 0.5);

  Box flat(0, 0, 0, 3);
  // Both corners have x = 0, which leaves no direction to grow in, so the width stays 0 while y
  // spreads from 0..3 to -0.5..3.5.
  flat.Dilate(0.5);
  expectCorners(flat, 0, -0.5, 0, 3.5);

  Box shrink(0, 0, 4, 4);
  shrink.Dilate(-1);
  expectCorners(shrink, 1, 1, 3, 3);

  Box empty;
  empty.Dilate(1);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(Box, TheEmptyBox)
{
  Box empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(Box(0, 0, 1, nan).IsEmpty());
  for (double v : {empty.Left(), empty.Right(), empty.Top(), empty.Bottom(), empty.Width(), empty.Height(),
                   empty.TopLeft().x, empty.BottomRight().y})
    EXPECT_TRUE(std::isnan(v));
  // Putting the corners in order must not turn NaN into a number, or an empty box would start to
  // contain points.
  empty.normalize();
  EXPECT_TRUE(empty.a.IsUndefined() && empty.b.IsUndefined());
  for (const Complex<double>& p : {Complex<double>(0, 0), Complex<double>(-1e300, 1e300), Complex<double>(nan, nan)})
    EXPECT_FALSE(empty.contains(p));
}

TEST(Box, UnionAndGrowingByPoints)
{
  Box unit(0, 0, 1, 1);
  // The empty box is the neutral element of +, so a running union can start from Box() without
  // drawing in the origin.
  expectCorners(Box() + unit, 0, 0, 1, 1);
  expectCorners(unit + Box(), 0, 0, 1, 1);
  EXPECT_TRUE((Box() + Box()).IsEmpty());
  expectCorners(Box(1, 1, 0, 0) + Box(), 0, 0, 1, 1); // the kept operand is normalised
  expectCorners(Box(3, 3, 2, 2) + Box(-1, 0, 0, 1), -1, 0, 3, 3);

  Box grown = (Box() + unit) + Complex<double>(5, -1);
  expectCorners(grown, 0, -1, 5, 1);

  Box built;
  // The first point has to become both corners, since there is nothing to compare it with; after
  // all three, x spans -1..2 and y spans -4..3.
  for (const Complex<double>& p : {Complex<double>(2, 2), Complex<double>(-1, 3), Complex<double>(0, -4)})
    built = built + p;
  expectCorners(built, -1, -4, 2, 3);

  // An undefined point adds nothing, and leaves an empty box empty.
  expectCorners(unit + Complex<double>(nan, 7), 0, 0, 1, 1);
  EXPECT_TRUE((Box() + Complex<double>(1, nan)).IsEmpty());
}

TEST(IntBox, EmptyBoxIntersectionUnionAndGrowth)
{
  using prim::planar::IntBox;
  const IntBox empty;
  EXPECT_TRUE(empty.IsEmpty());
  // An empty integer box has width 0, where the floating-point box gives NaN, so a zero width
  // alone does not tell that a box is empty.
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_FALSE(empty.contains({0, 0}));
  EXPECT_TRUE(IntBox({0, 0}, {prim::Limits<prim::int64>::QuietNaN(), 3}).IsEmpty());

  // Corners in either order; width and height are signed.
  const IntBox reversed({10, 10}, {0, 0});
  EXPECT_EQ(reversed.Width(), -10);
  EXPECT_EQ(reversed.Left(), 0);

  // Closed edges: boxes that only touch meet in a line.
  const IntBox touching = IntBox({0, 0}, {10, 10}).intersection(IntBox({10, 5}, {20, 20}));
  // The x ranges 0..10 and 10..20 share just x = 10, and the y ranges 0..10 and 5..20 share 5..10.
  // One step further right, at 11, nothing is shared and the result is empty.
  EXPECT_FALSE(touching.IsEmpty());
  EXPECT_EQ(touching.Width(), 0);
  EXPECT_EQ(touching.Height(), 5);
  EXPECT_TRUE(IntBox({0, 0}, {10, 10}).intersection(IntBox({11, 0}, {20, 10})).IsEmpty());
  EXPECT_TRUE(reversed.intersection(empty).IsEmpty());
  const IntBox overlap = reversed.intersection(IntBox({5, 20}, {15, 5}));
  EXPECT_EQ(overlap.a, IntVector(5, 5));
  EXPECT_EQ(overlap.b, IntVector(10, 10));

  const IntBox both = IntBox({0, 0}, {10, 10}).unionWith(IntBox({-5, 3}, {4, 20}));
  EXPECT_EQ(both.a, IntVector(-5, 0));
  EXPECT_EQ(both.b, IntVector(10, 20));
  // The operand that is not empty comes back with its corners as they were, (10, 10) first, unlike
  // the + of Box, which puts them in order.
  EXPECT_EQ(empty.unionWith(reversed).a, reversed.a);
  EXPECT_EQ(reversed.unionWith(empty).b, reversed.b);

  // Growth follows the corners' order, and a box of no width keeps it.
  const IntBox grown = reversed.grow(2);
  EXPECT_EQ(grown.a, IntVector(12, 12));
  EXPECT_EQ(grown.b, IntVector(-2, -2));
  const IntBox line = IntBox({3, 0}, {3, 10}).grow(2);
  EXPECT_EQ(line.Width(), 0);
  EXPECT_EQ(line.Height(), 14);

  // Left and bottom edges belong to the box, right and top edges do not.
  EXPECT_TRUE(reversed.contains({0, 0}));
  EXPECT_FALSE(reversed.contains({10, 5}));
  EXPECT_FALSE(reversed.contains({5, 10}));
}

TEST(Affine, CompositionAppliesTheRightFactorFirst)
{
  const Complex<double> p(1, 1);
  // Scaling first takes (1, 1) to (2, 2) and then to (3, 4); moving first takes it to (2, 3) and
  // then to (4, 6).
  EXPECT_EQ((Affine::Translate(Vector(1, 2)) * Affine::Scale(2)) * p, Complex<double>(3, 4));
  EXPECT_EQ((Affine::Scale(2) * Affine::Translate(Vector(1, 2))) * p, Complex<double>(4, 6));
  EXPECT_EQ(Affine::Scale(Vector(2, 3)) * p, Complex<double>(2, 3));
  EXPECT_EQ(Affine::Unit() * p, p);

  Complex<double> turned = Affine::Rotate(pi / 2) * Complex<double>(1, 0);
  EXPECT_NEAR(turned.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(turned.y, 1); // counter-clockwise

  Affine t = Affine::Translate(Vector(5, -3));
  t *= Affine::Rotate(0.3);
  EXPECT_EQ(t * p, Affine::Translate(Vector(5, -3)) * (Affine::Rotate(0.3) * p));
}

TEST(Affine, InverseUndoesAndTakesBackTheLastFactor)
{
  // The determinant is 2 * 3 - 1 * (-1) = 7, so an inverse exists. Dividing by u multiplies by its
  // inverse on the right, which is why it cancels the factor applied just before.
  const Affine t(2, 1, -1, 3, 4, 5);
  const Affine u = Affine::Rotate(0.7) * Affine::Scale(Vector(2, 0.5)) * Affine::Translate(Vector(-1, 8));
  Affine product = t;
  product *= u;
  product /= u;
  for (double v : {product.a - t.a, product.b - t.b, product.c - t.c, product.d - t.d, product.e - t.e, product.f - t.f})
    EXPECT_NEAR(v, 0, 1e-12);

  Complex<double> p(3, -7), back = t.Inverse() * (t * p);
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, -7, 1e-12);

  // A scale of 0 has determinant 0 and no inverse. The result is all zeros, so no infinity or NaN
  // spreads into later products.
  Affine singular = Affine::Scale(0).Inverse();
  for (double v : {singular.a, singular.b, singular.c, singular.d, singular.e, singular.f})
    EXPECT_EQ(v, 0);
}
} // namespace
