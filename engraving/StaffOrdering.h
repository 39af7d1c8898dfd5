#pragma once
// The staff rows and instants of a music graph. A row is a chain of islands
// along PartWiseLink (one staff, left to right); an instant is a column along
// InstantWiseLink (one time point, top staff down). The rows are ordered top
// to bottom by the relation "lies directly above", closed transitively; the
// instants are numbered by a left-to-right sweep; every island's stamp gets
// its row and instant, and a grid holds the islands by row and instant.
#include "engraving/Stamp.h"
#include "graph/Graph.h"
#include "primitives/Array.h"
#include "primitives/String.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace modern
{
// The order relation between n rows, with the conflicts it meets.
class TransitiveClosure
{
public:
  enum Relation : prim::int32
  {
    None = 0,
    Above = 1,
    Below = 2,
    Conflicting = 3
  };

  explicit TransitiveClosure(prim::int64 n);

  // Stores the relation of a to b and its inverse at (b, a). False, with the
  // conflicted flag set, for a row out of range or a relation that reverses
  // the stored one (both places then hold Conflicting).
  bool Set(prim::int64 a, prim::int64 b, prim::int32 relation);
  // The relation of a to b (the lower triangle is what counts).
  prim::int32 get(prim::int64 a, prim::int64 b) const;
  // Infers relations until nothing new follows.
  void close();
  // Closes, then sorts the mapping so that upper rows come first.
  void order();
  bool isConflicted() const { return conflicted; }
  prim::int64 size() const { return n; }
  const prim::Array<prim::int64>& getMapping() const { return mapping; }
  // The relation as a table, for tracing.
  prim::String print() const;

  static prim::int32 inverse(prim::int32 relation);

private:
  // One inference from the known pair (i, j), i > j; true when it stored a
  // new relation.
  bool infer(prim::int64 i, prim::int64 j);

  prim::int64 n;
  prim::Array<prim::int32> relations; // (a, b) at b + a * n
  bool conflicted = false;
  prim::Array<prim::int64> mapping;
};

class StaffOrdering
{
public:
  // More rows than any score of the program has; the relation between rows
  // grows with their square, so a file asking for more is not laid out.
  static constexpr prim::int64 MaximumRows = 64;

  struct RowEnds
  {
    graph::Island* first = nullptr;
    graph::Island* last = nullptr;
  };
  struct RowSpan
  {
    prim::int64 first = -1;
    prim::int64 last = -1;
  };

  prim::Array<graph::Island*> islands;
  prim::int64 rows = 0;
  prim::int64 instantCount = 0;
  prim::Array<RowEnds> rowEnds;
  prim::Array<RowSpan> rowSpans;
  prim::Array<prim::int64> islandsPerInstant;
  prim::Array<graph::Island*> grid; // row-major: (row, instant) at instant + row * gridColumns
  prim::int64 gridColumns = 1;

  // orderRows, numberInstants and buildGrid. An ordering that placed every
  // island is kept while the graph, its top and every list of links stay the
  // same: then only the stamps are given their rows and instants again (a
  // stamp made since has none), unless the caller says it has written them
  // already.
  void update(graph::Graph& graph, bool trace, bool placesWritten = false);
  // Whether update would keep the ordering as it is: it placed every
  // island, and the graph, its top and every list of links are the same.
  bool keeps(const graph::Graph& graph) const;
  void orderRows(graph::Graph& graph, bool trace);
  void numberInstants(graph::Graph& graph);
  void buildGrid();
  // The island at (row, instant), or null.
  graph::Island* island(prim::int64 row, prim::int64 instant) const;

private:
  // Row and instant are kept here while the ordering works, and written to
  // the stamps; an island without a stamp is ordered all the same.
  struct Place
  {
    prim::int64 row = -1;
    prim::int64 instant = -1;
  };
  std::unordered_map<const graph::Node*, Place> places;

  // What the last ordering needs to be kept: whether it placed every island
  // without an error, what it ordered, and each island's place (in the order
  // of islands).
  bool rowsComplete = false;
  bool instantsComplete = false;
  const graph::Graph* keptGraph = nullptr;
  const graph::Node* keptTop = nullptr;
  std::uint64_t keptChanges = 0;
  std::vector<Place> keptPlaces;

  void setRow(graph::Island* island, prim::int64 row);
  void setInstant(graph::Island* island, prim::int64 instant);
  prim::int64 rowOf(graph::Island* island) const;
  prim::int64 instantOf(graph::Island* island) const;
};
} // namespace modern
