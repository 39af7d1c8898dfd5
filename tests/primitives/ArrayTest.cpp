/*
 * Checks prim::Array, a growable array whose blocks hold a power-of-two number of elements, along
 * with the helpers NextPowerOfTwo, Memory::Swap and Memory::CopyBlock. Reallocation is observed
 * from outside: by comparing the pointers that Resize returns and by element types that record
 * their own life. Tracked is declared relocatable and counts constructions, copies and
 * assignments, while SelfPointing keeps the default and breaks if its bytes are moved. Tracked's
 * counters are static, so a test using them must destroy its array before expecting zero.
 */
#include "primitives/Array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(NextPowerOfTwo, CapacityClasses)
{
  // The argument is the index: 3 gives 4, 5 to 8 give 8, 9 gives 16, and 0 stays 0.
  const std::int64_t expected[] = {0, 1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (std::int64_t n = 0; n < 10; ++n)
    EXPECT_EQ(prim::NextPowerOfTwo(n), expected[n]) << n;
  EXPECT_EQ(prim::NextPowerOfTwo(-7), -7);
  EXPECT_EQ(prim::NextPowerOfTwo(1025), 2048);
  EXPECT_EQ(prim::NextPowerOfTwo(std::int64_t(1) << 62), std::int64_t(1) << 62);
  // 2^62 is the largest power of two an int64 holds; one more would need 2^63, so the answer is 0.
  EXPECT_EQ(prim::NextPowerOfTwo((std::int64_t(1) << 62) + 1), 0);
  EXPECT_EQ(prim::NextPowerOfTwo(INT64_MAX), 0);
}

TEST(MemorySwap, ExchangesRangesLongerThanTheBuffer)
{
  std::vector<std::int32_t> a(700), b(700);
  for (int i = 0; i < 700; ++i)
  {
    a[i] = i;
    b[i] = -i;
  }
  prim::Memory::Swap(a.data(), b.data(), 700);
  for (int i = 0; i < 700; ++i)
  {
    ASSERT_EQ(a[i], -i);
    ASSERT_EQ(b[i], i);
  }
  prim::Memory::Swap(a.data(), a.data(), 700); // same range: nothing
  EXPECT_EQ(a[5], -5);
}

TEST(Array, ResizeKeepsTheBlockWithinACapacityClass)
{
  prim::Array<int> a;
  EXPECT_EQ(a.Resize(0), nullptr);
  int* block = a.Resize(5);
  for (int i = 0; i < 5; ++i)
    a[i] = 10 + i;
  // 5 and 8 both round up to 8, so the block, and pointers into it, stay valid.
  EXPECT_EQ(a.Resize(8), block);
  EXPECT_EQ(a.Resize(5), block);
  EXPECT_EQ(a.n(), 5);

  // 4 is a class of its own, so the first four elements must move to another block.
  int* smaller = a.Resize(4);
  EXPECT_NE(smaller, block);
  ASSERT_EQ(a.n(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a[i], 10 + i);
  EXPECT_EQ(a.fromEnd(0), 13);

  EXPECT_EQ(a.Resize(-3), nullptr);
  EXPECT_EQ(a.n(), 0);
  EXPECT_EQ(a.Resize(0), nullptr);
}

TEST(Array, AddAfterShrinkingWithinAClassReturnsTheOldSlot)
{
  prim::Array<std::int64_t> a;
  for (int i = 0; i < 6; ++i)
    a.Add() = i * 7;
  // The sixth Add stored 5 * 7 = 35 in slot 5. Five elements still need a block of 8, so that slot
  // is neither destroyed nor reset.
  a.Resize(5);
  EXPECT_EQ(a.Add(), 35);
  EXPECT_EQ(a.n(), 6);
}

TEST(Array, IndicesOutOfRangeNeverReachTheStorage)
{
  prim::Array<int> a;
  EXPECT_EQ(a[0], 0);
  a.fromEnd(0) = 99;
  EXPECT_EQ(a.n(), 0);

  for (int i = 0; i < 3; ++i)
    a.Add() = i + 1;
  // -1 and 3 lie just outside either end; the extremes would overflow a plain n - 1 - i in
  // fromEnd.
  for (std::int64_t bad : {std::int64_t(-1), std::int64_t(3), INT64_MIN, INT64_MAX})
  {
    // The write is accepted but must leave no trace: the next access out of range reads 0 again,
    // not 42.
    a[bad] = 42;
    EXPECT_EQ(a[bad], 0) << bad;
    EXPECT_EQ(a.fromEnd(bad), 0) << bad;
  }
  EXPECT_EQ(a[0] + a[1] + a[2], 6);
}

TEST(Array, CountsBeyondTheLargestClassLeaveTheArrayAsItWas)
{
  prim::Array<int> a;
  a.Add() = 5;
  int* block = a.Resize(1);
  // Here null means refusal and the old contents stay, whereas Resize(0) returns null for an array
  // that is now empty.
  EXPECT_EQ(a.Resize((std::int64_t(1) << 62) + 1), nullptr);
  EXPECT_EQ(a.n(), 1);
  EXPECT_EQ(a.Resize(1), block);
  EXPECT_EQ(a[0], 5);
}

// Counts the life events of every object, to show that growth neither copies
// nor assigns and that every object is destroyed exactly once.
struct Tracked
{
  // Both constructors raise live and the destructor lowers it, so it returns to 0 only when
  // constructions and destructions balance.
  static inline int live = 0, copies = 0, assignments = 0;
  int value = -1;
  Tracked() { ++live; }
  Tracked(const Tracked& o) : value(o.value)
  {
    ++live;
    ++copies;
  }
  Tracked& operator=(const Tracked& o)
  {
    value = o.value;
    ++assignments;
    return *this;
  }
  ~Tracked() { --live; }
};

// Holds a pointer into itself: moving its bytes would break it, so the array
// must exchange such elements with std::swap.
struct SelfPointing
{
  int value = 0;
  // The copy constructor doesn't list self, so this initialiser runs there too, and assignment
  // leaves self alone. Each object therefore points at its own value.
  int* self = &value;
  SelfPointing() = default;
  SelfPointing(const SelfPointing& o) : value(o.value) {}
  SelfPointing& operator=(const SelfPointing& o)
  {
    value = o.value;
    return *this;
  }
};
} // namespace

// Has to precede the first use of Array<Tracked>, and stand outside the unnamed namespace because
// it specialises a template of prim. Tracked qualifies since it holds one int and no address of
// itself.
template <>
struct prim::IsRelocatable<Tracked> : std::true_type
{
};

namespace
{
TEST(Array, GrowingMovesConstructedElementsByExchangingBytes)
{
  {
    prim::Array<Tracked> a;
    for (int i = 0; i < 1000; ++i)
      a.Add().value = i;
    EXPECT_EQ(Tracked::copies, 0);
    EXPECT_EQ(Tracked::assignments, 0);
    EXPECT_EQ(Tracked::live, 1024); // every slot of the block is a live object
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(a[i].value, i);
    // 3 rounds up to 4: three elements move, a fourth slot is constructed, and the block of 1024
    // is destroyed.
    a.Resize(3); // crosses classes downward
    EXPECT_EQ(Tracked::live, 4);
    EXPECT_EQ(a[2].value, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Array, TypesThatAreNotRelocatableAreSwappedInstead)
{
  prim::Array<SelfPointing> a;
  for (int i = 0; i < 100; ++i)
    a.Add().value = i;
  for (int i = 0; i < 100; ++i)
  {
    // After a bytewise move, self would still point into the block given up by the last growth.
    ASSERT_EQ(a[i].self, &a[i].value);
    ASSERT_EQ(*a[i].self, i);
  }

  prim::Array<std::string> s;
  for (int i = 0; i < 50; ++i)
    s.Add() = std::string(i, 'x'); // short strings point into themselves
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(s[i], std::string(i, 'x'));
}

TEST(Array, CopiesAreIndependent)
{
  prim::Array<std::string> a;
  a.Add() = "one";
  a.Add() = "two";
  prim::Array<std::string> b(a);
  b[0] = "changed";
  b.Add() = "three";
  EXPECT_EQ(a.n(), 2);
  EXPECT_EQ(a[0], "one");
  a = b;
  EXPECT_EQ(a.n(), 3);
  EXPECT_EQ(a[0], "changed");
  prim::Array<std::string> c(std::move(a));
  EXPECT_EQ(a.n(), 0);
  EXPECT_EQ(c.fromEnd(0), "three");

  prim::Array<double> d;
  d.Add() = 1.5;
  prim::Array<double> e;
  e = d;
  e[0] = 2.5;
  EXPECT_EQ(d[0], 1.5);
}
} // namespace

#include "primitives/String.h"

namespace
{
TEST(Array, StringsMoveByTheirBytes)
{
  static_assert(prim::IsRelocatable<prim::String>::value);
  prim::Array<prim::String> a;
  for (int i = 0; i < 300; ++i)
    a.Add() = prim::String(static_cast<prim::int64>(i));
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(a[i], prim::String(static_cast<prim::int64>(i)));
  // 300 elements sit in a block of 512, and 257 still need 512, so slot 257 keeps its "257".
  a.Resize(257);
  a.Add() << "more";
  EXPECT_EQ(a[257], "257more"); // a slot reused within its class keeps its text
  // Two elements get a block of 2; the Add that follows needs one of 4, whose slot 2 is newly
  // constructed.
  a.Resize(2);
  a.Add() << "more";
  EXPECT_EQ(a[2], "more"); // a new, smaller block starts with empty strings
}
} // namespace

namespace
{
TEST(MemoryCopyBlock, CopiesBytesAndIgnoresNullAndEmpty)
{
  char to[4] = {'a', 'b', 'c', 'd'};
  prim::Memory::CopyBlock(to, "xy", 2);
  EXPECT_EQ(std::string(to, 4), "xycd");
  // A null pointer on either side, or a count of zero or less, must leave the target as it was.
  prim::Memory::CopyBlock(to, nullptr, 2);
  prim::Memory::CopyBlock(nullptr, "xy", 2);
  prim::Memory::CopyBlock(to, "zz", 0);
  prim::Memory::CopyBlock(to, "zz", -1);
  EXPECT_EQ(std::string(to, 4), "xycd");
}
} // namespace
