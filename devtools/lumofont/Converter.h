#pragma once
// Turns FreeType-readable fonts (TrueType, OpenType) into typeface outline
// files: every code point of the font's Unicode map with its unscaled,
// unhinted outline in em units, its advance and its legacy kerning pairs.
#include <cstdint>
#include <string>
#include <vector>

namespace lumofont
{
// One outline instruction with its points in em units: move-to and line-to
// use p (the end point); a cubic goes to p through c1 and c2; close uses none.
struct Op
{
  unsigned char kind = 4;
  double x = 0, y = 0;   // end point
  double x1 = 0, y1 = 0; // first control point
  double x2 = 0, y2 = 0; // second control point
};

struct Glyph
{
  std::int32_t codePoint = 0;
  double advance = 0;
  std::vector<std::pair<std::int32_t, double>> kerning;
  std::vector<Op> outline;
};

struct Typeface
{
  double height = 0, ascender = 0, descender = 0;
  std::vector<Glyph> glyphs; // ascending code points
};

// Reads the font file. False with a message when FreeType cannot open it, it
// has no Unicode map or a glyph cannot be loaded.
bool convert(const std::string& fontPath, Typeface& out, std::string& error);

// The scale-degree glyphs U+F801 to U+F807: the digits 1 to 7 of the regular
// text font, each with the font's circumflex (U+02C6) centred 0.1 em above
// it, all scaled by 3 / 2.8 together with the metrics.
bool composeScaleDegrees(const std::string& regularTextFontPath, Typeface& out, std::string& error);

// The typeface as the bytes of an outline file (little-endian, float32).
std::vector<unsigned char> encode(const Typeface& typeface);
} // namespace lumofont
