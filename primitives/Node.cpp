#include "primitives/Node.h"

namespace prim
{
namespace
{
void takeOff(Node* node, const Link* link)
{
  if (node == nullptr)
    return;
  count i = node->indexOf(link);
  if (i >= 0)
    node->links.removeAt(i);
}
} // namespace

Link::~Link()
{
  if (keep)
    return;
  takeOff(source, this);
  takeOff(target, this);
}

Node::~Node()
{
  dying = true;
  deleteOwnedNodes();
  while (links.size() > 0)
  {
    Link* link = links.fromEnd(0);
    takeOff(link->source, link);
    takeOff(link->target, link);
    delete link;
  }
}

void Node::deleteOwnedNodes()
{
  dying = true;
  // Deleting a target removes its links from this node's list, so look again
  // from the start after every deletion. A node already being destroyed (an
  // ownership cycle) is never deleted a second time.
  for (bool deleted = true; deleted;)
  {
    deleted = false;
    for (count i = 0; i < links.size(); ++i)
    {
      Node* target = follow(links[i], AnyKind, 1);
      if (target != nullptr && target != this && !target->dying && ownsNodeOfKind(kind, target->kind))
      {
        delete target;
        deleted = true;
        break;
      }
    }
  }
}

Link* Node::connect(Node* other, int32 linkKind, int32 direction)
{
  if (other == nullptr)
    return nullptr;
  Node* source = direction == 1 ? this : other;
  Node* target = direction == 1 ? other : this;
  auto* link = new Link(linkKind, source, target);
  source->links.append(link);
  target->links.append(link);
  return link;
}

Node* Node::follow(const Link* link, int32 linkKind, int32 direction) const
{
  if (link == nullptr)
    return nullptr;
  if ((direction == 1 && link->target == this) || (direction == -1 && link->source == this))
    return nullptr;
  if (linkKind != AnyKind && linkKind != link->kind)
    return nullptr;
  return direction == 1 ? link->target : link->source;
}

Node* Node::next(int32 linkKind, int32 direction) const
{
  for (count i = 0; i < links.size(); ++i)
    if (Node* n = follow(links[i], linkKind, direction))
      return n;
  return nullptr;
}

void Node::disconnect(Node* other)
{
  // From the last link to the first. Deleting a link takes it off both lists
  // (twice off this one for a link from the node to itself), so the position
  // is clamped to the shortened list; links looked at again are harmless.
  for (count i = links.size() - 1; i >= 0; --i)
  {
    if (i >= links.size())
      i = links.size() - 1;
    if (i < 0)
      break;
    Link* link = links[i];
    if ((link->source == this && link->target == other) || (link->source == other && link->target == this))
      delete link;
  }
}

count Node::indexOf(const Link* link) const
{
  for (count i = 0; i < links.size(); ++i)
    if (links[i] == link)
      return i;
  return -1;
}

void Graph::block(const Node* node, bool repeatLabel) const
{
  console.Line(node == top ? "TOP " : "") << "Node " << node->label << ": " << int64(node->kind);
  if (repeatLabel)
    console << ": " << node->label;
  for (count i = 0; i < node->links.size(); ++i)
  {
    const Link* link = node->links[i];
    console.Line("  ") << int64(link->kind) << " " << (link->source ? link->source->label : String()) << "->"
                       << (link->target ? link->target->label : String());
    if (link->target == node)
      console << "*";
  }
  console++;
}

void Graph::PrintNode(const Node* node) const
{
  if (node != nullptr)
    block(node, false);
}

void Graph::Print(const Node* node) const
{
  if (node == nullptr)
    return;
  block(node, true);
  PrintOwned(node, 0);
}

void Graph::PrintOwned(const Node* node, count depth) const
{
  List<const Node*> path;
  owned(node, depth, path);
}

void Graph::owned(const Node* node, count depth, List<const Node*>& path) const
{
  if (node == nullptr)
    return;
  // An ownership cycle would never end: a node already on the path is not
  // entered again.
  for (count i = 0; i < path.size(); ++i)
    if (path[i] == node)
      return;
  path.append(node);
  if (depth != 0)
    block(node, false);
  for (count i = 0; i < node->links.size(); ++i)
  {
    const Link* link = node->links[i];
    if (link->source != node || link->target == nullptr)
      continue;
    console.Line(int64(link->source->kind)) << ", " << int64(link->target->kind);
    if (node->ownsNodeOfKind(node->kind, link->target->kind))
      owned(link->target, depth + 1, path);
  }
  path.removeAt(path.size() - 1);
}
} // namespace prim
