#include "primitives/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <set>
#include <thread>

namespace
{
using prim::Complex;
using prim::planar::Affine;
using prim::planar::Bezier;
using prim::planar::Box;

Complex<double> P(double x, double y) { return Complex<double>(x, y); }

void expectNear(Complex<double> actual, Complex<double> expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectBox(const Box& box, double left, double bottom, double right, double top)
{
  EXPECT_DOUBLE_EQ(box.Left(), left);
  EXPECT_DOUBLE_EQ(box.Bottom(), bottom);
  EXPECT_DOUBLE_EQ(box.Right(), right);
  EXPECT_DOUBLE_EQ(box.Top(), top);
}

// The framework path's elements as instructions, to compare with the path's own.
std::vector<lumo::Instruction> frameworkInstructions(const juce::Path& path)
{
  std::vector<lumo::Instruction> out;
  juce::Path::Iterator it(path);
  while (it.next())
  {
    switch (it.elementType)
    {
    case juce::Path::Iterator::startNewSubPath:
      out.emplace_back(P(it.x1, it.y1), true);
      break;
    case juce::Path::Iterator::lineTo:
      out.emplace_back(P(it.x1, it.y1), false);
      break;
    case juce::Path::Iterator::cubicTo:
      out.emplace_back(P(it.x1, it.y1), P(it.x2, it.y2), P(it.x3, it.y3));
      break;
    case juce::Path::Iterator::closePath:
      out.emplace_back();
      break;
    default:
      ADD_FAILURE() << "unexpected element";
    }
  }
  return out;
}
} // namespace

TEST(Instruction, KindsKeepUnusedPointsAtZero)
{
  const lumo::Instruction move(P(1, 2), true), line(P(3, 4), false), close;
  EXPECT_EQ(move.kind, lumo::Instruction::MoveTo);
  EXPECT_EQ(line.kind, lumo::Instruction::LineTo);
  EXPECT_EQ(close.kind, lumo::Instruction::ClosePath);
  for (const lumo::Instruction& i : {move, line, close})
  {
    expectNear(i.control1, P(0, 0), 0);
    expectNear(i.control2, P(0, 0), 0);
  }
  expectNear(line.end, P(3, 4), 0);

  Bezier curve;
  curve.SetControlPoints(P(0, 0), P(1, 2), P(3, 2), P(4, 0));
  const lumo::Instruction cubic(curve);
  EXPECT_EQ(cubic.kind, lumo::Instruction::CubicTo);
  expectNear(cubic.control1, P(1, 2));
  expectNear(cubic.control2, P(3, 2));
  expectNear(cubic.end, P(4, 0));
}

TEST(Path, EmptyPathHasEmptyBoundsAndNoPolygons)
{
  lumo::Path path;
  EXPECT_TRUE(path.Bounds().IsEmpty());
  EXPECT_TRUE(path.Polygons().empty());
  EXPECT_TRUE(path.getJucePath().isEmpty());
}

TEST(Path, EachMoveStartsAPolygon)
{
  lumo::Path path;
  path.Add(lumo::Instruction(P(1, 1), true));
  path.Add(lumo::Instruction(P(2, 3), true));
  ASSERT_EQ(path.Polygons().size(), 2u);
  EXPECT_EQ(path.Polygons()[0].n(), 1);
  EXPECT_EQ(path.Polygons()[1].n(), 1);
  expectBox(path.Bounds(), 1, 1, 2, 3);
}

TEST(Path, CubicBoundsHoldTheControlPolygon)
{
  // The curve itself reaches only y = 7.5; the bounds hold its control points.
  lumo::Path path;
  path.Add(lumo::Instruction(P(0, 0), true));
  path.Add(lumo::Instruction(P(0, 10), P(10, 10), P(10, 0)));
  path.Add(lumo::Instruction());
  expectBox(path.Bounds(), 0, 0, 10, 10);
  ASSERT_EQ(path.Polygons().size(), 1u);
  const auto& polygon = path.Polygons()[0];
  ASSERT_EQ(polygon.n(), 4);
  expectNear(polygon[1], P(0, 10), 0);
  expectNear(polygon[2], P(10, 10), 0);
  expectNear(polygon[3], P(10, 0), 0);
}

TEST(Path, FrameworkPathMirrorsTheInstructions)
{
  lumo::Path path;
  path.Add(lumo::Instruction(P(0, 0), true));
  path.Add(lumo::Instruction(P(4, 0), false));
  path.Add(lumo::Instruction(P(5, 1), P(5, 2), P(4, 3)));
  path.Add(lumo::Instruction());
  path.Add(lumo::Instruction(P(1, 1), true));
  path.Add(lumo::Instruction(P(2, 1), false));

  const auto mirrored = frameworkInstructions(path.getJucePath());
  ASSERT_EQ(mirrored.size(), path.Instructions().size());
  for (size_t i = 0; i < mirrored.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(mirrored[i].kind, path.Instructions()[i].kind);
    expectNear(mirrored[i].control1, path.Instructions()[i].control1);
    expectNear(mirrored[i].control2, path.Instructions()[i].control2);
    expectNear(mirrored[i].end, path.Instructions()[i].end);
  }
}

TEST(Path, TransformedCopyRebuildsBoundsAndKeepsKinds)
{
  lumo::Path source;
  source.AddBox(Box(0, 0, 1, 1), true);
  const lumo::Path moved(source, Affine::Translate(prim::planar::Vector(5, 0)));
  expectBox(moved.Bounds(), 5, 0, 6, 1);
  ASSERT_EQ(moved.Instructions().size(), source.Instructions().size());
  for (size_t i = 0; i < source.Instructions().size(); ++i)
    EXPECT_EQ(moved.Instructions()[i].kind, source.Instructions()[i].kind);
  EXPECT_EQ(juce::Rectangle<float>(5, 0, 1, 1), moved.getJucePath().getBounds());

  // A path appended to itself doubles.
  lumo::Path twice;
  twice.AddBox(Box(0, 0, 1, 1), true);
  twice.AddTransformedPath(twice, Affine::Scale(2.0));
  EXPECT_EQ(twice.Instructions().size(), 10u);
  expectBox(twice.Bounds(), 0, 0, 2, 2);
}

// Whether two instructions are the same bit for bit, unused points included.
bool sameBits(const lumo::Instruction& a, const lumo::Instruction& b)
{
  return a.kind == b.kind && std::memcmp(&a.control1, &b.control1, sizeof a.control1) == 0 &&
         std::memcmp(&a.control2, &b.control2, sizeof a.control2) == 0 &&
         std::memcmp(&a.end, &b.end, sizeof a.end) == 0;
}

TEST(Path, InstructionsReadBackBitForBit)
{
  // Points of (+0, +0) take no storage; everything else must come back
  // exactly, in groups beyond the first 16 instructions too: -0, NaN, and the
  // unused points a transformed move-to, line-to or close-path carries (the
  // translation), which the engraving's comparisons and fingerprints read.
  const double nan = std::nan("");
  const Affine shift = Affine::Translate(prim::planar::Vector(3, -2));
  const std::vector<lumo::Instruction> kinds = {
      lumo::Instruction(P(1, 2), true),
      lumo::Instruction(P(0, 0), false),
      lumo::Instruction(P(-0.0, 0), false),
      lumo::Instruction(P(0, 1), P(0, 0), P(nan, 4)),
      lumo::Instruction(),
      lumo::Instruction::Transformed(lumo::Instruction(P(1, 1), true), shift),
      lumo::Instruction::Transformed(lumo::Instruction(P(2, 2), false), shift),
      lumo::Instruction::Transformed(lumo::Instruction(), shift),
      lumo::Instruction(P(1e300, -1e-300), P(5, 6), P(7, 8)),
  };
  std::vector<lumo::Instruction> appended;
  lumo::Path path, reused;
  reused.AddBox(Box(0, 0, 9, 9), true);
  reused.Add(lumo::Instruction(P(7, 7), P(7, 7), P(7, 7)));
  reused.Clear();
  for (int i = 0; i < 40; ++i)
  {
    appended.push_back(kinds[std::size_t(i) % kinds.size()]);
    path.Add(appended.back());
    reused.Add(appended.back());
  }
  const lumo::Path::InstructionList list = path.Instructions();
  ASSERT_EQ(list.size(), appended.size());
  std::size_t i = 0;
  for (const lumo::Instruction& in : list)
  {
    EXPECT_TRUE(sameBits(in, appended[i])) << i;
    EXPECT_TRUE(sameBits(list[i], appended[i])) << i;
    ++i;
  }
  EXPECT_EQ(i, appended.size());
  EXPECT_THROW(list.at(appended.size()), std::out_of_range);

  // A path drawn anew into kept storage holds what a new path does.
  EXPECT_TRUE(reused.SameInstructions(path));
  EXPECT_TRUE(path.SameInstructions(reused));
  // One sign bit apart, or one instruction fewer, is not the same.
  lumo::Path signApart, shorter;
  for (std::size_t k = 0; k < appended.size(); ++k)
  {
    lumo::Instruction in = appended[k];
    if (k == 20)
      in.end.y = -in.end.y;
    signApart.Add(in);
    if (k + 1 < appended.size())
      shorter.Add(appended[k]);
  }
  EXPECT_FALSE(signApart.SameInstructions(path));
  EXPECT_FALSE(shorter.SameInstructions(path));
  EXPECT_TRUE(lumo::Path().SameInstructions(lumo::Path()));

  // A box drawn at every layout (a stem, a beam) takes its four corners and
  // one cell of kinds: 80 bytes.
  lumo::Path box;
  box.AddBox(Box(1, 1, 2, 3), true);
  EXPECT_EQ(box.Instructions().cellsUsed(), 5u);
}

TEST(Path, BoxWindsAsAsked)
{
  // The bottom-left corner first, then counter-clockwise or clockwise.
  const Box box(3, 4, 1, 2);
  lumo::Path ccw, cw;
  ccw.AddBox(box, true);
  cw.AddBox(box, false);
  const Complex<double> ccwOrder[] = {P(1, 2), P(3, 2), P(3, 4), P(1, 4)};
  const Complex<double> cwOrder[] = {P(1, 2), P(1, 4), P(3, 4), P(3, 2)};
  ASSERT_EQ(ccw.Instructions().size(), 5u);
  ASSERT_EQ(cw.Instructions().size(), 5u);
  for (int i = 0; i < 4; ++i)
  {
    expectNear(ccw.Instructions()[i].end, ccwOrder[i], 0);
    expectNear(cw.Instructions()[i].end, cwOrder[i], 0);
  }
  EXPECT_TRUE(ccw.Instructions()[4].IsClose());
}

TEST(Path, LineBeforeAnyMoveExtendsNothing)
{
  // Outside data (a typeface file) may start a subpath without a move-to.
  lumo::Path path;
  path.Add(lumo::Instruction(P(5, 5), false));
  path.Add(lumo::Instruction(P(1, 1), P(2, 2), P(3, 3)));
  EXPECT_TRUE(path.Polygons().empty());
  EXPECT_TRUE(path.Bounds().IsEmpty());
  EXPECT_EQ(path.Instructions().size(), 2u);
}

TEST(Path, MoveAssignmentTakesTheDerivedForms)
{
  lumo::Path source;
  source.AddBox(Box(0, 0, 2, 1), true);
  lumo::Path target;
  target.Add(lumo::Instruction(P(9, 9), true));
  target = std::move(source);
  expectBox(target.Bounds(), 0, 0, 2, 1);
  EXPECT_EQ(target.Instructions().size(), 5u);
  EXPECT_EQ(target.Polygons().size(), 1u);
  EXPECT_EQ(juce::Rectangle<float>(0, 0, 2, 1), target.getJucePath().getBounds());
}

TEST(Path, DerivedFormsReadMidwayCatchUpWithLaterAppends)
{
  // Reading the polygons and the framework path after any prefix, then
  // appending the rest, must give what a path read only at the end gives:
  // the second read continues the last polygon and the framework path.
  const lumo::Instruction all[] = {
      lumo::Instruction(P(5, 5), false), // before any move-to
      lumo::Instruction(P(0, 0), true),
      lumo::Instruction(P(4, 0), false),
      lumo::Instruction(P(5, 1), P(5, 2), P(4, 3)),
      lumo::Instruction(),
      lumo::Instruction(P(1, 1), true),
      lumo::Instruction(P(2, 1), false),
      lumo::Instruction(),
  };
  const std::vector<std::vector<Complex<double>>> polygons = {{P(0, 0), P(4, 0), P(5, 1), P(5, 2), P(4, 3)},
                                                              {P(1, 1), P(2, 1)}};
  lumo::Path whole;
  for (const lumo::Instruction& i : all)
    whole.Add(i);
  const auto framework = frameworkInstructions(whole.getJucePath());

  const size_t count = sizeof all / sizeof all[0];
  for (size_t split = 0; split <= count; ++split)
  {
    SCOPED_TRACE(split);
    lumo::Path path;
    for (size_t i = 0; i < split; ++i)
      path.Add(all[i]);
    (void)path.Polygons();
    (void)path.getJucePath();
    for (size_t i = split; i < count; ++i)
      path.Add(all[i]);

    ASSERT_EQ(path.Polygons().size(), polygons.size());
    for (size_t k = 0; k < polygons.size(); ++k)
    {
      ASSERT_EQ(path.Polygons()[k].n(), prim::count(polygons[k].size()));
      for (size_t j = 0; j < polygons[k].size(); ++j)
        expectNear(path.Polygons()[k][prim::count(j)], polygons[k][j], 0);
    }
    const auto mirrored = frameworkInstructions(path.getJucePath());
    ASSERT_EQ(mirrored.size(), framework.size());
    for (size_t i = 0; i < mirrored.size(); ++i)
    {
      EXPECT_EQ(mirrored[i].kind, framework[i].kind);
      expectNear(mirrored[i].end, framework[i].end, 0);
    }
    expectBox(path.Bounds(), 0, 0, 5, 3);
  }
}

TEST(Path, MovedFromOrClearedPathStartsOver)
{
  for (const bool cleared : {false, true})
  {
    SCOPED_TRACE(cleared ? "cleared" : "moved from");
    lumo::Path source;
    source.AddBox(Box(0, 0, 2, 1), true);
    (void)source.Polygons();
    (void)source.getJucePath();
    const size_t capacity = source.Instructions().capacity();
    lumo::Path target;
    if (cleared)
      source.Clear();
    else
      target = std::move(source);
    // The path is empty in every form and grows like a new one.
    EXPECT_TRUE(source.Instructions().empty());
    EXPECT_TRUE(source.Polygons().empty());
    EXPECT_TRUE(source.getJucePath().isEmpty());
    EXPECT_TRUE(source.Bounds().IsEmpty());
    if (cleared)
    {
      EXPECT_EQ(source.Instructions().capacity(), capacity) << "the storage is kept";
    }
    source.Add(lumo::Instruction(P(7, 7), false));
    EXPECT_TRUE(source.Polygons().empty()) << "no move-to yet";
    source.AddBox(Box(3, 3, 4, 4), true);
    ASSERT_EQ(source.Polygons().size(), 1u);
    EXPECT_EQ(source.Polygons()[0].n(), 4);
    expectBox(source.Bounds(), 3, 3, 4, 4);
    // Nothing of the forms built before the clear or move is left: the
    // framework path is the one a new path with the same appends has.
    lumo::Path fresh;
    fresh.Add(lumo::Instruction(P(7, 7), false));
    fresh.AddBox(Box(3, 3, 4, 4), true);
    EXPECT_EQ(frameworkInstructions(source.getJucePath()).size(), frameworkInstructions(fresh.getJucePath()).size());
    if (cleared)
      continue;
    // The target took the forms built before the move and keeps them current.
    target.AddBox(Box(5, 0, 6, 1), true);
    EXPECT_EQ(target.Polygons().size(), 2u);
    EXPECT_EQ(juce::Rectangle<float>(0, 0, 6, 1), target.getJucePath().getBounds());
  }
}

TEST(Path, ManySmallAppendsGrowTheListsGeometrically)
{
  // A long text is one append per glyph: growing the lists by exactly what
  // each append needs copied the whole path every time.
  lumo::Path glyph;
  glyph.AddBox(Box(0, 0, 1, 1), true);
  lumo::Path text;
  std::set<size_t> instructionCapacities, polygonCapacities;
  const int glyphs = 5000;
  for (int i = 0; i < glyphs; ++i)
  {
    text.AddTransformedPath(glyph, Affine::Translate(prim::planar::Vector(i, 0)));
    instructionCapacities.insert(text.Instructions().capacity());
    polygonCapacities.insert(text.Polygons().capacity());
  }
  EXPECT_LT(instructionCapacities.size(), 40u);
  EXPECT_LT(polygonCapacities.size(), 40u);
  EXPECT_EQ(text.Instructions().size(), size_t(glyphs) * 5);
  EXPECT_EQ(text.Polygons().size(), size_t(glyphs));
  expectBox(text.Bounds(), 0, 0, glyphs, 1);
}

TEST(Path, FirstReadsFromSeveralThreadsBuildTheFormsOnce)
{
  lumo::Path path;
  for (int i = 0; i < 2000; ++i)
    path.AddBox(Box(i, 0, i + 1, 1), i % 2 == 0);
  std::vector<size_t> polygons(4), points(4);
  std::vector<juce::Rectangle<float>> frames(4);
  std::vector<std::thread> readers;
  for (size_t t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      const juce::Rectangle<float> frame = path.getJucePath().getBounds();
      polygons[t] = path.Polygons().size();
      for (const auto& polygon : path.Polygons())
        points[t] += size_t(polygon.n());
      frames[t] = frame;
    });
  for (std::thread& reader : readers)
    reader.join();
  for (size_t t = 0; t < 4; ++t)
  {
    EXPECT_EQ(polygons[t], 2000u);
    EXPECT_EQ(points[t], 8000u);
    EXPECT_EQ(frames[t], juce::Rectangle<float>(0, 0, 2000, 1));
  }
}

TEST(Bezier, ControlPointsRoundTrip)
{
  Bezier curve;
  curve.SetControlPoints(P(1, -2), P(3.5, 4), P(-6, 0.25), P(7, 8));
  Complex<double> p0, p1, p2, p3;
  curve.GetControlPoints(p0, p1, p2, p3);
  expectNear(p0, P(1, -2));
  expectNear(p1, P(3.5, 4));
  expectNear(p2, P(-6, 0.25));
  expectNear(p3, P(7, 8));
  expectNear(curve.Value(0), P(1, -2));
  expectNear(curve.Value(1), P(7, 8));
}

TEST(Bezier, TrimFollowsTheOriginalCurve)
{
  Bezier original;
  original.SetControlPoints(P(0, 0), P(1, 3), P(4, -1), P(5, 2));
  Bezier trimmed = original;
  trimmed.Trim(0.25, 0.75);
  for (double u : {0.0, 0.3, 0.5, 1.0})
    expectNear(trimmed.Value(u), original.Value(0.25 + u * 0.5));
}

TEST(Bezier, XExtremaInTheUnitInterval)
{
  struct Case
  {
    const char* name;
    Complex<double> p[4];
    int count;
    double r1, r2;
  };
  const Case cases[] = {
      // x = 0, 3, -2, 1: dx/dt changes sign twice inside (0, 1).
      {"two inside", {P(0, 0), P(3, 0), P(-2, 0), P(1, 0)}, 2, 0.0, 0.0},
      // A quarter circle turning at its end: one root at 1, the other at -1.6.
      {"one inside", {P(0, -1), P(0.551784, -1), P(1, -0.551784), P(1, 0)}, 1, 1.0, 0.0},
      // Monotonic in x.
      {"none", {P(0, 0), P(1, 0), P(2, 0), P(3, 0)}, 0, 0.0, 0.0},
      // x quadratic (a = 0) turning at t = 0.5.
      {"quadratic", {P(0, 0), P(1, 0), P(1, 0), P(0, 0)}, 1, 0.5, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bezier curve;
    curve.SetControlPoints(c.p[0], c.p[1], c.p[2], c.p[3]);
    double r1 = -7, r2 = -7;
    ASSERT_EQ(curve.FindXExtrema(r1, r2), c.count);
    if (c.count == 2)
    {
      // Where the derivative of x vanishes, in ascending order.
      EXPECT_LT(r1, r2);
      for (double r : {r1, r2})
        EXPECT_NEAR(3 * curve.xa * r * r + 2 * curve.xb * r + curve.xc, 0.0, 1e-9);
    }
    else
    {
      EXPECT_NEAR(r1, c.r1, 1e-9);
      EXPECT_EQ(r2, 0.0);
    }
  }
}

TEST(Bezier, QuarterEllipses)
{
  const double pi = 3.14159265358979323846;
  Bezier q;
  q.Ellipse(P(10, 20), P(4, 2), 1, true, 0.0);
  expectNear(q.Value(0), P(12, 20));
  expectNear(q.Value(1), P(10, 21));
  q.Ellipse(P(10, 20), P(4, 2), 1, false, 0.0);
  expectNear(q.Value(0), P(10, 21));
  expectNear(q.Value(1), P(12, 20));
  q.Ellipse(P(0, 0), P(4, 2), 3, true, pi / 2.0);
  expectNear(q.Value(0), P(0, -2));
  expectNear(q.Value(1), P(1, 0));
  // Near the middle of the quarter, the curve lies on the circle to 0.03 %.
  q.Ellipse(P(0, 0), P(2, 2), 2, true, 0.3);
  EXPECT_NEAR(std::hypot(q.Value(0.5).x, q.Value(0.5).y), 1.0, 3e-4);

  // Quadrants are taken modulo 4, with 0 meaning 4.
  const int same[][2] = {{5, 1}, {0, 4}, {-1, 3}, {-6, 2}};
  for (const auto& pair : same)
  {
    SCOPED_TRACE(pair[0]);
    Bezier a, b;
    a.Ellipse(P(1, 2), P(3, 5), pair[0], true, 0.7);
    b.Ellipse(P(1, 2), P(3, 5), pair[1], true, 0.7);
    for (double t : {0.0, 0.5, 1.0})
      expectNear(a.Value(t), b.Value(t));
  }
}
