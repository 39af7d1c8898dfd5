#pragma once
// Builds typeface outline files byte by byte, so that tests can write both
// well-formed files and every kind of broken one.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace snvtest
{
class OutlineBytes
{
public:
  OutlineBytes& int32(std::int32_t value)
  {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return *this;
  }
  OutlineBytes& float32(float value)
  {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return int32(bits);
  }
  OutlineBytes& kind(unsigned char value)
  {
    bytes.push_back(value);
    return *this;
  }
  // Magic, glyph count and the three metrics.
  OutlineBytes& header(std::int32_t glyphs, float height = 1.25f, float ascender = 0.75f, float descender = -0.25f)
  {
    return int32(0x02F00902).int32(glyphs).float32(height).float32(ascender).float32(descender);
  }
  OutlineBytes& point(float x, float y) { return float32(x).float32(y); }
  OutlineBytes& moveTo(float x, float y) { return kind(1).point(x, y); }
  OutlineBytes& lineTo(float x, float y) { return kind(2).point(x, y); }
  // Stored as the file holds it: the end point first.
  OutlineBytes& cubic(float x, float y, float x1, float y1, float x2, float y2)
  {
    return kind(3).point(x, y).point(x1, y1).point(x2, y2);
  }
  OutlineBytes& close() { return kind(4); }

  // A glyph with no kerning and a unit box as its outline (11 instructions
  // worth of bytes: 4 points and a close).
  OutlineBytes& boxGlyph(std::int32_t codePoint, float advance)
  {
    int32(codePoint).float32(advance).int32(0).int32(5);
    return moveTo(0, 0).lineTo(1, 0).lineTo(1, 1).lineTo(0, 1).close();
  }

  std::string text() const { return std::string(bytes.begin(), bytes.end()); }

  std::vector<unsigned char> bytes;
};
} // namespace snvtest
