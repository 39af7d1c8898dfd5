// A score standing alone in a Letter document, the cost of what every edit
// ends with, median milliseconds over the example archive's chorales and 16
// generated chorales (12 to 40 measures, imported in the run):
// - NotationFlow::reflow with the widths kept (a note edit: beaming, the
//   whole flow's layout, restamping, the document refresh) and without (a
//   display-style change, the systems broken anew);
// - one paint of the document's page workspace into an image.
// Each is also given as a ratio to one 60 Hz frame (16.7 ms), measured in
// the same run as the frame it must fit in. Goal: the kept-widths reflow of
// a chorale within one frame. The same chorale at 1x, 4x and 16x its length
// shows the growth, which should be about linear.
#include "bench/EngravingScores.h"
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"

#include "services/Globals.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "tests/support/document/HeadlessWindow.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int rounds = 5;
constexpr double frameMs = 1000.0 / 60.0;

struct Times
{
  std::vector<double> kept, broken, paint;
};

void measure(Globals& globals, NotationServices& services, std::unique_ptr<menc::Music> score, Times& times)
{
  auto* document = new Document(globals);
  auto* flow = new NotationFlow(*document, std::move(score), services.houseStyle);
  flow->analyze();
  document->getFlow()->addObject(flow);
  times.kept.push_back(bench::medianOf(rounds, [&] { flow->reflow(true); }) * 1000.0);
  times.broken.push_back(bench::medianOf(rounds, [&] { flow->reflow(false); }) * 1000.0);
  Content* content = document->getContent();
  document->refresh(true);
  if (content != nullptr && content->getWidth() > 0 && content->getHeight() > 0)
  {
    juce::Image image(juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
    times.paint.push_back(bench::medianOf(rounds, [&] {
                            juce::Graphics g(image);
                            content->paint(g);
                          }) *
                          1000.0);
  }
  document->clear(true);
}

void report(const char* what, const Times& t)
{
  const double kept = bench::median(t.kept), broken = bench::median(t.broken), paint = bench::median(t.paint);
  std::printf("%s (%zu scores): reflow keeping widths %.3f ms (%.2f frames), breaking anew %.3f ms (%.2f frames), "
              "paint %.3f ms (%.2f frames)\n",
              what, t.kept.size(), kept, kept / frameMs, broken, broken / frameMs, paint, paint / frameMs);
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI framework;
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  const bool loaded = globals.typefaces.loadTypefaces(juce::File(SNV_BENCH_RESOURCES_DIR),
                                                      [](const prim::String&, const prim::String&) {});
  if (!platform.isReady() || !temporary.isValid() || !loaded)
  {
    std::printf("Error: no XML platform, temporary folder or typefaces (build the project first)\n");
    return 1;
  }
  NotationServices services(globals);
  globals.assessments = &services;
  const juce::ScopedLock hold(globals.lock);

  const juce::File folder(juce::String(temporary.path()));
  const juce::File support = folder.getChildFile("support");
  std::vector<juce::MemoryBlock> generated;
  for (int i = 0; i < 16; i++)
  {
    const juce::File f = folder.getChildFile("chorale" + juce::String(i + 1) + ".xml");
    f.replaceWithText(juce::String(bench::musicxml::chorale(12 + (i % 8) * 4)));
    generated.push_back(bench::importToScoreFile(f, temporary, support));
    if (generated.back().isEmpty())
    {
      std::printf("Error: %s did not import\n", f.getFileName().toRawUTF8());
      return 1;
    }
  }
  std::vector<juce::MemoryBlock> growth;
  for (int measures : {12, 48, 192})
  {
    const juce::File f = folder.getChildFile("long" + juce::String(measures) + ".xml");
    f.replaceWithText(juce::String(bench::musicxml::chorale(measures)));
    growth.push_back(bench::importToScoreFile(f, temporary, support));
  }

  // The engraving's diagnostics are not part of the report.
  std::fflush(stdout);
  const int saved = dup(1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return 1;

  Times archiveTimes, generatedTimes;
  const auto archive = menc::openExampleScoreArchive();
  for (const juce::String& name : archive->getEntryNames())
    if (name.startsWith("tulm/") && name.endsWith(".mgf"))
      if (auto score = menc::loadLibraryScore(*archive, prim::String(name)))
      {
        score->beamStyle = 2;
        measure(globals, services, std::move(score), archiveTimes);
      }
  for (const juce::MemoryBlock& bytes : generated)
    measure(globals, services, bench::readScore(bytes), generatedTimes);
  std::vector<Times> growthTimes(growth.size());
  for (size_t i = 0; i < growth.size(); ++i)
    if (!growth[i].isEmpty())
      measure(globals, services, bench::readScore(growth[i]), growthTimes[i]);

  std::fflush(stdout);
  dup2(saved, 1);

  report("The example archive's chorales", archiveTimes);
  report("Generated chorales", generatedTimes);
  const double base = bench::median(growthTimes[0].kept), basePaint = bench::median(growthTimes[0].paint);
  for (size_t i = 0; i < growthTimes.size(); ++i)
  {
    const double kept = bench::median(growthTimes[i].kept), paint = bench::median(growthTimes[i].paint);
    std::printf("A 12-measure chorale at %dx: reflow keeping widths %.3f ms (%.2fx), paint %.3f ms (%.2fx)\n",
                1 << (2 * int(i)), kept, base > 0 ? kept / base : 0.0, paint, basePaint > 0 ? paint / basePaint : 0.0);
  }
  return 0;
}
