// The icon tables held to their catalogue rows (record counts by operation,
// bounds over all points, open subpaths), to the rules every table keeps,
// and to the relations between icons that are drawn from one another.
#include "icons/IconIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One catalogue line. The counts m, l, c and z are records by operation, and open is the number of
// subpaths without a close record. The bounds run left, top, right, bottom in the order x0, y0,
// x1, y1, each with its own tolerance.
struct Row
{
  int number = 0;
  std::string name;
  int m = 0, l = 0, c = 0, z = 0, records = 0, open = 0;
  double bounds[4] = {0, 0, 0, 0};
  double tolerance[4] = {0.5, 0.5, 0.5, 0.5};
};

// Reads the tab-separated rows, skipping blank lines and lines that start with #. Column 2 is not
// used. A row with too few columns or a bad number throws from at() or stoi() and so fails the
// calling test. A file that cannot be opened gives no rows, which the row count and the built
// count in the tests below catch.
std::vector<Row> catalogue()
{
  std::vector<Row> rows;
  std::ifstream in(SNV_TEST_DATA_DIR "/fixtures/catalogue.tsv");
  std::string line;
  while (std::getline(in, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> f;
    std::istringstream s(line);
    std::string field;
    while (std::getline(s, field, '\t'))
      f.push_back(field);
    Row r;
    r.number = std::stoi(f.at(0));
    r.name = f.at(1);
    r.m = std::stoi(f.at(3));
    r.l = std::stoi(f.at(4));
    r.c = std::stoi(f.at(5));
    r.z = std::stoi(f.at(6));
    r.records = std::stoi(f.at(7));
    r.open = std::stoi(f.at(9));
    // A dash means the row states no bounds, and the zeros and default tolerances stay in place.
    if (f.at(8) != "-")
    {
      std::istringstream b(f.at(8));
      for (int i = 0; i < 4; ++i)
      {
        std::string v;
        std::getline(b, v, ',');
        r.bounds[i] = std::stod(v);
        // The way a bound is written sets how closely it is held: "938" allows 0.5 either way, as
        // a rounded figure, and "926.41" allows 0.01.
        r.tolerance[i] = v.find('.') == std::string::npos ? 0.5 : 0.01;
      }
    }
    rows.push_back(r);
  }
  return rows;
}

// A table's records up to and including its end record.
std::vector<IconPathRecord> walk(IconOutline table)
{
  std::vector<IconPathRecord> out;
  // The cap ends the walk when no end record turns up, and the caller can tell because the last
  // record is not '0'. IconEmpty must not be passed here: its single record has the value 0, not
  // the character, so the loop would step past it.
  for (int i = 0; i < 1000; ++i)
  {
    out.push_back(table[i]);
    if (table[i].op == '0')
      break;
  }
  return out;
}

// Gives null both for an unknown name and for an entry that has no table yet. walk reads through
// its argument at once, so it needs a result that is not null.
IconOutline table(const char* name)
{
  const IconIndexEntry* e = findIcon(name);
  return e != nullptr ? e->table : nullptr;
}

struct Box
{
  // The box starts inside out, so the first point taken sets both corners. With no points it stays
  // that way, and x0 is greater than x1.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void take(const prim::Complex<double>& p)
  {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
};

// Boxes the stored points, control points of curves included, so the result can be larger than the
// drawn shape. Close and end records are left out, and so are p2 and p3 of moves and lines,
// because their unused (0, 0) points would pull the box to the origin.
Box bounds(const std::vector<IconPathRecord>& records)
{
  Box b;
  for (const IconPathRecord& r : records)
    if (r.op == 'm' || r.op == 'l')
      b.take(r.p1);
    else if (r.op == 'c')
    {
      b.take(r.p1);
      b.take(r.p2);
      b.take(r.p3);
    }
  return b;
}

bool zero(const prim::Complex<double>& p)
{
  return p.x == 0.0 && p.y == 0.0;
}

double distance(const prim::Complex<double>& a, const prim::Complex<double>& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Every point of b against the same point of a under the map, record for
// record; the greatest distance, or a huge value when the operations differ.
template <typename Map>
double greatestDistance(const std::vector<IconPathRecord>& a, const std::vector<IconPathRecord>& b, Map map)
{
  // Tables of different length cannot be paired record for record, and 1e300 fails whatever
  // tolerance the tests use.
  if (a.size() != b.size())
    return 1e300;
  double worst = 0.0;
  for (size_t i = 0; i < a.size(); ++i)
  {
    if (a[i].op != b[i].op)
      return 1e300;
    worst = std::max({worst, distance(map(a[i].p1), b[i].p1), distance(map(a[i].p2), b[i].p2),
                      distance(map(a[i].p3), b[i].p3)});
  }
  return worst;
}

// The subpaths of a table, each from its move record up to the next move or
// the end record.
std::vector<std::vector<IconPathRecord>> subpaths(const std::vector<IconPathRecord>& records)
{
  std::vector<std::vector<IconPathRecord>> out;
  for (const IconPathRecord& r : records)
  {
    // A move opens a new subpath, and anything before the first move is dropped. The end record is
    // left out but a close record is kept, so a last record of 'z' marks a closed subpath.
    if (r.op == 'm')
      out.emplace_back();
    if (r.op != '0' && !out.empty())
      out.back().push_back(r);
  }
  return out;
}

// Unused points of a subpath's records read (0, 0) under any map, so maps
// keep them there when comparing.
prim::Complex<double> keepZero(const prim::Complex<double>& p, prim::Complex<double> mapped)
{
  // Without this, a mirror such as 1000 - x would send an unused (0, 0) to (1000, 0) and report a
  // distance of 1000 from the other table's unused point. A real point exactly at the origin is
  // left unmapped too.
  return zero(p) ? p : mapped;
}
} // namespace

TEST(IconIndex, ListsTheHundredAndOneNamesInCatalogueOrder)
{
  const std::vector<Row> rows = catalogue();
  // The sizes must agree before the loop, which indexes rows by the same i as IconIndex.
  ASSERT_EQ(rows.size(), size_t(IconCount));
  std::set<std::string> names;
  for (int i = 0; i < IconCount; ++i)
  {
    EXPECT_EQ(IconIndex[i].number, i + 1);
    EXPECT_EQ(IconIndex[i].name, rows[i].name) << "number " << i + 1;
    // The set drops duplicates, so its final size shows whether two entries share a name.
    names.insert(IconIndex[i].name);
    EXPECT_EQ(iconByNumber(i + 1), &IconIndex[i]);
  }
  EXPECT_EQ(names.size(), size_t(IconCount));
  EXPECT_EQ(findIcon("IconZoomArrows")->number, 101);
  // Lookup is case-sensitive: one lower-case letter is enough to find nothing.
  EXPECT_EQ(findIcon("IconZoomarrows"), nullptr);
  EXPECT_EQ(findIcon(nullptr), nullptr);
  // Numbers start at 1, so 0 and 102 are the nearest values outside the 101 icons. Both give null.
  EXPECT_EQ(iconByNumber(0), nullptr);
  EXPECT_EQ(iconByNumber(102), nullptr);
}

TEST(IconIndex, TheEmptyTableIsOneAllZeroRecordAtSixtyEight)
{
  const IconIndexEntry* e = iconByNumber(IconEmptyNumber);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "IconEmpty");
  ASSERT_EQ(e->table, IconEmpty);
  EXPECT_EQ(IconEmpty[0].op, 0); // the value 0, not the end code '0'
  EXPECT_TRUE(zero(IconEmpty[0].p1) && zero(IconEmpty[0].p2) && zero(IconEmpty[0].p3));
}

TEST(IconTables, EachBuiltTableMeetsItsCatalogueRowAndTheTableRules)
{
  int built = 0;
  for (const Row& row : catalogue())
  {
    const IconIndexEntry* e = iconByNumber(row.number);
    // Entries without a table are passed over, and so is the empty icon, which has no end record
    // for walk to stop at.
    if (e->table == nullptr || row.number == IconEmptyNumber)
      continue;
    ++built;
    SCOPED_TRACE(row.name);
    const std::vector<IconPathRecord> records = walk(e->table);
    // The checks below rely on the walk having reached the end record, so a table without one
    // stops the test here.
    ASSERT_EQ(records.back().op, '0') << "no end record";
    std::map<char, int> count;
    for (size_t i = 0; i < records.size(); ++i)
    {
      const IconPathRecord& r = records[i];
      ++count[r.op];
      if (i == 0)
      {
        EXPECT_EQ(r.op, 'm');
      }
      if (i > 0 && records[i - 1].op == 'z')
      {
        // After a close, only a new move or the end may follow. This keeps each subpath to at most
        // one close, on which the open count below depends.
        EXPECT_TRUE(r.op == 'm' || r.op == '0') << "record " << i;
      }
      if (i > 0 && records[i - 1].op == 'm')
      {
        // Two moves in a row would make a subpath with nothing drawn in it.
        EXPECT_NE(r.op, 'm') << "record " << i;
      }
      if (r.op != 'c')
      {
        // Unused points must be exactly zero. keepZero and the record comparisons in the later
        // tests build on this.
        EXPECT_TRUE(zero(r.p2) && zero(r.p3)) << "record " << i;
      }
      if (r.op == 'z' || r.op == '0')
      {
        EXPECT_TRUE(zero(r.p1)) << "record " << i;
      }
      EXPECT_TRUE(r.op == 'm' || r.op == 'l' || r.op == 'c' || r.op == 'z' || r.op == '0') << "record " << i;
    }
    EXPECT_EQ(count['m'], row.m);
    EXPECT_EQ(count['l'], row.l);
    EXPECT_EQ(count['c'], row.c);
    EXPECT_EQ(count['z'], row.z);
    EXPECT_EQ(count['0'], 1);
    EXPECT_EQ(int(records.size()), row.records);
    // Each move starts one subpath and each close ends one, so the difference is the number left
    // open: four moves and one close leave three.
    EXPECT_EQ(count['m'] - count['z'], row.open);
    const Box b = bounds(records);
    const double got[4] = {b.x0, b.y0, b.x1, b.y1};
    // The added 1e-9 lets a bound that lies exactly on its tolerance pass in spite of
    // floating-point rounding.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], row.bounds[i], row.tolerance[i] + 1e-9) << "bound " << i;
  }
  // Skipped entries would otherwise let the test pass with nothing checked, so a minimum number of
  // tables must have gone through it.
  EXPECT_GE(built, 64);
}

TEST(IconTables, OpenSubpathsEndOnTheirFirstPointExceptInTheMagnifier)
{
  for (const IconIndexEntry& e : IconIndex)
  {
    if (e.table == nullptr || e.number == IconEmptyNumber)
      continue;
    for (const auto& sub : subpaths(walk(e.table)))
    {
      // A close record returns to the start by itself, so only the subpaths without one have to
      // come back by their own points.
      if (sub.back().op == 'z')
        continue;
      const IconPathRecord& last = sub.back();
      // A curve ends at p3, after its two control points. Moves and lines keep their only point in
      // p1.
      const prim::Complex<double> end = last.op == 'c' ? last.p3 : last.p1;
      if (std::string(e.name) == "IconZoom")
        continue;
      EXPECT_LE(distance(end, sub.front().p1), 0.01) << e.name;
    }
  }
  // The plus and the minus of the magnifier stop one edge short; its
  // handle returns to its start.
  const auto zoom = subpaths(walk(IconZoom));
  ASSERT_EQ(zoom.size(), size_t(4));
  // Counts the gaps wider than one unit among subpaths 1 to 3. Exactly two must be open this way,
  // so a change that closes either sign or opens the handle is noticed.
  int short_ = 0;
  for (size_t i = 1; i < zoom.size(); ++i)
  {
    const IconPathRecord& last = zoom[i].back();
    const prim::Complex<double> end = last.op == 'c' ? last.p3 : last.p1;
    short_ += distance(end, zoom[i].front().p1) > 1.0 ? 1 : 0;
  }
  EXPECT_EQ(short_, 2);
}

TEST(IconTables, IconsDrawnFromOneAnotherKeepTheirRelations)
{
  using P = prim::Complex<double>;
  // The map is a plain function pointer, which works only for lambdas that capture nothing, so
  // each case writes its constants in its own body.
  struct Case
  {
    const char* from;
    const char* to;
    double tolerance;
    P (*map)(const P&);
  };
  // Each map uses the icon's own coordinates. 1000 - x mirrors left and right, taking x = 200 to
  // 800, while 48 - x with 48 - y is a half turn about (24, 24). The book is scaled and shifted by
  // a different amount on each axis.
  const Case cases[] = {
      {"IconArrowLeft", "IconArrowRight", 0.1, [](const P& p) { return P(1000.0 - p.x, p.y); }},
      {"IconFastBackward", "IconFastForward", 0.05, [](const P& p) { return P(1000.0 - p.x, p.y); }},
      {"IconArrowDown", "IconArrowUp", 0.001, [](const P& p) { return P(48.0 - p.x, 48.0 - p.y); }},
      {"IconBook", "IconDocument", 0.011,
       [](const P& p) { return P(0.98199 * p.x + 2.474, 0.98740 * p.y + 6.294); }},
  };
  for (const Case& c : cases)
  {
    const auto a = walk(table(c.from));
    const auto b = walk(table(c.to));
    // keepZero gets the point both before and after the map, because only the original tells
    // whether it was unused.
    EXPECT_LE(greatestDistance(a, b, [&c](const P& p) { return keepZero(p, c.map(p)); }), c.tolerance)
        << c.from << " to " << c.to;
  }
  // The left and right alignment bars mirror each other as shapes: the same
  // bars, whatever way each is traced.
  const Box left = bounds(walk(IconAlignLeft)), right = bounds(walk(IconAlignRight));
  // Mirroring swaps the sides, so the left edge of one box is held against the right edge of the
  // other.
  EXPECT_NEAR(left.x0, 1000.0 - right.x1, 0.1);
  EXPECT_NEAR(left.x1, 1000.0 - right.x0, 0.1);
}

TEST(IconTables, TheSpeakerAndItsArcsAreTheSameRecordsInTheFourVolumeIcons)
{
  const auto high = subpaths(walk(IconVolumeHigh));
  const auto medium = subpaths(walk(IconVolumeMedium));
  const auto low = subpaths(walk(IconVolumeLow));
  const auto off = subpaths(walk(IconVolumeOff));
  // The subpath counts are settled first because the comparisons below pick subpaths by fixed
  // index.
  ASSERT_EQ(high.size(), size_t(4));
  ASSERT_EQ(medium.size(), size_t(4));
  ASSERT_EQ(low.size(), size_t(2));
  ASSERT_EQ(off.size(), size_t(1));
  const auto same = [](const std::vector<IconPathRecord>& a, const std::vector<IconPathRecord>& b) {
    // The distance must be exactly zero: the shared shapes are repeated number for number, not
    // merely drawn alike.
    return greatestDistance(a, b, [](const prim::Complex<double>& p) { return p; }) == 0.0;
  };
  // The body: high's copy has one more record, a line back to its start.
  auto highBody = high[3];
  ASSERT_EQ(highBody[highBody.size() - 2].op, 'l');
  EXPECT_TRUE(distance(highBody[highBody.size() - 2].p1, highBody[0].p1) < 1e-9);
  // The extra line is the last record but one, so the erase leaves the subpath's final record in
  // place. highBody is a copy, and high itself stays whole for the arc checks.
  highBody.erase(highBody.end() - 2);
  EXPECT_TRUE(same(off[0], low[1]));
  EXPECT_TRUE(same(off[0], medium[3]));
  EXPECT_TRUE(same(off[0], highBody));
  // The arcs: middle in high and medium, inner in high, medium and low.
  EXPECT_TRUE(same(high[1], medium[1]));
  EXPECT_TRUE(same(high[2], medium[2]));
  EXPECT_TRUE(same(high[2], low[0]));
  // The sliver carries medium's bounds down to high's lower edge.
  const Box m = bounds(walk(IconVolumeMedium));
  // Taken over the whole icon, subpath 0 included. The loop below starts at 1 to leave that
  // subpath out, and the lower edge then falls from 948.04 to under 946.
  EXPECT_NEAR(m.y0, 926.41, 0.01);
  EXPECT_NEAR(m.y1, 948.04, 0.01);
  std::vector<IconPathRecord> withoutSliver;
  for (size_t i = 1; i < medium.size(); ++i)
    withoutSliver.insert(withoutSliver.end(), medium[i].begin(), medium[i].end());
  EXPECT_LT(bounds(withoutSliver).y1, 946.0);
}

TEST(IconTables, TheMinusMatchesThePlussCrossbarAndTheSmallDropIsHalfTheLarge)
{
  // Fitted into equal squares by their bounds (both are 938.95 wide), the
  // minus bar lies over the plus's horizontal arm.
  const Box plus = bounds(walk(IconPlus)), minus = bounds(walk(IconMinus));
  double armTop = 1e300, armBottom = -1e300;
  // Finds the horizontal arm by its ends: the straight-line points that lie on the plus's far left
  // or far right. The least and greatest y among them are the arm's top and bottom edges.
  for (const IconPathRecord& r : walk(IconPlus))
    if ((r.op == 'l' || r.op == 'm') && (std::fabs(r.p1.x - plus.x0) < 1e-6 || std::fabs(r.p1.x - plus.x1) < 1e-6))
    {
      armTop = std::min(armTop, r.p1.y);
      armBottom = std::max(armBottom, r.p1.y);
    }
  const double plusSide = std::max(plus.x1 - plus.x0, plus.y1 - plus.y0);
  const double minusSide = std::max(minus.x1 - minus.x0, minus.y1 - minus.y0);
  // Each fitted into a square of side plusSide, centred.
  const double plusTop = armTop - 24.7 - (plus.y0 + (plus.y1 - plus.y0) / 2.0);
  // Heights are measured from the middle of each icon's box, so the two can be compared wherever
  // they sit in their own coordinates.
  const double plusBottom = armBottom + 24.7 - (plus.y0 + (plus.y1 - plus.y0) / 2.0);
  // The plus is the reference square and keeps its size. Only the minus is scaled, by the ratio of
  // the longer sides.
  const double k = plusSide / minusSide;
  const double minusTop = (minus.y0 - (minus.y0 + minus.y1) / 2.0) * k;
  const double minusBottom = (minus.y1 - (minus.y0 + minus.y1) / 2.0) * k;
  EXPECT_NEAR(plusTop, minusTop, 0.2);
  EXPECT_NEAR(plusBottom, minusBottom, 0.2);

  const auto drops = subpaths(walk(IconDrops));
  ASSERT_EQ(drops.size(), size_t(4));
  // Subpaths 0 and 1 are the large drop, 2 and 3 the small one, so i is paired with i + 2. The
  // first move of each drop is the fixed point for the scaling.
  const prim::Complex<double> large = drops[0][0].p1, small = drops[2][0].p1;
  EXPECT_NEAR(small.x, 175.5, 0.01);
  EXPECT_NEAR(small.y, 491.0, 0.01);
  for (int i = 0; i < 2; ++i)
    EXPECT_LE(greatestDistance(drops[i], drops[i + 2],
                               [&](const prim::Complex<double>& p) {
                                 // Halves the offset from the large drop's start and adds it to
                                 // the small one's: a point 10 to the right of the first lands 5
                                 // to the right of the second.
                                 return keepZero(p, prim::Complex<double>(small.x + (p.x - large.x) / 2.0,
                                                                          small.y + (p.y - large.y) / 2.0));
                               }),
              0.01);
}

TEST(IconTables, NotationGlyphsEndEverySubpathWithALineToItsStartAndNeverClose)
{
  // The notation glyphs carry no close record: each subpath's last record
  // is a line back to its own first point (of no length where the last
  // curve already ends there).
  const char* const glyphs[] = {"IconCommonTime",  "IconCutTime",     "IconDoubleFlat",       "IconDoubleSharp",
                                "IconEighthRest",  "IconFlat",
                                "IconHalfRest",    "IconNatural",     "IconQuarterRest",      "IconSharp",
                                "IconSixteenthRest", "IconThirtySecondRest", "IconWholeRest",
                                "IconTimeFourFour", "IconTimeNineEight", "IconTimeOneTwo", "IconTimeSixEight",
                                "IconTimeThreeEight", "IconTimeThreeFour", "IconTimeThreeTwo",
                                "IconTimeTwelveEight", "IconTimeTwoFour", "IconTimeTwoTwo",
                                "IconDynamicF", "IconDynamicFF", "IconDynamicFFF", "IconDynamicMF",
                                "IconDynamicMP", "IconDynamicP", "IconDynamicPP", "IconDynamicPPP",
                                "IconDynamicSFZ",   "IconBassClef",    "IconCClef",            "IconTrebleClef"};
  for (const char* name : glyphs)
  {
    SCOPED_TRACE(name);
    IconOutline t = table(name);
    // The table must exist before walk reads from it.
    ASSERT_NE(t, nullptr);
    for (const auto& sub : subpaths(walk(t)))
    {
      EXPECT_EQ(sub.back().op, 'l');
      EXPECT_LE(distance(sub.back().p1, sub.front().p1), 0.01);
      // Looks at the records in the middle too, since the check on the last one would miss an
      // earlier close.
      for (const IconPathRecord& r : sub)
        EXPECT_NE(r.op, 'z');
    }
  }
  // The half and whole rests: one move, eight lines, two curves, the last
  // line of no length.
  for (const char* name : {"IconHalfRest", "IconWholeRest"})
  {
    const auto records = walk(table(name));
    // One move, eight lines, two curves and the end record make 12. Index 10 is therefore the last
    // line, and 11 the end record.
    ASSERT_EQ(records.size(), size_t(12));
    const IconPathRecord& last = records[10];
    const IconPathRecord& before = records[9];
    EXPECT_EQ(last.op, 'l');
    EXPECT_EQ(distance(last.p1, before.p1), 0.0) << name;
  }
}

TEST(IconTables, TheDoubleFlatsCountersAreTheFlatsCounterMoved)
{
  const auto flat = subpaths(walk(IconFlat));
  const auto doubled = subpaths(walk(IconDoubleFlat));
  ASSERT_EQ(flat.size(), size_t(2));
  ASSERT_EQ(doubled.size(), size_t(3));
  const auto moved = [](double dx, double dy) {
    // The offsets are captured by value because the returned lambda outlives the call that made
    // it.
    return [dx, dy](const prim::Complex<double>& p) { return keepZero(p, prim::Complex<double>(p.x + dx, p.y + dy)); };
  };
  EXPECT_LE(greatestDistance(flat[1], doubled[0], moved(-130.36, 0.64)), 0.001);
  // The first counter is a shifted copy to within 0.001. The second follows the flat's less
  // closely, and no point may be off by more than 1.4.
  EXPECT_LE(greatestDistance(flat[1], doubled[1], moved(130.37, -0.66)), 1.4);
}
