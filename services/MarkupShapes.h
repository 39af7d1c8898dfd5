#pragma once
// The 17 prebuilt markup shapes every score shares (noteheads with and
// without stems, hollow and whole noteheads, four ledger lines, the five
// accidentals and the rhythmic dot), built once from the house-style lengths
// and the music typeface. The engraver's shape table and the application's
// list are made by this one builder.
#include "primitives/Path.h"
#include "primitives/Typeface.h"

// The house-style lengths the shapes read, in staff spaces (defaults as a new
// house style has them; the precise notehead width is derived from width and
// angle by the house style).
struct MarkupShapeSizes
{
  double defaultStemHeight = 7.5;
  double staffLineThickness = 0.14;
  double noteheadWidth = 1.4;
  double noteheadAngle = 0.349066;
  double noteheadWidthPrecise = 0.0;
  double stemWidth = 0.14;
  double ledgerLineExtraInner = 0.25;
  double ledgerLineExtraOuter = 0.2;
  double rhythmicDotSize = 0.4;
};

constexpr int MarkupShapeCount = 17;

// Replaces the 17 paths with the shapes, in order: 0 to 2 filled noteheads
// (no stem, stem up, stem down), 3 to 5 hollow ones, 6 the whole note, 7 to
// 10 ledger lines, 11 to 15 the double flat, flat, natural, sharp and double
// sharp glyphs scaled by 4 (empty when the typeface lacks one), 16 the dot.
void buildMarkupShapePaths(lumo::Path* shapes, const MarkupShapeSizes& sizes, lumo::Typeface* musicTypeface);
