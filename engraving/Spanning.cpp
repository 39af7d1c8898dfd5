/*
 * Builds the filled outlines of beams and ties and the short text of tuplet numbers. The two
 * drawing functions append their edge to the graphic's path in travel order, end it with an empty
 * Instruction and set the stroke width to zero, so the thickness comes from the outline and not
 * from a pen.
 */
#include "engraving/Spanning.h"

#include "primitives/Bezier.h"
#include "primitives/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace modern
{
using prim::planar::Vector;

void engraveBeam(StampGraphic& graphic, Vector p1, Vector p2, double t)
{
  lumo::Path& path = graphic.outline;
  // The corners go round the edge, out at +t / 2 and back at -t / 2; another order would make the
  // sides cross. The offsets are vertical, so a slanted beam keeps upright ends.
  path.Add(lumo::Instruction(Vector(p1.x, p1.y + t / 2), true));
  path.Add(lumo::Instruction(Vector(p2.x, p2.y + t / 2), false));
  path.Add(lumo::Instruction(Vector(p2.x, p2.y - t / 2), false));
  path.Add(lumo::Instruction(Vector(p1.x, p1.y - t / 2), false));
  path.Add(lumo::Instruction());
  graphic.strokeWidth = 0;
}

prim::String tupletRatioText(prim::int32 first, prim::int32 second)
{
  // The numbers come from documents; the text keeps to eight bytes with its
  // end, as a tuplet number has room for no more.
  char formatted[32];
  if (second != 0)
    std::snprintf(formatted, sizeof formatted, "%d/%d", int(first), int(second));
  else
    std::snprintf(formatted, sizeof formatted, "%d", int(first));
  // strncpy writes no end when the source fills the count, hence the zero set by hand. 1234/5678
  // comes out as 1234/56.
  char text[8];
  std::strncpy(text, formatted, sizeof text - 1);
  text[sizeof text - 1] = 0;
  return prim::String(text);
}

namespace
{
Vector unit(double angle) { return Vector(std::cos(angle), std::sin(angle)); }

double angleOf(Vector from, Vector to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Half an ellipse (quadrants 1 and 2) around the centre, continuing the path.
void addHalfEllipse(lumo::Path& path, Vector centre, Vector diameters, double rotation)
{
  for (int quadrant = 1; quadrant <= 2; ++quadrant)
  {
    prim::planar::Bezier curve;
    curve.Ellipse(centre, diameters, quadrant, true, rotation);
    path.Add(lumo::Instruction(curve));
  }
}
} // namespace

void addCurve(StampGraphic& graphic, Vector s, Vector e, double k, double r, double w, double t, float endThickness,
              float capAspect)
{
  const Vector d = e - s;
  const double length = std::hypot(d.x, d.y);
  const double theta = std::atan2(d.y, d.x);
  const Vector n = unit(theta + M_PI / 2), u = unit(theta);
  // The limit applies in units of k: with k = 10, length 400 and r = 0.1 the bulge is 4, is cut to
  // 2.5 and becomes 25.
  double bulge = r * length / k;
  bulge = std::max(-2.5, std::min(2.5, bulge)) * k;
  t *= k;
  const double end = double(endThickness) * k;
  const Vector c1 = s + n * bulge + u * (length * (0.5 - w / 2));
  const Vector c2 = s + n * bulge + u * (length * (0.5 + w / 2));
  const Vector i1 = s + n * (bulge + t) + u * (length * (0.5 - w / 2));
  const Vector i2 = s + n * (bulge + t) + u * (length * (0.5 + w / 2));
  const Vector sEnd = s + unit(angleOf(s, c1) + M_PI / 2) * end;
  const Vector eEnd = e + unit(angleOf(e, c2) - M_PI / 2) * end;
  const Vector caps(end, end * double(capAspect));

  lumo::Path& path = graphic.outline;
  path.Add(lumo::Instruction(s, true));
  path.Add(lumo::Instruction(c1, c2, e));
  // A cap has to begin where the path stands. Its axis points from eEnd to e here and from s to
  // sEnd at the other end, so the half turns run from e to eEnd and from sEnd to s.
  addHalfEllipse(path, (e + eEnd) * 0.5, caps, angleOf(c2, e) - M_PI / 2);
  path.Add(lumo::Instruction(i2, i1, sEnd));
  addHalfEllipse(path, (s + sEnd) * 0.5, caps, angleOf(s, c1) + M_PI / 2);
  path.Add(lumo::Instruction());
  graphic.strokeWidth = 0;
}
} // namespace modern
