#include "engraving/OutlineClearance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using prim::planar::Box;
using prim::planar::Line;
using prim::planar::Vector;

lumo::Path box(double x0, double y0, double x1, double y1)
{
  lumo::Path path;
  path.AddBox(Box(x0, y0, x1, y1), true);
  return path;
}

const double pi = 3.14159265358979323846;
} // namespace

TEST(OutlineClearance, MeasuresAlongTheDirection)
{
  const lumo::Path a = box(0, 0, 1, 1);
  struct Case
  {
    const char* name;
    lumo::Path moving;
    Vector origin;
    double theta, start, scale, expected;
  };
  Case cases[] = {
      {"to the left, its right edge touching", box(0, 0, 1, 1), {0, 0}, pi, 10, 1, 1},
      {"start 0 is the mean diagonal", box(0, 0, 1, 1), {0, 0}, pi, 0, 1, 1},
      {"wholly above: nothing faces", box(0, 2, 1, 3), {0, 0}, pi, 10, 1, 0},
      {"to the right from the origin", box(-1, 0, 0, 1), {0, 0}, 0, 10, 1, 2},
      {"scaled twice", box(0, 0, 1, 1), {0, 0}, pi, 10, 2, 2},
      {"partly overlapping heights", box(0, 0.5, 1, 1.5), {0, 0}, pi, 10, 1, 1},
      // At start distance 0.5 the moving box overlaps the fixed one: the gaps
      // of the overlapping pairs are not positive and take no part.
      {"already overlapping at the start", box(0, 0, 1, 1), {0, 0}, pi, 0.5, 1, 0},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(modern::outlineClearance(a, c.moving, c.origin, c.theta, c.start, c.scale), c.expected, 1e-9);
  }
  EXPECT_NEAR(modern::clearanceStartDistance(a, a), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(modern::outlineClearance(lumo::Path(), a, {0, 0}, pi, 10, 1), 0.0) << "no polygons";
}

TEST(OutlineClearance, SegmentHelpers)
{
  double x = 0;
  const Line slanted({0, 0}, {2, 4});
  ASSERT_TRUE(modern::segmentXAtY(slanted, 0, x));
  EXPECT_EQ(x, 0.0);
  ASSERT_TRUE(modern::segmentXAtY(slanted, 4, x));
  EXPECT_EQ(x, 2.0);
  ASSERT_TRUE(modern::segmentXAtY(Line({1, 2}, {3, 2}), 2, x));
  EXPECT_EQ(x, 1.0) << "a level segment answers its first end";
  ASSERT_TRUE(modern::segmentXAtY(slanted, 1, x));
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_FALSE(modern::segmentXAtY(slanted, 5, x));
  EXPECT_FALSE(modern::segmentXAtY(slanted, -1, x));

  // Cut at bounds strictly inside the height range only; ends ordered upwards.
  Line clipped = modern::clipSegmentToYRange(Line({2, 4}, {0, 0}), 1, 3);
  EXPECT_DOUBLE_EQ(clipped.a.y, 1);
  EXPECT_DOUBLE_EQ(clipped.a.x, 0.5);
  EXPECT_DOUBLE_EQ(clipped.b.y, 3);
  clipped = modern::clipSegmentToYRange(slanted, -1, 5);
  EXPECT_EQ(clipped.a.y, 0.0);
  EXPECT_EQ(clipped.b.y, 4.0);
  clipped = modern::clipSegmentToYRange(slanted, 6, 7);
  EXPECT_EQ(clipped.a.y, 0.0) << "wholly outside: unchanged";
  EXPECT_EQ(clipped.b.y, 4.0);

  EXPECT_DOUBLE_EQ(modern::horizontalGap(slanted, {3, 2}), 2.0);
  EXPECT_EQ(modern::horizontalGap(slanted, {-3, 2}), 0.0) << "left of the segment";
  EXPECT_EQ(modern::horizontalGap(slanted, {3, 9}), 0.0) << "above it";
}
