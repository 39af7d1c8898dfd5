#pragma once
// Typefaces and fonts: the glyphs of the outline typefaces loaded at start-up,
// found by code point. A Font is an ordered set of typefaces, each tagged with
// a style word; its order is the search order.
#include "primitives/Array.h"
#include "primitives/Path.h"
#include "primitives/Planar.h"
#include "primitives/Types.h"

#include <vector>

namespace lumo
{
class Typeface
{
public:
  // A glyph's outline (in em units, y up) with its code point, advance and
  // kerning pairs (the adjustment when this glyph is followed by codePoint).
  class Glyph : public Path
  {
  public:
    struct Kerning
    {
      int codePoint = 0;
      double value = 0.0;
    };

    int codePoint = 0;
    double advance = 0.0;
    prim::Array<Kerning> kerning;

    // Gives back the spare capacity of the outline's instruction and polygon
    // lists: glyphs stay in memory for the whole run.
    void compact() { shrinkToFit(); }
    // Room for the instructions about to be read.
    void reserveOutline(prim::count instructions) { reserve(instructions); }
  };

  // The magic number that opens an outline file.
  static constexpr prim::int32 fileMagic = 0x02F00902;

  Typeface() = default;
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;
  // Deletes the glyphs.
  ~Typeface();

  // The glyph with that code point, or null. The first lookup after the glyph
  // list was filled sorts it by code point; the lookups themselves are a
  // binary search. Not safe to call from two threads before the first lookup
  // has finished.
  Glyph* findGlyph(int codePoint);

  // Replaces the content with the outline file held in the bytes (all numbers
  // little-endian). The typeface is cleared first; no bytes or a wrong magic
  // leave it empty and return false. Every read is checked against the bytes
  // left: a count that is negative or that the bytes cannot hold, or a
  // number that is not finite, ends the read there, and the typeface keeps
  // the glyphs read completely. Returns true when the magic was found.
  bool readFromMemory(const void* bytes, prim::count size);

  // Deletes the glyphs and resets the bounds and the metrics.
  void clear();

  // Owned glyphs, in file order until the first lookup sorts them.
  prim::Array<Glyph*> glyphs;
  // Whether the glyph list is known to be sorted by code point; whoever fills
  // or changes the list clears it.
  bool sorted = false;
  // Metrics in em units: the line height, the height above the baseline and
  // the bottom relative to the baseline (measured upwards).
  double height = 0.0, ascender = 0.0, descender = 0.0;
  // The bounds of the typeface; loading leaves it empty.
  prim::planar::Box bounds;

private:
  void sort();
  // The code points of the sorted glyphs, searched instead of the glyphs so
  // that a lookup touches one small contiguous table.
  std::vector<int> keys;
};

// The glyph of an outline typeface.
using Glyph = Typeface::Glyph;

class Font
{
public:
  // The part of a style word that takes part in matching: bit 0 italic, bit 1
  // bold, bits 8 to 10 the family.
  static int styleBits(int style) { return style & 0x703; }

  // The glyph of the code point from the first typeface whose style matches
  // and that has it, else from the first typeface of any style that has it;
  // null when none has it. typefaceIndex receives the index of the typeface
  // that supplied it, or -1.
  Typeface::Glyph* findGlyph(int codePoint, int style, prim::int64& typefaceIndex);

  // The first typeface, in table order, whose style matches (under the mask
  // of styleBits), or null.
  Typeface* findTypeface(int style) const;

  // Parallel lists: entry i pairs style i with typeface i (not owned).
  prim::Array<int> styles;
  prim::Array<Typeface*> typefaces;
};
} // namespace lumo
