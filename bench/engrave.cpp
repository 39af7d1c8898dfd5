// Engraving the islands of a score (the piece's preparation), median
// milliseconds per score:
// - with the restamp flag (everything engraved anew) and without it (a
//   reflow: stamps kept, clefs engraved again);
// - a dense case, six-note chords with six accidentals in every island,
//   against the same chords without accidentals: the difference is the
//   share of the accidental placement;
// - peer, in the same run: verovio's loadData of the same chorales'
//   MusicXML (node, one process).
// Goal: the preparation with the restamp flag below verovio's load.
//
// The chorales are written by the benchmark (bench/MusicXmlFiles.h) and
// imported to score files, with the example archive's chorales beside them.
#include "bench/EngravingScores.h"
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"
#include "bench/Verovio.h"
#include "import/ScoreLibrary.h"
#include "import/XercesPlatform.h"
#include "tests/support/ScoreText.h"

#include <juce_events/juce_events.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int rounds = 5;

double bestMs(int n, const std::function<void()>& f) { return bench::best(n, f) * 1000.0; }

// Best preparation times of one score, with and without the restamp flag.
void prepare(bench::Engraving& engraving, std::unique_ptr<menc::Music> score, std::vector<double>& restamped,
             std::vector<double>& kept)
{
  auto piece = engraving.piece(std::move(score));
  restamped.push_back(bestMs(rounds, [&] { piece->prepareTypesetting(true); }));
  kept.push_back(bestMs(rounds, [&] { piece->prepareTypesetting(false); }));
}

// Six-note chords, one island each; with accidentals, sharps and naturals
// alternate so that every chord prints six.
std::string denseScore(bool accidentals, int chords)
{
  std::string text = "chordal 4/4";
  for (int i = 0; i < chords; ++i)
  {
    if (i % 4 == 0 && i > 0)
      text += " | bar";
    text += accidentals && i % 2 == 0 ? " | C#3 E#3 G#3 B#3 D#4 F#4" : " | C3 E3 G3 B3 D4 F4";
  }
  return text;
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI framework;
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  bench::Engraving engraving;
  if (!platform.isReady() || !temporary.isValid() || !engraving.load())
  {
    std::printf("Error: no XML platform, temporary folder or typefaces (build the project first)\n");
    return 1;
  }
  const juce::File folder(juce::String(temporary.path()));
  const juce::File support = folder.getChildFile("support");
  std::vector<juce::File> xmlFiles;
  std::vector<juce::MemoryBlock> scoreFiles;
  for (int i = 0; i < 16; i++)
  {
    const juce::File f = folder.getChildFile("chorale" + juce::String(i + 1) + ".xml");
    f.replaceWithText(juce::String(bench::musicxml::chorale(12 + (i % 8) * 4)));
    xmlFiles.push_back(f);
    scoreFiles.push_back(bench::importToScoreFile(f, temporary, support));
    if (scoreFiles.back().isEmpty())
    {
      std::printf("Error: %s did not import\n", f.getFileName().toRawUTF8());
      return 1;
    }
  }

  // The engraving's diagnostics are not part of the report.
  std::fflush(stdout);
  const int saved = dup(1);
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return 1;

  std::vector<double> restamped, kept;
  for (const juce::MemoryBlock& bytes : scoreFiles)
    prepare(engraving, bench::readScore(bytes), restamped, kept);
  std::vector<double> archiveRestamped, archiveKept;
  const auto archive = menc::openExampleScoreArchive();
  for (const juce::String& name : archive->getEntryNames())
    if (name.startsWith("tulm/") && name.endsWith(".mgf"))
      if (auto score = menc::loadLibraryScore(*archive, prim::String(name)))
      {
        score->beamStyle = 2;
        prepare(engraving, std::move(score), archiveRestamped, archiveKept);
      }
  std::vector<double> dense, plain, unused;
  prepare(engraving, snvtest::scoreFromText(denseScore(true, 64)), dense, unused);
  prepare(engraving, snvtest::scoreFromText(denseScore(false, 64)), plain, unused);

  std::fflush(stdout);
  dup2(saved, 1);

  juce::String problem;
  auto peer = bench::verovio::measure("engrave-load-times.mjs", R"(toolkit.loadData(texts[0]);
const best = texts.map(() => Infinity);
for (let r = 0; r < rounds; r++)
  texts.forEach((text, i) => {
    const start = process.hrtime.bigint();
    if (!toolkit.loadData(text)) throw new Error('verovio did not load ' + files[i]);
    best[i] = Math.min(best[i], ms(start));
  });
console.log('times load ' + best.join(' '));
)",
                                      rounds, xmlFiles, problem);

  const double ours = bench::median(restamped);
  std::printf("Preparation of %zu generated chorales (12 to 40 measures), median ms per score:\n", scoreFiles.size());
  std::printf("  with the restamp flag (everything engraved)   %.3f ms\n", ours);
  std::printf("  without it (a reflow: stamps kept)            %.3f ms\n", bench::median(kept));
  if (peer.empty())
    std::printf("  verovio loadData: not measured (%s)\n", problem.toRawUTF8());
  else
    std::printf("  verovio %s loadData (node)                 %.3f ms  ratio %.2f (goal < 1)\n",
                bench::verovio::version(), bench::median(peer["load"]), ours / bench::median(peer["load"]));
  std::printf("The example archive's %zu chorales: with the restamp flag %.3f ms, without %.3f ms (median)\n",
              archiveRestamped.size(), bench::median(archiveRestamped), bench::median(archiveKept));
  std::printf("64 six-note chords: with six accidentals each %.3f ms, without accidentals %.3f ms; the accidentals' "
              "share %.1f%%\n",
              dense[0], plain[0], 100.0 * (dense[0] - plain[0]) / dense[0]);
  return 0;
}
