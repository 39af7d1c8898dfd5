#include "primitives/Random.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>

namespace prim
{
Random::Random()
{
  seedFromClock();
}

Random::Random(uint32 seedValue)
{
  seed(seedValue);
}

void Random::seed(uint32 value)
{
  for (uint32& word : x)
  {
    value = value * 29943829u - 1u;
    word = value;
  }
  for (int i = 0; i < 100; ++i)
    next32();
}

void Random::seedFromClock()
{
  // The processor-time clock reads almost the same just after every start,
  // which would give every run the same sequence.
  seed(uint32(uint64(juce::Time::getHighResolutionTicks())));
}

uint32 Random::next32()
{
  const uint64 sum = uint64(2111111111u) * x[3] + uint64(1492u) * x[2] + uint64(1776u) * x[1] +
                     uint64(5115u) * x[0] + x[4];
  x[3] = x[2];
  x[2] = x[1];
  x[1] = x[0];
  x[4] = uint32(sum >> 32);
  x[0] = uint32(sum);
  return x[0];
}

uint64 Random::next64()
{
  const uint64 high = next32();
  return (high << 32) | next32();
}

double Random::nextUnit()
{
  const uint64 bits = 0x3FF0000000000000ull + (next64() >> 12);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int64 Random::between(int64 a, int64 b)
{
  if (a == b)
    return a;
  const int64 lo = a < b ? a : b;
  const int64 hi = a < b ? b : a;
  const double u = nextUnit();
  const double lod = double(lo), hid = double(hi);
  const double value = std::trunc(u * hid - u * lod - hid + 2 * lod);
  // Compared as doubles first: a value outside the 64-bit range cannot be
  // converted.
  if (!(value > lod))
    return lo;
  if (!(value < hid - 1))
    return hi - 1;
  const int64 result = int64(value);
  return result < lo ? lo : result > hi - 1 ? hi - 1 : result;
}
} // namespace prim
