#pragma once
// How far one outline must stay from another along a direction so that the
// two do not overlap; the accidentals of a chord are placed with it against
// what is already drawn. The outlines are the polygons every lumo::Path keeps
// beside its instructions (curves contribute their control points).
#include "primitives/Path.h"
#include "primitives/Planar.h"

namespace modern
{
// The distance along the direction theta (radians, 0 = +x) from the origin o
// at which the moving path B, scaled by s and placed with its origin there,
// just touches the fixed path A: the largest clearance of any polygon pair,
// 0 when either path has no polygon. The sweep starts at distance a; an a of
// 0 becomes clearanceStartDistance(A, B).
double outlineClearance(const lumo::Path& fixed, const lumo::Path& moving, prim::planar::Vector origin,
                        double theta, double startDistance, double scale);

// The clearance at which a sign placed against the fixed path stands clear of
// it: outlineClearance from the start distance a (0: the mean diagonal), and
// where the moving path stands on the fixed one both at that start and at
// the place the sweep found, the clearance of a sweep started beyond the
// whole fixed path. The sweep sees no pair that already overlaps, so from a
// start on top of an outline it can come to rest on it.
double placingClearance(const lumo::Path& fixed, const lumo::Path& moving, prim::planar::Vector origin,
                        double theta, double startDistance, double scale);

// Whether the two paths overlap: an edge of one crosses an edge of the
// other, a corner or the middle of an edge of one lies inside the other, or
// two polygons fill the same box. Paths that only touch do not overlap.
bool outlinesOverlap(const lumo::Path& a, const lumo::Path& b);

// The mean of the lengths of the diagonals of both paths' bounding boxes.
double clearanceStartDistance(const lumo::Path& fixed, const lumo::Path& moving);

// The same measure for one polygon of each path.
double polygonClearance(const prim::planar::Polygon& fixed, const prim::planar::Polygon& moving,
                        prim::planar::Vector origin, double theta, double startDistance, double scale);

// Whether the segment crosses the height y, and where (x). The end points
// are matched within the tolerance of prim::Limits<double>::IsEqual.
bool segmentXAtY(const prim::planar::Line& segment, double y, double& x);

// The segment with its ends ordered by height (lower first), an end beyond
// the band [y1, y2] cut back to the band's bound where that bound lies
// strictly inside the segment's height range.
prim::planar::Line clipSegmentToYRange(const prim::planar::Line& segment, double y1, double y2);

// How far the point lies to the right of the segment at the point's height;
// 0 when the segment does not reach that height or the point is not to its
// right.
double horizontalGap(const prim::planar::Line& segment, const prim::planar::Vector& point);
} // namespace modern
