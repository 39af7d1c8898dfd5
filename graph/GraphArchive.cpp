// The score graph in an archive: the node table ("Nodes", one polymorphic
// pointer per node in numbering order, the top node first), each node's label,
// the top node's index, the link table (kind, source index, target index) and,
// for every node, the order of its own links as link-table indices.
//
// Reading builds into local tables and checks everything a damaged or forged
// file could get wrong before the graph takes the nodes: every element names
// a registered class and a node of its own, indices stay inside the tables, no
// link joins a node to itself, each node's link order is a permutation of its
// links, every node is reachable from the top, and every node pointer a node
// holds leads into the same score. On any failure the nodes and links read so
// far are freed and the graph stays empty.
#include "graph/AnalysisToken.h"
#include "graph/Graph.h"
#include "graph/MarkupToken.h"
#include "graph/NodeArchive.h"

#include <string>
#include <vector>

namespace graph
{
namespace
{
std::string kindText(const Node* node) { return std::to_string(node->getType()); }

// Frees what a failed read built.
void discard(std::vector<Node*>& nodes, std::vector<Link*>& links)
{
  Graph::deleteTables(nodes.data(), nodes.size(), links.data(), links.size());
  nodes.clear();
  links.clear();
}

// Every node pointer that a node of the table holds must lead to a node of
// the same score: one in the table, or a marking owned by a container in the
// table (and owned once, by one container only). Otherwise a save would write
// a file that cannot be loaded, and a load would keep pointers to objects
// nothing owns. Uses the nodes' ids as membership marks and leaves them -1.
bool checkHeldNodes(const std::vector<Node*>& nodes, std::string& why)
{
  std::vector<Node*> members(nodes.begin(), nodes.end());
  for (Node* node : nodes)
    node->id = 0;
  bool ok = true;
  for (Node* node : nodes)
    if (auto* container = dynamic_cast<MarkupTokenContainer*>(node))
      for (MarkupToken* marking : container->markupTokens)
        if (marking != nullptr)
        {
          if (marking->id >= 0)
          {
            why = "a marking is held by two containers or is also a node of the graph";
            ok = false;
            break;
          }
          marking->id = 0;
          members.push_back(marking);
        }
  auto held = [](const Node* p) { return p == nullptr || p->id >= 0; };
  for (std::size_t i = 0; ok && i < members.size(); ++i)
  {
    Node* node = members[i];
    bool good = true;
    if (auto* token = dynamic_cast<AnalysisToken*>(node))
    {
      for (NoteNode* note : token->noteNodes)
        good = good && held(note);
    }
    else if (auto* marking = dynamic_cast<MarkupToken*>(node))
    {
      good = held(marking->parentAnalysisToken) && held(marking->parentContainer);
      for (MusicNode* other : marking->mirrorSelectionNodes)
        good = good && held(other);
      for (NoteNode* note : marking->notes)
        good = good && held(note);
      for (NoteNode* note : marking->colorizedNotes)
        good = good && held(note);
    }
    else if (auto* container = dynamic_cast<MarkupTokenContainer*>(node))
      good = held(container->parentAnalysisToken);
    if (!good)
    {
      why = "a node of kind " + kindText(node) + " refers to a node outside the score";
      ok = false;
    }
  }
  for (Node* node : members)
    node->id = -1;
  return ok;
}

void writeGraph(MusicGraph& graph, Archive& archive)
{
  prim::Array<Node*> table;
  prim::Array<Link*> linkTable;
  graph.numberNodes(table, linkTable);
  const std::vector<Node*> nodes(table.begin(), table.end());

  // A node that cannot be named would be stored as a null pointer, a node
  // pointing outside the score as an object nothing owns, and a link from a
  // node to itself is refused on reading: each would make the file
  // unloadable, so the save fails instead.
  for (Node* node : nodes)
    if (NodeRegistry().FindByType(typeid(*node)) == nullptr)
    {
      archive.Fail("a score node of kind " + kindText(node) + " is of a class score files do not know; not saved");
      return;
    }
  for (Link* link : linkTable)
    if (link->source == link->target)
    {
      archive.Fail("a score link of kind " + std::to_string(link->kind) + " joins a node to itself; not saved");
      return;
    }
  std::string why;
  if (!checkHeldNodes(nodes, why))
  {
    archive.Fail(why + "; not saved");
    return;
  }

  ArchiveNode field = archive.AppendField("Nodes");
  field.AppendVarint(std::uint64_t(nodes.size()));
  for (Node* node : nodes)
    archive.WritePolymorphic<Node>(field.AddUnnamedChild(), node);

  for (std::size_t i = 0; i < nodes.size(); ++i)
  {
    nodes[i]->id = prim::int64(i);
    archive.Field("CustomData", nodes[i]->label);
  }
  archive.WriteOnlyField("TopIndex", graph.getTop() != nullptr ? graph.getTop()->id : prim::int64(-1));
  prim::int64 linkCount = linkTable.n();
  archive.Field("LinksSize", linkCount);
  for (prim::count i = 0; i < linkTable.n(); ++i)
  {
    Link* link = linkTable[i];
    link->index = i;
    archive.WriteOnlyField("LinkLabel", link->kind);
    archive.WriteOnlyField("LinkIndex1", link->source->id);
    archive.WriteOnlyField("LinkIndex2", link->target->id);
  }
  for (Node* node : nodes)
  {
    const prim::int64 count = node->links.size();
    for (prim::int64 j = 0; j < count; ++j)
      archive.WriteOnlyField("LinkID", node->links[j]->index);
  }
  for (Node* node : nodes)
    node->id = -1;
  for (Link* link : linkTable)
    link->index = -1;

  archive.Field("stemDirectionByVoiceIndex", graph.voiceDirections);
  archive.Field("orderedVoicesPerStaff", graph.orderedVoicesPerStaff);
}

// Reads the node table; false (with the archive failed) on any element that
// does not give a node of its own.
bool readNodeTable(Archive& archive, std::vector<Node*>& nodes)
{
  const ArchiveReadNode field = archive.TakeChild("Nodes");
  if (archive.HasFailed())
    return false;
  if (!field.IsValid())
    return true; // no nodes: an empty graph
  ArchiveCursor cursor = field.GetCursor();
  std::uint64_t expected = 0;
  const bool counted = archive.GetVersion() >= 2;
  if (counted)
  {
    if (!cursor.ReadVarint(expected) || expected > cursor.Remaining())
      return archive.Fail("Qvm archive is damaged: the score's node count is malformed");
    nodes.reserve(std::size_t(expected));
  }
  while (!cursor.AtEnd())
  {
    ArchiveReadNode element;
    if (!element.Parse(cursor, false))
      return archive.Fail("Qvm archive is damaged: a score node runs past the node table");
    Node* node = nullptr;
    // Claimed by the table: a node listed twice fails the load.
    if (!archive.ReadPolymorphic<Node>(element, node, true))
    {
      if (!archive.HasFailed())
        archive.Fail("Qvm archive is damaged: a score node names no class score files know");
      return false;
    }
    if (node == nullptr)
      return archive.Fail("Qvm archive is damaged: the score's node table holds an empty slot");
    nodes.push_back(node);
  }
  if (counted && nodes.size() < expected)
    return archive.Fail("Qvm archive is damaged: the score's node table is shorter than its count");
  return true;
}

bool readLinks(Archive& archive, std::vector<Node*>& nodes, std::vector<Link*>& links)
{
  prim::int64 linkCount = 0;
  archive.Field("LinksSize", linkCount, prim::int64(0));
  if (linkCount < 0)
    return archive.Fail("Qvm archive is damaged: the score's link count is negative");
  const auto n = prim::int64(nodes.size());
  links.reserve(std::size_t(std::min<prim::int64>(linkCount, prim::int64(1) << 16)));
  for (prim::int64 i = 0; i < linkCount; ++i)
  {
    prim::int32 kind = 0;
    prim::int64 from = -1, to = -1;
    if (!archive.LegacyField("LinkLabel", kind) || !archive.LegacyField("LinkIndex1", from) ||
        !archive.LegacyField("LinkIndex2", to))
      return archive.Fail("Qvm archive is damaged: the score's link " + std::to_string(i) + " is missing");
    if (from < 0 || from >= n || to < 0 || to >= n)
      return archive.Fail("Qvm archive is damaged: the score's link " + std::to_string(i) +
                          " joins a node outside the node table");
    if (from == to)
      return archive.Fail("Qvm archive is damaged: the score's link " + std::to_string(i) +
                          " joins a node to itself");
    // Appends itself to both nodes' lists; the next step puts each list in
    // its stored order.
    links.push_back(new Link(kind, nodes[std::size_t(from)], nodes[std::size_t(to)]));
  }

  std::vector<prim::int64> usedBy(links.size(), -1);
  for (std::size_t k = 0; k < nodes.size(); ++k)
  {
    Node* node = nodes[k];
    const prim::int64 count = node->links.size();
    LinkList ordered;
    for (prim::int64 j = 0; j < count; ++j)
    {
      prim::int64 id = -1;
      if (!archive.LegacyField("LinkID", id))
        return archive.Fail("Qvm archive is damaged: a score node's link order is missing");
      if (id < 0 || id >= prim::int64(links.size()))
        return archive.Fail("Qvm archive is damaged: a score node's link order names link " + std::to_string(id) +
                            " of " + std::to_string(links.size()));
      Link* link = links[std::size_t(id)];
      if ((link->source != node && link->target != node) || usedBy[std::size_t(id)] == prim::int64(k))
        return archive.Fail("Qvm archive is damaged: a score node's link order is not a permutation of its links");
      usedBy[std::size_t(id)] = prim::int64(k);
      ordered.append(link);
    }
    node->links = std::move(ordered);
  }
  return true;
}

// True when every node of the table can be reached from the top node, so the
// graph's teardown frees all of them.
bool allReachable(MusicGraph& graph, Node* top, std::size_t nodeCount, std::size_t linkCount)
{
  prim::Array<Node*> reached;
  prim::Array<Link*> reachedLinks;
  graph.numberNodes(reached, reachedLinks, top);
  return std::size_t(reached.n()) == nodeCount && std::size_t(reachedLinks.n()) == linkCount;
}

void readGraph(MusicGraph& graph, Archive& archive)
{
  if (graph.getTop() != nullptr)
  {
    archive.Fail("a score graph is read only into an empty graph");
    return;
  }
  std::vector<Node*> nodes;
  std::vector<Link*> links;
  auto fail = [&](const std::string& why) {
    if (!why.empty())
      archive.Fail(why);
    discard(nodes, links);
  };

  if (!readNodeTable(archive, nodes))
    return fail("");
  std::string why;
  if (!checkHeldNodes(nodes, why))
    return fail("Qvm archive is damaged: " + why);

  for (Node* node : nodes)
    archive.Field("CustomData", node->label);

  prim::int64 top = -1;
  archive.LegacyField("TopIndex", top);
  const bool empty = nodes.empty() && top == -1;
  if (!empty && (top < 0 || top >= prim::int64(nodes.size())))
    return fail("Qvm archive is damaged: the score's top node index " + std::to_string(top) +
                " is outside its node table");

  if (!readLinks(archive, nodes, links))
    return fail("");
  if (!empty && !allReachable(graph, nodes[std::size_t(top)], nodes.size(), links.size()))
    return fail("Qvm archive is damaged: a score node is not connected to the score");

  archive.Field("stemDirectionByVoiceIndex", graph.voiceDirections);
  archive.Field("orderedVoicesPerStaff", graph.orderedVoicesPerStaff);
  if (archive.HasFailed())
    return fail("");
  graph.setTop(empty ? nullptr : nodes[std::size_t(top)]);
}
} // namespace

void MusicGraph::serialize(Archive& archive)
{
  if (archive.IsWriting())
    writeGraph(*this, archive);
  else if (archive.IsReading())
    readGraph(*this, archive);
}
} // namespace graph
