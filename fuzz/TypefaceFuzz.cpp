// Fuzz target over lumo::Typeface::readFromMemory: fuzz/run typeface [SECONDS].
// Every glyph that loads is looked up, so the sort and the outlines it built
// are touched too.
#include "primitives/Typeface.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  lumo::Typeface typeface;
  typeface.readFromMemory(data, prim::count(size));
  for (const lumo::Glyph* glyph : typeface.glyphs)
    if (glyph == nullptr || typeface.findGlyph(glyph->codePoint) == nullptr)
      __builtin_trap();
  return 0;
}
