/*
 * Builds small graphs of islands, runs modern::StaffOrdering on them and compares the rows,
 * instants, grid and printed text with what is expected. Most tests make a grid with one vector
 * per staff, then change its links to get staves of unequal length, conflicts or cycles. The local
 * update helper puts new stamps on the islands before the ordering runs, and the ordering leaves
 * each island's row and instant in its stamp. For that reason the helpers that read stamps work
 * only after an update. A separate test drives TransitiveClosure directly.
 */
#include "engraving/EngravingSupport.h"
#include "engraving/StaffOrdering.h"
#include "tests/graph/GraphFixtures.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using fixtures::makeGrid;
using Grid = std::vector<std::vector<graph::Island*>>;

// Replaces the typesetting info of each island with a new stamp, so places written by an earlier
// update are gone and must be written again.
void hangStamps(graph::Graph& g)
{
  prim::Array<graph::Node*> nodes;
  prim::Array<graph::Link*> links;
  // Fills both arrays; the links are collected only because the call takes them, and the loop
  // below uses the nodes alone.
  g.numberNodes(nodes, links);
  for (graph::Node* node : nodes)
    if (auto* island = dynamic_cast<graph::Island*>(node))
      island->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new modern::Stamp(island));
}

// The console output of an ordering, without the line feed the console puts
// before its first line when something was printed before.
std::string update(modern::StaffOrdering& ordering, graph::Graph& g, bool trace = false)
{
  // Must come before the ordering's update, which writes rows and instants into these stamps.
  hangStamps(g);
  // Between this call and GetCapturedStdout nothing reaches the console, and captures cannot be
  // nested, so a caller must not hold one open around this helper.
  testing::internal::CaptureStdout();
  ordering.update(g, trace);
  std::string out = testing::internal::GetCapturedStdout();
  if (!out.empty() && out[0] == '\n')
    out.erase(0, 1);
  return out;
}

// The stamp is used without a null test, so the island must have been through update first.
prim::int64 rowOf(graph::Island* island) { return modern::stampOf(island)->staffRow(); }
prim::int64 instantOf(graph::Island* island) { return modern::stampOf(island)->instant(); }

// Draws one line per row, '#' for an island and '.' for a gap: a staff present at the first two of
// four instants gives "##..".
std::string gridText(const modern::StaffOrdering& o)
{
  std::string text;
  for (prim::int64 r = 0; r < o.rows; ++r)
  {
    for (prim::int64 i = 0; i < o.instantCount; ++i)
      text += o.island(r, i) != nullptr ? '#' : '.';
    text += '\n';
  }
  return text;
}

// Holds the line break inside the message but none at its end, so a test expecting a second error
// adds the "\n" itself.
const std::string conflictLines = "Error: the graph has conflicting island relationships such\n as crossing staves. Aborting.";
} // namespace

TEST(StaffOrdering, ThreeStavesTopFirst)
{
  graph::Graph g;
  Grid rows = makeGrid(g, 3, 4);
  modern::StaffOrdering o;
  EXPECT_EQ(update(o, g), "");
  EXPECT_EQ(o.rows, 3);
  EXPECT_EQ(o.instantCount, 4);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(rowOf(rows[r][i]), r);
      EXPECT_EQ(instantOf(rows[r][i]), i);
      EXPECT_EQ(o.island(r, i), rows[r][i]);
    }
  EXPECT_EQ(o.rowEnds[2].first, rows[2][0]);
  EXPECT_EQ(o.rowEnds[2].last, rows[2][3]);
  // Spans hold instants and include the last one, so four columns end at 3.
  EXPECT_EQ(o.rowSpans[1].last, 3);
  for (prim::int64 count : o.islandsPerInstant)
    EXPECT_EQ(count, 3);
  // One past the last row or instant is answered with null.
  EXPECT_EQ(o.island(3, 0), nullptr);
  EXPECT_EQ(o.island(0, 4), nullptr);
}

// The graph's top is the bottom staff's first island: its chain is met first
// and numbered 0, and the ordering puts the top staff back in row 0.
TEST(StaffOrdering, ChainsMetBottomFirst)
{
  graph::Graph g;
  Grid rows = makeGrid(g, 3, 2);
  g.setTop(rows[2][0]);
  modern::StaffOrdering o;
  const std::string out = update(o, g, true);
  // Chain 0, the bottom staff, goes to row 2 and chain 2 to row 0. This mapping is its own
  // inverse, so the text alone does not tell which way it is read.
  EXPECT_NE(out.find("Mapping   : 2 1 0"), std::string::npos) << out;
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(rowOf(rows[r][1]), r);
  EXPECT_EQ(o.rowEnds[0].first, rows[0][0]);
}

TEST(StaffOrdering, TraceShowsTheClosureBeforeAndAfterOrdering)
{
  graph::Graph g;
  makeGrid(g, 3, 2);
  modern::StaffOrdering o;
  // The grid's links relate neighbouring staves only, so the first table leaves 0 against 2 blank.
  // The second has it filled in: 0 above 1 and 1 above 2 give 0 above 2.
  EXPECT_EQ(update(o, g, true), "   0  1  2  \n"
                                "  /---------\n"
                                "0 |=  <     \n"
                                "1 |>  =  <  \n"
                                "2 |   >  =  \n"
                                "Mapping   : 0 1 2 \n"
                                "Conflicted: No\n"
                                "   0  1  2  \n"
                                "  /---------\n"
                                "0 |=  <  <  \n"
                                "1 |>  =  <  \n"
                                "2 |>  >  =  \n"
                                "Mapping   : 0 1 2 \n"
                                "Conflicted: No");
}

// 0 above 1, 1 above 2 and 2 above 0 (the last column closes on itself).
TEST(StaffOrdering, CrossingStavesKeepTheirChainOrder)
{
  graph::Graph g;
  Grid rows = makeGrid(g, 3, 3);
  rows[2][0]->connect(rows[0][0], graph::InstantWiseLink, graph::Forward);
  modern::StaffOrdering o;
  o.rowEnds.Resize(5); // left over from an earlier ordering
  EXPECT_EQ(update(o, g), conflictLines);
  EXPECT_EQ(o.rows, 3);
  EXPECT_EQ(o.instantCount, 3);
  EXPECT_EQ(gridText(o), "###\n###\n###\n");
  // Asserted, not just expected, because the loop below indexes up to 2. The five entries must
  // have shrunk to three.
  ASSERT_EQ(o.rowEnds.n(), 3);
  ASSERT_EQ(o.rowSpans.n(), 3);
  for (prim::int64 r = 0; r < 3; ++r)
  {
    // After a conflict the grid is still filled, but row ends stay null and spans stay at -1.
    EXPECT_EQ(o.rowEnds[r].first, nullptr);
    EXPECT_EQ(o.rowSpans[r].first, -1);
  }
}

TEST(StaffOrdering, StavesThatStartLaterOrEndEarlier)
{
  // Row 0 at instants 0-3, row 1 at 0-1, row 2 at 2-3.
  graph::Graph g;
  Grid rows = makeGrid(g, 2, 2);
  std::vector<graph::Island*> top = rows[0], second = rows[1], third;
  for (int i = 0; i < 2; ++i)
  {
    auto* island = new graph::Island;
    top.back()->connect(island, graph::PartWiseLink, graph::Forward);
    top.push_back(island);
  }
  for (int i = 0; i < 2; ++i)
  {
    auto* island = new graph::Island;
    // The first island has no predecessor, so it begins a chain of its own.
    if (!third.empty())
      third.back()->connect(island, graph::PartWiseLink, graph::Forward);
    // With i = 0 this hangs the island under top[2], which is what puts the start of the third
    // staff at instant 2.
    top[std::size_t(2 + i)]->connect(island, graph::InstantWiseLink, graph::Forward);
    third.push_back(island);
  }
  modern::StaffOrdering o;
  EXPECT_EQ(update(o, g), "");
  EXPECT_EQ(gridText(o), "####\n##..\n..##\n");
  EXPECT_EQ(o.rowSpans[0].first, 0);
  EXPECT_EQ(o.rowSpans[0].last, 3);
  EXPECT_EQ(o.rowSpans[1].first, 0);
  EXPECT_EQ(o.rowSpans[1].last, 1);
  EXPECT_EQ(o.rowSpans[2].first, 2);
  EXPECT_EQ(o.rowSpans[2].last, 3);
  // The top staff is present throughout and exactly one lower staff joins it, so the count is 2
  // everywhere.
  for (prim::int64 count : o.islandsPerInstant)
    EXPECT_EQ(count, 2);
}

TEST(StaffOrdering, OneStaffFromAScore)
{
  auto music = snvtest::scoreFromText("4/4 | C4 | D4 | E4 | bar | F4");
  modern::StaffOrdering o;
  EXPECT_EQ(update(o, *music), "");
  EXPECT_EQ(o.rows, 1);
  // The opening signs, four notes, the barline and the last note.
  EXPECT_EQ(o.instantCount, 7);
  EXPECT_EQ(gridText(o), "#######\n");
  for (prim::int64 i = 0; i < o.instantCount; ++i)
    EXPECT_EQ(instantOf(o.island(0, i)), i);
}

// Graphs no score has: each ends with an error line, none hangs.
TEST(StaffOrdering, DamagedGraphs)
{
  struct Case
  {
    const char* name;
    int staves, instants;
    // A plain function pointer, so the damage lambdas cannot capture anything and reach the
    // islands through the grid alone.
    void (*damage)(Grid& rows);
    std::string expected;
  };
  const std::string cannotOrder = "Error: the instants of the graph cannot be ordered.";
  const Case cases[] = {
      {"PartWiseLink cycle", 1, 3,
       [](Grid& r) { r[0][2]->connect(r[0][0], graph::PartWiseLink, graph::Forward); }, conflictLines},
      {"InstantWiseLink cycle", 2, 2,
       [](Grid& r) { r[1][1]->connect(r[0][1], graph::InstantWiseLink, graph::Forward); }, conflictLines},
      {"two forward PartWiseLinks", 2, 3,
       // The later link is never followed: the staves stay as they were.
       [](Grid& r) { r[0][0]->connect(r[1][2], graph::PartWiseLink, graph::Forward); }, ""},
      {"an island linked to itself", 1, 2,
       [](Grid& r) {
         r[0][1]->connect(r[0][1], graph::PartWiseLink, graph::Forward);
         r[0][1]->connect(r[0][1], graph::InstantWiseLink, graph::Forward);
       },
       ""},
      {"a staff that runs backwards into the other", 2, 3,
       [](Grid& r) {
         // The top staff puts instant 1 before 2, while the reversed link asks for 2 before 1, so
         // no order of instants satisfies both.
         r[1][1]->disconnect(r[1][2]);
         r[1][2]->connect(r[1][1], graph::PartWiseLink, graph::Forward);
       },
       conflictLines + std::string("\n") + cannotOrder},
      {"two islands of one instant that follow the same island", 2, 3,
       [](Grid& r) {
         r[1][0]->disconnect(r[1][1]);
         r[0][0]->connect(r[1][1], graph::PartWiseLink, graph::Forward);
       },
       conflictLines + std::string("\n") + cannotOrder},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Graph and ordering are made anew per case, so no damage or kept result carries over to the
    // next.
    graph::Graph g;
    Grid rows = makeGrid(g, c.staves, c.instants);
    c.damage(rows);
    modern::StaffOrdering o;
    EXPECT_EQ(update(o, g), c.expected);
  }
}

TEST(StaffOrdering, RefusesMoreThan64Rows)
{
  graph::Graph g;
  makeGrid(g, 65, 1);
  modern::StaffOrdering o;
  EXPECT_EQ(update(o, g), "Error: the graph has more than 64 staff rows; it is not laid out.");
  EXPECT_EQ(o.rows, 0);
  EXPECT_EQ(o.instantCount, 0);
  EXPECT_EQ(o.grid.n(), 0);

  graph::Graph fits;
  makeGrid(fits, 64, 2);
  // The same ordering object is used again, showing that a refusal does not stick and that 64 rows
  // is still accepted.
  EXPECT_EQ(update(o, fits), "");
  EXPECT_EQ(o.rows, 64);
}

TEST(TransitiveClosure, SettingRelations)
{
  // Out-of-range calls print an error, which is captured here and checked below.
  testing::internal::CaptureStdout();
  modern::TransitiveClosure outside(3);
  // Valid indices for size 3 are 0 to 2. A refused relation also marks the closure as conflicted.
  EXPECT_FALSE(outside.Set(3, 0, modern::TransitiveClosure::Above));
  EXPECT_TRUE(outside.isConflicted());
  EXPECT_FALSE(modern::TransitiveClosure(3).Set(0, -1, modern::TransitiveClosure::Above));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: TransitiveClosure::Set: is out of bounds"), std::string::npos);

  modern::TransitiveClosure c(3);
  EXPECT_TRUE(c.Set(0, 1, modern::TransitiveClosure::Above));
  EXPECT_EQ(c.get(1, 0), modern::TransitiveClosure::Below);
  EXPECT_TRUE(c.Set(0, 1, modern::TransitiveClosure::Above)) << "setting it again";
  EXPECT_FALSE(c.isConflicted());
  // Setting 0 above 1 stored 1 below 0, so claiming 1 above 0 contradicts it and both cells turn
  // Conflicting.
  EXPECT_FALSE(c.Set(1, 0, modern::TransitiveClosure::Above)) << "over its stored inverse";
  EXPECT_TRUE(c.isConflicted());
  EXPECT_EQ(c.get(0, 1), modern::TransitiveClosure::Conflicting);
  EXPECT_EQ(c.get(1, 0), modern::TransitiveClosure::Conflicting);
}

// An ordering is kept between updates while no link changes: stamps made
// since still get their places, and any change of the links (a new column, a
// list reordered) is ordered anew, as a fresh ordering of the same graph is.
TEST(StaffOrdering, KeptUntilTheLinksChange)
{
  graph::Graph g;
  Grid rows = makeGrid(g, 2, 3);
  modern::StaffOrdering o;
  EXPECT_EQ(update(o, g), "");
  EXPECT_EQ(update(o, g), ""); // new stamps, the same links
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(rowOf(rows[r][i]), r);
      EXPECT_EQ(instantOf(rows[r][i]), i);
    }

  // Updates a fresh ordering first and the kept one second. As update replaces the stamps, those
  // left afterwards carry the places given by the kept ordering, which the checks after each step
  // read.
  auto matchesFresh = [&](const char* step) {
    SCOPED_TRACE(step);
    modern::StaffOrdering fresh;
    EXPECT_EQ(update(fresh, g), "");
    const std::string freshGrid = gridText(fresh);
    EXPECT_EQ(update(o, g), "");
    EXPECT_EQ(gridText(o), freshGrid);
    EXPECT_EQ(o.instantCount, fresh.instantCount);
    // A failed assertion leaves only this lambda; it keeps the loop from comparing lists of
    // different length.
    ASSERT_EQ(o.islands.n(), fresh.islands.n());
    for (prim::count k = 0; k < o.islands.n(); ++k)
      EXPECT_EQ(o.islands[k], fresh.islands[k]);
  };
  // A column at the end: one more instant.
  auto* top = new graph::Island;
  auto* bottom = new graph::Island;
  rows[0][2]->connect(top, graph::PartWiseLink, graph::Forward);
  rows[1][2]->connect(bottom, graph::PartWiseLink, graph::Forward);
  top->connect(bottom, graph::InstantWiseLink, graph::Forward);
  matchesFresh("a column added");
  EXPECT_EQ(o.instantCount, 4);
  EXPECT_EQ(instantOf(bottom), 3);

  // The top island's links reversed: the walk meets the islands in another
  // order.
  graph::Island* first = rows[0][0];
  // Copied before any slot is written, since setting in place would overwrite links still to be
  // read: a, b, c becomes c, b, a.
  std::vector<graph::Link*> links;
  for (prim::count k = 0; k < first->links.size(); ++k)
    links.push_back(first->links[k]);
  for (std::size_t k = 0; k < links.size(); ++k)
    first->links.set(prim::count(k), links[links.size() - 1 - k]);
  matchesFresh("links reordered");

  // A staff ending early: the last column loses its bottom island.
  bottom->disconnect(rows[1][2]);
  // Both links go before the delete, so no neighbour keeps a link to a freed island. The top
  // island stays, which is why the fourth instant survives with a gap in row 1.
  bottom->disconnect(top);
  delete bottom;
  matchesFresh("an island removed");
  EXPECT_EQ(gridText(o), "####\n###.\n");
}
