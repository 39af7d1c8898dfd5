#pragma once
// The built-in icons: each is a constant table of drawing records in a design
// box of 0 to 1000 units, y pointing down, read from its first record up to
// its end record ('0'). A reader walks a table by its name and needs no
// length. Icons are filled (non-zero winding), never stroked; the tables hold
// no colour.
#include "primitives/Planar.h"

struct IconPathRecord
{
  // 'm' move to p1, 'l' line to p1, 'c' cubic through p1 and p2 to p3,
  // 'z' close, '0' end of table; any other code draws nothing.
  char op;
  prim::Complex<double> p1;
  prim::Complex<double> p2;
  prim::Complex<double> p3;
};

using IconOutline = const IconPathRecord*;

// A diagonal cross: the task view's close button.
extern const IconPathRecord IconCross[];
// Headphones: the mark of attached audio on a page.
extern const IconPathRecord IconHeadphones[];
// A film strip: the mark of an attached video on a page.
extern const IconPathRecord IconFilmStrip[];
// The letters of the bold and italic text styles: the style buttons of the
// text editors.
extern const IconPathRecord IconBold[];
extern const IconPathRecord IconItalic[];
// Four text lines centred, flush left and flush right: the justification
// buttons.
extern const IconPathRecord IconAlignCenter[];
extern const IconPathRecord IconAlignLeft[];
extern const IconPathRecord IconAlignRight[];
