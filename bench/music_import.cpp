// Batch import of a folder of four-part MusicXML files, median milliseconds
// per file, against two peers measured in the same run on the same files:
// - ours: the whole import of the program, in this process: parse and
//   validate against the built-in grammar, read, check the alignment, build
//   the music graph, write the score file and its row in the index table;
// - xmllint --nonet --noout --dtdvalid partwise.dtd over all files in one
//   process (validation alone), its time divided by the number of files;
// - verovio's toolkit (npm package verovio, WebAssembly, run by node): the
//   time of loadData per file inside one node process.
// Goal: faster than verovio's load per file.
// On a line of its own, the same import of a score of 250 and of 16,000
// one-measure parts, in milliseconds per part: the ratio shows growth faster
// than the number of parts.
//
// The files are four-part chorales that the benchmark writes into a private
// temporary folder. verovio is installed into the build tree with npm the
// first time (a pinned version; npm checks the package against its published
// digest); nothing of it is committed.
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"
#include "bench/Verovio.h"
#include "import/EmbeddedDtd.h"
#include "import/MusicXmlImport.h"
#include "import/XercesPlatform.h"
#include "primitives/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int rounds = 5;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Best time of each file's import over the rounds, in milliseconds, and of
// its two halves: the load (parse, validate, read, check) and the saving
// (graph, score file, index row).
std::vector<double> importEach(const std::vector<juce::File>& files, const prim::TemporaryFolder& temporary,
                               const juce::File& support, std::vector<double>& loads, std::vector<double>& saves)
{
  std::vector<double> best(files.size(), 1e30);
  loads.assign(files.size(), 1e30);
  saves.assign(files.size(), 1e30);
  for (int r = 0; r < rounds; r++)
    for (size_t i = 0; i < files.size(); i++)
    {
      const auto start = std::chrono::steady_clock::now();
      menc::MusicXmlImport import(temporary);
      bool ok = import.loadFile(files[i]);
      const double loaded = millisecondsSince(start);
      if (ok)
      {
        menc::MusicXmlImport::Header header = import.getHeader();
        header.analysisType = 1;
        ok = import.importScore(support, header);
      }
      best[i] = std::min(best[i], millisecondsSince(start));
      loads[i] = std::min(loads[i], loaded);
      saves[i] = std::min(saves[i], millisecondsSince(start) - loaded);
      if (!ok)
      {
        std::printf("Error: %s did not import: %s\n", files[i].getFileName().toRawUTF8(),
                    import.getMessages().joinIntoString(" | ").toRawUTF8());
        return {};
      }
    }
  return best;
}

// verovio's loadData per file, best of the rounds, from one node process.
std::vector<double> verovioEach(const std::vector<juce::File>& files, juce::String& problem)
{
  auto times = bench::verovio::measure("load-times.mjs", R"(toolkit.loadData(texts[0]);
const best = texts.map(() => Infinity);
for (let r = 0; r < rounds; r++)
  texts.forEach((text, i) => {
    const start = process.hrtime.bigint();
    if (!toolkit.loadData(text)) throw new Error('verovio did not load ' + files[i]);
    best[i] = Math.min(best[i], ms(start));
  });
console.log('times load ' + best.join(' '));
)",
                                       rounds, files, problem);
  return times["load"];
}
} // namespace

int main()
{
  menc::XercesPlatform platform;
  prim::TemporaryFolder temporary;
  if (!platform.isReady() || !temporary.isValid())
    return 1;
  const juce::File folder(juce::String(temporary.path()));
  const juce::File scores = folder.getChildFile("scores");
  scores.createDirectory();
  for (int i = 0; i < menc::numEmbeddedDtdFiles; i++)
    folder.getChildFile(menc::embeddedDtdFiles[i].name)
        .replaceWithData(menc::embeddedDtdFiles[i].data, menc::embeddedDtdFiles[i].size);

  // A folder of chorales of 12 to 40 measures.
  std::vector<juce::File> files;
  long long bytes = 0;
  for (int i = 0; i < 32; i++)
  {
    const std::string xml = bench::musicxml::chorale(12 + (i % 8) * 4);
    const juce::File f = scores.getChildFile("chorale" + juce::String(i + 1).paddedLeft('0', 2) + ".xml");
    f.replaceWithText(juce::String(xml));
    files.push_back(f);
    bytes += static_cast<long long>(xml.size());
  }

  std::vector<double> loads, saves;
  const std::vector<double> ours = importEach(files, temporary, folder.getChildFile("support"), loads, saves);
  if (ours.empty())
    return 1;

  juce::StringArray xmllint{"xmllint", "--nonet", "--noout", "--dtdvalid",
                            folder.getChildFile("partwise.dtd").getFullPathName()};
  for (const juce::File& f : files)
    xmllint.add(f.getFullPathName());
  double lint = 1e30;
  juce::String output;
  for (int r = 0; r < rounds; r++)
  {
    const auto start = std::chrono::steady_clock::now();
    if (bench::verovio::run(xmllint, output) != 0)
    {
      std::printf("Error: xmllint is missing or rejected the files (run scripts/setup): %s\n", output.toRawUTF8());
      return 1;
    }
    lint = std::min(lint, millisecondsSince(start) / double(files.size()));
  }

  // Scores of many one-measure parts, the same work per part at each width:
  // the time per part of the graph, score file and index row (the half the
  // parts' sizes weigh on most) stays level unless something grows with the
  // square of the parts. A search of all parts for every part of every
  // moment once made the import of 100,000 parts take minutes; at 16,000
  // parts it gave a ratio of 1.5.
  const int fewParts = 250, manyParts = 16000;
  double perPart[2] = {0, 0};
  for (int w = 0; w < 2; w++)
  {
    const int parts = w == 0 ? fewParts : manyParts;
    const juce::File f = scores.getChildFile("parts" + juce::String(parts) + ".xml");
    f.replaceWithText(juce::String(bench::musicxml::manyParts(parts, 1)));
    std::vector<double> wideLoads, wideSaves;
    if (importEach({f}, temporary, folder.getChildFile("support"), wideLoads, wideSaves).empty())
      return 1;
    perPart[w] = wideSaves[0] / parts;
  }

  juce::String problem;
  const std::vector<double> verovio = verovioEach(files, problem);

  const double ourMedian = bench::median(ours);
  std::printf("Import of %zu four-part MusicXML files (%.1f KiB), median ms per file:\n", files.size(),
              double(bytes) / 1024.0);
  std::printf("  ours (parse, validate, read, check, graph, score file, index row)  %.3f ms\n", ourMedian);
  std::printf("    of which the load %.3f ms, the graph, score file and index row %.3f ms\n", bench::median(loads),
              bench::median(saves));
  std::printf("  xmllint --dtdvalid (validation alone, one process)                 %.3f ms  ratio %.2f\n", lint,
              ourMedian / lint);
  std::printf("  ours on %d and %d one-measure parts, graph, score file and index row: %.4f and %.4f ms "
              "per part  ratio %.2f (goal < 1)\n",
              fewParts, manyParts, perPart[0], perPart[1], perPart[1] / perPart[0]);
  if (verovio.empty())
    std::printf("  verovio loadData: not measured (%s)\n", problem.toRawUTF8());
  else
    std::printf("  verovio %s loadData (node)                                   %.3f ms  ratio %.2f (goal < 1)\n",
                bench::verovio::version(),
                bench::median(verovio), ourMedian / bench::median(verovio));
  return 0;
}
