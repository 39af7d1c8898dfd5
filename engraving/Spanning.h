#pragma once
// The shapes of what joins several chords of a system: beams, tuplet numbers
// and ties. The piece draws them into stamp overlays after placing a system
// (Piece::engraveBeamsAndTuplets, Piece::engraveCurves).
#include "engraving/Stamp.h"
#include "primitives/String.h"

#include <vector>

namespace graph
{
class ChordToken;
}

namespace modern
{
// Appends a parallelogram of vertical thickness t from p1 to p2 (a beam) to
// the graphic's outline.
void engraveBeam(StampGraphic& graphic, prim::planar::Vector p1, prim::planar::Vector p2, double thickness);

// "n" or "n/m" (m not 0), at most seven characters.
prim::String tupletRatioText(prim::int32 first, prim::int32 second);

// Appends the outline of a tie-shaped curve from start to end: bulging by
// ratio x length (at most 2.5 x scale) to the left of the direction of
// travel, thickness at the middle, rounded ends of the end thickness whose
// caps stand out by capAspect / 2 of it.
void addCurve(StampGraphic& graphic, prim::planar::Vector start, prim::planar::Vector end, double scale,
              double bulgeRatio, double spread, double thickness, float endThickness, float capAspect);
// The stem votes of a measure's chords: every two chords of one staff that
// sound together (each ends after the other begins) add their votes to each
// other's stem score once, the earlier of the two in the list voting first.
void voteStemsOfSoundingChords(const std::vector<graph::ChordToken*>& chords);
} // namespace modern
