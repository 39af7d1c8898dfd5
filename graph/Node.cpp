#include "graph/Node.h"

#include <vector>

namespace graph
{
prim::String NodeKindToString(int kind)
{
  switch (kind)
  {
    case NodeKind::Island: return "Island";
    case NodeKind::Note: return "Note";
    case NodeKind::Property: return "Property";
    case NodeKind::Token: return "Token";
    case NodeKind::BarlineToken: return "BarlineToken";
    case NodeKind::ChordToken: return "ChordToken";
    case NodeKind::ClefToken: return "ClefToken";
    case NodeKind::KeySignatureToken: return "KeySignatureToken";
    case NodeKind::MeterToken: return "MeterToken";
    case NodeKind::Float: return "Float";
    case NodeKind::MarkFloat: return "MarkFloat";
    case NodeKind::TieSpan: return "TieSpan";
    case NodeKind::Marking: return "Marking";
    case NodeKind::ArticulationMarking: return "ArticulationMarking";
    case NodeKind::AnalysisToken: return "AnalysisToken";
    default: return "unknown node";
  }
}

prim::String LinkKindToString(int kind)
{
  switch (kind)
  {
    case PropertyLink: return "PropertyLink";
    case PartWiseLink: return "PartWiseLink";
    case InstantWiseLink: return "InstantWiseLink";
    case NoteLink: return "NoteLink";
    case FloatLink: return "FloatLink";
    case ContinuityLink: return "ContinuityLink";
    case TokenLink: return "TokenLink";
    case MarkingLink: return "MarkingLink";
    case VoiceLink: return "VoiceLink";
    default: return "unknown link";
  }
}

Link::Link(int kind_, Node* source_, Node* target_) : kind(kind_), source(source_), target(target_)
{
  if (source)
    source->links.append(this);
  if (target)
    target->links.append(this);
}

Link::Link(const Link& other) : kind(other.kind), source(other.source), target(other.target), keep(true)
{
}

Link::~Link()
{
  if (keep)
    return;
  // Each end's entry is looked up just before it is removed: a self-link is
  // listed twice in one list, and the two entries need not be neighbours.
  if (source)
    source->links.removeAt(source->indexOfLink(this));
  if (target)
    target->links.removeAt(target->indexOfLink(this));
}

Node* Link::follow(const Node* node, const Link* link, int kind, int direction)
{
  if (!link)
    return nullptr;
  const bool forward = direction == Forward;
  if (forward && node == link->target)
    return nullptr;
  if (!forward && node == link->source)
    return nullptr;
  if (kind != link->kind && kind != AnyLink)
    return nullptr;
  return forward ? link->target : link->source;
}

Node::Node(int kind_) : kind(kind_) {}

Node::~Node()
{
  // Owned nodes were deleted by the derived destructor that knows ownership;
  // what is left are the links to nodes that stay alive.
  while (links.size() > 0)
  {
    Link* link = links[links.size() - 1];
    if (link->keep)
      links.removeAt(links.size() - 1); // its owner (a teardown) frees it
    else
      delete link;
  }
}

bool Node::ownsNodeOfKind(int, int) const { return false; }

prim::int64 Node::getLinkCount() const { return links.size(); }

Link Node::getLink(prim::int64 position) { return Link(*links[position]); }

prim::int64 Node::indexOfLink(const Link* link)
{
  const prim::int64 count = links.size();
  for (prim::int64 i = 0; i < count; i++)
    if (links[i] == link)
      return i;
  return -1;
}

void Node::connect(Node* other, int linkKind, int direction)
{
  if (direction == Forward)
    new Link(linkKind, this, other);
  else
    new Link(linkKind, other, this);
}

Node* Node::next(int linkKind, int direction)
{
  const prim::int64 count = links.size();
  for (prim::int64 i = 0; i < count; i++)
    if (Node* other = Link::follow(this, links[i], linkKind, direction))
      return other;
  return nullptr;
}

void Node::disconnect(Node* other)
{
  // From the last entry to the first. Deleting a link takes it out of this
  // list (twice for a self-link); entries after it move down, so the position
  // is clamped and an entry already looked at may be looked at again, which
  // is harmless since it did not match.
  for (prim::int64 i = links.size() - 1; i >= 0; i--)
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

void Node::deleteOwnedNodes()
{
  deletingOwned = true;
  // The owned nodes are gathered first, in list order. Deleting one may
  // delete others (a node it owns in turn), so each is deleted only while a
  // link from this node still leads to it: a deleted node has taken all its
  // links out of this node's list.
  std::vector<Node*> owned;
  const prim::int64 count = links.size();
  for (prim::int64 i = 0; i < count; i++)
    if (Node* other = Link::follow(this, links[i], AnyLink, Forward))
      if (ownsNodeOfKind(kind, other->kind))
        owned.push_back(other);
  for (Node* candidate : owned)
  {
    bool stillLinked = false;
    const prim::int64 n = links.size();
    for (prim::int64 i = 0; i < n && !stillLinked; i++)
      stillLinked = links[i]->source == this && links[i]->target == candidate;
    if (stillLinked && !candidate->deletingOwned)
      delete candidate;
  }
}
} // namespace graph
