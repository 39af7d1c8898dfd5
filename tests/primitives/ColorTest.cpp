/*
 * Compares lumo's colour types, named colours and paper sizes with known numbers. The colour
 * models convert into one another through constructors, so a round trip is written as nested
 * constructions, such as RGB to xyY and back. Plain colours go through expectColor, while longer
 * conversion chains get an absolute tolerance for the rounding they gather.
 */
#include "primitives/Color.h"

#include <gtest/gtest.h>

namespace
{
// EXPECT_FLOAT_EQ allows 4 units in the last place, enough for quotients such as 149 / 255 that
// were rounded differently.
void expectColor(const lumo::Color& c, float r, float g, float b, float a)
{
  EXPECT_FLOAT_EQ(c.red, r);
  EXPECT_FLOAT_EQ(c.green, g);
  EXPECT_FLOAT_EQ(c.blue, b);
  EXPECT_FLOAT_EQ(c.alpha, a);
}

TEST(Color, ConstructionAndChannels)
{
  expectColor(lumo::Color(), 0, 0, 0, 1);
  // The argument types choose the scale: integers run from 0 to 255 and are divided by 255, floats
  // are taken as they are.
  expectColor(lumo::Color(255, 255, 255), 1, 1, 1, 1);
  expectColor(lumo::Color(0, 0, 0), 0, 0, 0, 1);
  expectColor(lumo::Color(1.5f, -0.25f, 0.5f, 0.75f), 1.5f, -0.25f, 0.5f, 0.75f); // unclamped
  expectColor(lumo::Color(lumo::RGB(0.1f, 0.2f, 0.3f)), 0.1f, 0.2f, 0.3f, 1);

  lumo::Color half(0.2f, 0.4f, 0.6f, 0.5f);
  // Replaces the three channels only; the alpha of 0.5 must survive.
  half.SetRGB(1, 0, 1);
  expectColor(half, 1, 0, 1, 0.5f);
}

TEST(Color, NamedColoursAndTransparent)
{
  expectColor(lumo::Colors::cornflowerblue, 100 / 255.0f, 149 / 255.0f, 237 / 255.0f, 1);
  expectColor(lumo::Colors::aliceblue, 240 / 255.0f, 248 / 255.0f, 1, 1);
  expectColor(lumo::Colors::lightgoldenrodyellow, 250 / 255.0f, 250 / 255.0f, 210 / 255.0f, 1);
  expectColor(lumo::Colors::yellowgreen, 154 / 255.0f, 205 / 255.0f, 50 / 255.0f, 1);
  expectColor(lumo::Colors::darkgray, 169 / 255.0f, 169 / 255.0f, 169 / 255.0f, 1);
  expectColor(lumo::Colors::darkgrey, 169 / 255.0f, 169 / 255.0f, 169 / 255.0f, 1);
  expectColor(lumo::Colors::green, 0, 128 / 255.0f, 0, 1); // the CSS value, not the X11 one
  expectColor(lumo::Colors::transparent, 0, 0, 0, 0);
  // Both spellings exist, with equal values.
  static_assert(lumo::Colors::gray.red == lumo::Colors::grey.red);
}

TEST(ColorModels, ConversionsAreLinearAndUnclamped)
{
  lumo::XYZ white(lumo::RGB(1, 1, 1));
  // With all channels at 1, each result is the sum of one row of the conversion matrix.
  EXPECT_FLOAT_EQ(white.X, 0.9505f);
  EXPECT_FLOAT_EQ(white.Y, 1.0f);
  EXPECT_FLOAT_EQ(white.Z, 1.089f);

  // x and y are shares of X + Y + Z, which is 0 for black; the result must be zeros, not NaN.
  lumo::xyY black{lumo::XYZ(0, 0, 0)};
  EXPECT_EQ(black.x, 0);
  EXPECT_EQ(black.y, 0);
  EXPECT_EQ(black.Y, 0);

  // X = x * Y / y = 0.3127 / 0.329 = 0.9505, and Z = (1 - x - y) * Y / y = 0.3583 / 0.329 = 1.089.
  lumo::XYZ d65{lumo::xyY(0.3127f, 0.329f, 1)};
  EXPECT_NEAR(d65.X, 0.9505f, 1e-3);
  EXPECT_NEAR(d65.Y, 1.0f, 1e-6);
  EXPECT_NEAR(d65.Z, 1.089f, 1e-3);
  lumo::Color nearlyWhite{lumo::xyY(0.3127f, 0.329f, 1)};
  EXPECT_NEAR(nearlyWhite.red, 1, 2e-3);
  EXPECT_NEAR(nearlyWhite.green, 1, 2e-3);
  EXPECT_NEAR(nearlyWhite.blue, 1, 2e-3);
  EXPECT_EQ(nearlyWhite.alpha, 1);

  lumo::XYZ noY{lumo::xyY(0.3f, 0, 2)}; // y = 0: large but finite
  EXPECT_TRUE(std::isfinite(noY.X) && std::isfinite(noY.Z));

  // This green lies outside the sRGB gamut, so it can be expressed only with negative red and
  // blue.
  lumo::Color adobeGreen{lumo::AdobeRGB(0, 1, 0)};
  EXPECT_LT(adobeGreen.red, 0);
  EXPECT_LT(adobeGreen.blue, 0);

  // Round trips through XYZ come back to float precision.
  lumo::AdobeRGB a(0.2f, 0.5f, 0.9f);
  lumo::AdobeRGB back{lumo::XYZ(a)};
  EXPECT_NEAR(back.red, 0.2f, 1e-4);
  EXPECT_NEAR(back.green, 0.5f, 1e-4);
  EXPECT_NEAR(back.blue, 0.9f, 1e-4);
  lumo::RGB s(0.7f, 0.1f, 0.4f);
  lumo::RGB sBack{lumo::xyY(s)};
  EXPECT_NEAR(sBack.red, 0.7f, 1e-3);
  EXPECT_NEAR(sBack.blue, 0.4f, 1e-3);
  lumo::AdobeRGB viaRGB{lumo::RGB(1, 1, 1)};
  lumo::AdobeRGB viaxyY{lumo::xyY(lumo::RGB(1, 1, 1))};
  EXPECT_NEAR(viaRGB.red, viaxyY.red, 1e-3);
}

TEST(Paper, SizesAndInches)
{
  EXPECT_EQ(lumo::Paper::A4, prim::planar::Vector(210, 297));
  EXPECT_EQ(lumo::Paper::A0, prim::planar::Vector(841, 1189));
  EXPECT_EQ(lumo::Paper::A10, prim::planar::Vector(26, 37));
  EXPECT_EQ(lumo::Paper::B0, prim::planar::Vector(1000, 1414));
  EXPECT_EQ(lumo::Paper::B10, prim::planar::Vector(31, 44));
  EXPECT_EQ(lumo::Paper::C0, prim::planar::Vector(917, 1297));
  EXPECT_EQ(lumo::Paper::C10, prim::planar::Vector(28, 40));
  // The US sizes are in inches, the A, B and C series in millimetres.
  EXPECT_EQ(lumo::Paper::Letter, prim::planar::Vector(8.5, 11));
  EXPECT_EQ(lumo::Paper::Tabloid, prim::planar::Vector(11, 17));
  // Millimetres to metres to inches: 210 * 0.001 / 0.0254 = 8.27.
  prim::planar::Vector inches = lumo::Paper::A4 * 0.001 / 0.0254;
  EXPECT_NEAR(inches.x, 8.27, 0.005);
  EXPECT_NEAR(inches.y, 11.69, 0.005);
}
} // namespace
