// The graph store: numbering, teardown, clearing the grid, printing.
#include "GraphFixtures.h"
#include "graph/MarkupToken.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>
#include <random>
#include <set>

using namespace graph;
using namespace fixtures;

namespace
{
// The numbering walk written plainly as recursion, with its own marks, to
// hold the store's walk to the same order.
struct ReferenceWalk
{
  std::vector<Node*> nodes;
  std::vector<Link*> links;
  std::set<Node*> seenNodes;
  std::set<Link*> seenLinks;
  prim::int64 limit;

  void walk(Node* s, prim::int64 depth)
  {
    if (seenNodes.insert(s).second)
      nodes.push_back(s);
    for (prim::int64 i = 0; i < s->getLinkCount(); i++)
    {
      Link* link = s->links[i];
      if (!seenLinks.insert(link).second)
        continue;
      links.push_back(link);
      if (link->source == link->target || (limit >= 0 && limit < depth + 1))
        continue;
      if (link->source != s)
        walk(link->source, depth + 1);
      if (link->target != s)
        walk(link->target, depth + 1);
    }
  }
};

template <class T>
std::vector<T*> toVector(prim::Array<T*>& array)
{
  return std::vector<T*>(array.begin(), array.end());
}
} // namespace

TEST(GraphStore, EmptyGraphNumbersNothing)
{
  MusicGraph g;
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  nodes.Add() = nullptr;
  g.numberNodes(nodes, links);
  EXPECT_EQ(nodes.n(), 0);
  EXPECT_EQ(links.n(), 0);
  EXPECT_EQ(g.getTop(), nullptr);
}

TEST(GraphStore, NumbersInWalkOrderAndResetsMarks)
{
  MusicGraph g;
  auto rows = makeGrid(g, 1, 2);
  auto* outside = new Island; // reachable only backward from the top
  outside->connect(rows[0][0], TokenLink, Forward);
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  g.numberNodes(nodes, links);
  ASSERT_EQ(nodes.n(), 3);
  EXPECT_EQ(nodes[0], rows[0][0]);
  EXPECT_EQ(nodes[1], rows[0][1]);
  EXPECT_EQ(nodes[2], outside);
  ASSERT_EQ(links.n(), 2);
  EXPECT_EQ(links[0]->kind, PartWiseLink);
  for (Node* n : nodes)
    EXPECT_EQ(n->id, -1);
  for (Link* l : links)
    EXPECT_EQ(l->index, -1);
}

// The walk keeps its own stack; its order must stay that of the recursive
// walk on any graph, self-links, duplicate links and depth limits included.
TEST(GraphStore, NumberingOrderMatchesTheRecursiveWalk)
{
  std::mt19937 random(7);
  for (int round = 0; round < 20; round++)
  {
    MusicGraph g;
    std::vector<Node*> all;
    for (int i = 0; i < 60; i++)
      all.push_back(new Island);
    g.setTop(all[0]);
    std::uniform_int_distribution<int> pick(0, 59), kind(2000, 2008), way(0, 1);
    for (int i = 0; i < 150; i++)
      all[pick(random)]->connect(all[pick(random)], kind(random), way(random) ? Forward : Backward);
    for (prim::int64 limit : {-1, 0, 1, 3})
    {
      ReferenceWalk reference{{}, {}, {}, {}, limit};
      reference.walk(all[0], 0);
      prim::Array<Node*> nodes;
      prim::Array<Link*> links;
      g.numberNodes(nodes, links, nullptr, 0, limit);
      EXPECT_EQ(toVector(nodes), reference.nodes) << "round " << round << " limit " << limit;
      EXPECT_EQ(toVector(links), reference.links) << "round " << round << " limit " << limit;
    }
    // Nodes the top cannot reach are not the graph's: they link only among
    // themselves and are freed here.
    prim::Array<Node*> nodes;
    prim::Array<Link*> links;
    g.numberNodes(nodes, links);
    std::set<Node*> reached(nodes.begin(), nodes.end());
    for (Node* n : all)
      if (!reached.count(n))
        delete n;
  }
}

namespace
{
// Two staves of three instants, with chords of several notes, a tie and an
// analysis token: 15 nodes.
void buildSmallScore(MusicGraph& g)
{
  auto rows = makeGrid(g, 2, 3);
  ChordToken* a = addChord(rows[0][0], prim::Rational<long>(1, 4), 3);
  ChordToken* b = addChord(rows[0][1], prim::Rational<long>(1, 4), 2);
  tie(a, b);
  addAnalysisToken(rows[1][2]);
}
} // namespace

TEST(GraphStore, TeardownFreesEveryReachableNodeOnce)
{
  const int before = aliveNodes();
  {
    MusicGraph g;
    buildSmallScore(g);
    EXPECT_EQ(aliveNodes(), before + 15);
  }
  EXPECT_EQ(aliveNodes(), before);
}

// Islands own only tokens and floats of the exact base kinds, so chord
// tokens, their notes and ties hang on islands without being owned: clearing
// the grid must free them too.
TEST(GraphStore, ClearIslandsFreesTheWholeGrid)
{
  const int before = aliveNodes();
  MusicGraph g;
  buildSmallScore(g);
  g.clearIslands();
  EXPECT_EQ(g.getTop(), nullptr);
  EXPECT_EQ(aliveNodes(), before);

  makeGrid(g, 1, 2); // a new grid after clearing, freed by the teardown
}

// A score of many instants makes the numbering walk as deep as the score is
// long; it must not depend on the stack of the thread it runs on.
TEST(GraphStore, LongScoreOnASmallStackThread)
{
  struct Worker : juce::Thread
  {
    Worker() : juce::Thread("numbering", 256 * 1024) {}
    void run() override
    {
      MusicGraph g;
      auto rows = makeGrid(g, 2, 50000);
      prim::Array<Node*> nodes;
      prim::Array<Link*> links;
      g.numberNodes(nodes, links);
      numbered = nodes.n();
      g.clearIslands();
      makeGrid(g, 1, 50000); // and a teardown
    }
    prim::int64 numbered = 0;
  } worker;
  ASSERT_TRUE(worker.startThread());
  ASSERT_TRUE(worker.waitForThreadToExit(60000));
  EXPECT_EQ(worker.numbered, 100000);
}

TEST(GraphStore, PrintShowsHeaderLinksAndOwnership)
{
  MusicGraph g;
  auto rows = makeGrid(g, 2, 2);
  auto* token = new Token;
  token->label = "t";
  auto* note = new NoteNode;
  note->label = "n";
  rows[0][0]->connect(token, TokenLink, Forward);
  token->connect(note, NoteLink, Forward);

  testing::internal::CaptureStdout();
  g.Print(rows[0][0]);
  g.PrintNode(rows[1][1]);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "TOP Node i00: Island: i00\n"
                     "  PartWiseLink i00->i01\n"
                     "  InstantWiseLink i00->i10\n"
                     "  TokenLink i00->t\n"
                     "\n"
                     "Island -> Island\n"
                     "Island -> Island\n"
                     "Island -> Token\n"
                     "Node t: Token\n"
                     "  2006 i00->t*\n"
                     "  2003 t->n\n"
                     "\n"
                     "    Token -> Note\n"
                     "Node n: Note\n"
                     "  2003 t->n*\n"
                     "\n"
                     "Node i11: Island\n"
                     "  2001 i10->i11*\n"
                     "  2002 i01->i11*\n"
                     "\n");

  testing::internal::CaptureStdout();
  MarkupToken markup;
  g.PrintNode(&markup);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node : unknown node\n\n");
}
