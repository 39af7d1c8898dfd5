#pragma once
// The music graph: heap-allocated, polymorphic nodes joined by typed,
// directed links. Every link is one heap object listed in the link lists of
// both of its end nodes; it is freed by disconnect, by the destruction of
// either end, or by the teardown of its graph (graph/Graph.h).
//
// A graph is not synchronised, and even reading one moves the cursors of its
// link lists: each graph is used by one thread at a time.
#include "primitives/Array.h"
#include "primitives/List.h"
#include "primitives/String.h"
#include "primitives/Types.h"

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace graph
{
class Node;
class Link;
class MusicNode;
class Island;
class NoteNode;
class Token;
class ChordToken;
class ClefToken;
class BarlineToken;
class AnalysisToken;
class MarkupToken;
class MarkupTokenContainer;

// Link kinds (stored in score files).
constexpr int PropertyLink = 2000;    // top island of an instant -> Property
constexpr int PartWiseLink = 2001;    // island -> next island of the same staff
constexpr int InstantWiseLink = 2002; // island -> island of the next staff, same instant
constexpr int NoteLink = 2003;        // chord token -> each of its notes
constexpr int FloatLink = 2004;       // chord -> MarkFloat; each of two tied notes -> TieSpan
constexpr int ContinuityLink = 2005;  // chord -> next chord of a voice (tells a tie's order)
constexpr int TokenLink = 2006;       // island -> token; analysis token -> markup container
constexpr int MarkingLink = 2007;     // chord -> ArticulationMarking
constexpr int VoiceLink = 2008;       // chord -> later chord of its voice
constexpr int AnyLink = 100;          // matches every link kind in lookups

// Directions of a walk: forward from source to target, backward the other way.
constexpr int Forward = 1;
constexpr int Backward = -1;

// Node kinds; set by constructors and never stored.
namespace NodeKind
{
constexpr int Island = 1000;
constexpr int Note = 1001;
constexpr int Property = 1002;
constexpr int Token = 1003;
constexpr int BarlineToken = 1004;
constexpr int ChordToken = 1005;
constexpr int ClefToken = 1006;
constexpr int KeySignatureToken = 1007;
constexpr int MeterToken = 1008;
constexpr int Float = 1009;
constexpr int MarkFloat = 1010;
constexpr int TieSpan = 1011;
constexpr int Marking = 1012;
constexpr int ArticulationMarking = 1013;
constexpr int AnalysisToken = 1014;
constexpr int Markup = 1015; // both MarkupToken and MarkupTokenContainer
} // namespace NodeKind

prim::String NodeKindToString(int kind);
prim::String LinkKindToString(int kind);

// One typed, directed link. A link made with the three-argument constructor
// enters the link lists of both ends; a copy (made by Node::getLink) is
// detached: it has keep set and destroying it touches no list.
class Link
{
public:
  prim::int32 kind;
  Node* source;
  Node* target;
  // When set, destroying the link leaves both nodes' lists untouched (copies,
  // and links that a graph teardown is about to free).
  bool keep = false;
  // Position in the link table while a graph is numbered or saved; -1 at rest.
  prim::int64 index = -1;

  Link(int kind, Node* source, Node* target);
  Link(const Link& other);
  Link& operator=(const Link&) = delete;
  ~Link();

  // The node at the far end of the link as seen from node, or null: an
  // incoming link is not followed forward, an outgoing one not backward, and
  // the kind must match (AnyLink matches every kind). A self-link is never
  // followed.
  static Node* follow(const Node* node, const Link* link, int kind, int direction);
};

// The links of a node in the order made. Their pointers lie side by side:
// walking a node's links is what every search of the graph does, and a
// chain of list cells would cost a memory read per link before its link is
// even reached. An index outside 0..size()-1 yields a null link.
//
// Every change to any node's list is counted, process-wide: what is derived
// from the links of a graph alone (the order of its staves, say) stays true
// while the count stays the same, and a reader may keep it that long.
class LinkList
{
public:
  LinkList() = default;
  LinkList(const LinkList&) = default;
  LinkList(LinkList&&) = default;
  LinkList& operator=(const LinkList& other)
  {
    items = other.items;
    changed();
    return *this;
  }
  LinkList& operator=(LinkList&& other)
  {
    items = std::move(other.items);
    changed();
    return *this;
  }

  prim::count size() const { return prim::count(items.size()); }
  Link* operator[](prim::count i) const { return i >= 0 && i < size() ? items[std::size_t(i)] : nullptr; }
  void append(Link* link)
  {
    items.push_back(link);
    changed();
  }
  // Puts the link at index i (nothing for an index out of range).
  void set(prim::count i, Link* link)
  {
    if (i >= 0 && i < size())
      items[std::size_t(i)] = link;
    changed();
  }
  // Removes the link at index i (nothing for an index out of range).
  void removeAt(prim::count i)
  {
    if (i >= 0 && i < size())
      items.erase(items.begin() + std::ptrdiff_t(i));
    changed();
  }

  // The number of changes made to the lists of links so far.
  static std::uint64_t changeCount() { return changes.load(std::memory_order_relaxed); }

private:
  static void changed() { changes.fetch_add(1, std::memory_order_relaxed); }

  static inline std::atomic<std::uint64_t> changes{0};
  std::vector<Link*> items;
};

class Node
{
public:
  const prim::int32 kind;
  // Every link that has this node as source or target, in the order made.
  // Public so that the score-file reader can restore a node's link order.
  LinkList links;
  prim::String label;
  // Position in the node table while a graph is numbered or saved; -1 at rest.
  prim::int64 id = -1;

  explicit Node(int kind);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  virtual ~Node();

  // Whether a node of the owner kind owns a linked node of the other kind;
  // destroying a node deletes the nodes it owns. A bare node owns nothing.
  virtual bool ownsNodeOfKind(int ownerKind, int otherKind) const;

  int getType() const { return kind; }
  prim::int64 getLinkCount() const;
  // A detached copy of the link at a position in 0 .. getLinkCount() - 1.
  Link getLink(prim::int64 position);
  // The first position of the link in this node's list, or -1.
  prim::int64 indexOfLink(const Link* link);

  // Makes a new link: direction Forward makes this node the source, any other
  // direction makes the other node the source.
  void connect(Node* other, int linkKind, int direction);
  // The first node, in list order, that a link of the kind yields in the
  // direction; null when there is none.
  Node* next(int linkKind, int direction);
  // Deletes every link between this node and the other, in either direction.
  void disconnect(Node* other);

  // -- Searches over the links of a node, in list order. --------------------
  // A node is a T when its dynamic class is T or derives from T; T = Node
  // takes every node.

  // The first linked node that is a T; result is null when there is none.
  template <class T>
  static bool findLinked(Node* node, T*& result, int linkKind, int direction);

  // The linked nodes that are T's, appended in list order to the emptied
  // array. With the chain flag, the whole chain through the node: first back
  // to its start through T's, then forward through nodes of any class,
  // appending the T's (the node itself included when it is a T).
  template <class T, class E>
  static void collectLinked(Node* node, prim::Array<E*>& result, int linkKind, int direction,
                            bool chain);

  // The same searches under the names other parts of the program use:
  // findAttached is findLinked (first match, the out-parameter may come first
  // or last), and findLinked with an array is collectLinked.
  template <class T>
  static bool findAttached(Node* node, T*& result, int linkKind, int direction)
  {
    return findLinked<T>(node, result, linkKind, direction);
  }
  template <class T>
  static bool findAttached(Node* node, int linkKind, int direction, T*& result)
  {
    return findLinked<T>(node, result, linkKind, direction);
  }
  template <class T, class E>
  static void findLinked(Node* node, prim::Array<E*>& result, int linkKind, int direction, bool chain)
  {
    collectLinked<T>(node, result, linkKind, direction, chain);
  }

  // Named first-match searches (definitions in Navigation.cpp).
  static bool findLinkedMusicNode(Node* node, MusicNode*& result, int linkKind, int direction);
  static bool findLinkedIsland(Node* node, Island*& result, int linkKind, int direction);
  static bool findLinkedToken(Node* node, Token*& result, int linkKind, int direction);
  static bool findLinkedChordToken(Node* node, ChordToken*& result, int linkKind, int direction);
  static bool findLinkedNote(Node* node, NoteNode*& result, int linkKind, int direction);
  static bool findLinkedClef(Node* node, ClefToken*& result, int linkKind, int direction);
  static bool findLinkedBarline(Node* node, BarlineToken*& result, int linkKind, int direction);
  static bool findLinkedAnalysisToken(Node* node, AnalysisToken*& result, int linkKind, int direction);
  static bool findLinkedMarkupToken(Node* node, MarkupToken*& result, int linkKind, int direction);

  // All linked nodes, without a class test.
  static void collectLinkedNodes(Node* node, prim::Array<Node*>& result, int linkKind, int direction,
                                 bool chain);

protected:
  // Deletes the nodes this node owns (by ownsNodeOfKind); run by the
  // destructor of the first class that answers ownsNodeOfKind, while the
  // node's dynamic type still answers it.
  void deleteOwnedNodes();

private:
  // Set while the node deletes what it owns, so that a cycle of ownership in
  // a damaged graph cannot delete a node twice.
  bool deletingOwned = false;
};

// Walks along a chain of nodes and notices when the walk comes back to a node
// it has been at (Brent's cycle detection): a damaged graph may hold a loop
// where a score never does, and no walk may run forever on one.
class ChainGuard
{
public:
  explicit ChainGuard(const Node* start) : saved(start) {}
  // Call with each node the walk moves to; false when the walk is looping.
  bool step(const Node* node)
  {
    if (node == saved)
      return false;
    if (++steps == power)
    {
      saved = node;
      power *= 2;
      steps = 0;
    }
    return true;
  }

private:
  const Node* saved;
  prim::int64 power = 1;
  prim::int64 steps = 0;
};

template <class T>
bool Node::findLinked(Node* node, T*& result, int linkKind, int direction)
{
  result = nullptr;
  if (!node)
    return false;
  const prim::int64 count = node->links.size();
  for (prim::int64 i = 0; i < count; i++)
    if (Node* other = Link::follow(node, node->links[i], linkKind, direction))
      if (T* t = dynamic_cast<T*>(other))
      {
        result = t;
        return true;
      }
  return false;
}

template <class T, class E>
void Node::collectLinked(Node* node, prim::Array<E*>& result, int linkKind, int direction, bool chain)
{
  static_assert(std::is_convertible<T*, E*>::value, "the array must hold the class searched for");
  result.Clear();
  if (!node)
    return;
  if (!chain)
  {
    const prim::int64 count = node->links.size();
    for (prim::int64 i = 0; i < count; i++)
      if (Node* other = Link::follow(node, node->links[i], linkKind, direction))
        if (T* t = dynamic_cast<T*>(other))
          result.Add() = t;
    return;
  }
  const int backward = direction == Forward ? Backward : Forward;
  Node* current = node;
  {
    ChainGuard guard(current);
    T* previous = nullptr;
    while (findLinked<T>(current, previous, linkKind, backward) && guard.step(previous))
      current = previous;
  }
  ChainGuard guard(current);
  while (current)
  {
    if (T* t = dynamic_cast<T*>(current))
      result.Add() = t;
    Node* following = current->next(linkKind, direction);
    if (!following || !guard.step(following))
      break;
    current = following;
  }
}
} // namespace graph
