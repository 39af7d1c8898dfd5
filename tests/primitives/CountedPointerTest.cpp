#include "primitives/Array.h"
#include "primitives/CountedPointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// A small hierarchy in the shape of typesetting information and the stamps
// derived from it: a polymorphic base and two unrelated derived classes.
std::vector<int> destroyed;

struct Info
{
  int id;
  explicit Info(int id = 0) : id(id) {}
  virtual ~Info() { destroyed.push_back(id); }
};
struct Stamp : Info
{
  using Info::Info;
  prim::CountedPointer<Info> child;
};
struct OtherInfo : Info
{
  using Info::Info;
};

class CountedPointerTest : public ::testing::Test
{
protected:
  void SetUp() override { destroyed.clear(); }
};

TEST_F(CountedPointerTest, LastOwnerDestroysTheObject)
{
  {
    prim::CountedPointer<Info> p(new Info(1));
    {
      prim::CountedPointer<Info> q(p);
      prim::CountedPointer<Info> r;
      r = q;
      EXPECT_EQ(r.get(), p.get());
    }
    EXPECT_TRUE(destroyed.empty());
    EXPECT_TRUE(p.isValid());
  }
  EXPECT_EQ(destroyed, std::vector<int>{1});

  prim::CountedPointer<Info> none;
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_FALSE(none.isValid());
  prim::CountedPointer<Info> fromNull(static_cast<Info*>(nullptr));
  EXPECT_FALSE(fromNull.isValid());
}

TEST_F(CountedPointerTest, ConvertsByTheDynamicTypeAndSharesTheBlock)
{
  prim::CountedPointer<Stamp> stamp;
  {
    prim::CountedPointer<Info> info(new Stamp(2));
    stamp = prim::CountedPointer<Stamp>(info);
    ASSERT_TRUE(stamp.isValid());
    EXPECT_EQ(stamp.get()->id, 2);
    EXPECT_EQ(static_cast<Info*>(stamp.get()), info.get());

    prim::CountedPointer<Info> other(new OtherInfo(3));
    prim::CountedPointer<Stamp> notAStamp(other);
    EXPECT_FALSE(notAStamp.isValid());
    prim::CountedPointer<Stamp> fromNothing{prim::CountedPointer<Info>()};
    EXPECT_FALSE(fromNothing.isValid());
  }
  // the base pointer is gone; the stamp pointer still owns the object
  EXPECT_EQ(destroyed, std::vector<int>{3});
  stamp = prim::CountedPointer<Stamp>();
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2}));
}

TEST_F(CountedPointerTest, AssignmentOfTheSameObjectChangesNothing)
{
  prim::CountedPointer<Info> p(new Info(4));
  prim::CountedPointer<Info> q(p);
  p = q;
  p = p;
  q = prim::CountedPointer<Info>();
  EXPECT_TRUE(destroyed.empty());
  p = prim::CountedPointer<Info>(new Info(5)); // p was the last owner of 4
  EXPECT_EQ(destroyed, std::vector<int>{4});
  p = prim::CountedPointer<Info>();
  EXPECT_EQ(destroyed, (std::vector<int>{4, 5}));
}

TEST_F(CountedPointerTest, AssigningAnObjectOwnedByTheOldOneIsSafe)
{
  prim::CountedPointer<Info> p(new Stamp(6));
  static_cast<Stamp*>(p.get())->child = prim::CountedPointer<Info>(new Stamp(7));
  p = static_cast<Stamp*>(p.get())->child; // p is the last owner of the object that owns the new one
  EXPECT_EQ(destroyed, std::vector<int>{6});
  ASSERT_TRUE(p.isValid());
  EXPECT_EQ(p.get()->id, 7);
}

TEST_F(CountedPointerTest, ArraysAreDestroyedLastToFirstAsTheirOwnType)
{
  Stamp* stamps = new Stamp[3];
  for (int i = 0; i < 3; ++i)
    stamps[i].id = 10 + i;
  {
    prim::CountedPointer<Info> p(stamps, true);
    prim::CountedPointer<Stamp> q(p);
    EXPECT_EQ(q.get(), stamps);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{12, 11, 10}));
}

TEST_F(CountedPointerTest, ArraysOfPointersMoveWithoutTouchingTheCounts)
{
  {
    prim::Array<prim::CountedPointer<Info>> pointers;
    for (int i = 0; i < 100; ++i)
      pointers.Add() = prim::CountedPointer<Info>(new Info(i));
    EXPECT_TRUE(destroyed.empty());
    pointers.Resize(50); // 50..99 are destroyed with the old block
    EXPECT_EQ(destroyed.size(), 50u);
    pointers.Resize(1);
    EXPECT_EQ(destroyed.size(), 99u);
    EXPECT_EQ(pointers[0].get()->id, 0);
  }
  EXPECT_EQ(destroyed.size(), 100u);
}
} // namespace

// An object made together with its count lives and dies as one handed over
// from new: shared, converted, destroyed once by its last owner, also when
// that owner is a pointer to the base; a constructor that throws leaves
// nothing behind (the sanitizer pass checks the memory).
TEST_F(CountedPointerTest, AnObjectMadeWithItsCountIsOwnedAsOneHandedOver)
{
  {
    prim::CountedPointer<Info> base;
    {
      auto made = prim::CountedPointer<Stamp>::make(3);
      ASSERT_TRUE(made.isValid());
      EXPECT_EQ(made.get()->id, 3);
      made.get()->child = prim::CountedPointer<Info>::make(4);
      base = prim::CountedPointer<Info>(made);
      EXPECT_EQ(base.get(), made.get());
      prim::CountedPointer<Stamp> back(base);
      EXPECT_EQ(back.get(), made.get());
      prim::CountedPointer<OtherInfo> other(base);
      EXPECT_FALSE(other.isValid());
    }
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(base.get()->id, 3);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{4, 3}));

  struct Throws
  {
    prim::Array<int> held;
    Throws()
    {
      held.Add() = 1;
      throw 7;
    }
  };
  EXPECT_THROW(prim::CountedPointer<Throws>::make(), int);
}

// The count stands before the object at a distance that depends on the
// object's kind: a polymorphic object's fields start a cache line, with its
// type and count on the line before; any other object starts the line with
// its count. Whichever pointer lets go last frees the memory from its start
// (a wrong start fails in the allocator or the sanitizer pass).
TEST_F(CountedPointerTest, AnObjectMadeWithItsCountIsFreedWhereverTheCountStands)
{
  struct Plain
  {
    std::int64_t value;
  };
  struct alignas(16) Wide : Info
  {
    double pair[2] = {1, 2};
    using Info::Info;
  };
  auto lineOffset = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64; };
  {
    auto plain = prim::CountedPointer<Plain>::make(Plain{5});
    prim::CountedPointer<Plain> other(plain);
    plain = prim::CountedPointer<Plain>();
    ASSERT_TRUE(other.isValid());
    EXPECT_EQ(other.get()->value, 5);
    EXPECT_EQ(lineOffset(other.get()), 32u); // after the count, on its line
  }
  {
    prim::CountedPointer<Info> base;
    {
      auto made = prim::CountedPointer<Stamp>::make(8);
      EXPECT_EQ(lineOffset(made.get()), 64u - sizeof(void*)); // the fields start the next line
      base = prim::CountedPointer<Info>(made);
    }
    ASSERT_TRUE(base.isValid());
    EXPECT_EQ(base.get()->id, 8);
    auto wide = prim::CountedPointer<Wide>::make(9);
    EXPECT_EQ(lineOffset(wide.get()) % alignof(Wide), 0u);
    EXPECT_EQ(wide.get()->pair[1], 2.0);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{9, 8}));
}
