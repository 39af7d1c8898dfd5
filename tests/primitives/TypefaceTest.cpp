#include "primitives/Typeface.h"

#include <gtest/gtest.h>

namespace
{
// A typeface built in memory, glyphs in the order given, as a loader leaves it.
std::unique_ptr<lumo::Typeface> typeface(std::initializer_list<int> codePoints)
{
  auto face = std::make_unique<lumo::Typeface>();
  for (int c : codePoints)
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = c;
    glyph->advance = c / 100.0;
    glyph->Add(lumo::Instruction(prim::Complex<double>(0, 0), true));
    face->glyphs.Add() = glyph;
  }
  return face;
}
} // namespace

TEST(Typeface, FindsEveryGlyphLoadedInAnyOrder)
{
  const std::initializer_list<int> orders[] = {{57952, 65, 58560, 32, 57954, 66},
                                               {58560, 57956, 57954, 57952, 66, 65, 32},
                                               {32, 65, 66}};
  for (const auto& order : orders)
  {
    auto face = typeface(order);
    EXPECT_FALSE(face->sorted);
    for (int c : order)
    {
      const lumo::Typeface::Glyph* glyph = face->findGlyph(c);
      ASSERT_NE(glyph, nullptr) << c;
      EXPECT_EQ(glyph->codePoint, c);
      EXPECT_EQ(glyph->advance, c / 100.0);
    }
    EXPECT_TRUE(face->sorted);
    for (int missing : {0, 31, 67, 57953, 99999, -5})
      EXPECT_EQ(face->findGlyph(missing), nullptr) << missing;
  }
}

TEST(Typeface, EmptyTypefaceAndEmptySlots)
{
  lumo::Typeface empty;
  EXPECT_EQ(empty.findGlyph(65), nullptr);

  // A slot without a glyph counts as code point 0 and is never returned.
  auto face = typeface({70, 65});
  face->glyphs.Add() = nullptr;
  EXPECT_NE(face->findGlyph(70), nullptr);
  EXPECT_EQ(face->findGlyph(0), nullptr);
}

TEST(Typeface, RefilledGlyphListIsSortedAgain)
{
  auto face = typeface({3, 1});
  EXPECT_NE(face->findGlyph(1), nullptr);
  auto* glyph = new lumo::Typeface::Glyph;
  glyph->codePoint = 2;
  face->glyphs.Add() = glyph;
  face->sorted = false;
  EXPECT_EQ(face->findGlyph(2), glyph);
}

TEST(Font, StyleBits)
{
  EXPECT_EQ(lumo::Font::styleBits(0xFFFF), 0x703);
  EXPECT_EQ(lumo::Font::styleBits(0x1100), 0x100);
  EXPECT_EQ(lumo::Font::styleBits(256), 256);
  EXPECT_EQ(lumo::Font::styleBits(4), 0);
}

TEST(Font, MatchingStyleFirstThenAnyTypeface)
{
  // Table order as the application loads it: music text, music, text
  // regular, text italic, a second music-text face.
  auto musicText = typeface({57952, 65});
  auto music = typeface({57952, 57954, 58560});
  auto regular = typeface({65, 66});
  auto italic = typeface({65, 67});
  auto custom = typeface({63489, 57954});
  lumo::Font font;
  const std::pair<int, lumo::Typeface*> table[] = {
      {256, musicText.get()}, {512, music.get()}, {0, regular.get()}, {1, italic.get()}, {256, custom.get()}};
  for (const auto& entry : table)
  {
    font.styles.Add() = entry.first;
    font.typefaces.Add() = entry.second;
  }

  struct Case
  {
    int codePoint, style;
    prim::int64 index;
  };
  const Case cases[] = {
      {65, 0, 2},        // the regular face, although the music-text face comes first
      {65, 1, 3},        // italic
      {65, 3, 0},        // no bold italic face: the first face that has it
      {57952, 256, 0},   // two faces of the style have it: the earlier wins
      {57954, 256, 4},   // the second face of the style, before the music face
      {58560, 256, 1},   // only in the music face: found in the second pass
      {67, 0x1001, 3},   // bits outside the style mask do not count
      {63489, 0, 4},     // only in the last face
      {12345, 256, -1},  // nowhere
  };
  for (const Case& c : cases)
  {
    prim::int64 index = 99;
    const lumo::Typeface::Glyph* glyph = font.findGlyph(c.codePoint, c.style, index);
    EXPECT_EQ(index, c.index) << c.codePoint << " style " << c.style;
    if (c.index < 0)
      EXPECT_EQ(glyph, nullptr);
    else
      EXPECT_EQ(glyph, font.typefaces[c.index]->findGlyph(c.codePoint));
  }
}
