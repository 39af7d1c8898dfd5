#include "primitives/Typeface.h"

#include <algorithm>

namespace lumo
{
namespace
{
int codePointOf(const Typeface::Glyph* glyph) { return glyph != nullptr ? glyph->codePoint : 0; }
} // namespace

Typeface::~Typeface()
{
  for (Glyph* glyph : glyphs)
    delete glyph;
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
