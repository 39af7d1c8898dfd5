#pragma once
// One styled character of a text: what the text layout typesets, and what
// text boxes, the text clipboard and text undo hold.
#include "primitives/Color.h"
#include "primitives/Planar.h"
#include "primitives/Typeface.h"
#include "primitives/Types.h"

struct TextCharacter
{
  prim::int32 code = 0;      // Unicode code point
  prim::int32 style = 0;     // font style key (see lumo::Font::styleBits)
  double size = 12.0;        // point size
  lumo::Color colour;        // opaque black
  // Filled by measurement: the glyph found (not owned; it belongs to its
  // typeface), or null.
  const lumo::Glyph* glyph = nullptr;
  // After measurement the x offset inside the word (y 0); after placement the
  // origin inside the layout.
  prim::planar::Vector position;
  // After measurement: the advance and the line height of the character's
  // typeface at its size.
  prim::planar::Vector extent;
};
