#pragma once
// Shape builders: ready-made outlines appended to a lumo::Path. Paths are
// filled by the nonzero winding rule, so an outline wound against the one
// around it is a hole; every builder takes or fixes its winding direction
// (counter-clockwise with y growing upwards).
#include "primitives/Path.h"

namespace lumo
{
// A line of the given thickness from start to end as one closed outline,
// optionally capped at either end by a half ellipse as wide as the line that
// reaches thickness * capRatio / 2 beyond the end point (capRatio 1 gives a
// semicircle). Nothing is appended for a thickness of 0 or less.
void AddThickLine(Path& path, prim::Complex<double> start, prim::Complex<double> end, bool counterClockwise,
                  bool capStart, bool capEnd, double thickness, double capRatio);

// The outline of a box: four counter-clockwise thick lines with round caps.
void AddBoxOutline(Path& path, const prim::planar::Box& box, double thickness);

// A filled box with corners rounded by the radius (clamped to half the
// shorter side), counter-clockwise. Nothing for an empty box.
void AddRoundedBox(Path& path, const prim::planar::Box& box, double radius);

namespace Shapes
{
void AddEllipse(Path& path, prim::Complex<double> centre, prim::Complex<double> diameters, bool counterClockwise,
                double rotation);
void AddCircle(Path& path, prim::Complex<double> centre, bool counterClockwise, double diameter);

// A notehead of height `size` and width size * aspect, tilted by `rotation`,
// with a stem of stemLength * size (up when positive, down when negative, none
// when shorter than half the notehead) of thickness stemThickness * size.
// `joined` makes notehead and stem one outline. `hollow` first cuts a slanted
// hole of holeSize times the notehead at holeAngle. stemEnd, when given,
// receives the outer end of the stem.
void AddNote(Path& path, prim::Complex<double> centre, bool joined, prim::Complex<double>* stemEnd, bool hollow,
             double size, double stemLength, double rotation, double aspect, double stemThickness, double capRatio,
             double holeSize, double holeAngle);
void AddHollowNote(Path& path, prim::Complex<double> centre, bool joined, prim::Complex<double>* stemEnd,
                   double size, double stemLength, double rotation, double aspect, double stemThickness,
                   double capRatio, double holeSize, double holeAngle);

// A whole note: an ellipse of (size * aspect, size) with a clockwise hole
// innerScale times as large, turned by innerRotation.
void AddWholeNote(Path& path, prim::Complex<double> centre, double size, double aspect, double innerScale,
                  double innerRotation);

// The point of the ellipse of radii rx, ry turned by `rotation` (centred on
// the origin) whose x is extreme: the rightmost one for |rotation| < pi/2.
prim::Complex<double> EllipseRightmostPoint(double rx, double ry, double rotation);

// The parameter on quadrant 1 of that ellipse (counter-clockwise) where x is
// stemThickness left of the rightmost point, found by bisection.
double FindStemJoin(double rx, double ry, double rotation, double stemThickness);
} // namespace Shapes
} // namespace lumo
