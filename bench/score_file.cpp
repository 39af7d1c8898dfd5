// Saving and loading a score file of about 300k nodes (4 staves x 17,650
// instants: islands, a clef/key/meter at the start, a chord of two notes on
// each island, an analysis token under each instant, voice links), against
// zlib inflating the same archive body, measured in the same run. The peer is
// the floor of any load: every load inflates its body first. Best of several
// rounds of each.
#include "assessment/core/PointDistribution.h"
#include "graph/AnalysisToken.h"
#include "graph/NodeArchive.h"
#include "import/core/Music.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace graph;

void buildScore(menc::Music& music, int staves, int instants)
{
  music.scoreInfo.title = "Benchmark";
  std::vector<Island*> column(staves, nullptr), previousColumn(staves, nullptr);
  std::vector<ChordToken*> previousChord(staves, nullptr);
  for (int i = 0; i < instants; i++)
  {
    for (int s = 0; s < staves; s++)
    {
      auto* island = new Island;
      if (previousColumn[s])
        previousColumn[s]->connect(island, PartWiseLink, Forward);
      if (s > 0)
        column[s - 1]->connect(island, InstantWiseLink, Forward);
      if (i == 0)
      {
        auto* clef = new ClefToken;
        clef->clef = s < 2 ? 1 : 2;
        island->connect(clef, TokenLink, Forward);
        auto* key = new KeySignatureToken;
        key->key = 0x11;
        island->connect(key, TokenLink, Forward);
        auto* meter = new MeterToken;
        meter->meter = 8;
        island->connect(meter, TokenLink, Forward);
      }
      auto* chord = new ChordToken;
      chord->duration = prim::Rational<long>(1, 4);
      chord->beat = prim::Rational<long>(i % 4, 4);
      chord->instantDuration = chord->duration;
      chord->cachedVoiceID = s + 1;
      chord->staffIndexID = s + 1;
      chord->measure = i / 4 + 1;
      island->connect(chord, TokenLink, Forward);
      for (int n = 0; n < 2; n++)
      {
        auto* note = new NoteNode;
        note->raw.setWord(0x81000000u | prim::uint32((i + s + n) % 20) << 6);
        chord->connect(note, NoteLink, Forward);
      }
      if (previousChord[s])
        previousChord[s]->connect(chord, VoiceLink, Forward);
      previousChord[s] = chord;
      column[s] = island;
      if (s == 1)
      {
        auto* analysis = new AnalysisToken;
        analysis->automaticAnalysis.setText("I");
        analysis->automaticAnalysis.getPoints().setPointsAndErrors(0, 1.0);
        island->connect(analysis, TokenLink, Forward);
      }
    }
    if (i == 0)
      music.setTop(column[0]);
    previousColumn = column;
  }
  music.orderedVoicesPerStaff.add({});
  for (int s = 0; s < staves; s++)
    music.orderedVoicesPerStaff.add({s + 1});
}

template <class F>
double seconds(F&& f)
{
  const auto start = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}
} // namespace

int main()
{
  constexpr int rounds = 3;
  auto music = std::make_unique<menc::Music>();
  buildScore(*music, 4, 17650);
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  music->numberNodes(nodes, links);

  juce::MemoryBlock file;
  double save = 1e30, load = 1e30, inflate = 1e30;
  for (int r = 0; r < rounds; r++)
  {
    juce::MemoryOutputStream out;
    bool saved = false;
    save = std::min(save, seconds([&] {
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
  for (int r = 0; r < rounds; r++)
    inflate = std::min(inflate, seconds([&] {
                         bodySize = uLongf(body.size());
                         if (uncompress(body.data(), &bodySize, compressed, compressedSize) != Z_OK)
                           bodySize = 0;
                       }));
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
      load = std::min(load, seconds([&] { ok = archive.Load(*loaded); }));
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
