#pragma once
// Reads a generated score back through the project's own analysis: the
// score becomes a music graph, the analysis of the given type runs over it,
// and the entries it stored on the analysis tokens of the instants that hold
// notes come back in score order.
#include "analysis/AnalysisDispatch.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "import/MusicBuilder.h"
#include "import/Score.h"
#include "score/BarlineData.h"
#include "score/Music.h"
#include "tonal/TheoryLineEntry.h"
#include <map>
#include <vector>

namespace snvtest
{
inline std::vector<menc::TheoryLineEntry> readBack(const menc::Score& score, int analysisType)
{
  menc::Music music;
  if (!menc::buildFromScore(music, score))
    return {};
  const modern::House house;
  norv::analyzeMusic(music, analysisType, house, norv::AnalysisSettings(), 0);
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(music.getTop(), tokens);
  std::vector<menc::TheoryLineEntry> entries;
  for (prim::count i = 0; i < tokens.n(); ++i)
    if (tokens[i]->noteNodes.n() > 0)
      entries.push_back(tokens[i]->automaticAnalysis);
  return entries;
}

struct PlacedNote
{
  menc::Note note;
  int staff = 1;
  int clef = 0; // the clef in force on the note's staff
};

// The notes of a score's part per measure of the given length in whole
// notes: voice 1's notes of a measure, then voice 2's, each in record order,
// with the clef in force on their staff.
inline std::vector<std::vector<PlacedNote>> measureNotes(const menc::Score& score, double measureLength = 1.0)
{
  std::vector<std::vector<PlacedNote>> measures;
  std::map<std::pair<size_t, int>, int> clefs; // (measure, staff) -> clef set there
  const menc::Part* part = score.getPart(0);
  auto clefAt = [&clefs](size_t measure, int staff) {
    for (size_t m = measure + 1; m-- > 0;)
    {
      auto found = clefs.find({m, staff});
      if (found != clefs.end())
        return found->second;
    }
    return 0;
  };
  for (int v = 0; part != nullptr && v < part->getNumVoiceList(); ++v)
  {
    const menc::Voice* voice = part->getVoice(v);
    double time = 0;
    double onset = 0;
    for (int i = 0; i < voice->size(); ++i)
    {
      const menc::ScoreData* item = voice->getItem(i);
      if (const auto* clef = dynamic_cast<const menc::ClefData*>(item))
        clefs[{size_t(time / measureLength + 1e-9), clef->staff}] = clef->getType();
      const auto* note = dynamic_cast<const menc::NoteData*>(item);
      if (note == nullptr)
        continue;
      if (!note->isChordTone())
      {
        onset = time;
        time += note->getDuration().ToDouble();
      }
      if (note->getNote().isRest())
        continue;
      const size_t measure = size_t(onset / measureLength + 1e-9);
      if (measures.size() <= measure)
        measures.resize(measure + 1);
      measures[measure].push_back({note->getNote(), note->staff, clefAt(measure, note->staff)});
    }
  }
  return measures;
}
} // namespace snvtest
