#pragma once
// The points of one graded item: slot 0 the points possible, slots 1 to 15
// the deduction (0 or negative) for each error category. A deduction of 0
// switches its category off.
#include "primitives/Types.h"

class Archive;

class PointDistribution
{
public:
  static constexpr int Slots = 16;

  PointDistribution() = default;
  PointDistribution(const PointDistribution&) = default;
  PointDistribution& operator=(const PointDistribution&) = default;

  // The value of a slot; 0 for an index outside 0..15.
  double getPointsAndErrors(int index) const;
  // Stores a value in a slot (an index outside 0..15 is ignored). A positive
  // deduction is stored after a warning on the console.
  void setPointsAndErrors(int index, double value);
  // Copies the default row of an assessment type into all sixteen slots; a
  // type without defaults is reported and leaves the record unchanged.
  void setDefaultPointsAndErrors(int assessmentType);

private:
  // The archive routine lives with the archive (graph/NodeArchive.h).
  friend void serialize(Archive& archive, PointDistribution& points);

  double slots[Slots] = {};
};
