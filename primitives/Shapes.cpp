/*
 * Turns lines, boxes, ellipses and notes into closed outlines appended to a path. An outline opens
 * with a point flagged true, continues with lines and curves that each start where the last one
 * ended, and finishes with an empty Instruction. Round parts come from quarter ellipses numbered 1
 * to 4 counter-clockwise, so a clockwise outline takes them in falling order. The builders only
 * append, so outlines laid over each other in one path combine by their winding: the same
 * direction merges them, the opposite one cuts a hole.
 */
#include "primitives/Shapes.h"

#include <cmath>

namespace lumo
{
namespace
{
using prim::Complex;
using prim::planar::Bezier;

const double pi = 3.14159265358979323846;

Complex<double> polar(double angle, double length)
{
  return Complex<double>(length * std::cos(angle), length * std::sin(angle));
}

Bezier quarter(Complex<double> centre, Complex<double> diameters, int quadrant, bool counterClockwise,
               double rotation)
{
  Bezier curve;
  curve.Ellipse(centre, diameters, quadrant, counterClockwise, rotation);
  return curve;
}

Complex<double> startOf(const Bezier& curve) { return curve.Value(0.0); }
} // namespace

void AddThickLine(Path& path, Complex<double> start, Complex<double> end, bool counterClockwise, bool capStart,
                  bool capEnd, double thickness, double capRatio)
{
  // Written as a negated test so that a NaN thickness is refused too.
  if (!(thickness > 0.0))
    return;

  const double angle = (end - start).Angle();
  // The offset points to the right of the direction of travel. From (0,0) to (10,0) with thickness
  // 2 it is (0,-1), giving a = (0,-1), b = (10,-1), c = (10,1), d = (0,1), which is
  // counter-clockwise in the order a, b, c, d.
  const Complex<double> off = polar(angle - pi / 2.0, thickness / 2.0);
  const Complex<double> a = start + off, b = end + off, c = end - off, d = start - off;

  const Complex<double> capSize(thickness, thickness * capRatio);
  // This turn puts the cap ellipse's first axis along the offset, so quadrants 1 and 2 run from b
  // round the tip to c, and quadrants 3 and 4 from d round the back to a.
  const double capRotation = angle - pi / 2.0;
  auto curve = [&](Complex<double> centre, int quadrant) {
    path.Add(Instruction(quarter(centre, capSize, quadrant, counterClockwise, capRotation)));
  };
  auto line = [&](Complex<double> p) { path.Add(Instruction(p, false)); };

  path.Add(Instruction(a, true));
  if (counterClockwise)
  {
    line(b);
    if (capEnd)
    {
      curve(end, 1);
      curve(end, 2);
    }
    else
      line(c);
    line(d);
    if (capStart)
    {
      curve(start, 3);
      curve(start, 4);
    }
  }
  else
  {
    if (capStart)
    {
      curve(start, 4);
      curve(start, 3);
    }
    else
      line(d);
    line(c);
    if (capEnd)
    {
      curve(end, 2);
      curve(end, 1);
    }
    else
      line(b);
  }
  path.Add(Instruction());
}

// Each line is centred on its edge, so the outline reaches half the thickness outside the box. The
// round caps fill the corners, and the shared winding keeps the overlaps there filled.
void AddBoxOutline(Path& path, const prim::planar::Box& box, double thickness)
{
  const Complex<double> topLeft = box.TopLeft(), topRight = box.TopRight();
  const Complex<double> bottomLeft = box.BottomLeft(), bottomRight = box.BottomRight();
  AddThickLine(path, topRight, bottomRight, true, true, true, thickness, 1.0);
  AddThickLine(path, bottomRight, bottomLeft, true, true, true, thickness, 1.0);
  AddThickLine(path, bottomLeft, topLeft, true, true, true, thickness, 1.0);
  AddThickLine(path, topLeft, topRight, true, true, true, thickness, 1.0);
}

void AddRoundedBox(Path& path, const prim::planar::Box& box, double radius)
{
  if (box.IsEmpty())
    return;
  const double l = box.Left(), r = box.Right(), b = box.Bottom(), t = box.Top();
  // The limit keeps neighbouring corners from overlapping: a 10 by 4 box with radius 5 gets 2. A
  // negative radius becomes 0, which shrinks the curves to points and leaves square corners.
  double k = std::fmin(radius, std::fmin(r - l, t - b) / 2.0);
  if (!(k > 0.0))
    k = 0.0;
  // Distance of a quarter circle's control points from its corner-side ends.
  const double c = k * (1.0 - 0.5522847498);
  path.Add(Instruction(Complex<double>(l + k, b), true));
  path.Add(Instruction(Complex<double>(r - k, b), false));
  // With k = 2, c is about 0.895: both control points lie on the box's sides, that far from the
  // corner.
  path.Add(Instruction(Complex<double>(r - c, b), Complex<double>(r, b + c), Complex<double>(r, b + k)));
  path.Add(Instruction(Complex<double>(r, t - k), false));
  path.Add(Instruction(Complex<double>(r, t - c), Complex<double>(r - c, t), Complex<double>(r - k, t)));
  path.Add(Instruction(Complex<double>(l + k, t), false));
  path.Add(Instruction(Complex<double>(l + c, t), Complex<double>(l, t - c), Complex<double>(l, t - k)));
  path.Add(Instruction(Complex<double>(l, b + k), false));
  path.Add(Instruction(Complex<double>(l, b + c), Complex<double>(l + c, b), Complex<double>(l + k, b)));
  path.Add(Instruction());
}

namespace Shapes
{
void AddEllipse(Path& path, Complex<double> centre, Complex<double> diameters, bool counterClockwise,
                double rotation)
{
  Bezier quarters[4];
  for (int q = 0; q < 4; ++q)
    quarters[q] = quarter(centre, diameters, q + 1, counterClockwise, rotation);
  if (counterClockwise)
  {
    path.Add(Instruction(startOf(quarters[0]), true));
    for (int q = 0; q < 4; ++q)
      path.Add(Instruction(quarters[q]));
  }
  else
  {
    // Clockwise, the outline has to open where quadrant 4 starts, since that is the first curve
    // added.
    path.Add(Instruction(startOf(quarters[3]), true));
    for (int q = 3; q >= 0; --q)
      path.Add(Instruction(quarters[q]));
  }
  path.Add(Instruction());
}

void AddCircle(Path& path, Complex<double> centre, bool counterClockwise, double diameter)
{
  AddEllipse(path, centre, Complex<double>(diameter, diameter), counterClockwise, 0.0);
}

Complex<double> EllipseRightmostPoint(double rx, double ry, double rotation)
{
  const double c = std::cos(rotation), s = std::sin(rotation);
  // The angle where the derivative of x along the ellipse is zero. For radii 2 and 1 turned by
  // pi/4 its tangent is -0.5, and the point comes out near (1.58, 0.95).
  const double u = std::atan(-(ry * s) / (rx * c));
  return Complex<double>(rx * c * std::cos(u) - ry * s * std::sin(u), rx * s * std::cos(u) + ry * c * std::sin(u));
}

// The search relies on x falling as the parameter grows, which holds for tilts from 0 up to pi/2.
// For a unit circle and thickness 0.2 the target is 0.8: at 0.5 x is about 0.71, too far left, so
// the upper bound drops to 0.5; at 0.25 it is about 0.92, so the lower bound rises.
double FindStemJoin(double rx, double ry, double rotation, double stemThickness)
{
  const Bezier curve = quarter(Complex<double>(0, 0), Complex<double>(2.0 * rx, 2.0 * ry), 1, true, rotation);
  const double target = EllipseRightmostPoint(rx, ry, rotation).x - stemThickness;
  double lo = 0.0, hi = 1.0, mid = 0.5;
  for (int round = 0; round < 30; ++round)
  {
    mid = (lo + hi) / 2.0;
    const double x = curve.Value(mid).x;
    if (std::abs(std::abs(x) - target) < 0.001)
      break;
    if (x < target)
      hi = mid;
    else
      lo = mid;
  }
  return mid;
}

void AddNote(Path& path, Complex<double> centre, bool joined, Complex<double>* stemEnd, bool hollow, double size,
             double stemLength, double rotation, double aspect, double stemThickness, double capRatio,
             double holeSize, double holeAngle)
{
  const double w = size * aspect, h = size;
  const double length = stemLength * size, thickness = stemThickness * size;
  const Complex<double> head(w, h);

  if (hollow)
  {
    const double holeLength = w * holeSize, holeThickness = h * holeSize;
    // Clockwise, against the counter-clockwise head, so the winding cancels to a hole. The round
    // caps add to its length: with w = 1.4, h = 1 and holeSize = 0.5 it measures 0.7 + 0.5 = 1.2
    // from tip to tip.
    AddThickLine(path, centre + polar(pi + holeAngle, holeLength / 2.0), centre + polar(holeAngle, holeLength / 2.0),
                 false, true, true, holeThickness, 1.0);
  }

  // A joined note whose stem would end within half the head's height also comes here and gets a
  // plain head; stemEnd is then left untouched.
  if (!joined || std::abs(length) < h / 2.0)
  {
    AddEllipse(path, centre, head, true, rotation);
    const Complex<double> p = EllipseRightmostPoint(w / 2.0, h / 2.0, rotation);
    if (length > h / 2.0)
    {
      // The stem's centre line sits half a thickness inside the extreme point, so its outer edge
      // is flush with the head. The stem starts at that point's height, and only its far end is
      // capped.
      const double x = centre.x + p.x - thickness / 2.0;
      AddThickLine(path, Complex<double>(x, centre.y + p.y), Complex<double>(x, centre.y + length), true, false, true,
                   thickness, capRatio);
      if (stemEnd != nullptr)
        *stemEnd = Complex<double>(x + thickness / 2.0, centre.y + length);
    }
    else if (length < -h / 2.0)
    {
      // An ellipse is symmetric about its centre, so the leftmost point is the rightmost one
      // negated.
      const double x = centre.x - p.x + thickness / 2.0;
      AddThickLine(path, Complex<double>(x, centre.y - p.y), Complex<double>(x, centre.y + length), true, false, true,
                   thickness, capRatio);
      if (stemEnd != nullptr)
        *stemEnd = Complex<double>(x - thickness / 2.0, centre.y + length);
    }
    return;
  }

  const double t = FindStemJoin(w / 2.0, h / 2.0, rotation, thickness);
  double r1 = 0, r2 = 0;
  // r1 is where quadrant 4 reaches its extreme x, the place where the stem's outer edge leaves the
  // head. If there is none, nothing more is appended and stemEnd keeps its value.
  if (quarter(centre, head, 4, true, rotation).FindXExtrema(r1, r2) == 0)
    return;

  const bool up = length > 0.0;
  // A stem pointing down uses the same head turned by half a circle, which swaps right and left.
  // The parameters t and r1 stay valid because the turn only negates offsets from the centre.
  const double turn = up ? rotation : rotation + pi;
  Bezier q[4];
  for (int i = 0; i < 4; ++i)
    q[i] = quarter(centre, head, i + 1, true, turn);
  // Trimming opens a gap in the head, from the extreme point to the join, for the stem to pass
  // through. The end points below must be read after this step.
  q[0].Trim(t, 1.0);
  q[3].Trim(0.0, r1);
  const Complex<double> extreme = q[3].Value(1.0), start = q[0].Value(0.0);
  const Complex<double> s(extreme.x, centre.y + length);

  const Complex<double> capSize(thickness, thickness * capRatio);
  Bezier cap1, cap2;
  if (up)
  {
    const Complex<double> capCentre(s.x - thickness / 2.0, s.y);
    cap1 = quarter(capCentre, capSize, 1, true, 0.0);
    cap2 = quarter(capCentre, capSize, 2, true, 0.0);
  }
  else
  {
    const Complex<double> capCentre(s.x + thickness / 2.0, s.y);
    // Quadrants 3 and 4 carry the cap from the stem's left edge under its end to the right edge,
    // keeping the outline counter-clockwise.
    cap1 = quarter(capCentre, capSize, 3, true, 0.0);
    cap2 = quarter(capCentre, capSize, 4, true, 0.0);
  }

  path.Add(Instruction(start, true));
  for (const Bezier& curve : q)
    path.Add(Instruction(curve));
  path.Add(Instruction(s, false));
  path.Add(Instruction(cap1));
  path.Add(Instruction(cap2));
  path.Add(Instruction(start, false));
  path.Add(Instruction());

  if (stemEnd != nullptr)
    *stemEnd = up ? s : Complex<double>(s.x + thickness, s.y);
}

void AddHollowNote(Path& path, Complex<double> centre, bool joined, Complex<double>* stemEnd, double size,
                   double stemLength, double rotation, double aspect, double stemThickness, double capRatio,
                   double holeSize, double holeAngle)
{
  AddNote(path, centre, joined, stemEnd, true, size, stemLength, rotation, aspect, stemThickness, capRatio, holeSize,
          holeAngle);
}

void AddWholeNote(Path& path, Complex<double> centre, double size, double aspect, double innerScale,
                  double innerRotation)
{
  const Complex<double> diameters(size * aspect, size);
  AddEllipse(path, centre, diameters, true, 0.0);
  // Only the hole is turned. It has to stay inside the outer ellipse: any part beyond it has
  // winding -1, which is not zero and so would be filled.
  AddEllipse(path, centre, diameters * innerScale, false, innerRotation);
}
} // namespace Shapes
} // namespace lumo
