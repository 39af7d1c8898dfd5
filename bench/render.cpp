// Rendering scores to pages, median milliseconds per score, against verovio
// measured in the same run on the same MusicXML:
// - ours: loading the score file, laying out all systems at 6.5 inches and
//   writing the PDF of every page (to memory); and the reflow after an edit,
//   a layout again without the restamp flag;
// - verovio (node, one process): loadData and renderToSVG of every page; and
//   its redoLayout.
// Then the step that joins chords (beams, tuplets, ties): its share of the
// layout of the piano example and of chorale 217, the whole layout against
// verovio's load and first-page layout. Then how the cost grows: one chorale
// at 1x, 4x and 16x its length (load, layout and PDF; the reflow; the joining
// step; the preparation), and one measure of 100 and of 1,200 eighths laid
// out anew.
//
// Every goal is printed beside its ratio; a missed goal makes the run fail.
//
// The chorales are written by the benchmark (bench/MusicXmlFiles.h) and
// imported to score files in a private temporary folder, with the example
// archive's chorales beside them.
#include "services/TypefaceTable.h"
#include "bench/EngravingScores.h"
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"
#include "bench/Verovio.h"
#include "engraving/Piece.h"
#include "import/AutoBeam.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "primitives/PDFPainter.h"
#include "primitives/TemporaryFolder.h"

#include <juce_events/juce_events.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Vector;
using bench::Engraving;
using bench::importToScoreFile;
using bench::readScore;

constexpr int rounds = 5;
// The growth's runs of a few milliseconds or less (reflows, the joining step,
// the preparation) are tried more often: the longer a run, the likelier the
// machine's other work interrupts it, and with five tries the long score's
// best run was often a disturbed one while the short score's was not, which
// inflated the growth. What is set against the peer keeps its tries.
constexpr int quickRounds = 20;
constexpr double pageWidth = 6.5;

// Best of the rounds of f, in milliseconds.
double bestMs(int n, const std::function<void()>& f) { return bench::best(n, f) * 1000.0; }

// The regions of the systems on letter pages with 1-inch margins, as the
// notation flow sizes them.
class Page : public lumo::Canvas
{
public:
  struct Region
  {
    modern::System* system;
    double y, yOffset;
  };
  explicit Page(double scale) : scale(scale) { dimensions = Vector(8.5, 11); }

  void Paint(lumo::Painter& painter, lumo::Portfolio&) override
  {
    for (const Region& r : regions)
    {
      painter.Transform(Affine::Translate(Vector(1, r.y)));
      modern::paintSystem(*r.system, painter, Vector(0.1, r.yOffset), nullptr, true, false, scale);
      painter.Revert(1);
    }
  }

  std::vector<Region> regions;
  double scale;
};

std::size_t writePdf(prim::List<modern::System>& systems, const modern::House& house)
{
  std::vector<std::unique_ptr<Page>> pages;
  double used = 0;
  for (prim::count i = 0; i < systems.size(); ++i)
  {
    modern::System& system = systems[i];
    if (system.box.IsEmpty() || system.staffHeights.n() == 0)
      continue;
    const double top = system.staffHeights[0] + house.systemTopPadding + system.topSymbolsRaise;
    const double bottom =
        system.staffHeights.fromEnd(0) - 4.5 - (i == systems.size() - 1 ? 0.0 : house.systemDistance);
    const double height = (top - bottom) * house.SpaceHeight;
    if (pages.empty() || (used + height > 9.0 && used > 0))
    {
      pages.push_back(std::make_unique<Page>(house.SpaceHeight));
      used = 0;
    }
    pages.back()->regions.push_back({&system, 10.0 - used - height, -bottom * house.SpaceHeight});
    used += height;
  }
  lumo::Portfolio portfolio;
  for (auto& p : pages)
    portfolio.canvases.append(p.get());
  lumo::painters::PDF::Properties properties;
  {
    lumo::painters::PDF painter;
    painter.Paint(portfolio, &properties);
  }
  return properties.output.getDataSize();
}

struct Layout
{
  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> ranges;
  juce::Array<float> widths;

  void run(modern::Piece& piece)
  {
    piece.layOutAutomatically(systems, ranges, widths, pageWidth - 0.1, pageWidth - 0.1);
  }
};

// Ours per file: load + layout + PDF, and the reflow.
void measureOurs(Engraving& engraving, const std::vector<juce::MemoryBlock>& files, std::vector<double>& full,
                 std::vector<double>& reflow, int reflowRounds = rounds)
{
  for (const juce::MemoryBlock& bytes : files)
  {
    full.push_back(bestMs(rounds, [&] {
      auto piece = engraving.piece(readScore(bytes));
      Layout layout;
      piece->restamp = true;
      layout.run(*piece);
      bench::sink = std::int64_t(writePdf(layout.systems, *piece->house));
    }));
    auto piece = engraving.piece(readScore(bytes));
    Layout layout;
    layout.run(*piece);
    reflow.push_back(bestMs(reflowRounds, [&] {
      layout.run(*piece);
      bench::sink = layout.systems.size();
    }));
  }
}

// The layout of a piece (a reflow) and, within it, the joining step alone:
// each system's parts drawn again after its overlays are cleared. Only the
// drawing is timed: within a layout the system's stamps were just placed
// when its parts are drawn, as the clearing leaves them here.
void stepShare(Engraving& engraving, std::unique_ptr<menc::Music> score, double& layoutMs, double& stepMs,
               double* prepareMs = nullptr)
{
  auto piece = engraving.piece(std::move(score));
  Layout layout;
  layout.run(*piece);
  layoutMs = bestMs(rounds * 2, [&] { layout.run(*piece); });
  if (prepareMs != nullptr)
    *prepareMs = bestMs(quickRounds, [&] { piece->prepareTypesetting(false); });
  stepMs = 1e30;
  for (int r = 0; r < quickRounds; ++r)
  {
    std::chrono::duration<double, std::milli> took{0};
    for (prim::count s = 0; s < layout.systems.size(); ++s)
    {
      modern::System& system = layout.systems[s];
      for (prim::count i = 0; i < system.instants.size(); ++i)
        for (const prim::CountedPointer<modern::Stamp>& stamp : system.instants[i].stamps)
          if (stamp.isValid())
            stamp.get()->clearOverlays();
      const auto start = std::chrono::steady_clock::now();
      piece->engraveSystemParts(system.instants, system.box.Left(), system.box.Right());
      took += std::chrono::steady_clock::now() - start;
    }
    stepMs = std::min(stepMs, took.count());
  }
}

// The median of runs of a layout anew (the restamp flag set) of one score.
double measureLayout(Engraving& engraving, const juce::MemoryBlock& bytes, int runs)
{
  auto piece = engraving.piece(readScore(bytes));
  Layout layout;
  return 1000.0 * bench::medianOf(runs, [&] {
    piece->restamp = true;
    layout.run(*piece);
    bench::sink = layout.systems.size();
  });
}

// The goals: each printed beside its value; the run fails on any missed.
struct Goals
{
  int missed = 0;

  // "(goal < limit, met)" or "(goal < limit, MISSED)".
  std::string below(double value, double limit, bool orEqual = false)
  {
    const bool met = orEqual ? value <= limit : value < limit;
    missed += met ? 0 : 1;
    char text[64];
    std::snprintf(text, sizeof text, "(goal %s %g, %s)", orEqual ? "<=" : "<", limit, met ? "met" : "MISSED");
    return text;
  }
};

} // namespace

int main(int argc, char** argv)
{
  // With --growth only the joining step and the preparation of the chorale
  // at three lengths and the layouts of the long measures are run (for
  // callgrind's instruction counts); --growth 1, 4 or 16 runs the chorale at
  // that length alone, --growth 100 or 1200 the measure of that many notes.
  const bool growthOnly = argc > 1 && std::string(argv[1]) == "--growth";
  const int growthPart = growthOnly && argc > 2 ? std::atoi(argv[2]) : 0;
  const juce::ScopedJuceInitialiser_GUI framework;
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  Engraving engraving;
  if (!platform.isReady() || !temporary.isValid() || !engraving.load())
  {
    std::printf("Error: no XML platform, temporary folder or typefaces (build the project first)\n");
    return 1;
  }
  // Diagnostics of the engraving go to the console; the report alone is
  // wanted here.
  const juce::File folder(juce::String(temporary.path()));
  const juce::File support = folder.getChildFile("support");
  auto write = [&](const std::string& name, const std::string& xml) {
    const juce::File f = folder.getChildFile(juce::String(name) + ".xml");
    f.replaceWithText(juce::String(xml));
    return f;
  };
  std::vector<juce::File> xmlFiles;
  std::vector<juce::MemoryBlock> scoreFiles;
  for (int i = 0; i < 16; i++)
    xmlFiles.push_back(write("chorale" + std::to_string(i + 1), bench::musicxml::chorale(12 + (i % 8) * 4)));
  for (const juce::File& f : xmlFiles)
  {
    scoreFiles.push_back(importToScoreFile(f, temporary, support));
    if (scoreFiles.back().isEmpty())
    {
      std::printf("Error: %s did not import\n", f.getFileName().toRawUTF8());
      return 1;
    }
  }
  const juce::File pianoXml = write("piano", bench::musicxml::piano(32));
  const juce::MemoryBlock pianoFile = importToScoreFile(pianoXml, temporary, support);
  std::vector<juce::File> scaledXml;
  std::vector<juce::MemoryBlock> scaled;
  for (int factor : {1, 4, 16})
  {
    scaledXml.push_back(write("scaled" + std::to_string(factor), bench::musicxml::chorale(12 * factor)));
    scaled.push_back(importToScoreFile(scaledXml.back(), temporary, support));
  }
  std::vector<juce::MemoryBlock> measures;
  for (int notes : {100, 1200})
    measures.push_back(
        importToScoreFile(write("measure" + std::to_string(notes), bench::musicxml::longMeasure(notes)), temporary,
                          support));
  for (const juce::MemoryBlock& bytes : measures)
    if (bytes.isEmpty())
    {
      std::printf("Error: a long measure did not import\n");
      return 1;
    }

  // Keep the console quiet while measuring.
  std::fflush(stdout);
  const int saved = dup(1);
  std::freopen("/dev/null", "w", stdout);

  if (growthOnly)
  {
    const int factors[] = {1, 4, 16}, notes[] = {100, 1200};
    for (std::size_t i = 0; i < scaled.size(); ++i)
      if (growthPart == 0 || growthPart == factors[i])
      {
        double layoutMs = 0, stepMs = 0, prepareMs = 0;
        stepShare(engraving, readScore(scaled[i]), layoutMs, stepMs, &prepareMs);
      }
    for (std::size_t i = 0; i < measures.size(); ++i)
      if (growthPart == 0 || growthPart == notes[i])
        measureLayout(engraving, measures[i], 1);
    return 0;
  }
  std::vector<double> full, reflow;
  measureOurs(engraving, scoreFiles, full, reflow);
  std::vector<double> scaledFull, scaledReflow;
  measureOurs(engraving, scaled, scaledFull, scaledReflow, quickRounds);

  // The example archive's chorales.
  const auto archive = menc::openExampleScoreArchive();
  std::vector<double> archiveFull, archiveReflow;
  for (const juce::String& name : archive->getEntryNames())
  {
    if (!name.startsWith("tulm/") || !name.endsWith(".mgf"))
      continue;
    auto score = menc::loadLibraryScore(*archive, prim::String(name));
    if (score == nullptr)
      continue;
    archiveFull.push_back(bestMs(rounds, [&] {
      auto s = menc::loadLibraryScore(*archive, prim::String(name));
      s->beamStyle = 2;
      auto piece = engraving.piece(std::move(s));
      Layout layout;
      piece->restamp = true;
      layout.run(*piece);
      bench::sink = std::int64_t(writePdf(layout.systems, *piece->house));
    }));
    score->beamStyle = 2;
    auto piece = engraving.piece(std::move(score));
    Layout layout;
    layout.run(*piece);
    archiveReflow.push_back(bestMs(rounds, [&] { layout.run(*piece); }));
  }

  // The joining step's share.
  struct Share
  {
    const char* name;
    double layout = 0, step = 0;
  };
  std::vector<Share> shares;
  for (const char* name : {"piano/vadrel_prelude_op28_no20.mgf", "tulm/217.mgf"})
  {
    auto score = menc::loadLibraryScore(*archive, prim::String(name));
    if (score == nullptr)
      continue;
    score->beamStyle = juce::String(name).startsWith("piano/") ? 3 : 2;
    Share share{name};
    stepShare(engraving, std::move(score), share.layout, share.step);
    shares.push_back(share);
  }
  Share piano{"generated piano, 32 measures"};
  stepShare(engraving, readScore(pianoFile), piano.layout, piano.step);
  std::vector<double> measureMs;
  for (const juce::MemoryBlock& bytes : measures)
    measureMs.push_back(measureLayout(engraving, bytes, rounds * 2));
  std::vector<double> scaledSteps, scaledPrepares;
  for (const juce::MemoryBlock& bytes : scaled)
  {
    double layoutMs = 0, stepMs = 0, prepareMs = 0;
    stepShare(engraving, readScore(bytes), layoutMs, stepMs, &prepareMs);
    scaledSteps.push_back(stepMs);
    scaledPrepares.push_back(prepareMs);
  }

  std::fflush(stdout);
  dup2(saved, 1);

  juce::String problem;
  std::vector<juce::File> peerFiles = xmlFiles;
  peerFiles.insert(peerFiles.end(), scaledXml.begin(), scaledXml.end());
  peerFiles.push_back(pianoXml);
  auto peer = bench::verovio::measure("render-times.mjs", R"(const n = texts.length;
const render = texts.map(() => Infinity), redo = texts.map(() => Infinity), first = texts.map(() => Infinity);
toolkit.setOptions({ pageWidth: 2159, pageHeight: 2794, pageMarginLeft: 254, pageMarginRight: 254, pageMarginTop: 254, pageMarginBottom: 254 });
for (let r = 0; r < rounds; r++)
  texts.forEach((text, i) => {
    let start = process.hrtime.bigint();
    if (!toolkit.loadData(text)) throw new Error('verovio did not load ' + files[i]);
    first[i] = Math.min(first[i], ms(start));
    const pages = toolkit.getPageCount();
    for (let p = 1; p <= pages; p++) toolkit.renderToSVG(p);
    render[i] = Math.min(render[i], ms(start));
    start = process.hrtime.bigint();
    toolkit.redoLayout();
    redo[i] = Math.min(redo[i], ms(start));
  });
console.log('times render ' + render.join(' '));
console.log('times redo ' + redo.join(' '));
console.log('times first ' + first.join(' '));
)",
                                      rounds, peerFiles, problem);
  const std::size_t nc = xmlFiles.size();
  auto slice = [&](const char* name, std::size_t from, std::size_t count) {
    const std::vector<double>& all = peer[name];
    return all.size() >= from + count ? std::vector<double>(all.begin() + long(from), all.begin() + long(from + count))
                                      : std::vector<double>();
  };

  Goals goals;
  std::printf("Rendering %zu generated chorales (12 to 40 measures) at %.1f inches, median ms per score:\n", nc,
              pageWidth);
  const double ours = bench::median(full), oursReflow = bench::median(reflow);
  std::printf("  ours: load score file + layout + PDF of every page  %.3f ms\n", ours);
  std::printf("  ours: reflow (layout without restamping)            %.3f ms\n", oursReflow);
  if (peer.empty())
  {
    std::printf("  verovio: not measured (%s)\n", problem.toRawUTF8());
    ++goals.missed;
  }
  else
  {
    const double render = bench::median(slice("render", 0, nc)), redo = bench::median(slice("redo", 0, nc));
    std::printf("  verovio %s loadData + renderToSVG of every page  %.3f ms  ratio %.2f %s\n",
                bench::verovio::version(), render, ours / render, goals.below(ours / render, 0.6).c_str());
    std::printf("  verovio %s redoLayout                             %.3f ms  ratio %.2f %s\n",
                bench::verovio::version(), redo, oursReflow / redo, goals.below(oursReflow / redo, 1).c_str());
  }
  std::printf("The example archive's %zu chorales: load + layout + PDF %.3f ms, reflow %.3f ms (median)\n",
              archiveFull.size(), bench::median(archiveFull), bench::median(archiveReflow));

  std::printf("Beams, tuplets and ties (the step that joins chords), best of %d (the layout) and %d (the step):\n",
              rounds * 2, quickRounds);
  for (const Share& s : shares)
    std::printf("  %-40s layout %.3f ms, the step %.3f ms (%.1f%%)\n", s.name, s.layout, s.step,
                100.0 * s.step / s.layout);
  std::printf("  %-40s layout %.3f ms, the step %.3f ms (%.1f%%)\n", piano.name, piano.layout, piano.step,
              100.0 * piano.step / piano.layout);
  if (!peer.empty())
  {
    const double pianoFirst = slice("first", peerFiles.size() - 1, 1).front();
    const double choraleFirst = slice("first", nc, 1).front();
    std::printf("  the whole layout against verovio's load + first-page layout: piano %.3f / %.3f ms ratio %.2f %s, "
                "12-measure chorale %.3f / %.3f ms ratio %.2f %s\n",
                piano.layout, pianoFirst, piano.layout / pianoFirst, goals.below(piano.layout / pianoFirst, 1).c_str(),
                scaledReflow[0], choraleFirst, scaledReflow[0] / choraleFirst,
                goals.below(scaledReflow[0] / choraleFirst, 1).c_str());
  }

  std::printf("Growth with the length of a chorale (12, 48, 192 measures), best of %d (load + layout + PDF) or %d "
              "(the rest) at 1x, 4x, 16x:\n",
              rounds, quickRounds);
  auto growth = [&](const char* what, const std::vector<double>& ms, double limit) {
    const double x4 = ms[1] / ms[0], x16 = ms[2] / ms[0];
    std::printf("  %-36s %.3f, %.3f, %.3f ms (x%.2f, x%.2f %s)\n", what, ms[0], ms[1], ms[2], x4, x16,
                goals.below(x16, limit, true).c_str());
  };
  growth("load + layout + PDF", scaledFull, 17);
  growth("reflow (layout without restamping)", scaledReflow, 18);
  growth("the joining step", scaledSteps, 18);
  growth("the preparation within the reflow", scaledPrepares, 18);
  std::printf("One measure of 100 and of 1,200 eighths laid out anew, median of %d: %.3f, %.3f ms (x%.2f %s) %s\n",
              rounds * 2, measureMs[0], measureMs[1], measureMs[1] / measureMs[0],
              goals.below(measureMs[1] / measureMs[0], 20, true).c_str(), goals.below(measureMs[1], 100).c_str());

  if (goals.missed > 0)
  {
    std::printf("%d goal(s) missed\n", goals.missed);
    return 1;
  }
  std::printf("Every goal met\n");
  return 0;
}
