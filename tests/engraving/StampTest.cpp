#include "engraving/Stamp.h"

#include <gtest/gtest.h>

namespace
{
struct CountedStamp : modern::Stamp
{
  static int& alive()
  {
    static int count = 0;
    return count;
  }
  CountedStamp() { ++alive(); }
  ~CountedStamp() override { --alive(); }
};
} // namespace

// A node holds the engraver's stamp through its typesetting slot; the
// engraver gets the stamp back by a test of its dynamic type, and the node
// frees it with itself.
TEST(Stamp, HeldInANodesTypesettingSlot)
{
  {
    graph::Island island;
    island.typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new CountedStamp);
    EXPECT_TRUE(island.hasTypesettingInfo());
    EXPECT_EQ(island.getTypesettingInfo()->index1, -1);
    prim::CountedPointer<modern::Stamp> stamp(island.typesettingInfo);
    ASSERT_TRUE(stamp.isValid());
    stamp.get()->index1 = 3;
    EXPECT_EQ(island.toString(), "Island:3,-1");

    graph::Island other;
    other.typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new graph::MusicNode::TypesettingInfo);
    EXPECT_FALSE(prim::CountedPointer<modern::Stamp>(other.typesettingInfo).isValid()) << "not a stamp";
  }
  EXPECT_EQ(CountedStamp::alive(), 0);
}
