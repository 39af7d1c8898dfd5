/*
 * Gives the islands of a graph a staff row and an instant, and builds a grid to find them by both.
 * update() runs orderRows, numberInstants and buildGrid in that order, since the later steps read
 * the rows, row ends and instant count left by the earlier ones. Rows come from numbering
 * part-wise chains and sorting them with TransitiveClosure, a table of above and below relations;
 * instants come from advancing along the staves column by column. Places are written to a map and
 * to the island's stamp, and read from the stamp first. A complete result is reused while the
 * links stay unchanged.
 */
#include "engraving/StaffOrdering.h"

#include "engraving/EngravingSupport.h"

#include <algorithm>
#include <list>
#include <unordered_set>
#include <vector>

namespace modern
{
// Cell b + a * n holds the relation of a to b. A negative size becomes 0, and the mapping starts
// as the identity, so rows without relations keep their given order.
TransitiveClosure::TransitiveClosure(prim::int64 size) : n(size < 0 ? 0 : size)
{
  relations.Resize(n * n);
  for (prim::int32& r : relations)
    r = None;
  mapping.Resize(n);
  for (prim::int64 i = 0; i < n; ++i)
    mapping[i] = i;
}

prim::int32 TransitiveClosure::inverse(prim::int32 relation)
{
  if (relation == Above)
    return Below;
  if (relation == Below)
    return Above;
  return relation;
}

bool TransitiveClosure::Set(prim::int64 a, prim::int64 b, prim::int32 relation)
{
  if (a < 0 || a >= n || b < 0 || b >= n)
  {
    prim::console.Line("Error: TransitiveClosure::Set: is out of bounds");
    conflicted = true;
    return false;
  }
  // Only Above and Below can contradict each other, as None and Conflicting are their own inverse.
  // After Set(0, 1, Above), either Set(0, 1, Below) or Set(1, 0, Above) marks both cells
  // Conflicting.
  if (relations[b + a * n] == inverse(relation) && relation != inverse(relation))
  {
    conflicted = true;
    relations[b + a * n] = Conflicting;
    relations[a + b * n] = Conflicting;
    return false;
  }
  relations[b + a * n] = relation;
  relations[a + b * n] = inverse(relation);
  return true;
}

prim::int32 TransitiveClosure::get(prim::int64 a, prim::int64 b) const
{
  if (a < 0 || a >= n || b < 0 || b >= n)
    return None;
  return a >= b ? relations[b + a * n] : inverse(relations[a + b * n]);
}

// Stores at most one relation that follows from that of i and j through a third row k. It needs i
// > j and Above or Below between them, as b is taken to be the opposite of a. With 0 above 1 and 1
// above 2, infer(1, 0) finds in its last loop that 2 is below 1 and sets 2 below 0. False means
// that nothing new was found or that Set met a contradiction.
bool TransitiveClosure::infer(prim::int64 i, prim::int64 j)
{
  const prim::int32 a = get(i, j);
  const prim::int32 b = a == Above ? Below : Above;
  for (prim::int64 k = 0; k < i; ++k)
    if (k != j && get(i, k) == b && get(j, k) != b)
      return Set(j, k, b);
  for (prim::int64 k = 0; k < j; ++k)
    if (get(j, k) == a && get(i, k) != a)
      return Set(i, k, a);
  for (prim::int64 k = j + 1; k < n; ++k)
    if (k != i && get(k, j) == b && get(k, i) != b)
      return Set(k, i, b);
  for (prim::int64 k = i + 1; k < n; ++k)
    if (get(k, i) == a && get(k, j) != a)
      return Set(k, j, a);
  return false;
}

void TransitiveClosure::close()
{
  bool changed = true;
  // A new relation can open deductions for pairs already passed, so the scan starts again from the
  // first pair after each one, until a whole scan adds none.
  while (changed)
  {
    changed = false;
    for (prim::int64 i = 1; i < n && !changed; ++i)
      for (prim::int64 j = 0; j < i && !changed; ++j)
      {
        const prim::int32 r = relations[j + i * n];
        if ((r == Above || r == Below) && infer(i, j))
          changed = true;
      }
  }
}

// Exchanges positions wherever a later row is above an earlier one. Comparing pairs is enough only
// after close(), which makes indirect relations explicit. mapping[c] ends as the old number of the
// row at position c: with 2 above 0 and 1 unrelated to both, it becomes 2, 1, 0.
void TransitiveClosure::order()
{
  close();
  for (prim::int64 i = 0; i + 1 < n; ++i)
    for (prim::int64 j = i + 1; j < n; ++j)
      if (get(mapping[i], mapping[j]) == Below)
        std::swap(mapping[i], mapping[j]);
}

prim::String TransitiveClosure::print() const
{
  prim::String text("   ");
  for (prim::int64 j = 0; j < n; ++j)
  {
    text << j << " ";
    if (j < 10)
      text << " ";
  }
  text << "\n  /";
  for (prim::int64 j = 0; j < n; ++j)
    text << "---";
  for (prim::int64 i = 0; i < n; ++i)
  {
    text << "\n" << i;
    if (i < 10)
      text << " ";
    text << "|";
    for (prim::int64 j = 0; j < n; ++j)
    {
      const prim::int32 r = get(i, j);
      char c = ' ';
      if (r == Above)
        c = '<';
      else if (r == Below)
        c = '>';
      else if (r == Conflicting)
        c = '!';
      else if (i == j)
        c = '=';
      text << c << "  ";
    }
  }
  text << "\nMapping   : ";
  for (prim::int64 m : mapping)
    text << m << " ";
  text << "\nConflicted: " << (conflicted ? "Yes" : "No");
  return text;
}

void StaffOrdering::setRow(graph::Island* island, prim::int64 row)
{
  places[island].row = row;
  if (Stamp* stamp = stampOf(island))
  {
    stamp->index1 = row;
    Stamp::notePlacingChange();
  }
}

void StaffOrdering::setInstant(graph::Island* island, prim::int64 instant)
{
  places[island].instant = instant;
  if (Stamp* stamp = stampOf(island))
  {
    stamp->index2 = instant;
    Stamp::notePlacingChange();
  }
}

// The stamp wins over the map, so a row changed directly in the stamp is the one returned. -1
// stands for an island found in neither.
prim::int64 StaffOrdering::rowOf(graph::Island* island) const
{
  if (Stamp* stamp = stampOf(island))
    return stamp->index1;
  auto found = places.find(island);
  return found != places.end() ? found->second.row : -1;
}

prim::int64 StaffOrdering::instantOf(graph::Island* island) const
{
  if (Stamp* stamp = stampOf(island))
    return stamp->index2;
  auto found = places.find(island);
  return found != places.end() ? found->second.instant : -1;
}

namespace
{
graph::Island* nextAlong(graph::Node* island, int linkKind, int direction)
{
  graph::Island* other = nullptr;
  graph::Node::findLinkedIsland(island, other, linkKind, direction);
  return other;
}

// The islands of the island's column, top to bottom. A column that closes on
// itself is walked once round.
void columnOf(graph::Island* island, std::vector<graph::Island*>& column)
{
  column.clear();
  graph::Island* top = island;
  {
    // The guard can end the climb in a column that loops; top is then an island of the loop, and
    // the walk down from it still meets the others.
    graph::ChainGuard guard(top);
    while (graph::Island* above = nextAlong(top, graph::InstantWiseLink, graph::Backward))
    {
      if (!guard.step(above))
        break;
      top = above;
    }
  }
  // The islands met so far are the column itself, one per staff: looking
  // through it costs less than a hash set of its own for every column. A
  // long one (only a damaged graph has it) is looked up in a set.
  constexpr std::size_t searched = 64;
  std::unordered_set<graph::Island*> met;
  for (graph::Island* current = top; current != nullptr;
       current = nextAlong(current, graph::InstantWiseLink, graph::Forward))
  {
    if (column.size() < searched)
    {
      if (std::find(column.begin(), column.end(), current) != column.end())
        break;
    }
    else
    {
      // The set is filled from the column once, at the 65th island; from then on the insertion
      // itself tells whether the walk has come round.
      if (met.empty())
        met.insert(column.begin(), column.end());
      if (!met.insert(current).second)
        break;
    }
    column.push_back(current);
  }
}
} // namespace

bool StaffOrdering::keeps(const graph::Graph& graph) const
{
  // Places are reused only after a complete ordering of the same graph with the same top and link
  // change count. The sizes must agree because update() pairs islands with keptPlaces by index.
  return rowsComplete && instantsComplete && keptGraph == &graph && keptTop == graph.getTop() &&
         keptChanges == graph::LinkList::changeCount() && keptPlaces.size() == std::size_t(islands.n());
}

void StaffOrdering::update(graph::Graph& graph, bool trace, bool placesWritten)
{
  // A reflow orders the staves again though nothing but the music's
  // placement changed; on a long score the walk through the whole graph
  // would be most of what the preparation costs.
  const std::uint64_t changes = graph::LinkList::changeCount();
  const bool keep = !trace && keeps(graph);
  if (keep && placesWritten)
    return;
  if (keep)
  {
    Stamp::notePlacingChange();
    // Writes the stamps straight from keptPlaces, with one change note ahead of the loop instead
    // of one for every setRow and setInstant.
    for (prim::count k = 0; k < islands.n(); ++k)
      if (Stamp* stamp = stampOf(islands[k]))
      {
        stamp->index1 = keptPlaces[std::size_t(k)].row;
        stamp->index2 = keptPlaces[std::size_t(k)].instant;
      }
    return;
  }
  orderRows(graph, trace);
  numberInstants(graph);
  buildGrid();
  keptGraph = &graph;
  keptTop = graph.getTop();
  // This is the count read before the ordering, so a link changed during it makes the next keeps()
  // fail.
  keptChanges = changes;
  keptPlaces.clear();
  if (rowsComplete && instantsComplete)
    for (graph::Island* island : islands)
      keptPlaces.push_back({rowOf(island), instantOf(island)});
}

void StaffOrdering::orderRows(graph::Graph& graph, bool trace)
{
  // Set again only as the last step, so both early returns leave the ordering incomplete and
  // update() keeps no places from it.
  rowsComplete = false;
  islands.Clear();
  places.clear();
  {
    prim::Array<graph::Node*> nodes;
    prim::Array<graph::Link*> links;
    graph.numberNodes(nodes, links);
    for (graph::Node* node : nodes)
      if (auto* island = dynamic_cast<graph::Island*>(node))
        islands.Add() = island;
  }

  // Number the chains. An island met by a second chain, or a chain that comes
  // back to itself, is a conflict: such a graph has no order of staves.
  bool brokenChains = false;
  std::unordered_set<graph::Island*> numbered;
  prim::int64 n = 0;
  for (graph::Island* island : islands)
  {
    // A chain is numbered from the island without a part-wise predecessor. A closed loop has none,
    // so unless a chain leads into it its islands stay unnumbered, which the count after the loop
    // detects.
    if (nextAlong(island, graph::PartWiseLink, graph::Backward) != nullptr)
      continue;
    for (graph::Island* current = island; current != nullptr;
         current = nextAlong(current, graph::PartWiseLink, graph::Forward))
    {
      if (!numbered.insert(current).second)
      {
        brokenChains = true;
        break;
      }
      setRow(current, n);
    }
    ++n;
  }
  if (prim::count(numbered.size()) != islands.n())
    brokenChains = true;

  if (n > MaximumRows)
  {
    prim::console.Line("Error: the graph has more than 64 staff rows; it is not laid out.");
    // With rows at 0, numberInstants() and buildGrid() take their empty branches, and no earlier
    // grid remains.
    rows = 0;
    rowEnds.Clear();
    rowSpans.Clear();
    return;
  }
  rows = n;

  TransitiveClosure closure(n);
  for (graph::Island* island : islands)
    if (graph::Island* below = nextAlong(island, graph::InstantWiseLink, graph::Forward))
    {
      // Islands left without a row are reported as the conflict below.
      if (rowOf(island) >= 0 && rowOf(below) >= 0)
        closure.Set(rowOf(island), rowOf(below), TransitiveClosure::Above);
    }
  if (trace)
    prim::console.Line(closure.print());
  closure.order();

  if (closure.isConflicted() || brokenChains)
  {
    prim::console.Line("Error: the graph has conflicting island relationships such");
    prim::console.Line(" as crossing staves. Aborting.");
    // The row ends of an earlier ordering may name islands deleted since.
    rowEnds.Clear();
    // rows stays n and the row ends are n empty entries, so instants are still numbered while the
    // row spans get -1 at both ends.
    rowEnds.Resize(n);
    return;
  }
  if (trace)
    prim::console.Line(closure.print());

  const prim::Array<prim::int64>& mapping = closure.getMapping();
  // Turns the mapping round: it names the old row at a new position, while an island needs the new
  // position of its old row. Mapping 2, 0, 1 gives newRow 1, 2, 0.
  std::vector<prim::int64> newRow(std::size_t(n), 0);
  for (prim::int64 c = 0; c < n; ++c)
    newRow[std::size_t(mapping[c])] = c;
  for (graph::Island* island : islands)
  {
    const prim::int64 row = rowOf(island);
    if (row >= 0 && row < n)
      setRow(island, newRow[std::size_t(row)]);
  }

  rowEnds.Clear();
  rowEnds.Resize(n);
  for (graph::Island* island : islands)
  {
    const prim::int64 row = rowOf(island);
    if (row < 0 || row >= n)
      continue;
    if (nextAlong(island, graph::PartWiseLink, graph::Backward) == nullptr)
      rowEnds[row].first = island;
    if (nextAlong(island, graph::PartWiseLink, graph::Forward) == nullptr)
      rowEnds[row].last = island;
  }
  rowsComplete = true;
}

void StaffOrdering::numberInstants(graph::Graph& graph)
{
  instantsComplete = false;
  islandsPerInstant.Clear();
  instantCount = 0;
  graph::Island* top = dynamic_cast<graph::Island*>(graph.getTop());
  if (rows <= 0 || top == nullptr)
  {
    rowSpans.Clear();
    rowSpans.Resize(rowEnds.n());
    return;
  }

  // The frontier: the last numbered island of every staff still going on.
  std::list<graph::Island*> frontier;
  // Iterators into a std::list stay valid while other entries come and go, so a staff's slot can
  // be found and overwritten without a search.
  std::unordered_map<graph::Island*, std::list<graph::Island*>::iterator> inFrontier;
  std::unordered_set<graph::Island*> numbered;
  std::vector<graph::Island*> column;

  columnOf(top, column);
  for (graph::Island* island : column)
  {
    inFrontier[island] = frontier.insert(frontier.end(), island);
    numbered.insert(island);
    setInstant(island, 0);
  }
  islandsPerInstant.Add() = prim::int64(column.size());
  prim::int64 next = 1;

  std::vector<graph::Island*> predecessors;
  auto cursor = frontier.begin();
  bool takenThisPass = false;
  bool stuck = false;
  // A column is taken once the predecessors of its islands are all in the frontier. Take staves a0
  // a1 a2 and b0 b1 b2, where a1 and b1 stand alone and a2 shares a column with b2: a1 gets
  // instant 1, a2 has to wait for b1, b1 gets 2 and the shared column 3.
  while (!frontier.empty())
  {
    if (cursor == frontier.end())
    {
      // A full pass that takes no column would only repeat itself, as nothing that readiness
      // depends on has changed. Staves dropped during it had no next island, so no column waits
      // for them.
      if (!takenThisPass)
      {
        prim::console.Line("Error: the instants of the graph cannot be ordered.");
        stuck = true;
        break;
      }
      takenThisPass = false;
      cursor = frontier.begin();
      continue;
    }
    graph::Island* s = *cursor;
    graph::Island* t = nextAlong(s, graph::PartWiseLink, graph::Forward);
    if (t == nullptr)
    {
      inFrontier.erase(s);
      cursor = frontier.erase(cursor);
      continue;
    }
    columnOf(t, column);
    bool ready = true;
    predecessors.clear();
    for (graph::Island* island : column)
    {
      // An island without a predecessor begins its staff here and does not hold the column back.
      graph::Island* before = nextAlong(island, graph::PartWiseLink, graph::Backward);
      // An island numbered already would be numbered twice: the links close
      // into a cycle, and the column can never be taken. Nor can a column two
      // of whose islands follow the same one: a staff goes on in one island.
      if ((before != nullptr && (inFrontier.count(before) == 0 ||
                                 std::find(predecessors.begin(), predecessors.end(), before) != predecessors.end())) ||
          numbered.count(island) != 0)
        ready = false;
      predecessors.push_back(before);
    }
    if (!ready)
    {
      ++cursor;
      continue;
    }
    for (std::size_t k = 0; k < column.size(); ++k)
    {
      graph::Island* island = column[k];
      if (graph::Island* before = predecessors[k])
      {
        // The follower takes over its predecessor's slot, so the list keeps its order and the
        // cursor, left where it is, goes on along the same staff.
        auto place = inFrontier[before];
        inFrontier.erase(before);
        *place = island;
        inFrontier[island] = place;
      }
      else
        inFrontier[island] = frontier.insert(frontier.end(), island);
      numbered.insert(island);
      setInstant(island, next);
    }
    islandsPerInstant.Add() = prim::int64(column.size());
    ++next;
    takenThisPass = true;
  }

  rowSpans.Clear();
  rowSpans.Resize(rowEnds.n());
  for (prim::count r = 0; r < rowEnds.n(); ++r)
  {
    rowSpans[r].first = rowEnds[r].first != nullptr ? instantOf(rowEnds[r].first) : -1;
    rowSpans[r].last = rowEnds[r].last != nullptr ? instantOf(rowEnds[r].last) : -1;
  }
  instantCount = next;
  // Islands that the walk from the top's column never reaches make the numbering incomplete even
  // when it does not get stuck.
  instantsComplete = !stuck && prim::count(numbered.size()) == islands.n();
}

void StaffOrdering::buildGrid()
{
  grid.Clear();
  if (rows <= 0 || instantCount <= 0)
  {
    gridColumns = 1;
    return;
  }
  gridColumns = instantCount;
  grid.Resize(rows * instantCount);
  for (graph::Island*& entry : grid)
    entry = nullptr;
  for (graph::Island* island : islands)
  {
    const prim::int64 row = rowOf(island), instant = instantOf(island);
    // Islands without a valid place are left out, and a cell that no island fills stays null. With
    // ten instants, row 2 and instant 5 land at index 25.
    if (row >= 0 && row < rows && instant >= 0 && instant < instantCount)
      grid[instant + row * gridColumns] = island;
  }
}

graph::Island* StaffOrdering::island(prim::int64 row, prim::int64 instant) const
{
  // When there are rows but no numbered instants, gridColumns is 1 and the grid is empty; the test
  // of grid.n() then keeps row 0, instant 0 from reading past it.
  if (row < 0 || row >= rows || instant < 0 || instant >= gridColumns || grid.n() == 0)
    return nullptr;
  return grid[instant + row * gridColumns];
}
} // namespace modern
