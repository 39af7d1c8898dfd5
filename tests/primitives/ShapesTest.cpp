/*
 * Draws lines, box outlines, ellipses and notes into paths and checks them from two sides. The
 * instruction list gives exact corners and the number of subpaths, while the JUCE path tells which
 * points the fill covers. Winding matters throughout: outlines running in opposite directions
 * cancel where they overlap, which is how holes arise, and overlapping outlines in the same
 * direction merge. The y axis points up, so Top is the larger y.
 */
#include "primitives/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using prim::Complex;
using prim::planar::Box;

const double pi = 3.14159265358979323846;

Complex<double> P(double x, double y) { return Complex<double>(x, y); }

// Whether the nonzero-winding fill of the path covers the point.
bool filled(const lumo::Path& path, double x, double y)
{
  // The point is narrowed to float and curves are flattened to a tolerance of 0.001, so probes
  // have to keep clear of the edge by more than that.
  return path.getJucePath().contains(float(x), float(y), 0.001f);
}

int subpaths(const lumo::Path& path)
{
  int moves = 0;
  for (const lumo::Instruction& i : path.Instructions())
    moves += i.IsMove() ? 1 : 0;
  return moves;
}

// Parameters of the prebuilt markup notes; the tilt is a typical house value.
struct NoteStyle
{
  // The size is the notehead's height and the aspect its width over its height, so the radii are
  // 0.7 and 0.5, the numbers the stem tests rely on.
  double size = 1.0, stemLength = 3.5, rotation = 0.35, aspect = 1.4, stemThickness = 0.1, capRatio = 0.8,
         holeSize = 0.48, holeAngle = 0.4 * pi / 2.0;
};

void addNote(lumo::Path& path, Complex<double> centre, bool joined, Complex<double>* stemEnd, bool hollow,
             const NoteStyle& s)
{
  lumo::Shapes::AddNote(path, centre, joined, stemEnd, hollow, s.size, s.stemLength, s.rotation, s.aspect,
                        s.stemThickness, s.capRatio, s.holeSize, s.holeAngle);
}
} // namespace

TEST(ThickLine, NothingForNoThickness)
{
  // NaN is listed because a plain test for thickness <= 0 is false for it and would let it
  // through.
  for (double thickness : {0.0, -1.0, std::nan("")})
  {
    lumo::Path path;
    lumo::AddThickLine(path, P(0, 0), P(10, 0), true, true, true, thickness, 1.0);
    EXPECT_TRUE(path.Instructions().empty()) << thickness;
  }
}

TEST(ThickLine, CornersWithoutCaps)
{
  struct Case
  {
    bool counterClockwise;
    Complex<double> corners[4];
  };
  // The corners lie half the thickness, 2 / 2 = 1, off the axis. Both outlines start at (0, -1)
  // and go round in opposite directions.
  const Case cases[] = {{true, {P(0, -1), P(10, -1), P(10, 1), P(0, 1)}},
                        {false, {P(0, -1), P(0, 1), P(10, 1), P(10, -1)}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.counterClockwise);
    lumo::Path path;
    lumo::AddThickLine(path, P(0, 0), P(10, 0), c.counterClockwise, false, false, 2.0, 1.0);
    const auto& in = path.Instructions();
    // A failed size check has to stop the test, because the loop and the last line index up to
    // in[4].
    ASSERT_EQ(in.size(), 5u);
    EXPECT_TRUE(in[0].IsMove());
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_TRUE(i == 0 || in[i].IsLine());
      EXPECT_NEAR(in[i].end.x, c.corners[i].x, 1e-12);
      EXPECT_NEAR(in[i].end.y, c.corners[i].y, 1e-12);
    }
    EXPECT_TRUE(in[4].IsClose());
  }
}

TEST(ThickLine, CapsReachBeyondTheEnds)
{
  // capRatio 1 gives semicircles reaching half the thickness beyond each end;
  // a flatter ratio reaches less far. Both windings cover the same area.
  struct Case
  {
    bool capStart, capEnd;
    double capRatio, left, right;
  };
  // A cap reaches half the thickness times the ratio beyond its end: 1 * 0.5 puts the last case at
  // -0.5 and 10.5.
  const Case cases[] = {{true, true, 1.0, -1.0, 11.0},
                        {true, false, 1.0, -1.0, 10.0},
                        {false, true, 1.0, 0.0, 11.0},
                        {true, true, 0.5, -0.5, 10.5}};
  for (const Case& c : cases)
    for (bool counterClockwise : {true, false})
    {
      SCOPED_TRACE(testing::Message() << c.capStart << c.capEnd << " ratio " << c.capRatio << " ccw "
                                      << counterClockwise);
      lumo::Path path;
      lumo::AddThickLine(path, P(0, 0), P(10, 0), counterClockwise, c.capStart, c.capEnd, 2.0, c.capRatio);
      EXPECT_NEAR(path.Bounds().Left(), c.left, 1e-9);
      EXPECT_NEAR(path.Bounds().Right(), c.right, 1e-9);
      EXPECT_NEAR(path.Bounds().Bottom(), -1.0, 1e-9);
      EXPECT_NEAR(path.Bounds().Top(), 1.0, 1e-9);
      EXPECT_EQ(subpaths(path), 1);
      EXPECT_TRUE(filled(path, 5, 0.9));
      EXPECT_EQ(filled(path, -0.05, 0), c.capStart);
      EXPECT_EQ(filled(path, 10.05, 0), c.capEnd);
      // Near the edge of the line a cap has already curved away. For ratio 1 the probe is (-0.95,
      // 0.9), more than 1 from the end point and so outside the semicircle. Without a cap it lies
      // just beyond the square end.
      EXPECT_FALSE(filled(path, c.capStart ? -0.5 * c.capRatio * 1.9 : -0.1, 0.9));
    }
}

TEST(ThickLine, SlantedLineIsAsThickAsAsked)
{
  lumo::Path path;
  lumo::AddThickLine(path, P(1, 1), P(4, 5), true, false, false, 0.5, 1.0);
  // The corners sit a quarter of a unit either side of the axis.
  const Complex<double> off(0.2, -0.15);
  EXPECT_NEAR(path.Instructions()[0].end.x, 1 + off.x, 1e-12);
  EXPECT_NEAR(path.Instructions()[0].end.y, 1 + off.y, 1e-12);
  EXPECT_NEAR(path.Instructions()[2].end.x, 4 - off.x, 1e-12);
  EXPECT_NEAR(path.Instructions()[2].end.y, 5 - off.y, 1e-12);
}

TEST(BoxOutline, FourCappedLinesAroundTheBox)
{
  lumo::Path path;
  lumo::AddBoxOutline(path, Box(0, 0, 4, 2), 0.2);
  // Each side is a separate line centred on the box's edge, so half its thickness, 0.1, sticks out
  // and the interior stays bare.
  EXPECT_EQ(subpaths(path), 4);
  EXPECT_NEAR(path.Bounds().Left(), -0.1, 1e-9);
  EXPECT_NEAR(path.Bounds().Top(), 2.1, 1e-9);
  EXPECT_TRUE(filled(path, 2, 0.05));
  EXPECT_TRUE(filled(path, 3.95, 1));
  EXPECT_FALSE(filled(path, 2, 1));
}

TEST(Ellipse, OppositeWindingsCancel)
{
  lumo::Path one, both, holed;
  // The last argument is the diameter, which is why the right bound below is 1.0.
  lumo::Shapes::AddCircle(one, P(0, 0), false, 2.0);
  lumo::Shapes::AddCircle(both, P(0, 0), true, 2.0);
  lumo::Shapes::AddCircle(both, P(0, 0), false, 2.0);
  lumo::Shapes::AddCircle(holed, P(0, 0), true, 2.0);
  lumo::Shapes::AddCircle(holed, P(0.2, 0), false, 1.0);
  EXPECT_TRUE(filled(one, 0.5, 0.5));
  EXPECT_FALSE(filled(both, 0.5, 0.5));
  // This point lies in both circles, whose windings add up to zero. The smaller one spans x from
  // -0.3 to 0.7, so -0.7 is covered by the outer circle alone.
  EXPECT_FALSE(filled(holed, 0.2, 0));
  EXPECT_TRUE(filled(holed, -0.7, 0));
  EXPECT_NEAR(one.Bounds().Right(), 1.0, 1e-9);
  EXPECT_EQ(one.Instructions().size(), 6u);
}

TEST(Ellipse, RotatedEllipseStartsAtItsXRadius)
{
  lumo::Path path;
  // The sizes are full extents, so the x radius is 2. The quarter turn about (1, 1) carries the
  // start from (3, 1) to (1, 3) and leaves a radius of 1 across.
  lumo::Shapes::AddEllipse(path, P(1, 1), P(4, 2), true, pi / 2.0);
  EXPECT_NEAR(path.Instructions()[0].end.x, 1.0, 1e-12);
  EXPECT_NEAR(path.Instructions()[0].end.y, 3.0, 1e-12);
  EXPECT_TRUE(filled(path, 1, 2.8));
  EXPECT_FALSE(filled(path, 2.2, 1));
}

TEST(WholeNote, HasAHole)
{
  lumo::Path path;
  lumo::Shapes::AddWholeNote(path, P(0, 0), 1.0, 1.7, 0.55, 3.0 * pi / 4.0);
  EXPECT_EQ(subpaths(path), 2);
  EXPECT_FALSE(filled(path, 0, 0));
  EXPECT_TRUE(filled(path, 0.8, 0));
  EXPECT_NEAR(path.Bounds().Right(), 0.85, 1e-9);
}

TEST(NoteShapes, RightmostPointAndStemJoin)
{
  // Notehead tilts: the rightmost point lies in the first quarter.
  for (double r : {0.0, 0.35, -0.3, 0.6})
  {
    SCOPED_TRACE(r);
    const double rx = 0.7, ry = 0.5;
    const Complex<double> p = lumo::Shapes::EllipseRightmostPoint(rx, ry, r);
    double best = -1e9;
    // Finds the extreme by brute force, taking the largest x of the tilted ellipse over 100000
    // angles. The curve is flat at its maximum, so the error of this step size stays far below the
    // 1e-6 allowed.
    for (int i = 0; i < 100000; ++i)
    {
      const double a = 2 * pi * i / 100000;
      best = std::max(best, rx * std::cos(a) * std::cos(r) - ry * std::sin(a) * std::sin(r));
    }
    EXPECT_NEAR(p.x, best, 1e-6);

    // The join is a curve parameter on the first quarter of the ellipse, not an angle: evaluated
    // there, the curve lies one stem thickness, 0.1, left of the rightmost point.
    const double t = lumo::Shapes::FindStemJoin(rx, ry, r, 0.1);
    prim::planar::Bezier q1;
    q1.Ellipse(P(0, 0), P(2 * rx, 2 * ry), 1, true, r);
    EXPECT_NEAR(q1.Value(t).x, p.x - 0.1, 0.001);
  }
}

TEST(NoteShapes, ShortStemMeansNoStem)
{
  for (bool joined : {true, false})
  {
    lumo::Path path;
    NoteStyle style;
    style.stemLength = 0.4; // less than half the notehead height
    // These values serve as a marker: when no stem is drawn, stemEnd must be left untouched.
    Complex<double> stemEnd(-9, -9);
    addNote(path, P(0, 0), joined, &stemEnd, false, style);
    EXPECT_EQ(subpaths(path), 1);
    EXPECT_LT(path.Bounds().Top(), 0.7);
    EXPECT_EQ(stemEnd.x, -9.0);
  }
}

TEST(NoteShapes, StemsUpAndDown)
{
  struct Case
  {
    bool joined;
    double stemLength;
    int subpaths;
  };
  // A joined stem is part of the notehead's outline, hence one subpath; a separate one adds its
  // own.
  const Case cases[] = {{true, 3.5, 1}, {true, -3.5, 1}, {false, 3.5, 2}, {false, -3.5, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "joined " << c.joined << " length " << c.stemLength);
    NoteStyle style;
    style.stemLength = c.stemLength;
    lumo::Path path;
    Complex<double> stemEnd;
    addNote(path, P(10, 20), c.joined, &stemEnd, false, style);
    EXPECT_EQ(subpaths(path), c.subpaths);
    const bool up = c.stemLength > 0;
    EXPECT_NEAR(stemEnd.y, 20 + c.stemLength, 1e-9);
    // The stem runs along the notehead's extreme point, at the right going
    // up and at the left going down.
    const double extreme = lumo::Shapes::EllipseRightmostPoint(0.7, 0.5, style.rotation).x;
    const double side = up ? 1.0 : -1.0;
    // The reported end lies on the stem's outer edge, except for a joined stem going down, where
    // it lies on the inner edge, one thickness of 0.1 nearer the centre.
    EXPECT_NEAR(std::abs(stemEnd.x - 10), c.joined && !up ? extreme - 0.1 : extreme, 1e-3);
    // Notehead and stem are filled, the outside is not.
    EXPECT_TRUE(filled(path, 10, 20));
    // The stem fills the last 0.1 before the extreme point. The probes take its middle, 0.02
    // outside it and 0.02 past its inner edge.
    EXPECT_TRUE(filled(path, 10 + side * (extreme - 0.05), 20 + c.stemLength / 2));
    EXPECT_FALSE(filled(path, 10 + side * (extreme + 0.02), 20 + c.stemLength / 2));
    EXPECT_FALSE(filled(path, 10 + side * (extreme - 0.12), 20 + c.stemLength / 2));
    // The cap adds half the stem's thickness times the cap ratio, 0.05 * 0.8 = 0.04, beyond the
    // reported end.
    EXPECT_NEAR(up ? path.Bounds().Top() : path.Bounds().Bottom(), 20 + c.stemLength + (up ? 0.04 : -0.04),
                1e-6);
  }
}

TEST(NoteShapes, UprightJoinedNoteKeepsItsHead)
{
  // Without a tilt the notehead's turning point lies at the very end of its
  // lower-right quarter; at some positions rounding puts the computed root a
  // hair beyond 1, which must not drop the whole note.
  NoteStyle style;
  style.rotation = 0.0;
  for (double x : {0.0, 0.3, 10.3})
    for (double length : {3.5, -3.5})
    {
      SCOPED_TRACE(testing::Message() << "x " << x << " length " << length);
      lumo::Path path;
      style.stemLength = length;
      addNote(path, P(x, 0), true, nullptr, false, style);
      EXPECT_EQ(subpaths(path), 1);
      EXPECT_TRUE(filled(path, x, 0));
      EXPECT_NEAR(path.Bounds().Left(), x - 0.7, 1e-9);
    }
}

TEST(NoteShapes, HollowNoteHasAHole)
{
  for (bool joined : {true, false})
  {
    NoteStyle style;
    lumo::Path path;
    addNote(path, P(0, 0), joined, nullptr, true, style);
    EXPECT_FALSE(filled(path, 0, 0));
    EXPECT_TRUE(filled(path, -0.65, 0));
    // The hole always counts as one subpath. A joined note adds a single outline to it, a separate
    // one adds notehead and stem.
    EXPECT_EQ(subpaths(path), joined ? 2 : 3);
  }
  lumo::Path viaHollow, viaFlag;
  NoteStyle style;
  lumo::Shapes::AddHollowNote(viaHollow, P(0, 0), true, nullptr, style.size, style.stemLength, style.rotation,
                              style.aspect, style.stemThickness, style.capRatio, style.holeSize, style.holeAngle);
  addNote(viaFlag, P(0, 0), true, nullptr, true, style);
  EXPECT_EQ(viaHollow.Instructions().size(), viaFlag.Instructions().size());
}
