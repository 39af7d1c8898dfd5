#include "services/Globals.h"
#include "services/MarkupShapes.h"

#include <gtest/gtest.h>

namespace
{
using prim::planar::Box;

lumo::Typeface::Glyph* boxGlyph(int code)
{
  auto* glyph = new lumo::Typeface::Glyph;
  glyph->codePoint = code;
  glyph->AddBox(Box(0, 0, 0.1, 0.25), true);
  return glyph;
}
} // namespace

TEST(MarkupShapes, TheListHoldsTheSeventeenShapesInOrder)
{
  juce::ScopedJuceInitialiser_GUI framework;
  Globals globals;
  lumo::Typeface* music = globals.typefaces.add(512);
  // Only the flat and the sharp: the other accidentals stay empty paths.
  music->glyphs.Add() = boxGlyph(0xE260);
  music->glyphs.Add() = boxGlyph(0xE262);
  music->sorted = false;
  MarkupShapeSizes sizes;
  sizes.noteheadWidthPrecise = 1.5;
  globals.buildMarkupShapes(sizes);
  globals.buildMarkupShapes(sizes); // again: nothing doubles

  ASSERT_EQ(globals.markupShapes.n(), MarkupShapeCount);
  for (int k = 0; k < MarkupShapeCount; ++k)
    EXPECT_EQ(globals.markupShapes[k], &globals.markupShapePaths[size_t(k)]) << k;
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16})
    EXPECT_FALSE(globals.markupShapes[k]->Instructions().empty()) << k;
  for (int k : {11, 13, 15})
    EXPECT_TRUE(globals.markupShapes[k]->Instructions().empty()) << k;

  // Stems grow up and down by the default stem height.
  EXPECT_NEAR(globals.markupShapes[1]->Bounds().Top(), 7.5, 0.2);
  EXPECT_NEAR(globals.markupShapes[2]->Bounds().Bottom(), -7.5, 0.2);
  // The ledger line for a notehead reaches the outer extension to the left
  // and the inner one to the right, capped by half the line's thickness.
  const Box ledger = globals.markupShapes[7]->Bounds();
  EXPECT_NEAR(ledger.Left(), -(0.75 + 0.2) - 0.07, 1e-6);
  EXPECT_NEAR(ledger.Right(), 0.75 + 0.25 + 0.07, 1e-6);
  EXPECT_NEAR(ledger.Height(), 0.14, 1e-6);
  // The glyphs are scaled by 4; the dot is a circle of the dot size.
  EXPECT_NEAR(globals.markupShapes[12]->Bounds().Height(), 1.0, 1e-9);
  EXPECT_NEAR(globals.markupShapes[16]->Bounds().Width(), 0.4, 1e-6);
}
