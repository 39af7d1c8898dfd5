// The whole analysis of a score by its analysis type, as a notation flow runs
// it (walk, chords, keys, part-writing checks, storing in the analysis
// tokens with their markings, note labels), over a corpus of four-part
// scores built from the chorale phrases: 40 scores of 8 to 256 sonorities,
// each starting with another phrase. Reported per type: the median time per
// score and the rate in sonorities per second over the corpus. The peer is
// the harmonic engine's run on the same score without storing anything
// (walk, chords, keys, checks), measured in the same run: whole / peer is
// what storing and labelling add. For instruction counts:
//   valgrind --tool=callgrind build/bench/bench_dispatch once
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "engraving/House.h"
#include "import/core/Music.h"
#include "tests/support/ScoreText.h"
#include "theory/dispatch/AnalysisDispatch.h"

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

std::vector<Score> makeCorpus()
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

double median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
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
  return {median(times), sonorities / total};
}
} // namespace

int main(int argc, char** argv)
{
  std::vector<Score> corpus = makeCorpus();
  const modern::House house;
  const norv::AnalysisSettings settings;
  long sonorities = 0;
  for (Score& score : corpus)
  {
    score.sonorities = norv::analyzeMusic(*score.music, norv::RomanAnalysis, house, settings, 0);
    sonorities += score.sonorities;
  }
  const int runs = argc > 1 && std::strcmp(argv[1], "once") == 0 ? 1 : 5;

  auto whole = [&](int type) {
    return measure(corpus, runs,
                   [&](Score& score) { return norv::analyzeMusic(*score.music, type, house, settings, 0); });
  };
  const Figures peer = measure(corpus, runs, [&](Score& score) {
    norv::AnalysisContext context(settings);
    context.run(*score.music, 0);
    return context.getNumSonorities();
  });
  const Figures roman = whole(norv::RomanAnalysis);

  std::printf("Four-part corpus: %d scores of 8 to 256 sonorities, %ld sonorities\n", int(corpus.size()),
              sonorities);
  std::printf("  peer, the engine's run without storing: median %8.3f ms per score, %9.0f sonorities/s\n",
              peer.medianSeconds * 1e3, peer.rate);
  std::printf("  Roman numerals, whole analysis:          median %8.3f ms per score, %9.0f sonorities/s, "
              "whole / peer %.2f\n",
              roman.medianSeconds * 1e3, roman.rate, roman.medianSeconds / peer.medianSeconds);
  const struct
  {
    int type;
    const char* name;
  } others[] = {{norv::ChordalAnalysis, "chord symbols"},
                {norv::IntervalAnalysis, "intervals"},
                {norv::BlankAnalysis, "blank"},
                {norv::NoteAnalysis, "notes"},
                {norv::ScaleDegreeAnalysis, "scale degrees"}};
  for (const auto& other : others)
  {
    const Figures f = whole(other.type);
    std::printf("  %-14s whole analysis:          median %8.3f ms per score, %9.0f sonorities/s, "
                "whole / peer %.2f\n",
                other.name, f.medianSeconds * 1e3, f.rate, f.medianSeconds / peer.medianSeconds);
  }
  return 0;
}
