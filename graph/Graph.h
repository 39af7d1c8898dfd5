#pragma once
// A whole music graph, held by its top node: everything reachable from the
// top node through links, in either direction, is the graph. The graph
// numbers its nodes and links into two tables (the one way to enumerate it)
// and frees all of it when it is destroyed.
#include "graph/Node.h"

#include <juce_core/juce_core.h>

#include <cstddef>

class Archive;

namespace graph
{
class Graph
{
public:
  // Indexed by voice number: 1, 0 or -1 for each voice (filled by the score
  // import, read by the engraver).
  juce::Array<int> voiceDirections;
  // Indexed by staff: the voice numbers present on that staff.
  juce::Array<juce::Array<int>> orderedVoicesPerStaff;

  Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  // Frees every node and link reachable from the top node, each once.
  virtual ~Graph();

  Node* getTop() const { return top; }
  // Replaces the top node; nothing is deleted.
  void setTop(Node* node) { top = node; }

  // Fills the tables in walk order: depth first and pre-order from the start
  // node (the top node when start is null), following every link in both
  // directions, the source before the target. A node's position is the order
  // of its first visit, a link's the order in which it was first met. At depth
  // 0 the tables are emptied first and every id and index is -1 again after
  // the walk; a negative limit means no depth limit. The walk keeps its own
  // stack, so the length of a score does not bound it by the thread's stack.
  void numberNodes(prim::Array<Node*>& nodes, prim::Array<Link*>& links, Node* start = nullptr,
                   prim::int64 depth = 0, prim::int64 limit = -1);

  // Deletes the node through its virtual destructor; nothing for null.
  void deleteNode(Node* node);

  // Frees every node and every link of two tables that hold each of them
  // once, each exactly once whatever the links and ownership between them.
  static void deleteTables(Node* const* nodes, std::size_t nodeCount, Link* const* links, std::size_t linkCount);

  // Deletes the whole grid with everything reachable from it, then leaves the
  // graph empty. Used before a new grid is built.
  void clearIslands();

  // Prints the node's header with its label twice, its link lines by kind
  // name, an empty line and the ownership walk from the node.
  void Print(Node* node);
  // Prints the node's header and link lines with link kinds as numbers, then
  // an empty line.
  void PrintNode(Node* node);
  // Prints the links that the node starts, indented by depth, and continues
  // into the nodes it owns.
  void PrintOwned(Node* node, prim::int64 depth);

private:
  // Frees every node and link reachable from the top node, each exactly once
  // whatever the ownership between them, and leaves top null.
  void deleteReachable();
  void appendHeader(prim::String& text, Node* node, bool labelTwice, bool kindNames);
  void appendOwned(prim::String& text, Node* node, prim::int64 depth, juce::Array<Node*>& path);

  Node* top = nullptr;
};

// The score graph. The score import's menc::Music derives from it.
class MusicGraph : public Graph
{
public:
  MusicGraph() = default;

  // The graph's part of a score file: every node with its class and fields,
  // each node's label, the links with each node's own order of them, and the
  // two voice tables. Reading needs an empty graph and builds the whole graph
  // or nothing: a damaged graph fails the archive and leaves this one empty.
  void serialize(Archive& archive);
};
} // namespace graph
