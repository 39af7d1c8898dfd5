#pragma once
// The letter-grade bounds of a document: entry 0 is the weight of the whole
// document, entries 1 to 12 the lowest percentage of each letter grade from
// A+ to D- (below entry 12 is F).

struct GradeDistribution
{
  static constexpr int size = 13;
  double values[size] = {1, 97, 93, 90, 87, 83, 80, 77, 73, 70, 67, 63, 60};

  double& operator[](int i) { return values[i]; }
  double operator[](int i) const { return values[i]; }
  bool operator==(const GradeDistribution& other) const
  {
    for (int i = 0; i < size; ++i)
      if (values[i] != other.values[i])
        return false;
    return true;
  }
};

// The value at an index; an index outside 0 to 12 is ignored.
inline void setGradeDistributionValue(GradeDistribution& distribution, int index, double value)
{
  if (index >= 0 && index < GradeDistribution::size)
    distribution[index] = value;
}

// The value at an index; 0 for an index outside 0 to 12.
inline double getGradeDistributionValue(const GradeDistribution& distribution, int index)
{
  return index >= 0 && index < GradeDistribution::size ? distribution[index] : 0.0;
}
