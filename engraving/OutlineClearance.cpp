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

double clearanceStartDistance(const lumo::Path& fixed, const lumo::Path& moving)
{
  auto diagonal = [](const prim::planar::Box& box) {
    return box.IsEmpty() ? 0.0 : std::hypot(box.Width(), box.Height());
  };
  return (diagonal(fixed.Bounds()) + diagonal(moving.Bounds())) / 2.0;
}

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
