#pragma once
// prim::Node: a generic node with typed, directed links, and a diagnostic
// printer for such nodes.
//
// A link made by connect is listed by both of its ends; it belongs to neither
// but is deleted by disconnect or by the destruction of either end, which
// takes it off both lists. A copy of a link is a detached record (keep set):
// destroying it leaves both lists alone.
//
// Lookups take the link kind AnyKind (100) to match every kind; direction 1
// follows links from source to target, -1 from target to source.
#include "primitives/List.h"
#include "primitives/String.h"
#include "primitives/Types.h"

namespace prim
{
class Node;

class Link
{
public:
  Link(int32 kind, Node* source, Node* target) : kind(kind), source(source), target(target) {}
  Link(const Link& other) : kind(other.kind), source(other.source), target(other.target), keep(true) {}
  Link& operator=(const Link&) = delete;
  // Takes the link off its ends' lists unless it is a kept copy.
  ~Link();

  int32 kind;
  Node* source;
  Node* target;
  bool keep = false;
  int64 index = -1;
};

class Node
{
public:
  static constexpr int32 AnyKind = 100;

  explicit Node(int32 kind) : kind(kind) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Deletes what the node owns (see deleteOwnedNodes), then every link.
  virtual ~Node();

  // Whether a node of the first kind owns the nodes of the second kind that
  // its links lead to. A plain node owns nothing.
  virtual bool ownsNodeOfKind(int32 kind, int32 otherKind) const { return false; }

  // Links this node and the other: direction 1 makes this node the source,
  // any other direction the target. Returns the link (none for no other node).
  Link* connect(Node* other, int32 linkKind, int32 direction);

  // The far end of a link seen from this node, when the link matches the kind
  // (or kind is AnyKind) and runs in the direction; none otherwise.
  Node* follow(const Link* link, int32 linkKind, int32 direction) const;

  // The first node, in the order of the links, that follow yields.
  Node* next(int32 linkKind, int32 direction) const;

  // Deletes every link between this node and the other, in either direction.
  void disconnect(Node* other);

  // The first position of the link in this node's links, or -1.
  count indexOf(const Link* link) const;

  int32 kind;
  List<Link*> links;
  String label;
  int64 id = -1;

protected:
  // Deletes every target of this node's outgoing links that the node owns by
  // ownsNodeOfKind. A C++ destructor cannot reach an override, so a class that
  // overrides ownsNodeOfKind calls this from its own destructor.
  void deleteOwnedNodes();

private:
  bool dying = false;
};

// Diagnostic printer of nodes on prim::console; `top` is the graph's top node.
class Graph
{
public:
  explicit Graph(Node* top = nullptr) : top(top) {}

  // The node's block: its header line and one line per link.
  void PrintNode(const Node* node) const;
  // The node's block (when depth is not 0), then for each outgoing link the
  // kinds of its ends, descending into the targets the node owns.
  void PrintOwned(const Node* node, count depth) const;
  // The node's block with its label repeated, then the ownership walk.
  void Print(const Node* node) const;

  Node* top;

private:
  void block(const Node* node, bool repeatLabel) const;
  void owned(const Node* node, count depth, List<const Node*>& path) const;
};
} // namespace prim
