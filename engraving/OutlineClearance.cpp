/*
 * Finds how near a moving outline can come to a fixed one along a ray from an origin, as a
 * distance on that ray. outlineClearance compares the paths polygon by polygon; polygonClearance
 * turns each pair so that travel runs along +x and measures horizontal gaps between edges with the
 * segment helpers. placingClearance wraps this: it tests the placed path with outlinesOverlap and
 * measures again from farther out when the first start was too close. Nothing is kept between
 * calls.
 */
#include "engraving/OutlineClearance.h"

#include "primitives/Limits.h"
#include "primitives/Math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace modern
{
using prim::Complex;
using prim::planar::Line;
using prim::planar::Polygon;
using prim::planar::Vector;

// The ends are tried first, within the library's tolerance, so a horizontal segment answers with
// an end's x and the division below never meets equal heights. From (0,0) to (4,2), y = 1 gives x
// = 2. On a miss x stays untouched.
bool segmentXAtY(const Line& segment, double y, double& x)
{
  const double x0 = segment.a.x, y0 = segment.a.y, x1 = segment.b.x, y1 = segment.b.y;
  if (prim::Limits<double>::IsEqual(y, y0))
  {
    x = x0;
    return true;
  }
  if (prim::Limits<double>::IsEqual(y, y1))
  {
    x = x1;
    return true;
  }
  if ((y0 < y && y < y1) || (y1 < y && y < y0))
  {
    x = x0 + (y0 - y) / (y0 - y1) * (x1 - x0);
    return true;
  }
  return false;
}

// Returns the part between the two heights, lower end first: (0,0) to (4,4) cut to 1 and 3 becomes
// (1,1) to (3,3). A segment wholly outside the range comes back uncut, and a horizontal one never
// reaches the division.
Line clipSegmentToYRange(const Line& segment, double y1, double y2)
{
  Complex<double> low = segment.a, high = segment.b;
  if (low.y > high.y)
    std::swap(low, high);
  const double bottom = prim::Min(y1, y2), top = prim::Max(y1, y2);
  // The crossing with a bound strictly inside the segment's height range.
  auto crossing = [&](double y) {
    const double t = (y - low.y) / (high.y - low.y);
    return Complex<double>(low.x + t * (high.x - low.x), y);
  };
  Complex<double> newLow = low, newHigh = high;
  if (low.y < bottom && bottom < high.y)
    newLow = crossing(bottom);
  if (low.y < top && top < high.y)
    newHigh = crossing(top);
  return Line(newLow, newHigh);
}

// Measures from the segment rightwards to the point. A result of 0 stands alike for a miss, a
// touch and a point left of the segment; polygonClearance skips it.
double horizontalGap(const Line& segment, const Vector& point)
{
  double x = 0;
  if (!segmentXAtY(segment, point.y, x))
    return 0;
  const double gap = point.x - x;
  return gap > 0 ? gap : 0;
}

namespace
{
// The edges of a polygon: each point joined to the one before it, the first
// to the last.
void edgesOf(const std::vector<Complex<double>>& points, std::vector<Line>& edges)
{
  edges.clear();
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
    edges.emplace_back(points[i], points[i == 0 ? n - 1 : i - 1]);
}

Complex<double> rotated(const Complex<double>& p, double cs, double sn)
{
  return {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
}
} // namespace

// Puts the moving polygon at startDistance and slides it back by the smallest gap found: start 10
// and gap 3 give 7. As best begins at the start distance, finding no gap gives 0 and a larger gap
// cannot pull the polygon back past the origin.
double polygonClearance(const Polygon& fixed, const Polygon& moving, Vector origin, double theta,
                        double startDistance, double scale)
{
  const double a = startDistance;
  const Complex<double> m = origin + Complex<double>(std::cos(theta), std::sin(theta)) * a;
  const double phi = (m - origin).Angle();
  // Turning by -phi makes the direction of travel +x.
  const double cs = std::cos(-phi), sn = std::sin(-phi);

  std::vector<Complex<double>> p, q;
  p.reserve(std::size_t(fixed.n()));
  q.reserve(std::size_t(moving.n()));
  for (const Complex<double>& point : fixed)
    p.push_back(rotated(point, cs, sn));
  // Scaled about its own origin first and then moved, the same order in which placingClearance
  // builds the path it tests.
  for (const Complex<double>& point : moving)
    q.push_back(rotated(point * scale + m, cs, sn));

  std::vector<Line> pEdges, qEdges;
  edgesOf(p, pEdges);
  edgesOf(q, qEdges);

  // Only edges whose heights overlap can meet: an edge of the moving outline
  // wholly above or below an edge of the fixed one leaves its end points
  // outside that edge's height, where the gap is 0. Sorted by their lowest
  // point, the candidates for an edge are a prefix of the moving edges.
  struct Span
  {
    double low, high;
    const Line* edge;
  };
  // The spans point into qEdges, which must not change from here on.
  std::vector<Span> spans;
  spans.reserve(qEdges.size());
  // An edge with a height that is not finite meets nothing (and could not be
  // sorted).
  for (const Line& f : qEdges)
    if (std::isfinite(f.a.y) && std::isfinite(f.b.y))
      spans.push_back({std::min(f.a.y, f.b.y), std::max(f.a.y, f.b.y), &f});
  std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.low < y.low; });

  double best = a;
  for (const Line& e : pEdges)
  {
    const double low = std::min(e.a.y, e.b.y), high = std::max(e.a.y, e.b.y);
    for (const Span& f : spans)
    {
      if (f.low > high)
        break;
      if (f.high < low)
        continue;
      // Over the heights two straight edges share, their gap changes linearly, so its minimum lies
      // at an end of that range. Cutting the moving edge to the fixed edge's heights brings in the
      // fixed corners as well as the moving ones.
      const Line clipped = clipSegmentToYRange(*f.edge, e.a.y, e.b.y);
      for (const Complex<double>& r : {clipped.a, clipped.b})
      {
        const double g = horizontalGap(e, r);
        if (g != 0)
          best = prim::Min(best, g);
      }
    }
  }
  return a - best;
}

// Half the sum of the box diagonals: boxes of 6 by 8 and 3 by 4 give (10 + 5) / 2 = 7.5. Position
// and scale do not enter, so placingClearance verifies the start.
double clearanceStartDistance(const lumo::Path& fixed, const lumo::Path& moving)
{
  auto diagonal = [](const prim::planar::Box& box) {
    return box.IsEmpty() ? 0.0 : std::hypot(box.Width(), box.Height());
  };
  return (diagonal(fixed.Bounds()) + diagonal(moving.Bounds())) / 2.0;
}

namespace
{
// Serves both as a length and as a bound on cross products; contact within it counts as touching,
// not as overlap.
constexpr double overlapTolerance = 1e-9;

prim::planar::Box polygonBox(const Polygon& polygon)
{
  prim::planar::Box box;
  for (const Complex<double>& p : polygon)
    box = box + p;
  return box;
}

// Twice the signed area of the triangle o, a, b. Points on opposite sides of the line through o
// and a get opposite signs, which segmentsCross relies on.
double cross(const Complex<double>& o, const Complex<double>& a, const Complex<double>& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The two segments cross each other at a point inside both (not at an end,
// not along a common line).
bool segmentsCross(const Complex<double>& p1, const Complex<double>& p2, const Complex<double>& q1,
                   const Complex<double>& q2)
{
  const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2), d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
  return ((d1 > overlapTolerance && d2 < -overlapTolerance) || (d1 < -overlapTolerance && d2 > overlapTolerance)) &&
         ((d3 > overlapTolerance && d4 < -overlapTolerance) || (d3 < -overlapTolerance && d4 > overlapTolerance));
}

// Clamping t measures to the nearer end when p lies beyond the segment: from (5,0) to (0,0)-(3,0),
// t = 15/9 becomes 1 and the result is 2. Equal ends leave t at 0 instead of dividing by zero.
double distanceToSegment(const Complex<double>& p, const Complex<double>& a, const Complex<double>& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Inside by the crossing rule and not on the outline.
bool strictlyInside(const Complex<double>& p, const Polygon& polygon)
{
  const prim::count n = polygon.n();
  if (n < 3)
    return false;
  bool inside = false;
  for (prim::count i = 0, j = n - 1; i < n; j = i++)
  {
    const Complex<double>&a = polygon[i], &b = polygon[j];
    if (distanceToSegment(p, a, b) <= overlapTolerance)
      return false;
    // An end counts as above only when strictly higher, so an outline passing through a corner at
    // p's height is counted once, and a.y and b.y differ whenever the division runs.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
      inside = !inside;
  }
  return inside;
}

bool polygonsOverlap(const Polygon& p, const prim::planar::Box& pBox, const Polygon& q,
                     const prim::planar::Box& qBox)
{
  if (pBox.IsEmpty() || qBox.IsEmpty() || pBox.Right() <= qBox.Left() + overlapTolerance ||
      qBox.Right() <= pBox.Left() + overlapTolerance || pBox.Top() <= qBox.Bottom() + overlapTolerance ||
      qBox.Top() <= pBox.Bottom() + overlapTolerance)
    return false;
  auto same = [](double x, double y) { return std::abs(x - y) <= overlapTolerance; };
  // Two copies of one outline have no proper crossing and no corner strictly inside each other, so
  // the tests below would miss them; equal boxes settle it here.
  if (same(pBox.Left(), qBox.Left()) && same(pBox.Right(), qBox.Right()) && same(pBox.Bottom(), qBox.Bottom()) &&
      same(pBox.Top(), qBox.Top()))
    return true;
  const prim::count n = p.n(), m = q.n();
  for (prim::count i = 0; i < n; ++i)
    for (prim::count j = 0; j < m; ++j)
      if (segmentsCross(p[i], p[i == 0 ? n - 1 : i - 1], q[j], q[j == 0 ? m - 1 : j - 1]))
        return true;
  // A corner or the middle of an edge of one inside the other: the middles
  // find the outlines that overlap along edges they share.
  auto entersOther = [](const Polygon& one, const Polygon& other) {
    const prim::count k = one.n();
    for (prim::count i = 0; i < k; ++i)
    {
      const Complex<double>& a = one[i];
      const Complex<double>& b = one[i == 0 ? k - 1 : i - 1];
      if (strictlyInside(a, other) || strictlyInside(Complex<double>((a.x + b.x) / 2, (a.y + b.y) / 2), other))
        return true;
    }
    return false;
  };
  // Both ways round, because a polygon wholly within the other shows up only when its own points
  // are tested.
  return entersOther(q, p) || entersOther(p, q);
}
} // namespace

bool outlinesOverlap(const lumo::Path& a, const lumo::Path& b)
{
  const prim::planar::Box aBounds = a.Bounds(), bBounds = b.Bounds();
  if (aBounds.IsEmpty() || bBounds.IsEmpty() || aBounds.Right() <= bBounds.Left() ||
      bBounds.Right() <= aBounds.Left() || aBounds.Top() <= bBounds.Bottom() || bBounds.Top() <= aBounds.Bottom())
    return false;
  // Computed once and kept in the order of b's polygons, since index k pairs the two below.
  std::vector<prim::planar::Box> bBoxes;
  for (const Polygon& q : b.Polygons())
    bBoxes.push_back(polygonBox(q));
  for (const Polygon& p : a.Polygons())
  {
    const prim::planar::Box pBox = polygonBox(p);
    for (std::size_t k = 0; k < bBoxes.size(); ++k)
      if (polygonsOverlap(p, pBox, b.Polygons()[k], bBoxes[k]))
        return true;
  }
  return false;
}

double placingClearance(const lumo::Path& fixed, const lumo::Path& moving, Vector origin, double theta,
                        double startDistance, double scale)
{
  if (startDistance == 0)
    startDistance = clearanceStartDistance(fixed, moving);
  const double c = outlineClearance(fixed, moving, origin, theta, startDistance, scale);
  const Vector direction(std::cos(theta), std::sin(theta));
  auto placed = [&](double distance) {
    return lumo::Path(moving, prim::planar::Affine::Translate(origin + direction * distance) *
                                  prim::planar::Affine::Scale(scale));
  };
  // Gaps count only where the moving path is already past a fixed edge, so an overlapping start
  // can hide edges still ahead. The first result stands unless the paths overlap both at the start
  // and at c.
  if (!outlinesOverlap(fixed, placed(startDistance)) || !outlinesOverlap(fixed, placed(c)))
    return c;
  // Far enough that the moving path, wherever its origin lies within it,
  // starts clear of every part of the fixed one.
  const prim::planar::Box f = fixed.Bounds(), m = moving.Bounds();
  double reach = 0;
  for (const Complex<double>& corner : {m.TopLeft(), m.TopRight(), m.BottomLeft(), m.BottomRight()})
    reach = std::max(reach, std::hypot(corner.x, corner.y) * std::abs(scale));
  const Complex<double> centre((f.Left() + f.Right()) / 2, (f.Bottom() + f.Top()) / 2);
  // The first two terms reach past the whole fixed box and the third covers the moving path,
  // leaving at least 1 between them. With the origin at (0,0), a 6 by 8 box centred on (3,4) and
  // reach 2, this is 5 + 5 + 2 + 1 = 13.
  const double beyond = std::hypot(centre.x - origin.x, centre.y - origin.y) +
                        std::hypot(f.Width(), f.Height()) / 2 + reach + 1;
  return outlineClearance(fixed, moving, origin, theta, beyond, scale);
}

// The largest pair result wins, because a smaller one would leave another pair too close: 3 and 7
// give 7. A startDistance of 0 asks for the default, and a path without polygons gives 0.
double outlineClearance(const lumo::Path& fixed, const lumo::Path& moving, Vector origin, double theta,
                        double startDistance, double scale)
{
  if (startDistance == 0)
    startDistance = clearanceStartDistance(fixed, moving);
  double result = 0;
  for (const Polygon& p : fixed.Polygons())
    for (const Polygon& q : moving.Polygons())
      result = prim::Max(result, polygonClearance(p, q, origin, theta, startDistance, scale));
  return result;
}
} // namespace modern
