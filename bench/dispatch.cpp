// The whole analysis of a score by its analysis type, as a notation flow runs
// it (walk, chords, keys, part-writing checks, storing in the analysis
// tokens with their markings, note labels), over two corpora of four-part
// scores: the four-part scores of the example archive (chorales and
// exercises, as imported), and 40 scores of 8 to 256 sonorities built from
// the chorale phrases, each starting with another phrase. Reported per
// type: the median time per score and the rate in sonorities per second over
// the corpus. The peer is the harmonic engine's run on the same score
// without storing anything (walk, chords, keys, checks), measured in the
// same run: whole / peer is what storing and labelling add. For instruction
// counts:
//   valgrind --tool=callgrind build/bench/bench_dispatch once
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "engraving/House.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"
#include "analysis/AnalysisDispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
struct Score
{
  std::unique_ptr<menc::Music> music;
  int sonorities = 0;
};

std::vector<Score> exampleCorpus()
{
  std::vector<Score> corpus;
  const auto archive = menc::openExampleScoreArchive();
  for (const juce::String& name : archive->getEntryNames())
  {
    if (!name.endsWith(".mgf") || !(name.startsWith("tulm/") || name.startsWith("exercises/")))
      continue;
    Score score;
    score.music = menc::loadLibraryScore(*archive, prim::String(name));
    if (score.music != nullptr)
      corpus.push_back(std::move(score));
  }
  return corpus;
}

std::vector<Score> phraseCorpus()
{
  std::vector<Score> corpus;
  const int phrases = int(std::size(bench::choralePhrases));
  for (int i = 0; i < 40; ++i)
  {
    juce::StringArray rotated;
    for (int p = 0; p < phrases; ++p)
      rotated.add(bench::choralePhrases[(i + p) % phrases]);
    Score score;
    score.music = snvtest::scoreFromText(bench::repeatPhrases("4/4 key:0 analysis", rotated, 8 << (i % 6)));
    corpus.push_back(std::move(score));
  }
  return corpus;
}

struct Figures
{
  double medianSeconds = 0;
  double rate = 0; // sonorities per second over the corpus
};

// Best of the runs for each score; the first run of the whole analysis also
// makes the analysis tokens, later runs reuse them as a re-analysis does.
template <class F>
Figures measure(std::vector<Score>& corpus, int runs, F&& analyse)
{
  std::vector<double> times;
  double total = 0;
  long sonorities = 0;
  for (Score& score : corpus)
  {
    const double t = bench::best(runs, [&] { bench::sink = analyse(score); });
    times.push_back(t);
    total += t;
    sonorities += score.sonorities;
  }
  return {bench::median(times), sonorities / total};
}

void report(const char* name, std::vector<Score> corpus, int runs)
{
  const modern::House house;
  const norv::AnalysisSettings settings;
  long sonorities = 0;
  int smallest = 0, largest = 0;
  for (Score& score : corpus)
  {
    score.sonorities = norv::analyzeMusic(*score.music, norv::RomanAnalysis, house, settings, 0);
    sonorities += score.sonorities;
    smallest = smallest == 0 ? score.sonorities : std::min(smallest, score.sonorities);
    largest = std::max(largest, score.sonorities);
  }
  if (corpus.empty())
    return;

  auto whole = [&](int type) {
    return measure(corpus, runs,
                   [&](Score& score) { return norv::analyzeMusic(*score.music, type, house, settings, 0); });
  };
  const Figures peer = measure(corpus, runs, [&](Score& score) {
    norv::AnalysisContext context(settings);
    context.run(*score.music, 0);
    return context.getNumSonorities();
  });

  std::printf("%s: %d scores of %d to %d sonorities, %ld sonorities\n", name, int(corpus.size()), smallest, largest,
              sonorities);
  std::printf("  peer, the engine's run without storing: median %8.3f ms per score, %9.0f sonorities/s\n",
              peer.medianSeconds * 1e3, peer.rate);
  const struct
  {
    int type;
    const char* name;
  } types[] = {{norv::RomanAnalysis, "Roman numerals"}, {norv::ChordalAnalysis, "chord symbols"},
               {norv::IntervalAnalysis, "intervals"},    {norv::BlankAnalysis, "blank"},
               {norv::NoteAnalysis, "notes"},            {norv::ScaleDegreeAnalysis, "scale degrees"}};
  for (const auto& type : types)
  {
    const Figures f = whole(type.type);
    std::printf("  %-15s whole analysis:        median %8.3f ms per score, %9.0f sonorities/s, whole / peer %.2f\n",
                type.name, f.medianSeconds * 1e3, f.rate, f.medianSeconds / peer.medianSeconds);
  }
}
} // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 && std::strcmp(argv[1], "once") == 0 ? 1 : 5;
  report("Example four-part scores", exampleCorpus(), runs);
  report("Chorale-phrase scores", phraseCorpus(), runs);
  return 0;
}
