#pragma once
// The score graph the graph benchmarks build: staves x instants islands joined
// as the score import joins them, a chord of two notes on each island and
// voice links between the chords of a staff. The callback, when given, adds
// to each island and its chord as they are made.
#include "graph/Graph.h"
#include "graph/MusicNode.h"

#include <vector>

namespace bench
{
inline void buildChordGrid(graph::MusicGraph& g, int staves, int instants,
                           void (*each)(graph::Island*, graph::ChordToken*, int staff, int instant) = nullptr)
{
  using namespace graph;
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
      auto* chord = new ChordToken;
      chord->duration = prim::Rational<long>(1, 4);
      island->connect(chord, TokenLink, Forward);
      chord->connect(new NoteNode, NoteLink, Forward);
      chord->connect(new NoteNode, NoteLink, Forward);
      if (previousChord[s])
        previousChord[s]->connect(chord, VoiceLink, Forward);
      previousChord[s] = chord;
      column[s] = island;
      if (each)
        each(island, chord, s, i);
    }
    if (i == 0)
      g.setTop(column[0]);
    previousColumn = column;
  }
}
} // namespace bench
