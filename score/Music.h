#pragma once
// The score graph of a score file and of every notation flow: the island
// grid with its tokens, notes, marks and ties, the score header and the beam
// style.
#include "graph/Graph.h"
#include "score/ScoreInfo.h"

namespace menc
{
class Music : public graph::MusicGraph
{
public:
  ScoreInfo scoreInfo;
  prim::int32 beamStyle = 1; // 1 MusicXML, 2 Chorale, 3 Default

  Music() = default;

  // The score file's root: the header, the beam style, then the graph.
  void serialize(Archive& archive);

  // The vertical offset of a rest of a voice on a staff: 0 with one voice;
  // -4 and 4 with two; otherwise spread from -7 upwards over the staff's
  // voices in their order.
  int getRestPosition(int staff, int voice) const;

  // Deletes the analysis token of every instant: for each island of the top
  // staff, the first analysis token hanging from an island below it in its
  // column. The islands stay, so the analysis row is left empty.
  void removeAnalysisTokens();
};
} // namespace menc
