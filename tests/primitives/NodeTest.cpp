#include "primitives/Node.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
std::set<std::string> destroyedLabels;

// Nodes of kind 1 own the nodes of kind 2 their links lead to.
struct Owner : prim::Node
{
  explicit Owner(prim::int32 kind, const char* name = "") : Node(kind) { label = name; }
  ~Owner() override
  {
    deleteOwnedNodes();
    destroyedLabels.insert(label.utf8());
  }
  bool ownsNodeOfKind(prim::int32 kind, prim::int32 otherKind) const override { return kind == 1 && otherKind == 2; }
};

class NodeTest : public ::testing::Test
{
protected:
  void SetUp() override { destroyedLabels.clear(); }
};

TEST_F(NodeTest, ConnectListsTheLinkAtBothEndsAndFollowRespectsDirection)
{
  prim::Node a(1), b(2), c(3);
  prim::Link* ab = a.connect(&b, 2001, 1);  // a -> b
  prim::Link* ca = a.connect(&c, 2002, -1); // c -> a
  EXPECT_EQ(a.connect(nullptr, 2001, 1), nullptr);
  ASSERT_EQ(a.links.size(), 2);
  EXPECT_EQ(b.links[0], ab);
  EXPECT_EQ(c.links[0], ca);
  EXPECT_EQ(ca->source, &c);
  EXPECT_EQ(a.indexOf(ca), 1);
  EXPECT_EQ(b.indexOf(ca), -1);

  EXPECT_EQ(a.follow(ab, 2001, 1), &b);
  EXPECT_EQ(a.follow(ab, 100, 1), &b);
  EXPECT_EQ(a.follow(ab, 2002, 1), nullptr);
  EXPECT_EQ(b.follow(ab, 100, 1), nullptr); // b is the target
  EXPECT_EQ(b.follow(ab, 100, -1), &a);
  EXPECT_EQ(a.follow(nullptr, 100, 1), nullptr);

  EXPECT_EQ(a.next(100, 1), &b);
  EXPECT_EQ(a.next(100, -1), &c); // the first link that a does not start
  EXPECT_EQ(a.next(2002, 1), nullptr);
}

TEST_F(NodeTest, DisconnectRemovesLinksInBothDirectionsFromBothLists)
{
  prim::Node a(1), b(2), c(3);
  a.connect(&b, 2001, 1);
  a.connect(&c, 2001, 1);
  b.connect(&a, 2003, 1);
  a.connect(&a, 2004, 1); // a link from a to itself is listed twice
  a.disconnect(&b);
  EXPECT_EQ(a.links.size(), 3);
  EXPECT_EQ(b.links.size(), 0);
  EXPECT_EQ(a.next(100, 1), &c);
  a.disconnect(&a);
  EXPECT_EQ(a.links.size(), 1);
  EXPECT_EQ(c.links.size(), 1);
}

TEST_F(NodeTest, AKeptCopyOfALinkLeavesTheListsAlone)
{
  prim::Node a(1), b(2);
  prim::Link* link = a.connect(&b, 2001, 1);
  {
    prim::Link copy(*link);
    EXPECT_TRUE(copy.keep);
    EXPECT_EQ(copy.target, &b);
  }
  EXPECT_EQ(a.links.size(), 1);
  delete link; // an original takes itself off both lists
  EXPECT_EQ(a.links.size(), 0);
  EXPECT_EQ(b.links.size(), 0);
}

TEST_F(NodeTest, DestroyingAnOwnerDeletesTheNodesItOwns)
{
  prim::Node outsider(3);
  {
    Owner owner(1, "owner");
    for (const char* name : {"x", "y", "z"})
      owner.connect(new Owner(2, name), 2001, 1);
    owner.connect(&outsider, 2001, 1); // not owned: kind 3
    Owner* incoming = new Owner(2, "incoming");
    owner.connect(incoming, 2001, -1); // not owned: owner is its target
    EXPECT_EQ(owner.links.size(), 5);
    destroyedLabels.clear();
    delete incoming;
  }
  EXPECT_EQ(destroyedLabels, (std::set<std::string>{"incoming", "owner", "x", "y", "z"}));
  EXPECT_EQ(outsider.links.size(), 0);
}

TEST_F(NodeTest, APlainNodeOwnsNothingAndAnOwnershipCycleEnds)
{
  Owner* kept = new Owner(2, "kept");
  {
    prim::Node plain(1);
    plain.connect(kept, 2001, 1);
  }
  EXPECT_TRUE(destroyedLabels.empty());
  EXPECT_EQ(kept->links.size(), 0);
  delete kept;
  destroyedLabels.clear();

  // Kind 1 owns kind 2 and the two point at each other through owned links.
  struct Mutual : Owner
  {
    using Owner::Owner;
    bool ownsNodeOfKind(prim::int32, prim::int32) const override { return true; }
    ~Mutual() override { deleteOwnedNodes(); }
  };
  Mutual* first = new Mutual(1, "first");
  Mutual* second = new Mutual(2, "second");
  first->connect(second, 2001, 1);
  second->connect(first, 2001, 1);
  delete first;
  EXPECT_EQ(destroyedLabels, (std::set<std::string>{"first", "second"}));
}

TEST_F(NodeTest, PrinterWritesBlocksAndTheOwnershipWalk)
{
  Owner top(1, "T");
  Owner* child = new Owner(2, "C");
  top.connect(child, 2001, 1);
  prim::Node other(3);
  other.label = "O";
  top.connect(&other, 2005, -1);
  prim::Graph graph(&top);

  testing::internal::CaptureStdout();
  prim::console.Line("x"); // from here on every block starts on a new line
  graph.Print(&top);
  graph.PrintNode(child);
  std::string out = testing::internal::GetCapturedStdout();
  if (out.rfind("\n", 0) == 0) // a line break is due when other tests printed first
    out.erase(0, 1);
  EXPECT_EQ(out, "x\n"
                 "TOP Node T: 1: T\n"
                 "  2001 T->C\n"
                 "  2005 O->T*\n"
                 "\n1, 2\n"
                 "Node C: 2\n"
                 "  2001 T->C*\n"
                 "\n"
                 "Node C: 2\n"
                 "  2001 T->C*\n");
}
} // namespace
