// Typeface loading and text layout.
// 1. The nine outline files loaded on nine threads (TypefaceTable::
//    loadTypefaces: wall time and the heap they hold) against FreeType
//    decoding every glyph outline of the five source fonts into a counting
//    sink on one thread, in the same run. Goal: within 3x of FreeType.
// 2. 10^4 words of Gentium Basic Regular typeset, broken and placed by
//    TextLayout, against the framework's GlyphArrangement::addJustifiedText
//    over the same text with the same font loaded from its TTF. Words per
//    second and the ratio.
#include "services/TypefaceTable.h"
#include "bench/Timing.h"
#include "text/TextLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The order matters: the layout comparison loads sources[1] into the framework, so that slot has
// to stay a font file the framework can read.
const char* const sources[] = {
    SNV_BENCH_BRAVURA_OTF,
    "/usr/share/fonts/truetype/gentium-basic/GenBasR.ttf",
    "/usr/share/fonts/truetype/gentium-basic/GenBasI.ttf",
    "/usr/share/fonts/truetype/gentium-basic/GenBasB.ttf",
    "/usr/share/fonts/truetype/gentium-basic/GenBasBI.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Italic.ttf",
};

struct Counter
{
  std::int64_t segments = 0;
  // FreeType uses one signature for move and line callbacks, so this serves both and each contour
  // start counts as a segment too. Returning 0 lets the decomposition go on; any other value would
  // stop it.
  static int count(const FT_Vector*, void* u)
  {
    ++static_cast<Counter*>(u)->segments;
    return 0;
  }
  // A curve adds one segment whatever its degree. The points are never read, so passing null on is
  // enough.
  static int conic(const FT_Vector*, const FT_Vector*, void* u) { return count(nullptr, u); }
  static int cubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) { return count(nullptr, u); }
};

// Every glyph of every source decoded by FreeType; returns the glyph count.
std::int64_t decodeWithFreeType(std::int64_t& segments)
{
  FT_Library library;
  FT_Init_FreeType(&library);
  // Zero-initialising also clears shift and delta, so FreeType hands over the coordinates
  // unchanged.
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Counter::count;
  funcs.line_to = &Counter::count;
  funcs.conic_to = &Counter::conic;
  funcs.cubic_to = &Counter::cubic;
  Counter counter;
  std::int64_t glyphs = 0;
  for (const char* path : sources)
  {
    FT_Face face;
    // A font that cannot be opened adds neither glyphs nor segments, and the run goes on with the
    // next path.
    if (FT_New_Face(library, path, 0, &face) != 0)
      continue;
    // The walk below follows this character map, so the unit counted is a mapped character: a
    // glyph reached from two characters is decoded twice.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_UInt index = 0;
    // FreeType sets the index to 0 once the map has no further character, which ends the loop.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
    {
      // Unscaled loading gives outlines in font units, so no size has to be set on the face first.
      // A glyph that fails to load still counts in the total.
      if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &counter);
      ++glyphs;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  segments = counter.segments;
  return glyphs;
}

std::string words(int count)
{
  const char* vocabulary[] = {"harmony", "the", "cadence", "of", "a", "dominant", "seventh", "resolves",
                              "to", "tonic", "while", "voices", "move", "by", "step", "contrary"};
  std::string text;
  // Since 7 and 16 share no factor, each block of 16 words uses the whole vocabulary once, and i /
  // 16 shifts the next block by one. Words 0, 1 and 2 take entries 0, 7 and 14; word 16 takes (112
  // + 1) % 16 = 1. The text is therefore the same in every run.
  for (int i = 0; i < count; ++i)
    text += std::string(vocabulary[(i * 7 + i / 16) % 16]) + (i + 1 < count ? " " : "");
  return text;
}
} // namespace

int main()
{
  const juce::File resources(SNV_BENCH_RESOURCES_DIR);
  std::vector<double> loads;
  std::size_t heldBytes = 0;
  std::int64_t loadedGlyphs = 0;
  for (int run = 0; run < 5; ++run)
  {
    const std::size_t before = mallinfo2().uordblks;
    auto start = std::chrono::steady_clock::now();
    {
      // The inner scope destroys the table before the next run takes its heap baseline.
      TypefaceTable table;
      table.loadTypefaces(resources, [](const prim::String&, const prim::String&) {
        std::printf("cannot load the typefaces from %s\n", SNV_BENCH_RESOURCES_DIR);
        std::exit(1);
      });
      // The clock is read before the heap query and the glyph count, so neither they nor the
      // table's destruction enter the time.
      loads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      // Measured while the table is still alive; the figure printed is that of the last run.
      heldBytes = mallinfo2().uordblks - before;
      loadedGlyphs = 0;
      for (lumo::Typeface* t : table.typefaces)
        loadedGlyphs += t->glyphs.n();
    }
  }
  std::vector<double> decodes;
  std::int64_t decodedGlyphs = 0, segments = 0;
  for (int run = 0; run < 5; ++run)
  {
    auto start = std::chrono::steady_clock::now();
    decodedGlyphs = decodeWithFreeType(segments);
    decodes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  bench::sink = segments;
  const double load = bench::median(loads), decode = bench::median(decodes);
  rusage usage{};
  // Linux reports ru_maxrss in kilobytes, hence the division by 1e3 for megabytes. The peak covers
  // the whole process so far, FreeType runs included.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("load nine files, nine threads: %.1f ms, %lld glyphs, %.2f us per glyph, heap held %.1f MB, "
              "peak RSS %.1f MB\n",
              load * 1e3, (long long)loadedGlyphs, load * 1e6 / double(loadedGlyphs), double(heldBytes) / 1e6,
              double(usage.ru_maxrss) / 1e3);
  std::printf("FreeType decode, one thread:   %.1f ms, %lld glyphs of the source fonts\n",
              decode * 1e3, (long long)decodedGlyphs);
  std::printf("ratio load / decode: %.2f (goal: at most 3)\n", load / decode);

  // Text layout.
  const juce::ScopedJuceInitialiser_GUI framework;
  TypefaceTable table;
  // The tables of the timed runs are gone, so the layout gets its own, loaded outside the
  // measurement.
  table.loadTypefaces(resources, [](const prim::String&, const prim::String&) { std::exit(1); });
  const int wordCount = 10000;
  const std::string text = words(wordCount);
  const prim::String source(text.c_str());
  const double width = 6.5, points = 12.0;
  std::int64_t lines = 0;
  // Each repetition builds a new layout, so construction, typesetting and line breaking are all
  // timed.
  const double ours = bench::best(5, [&] {
    TextLayout layout(&table, 0, points, width, lumo::Color(), 0, 0.5);
    layout.typeset(source);
    layout.breakLines();
    bench::sink = std::int64_t(layout.getSize().y * 1000);
    lines = layout.lineHeights.n();
  });

  juce::MemoryBlock ttf;
  juce::File(sources[1]).loadFileAsData(ttf);
  juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(ttf.getData(), ttf.getSize());
  const juce::Font font(typeface);
  const juce::String juceText(text.c_str());
  int juceLines = 0;
  // The same width and size in points, at one unit per point.
  const double theirs = bench::best(5, [&] {
    juce::GlyphArrangement arrangement;
    arrangement.addJustifiedText(font.withHeight(float(points)), juceText, 0.0f, 0.0f, float(width * 72.0),
                                 juce::Justification::left);
    // The line count is an estimate, the height of all glyphs divided by the font height and cut
    // to a whole number.
    juceLines = int(arrangement.getBoundingBox(0, -1, true).getHeight() / font.withHeight(float(points)).getHeight());
    bench::sink = arrangement.getNumGlyphs();
  });
  // The ratio divides times, not speeds: 0.02 s against 0.04 s prints 0.50, so a value below 1
  // means TextLayout is faster.
  std::printf("text layout: %.0f words/s (%lld lines); framework: %.0f words/s (%d lines); ratio %.2f\n",
              wordCount / ours, (long long)lines, wordCount / theirs, juceLines, ours / theirs);
  return 0;
}
