// Glyph lookup: 10^6 lookups by code point in a typeface of 3,000 glyphs
// (loaded unsorted, as the typeface reader leaves them), against
// std::lower_bound on a sorted std::vector of the same code points, measured
// in the same run. One lookup in eight asks for a code point the typeface
// lacks. Goal: within 1.5x of the peer.
#include "bench/Timing.h"
#include "primitives/Typeface.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using bench::best;
using bench::sink;

int main()
{
  const int glyphCount = 3000;
  const int lookups = 1000000;
  std::mt19937 random(12345);

  // Code points spread like a text and music font: Latin ranges and the
  // private-use music block, each taken with gaps.
  std::vector<int> codePoints;
  for (int c = 32; codePoints.size() < 1500; c += 1 + int(random() % 3))
    codePoints.push_back(c);
  for (int c = 0xE000; codePoints.size() < std::size_t(glyphCount); c += 1 + int(random() % 2))
    codePoints.push_back(c);
  std::vector<int> loadOrder = codePoints;
  std::shuffle(loadOrder.begin(), loadOrder.end(), random);

  lumo::Typeface face;
  for (int c : loadOrder)
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = c;
    glyph->Add(lumo::Instruction(prim::Complex<double>(0, 0), true));
    glyph->Add(lumo::Instruction(prim::Complex<double>(1, 1), false));
    face.glyphs.Add() = glyph;
  }
  std::vector<int> sorted = codePoints;
  std::sort(sorted.begin(), sorted.end());

  std::vector<int> queries(lookups);
  for (int& q : queries)
    q = random() % 8 == 0 ? int(0x20000 + random() % 1000) : codePoints[random() % codePoints.size()];

  const auto first = std::chrono::steady_clock::now();
  sink = face.findGlyph(queries[0]) != nullptr;
  const std::chrono::duration<double> sortTime = std::chrono::steady_clock::now() - first;

  const double typeface = best(7, [&] {
    std::int64_t found = 0;
    for (int q : queries)
      if (const lumo::Typeface::Glyph* g = face.findGlyph(q))
        found += g->codePoint;
    sink = found;
  });
  const double peer = best(7, [&] {
    std::int64_t found = 0;
    for (int q : queries)
    {
      auto it = std::lower_bound(sorted.begin(), sorted.end(), q);
      if (it != sorted.end() && *it == q)
        found += *it;
    }
    sink = found;
  });

  std::printf("first lookup (sorts 3,000 glyphs): %.3f ms\n", sortTime.count() * 1e3);
  std::printf("10^6 glyph lookups, 3,000 glyphs: Typeface::findGlyph %.3f ms  std::lower_bound %.3f ms  "
              "ratio %.2f (goal <= 1.5)\n",
              typeface * 1e3, peer * 1e3, typeface / peer);
  return 0;
}
