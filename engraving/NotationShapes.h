#pragma once
// The 17 notation outlines every piece shares: noteheads, ledger lines,
// accidentals and the rhythmic dot, prepared once from the application's house
// style and music typeface. Graphics refer to them without copying.
#include "services/MarkupShapes.h"
#include "engraving/House.h"
#include "primitives/Path.h"
#include "primitives/Typeface.h"

namespace modern
{
class NotationShapeTable
{
public:
  enum Shape
  {
    Notehead = 0,
    NoteheadStemUp = 1,
    NoteheadStemDown = 2,
    HalfNotehead = 3,
    HalfNoteheadStemUp = 4,
    HalfNoteheadStemDown = 5,
    WholeNotehead = 6,
    LedgerLineStemUp = 7,
    LedgerLineStemDown = 8,
    WideLedgerLineStemUp = 9,
    WideLedgerLineStemDown = 10,
    DoubleFlat = 11, // 11 + an alteration code 0 to 4
    Flat = 12,
    Natural = 13,
    Sharp = 14,
    DoubleSharp = 15,
    RhythmicDot = 16,
    Count = 17
  };

  lumo::Path shapes[Count];

  const lumo::Path& operator[](int index) const { return shapes[index]; }
};

// The lengths of the house style that the shapes read.
MarkupShapeSizes markupShapeSizes(const House& house);

// Fills the table from a house style and the music typeface (an accidental
// the typeface lacks is an empty path).
void buildNotationShapes(NotationShapeTable& table, const House& house, lumo::Typeface* musicTypeface);

// The hole of the hollow notehead, turned 36 degrees.
constexpr double HollowNoteheadHoleAngle = 0.2 * 3.14159265358979323846;
constexpr double HollowNoteheadHoleRatio = 0.48;
} // namespace modern
