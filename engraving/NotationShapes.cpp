#include "engraving/NotationShapes.h"

#include "primitives/Shapes.h"

namespace modern
{
void buildNotationShapes(NotationShapeTable& table, const House& house, lumo::Typeface* musicTypeface)
{
  using prim::Complex;
  for (lumo::Path& path : table.shapes)
    path = lumo::Path();
  const double pi = 3.14159265358979323846;
  auto notehead = [&](lumo::Path& path, bool hollow, double stem) {
    lumo::Shapes::AddNote(path, Complex<double>(0, 0), true, nullptr, hollow, 1.0, stem, house.NoteheadAngle,
                          house.NoteheadWidth, 0.1, 0.8, HollowNoteheadHoleRatio, HollowNoteheadHoleAngle);
  };
  notehead(table.shapes[0], false, 0.0);
  notehead(table.shapes[1], false, house.DefaultStemHeight);
  notehead(table.shapes[2], false, -house.DefaultStemHeight);
  notehead(table.shapes[3], true, 0.0);
  notehead(table.shapes[4], true, house.DefaultStemHeight);
  notehead(table.shapes[5], true, -house.DefaultStemHeight);
  lumo::Shapes::AddWholeNote(table.shapes[6], Complex<double>(0, 0), 1.0, 1.7, 0.55, 0.75 * pi);

  const double w = house.NoteheadWidthPrecise, i = house.LedgerLineExtraInner, o = house.LedgerLineExtraOuter,
               s = house.StemWidth, t = house.StaffLineThickness;
  auto ledger = [&](lumo::Path& path, double from, double to) {
    lumo::AddThickLine(path, Complex<double>(from, 0), Complex<double>(to, 0), true, true, true, t, 1.0);
  };
  ledger(table.shapes[7], -(w / 2 + o), w / 2 + i);
  ledger(table.shapes[8], -(w / 2 + i), w / 2 + o);
  ledger(table.shapes[9], -(w / 2 + o), 3 * w / 2 + o - s);
  ledger(table.shapes[10], -(3 * w / 2 + o - s), w / 2 + o);

  const int accidentals[5] = {0xE264, 0xE260, 0xE261, 0xE262, 0xE263};
  for (int k = 0; k < 5; ++k)
    if (lumo::Typeface::Glyph* glyph = musicTypeface != nullptr ? musicTypeface->findGlyph(accidentals[k]) : nullptr)
      table.shapes[11 + k] = lumo::Path(*glyph, prim::planar::Affine::Scale(4.0));
  lumo::Shapes::AddCircle(table.shapes[16], Complex<double>(0, 0), true, house.RhythmicDotSize);
}
} // namespace modern
