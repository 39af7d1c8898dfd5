#include "engraving/EngravingSupport.h"
#include "engraving/OutlineClearance.h"
#include "engraving/Spanning.h"
#include "primitives/Random.h"
#include "tests/engraving/PieceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using prim::planar::Vector;
using snvtest::captured;
using snvtest::PieceSetup;

// A piece whose chords get hand-set beams before it is laid out in one
// system (or at a given width).
struct Spanned : PieceSetup
{
  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> ranges;
  juce::Array<float> widths;

  explicit Spanned(const char* score, std::initializer_list<int> directions = {0, 1, 1, 1}) : PieceSetup(score)
  {
    piece->graph->voiceDirections = juce::Array<int>(directions.begin(), int(directions.size()));
    captured([&] { piece->prepareTypesetting(true); });
  }

  // The chord tokens of a row, left to right.
  std::vector<graph::ChordToken*> chords(prim::int64 row = 0)
  {
    std::vector<graph::ChordToken*> found;
    for (prim::int64 i = 0; i < piece->ordering.instantCount; ++i)
    {
      graph::ChordToken* chord = nullptr;
      if (graph::Node::findLinkedChordToken(piece->ordering.island(row, i), chord, graph::TokenLink,
                                            graph::Forward))
        found.push_back(chord);
    }
    return found;
  }

  modern::Stamp* stampOf(graph::ChordToken* chord)
  {
    graph::Island* island = nullptr;
    graph::Node::findLinkedIsland(chord, island, graph::TokenLink, graph::Backward);
    return modern::stampOf(island);
  }

  std::vector<std::string> layOut(double width = 100)
  {
    captured([&] { piece->layOutAutomatically(systems, ranges, widths, width, width); });
    std::vector<std::string> parts;
    for (prim::count i = 0; i < systems.size(); ++i)
      parts.insert(parts.end(), systems[i].parts.begin(), systems[i].parts.end());
    return parts;
  }
};

constexpr prim::uint16 entry(int level, int state) { return prim::uint16(((128 + level) << 8) | state); }
constexpr int Begin = 17, Continue = 18, End = 19, Forward = 33, Backward = 35;

void setBeams(graph::ChordToken* chord, std::initializer_list<prim::uint16> entries)
{
  chord->beams.clearQuick();
  for (prim::uint16 e : entries)
    chord->beams.add(e);
}

// The point an instruction ends at.
Vector endOf(const modern::StampGraphic* g, std::size_t k) { return g->outline.Instructions().at(k).end; }

bool allFinite(modern::Piece& piece)
{
  for (prim::int64 r = 0; r < piece.ordering.rows; ++r)
    for (prim::int64 i = 0; i < piece.ordering.instantCount; ++i)
      if (modern::Stamp* stamp = modern::stampOf(piece.ordering.island(r, i)))
        for (const modern::StampGraphic* g : stamp->overlays)
          for (const lumo::Instruction& in : g->outline.Instructions())
            for (const auto& p : {in.control1, in.control2, in.end})
              if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
  return true;
}
} // namespace

TEST(Spanning, BeamIsAParallelogramOfVerticalThickness)
{
  modern::StampGraphic g;
  modern::engraveBeam(g, Vector(1, 2), Vector(5, 3), 0.5);
  const auto& in = g.outline.Instructions();
  ASSERT_EQ(in.size(), 5u);
  const Vector expected[] = {{1, 2.25}, {5, 3.25}, {5, 2.75}, {1, 1.75}};
  EXPECT_TRUE(in[0].IsMove());
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_EQ(Vector(in[k].end), expected[k]) << k;
  EXPECT_TRUE(in[4].IsClose());
  EXPECT_EQ(g.strokeWidth, 0.0) << "filled";
}

TEST(Spanning, CurveControlPointsAndBulgeLimit)
{
  modern::StampGraphic tie;
  modern::addCurve(tie, Vector(0, 0), Vector(10, 0), 1, -0.11, 0.5, 0.2, 0.06f, 2.0f);
  const auto& in = tie.outline.Instructions();
  ASSERT_EQ(in.size(), 8u) << "move, curve, two cap quarters, curve back, two cap quarters, close";
  EXPECT_EQ(Vector(in[0].end), Vector(0, 0));
  ASSERT_TRUE(in[1].IsCubic());
  EXPECT_NEAR(in[1].control1.x, 2.5, 1e-12);
  EXPECT_NEAR(in[1].control1.y, -1.1, 1e-12);
  EXPECT_NEAR(in[1].control2.x, 7.5, 1e-12);
  EXPECT_NEAR(in[1].control2.y, -1.1, 1e-12);
  EXPECT_EQ(Vector(in[1].end), Vector(10, 0));
  // Back along the inner edge, the later control point first.
  ASSERT_TRUE(in[4].IsCubic());
  EXPECT_NEAR(in[4].control1.x, 7.5, 1e-12);
  EXPECT_NEAR(in[4].control1.y, -0.9, 1e-12);
  EXPECT_NEAR(in[4].control2.x, 2.5, 1e-12);
  EXPECT_NEAR(in[4].control2.y, -0.9, 1e-12);
  // The caps join the outline: the end cap runs from the end to the end of
  // the end thickness, the start cap back to the start.
  EXPECT_NEAR(std::hypot(in[3].end.x - 10, in[3].end.y), 0.06, 1e-6);
  EXPECT_NEAR(std::hypot(in[4].end.x, in[4].end.y), 0.06, 1e-6);
  EXPECT_NEAR(std::hypot(in[6].end.x, in[6].end.y), 0, 1e-9);
  EXPECT_TRUE(in[7].IsClose());

  modern::StampGraphic longTie;
  modern::addCurve(longTie, Vector(0, 0), Vector(100, 0), 1, -0.11, 0.5, 0.2, 0.06f, 2.0f);
  EXPECT_NEAR(longTie.outline.Instructions()[1].control1.y, -2.5, 1e-12) << "bulges 2.5 spaces at most";
}

TEST(Spanning, TupletRatioText)
{
  struct Case
  {
    prim::int32 first, second;
    const char* text;
  };
  const Case cases[] = {{3, 0, "3"}, {7, 6, "7/6"}, {INT_MIN, INT_MIN, "-214748"}, {INT_MAX, 0, "2147483"}};
  for (const Case& c : cases)
    EXPECT_EQ(std::string(modern::tupletRatioText(c.first, c.second).utf8()), c.text);
}

TEST(Beams, GroupGeometry)
{
  const modern::House& h = modern::House();
  {
    SCOPED_TRACE("two eighths on the middle line, stems up");
    Spanned s("4/4 | B4:1/8 | B4:1/8");
    auto c = s.chords();
    setBeams(c[0], {entry(0, Begin)});
    setBeams(c[1], {entry(0, End)});
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], "beam staff 1 voice 1 chords 2 direction up slope 0 anchor 2.6134913 levels 1");
    for (graph::ChordToken* chord : c)
    {
      EXPECT_NEAR(chord->beamY, h.beamAdjUp + h.beamLength + h.beamDistance, 1e-6);
      EXPECT_EQ(chord->beamedDirection, 1);
    }
    // The first stamp holds its stem, the last its stem and the beam, which
    // reaches from the first stem's outer side to the last one's.
    modern::Stamp* first = s.stampOf(c[0]);
    modern::Stamp* last = s.stampOf(c[1]);
    ASSERT_EQ(first->overlays.n(), 1);
    ASSERT_EQ(last->overlays.n(), 2);
    const Vector stemBottom = endOf(first->overlays[0], 0);
    EXPECT_NEAR(first->overlays[0]->outline.Bounds().Left(), h.beamAdjRight - h.beamStemThickness / 2, 1e-6);
    EXPECT_NEAR(first->overlays[0]->outline.Bounds().Bottom(), h.beamAdjUp, 1e-6) << stemBottom.y;
    const double dx = c[0]->islandX - c[1]->islandX;
    EXPECT_NEAR(endOf(last->overlays[1], 0).x, c[0]->stemX + dx - h.beamStemThickness / 2, 1e-9);
    EXPECT_NEAR(endOf(last->overlays[1], 1).x, c[1]->stemX + h.beamStemThickness / 2, 1e-9);
    EXPECT_NEAR(endOf(last->overlays[1], 0).y, c[1]->beamY + h.beamThickness / 2, 1e-9);
  }
  {
    SCOPED_TRACE("a steep group");
    Spanned s("4/4 | C4:1/8 | C6:1/8");
    auto c = s.chords();
    setBeams(c[0], {entry(0, Begin)});
    setBeams(c[1], {entry(0, End)});
    s.layOut();
    EXPECT_NEAR((c[1]->beamY - c[0]->beamY) / (c[1]->islandX - c[0]->islandX), double(h.beamMaxSlope), 1e-9);
  }
  {
    SCOPED_TRACE("eighths without beams: the token engraver drew their stems and flags");
    Spanned s("4/4 | C4:1/8 | D4:1/8");
    auto c = s.chords();
    EXPECT_TRUE(s.layOut().empty());
    for (graph::ChordToken* chord : c)
      EXPECT_EQ(s.stampOf(chord)->overlays.n(), 0);
  }
  {
    // A chord whose beam entries join it to no other (a stray end, or one
    // begun last in the system) takes the stem and flags of an unbeamed one.
    SCOPED_TRACE("lone beamed chords");
    Spanned s("4/4 | C5:1/8 | D4:1/8 | G4:1/16 | A4:1/8");
    auto c = s.chords();
    setBeams(c[1], {entry(0, End)});
    setBeams(c[2], {entry(0, End), entry(1, End)});
    setBeams(c[3], {entry(0, Begin)});
    const auto parts = s.layOut();
    EXPECT_EQ(parts, (std::vector<std::string>{"lone staff 1 voice 1 flags 1 direction up",
                                               "lone staff 1 voice 1 flags 2 direction up",
                                               "lone staff 1 voice 1 flags 1 direction up"}));
    EXPECT_EQ(s.stampOf(c[0])->overlays.n(), 0) << "unbeamed: drawn by the token engraver";
    for (auto [chord, flags] : {std::pair<graph::ChordToken*, int>{c[1], 1}, {c[2], 2}, {c[3], 1}})
    {
      const modern::Stamp* stamp = s.stampOf(chord);
      ASSERT_EQ(stamp->overlays.n(), 1 + flags);
      // The stem reaches as far beyond the note as an unbeamed one, a
      // position further for each flag past the first.
      const modern::StampGraphic* stem = stamp->overlays[0];
      EXPECT_NEAR(stem->outline.Bounds().Height(), double(h.StemHeight + flags - 1) / 2, 0.01);
      // The flags hang from the stem's end, a space apart.
      for (prim::count i = 1; i <= flags; ++i)
        EXPECT_NEAR((stamp->overlays[i]->transform * Vector(0, 0)).y, stem->outline.Bounds().Top() - double(i - 1),
                    0.01)
            << "flag " << i;
    }
  }
  for (const char* score : {"4/4 | E5:1/8 | R:1/8 | G5:1/8 | B4:1/8", "4/4 | C4:1/8 | R:1/8 | E4:1/8 | D4:1/8"})
  {
    SCOPED_TRACE(std::string("a rest under the beam: ") + score);
    Spanned s(score);
    auto c = s.chords();
    ASSERT_EQ(c.size(), 4u);
    setBeams(c[0], {entry(0, Begin)});
    setBeams(c[1], {entry(0, Continue)});
    setBeams(c[2], {entry(0, Continue)});
    setBeams(c[3], {entry(0, End)});
    s.layOut();
    EXPECT_EQ(s.stampOf(c[1])->overlays.n(), 0) << "no stem on the rest";
    EXPECT_EQ(s.stampOf(c[0])->overlays.n(), 1);
    // The beam stands at the natural stem end of the note that reaches
    // furthest, one level out, wherever the rest lies on the staff.
    const bool up = c[0]->beamedDirection > 0;
    double touch = up ? 1e9 : -1e9;
    for (graph::ChordToken* chord : {c[0], c[2], c[3]})
    {
      const double gap = chord->beamY - chord->naturalStemEndY;
      touch = up ? std::min(touch, gap) : std::max(touch, gap);
    }
    EXPECT_NEAR(touch, (up ? 1 : -1) * h.beamDistance, 1e-9);
  }
  // A group left open, at the end of the system or before an unbeamed rest,
  // is drawn as it stands; left with neither stem nor beam its notes read
  // as quarters.
  for (const char* score : {"4/4 | C4:1/8 | D4:1/8", "4/4 | B4:1/8 | C5:1/8 | R:1/8 | D5:1/4"})
  {
    SCOPED_TRACE(std::string("a group left open: ") + score);
    Spanned s(score);
    auto c = s.chords();
    setBeams(c[0], {entry(0, Begin)});
    setBeams(c[1], {entry(0, Continue)});
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(parts[0].find("chords 2"), std::string::npos) << parts[0];
    EXPECT_EQ(s.stampOf(c[1])->overlays.n(), 2) << "its stem and the beam";
    if (c.size() > 2)
    {
      EXPECT_EQ(s.stampOf(c[2])->overlays.n(), 0) << "the rest";
    }
  }
  {
    SCOPED_TRACE("a sixteenth and an eighth");
    Spanned s("4/4 | C5:1/16 | D5:1/8 | E5");
    auto c = s.chords();
    setBeams(c[0], {entry(0, Begin), entry(1, Forward)});
    setBeams(c[1], {entry(0, End)});
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(parts[0].find("chords 2 direction up"), std::string::npos) << parts[0];
    EXPECT_NE(parts[0].find("levels 2"), std::string::npos) << parts[0];
    modern::Stamp* first = s.stampOf(c[0]);
    ASSERT_EQ(first->overlays.n(), 2) << "the stem and the partial beam";
    const modern::StampGraphic* hook = first->overlays[1];
    const double third = (2 * c[0]->stemX + c[1]->stemX + c[1]->islandX - c[0]->islandX) / 3;
    EXPECT_NEAR(endOf(hook, 0).x, c[0]->stemX - h.beamStemThickness / 2, 1e-9);
    EXPECT_NEAR(endOf(hook, 1).x, third, 1e-9) << "a third of the way towards the eighth's stem";
    // The beam line runs through the beam y of each chord at its island x.
    const double slope = (c[1]->beamY - c[0]->beamY) / (c[1]->islandX - c[0]->islandX);
    const double x1 = endOf(hook, 0).x;
    EXPECT_NEAR(endOf(hook, 0).y, c[0]->beamY + slope * x1 - h.beamDistance + h.beamThickness / 2, 1e-9)
        << "one level in";
  }
}

// A file writes no beam entries on the rests a beam passes over: such rests
// stay under the beam when the voice's next chord continues or ends it, and
// are left out of the group when that chord does not.
TEST(Beams, RestsWithoutEntriesInsideAGroup)
{
  struct Case
  {
    const char* name;
    const char* score;
    std::vector<std::vector<prim::uint16>> beams; // per chord, left to right
    std::vector<std::string> groups;              // "chords N" of each beam drawn
  };
  const std::vector<prim::uint16> none, begin = {entry(0, Begin)}, go = {entry(0, Continue)}, end = {entry(0, End)};
  const Case cases[] = {
      {"a rest between the ends", "4/4 | C5:1/8 | R:1/8 | E5:1/8 | F5", {begin, none, end, none}, {"chords 3"}},
      {"two rests between the ends", "4/4 | C5:1/8 | R:1/8 | R:1/8 | E5:1/8", {begin, none, none, end},
       {"chords 4"}},
      {"a rest before a new group", "4/4 | C5:1/8 | D5:1/8 | R:1/8 | E5:1/8 | F5:1/8",
       {begin, go, none, begin, end}, {"chords 2", "chords 2"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score);
    auto chords = s.chords();
    ASSERT_EQ(chords.size(), c.beams.size());
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
      chords[i]->beams.clearQuick();
      for (prim::uint16 e : c.beams[i])
        chords[i]->beams.add(e);
    }
    std::vector<std::string> groups;
    for (const std::string& part : s.layOut())
      if (part.rfind("beam ", 0) == 0)
        groups.push_back(part.substr(part.find("chords "), part.find(" direction") - part.find("chords ")));
    EXPECT_EQ(groups, c.groups);
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
      graph::NoteNode* note = nullptr;
      if (graph::Node::findLinkedNote(chords[i], note, graph::NoteLink, graph::Forward) && note->raw.isRest())
      {
        EXPECT_EQ(s.stampOf(chords[i])->overlays.n(), 0) << "rest " << i << ": no stem, flag or beam";
      }
    }
  }
}

// Stems that point back into the staff from notes outside it reach the
// middle line. The whole beam moves out, so it keeps the slope its notes
// give it: lengthening only the short stems tilted a beam against its notes.
// A group in the staff, or one whose stems point away from it, keeps its
// length.
TEST(Beams, GroupsOutsideTheStaffReachTheMiddleLine)
{
  const modern::House& h = modern::House();
  struct Case
  {
    const char* name;
    const char* score;
    int direction;
    bool reachesMiddle; // whether the stem nearest the staff ends on the middle line
  };
  const Case cases[] = {
      {"rising two ledger lines below the bass staff, stems up", "4/4 | C2:1/8 | E2:1/8", 1, true},
      {"falling below the bass staff, stems up", "4/4 | F2:1/8 | C2:1/8", 1, true},
      {"falling above the treble staff, stems down", "4/4 | D6:1/8 | A5:1/8", -1, true},
      {"in the staff, stems down", "4/4 | E5:1/8 | C5:1/8", -1, false},
      {"below the staff, stems down and away from it", "4/4 | C2:1/8 | E2:1/8", -1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score, {0, c.direction});
    auto chords = s.chords();
    ASSERT_EQ(chords.size(), 2u);
    setBeams(chords[0], {entry(0, Begin)});
    setBeams(chords[1], {entry(0, End)});
    s.layOut();
    const double dx = chords[1]->islandX - chords[0]->islandX;
    ASSERT_GT(dx, 0);
    // One note each: the notes' own slope, within the limit.
    auto y = [](graph::ChordToken* chord) {
      prim::Array<graph::NoteNode*> notes;
      chord->getNotes(notes);
      return double(modern::notePosition(notes[0])) / 2;
    };
    double natural = (y(chords[1]) - y(chords[0])) / dx;
    natural = std::max(-double(h.beamMaxSlope), std::min(double(h.beamMaxSlope), natural));
    EXPECT_NEAR((chords[1]->beamY - chords[0]->beamY) / dx, natural, 1e-9) << "the slope of the notes";
    // Every stem reaches its beam past its natural end, and the one nearest
    // the staff either ends on the middle line or a level beyond its own end.
    double nearest = c.direction > 0 ? 1e9 : -1e9, gap = nearest;
    for (graph::ChordToken* chord : chords)
    {
      EXPECT_GE(c.direction * (chord->beamY - chord->naturalStemEndY), h.beamDistance - 1e-9);
      if (c.direction * chord->beamY < c.direction * nearest)
      {
        nearest = chord->beamY;
        gap = chord->beamY - chord->naturalStemEndY;
      }
    }
    if (c.reachesMiddle)
      EXPECT_NEAR(nearest, 0, 1e-9);
    else
    {
      EXPECT_NEAR(gap, c.direction * h.beamDistance, 1e-9);
      EXPECT_GT(c.direction * nearest, 0) << "past the middle line at its own length";
    }
  }
  {
    SCOPED_TRACE("a chord whose beam joins it to no other, far below the staff");
    Spanned s("4/4 | C2:1/8 | E2", {0, 1});
    auto chords = s.chords();
    setBeams(chords[0], {entry(0, End)});
    const auto parts = s.layOut();
    ASSERT_EQ(parts, (std::vector<std::string>{"lone staff 1 voice 1 flags 1 direction up"}));
    modern::Stamp* stamp = s.stampOf(chords[0]);
    ASSERT_EQ(stamp->overlays.n(), 2) << "its stem and its flag";
    EXPECT_NEAR(stamp->overlays[0]->outline.Bounds().Top(), 0, 1e-9) << "the stem ends on the middle line";
  }
}

TEST(Beams, StemVotes)
{
  struct Case
  {
    const char* name;
    const char* score;
    int beamStyle;
    bool otherStaff;
    const char* direction;
  };
  // Voice 1 (the top row) has two beamed eighths over voice 2's unbeamed
  // quarter; both voices have their stems up.
  const Case cases[] = {
      {"the unbeamed voice pushes the group away", "4/4 | C4 E5:1/8 | - F5:1/8 | bar | D4 G5", 1, false, "down"},
      {"only chords of one staff are compared", "4/4 | C4 E5:1/8 | - F5:1/8 | bar | D4 G5", 1, true, "up"},
      {"nothing after the system's last barline", "4/4 | C4 E5:1/8 | - F5:1/8", 1, false, "up"},
      {"chorale style: voice 1 goes up", "4/4 | C4 E5:1/8 | - F5:1/8 | bar | D4 G5", 2, false, "up"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score, {0, -1, 1});
    dynamic_cast<menc::Music&>(*s.piece->graph).beamStyle = c.beamStyle;
    s.piece->graph->voiceDirections.set(1, 1);
    captured([&] { s.piece->prepareTypesetting(true); });
    auto top = s.chords(0);
    setBeams(top[0], {entry(0, Begin)});
    setBeams(top[1], {entry(0, End)});
    // Both rows on one staff unless the case puts the second on another.
    for (graph::ChordToken* chord : s.chords(1))
      chord->staffIndexID = c.otherStaff ? 2 : 1;
    const auto parts = s.layOut();
    ASSERT_FALSE(parts.empty());
    EXPECT_NE(parts[0].find(std::string("direction ") + c.direction), std::string::npos) << parts[0];
  }
}

TEST(Beams, AnEditToANoteBetweenLayoutsIsBeamedAsTheNoteNowIs)
{
  // The joining reads what the engraving found of a chord's notes; an edit,
  // which engraves the stamps again, must be seen at the next layout.
  Spanned s("4/4 | B4:1/8 | B4:1/8 | B4:1/8");
  auto c = s.chords();
  setBeams(c[0], {entry(0, Begin)});
  setBeams(c[1], {entry(0, Continue)});
  setBeams(c[2], {entry(0, End)});
  prim::Array<graph::NoteNode*> notes;
  c[1]->getNotes(notes);
  ASSERT_EQ(notes.n(), 1);
  graph::NoteNode* middle = notes[0];
  const menc::Note pitch = middle->raw;
  struct Step
  {
    const char* name;
    menc::Note raw;
    int middleStems; // the middle chord's stem (a rest under a beam has none)
  };
  menc::Note higher = pitch;
  higher.setOctave(pitch.getOctave() + 1);
  const Step steps[] = {
      {"a note", pitch, 1},
      {"turned into a rest", menc::Note::rest(), 0},
      {"a note again, an octave higher", higher, 1},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    middle->raw = step.raw;
    s.piece->restamp = true;
    ASSERT_EQ(s.layOut().size(), 1u);
    EXPECT_EQ(s.stampOf(c[1])->overlays.n(), step.middleStems);
    if (!step.raw.isRest())
    {
      EXPECT_EQ(c[1]->middlePosition, float(middle->getSignedField()));
    }
  }
}

namespace
{
// What a stamp draws, graphic by graphic and overlay by overlay: where each
// lands, to be compared between two layouts.
std::vector<std::string> drawing(const modern::Stamp* stamp)
{
  std::vector<std::string> lines;
  auto add = [&](const char* kind, const modern::StampGraphic* g) {
    const prim::planar::Box b = g->bounds(stamp->placement);
    lines.push_back(std::string(kind) + " " + std::to_string(b.Left()) + " " + std::to_string(b.Bottom()) + " " +
                    std::to_string(b.Right()) + " " + std::to_string(b.Top()));
  };
  for (const modern::StampGraphic* g : stamp->graphics)
    add("graphic", g);
  for (const modern::StampGraphic* g : stamp->overlays)
    add("overlay", g);
  return lines;
}

void setRaw(graph::ChordToken* chord, const menc::Note& raw)
{
  prim::Array<graph::NoteNode*> notes;
  chord->getNotes(notes);
  for (graph::NoteNode* note : notes)
    note->raw = raw;
}

// The first three chords made one beam group and one triplet.
std::vector<graph::ChordToken*> beamedTriplet(Spanned& s)
{
  auto c = s.chords();
  setBeams(c[0], {entry(0, Begin)});
  setBeams(c[1], {entry(0, Continue)});
  setBeams(c[2], {entry(0, End)});
  c[0]->startTuplet = c[2]->endTuplet = true;
  c[0]->tupletNum1 = c[2]->tupletNum1 = 3;
  return c;
}
} // namespace

// A voice turned into rests for the student keeps its beam entries. Over
// rests alone no beam is drawn and they stand as the rests of their value; a
// note written back into the group brings the beam back.
TEST(Beams, AGroupOfRestsAloneDrawsNoBeam)
{
  Spanned s("4/4 | D5:1/8 | F5:1/8 | G5:1/4 | A5:1/2");
  auto c = s.chords();
  setBeams(c[0], {entry(0, Begin)});
  setBeams(c[1], {entry(0, End)});
  prim::Array<graph::NoteNode*> notes;
  c[0]->getNotes(notes);
  const menc::Note first = notes[0]->raw;
  c[1]->getNotes(notes);
  const menc::Note second = notes[0]->raw, rest = menc::Note::rest();
  struct Step
  {
    const char* name;
    menc::Note raw0, raw1;
    std::vector<std::string> parts;
    int overlays0, overlays1; // stem, flag and beam overlays of each chord
  };
  const Step steps[] = {
      {"the notes as written", first, second, {"beam staff 1 voice 1 chords 2 direction up"}, 1, 2},
      {"both turned into rests", rest, rest, {}, 0, 0},
      {"the second written back", rest, second, {"beam staff 1 voice 1 chords 2 direction up"}, 0, 2},
      {"the first written back", first, rest, {"beam staff 1 voice 1 chords 2 direction up"}, 1, 1},
      {"both written back", first, second, {"beam staff 1 voice 1 chords 2 direction up"}, 1, 2},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.name);
    setRaw(c[0], step.raw0);
    setRaw(c[1], step.raw1);
    s.piece->restamp = true;
    std::vector<std::string> parts;
    for (const std::string& part : s.layOut())
      parts.push_back(part.substr(0, part.find(" slope")));
    EXPECT_EQ(parts, step.parts);
    EXPECT_EQ(s.stampOf(c[0])->overlays.n(), step.overlays0);
    EXPECT_EQ(s.stampOf(c[1])->overlays.n(), step.overlays1);
    EXPECT_EQ(c[0]->beams.size(), 1) << "the beam entries stay in the graph";
    EXPECT_EQ(c[1]->beams.size(), 1);
  }

  // The rests of a group without notes are drawn where and as the same rests
  // without beam entries are.
  setRaw(c[0], rest);
  setRaw(c[1], rest);
  s.piece->restamp = true;
  s.layOut();
  const std::vector<std::string> beamed[] = {drawing(s.stampOf(c[0])), drawing(s.stampOf(c[1]))};
  setBeams(c[0], {});
  setBeams(c[1], {});
  s.piece->restamp = true;
  s.layOut();
  EXPECT_EQ(beamed[0], drawing(s.stampOf(c[0])));
  EXPECT_EQ(beamed[1], drawing(s.stampOf(c[1])));
}

// A triplet group turned into rests is numbered in a bracket, placed as for
// rests that never were notes: the notes' beam line and stem votes are not
// read from the rests that replaced them.
TEST(Beams, ATripletTurnedIntoRestsIsBracketedAsRests)
{
  // Stems down: the beam the notes had stood below the staff.
  Spanned converted("4/4 | C5:1/12 | D5:1/12 | E5:1/12 | F5", {0, -1, 1, 1});
  auto c = beamedTriplet(converted);
  ASSERT_EQ(converted.layOut().size(), 2u) << "the beam and its number";
  for (graph::ChordToken* chord : {c[0], c[1], c[2]})
    setRaw(chord, menc::Note::rest());
  converted.piece->restamp = true;
  const auto parts = converted.layOut();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].rfind("tuplet staff 1 voice 1 text \"3\" bracket", 0), 0u) << parts[0];

  Spanned rests("4/4 | R:1/12 | R:1/12 | R:1/12 | F5", {0, -1, 1, 1});
  auto r = beamedTriplet(rests);
  EXPECT_EQ(rests.layOut(), parts);
  EXPECT_EQ(drawing(converted.stampOf(c[2])), drawing(rests.stampOf(r[2])));
}

TEST(Tuplets, NumberOverABeamOrInABracket)
{
  const modern::House& h = modern::House();
  {
    SCOPED_TRACE("a triplet that is one beam group");
    Spanned s("4/4 | C5:1/12 | D5:1/12 | E5:1/12 | F5");
    auto c = beamedTriplet(s);
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "tuplet staff 1 voice 1 text \"3\" beam above");
    EXPECT_TRUE(c[0]->tupletNumbered);
    modern::Stamp* last = s.stampOf(c[2]);
    ASSERT_EQ(last->overlays.n(), 3) << "stem, beam and number; no bracket";
    const prim::planar::Box number = last->overlays[2]->outline.Bounds();
    EXPECT_NEAR(number.Left(), (c[0]->islandX - c[2]->islandX) / 2 - 1, 1e-9);
    const double mid = c[0]->beamY + (c[2]->beamY - c[0]->beamY) / 2;
    EXPECT_GT(number.Bottom(), mid + 1) << "above the beam";
  }
  {
    SCOPED_TRACE("a triplet of quarters");
    Spanned s("4/4 | C5:1/6 | D5:1/6 | E5:1/6 | F5");
    auto c = s.chords();
    c[0]->startTuplet = c[2]->endTuplet = true;
    c[0]->tupletNum1 = 3;
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(parts[0].find("text \"3\" bracket"), std::string::npos) << parts[0];
    EXPECT_FALSE(c[0]->tupletNumbered);
    modern::Stamp* last = s.stampOf(c[2]);
    ASSERT_EQ(last->overlays.n(), 2);
    const modern::StampGraphic* number = last->overlays[0];
    const modern::StampGraphic* bracket = last->overlays[1];
    ASSERT_EQ(bracket->outline.Polygons().size(), 4u) << "four thick lines";
    const double xA = c[0]->islandX - c[2]->islandX, xB = h.beamAdjRight, xm = (xA + xB) / 2;
    const double g = number->outline.Bounds().Width() / 2 + h.tupletBracketHSeparation;
    auto xs = [&](std::size_t k, bool right) {
      double v = right ? -1e9 : 1e9;
      for (const auto& p : bracket->outline.Polygons()[k])
        v = right ? std::max(v, p.x) : std::min(v, p.x);
      return v;
    };
    const double slack = h.tupletBracketThickness; // the lines' ends are square to a slanted line
    EXPECT_NEAR(xs(1, true), xm - g, slack) << "the gap opens half the text and the separation left";
    EXPECT_NEAR(xs(2, false), xm + g, slack);
    EXPECT_NEAR(xs(0, false), xA - h.tupletBracketThickness / 2, 1e-9);
    EXPECT_NEAR(xs(3, true), xB + h.tupletBracketThickness / 2, 1e-9);
  }
}

TEST(Ties, SideHalvesAndShift)
{
  struct Case
  {
    const char* name;
    std::initializer_list<int> directions;
    const char* score;
    double y; // of the tied notes
    double offset;
    const char* side;
  };
  const Case cases[] = {
      {"a stem-up voice", {0, 1}, "4/4 | C5~ | C5 | D5", 0.5, -0.65, "below"},
      {"a stem-down voice", {0, -1}, "4/4 | C5~ | C5 | D5", 0.5, 0.65, "above"},
      // Without a direction of the voice, the stem each chord was drawn
      // with: the tie curves away from it.
      {"a voice without a direction, high notes (stems down)", {}, "4/4 | C5~ | C5 | D5", 0.5, 0.65, "above"},
      {"a voice without a direction, low notes (stems up)", {}, "4/4 | A4~ | A4 | G4", -0.5, -0.65, "below"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score, c.directions);
    const auto parts = s.layOut();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], std::string("tie staff 1 voice 1 from 2 to 3 side ") + c.side + " halves 1");
    auto chords = s.chords();
    modern::Stamp* end = s.stampOf(chords[1]);
    ASSERT_EQ(end->overlays.n(), 1);
    const double xP = s.stampOf(chords[0])->placement.e, xN = end->placement.e;
    EXPECT_NEAR(endOf(end->overlays[0], 0).x, -(xN - xP), 1e-9);
    EXPECT_NEAR(endOf(end->overlays[0], 0).y, c.y + c.offset, 1e-9);
    prim::Array<graph::NoteNode*> from;
    chords[0]->getNotes(from);
    EXPECT_EQ(end->overlays[0]->node, from[0]) << "the tie stands for its first note";
  }

  // Two-voice shift: the tie starts and ends at the moved chords.
  Spanned s("4/4 | C5~ | C5 | D5");
  s.layOut();
  auto chords = s.chords();
  chords[0]->offset = chords[1]->offset = -1.4f;
  modern::Stamp* end = s.stampOf(chords[1]);
  end->clearOverlays();
  modern::Instant instant;
  instant.build(s.piece->ordering.island(0, end->instant()), 1);
  s.piece->engraveCurves(instant, s.systems[0].box.Right());
  ASSERT_EQ(end->overlays.n(), 1);
  const double xP = s.stampOf(chords[0])->placement.e, xN = end->placement.e;
  EXPECT_NEAR(endOf(end->overlays[0], 0).x, -1.4f - (xN - xP), 1e-6);
  EXPECT_NEAR(endOf(end->overlays[0], 1).x, -1.4f, 1e-6);
}

// The inner ties of a tied chord stay clear of every notehead and dot of
// both chords: they run between the noteheads, where from the middle of
// their heads they crossed their neighbours'; the outer note's tie keeps its
// place under (or over) the middle of its heads.
TEST(Ties, TiesOfAChordClearTheNoteheads)
{
  struct Case
  {
    const char* name;
    std::initializer_list<int> directions;
    const char* score;
    int outer; // the note (from the bottom) whose tie stays under or over its heads
  };
  const Case cases[] = {
      {"a close triad, ties below", {0, 1}, "chordal 4/4 | C4~ E4~ G4~ | C4 E4 G4 | D4", 0},
      {"a close triad, ties above", {0, -1}, "chordal 4/4 | C5~ E5~ G5~ | C5 E5 G5 | D5", 2},
      {"seconds beside the stem", {0, 1}, "chordal 4/4 | F4~ G4~ A4~ | F4 G4 A4 | D4", 0},
      {"seconds on the other side of a down stem", {0, -1}, "chordal 4/4 | F4~ G4~ B4~ | F4 G4 B4 | D4", 2},
      {"dotted halves", {0, 1}, "chordal 4/4 | C4:3/4~ E4:3/4~ G4:3/4~ | C4:1/4 E4:1/4 G4:1/4 | D4", 0},
      {"only the middle note tied", {0, 1}, "chordal 4/4 | C4 E4~ G4 | C4 E4 G4 | D4", -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score, c.directions);
    s.layOut();
    auto chords = s.chords();
    ASSERT_GE(chords.size(), 2u);
    modern::Stamp* sp = s.stampOf(chords[0]);
    modern::Stamp* sn = s.stampOf(chords[1]);
    const double shift = sp->placement.e - sn->placement.e;
    // The heads and dots of both chords, in the coordinates of the stamp
    // the ties are drawn in.
    const modern::NotationShapeTable& shapes = *s.piece->shapes;
    std::vector<lumo::Path> marks;
    for (auto [stamp, dx] : {std::make_pair(sp, shift), std::make_pair(sn, 0.0)})
      for (const modern::StampGraphic* g : stamp->graphics)
        for (int shape : {modern::NotationShapeTable::Notehead, modern::NotationShapeTable::HalfNotehead,
                          modern::NotationShapeTable::RhythmicDot})
          if (g->glyph == &shapes[shape])
          {
            marks.emplace_back();
            marks.back().AddTransformedPath(*g->glyph, prim::planar::Affine::Translate(Vector(dx, 0)) * g->transform);
          }
    ASSERT_GE(marks.size(), 6u);
    prim::Array<graph::NoteNode*> tied;
    chords[0]->getNotes(tied);
    int ties = 0;
    for (const modern::StampGraphic* tie : sn->overlays)
    {
      auto* from = dynamic_cast<graph::NoteNode*>(tie->node);
      if (from == nullptr)
        continue;
      ++ties;
      // Which of the chord's notes, counted from the bottom, this tie is of.
      int below = 0;
      for (graph::NoteNode* n : tied)
        below += modern::notePosition(n) < modern::notePosition(from) ? 1 : 0;
      if (below == c.outer)
      {
        EXPECT_NEAR(endOf(tie, 0).x, shift, 1e-9) << "the outer tie starts under the middle of its heads";
        continue;
      }
      EXPECT_GT(endOf(tie, 0).x, shift + s.piece->house->NoteheadWidthPrecise / 2) << "after the heads";
      for (std::size_t k = 0; k < marks.size(); ++k)
        EXPECT_FALSE(modern::outlinesOverlap(tie->outline, marks[k])) << "tie from " << modern::notePosition(from)
                                                                       << " over mark " << k;
    }
    EXPECT_EQ(ties, c.outer < 0 ? 1 : 3);
  }
}

// The first half of a broken tie runs to the end of its own system's staff
// lines, whether the next system is as wide (justified) or narrower (the
// last system at its natural width): it used to take its length from the
// next system's box and so overran the staff, or stopped short of it. The
// second half starts after the signs that open the next system: from 4
// spaces before its note it ran through the clef.
TEST(Ties, AcrossASystemBreakInTwoHalves)
{
  struct Case
  {
    const char* name;
    const char* score;
  };
  const Case cases[] = {
      {"a full next system", "4/4 | C5 | D5 | E5 | F5~ | bar | F5 | G5 | A5 | B5 | bar | C6 | D6 | E6 | F6 | bar | G5"},
      {"a short last system", "4/4 | C5 | D5 | E5 | F5~ | bar | F5 | G5 | A5 | B5 | bar | C6"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Spanned s(c.score);
    const auto parts = s.layOut(2);
    ASSERT_GE(s.systems.size(), 2);
    auto chords = s.chords();
    graph::ChordToken* p = chords[3];
    graph::ChordToken* n = chords[4];
    bool found = false;
    for (const std::string& part : parts)
      found = found || part.find("halves 2") != std::string::npos;
    EXPECT_TRUE(found);
    modern::Stamp* sp = s.stampOf(p);
    modern::Stamp* sn = s.stampOf(n);
    ASSERT_EQ(sp->overlays.n(), 1);
    ASSERT_EQ(sn->overlays.n(), 1);
    // Where the staff lines of the first system end, measured as they are
    // drawn: the ink of its first and last instants.
    prim::planar::Box ink;
    const auto& first = s.systems[0].instants;
    for (const modern::Instant* instant : {&first[0], &first[first.size() - 1]})
      for (const prim::CountedPointer<modern::Stamp>& stamp : instant->stamps)
        if (stamp.isValid())
          ink = ink + stamp.get()->placedBounds();
    const double xP = sp->placement.e;
    const double tip = xP + std::max(endOf(sp->overlays[0], 1).x, endOf(sp->overlays[0], 0).x);
    EXPECT_NEAR(tip, ink.Right() - 0.075, 1e-9) << "the first half ends with the staff lines";
    // The second half starts after the clef that opens the next system,
    // not inside it, and still before its note.
    const double xN = sn->placement.e;
    prim::planar::Box signs;
    const auto& next = s.systems[1].instants;
    for (prim::count i = 0; i < next.size(); ++i)
      for (const prim::CountedPointer<modern::Stamp>& stamp : next[i].stamps)
        if (stamp.isValid() && stamp.get()->placedX() < xN)
          signs = signs + stamp.get()->placedBounds();
    ASSERT_FALSE(signs.IsEmpty());
    const double start = xN + std::min(endOf(sn->overlays[0], 0).x, endOf(sn->overlays[0], 1).x);
    EXPECT_GT(start, signs.Right()) << "the second half starts after the opening signs";
    EXPECT_LT(start, xN - 1) << "and runs up to its note";
  }
}

TEST(Ties, ATieTakenAwayBetweenLayoutsIsNoLongerDrawn)
{
  // What the layout follows of the links is kept from one layout to the
  // next; a change of the links between them must be seen.
  Spanned s("4/4 | C5~ | C5 | D5");
  ASSERT_EQ(s.layOut().size(), 1u);
  auto chords = s.chords();
  prim::Array<graph::NoteNode*> notes;
  chords[0]->getNotes(notes);
  prim::Array<graph::TieSpan*> spans;
  graph::Node::collectLinked<graph::TieSpan>(notes[0], spans, graph::FloatLink, graph::Forward, false);
  ASSERT_EQ(spans.n(), 1);
  delete spans[0];
  EXPECT_TRUE(s.layOut().empty());
  EXPECT_EQ(s.stampOf(chords[1])->overlays.n(), 0);
}

TEST(Spanning, BadInputDrawsNothingUndefined)
{
  Spanned s("4/4 | C5:1/8 | D5:1/8 | E5:1/8 | F5:1/8 | bar | G5:1/8 | A5:1/8 | B5");
  auto c = s.chords();
  setBeams(c[0], {prim::uint16(0x0011), prim::uint16(0x7F11), entry(127, Begin), prim::uint16(0xFFFF)});
  setBeams(c[1], {prim::uint16(0xC8FF), prim::uint16(0x8000)});
  setBeams(c[2], {entry(0, Begin)}); // a begin that never ends
  setBeams(c[3], {entry(0, Continue)});
  c[4]->startTuplet = c[4]->endTuplet = true; // a tuplet of one chord
  c[4]->tupletNum1 = INT_MIN;
  c[4]->tupletNum2 = INT_MIN;
  c[5]->startTuplet = true;
  c[6]->endTuplet = true;
  c[5]->tupletNum1 = INT_MAX;
  c[6]->tupletNum2 = INT_MAX;
  for (double width : {100.0, 0.3})
  {
    s.layOut(width);
    EXPECT_TRUE(allFinite(*s.piece)) << width;
  }
}

namespace
{
// The stem votes of a measure counted pair by pair, as the votes are defined.
std::vector<prim::int32> votesPairByPair(const std::vector<graph::ChordToken*>& chords)
{
  std::vector<prim::int32> scores;
  for (graph::ChordToken* c : chords)
    scores.push_back(c->stemScore);
  for (std::size_t y = 0; y < chords.size(); ++y)
    for (std::size_t z = y + 1; z < chords.size(); ++z)
    {
      graph::ChordToken *Y = chords[y], *Z = chords[z];
      if (Y->staffIndexID != Z->staffIndexID || !(Z->beat + Z->duration > Y->beat && Y->beat + Y->duration > Z->beat))
        continue;
      const bool yBeamed = !Y->beams.isEmpty(), zBeamed = !Z->beams.isEmpty();
      if (!yBeamed && zBeamed)
        scores[z] -= 2 * Y->direction;
      else if (yBeamed && !zBeamed)
        scores[y] -= 2 * Z->direction;
      else if (yBeamed && zBeamed)
      {
        const bool zHigher = !(Y->middlePosition > Z->middlePosition);
        scores[z] += zHigher ? 2 : -2;
        scores[y] += zHigher ? -2 : 2;
      }
    }
  return scores;
}
} // namespace

// Two staves of voices that overlap in every way (equal starts, one chord
// inside another, chords that only touch, equal middle positions, walked in
// any order), in fractions of one small denominator and in fractions too fine
// for one: the votes are those of every pair that sounds together.
TEST(StemVotes, EveryPairThatSoundsTogetherVotesOnce)
{
  struct Case
  {
    const char* name;
    long fine; // above 1: a denominator of its own for every third chord
  };
  for (const Case& c : {Case{"quarters and eighths", 1}, Case{"fractions too fine for one denominator", 1000003}})
  {
    std::vector<std::unique_ptr<graph::ChordToken>> owned;
    std::vector<graph::ChordToken*> chords;
    prim::Random random(7);
    for (int i = 0; i < 400; ++i)
    {
      auto chord = std::make_unique<graph::ChordToken>();
      const long den = 8 * (c.fine > 1 && i % 3 == 0 ? c.fine + i : 1);
      chord->beat = prim::Rational<long>(long(random.between(0, 63)) * (den / 8), den);
      chord->duration = prim::Rational<long>(long(random.between(0, 8)) * (den / 8) + (i % 7 == 0 ? 1 : 0), den);
      chord->staffIndexID = i % 2;
      chord->direction = random.between(0, 1) == 0 ? 1 : -1;
      chord->middlePosition = float(random.between(-3, 3));
      chord->stemScore = prim::int32(random.between(-100, 100));
      if (random.between(0, 2) != 0)
        chord->beams.add(prim::uint16(0x8000 | 1));
      chords.push_back(chord.get());
      owned.push_back(std::move(chord));
    }
    const std::vector<prim::int32> expected = votesPairByPair(chords);
    modern::voteStemsOfSoundingChords(chords);
    for (std::size_t k = 0; k < chords.size(); ++k)
      EXPECT_EQ(chords[k]->stemScore, expected[k]) << c.name << ", chord " << k;
  }
}

