// Numbering and teardown of a score graph of 4 staves x 20,000 instants
// (islands, a chord of two notes on each, voice links between the chords of
// a staff: about 320k nodes), run on a thread with a 256 KB stack, against
// the same graph at half the size measured in the same run. The walks must
// not overflow the small stack, and their time must grow linearly: the
// 2x-size ratio should be about 2. Wall time on a loaded machine also grows
// with cache misses once the graph outgrows the caches; the instruction
// counts of valgrind --tool=callgrind are the repeatable measure of the work.
#include "bench/ScoreGrid.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using namespace graph;

struct Timings
{
  prim::int64 nodes = 0, links = 0;
  double numbering = 1e30, teardown = 1e30;
};

template <class F>
double seconds(F&& f)
{
  auto start = std::chrono::steady_clock::now();
  f();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Best of several rounds; each round builds a fresh graph, numbers it, then
// tears it down.
Timings measure(int instants, int rounds)
{
  Timings t;
  for (int r = 0; r < rounds; r++)
  {
    auto* g = new MusicGraph;
    bench::buildChordGrid(*g, 4, instants);
    prim::Array<Node*> nodes;
    prim::Array<Link*> links;
    t.numbering = std::min(t.numbering, seconds([&] { g->numberNodes(nodes, links); }));
    t.nodes = nodes.n();
    t.links = links.n();
    t.teardown = std::min(t.teardown, seconds([&] { delete g; }));
  }
  return t;
}

struct SmallStackRun : juce::Thread
{
  SmallStackRun() : juce::Thread("graph bench", 256 * 1024) {}
  void run() override
  {
    half = measure(10000, 5);
    full = measure(20000, 5);
  }
  Timings half, full;
};
} // namespace

int main()
{
  SmallStackRun bench;
  if (!bench.startThread() || !bench.waitForThreadToExit(-1))
  {
    std::printf("the benchmark thread did not run\n");
    return 1;
  }
  const Timings& h = bench.half;
  const Timings& f = bench.full;
  std::printf("graph of 4 x 20000 instants on a 256 KB stack: %lld nodes, %lld links\n",
              static_cast<long long>(f.nodes), static_cast<long long>(f.links));
  std::printf("numbering:  4 x 10000 %.2f ms  4 x 20000 %.2f ms  ratio %.2f (linear: about 2)\n", h.numbering * 1e3,
              f.numbering * 1e3, f.numbering / h.numbering);
  std::printf("teardown:   4 x 10000 %.2f ms  4 x 20000 %.2f ms  ratio %.2f (linear: about 2)\n", h.teardown * 1e3,
              f.teardown * 1e3, f.teardown / h.teardown);
  return 0;
}
