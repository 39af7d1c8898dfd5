// The harmonic engine's walk of a score into sonorities (records of every
// instant, held notes, metric stress, the vertical chord of each sonority),
// in sonorities per second, over four-part scores of 1,000, 10,000 and 100,000
// sonorities made from a corpus of short chorale phrases. The peer is the
// bare walk over the same score (the instant records collected and thrown
// away, no sonorities), measured in the same run. Growth is linear when the
// time per sonority stays the same from size to size (ratios about 1). Wall
// time also grows once the graph outgrows the caches; for the work itself,
// count instructions of one walk at a given size:
//   valgrind --tool=callgrind --toggle-collect="*walkIntoSonorities*"
//       build/bench/bench_sonorities 10000
// (The analysis that follows the walk has its own benchmark, bench_analysis.)
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "checker/GraphToSonorityParser.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"
#include "theory/GraphWalk.h"

#include <cstdio>
#include <cstdlib>

namespace
{
juce::String scoreText(int sonorities)
{
  return bench::repeatPhrases("4/4 key:0", bench::choralePhrases, sonorities);
}

class BareWalk : public menc::GraphToScoreDataHandler
{
public:
  using GraphToScoreDataHandler::GraphToScoreDataHandler;
  std::int64_t records = 0;
  void begin(const prim::String&, int, int, const juce::Array<prim::String>&) override {}
  void parseSonority(const prim::Rational<long>&, const prim::Rational<long>&,
                     const juce::Array<menc::ScoreData*>& list, graph::Island*) override
  {
    records += list.size();
  }
  void end() override {}
};

// The first step of a harmonic run: the context emptied and the score walked
// into its sonorities.
__attribute__((noinline)) void walkIntoSonorities(menc::Music& music, norv::AnalysisContext& context)
{
  context.reset();
  norv::GraphToSonorityParser parser(music, context);
  parser.walk();
}

struct Result
{
  int sonorities = 0;
  double engine = 0, bare = 0;
};

Result measure(int size, int runs)
{
  Result r;
  auto music = snvtest::scoreFromText(scoreText(size));
  norv::AnalysisContext context{norv::AnalysisSettings()};
  r.engine = bench::best(runs, [&] {
    walkIntoSonorities(*music, context);
    bench::sink = context.getNumSonorities();
  });
  r.sonorities = context.getNumSonorities();
  r.bare = bench::best(runs, [&] {
    BareWalk walk(*music);
    walk.walk();
    bench::sink = walk.records;
  });
  return r;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc > 1)
  {
    // One walk at the size given, for instruction counting.
    const Result r = measure(juce::jlimit(1, 1000000, std::atoi(argv[1])), 1);
    std::printf("%d sonorities: %.2f ms\n", r.sonorities, r.engine * 1e3);
    return 0;
  }
  const Result results[] = {measure(1000, 20), measure(10000, 5), measure(100000, 2)};
  const double base = results[0].engine / results[0].sonorities;
  for (const Result& r : results)
  {
    const double perSonority = r.engine / r.sonorities;
    std::printf("%6d sonorities: engine walk %9.0f sonorities/s (%.2f ms), bare walk %.2f ms, engine / bare %.2f, "
                "time per sonority / at 1000 %.2f\n",
                r.sonorities, r.sonorities / r.engine, r.engine * 1e3, r.bare * 1e3, r.engine / r.bare,
                perSonority / base);
  }
  return 0;
}
