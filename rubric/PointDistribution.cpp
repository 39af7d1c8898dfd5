/*
 * Keeps sixteen point values and can fill them from a built-in row chosen by assessment type. Both
 * accessors share one range test, so a bad index reads as 0 and writes nothing. Types that are
 * graded alike share a row, and a null row stands for a type without defaults.
 */
#include "rubric/PointDistribution.h"

#include "primitives/String.h"

namespace
{
// Default rows: points possible, then the deductions of slots 1 to 15.
constexpr double rowA[PointDistribution::Slots] = {1, -0.5, -0.5, -0.5, -1, -0.5, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Slots 0 to 8 equal those of rowA; the difference is the deductions in slots 9 to 15.
constexpr double rowB[PointDistribution::Slots] = {1, -0.5, -0.5, -0.5, -1, -0.5, -0.5, 0,
                                                   0, -1,   -0.5, -0.5, -1, -1,   -1,   -1};
constexpr double rowC[PointDistribution::Slots] = {1, -0.5, -0.5, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double rowD[PointDistribution::Slots] = {1, -0.5, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Each deduction here equals the whole point in slot 0, where rowD takes half of it.
constexpr double rowE[PointDistribution::Slots] = {1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const double* defaultRow(int assessmentType)
{
  switch (assessmentType)
  {
    case 0x111: return rowA;
    // Unlike the other groups, 0x111 does not share its row with its neighbours 0x112 and 0x113.
    case 0x112:
    case 0x113: return rowB;
    case 0x221:
    case 0x222: return rowC;
    case 0x231:
    case 0x232:
    case 0x351:
    case 0x352: return rowD;
    case 0x561:
    case 0x562:
    case 0x571:
    case 0x572:
    case 0x681:
    case 0x682: return rowE;
    default: return nullptr;
  }
}

bool inRange(int index) { return index >= 0 && index < PointDistribution::Slots; }
} // namespace

double PointDistribution::getPointsAndErrors(int index) const { return inRange(index) ? slots[index] : 0.0; }

void PointDistribution::setPointsAndErrors(int index, double value)
{
  if (!inRange(index))
    return;
  // Slot 0 is exempt because points possible are normally positive.
  if (index > 0 && value > 0)
    prim::console << "Warning: PointsAndErrors index " << index << " is being set to a positive value (" << value
                  << ")!\n";
  slots[index] = value;
}

void PointDistribution::setDefaultPointsAndErrors(int assessmentType)
{
  const double* row = defaultRow(assessmentType);
  if (!row)
  {
    prim::console << "PointDistribution::setDefaultPointsAndErrors(): no defaults for AssessmentType "
                  << assessmentType << "\n";
    return;
  }
  // Values set earlier are overwritten, so individual changes must come after the defaults.
  for (int i = 0; i < Slots; i++)
    slots[i] = row[i];
}
