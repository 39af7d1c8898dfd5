#include "graph/Graph.h"

#include "graph/MusicNode.h"

#include <vector>

namespace graph
{
Graph::Graph() = default;

Graph::~Graph() { deleteReachable(); }

void Graph::numberNodes(prim::Array<Node*>& nodes, prim::Array<Link*>& links, Node* start, prim::int64 depth,
                        prim::int64 limit)
{
  if (depth == 0)
  {
    nodes.Clear();
    links.Clear();
    if (!start)
      start = top;
  }
  if (!start)
    return;

  // One frame per node being walked, as the recursive walk would have it: the
  // node, its depth, the position of the next link to look at, and the far
  // end still to be entered after the near one has been walked.
  struct Frame
  {
    Node* node;
    prim::int64 depth;
    prim::int64 nextLink;
    Node* pendingTarget;
  };
  std::vector<Frame> stack;
  auto enter = [&](Node* node, prim::int64 nodeDepth) {
    if (node->id < 0)
    {
      node->id = nodes.n();
      nodes.Add() = node;
    }
    stack.push_back({node, nodeDepth, 0, nullptr});
  };

  enter(start, depth);
  while (!stack.empty())
  {
    Frame& frame = stack.back();
    if (frame.pendingTarget)
    {
      Node* target = frame.pendingTarget;
      frame.pendingTarget = nullptr;
      enter(target, frame.depth + 1);
      continue;
    }
    if (frame.nextLink >= frame.node->links.size())
    {
      stack.pop_back();
      continue;
    }
    Link* link = frame.node->links[frame.nextLink++];
    if (link->index >= 0)
      continue;
    link->index = links.n();
    links.Add() = link;
    if (link->source == link->target || (limit >= 0 && limit < frame.depth + 1))
      continue;
    Node* node = frame.node;
    const prim::int64 childDepth = frame.depth + 1;
    if (link->target != node)
      frame.pendingTarget = link->target;
    if (link->source != node)
      enter(link->source, childDepth); // may move the stack: frame is not used after this
  }

  if (depth != 0)
    return;
  for (Node* node : nodes)
    node->id = -1;
  for (Link* link : links)
    link->index = -1;
}

void Graph::deleteNode(Node* node) { delete node; }

void Graph::clearIslands() { deleteReachable(); }

void Graph::deleteReachable()
{
  prim::Array<Node*> nodes;
  prim::Array<Link*> links;
  numberNodes(nodes, links);
  deleteTables(nodes.begin(), std::size_t(nodes.n()), links.begin(), std::size_t(links.n()));
  top = nullptr;
}

void Graph::deleteTables(Node* const* nodes, std::size_t nodeCount, Link* const* links, std::size_t linkCount)
{
  // With every list emptied and every link kept, no node deletes another or
  // touches a link, so each node and each link is freed exactly once.
  for (std::size_t i = 0; i < nodeCount; i++)
    nodes[i]->links = LinkList();
  for (std::size_t i = 0; i < linkCount; i++)
    links[i]->keep = true;
  for (std::size_t i = nodeCount; i-- > 0;)
    delete nodes[i];
  for (std::size_t i = linkCount; i-- > 0;)
    delete links[i];
}

void Graph::appendHeader(prim::String& text, Node* node, bool labelTwice, bool kindNames)
{
  if (node == top)
    text << "TOP ";
  text << "Node " << node->label << ": " << NodeKindToString(node->kind);
  if (labelTwice)
    text << ": " << node->label;
  text << "\n";
  const prim::int64 count = node->getLinkCount();
  for (prim::int64 i = 0; i < count; i++)
  {
    const Link link = node->getLink(i);
    text << "  ";
    if (kindNames)
      text << LinkKindToString(link.kind);
    else
      text << static_cast<int>(link.kind);
    text << " " << link.source->label << "->" << link.target->label;
    if (link.target == node)
      text << "*";
    text << "\n";
  }
  text << "\n";
}

void Graph::appendOwned(prim::String& text, Node* node, prim::int64 depth, juce::Array<Node*>& path)
{
  if (depth != 0)
    appendHeader(text, node, false, false);
  path.add(node);
  const prim::int64 count = node->getLinkCount();
  for (prim::int64 i = 0; i < count; i++)
  {
    Link* link = node->links[i];
    if (link->source != node)
      continue;
    Node* target = link->target;
    for (prim::int64 d = 0; d < depth; d++)
      text << "    ";
    text << NodeKindToString(node->kind) << " -> " << NodeKindToString(target->kind) << "\n";
    // A damaged graph may own in a circle; the walk does not go round it.
    if (node->ownsNodeOfKind(node->kind, target->kind) && !path.contains(target))
      appendOwned(text, target, depth + 1, path);
  }
  path.removeLast();
}

void Graph::Print(Node* node)
{
  if (!node)
    return;
  prim::String text;
  appendHeader(text, node, true, true);
  juce::Array<Node*> path;
  appendOwned(text, node, 0, path);
  prim::console << text;
}

void Graph::PrintNode(Node* node)
{
  if (!node)
    return;
  prim::String text;
  appendHeader(text, node, false, false);
  prim::console << text;
}

void Graph::PrintOwned(Node* node, prim::int64 depth)
{
  if (!node)
    return;
  prim::String text;
  juce::Array<Node*> path;
  appendOwned(text, node, depth, path);
  prim::console << text;
}
} // namespace graph
