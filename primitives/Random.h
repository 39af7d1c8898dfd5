#pragma once
// prim::Random: a multiply-with-carry generator over five 32-bit words (four
// lags and the carry). It is small and fully determined by its seed, so a
// test or a harness that passes a seed sees the same sequence on every
// machine; it is not meant for anything that must be unpredictable.
#include "primitives/Types.h"

namespace prim
{
class Random
{
public:
  // Seeded from the high-resolution clock.
  Random();
  explicit Random(uint32 seedValue);

  // Fills the words from the value and discards the first 100 draws, which
  // still show the seed's shape.
  void seed(uint32 value);
  // A seed from the high-resolution clock, which differs between runs.
  void seedFromClock();

  uint32 next32();
  // The first draw in the high half, the second in the low half.
  uint64 next64();
  // A double in [1, 2), its 52 mantissa bits drawn.
  double nextUnit();
  // A whole number in [lo, hi) of the smaller and the larger of a and b;
  // a itself, without a draw, when a equals b.
  int64 between(int64 a, int64 b);

private:
  uint32 x[5] = {0, 0, 0, 0, 0}; // x[4] is the carry
};
} // namespace prim
