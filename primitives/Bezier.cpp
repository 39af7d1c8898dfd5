/*
 * Converts cubic curves between control points and polynomial coefficients, and evaluates, trims
 * and searches them in coefficient form. Ellipse works out four control points and hands them to
 * SetControlPoints, which fills all eight coefficients; Trim rewrites those in place, so later
 * calls see the shortened curve. The x and y polynomials are handled independently.
 */
#include "primitives/Bezier.h"

#include "primitives/Math.h"

namespace prim
{
namespace planar
{
// Collects the powers of t in the Bernstein form. For x values 0, 0, 1, 1 it gives xa = -2, xb =
// 3, xc = 0, xd = 0, so x(0.5) = -0.25 + 0.75 = 0.5.
void Bezier::SetControlPoints(Complex<double> p0, Complex<double> p1, Complex<double> p2, Complex<double> p3)
{
  xa = p3.x - p0.x + 3.0 * (p1.x - p2.x);
  xb = 3.0 * (p2.x - 2.0 * p1.x + p0.x);
  xc = 3.0 * (p1.x - p0.x);
  xd = p0.x;
  ya = p3.y - p0.y + 3.0 * (p1.y - p2.y);
  yb = 3.0 * (p2.y - 2.0 * p1.y + p0.y);
  yc = 3.0 * (p1.y - p0.y);
  yd = p0.y;
}

// Solves the equations of SetControlPoints backwards; P3 is the value at t = 1, the plain sum of
// the coefficients.
void Bezier::GetControlPoints(Complex<double>& p0, Complex<double>& p1, Complex<double>& p2,
                              Complex<double>& p3) const
{
  p0 = Complex<double>(xd, yd);
  p1 = Complex<double>(xd + xc / 3.0, yd + yc / 3.0);
  p2 = Complex<double>(xd + 2.0 * xc / 3.0 + xb / 3.0, yd + 2.0 * yc / 3.0 + yb / 3.0);
  p3 = Complex<double>(xa + xb + xc + xd, ya + yb + yc + yd);
}

// Horner's scheme. t is not clamped, so values outside 0 to 1 extend the curve.
Complex<double> Bezier::Value(double t) const
{
  return Complex<double>(((xa * t + xb) * t + xc) * t + xd, ((ya * t + yb) * t + yc) * t + yd);
}

// Substitutes t0 + s t for t and collects powers again. With t0 above t1, s is negative and the
// part runs backwards.
void Bezier::Trim(double t0, double t1)
{
  const double s = t1 - t0;
  auto trim = [s, t0](double& a, double& b, double& c, double& d) {
    const double a2 = s * s * s * a;
    const double b2 = 3.0 * s * s * t0 * a + s * s * b;
    const double c2 = 3.0 * s * t0 * t0 * a + 2.0 * s * t0 * b + s * c;
    const double d2 = t0 * t0 * t0 * a + t0 * t0 * b + t0 * c + d;
    // Assigned only now, because the later sums still need the old a, b and c.
    a = a2;
    b = b2;
    c = c2;
    d = d2;
  };
  trim(xa, xb, xc, xd);
  trim(ya, yb, yc, yd);
}

int Bezier::FindXExtrema(double& r1, double& r2) const
{
  double root1 = 0, root2 = 0;
  const int roots = SolveQuadratic(root1, root2, 3.0 * xa, 2.0 * xb, xc);
  // A turning point at an end of the curve (a quarter ellipse ends at one)
  // comes out of the solver a rounding error away from 0 or 1; such a root
  // counts as the end itself rather than as lying outside.
  const double slack = 1e-9;
  auto inRange = [slack](double t) { return t >= -slack && t <= 1.0 + slack; };
  auto clamp = [](double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); };
  // A root of -3e-10 becomes 0, while 1.001 keeps its value and is rejected below.
  root1 = inRange(root1) ? clamp(root1) : root1;
  root2 = inRange(root2) ? clamp(root2) : root2;
  r1 = r2 = 0;
  if (roots == 2)
  {
    const bool first = inRange(root1), second = inRange(root2);
    if (first && second)
    {
      r1 = root1;
      r2 = root2;
      return 2;
    }
    if (first || second)
    {
      r1 = first ? root1 : root2;
      return 1;
    }
    return 0;
  }
  if (roots == 1 && inRange(root1))
  {
    r1 = root1;
    return 1;
  }
  return 0;
}

void Bezier::Ellipse(Complex<double> centre, Complex<double> diameters, int quadrant, bool counterClockwise,
                     double rotation)
{
  const double rx = diameters.x / 2.0, ry = diameters.y / 2.0;
  const double k = 0.551784; // control-arm length of a quarter circle, per unit radius
  const double pi = 3.14159265358979323846;

  int q = Mod(quadrant, 4);
  if (q == 0)
    q = 4;
  double r = rotation;
  // Quadrants 3 and 4 are 1 and 2 after half a turn, so two cases suffice.
  if (q == 3 || q == 4)
  {
    r += pi;
    q -= 2;
  }

  auto polar = [](double angle, double length) { return Complex<double>(length * std::cos(angle), length * std::sin(angle)); };
  Complex<double> p0, p1, p2, p3;
  if (q == 1)
  {
    p0 = polar(r, rx);
    p3 = polar(r + pi / 2.0, ry);
    // Each arm follows the tangent at its end point, parallel to the other axis, and so is scaled
    // by the other radius.
    p1 = p0 + polar(r + pi / 2.0, k * ry);
    p2 = p3 + polar(r, k * rx);
  }
  else
  {
    p0 = polar(r + pi / 2.0, ry);
    p3 = polar(r + pi, rx);
    p1 = p0 + polar(r + pi, k * rx);
    p2 = p3 + polar(r + pi / 2.0, k * ry);
  }
  p0 = p0 + centre;
  p1 = p1 + centre;
  p2 = p2 + centre;
  p3 = p3 + centre;
  if (counterClockwise)
    SetControlPoints(p0, p1, p2, p3);
  else
    SetControlPoints(p3, p2, p1, p0);
}
} // namespace planar
} // namespace prim
