// The random generator's sequence from a seed, its unit values and the
// whole numbers it draws between two bounds.
#include "primitives/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
TEST(Random, SeededSequenceIsTheRecurrences)
{
  prim::Random random(1);
  EXPECT_EQ(random.next32(), 3875979952u);
  EXPECT_EQ(random.next32(), 2372236342u);
  EXPECT_EQ(random.next32(), 82562659u);

  // Seeding again starts the same sequence; next64 joins two draws, high first.
  prim::Random again(7), pair(7);
  again.seed(1);
  pair.seed(1);
  const prim::uint64 high = again.next32(), low = again.next32();
  EXPECT_EQ(pair.next64(), (high << 32) | low);
}

TEST(Random, BetweenStaysInItsHalfOpenRange)
{
  prim::Random random(1);
  std::vector<prim::int64> draws;
  for (int i = 0; i < 8; ++i)
    draws.push_back(random.between(0, 5));
  EXPECT_EQ(draws, (std::vector<prim::int64>{4, 0, 3, 0, 1, 4, 3, 1}));

  // Equal bounds give the bound without a draw: the sequence does not move.
  prim::Random a(9), b(9);
  EXPECT_EQ(a.between(3, 3), 3);
  EXPECT_EQ(a.next32(), b.next32());

  // Bounds in either order, negative and extreme ones, never reach the upper.
  const prim::int64 max = std::numeric_limits<prim::int64>::max(), min = std::numeric_limits<prim::int64>::min();
  const std::pair<prim::int64, prim::int64> bounds[] = {{5, 0}, {-3, 2}, {0, 1}, {min, max}, {max - 1, max}};
  for (const auto& [x, y] : bounds)
    for (int i = 0; i < 200; ++i)
    {
      const prim::int64 v = random.between(x, y);
      EXPECT_GE(v, std::min(x, y)) << x << " " << y;
      EXPECT_LT(v, std::max(x, y)) << x << " " << y;
    }
}

TEST(Random, UnitValuesLieInOneToTwo)
{
  prim::Random random(12345);
  for (int i = 0; i < 1000; ++i)
  {
    const double u = random.nextUnit();
    ASSERT_GE(u, 1.0);
    ASSERT_LT(u, 2.0);
  }
}
} // namespace
