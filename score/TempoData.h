#pragma once
// A tempo mark of an imported score: beats per minute and the words that came
// with it.
#include "graph/ScoreData.h"

namespace menc
{
class TempoData final : public ScoreData
{
public:
  TempoData(const prim::String& marking, int part, int staff, double tempo)
      : ScoreData(part, staff), tempo(tempo), marking(marking)
  {
  }

  ScoreData* clone() const override { return new TempoData(*this); }
  // "<Tempo type: 96.0 marking: 'Allegro' part: 1 staff: 1>": the tempo with
  // one decimal place.
  prim::String toString() const override;

  double tempo;
  prim::String marking;
};
} // namespace menc
