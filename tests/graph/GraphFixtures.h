#pragma once
// Small score graphs for the graph tests, built the way the score import
// builds them: an island grid, chord tokens hung from islands, notes from
// chords, ties between notes of consecutive chords.
#include "graph/AnalysisToken.h"
#include "graph/Graph.h"
#include "graph/MusicNode.h"

#include <vector>

namespace fixtures
{
// A node class that counts its live instances, to check that a teardown
// frees every node exactly once.
template <class T>
struct Counted : T
{
  static int& alive()
  {
    static int count = 0;
    return count;
  }
  Counted() { ++alive(); }
  ~Counted() override { --alive(); }
};

inline int aliveNodes()
{
  return Counted<graph::Island>::alive() + Counted<graph::ChordToken>::alive() +
         Counted<graph::NoteNode>::alive() + Counted<graph::TieSpan>::alive() +
         Counted<graph::AnalysisToken>::alive() + Counted<graph::ArticulationMarking>::alive();
}

// rows[staff][instant]; the graph's top is rows[0][0].
inline std::vector<std::vector<graph::Island*>> makeGrid(graph::Graph& g, int staves, int instants)
{
  std::vector<std::vector<graph::Island*>> rows(staves);
  for (int s = 0; s < staves; s++)
    for (int i = 0; i < instants; i++)
    {
      graph::Island* island = new Counted<graph::Island>;
      island->label = prim::String("i") + prim::String(s) + prim::String(i);
      rows[s].push_back(island);
      if (i > 0)
        rows[s][i - 1]->connect(island, graph::PartWiseLink, graph::Forward);
      if (s > 0)
        rows[s - 1][i]->connect(island, graph::InstantWiseLink, graph::Forward);
    }
  g.setTop(rows[0][0]);
  return rows;
}

inline graph::ChordToken* addChord(graph::Island* island, prim::Rational<long> duration, int notes = 1)
{
  auto* chord = new Counted<graph::ChordToken>;
  chord->duration = duration;
  island->connect(chord, graph::TokenLink, graph::Forward);
  for (int n = 0; n < notes; n++)
    chord->connect(new Counted<graph::NoteNode>, graph::NoteLink, graph::Forward);
  return chord;
}

inline graph::NoteNode* firstNote(graph::ChordToken* chord)
{
  graph::NoteNode* note = nullptr;
  graph::Node::findLinked(chord, note, graph::NoteLink, graph::Forward);
  return note;
}

// Ties the first notes of two chords, the earlier chord first.
inline graph::TieSpan* tie(graph::ChordToken* earlier, graph::ChordToken* later)
{
  auto* span = new Counted<graph::TieSpan>;
  firstNote(earlier)->connect(span, graph::FloatLink, graph::Forward);
  firstNote(later)->connect(span, graph::FloatLink, graph::Forward);
  earlier->connect(later, graph::ContinuityLink, graph::Forward);
  return span;
}

inline graph::AnalysisToken* addAnalysisToken(graph::Island* island)
{
  auto* token = new Counted<graph::AnalysisToken>;
  island->connect(token, graph::TokenLink, graph::Forward);
  return token;
}
} // namespace fixtures
