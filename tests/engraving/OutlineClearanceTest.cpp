/*
 * Checks the geometry that keeps one outline off another: how far a moving outline has to stand
 * from a fixed one along a direction, whether two outlines overlap, and the arithmetic on single
 * segments. The outlines are built from plain boxes, so the expected distances can be worked out
 * by hand. The last test joins the two questions: the distance from placingClearance is applied as
 * a shift and must then pass outlinesOverlap, while the plain sweep's distance for the same kind
 * of layout must not.
 */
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

// As a sweep angle in radians this points left, so a clearance c found with it is applied as a
// shift of -c in x.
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
    // The expected value is the distance at which the outlines touch, not the gap between them. In
    // the first case the moving box starts at x -10 to -9, nine short of the fixed box's left edge
    // at 0, and 10 - 9 leaves 1. With nothing facing it the answer is 0.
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
  // Both outlines are unit squares with a diagonal of √2, so their mean is √2 too.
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
  // The segment was given from top to bottom, yet a is the lower end: it lies on x = y / 2, so the
  // cut at 1 falls at x 0.5.
  EXPECT_DOUBLE_EQ(clipped.a.y, 1);
  EXPECT_DOUBLE_EQ(clipped.a.x, 0.5);
  EXPECT_DOUBLE_EQ(clipped.b.y, 3);
  clipped = modern::clipSegmentToYRange(slanted, -1, 5);
  EXPECT_EQ(clipped.a.y, 0.0);
  EXPECT_EQ(clipped.b.y, 4.0);
  clipped = modern::clipSegmentToYRange(slanted, 6, 7);
  EXPECT_EQ(clipped.a.y, 0.0) << "wholly outside: unchanged";
  EXPECT_EQ(clipped.b.y, 4.0);

  // At height 2 the segment stands at x 1, and 3 - 1 gives 2. A point on the other side answers 0,
  // not a negative gap.
  EXPECT_DOUBLE_EQ(modern::horizontalGap(slanted, {3, 2}), 2.0);
  EXPECT_EQ(modern::horizontalGap(slanted, {-3, 2}), 0.0) << "left of the segment";
  EXPECT_EQ(modern::horizontalGap(slanted, {3, 9}), 0.0) << "above it";
}

namespace
{
lumo::Path boxes(std::initializer_list<Box> list)
{
  lumo::Path path;
  for (const Box& b : list)
    path.AddBox(b, true);
  return path;
}
} // namespace

TEST(OutlineClearance, OverlapLeavesOutTouching)
{
  const lumo::Path a = box(0, 0, 1, 1);
  struct Case
  {
    const char* name;
    lumo::Path other;
    bool overlaps;
  };
  Case cases[] = {
      {"side by side, touching", box(1, 0, 2, 1), false},
      {"corner to corner", box(1, 1, 2, 2), false},
      {"apart", box(3, 0, 4, 1), false},
      {"partly over it", box(0.5, 0.5, 1.5, 1.5), true},
      {"the same box", box(0, 0, 1, 1), true},
      {"wholly inside it", box(0.25, 0.25, 0.75, 0.75), true},
      {"a bar crossing it, no corner inside the other", box(-1, 0.25, 2, 0.75), true},
      {"the second of two polygons over it", boxes({Box(5, 5, 6, 6), Box(0.9, 0.9, 2, 2)}), true},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Asked both ways round, because containment and crossing look different from each side: the
    // small box has its corners inside the large one, but not the reverse.
    EXPECT_EQ(modern::outlinesOverlap(a, c.other), c.overlaps);
    EXPECT_EQ(modern::outlinesOverlap(c.other, a), c.overlaps);
  }
  EXPECT_FALSE(modern::outlinesOverlap(lumo::Path(), a));
}

// A notehead with a sign already left of it: a new sign swept in from the
// mean diagonal starts on the old sign; it must not come to rest on it.
TEST(OutlineClearance, PlacingClearsWhatTheStartStoodOn)
{
  const lumo::Path sign = box(0, 0, 1.2, 1);
  struct Case
  {
    const char* name;
    lumo::Path fixed;
    // With the old sign at -3 to -2, a shift of 4.2 puts the new one at -4.2 to -3, touching its
    // left side. In the last case 3.0 puts it at -3 to -1.8, between the old sign and the head,
    // and touching does not count as overlap.
    double expected;
  };
  Case cases[] = {
      {"nothing in the way: as the sweep", box(-1, 0, 1, 1), 2.2},
      {"the start on the old sign: left of it", boxes({Box(-1, 0, 1, 1), Box(-3, 0, -2, 1)}), 4.2},
      {"the start on the old sign, the sweep clear of it: kept", boxes({Box(-1, 0, 1, 1), Box(-4, 0, -3, 1)}),
       3.0},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double clearance = modern::placingClearance(c.fixed, sign, {0, 0}, pi, 0, 1);
    EXPECT_NEAR(clearance, c.expected, 1e-9);
    EXPECT_FALSE(modern::outlinesOverlap(c.fixed, lumo::Path(sign, prim::planar::Affine::Translate({-clearance, 0}))));
  }
  // The sweep alone comes to rest over the old sign.
  const lumo::Path onTop = boxes({Box(-1, 0, 1, 1), Box(-3, 0, -2, 1)});
  // This comes to rest somewhere on the old sign, which shows that the second case above needs
  // more than the sweep.
  const double swept = modern::outlineClearance(onTop, sign, {0, 0}, pi, 0, 1);
  EXPECT_TRUE(modern::outlinesOverlap(onTop, lumo::Path(sign, prim::planar::Affine::Translate({-swept, 0}))));
}
