#pragma once
// A barline of an imported score: a barline code 1..14 (BarlineTypeToString).
#include "graph/ScoreData.h"

namespace menc
{
class BarlineData final : public ScoreData
{
public:
  // Keeps the low 16 bits of the kind.
  BarlineData(int kind, int part, int staff) noexcept : ScoreData(part, staff), kind(lowSixteenBits(kind)) {}

  ScoreData* clone() const override { return new BarlineData(*this); }
  // "<Barline type: final-double-barline part: 1 staff: 1>".
  prim::String toString() const override;
  short getKind() const noexcept { return kind; }

  short kind;
};
} // namespace menc
