#pragma once
// prim::planar::Bezier: one cubic curve in power-basis form,
// x(t) = xa t^3 + xb t^2 + xc t + xd (likewise y) for t in [0, 1]. The shape
// builders make quarter ellipses with it, trim them and look for the points
// where a curve turns horizontally.
#include "primitives/Planar.h"

namespace prim
{
namespace planar
{
struct Bezier
{
  double xa = 0, xb = 0, xc = 0, xd = 0;
  double ya = 0, yb = 0, yc = 0, yd = 0;

  // The curve through the control points P0 (start), P1, P2 and P3 (end).
  void SetControlPoints(Complex<double> p0, Complex<double> p1, Complex<double> p2, Complex<double> p3);
  void GetControlPoints(Complex<double>& p0, Complex<double>& p1, Complex<double>& p2,
                        Complex<double>& p3) const;

  Complex<double> Value(double t) const;

  // Replaces the curve by its part between t0 and t1, reparametrised to [0, 1].
  void Trim(double t0, double t1);

  // The parameters in [0, 1] where dx/dt = 0, ascending, in r1 then r2; returns
  // how many there are. Unused outputs are 0.
  int FindXExtrema(double& r1, double& r2) const;

  // One quarter of the ellipse around `centre` with the given diameters, its
  // x radius along `rotation`. Quadrant 1 spans the angles rotation to
  // rotation + 90 degrees, 2 the next quarter and so on (taken modulo 4, 0
  // meaning 4); counterClockwise runs the quarter in that direction.
  void Ellipse(Complex<double> centre, Complex<double> diameters, int quadrant, bool counterClockwise,
               double rotation);
};
} // namespace planar
} // namespace prim
