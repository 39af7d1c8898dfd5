/*
 * Feeds hand-built byte sequences to the typeface reader and checks the metrics, glyphs, kerning
 * and outlines it leaves in memory. OutlineBytes appends fields in file order, and read hands the
 * finished bytes to readFromMemory. The boolean result tells only whether the magic was accepted,
 * so damaged files are judged by the glyphs that remain. The last test involves no bytes and
 * checks how a font picks a typeface by style.
 */
#include "primitives/Typeface.h"
#include "tests/support/OutlineBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using snvtest::OutlineBytes;

bool read(lumo::Typeface& face, const OutlineBytes& file)
{
  return face.readFromMemory(file.bytes.data(), prim::count(file.bytes.size()));
}

// Two glyphs: 'A' with a kerning pair and one subpath of every kind, and a
// space with neither kerning nor outline.
OutlineBytes twoGlyphFile()
{
  OutlineBytes file;
  file.header(2, 1.5f, 1.0f, -0.5f);
  // A glyph record is the code point, the advance, the kerning count with a code point and value
  // per pair, then the instruction count and the instructions. The numbers are exact in binary, so
  // the test can compare them as doubles with EXPECT_EQ.
  file.int32('A').float32(0.625f).int32(1).int32('V').float32(-0.125f).int32(4);
  file.moveTo(0.0f, 0.0f).cubic(1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 0.5f).lineTo(0.5f, -0.25f).close();
  file.int32(' ').float32(0.25f).int32(0).int32(0);
  return file;
}
} // namespace

TEST(TypefaceFile, ReadsMetricsGlyphsKerningAndOutlines)
{
  lumo::Typeface face;
  ASSERT_TRUE(read(face, twoGlyphFile()));
  EXPECT_EQ(face.height, 1.5);
  EXPECT_EQ(face.ascender, 1.0);
  EXPECT_EQ(face.descender, -0.5);
  // Reading leaves the typeface's own bounds empty, although the glyph 'A' has an outline.
  EXPECT_TRUE(face.bounds.IsEmpty());
  ASSERT_EQ(face.glyphs.n(), 2);

  // File order is kept until the first lookup.
  const lumo::Glyph& a = *face.glyphs[0];
  EXPECT_EQ(a.codePoint, 'A');
  EXPECT_EQ(a.advance, 0.625);
  ASSERT_EQ(a.kerning.n(), 1);
  EXPECT_EQ(a.kerning[0].codePoint, 'V');
  EXPECT_EQ(a.kerning[0].value, -0.125);

  const auto& instructions = a.Instructions();
  ASSERT_EQ(instructions.size(), 4u);
  EXPECT_TRUE(instructions[0].IsMove());
  // The file stores the cubic's end point first; memory holds the controls first.
  ASSERT_TRUE(instructions[1].IsCubic());
  EXPECT_EQ(instructions[1].control1, prim::Complex<double>(0.25, 0.5));
  EXPECT_EQ(instructions[1].control2, prim::Complex<double>(0.75, 0.5));
  EXPECT_EQ(instructions[1].end, prim::Complex<double>(1.0, 0.0));
  EXPECT_TRUE(instructions[2].IsLine());
  EXPECT_EQ(instructions[2].end, prim::Complex<double>(0.5, -0.25));
  EXPECT_TRUE(instructions[3].IsClose());
  // The outline's derived forms are built as the instructions are added, and
  // the lists hold no spare room.
  EXPECT_EQ(a.Bounds().Bottom(), -0.25);
  // The bounds take in the control points, not just the curve: both controls lie at 0.5, while the
  // cubic itself peaks at 0.375 halfway along.
  EXPECT_EQ(a.Bounds().Top(), 0.5);
  EXPECT_EQ(instructions.capacity(), instructions.cellsUsed());
  EXPECT_EQ(a.Polygons().capacity(), a.Polygons().size());

  const lumo::Glyph& space = *face.glyphs[1];
  EXPECT_EQ(space.advance, 0.25);
  EXPECT_EQ(space.kerning.n(), 0);
  EXPECT_TRUE(space.Instructions().empty());
  EXPECT_TRUE(space.Bounds().IsEmpty());

  EXPECT_FALSE(face.sorted);
  // The lookup sorts the list of pointers and leaves the glyph objects where they are, so the
  // reference taken before it still names the same glyph.
  EXPECT_EQ(face.findGlyph(' '), &space);
  EXPECT_TRUE(face.sorted);
}

TEST(TypefaceFile, ReadingAgainReplacesTheContent)
{
  lumo::Typeface face;
  ASSERT_TRUE(read(face, twoGlyphFile()));
  // This lookup sorts the list, so the later check of sorted shows that a second read clears the
  // flag.
  ASSERT_NE(face.findGlyph('A'), nullptr);

  OutlineBytes one;
  one.header(1, 2.0f).boxGlyph('Z', 0.5f);
  ASSERT_TRUE(read(face, one));
  EXPECT_EQ(face.glyphs.n(), 1);
  EXPECT_EQ(face.height, 2.0);
  EXPECT_FALSE(face.sorted);
  EXPECT_EQ(face.findGlyph('A'), nullptr);
  EXPECT_NE(face.findGlyph('Z'), nullptr);

  // No bytes, or a wrong magic: empty, metrics 0, and the caller is told.
  OutlineBytes wrongMagic;
  // Written field by field because header() would supply the accepted magic: magic, glyph count
  // and three metrics, 20 bytes in all.
  wrongMagic.int32(0x02F00903).int32(1).float32(1).float32(1).float32(1).boxGlyph('Z', 0.5f);
  for (const OutlineBytes& file : {OutlineBytes(), wrongMagic})
  {
    // Filled again before each failing read, so that the empty result must come from that read.
    ASSERT_TRUE(read(face, one));
    EXPECT_FALSE(read(face, file));
    EXPECT_EQ(face.glyphs.n(), 0);
    EXPECT_EQ(face.height, 0.0);
    EXPECT_EQ(face.ascender, 0.0);
    EXPECT_EQ(face.descender, 0.0);
    EXPECT_EQ(face.findGlyph('Z'), nullptr);
  }
  EXPECT_FALSE(face.readFromMemory(nullptr, 100));
}

TEST(TypefaceFile, TruncationAtEveryOffsetKeepsTheCompleteGlyphs)
{
  OutlineBytes file;
  file.header(3).boxGlyph('a', 0.5f);
  const std::size_t firstEnd = file.bytes.size();
  // The second glyph has two kerning pairs and an instruction, so some cuts fall inside each of
  // its lists.
  file.int32('b').float32(0.5f).int32(2).int32('a').float32(0.1f).int32('c').float32(0.2f).int32(1).moveTo(0, 0);
  const std::size_t secondEnd = file.bytes.size();
  file.boxGlyph('c', 0.5f);

  for (std::size_t length = 0; length <= file.bytes.size(); ++length)
  {
    lumo::Typeface face;
    const bool magic = face.readFromMemory(file.bytes.data(), prim::count(length));
    EXPECT_EQ(magic, length >= 4) << length;
    // A glyph counts only once its last byte is there: length firstEnd - 1 gives 0 glyphs,
    // firstEnd gives 1, and it stays 1 up to secondEnd - 1.
    const prim::count expected = length >= file.bytes.size() ? 3 : length >= secondEnd ? 2 : length >= firstEnd ? 1 : 0;
    ASSERT_EQ(face.glyphs.n(), expected) << length;
    for (const lumo::Glyph* glyph : face.glyphs)
      ASSERT_NE(glyph, nullptr) << length;
    // The metrics are taken only from a complete header, so at 19 bytes the height is still 0
    // although its own four bytes are present.
    EXPECT_EQ(face.height, length >= 20 ? 1.25 : 0.0) << length;
  }
}

TEST(TypefaceFile, CountsAndNumbersThatCannotBeEndTheRead)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const std::int32_t most = std::numeric_limits<std::int32_t>::max();
  struct Case
  {
    const char* what;
    OutlineBytes file;
    // Glyphs left after the read. The smallest record takes 16 bytes (code point, advance and two
    // zero counts), which gives the upper bound checked below.
    prim::count glyphs;
  };
  // Announces two glyphs and supplies one good one, so a damaged second record must leave exactly
  // one.
  auto afterOne = [] {
    OutlineBytes f;
    f.header(2).boxGlyph('a', 0.5f);
    return f;
  };
  std::vector<Case> cases;
  cases.push_back({"G = 2^31 - 1 in a 20-byte file", OutlineBytes().header(most), 0});
  cases.push_back({"negative G", OutlineBytes().header(-1).boxGlyph('a', 0.5f), 0});
  cases.push_back({"non-finite metric", OutlineBytes().header(1, infinity).boxGlyph('a', 0.5f), 0});
  cases.push_back({"negative K", afterOne().int32('b').float32(0.5f).int32(-1).int32(0), 1});
  // At 8 bytes a pair, this count would call for about 16 GiB, so it has to be checked against the
  // bytes left before any space is set aside.
  cases.push_back({"K beyond the bytes", afterOne().int32('b').float32(0.5f).int32(most).int32(0), 1});
  cases.push_back({"N = 2^31 - 1", afterOne().int32('b').float32(0.5f).int32(0).int32(most).moveTo(0, 0), 1});
  cases.push_back({"negative N", afterOne().int32('b').float32(0.5f).int32(0).int32(-3), 1});
  cases.push_back({"NaN coordinate", afterOne().int32('b').float32(0.5f).int32(0).int32(1).moveTo(nan, 0), 1});
  cases.push_back({"NaN advance", afterOne().int32('b').float32(nan).int32(0).int32(0), 1});
  cases.push_back({"NaN kerning", afterOne().int32('b').float32(0.5f).int32(1).int32('a').float32(nan).int32(0), 1});

  for (const Case& c : cases)
  {
    lumo::Typeface face;
    // True even for damaged content, because the magic is right in each case.
    EXPECT_TRUE(read(face, c.file)) << c.what;
    EXPECT_EQ(face.glyphs.n(), c.glyphs) << c.what;
    // The glyph list never grows past what the bytes could hold.
    EXPECT_LE(face.glyphs.n(), prim::count(c.file.bytes.size()) / 16) << c.what;
    // Compares two truth values: 'a' must be found exactly when the case expects a glyph to
    // survive.
    EXPECT_NE(face.findGlyph('a') != nullptr, c.glyphs == 0) << c.what;
  }
}

TEST(TypefaceFile, AnyOtherKindIsReadAsACubic)
{
  OutlineBytes file;
  file.header(1).int32('x').float32(0.5f).int32(0).int32(3);
  // Kind 9 is followed by three points, the end point first. The closing kind is recognised only
  // if the reader consumed exactly those three.
  file.moveTo(0, 0).kind(9).point(1, 1).point(0.25f, 0.5f).point(0.75f, 0.5f).kind(4);
  lumo::Typeface face;
  ASSERT_TRUE(read(face, file));
  ASSERT_EQ(face.glyphs.n(), 1);
  const auto& instructions = face.glyphs[0]->Instructions();
  ASSERT_EQ(instructions.size(), 3u);
  ASSERT_TRUE(instructions[1].IsCubic());
  EXPECT_EQ(instructions[1].control1, prim::Complex<double>(0.25, 0.5));
  EXPECT_EQ(instructions[1].end, prim::Complex<double>(1, 1));
  EXPECT_TRUE(instructions[2].IsClose());
}

TEST(Font, FindTypefaceTakesTheFirstMatchingKey)
{
  lumo::Typeface music, regular, italic, custom;
  lumo::Font font;
  const std::pair<int, lumo::Typeface*> table[] = {{256, &music}, {0, &regular}, {1, &italic}, {256, &custom}};
  // The two lists run in parallel, so each entry must be added to both for an index to pair a
  // style with its typeface.
  for (const auto& entry : table)
  {
    font.styles.Add() = entry.first;
    font.typefaces.Add() = entry.second;
  }
  EXPECT_EQ(font.findTypeface(0), &regular);
  EXPECT_EQ(font.findTypeface(0x1001), &italic); // bits outside the mask do not count
  EXPECT_EQ(font.findTypeface(256), &music);
  // There is no fallback to another style here, unlike a glyph lookup through the font.
  EXPECT_EQ(font.findTypeface(2), nullptr);
  EXPECT_EQ(lumo::Font().findTypeface(0), nullptr);
}
