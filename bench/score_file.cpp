// Saving and loading a score file of about 300k nodes (4 staves x 17,650
// instants: islands, a clef/key/meter at the start, a chord of two notes on
// each island, an analysis token under each instant, voice links), against
// zlib inflating the same archive body, measured in the same run. The peer is
// the floor of any load: every load inflates its body first. Best of several
// rounds of each.
#include "rubric/PointDistribution.h"
#include "bench/ScoreGrid.h"
#include "bench/Timing.h"
#include "graph/AnalysisToken.h"
#include "graph/NodeArchive.h"
#include "score/Music.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace graph;

// Beyond the chords of the grid: what a real score carries on them, the
// staff signs at the start and an analysis token under each instant.
void fillIsland(Island* island, ChordToken* chord, int staff, int instant)
{
  if (instant == 0)
  {
    auto* clef = new ClefToken;
    clef->clef = staff < 2 ? 1 : 2;
    island->connect(clef, TokenLink, Forward);
    auto* key = new KeySignatureToken;
    key->key = 0x11;
    island->connect(key, TokenLink, Forward);
    auto* meter = new MeterToken;
    meter->meter = 8;
    island->connect(meter, TokenLink, Forward);
  }
  chord->beat = prim::Rational<long>(instant % 4, 4);
  chord->instantDuration = chord->duration;
  chord->cachedVoiceID = staff + 1;
  chord->staffIndexID = staff + 1;
  chord->measure = instant / 4 + 1;
  prim::Array<NoteNode*> notes;
  chord->getNotes(notes);
  for (prim::count n = 0; n < notes.n(); n++)
    notes[n]->raw.setWord(0x81000000u | prim::uint32((instant + staff + int(n)) % 20) << 6);
  if (staff == 1)
  {
    auto* analysis = new AnalysisToken;
    analysis->automaticAnalysis.setText("I");
    analysis->automaticAnalysis.getPoints().setPointsAndErrors(0, 1.0);
    island->connect(analysis, TokenLink, Forward);
  }
}
} // namespace

int main()
{
  constexpr int rounds = 3;
  auto music = std::make_unique<menc::Music>();
  music->scoreInfo.title = "Benchmark";
  bench::buildChordGrid(*music, 4, 17650, fillIsland);
  music->orderedVoicesPerStaff.add({});
  for (int s = 1; s <= 4; s++)
    music->orderedVoicesPerStaff.add({s});
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  music->numberNodes(nodes, links);

  juce::MemoryBlock file;
  double save = 1e30, load = 1e30;
  for (int r = 0; r < rounds; r++)
  {
    juce::MemoryOutputStream out;
    bool saved = false;
    save = std::min(save, bench::best(1, [&] {
                      Archive archive(out);
                      saved = archive.Save(*music);
                    }));
    if (!saved)
    {
      std::printf("the score could not be saved\n");
      return 1;
    }
    file = out.getMemoryBlock();
  }

  // The body that every load inflates first, inflated alone.
  const auto* compressed = static_cast<const Bytef*>(file.getData()) + 20;
  const uLong compressedSize = uLong(file.getSize() - 20);
  std::vector<Bytef> body(std::size_t(compressedSize) * 64 + 1024);
  uLongf bodySize = 0;
  const double inflate = bench::best(rounds, [&] {
    bodySize = uLongf(body.size());
    if (uncompress(body.data(), &bodySize, compressed, compressedSize) != Z_OK)
      bodySize = 0;
  });
  if (bodySize == 0)
  {
    std::printf("the body did not inflate\n");
    return 1;
  }

  for (int r = 0; r < rounds; r++)
  {
    auto loaded = std::make_unique<menc::Music>();
    bool ok = false;
    {
      juce::MemoryInputStream in(file, false);
      Archive archive(in);
      load = std::min(load, bench::best(1, [&] { ok = archive.Load(*loaded); }));
    }
    if (!ok)
    {
      std::printf("the score did not load\n");
      return 1;
    }
  }

  std::printf("score of %lld nodes and %lld links: file %.1f MB, body %.1f MB\n", static_cast<long long>(nodes.n()),
              static_cast<long long>(links.n()), double(file.getSize()) / 1e6, double(bodySize) / 1e6);
  std::printf("save %.1f ms, load %.1f ms, zlib inflate of the body %.1f ms\n", save * 1e3, load * 1e3,
              inflate * 1e3);
  std::printf("ratio to inflate: save %.1f, load %.1f\n", save / inflate, load / inflate);
  return 0;
}
