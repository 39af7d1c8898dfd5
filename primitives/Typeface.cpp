#include "primitives/Typeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumo
{
namespace
{
int codePointOf(const Typeface::Glyph* glyph) { return glyph != nullptr ? glyph->codePoint : 0; }

// Reads little-endian numbers from a block of bytes; every read fails once the
// bytes left cannot hold it, and every read after a failure fails too.
class ByteReader
{
public:
  ByteReader(const void* bytes, prim::count size)
      : at(static_cast<const unsigned char*>(bytes)), left(bytes != nullptr && size > 0 ? size : 0)
  {
  }

  prim::count bytesLeft() const { return left; }

  bool byte(unsigned& value)
  {
    if (left < 1)
      return false;
    value = at[0];
    ++at;
    --left;
    return true;
  }

  bool int32(prim::int32& value)
  {
    if (left < 4)
      return false;
    const prim::uint32 bits = prim::uint32(at[0]) | prim::uint32(at[1]) << 8 | prim::uint32(at[2]) << 16 |
                              prim::uint32(at[3]) << 24;
    std::memcpy(&value, &bits, sizeof value);
    at += 4;
    left -= 4;
    return true;
  }

  // A count: negative values fail.
  bool count(prim::int32& value) { return int32(value) && value >= 0; }

  // A float32 held as a double: values that are not finite fail.
  bool number(double& value)
  {
    if (left < 4)
      return false;
    const float f = floatAt(at);
    at += 4;
    left -= 4;
    value = f;
    return std::isfinite(f);
  }

  // n points of two numbers each, all or none: fails when the bytes left
  // cannot hold them all or when a number is not finite.
  bool points(prim::Complex<double>* p, int n)
  {
    if (n < 0 || left < 8 * prim::count(n))
      return false;
    const unsigned char* from = at;
    at += 8 * n;
    left -= 8 * n;
    bool finite = true;
    for (int i = 0; i < n; ++i, from += 8)
    {
      p[i].x = floatAt(from);
      p[i].y = floatAt(from + 4);
      finite = finite && std::isfinite(p[i].x) && std::isfinite(p[i].y);
    }
    return finite;
  }

private:
  static float floatAt(const unsigned char* b)
  {
    const prim::uint32 bits =
        prim::uint32(b[0]) | prim::uint32(b[1]) << 8 | prim::uint32(b[2]) << 16 | prim::uint32(b[3]) << 24;
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  const unsigned char* at;
  prim::count left;
};

// The smallest glyph record: code point, advance, K and N.
constexpr prim::count minimumGlyphBytes = 16;

// Reads one glyph record into the glyph; false when the bytes end inside it or
// it holds a count or number that cannot be.
bool readGlyph(ByteReader& in, Typeface::Glyph& glyph)
{
  prim::int32 kerningCount = 0, instructionCount = 0;
  if (!in.int32(glyph.codePoint) || !in.number(glyph.advance) || !in.count(kerningCount))
    return false;
  // Each pair takes 8 bytes: a count beyond what is left cannot be complete.
  if (prim::count(kerningCount) > in.bytesLeft() / 8)
    return false;
  if (kerningCount > 0 && glyph.kerning.Resize(kerningCount) == nullptr)
    return false;
  for (Typeface::Glyph::Kerning& pair : glyph.kerning)
    if (!in.int32(pair.codePoint) || !in.number(pair.value))
      return false;
  if (!in.count(instructionCount))
    return false;
  // Every instruction takes at least its kind byte, so a count the bytes left
  // cannot hold reserves no more than they can.
  glyph.reserveOutline(std::min<prim::count>(instructionCount, in.bytesLeft()));
  for (prim::int32 i = 0; i < instructionCount; ++i)
  {
    unsigned kind = 0;
    prim::Complex<double> p[3];
    if (!in.byte(kind))
      return false;
    if (kind == Instruction::MoveTo || kind == Instruction::LineTo)
    {
      if (!in.points(p, 1))
        return false;
      glyph.Add(Instruction(p[0], kind == Instruction::MoveTo));
    }
    else if (kind == Instruction::ClosePath)
      glyph.Add(Instruction());
    else
    {
      // Stored end point first, then the two control points.
      if (!in.points(p, 3))
        return false;
      glyph.Add(Instruction(p[1], p[2], p[0]));
    }
  }
  glyph.compact();
  return true;
}
} // namespace

Typeface::~Typeface() { clear(); }

void Typeface::clear()
{
  for (Glyph* glyph : glyphs)
    delete glyph;
  glyphs.Clear();
  keys.clear();
  sorted = false;
  bounds = prim::planar::Box();
  height = ascender = descender = 0.0;
}

bool Typeface::readFromMemory(const void* bytes, prim::count size)
{
  clear();
  ByteReader in(bytes, size);
  prim::int32 magic = 0, glyphCount = 0;
  if (!in.int32(magic) || magic != fileMagic)
    return false;
  double lineHeight = 0, above = 0, below = 0;
  if (!in.count(glyphCount) || !in.number(lineHeight) || !in.number(above) || !in.number(below))
    return true;
  height = lineHeight;
  ascender = above;
  descender = below;

  // The list is never sized beyond the records the bytes left can hold.
  const prim::count room = std::min<prim::count>(glyphCount, in.bytesLeft() / minimumGlyphBytes);
  if (room > 0 && glyphs.Resize(room) == nullptr)
    return true;
  prim::count complete = 0;
  while (complete < room)
  {
    auto* glyph = new Glyph;
    if (!readGlyph(in, *glyph))
    {
      delete glyph;
      break;
    }
    glyphs[complete++] = glyph;
  }
  glyphs.Resize(complete);
  return true;
}

void Typeface::sort()
{
  Glyph** begin = glyphs.begin();
  Glyph** end = glyphs.end();
  auto byCodePoint = [](const Glyph* a, const Glyph* b) { return codePointOf(a) < codePointOf(b); };
  if (!std::is_sorted(begin, end, byCodePoint))
    std::stable_sort(begin, end, byCodePoint);
  keys.resize(std::size_t(glyphs.n()));
  for (prim::int64 i = 0; i < glyphs.n(); ++i)
    keys[std::size_t(i)] = codePointOf(glyphs[i]);
  sorted = true;
}

Typeface::Glyph* Typeface::findGlyph(int codePoint)
{
  if (!sorted || keys.size() != std::size_t(glyphs.n()))
    sort();
  prim::int64 lo = 0, hi = glyphs.n() - 1;
  const int* k = keys.data();
  while (hi >= lo)
  {
    const prim::int64 mid = lo + (hi - lo) / 2;
    if (k[mid] < codePoint)
      lo = mid + 1;
    else if (k[mid] > codePoint)
      hi = mid - 1;
    else
      return glyphs[mid];
  }
  return nullptr;
}

Typeface* Font::findTypeface(int style) const
{
  const prim::int64 count = std::min(styles.n(), typefaces.n());
  for (prim::int64 i = 0; i < count; ++i)
    if (styleBits(styles[i]) == styleBits(style))
      return typefaces[i];
  return nullptr;
}

Typeface::Glyph* Font::findGlyph(int codePoint, int style, prim::int64& typefaceIndex)
{
  const prim::int64 count = std::min(styles.n(), typefaces.n());
  const int wanted = styleBits(style);
  for (prim::int64 i = 0; i < count; ++i)
    if (styleBits(styles[i]) == wanted && typefaces[i] != nullptr)
      if (Typeface::Glyph* glyph = typefaces[i]->findGlyph(codePoint))
      {
        typefaceIndex = i;
        return glyph;
      }
  for (prim::int64 i = 0; i < count; ++i)
    if (typefaces[i] != nullptr)
      if (Typeface::Glyph* glyph = typefaces[i]->findGlyph(codePoint))
      {
        typefaceIndex = i;
        return glyph;
      }
  typefaceIndex = -1;
  return nullptr;
}
} // namespace lumo
