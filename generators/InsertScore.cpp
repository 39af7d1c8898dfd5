#include "generators/InsertScore.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "import/MusicBuilder.h"
#include "score/Music.h"

NotationFlow* insertGeneratedScore(Globals&, Document& document, const menc::Score& score)
{
  auto music = std::make_unique<menc::Music>();
  menc::buildFromScore(*music, score);
  // The build takes the score's own beam style; exercises use the chorale one.
  music->beamStyle = 2;
  music->removeAnalysisTokens();
  document.addScoreAtCursor(std::move(music), true);
  FlowObject* active = document.getActiveNotationFlow();
  document.refresh(true);
  return dynamic_cast<NotationFlow*>(active);
}
