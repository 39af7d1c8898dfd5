// Links between nodes: making, following, removing, and what a node deletes
// when it is destroyed.
#include "GraphFixtures.h"

#include <gtest/gtest.h>

using namespace graph;
using fixtures::Counted;

namespace
{
std::vector<Link*> listOf(Node* node)
{
  std::vector<Link*> result;
  for (prim::int64 i = 0; i < node->getLinkCount(); i++)
    result.push_back(node->links[i]);
  return result;
}
} // namespace

TEST(NodeLinks, NextFollowsKindAndDirection)
{
  MusicGraph g;
  Island a, b, c;
  EXPECT_EQ(a.next(AnyLink, Forward), nullptr);

  c.connect(&a, TokenLink, Forward);      // c -> a: a is the target
  a.connect(&b, PartWiseLink, Forward);   // a -> b
  a.connect(&c, InstantWiseLink, Forward); // a -> c

  EXPECT_EQ(a.next(AnyLink, Forward), &b) << "the target of the first link a starts";
  EXPECT_EQ(a.next(AnyLink, Backward), &c) << "the source of the first link that enters a";
  EXPECT_EQ(a.next(InstantWiseLink, Forward), &c) << "only through a link of that kind";
  EXPECT_EQ(a.next(TokenLink, Forward), nullptr) << "an incoming link is not followed forward";
  EXPECT_EQ(b.next(PartWiseLink, Backward), &a);
  EXPECT_EQ(b.next(PartWiseLink, Forward), nullptr);
}

TEST(NodeLinks, ConnectAppendsToBothListsInOrder)
{
  Island a, b;
  a.connect(&b, PartWiseLink, Forward);
  a.connect(&b, TokenLink, Backward); // b -> a
  ASSERT_EQ(a.getLinkCount(), 2);
  ASSERT_EQ(b.getLinkCount(), 2);
  EXPECT_EQ(a.links[0], b.links[0]);
  EXPECT_EQ(a.links[1]->source, &b);
  EXPECT_EQ(a.links[1]->target, &a);
  EXPECT_EQ(a.indexOfLink(a.links[1]), 1);
  EXPECT_EQ(a.indexOfLink(nullptr), -1);
}

TEST(NodeLinks, DisconnectRemovesEveryLinkBetweenTheTwoOnly)
{
  Island a, b, c;
  a.connect(&b, PartWiseLink, Forward);
  a.connect(&c, PartWiseLink, Forward);
  b.connect(&a, TokenLink, Forward);
  a.connect(&b, NoteLink, Forward);
  a.disconnect(&b);
  EXPECT_EQ(b.getLinkCount(), 0);
  ASSERT_EQ(a.getLinkCount(), 1);
  EXPECT_EQ(a.links[0]->target, &c);
  EXPECT_EQ(c.getLinkCount(), 1);
}

TEST(NodeLinks, CopyOfALinkIsDetached)
{
  Island a, b;
  a.connect(&b, FloatLink, Forward);
  {
    Link copy = a.getLink(0);
    EXPECT_EQ(copy.kind, FloatLink);
    EXPECT_EQ(copy.source, &a);
    EXPECT_EQ(copy.target, &b);
    EXPECT_TRUE(copy.keep);
  }
  EXPECT_EQ(a.getLinkCount(), 1);
  EXPECT_EQ(b.getLinkCount(), 1);
}

// A self-link is listed twice in its node's list. A score file can put other
// links between the two entries; removing the link must take out both
// entries and nothing else.
TEST(NodeLinks, SelfLinkWithEntriesApartIsRemovedWhole)
{
  Island a, b;
  a.connect(&a, FloatLink, Forward);
  a.connect(&b, PartWiseLink, Forward);
  Link* self = a.links[0];
  Link* other = a.links[2];
  a.links = graph::LinkList(); // restore a file's order: self, other, self
  a.links.append(self);
  a.links.append(other);
  a.links.append(self);

  EXPECT_EQ(a.next(AnyLink, Forward), &b) << "a self-link is never followed";
  a.disconnect(&a);
  EXPECT_EQ(listOf(&a), std::vector<Link*>{other});
  EXPECT_EQ(listOf(&b), std::vector<Link*>{other});

  // The same through the destruction of the node.
  auto* c = new Island;
  c->connect(c, FloatLink, Forward);
  c->connect(&b, PartWiseLink, Forward);
  Link* selfC = c->links[0];
  Link* toB = c->links[2];
  c->links = graph::LinkList();
  c->links.append(selfC);
  c->links.append(toB);
  c->links.append(selfC);
  delete c;
  EXPECT_EQ(listOf(&b), std::vector<Link*>{other});
}

TEST(NodeLinks, OwnerDeletesTheNodesItOwns)
{
  const int before = Counted<NoteNode>::alive();
  auto* owner = new Token; // kind 1003 owns notes, floats and markings
  std::vector<Node*> owned = {new Counted<NoteNode>, new Counted<NoteNode>, new Counted<NoteNode>};
  for (Node* n : owned)
    owner->connect(n, NoteLink, Forward);
  EXPECT_EQ(Counted<NoteNode>::alive(), before + 3);
  delete owner;
  EXPECT_EQ(Counted<NoteNode>::alive(), before);
}

TEST(NodeLinks, NodeThatOwnsNothingOnlyUnlinks)
{
  Island left, right;
  auto* chord = new ChordToken; // kind 1005 owns nothing
  auto* note = new NoteNode;
  left.connect(chord, TokenLink, Forward);
  chord->connect(note, NoteLink, Forward);
  chord->connect(&right, PartWiseLink, Backward); // right -> chord
  delete chord;
  EXPECT_EQ(left.getLinkCount(), 0);
  EXPECT_EQ(right.getLinkCount(), 0);
  EXPECT_EQ(note->getLinkCount(), 0);
  delete note;
}

TEST(NodeLinks, NodeOwnedTwiceOverIsDeletedOnce)
{
  // A token owns a note and a float; the note owns the same float. Deleting
  // the note deletes the float, which the token must then not delete again.
  const int notesBefore = Counted<NoteNode>::alive();
  const int floatsBefore = Counted<Float>::alive();
  auto* token = new Token;
  auto* note = new Counted<NoteNode>;
  auto* loose = new Counted<Float>;
  token->connect(note, NoteLink, Forward);
  token->connect(loose, FloatLink, Forward);
  note->connect(loose, FloatLink, Forward);
  token->connect(loose, FloatLink, Forward); // and a second link to the same float
  delete token;
  EXPECT_EQ(Counted<NoteNode>::alive(), notesBefore);
  EXPECT_EQ(Counted<Float>::alive(), floatsBefore);
}

TEST(NodeLinks, OwnershipCycleInADamagedGraphDeletesEachNodeOnce)
{
  const int before = Counted<Float>::alive();
  auto* a = new Counted<Float>;
  auto* b = new Counted<Float>;
  a->connect(b, FloatLink, Forward);
  b->connect(a, FloatLink, Forward); // floats own floats: a cycle
  b->connect(new Counted<Float>, FloatLink, Forward);
  delete a; // deletes b, which deletes the third and leaves a to its own destructor
  EXPECT_EQ(Counted<Float>::alive(), before);
}

TEST(NodeLinks, KindNames)
{
  EXPECT_EQ(NodeKindToString(1000), "Island");
  EXPECT_EQ(NodeKindToString(1007), "KeySignatureToken");
  EXPECT_EQ(NodeKindToString(1014), "AnalysisToken");
  EXPECT_EQ(NodeKindToString(1015), "unknown node");
  EXPECT_EQ(NodeKindToString(7), "unknown node");
  EXPECT_EQ(LinkKindToString(2000), "PropertyLink");
  EXPECT_EQ(LinkKindToString(2008), "VoiceLink");
  EXPECT_EQ(LinkKindToString(2009), "unknown link");
}
