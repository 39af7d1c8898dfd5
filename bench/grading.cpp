// Grading a notation flow, median milliseconds per chorale over the example
// archive's chorales and 16 generated chorales (12 to 40 measures):
// (a) a Roman analysis assessment whose student layers hold the author's
//     entries with every fifth one changed;
// (b) a Roman composition assessment on the score as it stands (it
//     analyses the score once);
// and, as the peer in the same run, the engine's own analysis of the score.
// Goals: (a) at most 0.2x the engine's analysis, (b) at most 1.2x. Grading
// runs on the message thread under the application lock, so its time is
// time the window does not answer. The same chorale at 1x, 4x and 16x its
// length shows the growth, which should be about linear.
#include "bench/EngravingScores.h"
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"

#include "services/Globals.h"
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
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

struct Times
{
  std::vector<double> analysis, composition, engine;
};

prim::Array<graph::AnalysisToken*> tokensOf(NotationFlow& flow)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  return tokens;
}

double gradeOnce(NotationFlow& flow)
{
  juce::XmlElement report("gradereport");
  report.createNewChildElement("assessments");
  double possible = 0, achieved = 0;
  return bench::medianOf(rounds, [&] { flow.GradeFlow(&report, possible, achieved); }) * 1000.0;
}

void measure(Globals& globals, NotationServices& services, std::unique_ptr<menc::Music> score, Times& times)
{
  auto* document = new Document(globals);
  auto* flow = new NotationFlow(*document, std::move(score), services.houseStyle);
  flow->analyze();
  document->getFlow()->addObject(flow);
  times.engine.push_back(bench::medianOf(rounds, [&] { flow->analyze(); }) * 1000.0);

  flow->setAssessmentType(0x111);
  auto tokens = tokensOf(*flow);
  for (int i = 0; i < tokens.n(); ++i)
  {
    // Every fifth answer is the next position's: mostly wrong.
    const int from = i % 5 == 4 && i + 1 < tokens.n() ? i + 1 : i;
    tokens[i]->studentAnalysis = tokens[from]->getAuthorEntry();
    tokens[i]->studentAnalysis.clearAnnotations();
  }
  times.analysis.push_back(gradeOnce(*flow));

  flow->setAssessmentType(0x112);
  times.composition.push_back(gradeOnce(*flow));
  document->clear(true);
}

void report(const char* what, const Times& t)
{
  const double engine = bench::median(t.engine), a = bench::median(t.analysis), b = bench::median(t.composition);
  std::printf("%s (%zu scores): engine analysis %.3f ms; (a) analysis grading %.3f ms (%.2fx the engine, goal "
              "0.2x); (b) composition grading %.3f ms (%.2fx, goal 1.2x)\n",
              what, t.engine.size(), engine, a, engine > 0 ? a / engine : 0.0, b, engine > 0 ? b / engine : 0.0);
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

  // The engine's and the grading's diagnostics are not part of the report.
  std::fflush(stdout);
  const int saved = dup(1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return 1;

  Times archiveTimes, generatedTimes;
  const auto archive = menc::openExampleScoreArchive();
  for (const juce::String& name : archive->getEntryNames())
    if (name.startsWith("tulm/") && name.endsWith(".mgf"))
      if (auto score = menc::loadLibraryScore(*archive, prim::String(name)))
        measure(globals, services, std::move(score), archiveTimes);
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
  const double baseA = bench::median(growthTimes[0].analysis), baseB = bench::median(growthTimes[0].composition);
  const double baseE = bench::median(growthTimes[0].engine);
  for (size_t i = 0; i < growthTimes.size(); ++i)
  {
    const double a = bench::median(growthTimes[i].analysis), b = bench::median(growthTimes[i].composition);
    const double e = bench::median(growthTimes[i].engine);
    std::printf("A 12-measure chorale at %dx: (a) %.3f ms (%.2fx), (b) %.3f ms (%.2fx), engine %.3f ms (%.2fx)\n",
                1 << (2 * int(i)), a, baseA > 0 ? a / baseA : 0.0, b, baseB > 0 ? b / baseB : 0.0, e,
                baseE > 0 ? e / baseE : 0.0);
  }
  return 0;
}
