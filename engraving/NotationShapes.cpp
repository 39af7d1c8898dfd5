/*
 * Copies the measures the shapes need out of the house style and has the shared shape builder fill
 * the caller's table, so the builder never sees the House itself.
 */
#include "engraving/NotationShapes.h"

#include "services/MarkupShapes.h"

namespace modern
{
MarkupShapeSizes markupShapeSizes(const House& house)
{
  MarkupShapeSizes sizes;
  sizes.defaultStemHeight = house.DefaultStemHeight;
  sizes.staffLineThickness = house.StaffLineThickness;
  sizes.noteheadWidth = house.NoteheadWidth;
  sizes.noteheadAngle = house.NoteheadAngle;
  sizes.noteheadWidthPrecise = house.NoteheadWidthPrecise;
  sizes.stemWidth = house.StemWidth;
  sizes.ledgerLineExtraInner = house.LedgerLineExtraInner;
  sizes.ledgerLineExtraOuter = house.LedgerLineExtraOuter;
  sizes.rhythmicDotSize = house.RhythmicDotSize;
  return sizes;
}

void buildNotationShapes(NotationShapeTable& table, const House& house, lumo::Typeface* musicTypeface)
{
  // The builder receives a bare array, so a shape added on one side only has to stop the build
  // here.
  static_assert(NotationShapeTable::Count == MarkupShapeCount, "one table of shapes");
  buildMarkupShapePaths(table.shapes, markupShapeSizes(house), musicTypeface);
}
} // namespace modern
