/*
 * Draws the markup shapes around the origin into an array the caller owns, then lists the
 * application's own set for its scores. The list holds pointers into markupShapePaths, not copies,
 * so that array must stay in place while the list is in use.
 */
#include "services/MarkupShapes.h"

#include "services/Globals.h"
#include "primitives/Shapes.h"

void buildMarkupShapePaths(lumo::Path* shapes, const MarkupShapeSizes& sizes, lumo::Typeface* musicTypeface)
{
  if (shapes == nullptr)
    return;
  using prim::Complex;
  // Emptied first so that a rebuild with new sizes does not add to old outlines, and a missing
  // glyph leaves an empty path.
  for (int k = 0; k < MarkupShapeCount; ++k)
    shapes[k] = lumo::Path();
  const double pi = 3.14159265358979323846;
  const double holeRatio = 0.48, holeAngle = 0.2 * pi;
  auto notehead = [&](lumo::Path& path, bool hollow, double stem) {
    lumo::Shapes::AddNote(path, Complex<double>(0, 0), true, nullptr, hollow, 1.0, stem, sizes.noteheadAngle,
                          sizes.noteheadWidth, 0.1, 0.8, holeRatio, holeAngle);
  };
  notehead(shapes[0], false, 0.0);
  notehead(shapes[1], false, sizes.defaultStemHeight);
  notehead(shapes[2], false, -sizes.defaultStemHeight);
  notehead(shapes[3], true, 0.0);
  notehead(shapes[4], true, sizes.defaultStemHeight);
  notehead(shapes[5], true, -sizes.defaultStemHeight);
  lumo::Shapes::AddWholeNote(shapes[6], Complex<double>(0, 0), 1.0, 1.7, 0.55, 0.75 * pi);

  const double w = sizes.noteheadWidthPrecise, i = sizes.ledgerLineExtraInner, o = sizes.ledgerLineExtraOuter,
               s = sizes.stemWidth, t = sizes.staffLineThickness;
  auto ledger = [&](lumo::Path& path, double from, double to) {
    lumo::AddThickLine(path, Complex<double>(from, 0), Complex<double>(to, 0), true, true, true, t, 1.0);
  };
  // With w 1.4, i 0.25, o 0.2 and s 0.14, shape 7 runs from -0.9 to 0.95 and shape 9 from -0.9 to
  // 2.16; 8 and 10 mirror them.
  ledger(shapes[7], -(w / 2 + o), w / 2 + i);
  ledger(shapes[8], -(w / 2 + i), w / 2 + o);
  ledger(shapes[9], -(w / 2 + o), 3 * w / 2 + o - s);
  ledger(shapes[10], -(3 * w / 2 + o - s), w / 2 + o);

  // SMuFL code points in slot order, so the double flat comes first despite its highest number.
  const int accidentals[5] = {0xE264, 0xE260, 0xE261, 0xE262, 0xE263};
  for (int k = 0; k < 5; ++k)
    if (lumo::Typeface::Glyph* glyph = musicTypeface != nullptr ? musicTypeface->findGlyph(accidentals[k]) : nullptr)
      shapes[11 + k] = lumo::Path(*glyph, prim::planar::Affine::Scale(4.0));
  lumo::Shapes::AddCircle(shapes[16], Complex<double>(0, 0), true, sizes.rhythmicDotSize);
}

void Globals::buildMarkupShapes(const MarkupShapeSizes& sizes)
{
  buildMarkupShapePaths(markupShapePaths.data(), sizes, typefaces.find(512));
  markupShapes.Clear();
  for (lumo::Path& path : markupShapePaths)
    markupShapes.Add() = &path;
}
