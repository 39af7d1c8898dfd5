/*
 * Reads a font through FreeType and turns its glyphs into a Typeface measured in em units, which
 * encode() then writes as a compact byte stream. Two routes fill the Typeface: convert() takes
 * every mapped character with its kerning, and composeScaleDegrees() builds the digits 1 to 7 with
 * a circumflex on top. Both open the font, read its metrics and load glyphs through the same
 * helpers, where Sink receives the outline callbacks. They return false with a message on failure,
 * and out may then be partly filled.
 */
#include "devtools/lumofont/Converter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace lumofont
{
namespace
{
// Releases whatever open() managed to create, including after a failure half way, because handles
// not yet created stay null.
struct Library
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library()
  {
    // The face goes first: closing the library also destroys its faces, so the reverse order would
    // release the face twice.
    if (face != nullptr)
      FT_Done_Face(face);
    if (library != nullptr)
      FT_Done_FreeType(library);
  }
};

bool open(Library& ft, const std::string& path, std::string& error)
{
  if (FT_Init_FreeType(&ft.library) != 0)
  {
    error = "FreeType could not be initialised";
    return false;
  }
  if (FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0)
  {
    error = "cannot read the font " + path;
    return false;
  }
  // The Unicode map makes the character codes real code points, and a zero em size is refused
  // because every coordinate is divided by it.
  if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM == 0)
  {
    error = "the font " + path + " has no Unicode map or no outlines";
    return false;
  }
  return true;
}

// Collects FreeType's outline segments as instructions in em units.
struct Sink
{
  double unitsPerEm;
  std::vector<Op>* ops;
  // The last point reached, in font units. FreeType does not pass a curve's start point to the
  // callback, and conicTo() needs it.
  FT_Vector current{0, 0};
  // True while a contour has been started but not yet ended.
  bool open = false;

  double em(FT_Pos v) const { return double(v) / unitsPerEm; }

  void closeContour()
  {
    // FreeType has no callback for the end of a contour, so a default Op is added when the next
    // one starts and once more after the last. The flag keeps the first moveTo() from ending a
    // contour that never began.
    if (open)
      ops->push_back(Op());
    open = false;
  }

  static int moveTo(const FT_Vector* to, void* user)
  {
    Sink& s = *static_cast<Sink*>(user);
    s.closeContour();
    Op op;
    op.kind = 1;
    op.x = s.em(to->x);
    op.y = s.em(to->y);
    s.ops->push_back(op);
    s.current = *to;
    s.open = true;
    // Zero tells FreeType to continue; any other value from a callback would stop the
    // decomposition.
    return 0;
  }
  static int lineTo(const FT_Vector* to, void* user)
  {
    Sink& s = *static_cast<Sink*>(user);
    Op op;
    op.kind = 2;
    op.x = s.em(to->x);
    op.y = s.em(to->y);
    s.ops->push_back(op);
    s.current = *to;
    return 0;
  }
  // A quadratic curve is the cubic with its control points two thirds of the
  // way from each end point towards the quadratic's control point.
  static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
  {
    Sink& s = *static_cast<Sink*>(user);
    const double p0x = double(s.current.x), p0y = double(s.current.y);
    const double qx = double(control->x), qy = double(control->y);
    const double px = double(to->x), py = double(to->y);
    Op op;
    op.kind = 3;
    // With 1000 units per em, a start of (0, 0), control (300, 600) and end (600, 0) give the
    // cubic control points (0.2, 0.4) and (0.4, 0.4).
    op.x1 = (p0x + 2.0 / 3.0 * (qx - p0x)) / s.unitsPerEm;
    op.y1 = (p0y + 2.0 / 3.0 * (qy - p0y)) / s.unitsPerEm;
    op.x2 = (px + 2.0 / 3.0 * (qx - px)) / s.unitsPerEm;
    op.y2 = (py + 2.0 / 3.0 * (qy - py)) / s.unitsPerEm;
    op.x = s.em(to->x);
    op.y = s.em(to->y);
    s.ops->push_back(op);
    s.current = *to;
    return 0;
  }
  static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
  {
    Sink& s = *static_cast<Sink*>(user);
    Op op;
    op.kind = 3;
    op.x1 = s.em(c1->x);
    op.y1 = s.em(c1->y);
    op.x2 = s.em(c2->x);
    op.y2 = s.em(c2->y);
    op.x = s.em(to->x);
    op.y = s.em(to->y);
    s.ops->push_back(op);
    s.current = *to;
    return 0;
  }
};

bool loadGlyph(FT_Face face, FT_UInt index, std::int32_t codePoint, Glyph& glyph, std::string& error)
{
  const double unitsPerEm = face->units_per_EM;
  FT_Fixed advance = 0;
  // Without scaling, both the outline and the advance come in font units, so dividing by the em
  // size is all the conversion needed.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0)
  {
    error = "cannot load the glyph of U+" + std::to_string(codePoint);
    return false;
  }
  glyph.codePoint = codePoint;
  glyph.advance = double(advance) / unitsPerEm;
  glyph.outline.clear();
  // A glyph that is not an outline is no failure: it keeps its advance and has nothing to draw.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return true;
  FT_Outline_Funcs funcs;
  // Zeroing also sets the shift and delta fields, so FreeType passes the coordinates on unchanged.
  std::memset(&funcs, 0, sizeof funcs);
  funcs.move_to = &Sink::moveTo;
  funcs.line_to = &Sink::lineTo;
  funcs.conic_to = &Sink::conicTo;
  funcs.cubic_to = &Sink::cubicTo;
  Sink sink{unitsPerEm, &glyph.outline};
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink) != 0)
  {
    error = "cannot read the outline of U+" + std::to_string(codePoint);
    return false;
  }
  // No further moveTo() follows the last contour, so it is ended here.
  sink.closeContour();
  return true;
}

void readMetrics(FT_Face face, Typeface& out)
{
  const double unitsPerEm = face->units_per_EM;
  out.height = face->height / unitsPerEm;
  out.ascender = face->ascender / unitsPerEm;
  out.descender = face->descender / unitsPerEm;
}

void put32(std::vector<unsigned char>& bytes, std::uint32_t bits)
{
  // Lowest byte first, whatever the host's byte order: 0x02F00902 is written as 02 09 F0 02.
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

void putInt(std::vector<unsigned char>& bytes, std::int32_t value)
{
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  put32(bytes, bits);
}

void putFloat(std::vector<unsigned char>& bytes, double value)
{
  // Values are narrowed to single precision and stored by bit pattern, so 1.0 becomes 00 00 80 3F.
  const float f = float(value);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  put32(bytes, bits);
}
} // namespace

bool convert(const std::string& fontPath, Typeface& out, std::string& error)
{
  Library ft;
  if (!open(ft, fontPath, error))
    return false;
  // Cleared only once the font has opened, so an unreadable font leaves the caller's Typeface as
  // it was.
  out = Typeface();
  readMetrics(ft.face, out);

  std::vector<std::pair<FT_ULong, FT_UInt>> map;
  FT_UInt index = 0;
  // FreeType signals the end of the map with glyph index 0, not with a special code.
  for (FT_ULong code = FT_Get_First_Char(ft.face, &index); index != 0; code = FT_Get_Next_Char(ft.face, code, &index))
    map.emplace_back(code, index);
  // The same inputs must give the same bytes: the map is written in code
  // point order whatever order the font's tables hold.
  std::sort(map.begin(), map.end());

  // glyphs[i] belongs to map[i], a pairing the kerning loop below relies on. A glyph mapped from
  // two code points is stored twice.
  out.glyphs.resize(map.size());
  for (std::size_t i = 0; i < map.size(); ++i)
    if (!loadGlyph(ft.face, map[i].second, std::int32_t(map[i].first), out.glyphs[i], error))
      return false;

  // Every ordered pair is queried, so the work grows with the square of the glyph count. Only
  // non-zero horizontal values are kept, under the left glyph and keyed by the right one's code
  // point.
  if (FT_HAS_KERNING(ft.face))
    for (std::size_t i = 0; i < map.size(); ++i)
      for (std::size_t j = 0; j < map.size(); ++j)
      {
        FT_Vector kern{0, 0};
        if (FT_Get_Kerning(ft.face, map[i].second, map[j].second, FT_KERNING_UNSCALED, &kern) == 0 && kern.x != 0)
          out.glyphs[i].kerning.emplace_back(std::int32_t(map[j].first), double(kern.x) / ft.face->units_per_EM);
      }
  return true;
}

bool composeScaleDegrees(const std::string& regularTextFontPath, Typeface& out, std::string& error)
{
  Library ft;
  if (!open(ft, regularTextFontPath, error))
    return false;
  out = Typeface();
  readMetrics(ft.face, out);
  const double unitsPerEm = ft.face->units_per_EM;
  // Drawn at 2.8 times, the digit is as tall as text set at 216 points.
  const double scale = 3.0 / 2.8;
  // In em units before scaling, so the finished gap is about 0.107 em.
  const double gap = 0.1;

  // The exact ink box of a glyph in em units.
  auto inkBox = [&](FT_UInt index, FT_BBox& box) {
    if (FT_Load_Glyph(ft.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        ft.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return false;
    return FT_Outline_Get_BBox(&ft.face->glyph->outline, &box) == 0;
  };
  const FT_UInt circumflexIndex = FT_Get_Char_Index(ft.face, 0x02C6);
  Glyph circumflex;
  FT_BBox circumflexBox;
  // Index 0 means the font lacks the character. The box and outline are copied out because each
  // later load overwrites the face's single glyph slot.
  if (circumflexIndex == 0 || !inkBox(circumflexIndex, circumflexBox) ||
      !loadGlyph(ft.face, circumflexIndex, 0x02C6, circumflex, error))
  {
    error = "the font " + regularTextFontPath + " has no circumflex (U+02C6)";
    return false;
  }

  for (int digit = 1; digit <= 7; ++digit)
  {
    const FT_UInt digitIndex = FT_Get_Char_Index(ft.face, FT_ULong('0' + digit));
    Glyph glyph;
    FT_BBox digitBox;
    if (digitIndex == 0 || !inkBox(digitIndex, digitBox) ||
        !loadGlyph(ft.face, digitIndex, 0xF800 + digit, glyph, error))
    {
      error = "the font " + regularTextFontPath + " lacks the digit " + std::to_string(digit);
      return false;
    }
    // The circumflex, centred over the digit's ink, its bottom 0.1 em above
    // the digit's top.
    const double dx = ((digitBox.xMin + digitBox.xMax) - (circumflexBox.xMin + circumflexBox.xMax)) / 2.0 / unitsPerEm;
    // With 1000 units per em, a digit top at 700 and a circumflex bottom at 550 give 0.15 + 0.1 =
    // 0.25, which lifts that bottom to 0.8 em.
    const double dy = (digitBox.yMax - circumflexBox.yMin) / unitsPerEm + gap;
    // Each Op is copied, so the shared circumflex stays in its original place for the next digit.
    for (Op op : circumflex.outline)
    {
      // Kind 4 ends a contour and has no points to move.
      if (op.kind != 4)
      {
        op.x += dx, op.y += dy;
        op.x1 += dx, op.y1 += dy;
        op.x2 += dx, op.y2 += dy;
      }
      glyph.outline.push_back(op);
    }
    // Scaling comes after the two shapes are joined, so digit, circumflex and gap grow together.
    for (Op& op : glyph.outline)
    {
      op.x *= scale, op.y *= scale;
      op.x1 *= scale, op.y1 *= scale;
      op.x2 *= scale, op.y2 *= scale;
    }
    // The width is the digit's alone; the circumflex adds nothing to it.
    glyph.advance *= scale;
    out.glyphs.push_back(glyph);
  }
  out.height *= scale;
  out.ascender *= scale;
  out.descender *= scale;
  return true;
}

// Counts precede their lists, so a reader can walk the stream without end markers. The fixed head
// is five 4-byte values, which makes an empty Typeface 20 bytes long.
std::vector<unsigned char> encode(const Typeface& typeface)
{
  std::vector<unsigned char> bytes;
  putInt(bytes, 0x02F00902);
  putInt(bytes, std::int32_t(typeface.glyphs.size()));
  putFloat(bytes, typeface.height);
  putFloat(bytes, typeface.ascender);
  putFloat(bytes, typeface.descender);
  for (const Glyph& glyph : typeface.glyphs)
  {
    putInt(bytes, glyph.codePoint);
    putFloat(bytes, glyph.advance);
    putInt(bytes, std::int32_t(glyph.kerning.size()));
    for (const auto& pair : glyph.kerning)
    {
      putInt(bytes, pair.first);
      putFloat(bytes, pair.second);
    }
    putInt(bytes, std::int32_t(glyph.outline.size()));
    for (const Op& op : glyph.outline)
    {
      // The kind takes a single byte and decides what follows: two floats for a move or line, six
      // for a curve, none for the end of a contour. That makes 9, 25 or 1 bytes in all.
      bytes.push_back(op.kind);
      if (op.kind == 1 || op.kind == 2 || op.kind == 3)
      {
        putFloat(bytes, op.x);
        putFloat(bytes, op.y);
      }
      // A curve's control points come after its end point, so the first two floats mean the same
      // for all three drawing kinds.
      if (op.kind == 3)
      {
        putFloat(bytes, op.x1);
        putFloat(bytes, op.y1);
        putFloat(bytes, op.x2);
        putFloat(bytes, op.y2);
      }
    }
  }
  return bytes;
}
} // namespace lumofont
