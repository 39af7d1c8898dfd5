/*
 * Checks the font converter against FreeType's own reading of the same font files. Converted fonts
 * come from a cache, and their outlines, advances and metrics are compared with FreeType's font
 * units divided by the em size. One font is also encoded, compared with the file made by the build
 * and read back through the program's own typeface class. The last test checks glyphs composed of
 * a digit and a circumflex against the two source glyphs and their ink boxes.
 */
#include "devtools/lumofont/Converter.h"
#include "primitives/Typeface.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_ADVANCES_H

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace
{
const std::string gentiumBasic = "/usr/share/fonts/truetype/gentium-basic/GenBasR.ttf";
const std::string bravura = SNV_BRAVURA_OTF;

// One converted font per path, shared by the tests.
const lumofont::Typeface& converted(const std::string& path)
{
  // Each font is converted on first use and kept for the whole run, so returned references stay
  // valid. A failed conversion is reported once; its entry stays in the cache, and later callers
  // get the typeface as convert left it.
  static std::map<std::string, std::unique_ptr<lumofont::Typeface>> cache;
  auto& entry = cache[path];
  if (!entry)
  {
    entry = std::make_unique<lumofont::Typeface>();
    std::string error;
    EXPECT_TRUE(lumofont::convert(path, *entry, error)) << error;
  }
  return *entry;
}

// Returns null when the font has no such code point, so callers that use the result directly
// depend on the glyph being there.
const lumofont::Glyph* glyphOf(const lumofont::Typeface& typeface, int codePoint)
{
  for (const lumofont::Glyph& glyph : typeface.glyphs)
    if (glyph.codePoint == codePoint)
      return &glyph;
  return nullptr;
}

// FreeType's own view of a glyph, in font units.
struct Reference
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Selects the Unicode character map, so that the methods below can take code points directly.
  explicit Reference(const std::string& path)
  {
    FT_Init_FreeType(&library);
    FT_New_Face(library, path.c_str(), 0, &face);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }
  ~Reference()
  {
    // The face goes first, because closing the library also discards the faces opened from it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // The outline belongs to the face's single glyph slot, so the reference is good only until the
  // next load. Without scaling, its coordinates are plain font units.
  FT_Outline& load(int codePoint)
  {
    FT_Load_Char(face, FT_ULong(codePoint), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return face->glyph->outline;
  }
  double advance(int codePoint)
  {
    FT_Fixed value = 0;
    // The no-scale flag makes FreeType give the advance in font units too, so dividing by the em
    // size is enough.
    FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(codePoint)), FT_LOAD_NO_SCALE, &value);
    return double(value);
  }
  FT_BBox box(int codePoint)
  {
    FT_BBox b;
    // This box follows the curves themselves and not their control points, which is what centring
    // by visible ink needs.
    FT_Outline_Get_BBox(&load(codePoint), &b);
    return b;
  }
  double em() const { return face->units_per_EM; }
};

// FreeType's segments of an outline: kind (1 move, 2 line, 5 conic, 3 cubic)
// and the points as FreeType passes them.
struct Segment
{
  int kind;
  std::vector<FT_Vector> points;
};

std::vector<Segment> segments(FT_Outline& outline)
{
  std::vector<Segment> out;
  // Clearing the structure sets FreeType's shift and delta to zero, so points arrive unchanged.
  // The callbacks capture nothing, as C function pointers demand; the vector reaches them through
  // the user pointer, and returning 0 lets the walk go on.
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    static_cast<std::vector<Segment>*>(u)->push_back({1, {*to}});
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    static_cast<std::vector<Segment>*>(u)->push_back({2, {*to}});
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    static_cast<std::vector<Segment>*>(u)->push_back({5, {*c, *to}});
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    static_cast<std::vector<Segment>*>(u)->push_back({3, {*c1, *c2, *to}});
    return 0;
  };
  FT_Outline_Decompose(&outline, &funcs, &out);
  return out;
}

// Equal once both are stored as float32.
void expectStored(double got, double expected, const std::string& what)
{
  // The converter works in doubles while the file keeps floats, so a difference lost in that
  // rounding doesn't count.
  EXPECT_EQ(float(got), float(expected)) << what;
}
} // namespace

TEST(Lumofont, OutlinesAdvancesAndMetricsFollowFreeType)
{
  struct Case
  {
    const std::string* font;
    int codePoint;
    // Says whether the outline must contain quadratic curves, so that the branch checking them
    // cannot be skipped unnoticed.
    bool hasConics;
  };
  const Case cases[] = {{&gentiumBasic, 0x41, true}, {&gentiumBasic, 0x67, true}, {&gentiumBasic, 0xE9, true},
                        {&bravura, 0xE050, false},    {&bravura, 0xE062, false},   {&bravura, 0xE4C0, false}};
  for (const Case& c : cases)
  {
    const std::string name = *c.font + " U+" + std::to_string(c.codePoint);
    Reference ft(*c.font);
    const lumofont::Glyph* glyph = glyphOf(converted(*c.font), c.codePoint);
    ASSERT_NE(glyph, nullptr) << name;
    EXPECT_EQ(glyph->advance, ft.advance(c.codePoint) / ft.em()) << name;

    // Walk FreeType's segments beside the stored instructions: each contour
    // is closed by a kind-4 instruction before the next move.
    const std::vector<Segment> reference = segments(ft.load(c.codePoint));
    // Position in the stored outline. It runs ahead of s by one for each contour already closed,
    // because FreeType reports no closing segment.
    std::size_t at = 0;
    bool sawConic = false;
    FT_Vector current{0, 0};
    auto em = [&](FT_Pos v) { return double(v) / ft.em(); };
    for (std::size_t s = 0; s < reference.size(); ++s)
    {
      const Segment& seg = reference[s];
      // A move after the first segment means that the previous contour has ended, so its closing
      // instruction is consumed before the move is compared.
      if (seg.kind == 1 && s > 0)
      {
        ASSERT_LT(at, glyph->outline.size()) << name;
        EXPECT_EQ(glyph->outline[at++].kind, 4) << name;
      }
      ASSERT_LT(at, glyph->outline.size()) << name;
      const lumofont::Op& op = glyph->outline[at++];
      // The end point comes last for each kind, after any control points.
      const FT_Vector end = seg.points.back();
      expectStored(op.x, em(end.x), name);
      expectStored(op.y, em(end.y), name);
      if (seg.kind == 5)
      {
        sawConic = true;
        ASSERT_EQ(op.kind, 3) << name;
        // A quadratic's cubic: both control points lead back to the one
        // quadratic control point, q = (3 c1 - p0) / 2 = (3 c2 - p) / 2.
        const FT_Vector q = seg.points[0];
        // In one dimension, p0 = 0, q = 3 and p = 6 give a cubic with c1 = 2 and c2 = 4. Both ways
        // lead back: (3 * 2 - 0) / 2 = 3 and (3 * 4 - 6) / 2 = 3.
        EXPECT_NEAR((3 * op.x1 - em(current.x)) / 2, em(q.x), 1e-9) << name;
        EXPECT_NEAR((3 * op.y1 - em(current.y)) / 2, em(q.y), 1e-9) << name;
        EXPECT_NEAR((3 * op.x2 - em(end.x)) / 2, em(q.x), 1e-9) << name;
        EXPECT_NEAR((3 * op.y2 - em(end.y)) / 2, em(q.y), 1e-9) << name;
      }
      else if (seg.kind == 3)
      {
        ASSERT_EQ(op.kind, 3) << name;
        expectStored(op.x1, em(seg.points[0].x), name);
        expectStored(op.y1, em(seg.points[0].y), name);
        expectStored(op.x2, em(seg.points[1].x), name);
        expectStored(op.y2, em(seg.points[1].y), name);
      }
      else
        EXPECT_EQ(op.kind, seg.kind) << name;
      // Kept for every kind, moves included, because the next quadratic starts here and its first
      // check needs that point.
      current = end;
    }
    // The last contour has no move after it, so exactly one instruction, its closing one, must be
    // left over.
    ASSERT_EQ(at + 1, glyph->outline.size()) << name;
    EXPECT_EQ(glyph->outline.back().kind, 4) << name;
    EXPECT_EQ(sawConic, c.hasConics) << name;
  }

  // The space has an advance and no outline.
  const lumofont::Glyph* space = glyphOf(converted(gentiumBasic), 0x20);
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->advance, 0);
  EXPECT_TRUE(space->outline.empty());

  Reference ft(gentiumBasic);
  const lumofont::Typeface& text = converted(gentiumBasic);
  EXPECT_EQ(text.height, ft.face->height / ft.em());
  EXPECT_EQ(text.descender, ft.face->descender / ft.em());
  EXPECT_LT(text.descender, 0);
}

TEST(Lumofont, FilesAreReproducibleAndReadBackAsWritten)
{
  const lumofont::Typeface& music = converted(bravura);
  // Converted afresh and not taken from the cache, so that equal bytes show two separate
  // conversions agreeing.
  lumofont::Typeface again;
  std::string error;
  ASSERT_TRUE(lumofont::convert(bravura, again, error)) << error;
  const std::vector<unsigned char> bytes = lumofont::encode(music);
  EXPECT_EQ(lumofont::encode(again), bytes);

  // Code points ascend, with no legacy kerning in these fonts.
  for (std::size_t i = 1; i < music.glyphs.size(); ++i)
    ASSERT_LT(music.glyphs[i - 1].codePoint, music.glyphs[i].codePoint);

  // The build's own file is these bytes.
  std::ifstream built(SNV_RESOURCES_DIR "/fonts1/Bravura.lumofont", std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. If the file can't
  // be opened the vector is empty, and the comparison fails.
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(file == bytes);

  lumo::Typeface typeface;
  ASSERT_TRUE(typeface.readFromMemory(bytes.data(), prim::count(bytes.size())));
  ASSERT_EQ(typeface.glyphs.n(), prim::count(music.glyphs.size()));
  EXPECT_EQ(typeface.height, float(music.height));
  const lumofont::Glyph* source = glyphOf(music, 0xE050);
  const lumo::Glyph* read = typeface.findGlyph(0xE050);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Instructions().size(), source->outline.size());
  for (std::size_t i = 0; i < source->outline.size(); ++i)
  {
    const lumo::Instruction& in = read->Instructions()[i];
    const lumofont::Op& op = source->outline[i];
    EXPECT_EQ(in.kind, op.kind);
    // Narrowed first, because the values read back have been through the file's floats.
    const float x = float(op.x), y = float(op.y);
    EXPECT_EQ(in.end.x, x) << i;
    EXPECT_EQ(in.end.y, y) << i;
    // Control points are compared for cubics alone, the one kind whose instruction carries them.
    if (op.kind == 3)
    {
      EXPECT_EQ(in.control1.x, float(op.x1));
      EXPECT_EQ(in.control1.y, float(op.y1));
    }
  }
}

TEST(Lumofont, ScaleDegreesAreDigitsWithACircumflex)
{
  lumofont::Typeface custom;
  std::string error;
  ASSERT_TRUE(lumofont::composeScaleDegrees(gentiumBasic, custom, error)) << error;
  ASSERT_EQ(custom.glyphs.size(), 7u);
  // The common scale, about 1.0714, applies to digit and circumflex alike: an advance of 0.56 em
  // becomes 0.6.
  const double scale = 3.0 / 2.8;
  const lumofont::Typeface& text = converted(gentiumBasic);
  EXPECT_EQ(custom.height, text.height * scale);
  Reference ft(gentiumBasic);
  const FT_BBox hat = ft.box(0x2C6);
  const std::vector<lumofont::Op>& hatOps = glyphOf(text, 0x2C6)->outline;
  for (int digit = 1; digit <= 7; ++digit)
  {
    // Digits start at 1 and the list at 0, so digit 3 is found at index 2 with code point 0xF803.
    const lumofont::Glyph& glyph = custom.glyphs[std::size_t(digit - 1)];
    const lumofont::Glyph& source = *glyphOf(text, '0' + digit);
    EXPECT_EQ(glyph.codePoint, 0xF800 + digit);
    EXPECT_EQ(glyph.advance, source.advance * scale);
    // The composed outline is the digit's instructions followed by the circumflex's, which is why
    // the later loop starts at the digit's size.
    ASSERT_EQ(glyph.outline.size(), source.outline.size() + hatOps.size()) << digit;
    for (std::size_t i = 0; i < source.outline.size(); ++i)
      EXPECT_NEAR(glyph.outline[i].y, source.outline[i].y * scale, 1e-12) << digit;
    // The circumflex is moved whole: centred over the digit's ink, its ink
    // 0.1 em above the digit's top, before the common scale.
    const FT_BBox box = ft.box('0' + digit);
    // With digit ink from 100 to 900 and hat ink from 200 to 400, the shift is (1000 - 600) / 2 =
    // 200 units, or 0.1 em at 2000 units per em.
    const double dx = ((box.xMin + box.xMax) - (hat.xMin + hat.xMax)) / 2.0 / ft.em();
    // With the digit's top at 1300 and the hat's bottom at 1100, this gives 0.1 + 0.1 = 0.2 em.
    // The hat's bottom lands at 1500, which is 200 units or 0.1 em above the digit.
    const double dy = (box.yMax - hat.yMin) / ft.em() + 0.1;
    for (std::size_t i = 0; i < hatOps.size(); ++i)
    {
      const lumofont::Op& op = glyph.outline[source.outline.size() + i];
      EXPECT_EQ(op.kind, hatOps[i].kind);
      // A closing instruction draws to no point of its own, so only its kind is compared.
      if (op.kind == 4)
        continue;
      EXPECT_NEAR(op.x, (hatOps[i].x + dx) * scale, 1e-12) << digit;
      EXPECT_NEAR(op.y, (hatOps[i].y + dy) * scale, 1e-12) << digit;
    }
  }
}
