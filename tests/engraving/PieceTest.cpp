#include "text/TextLayout.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/RecordingPainter.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;
using snvtest::captured;
using snvtest::Faces;
using snvtest::PieceSetup;
} // namespace

TEST(Piece, PreparingKeepsEngravedStampsAndRedoesClefs)
{
  PieceSetup s("4/4 | C4 | D4 | clef:bass | E3");
  EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(true); }), "");
  ASSERT_EQ(s.piece->ordering.rows, 1);
  // Find an island with a clef and one with a chord.
  modern::Stamp *clef = nullptr, *chord = nullptr;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    graph::Island* island = s.piece->ordering.island(0, i);
    graph::Token* first = nullptr;
    graph::Node::findLinkedToken(island, first, graph::TokenLink, graph::Forward);
    if (first != nullptr && first->kind == graph::NodeKind::ClefToken)
      clef = modern::stampOf(island);
    if (first != nullptr && first->kind == graph::NodeKind::ChordToken && chord == nullptr)
      chord = modern::stampOf(island);
  }
  ASSERT_NE(clef, nullptr);
  ASSERT_NE(chord, nullptr);
  EXPECT_FALSE(chord->needsEngraving);
  // Marks that a new engraving would not carry.
  chord->graphics[0]->selectionKey = 7;
  clef->graphics[0]->selectionKey = 7;
  chord->addOverlay()->selectionKey = 7;

  captured([&] { s.piece->prepareTypesetting(false); });
  EXPECT_EQ(chord->graphics[0]->selectionKey, 7) << "kept";
  EXPECT_EQ(clef->graphics[0]->selectionKey, 0) << "an island with a clef is engraved anew";
  // The overlays are drawn anew by every layout, which lets go of those
  // of the layout before when it reaches their stamp.
  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> ranges;
  juce::Array<float> widths;
  captured([&] { s.piece->layOutAutomatically(systems, ranges, widths, 100, 100); });
  EXPECT_EQ(chord->graphics[0]->selectionKey, 7) << "kept by the layout";
  for (const modern::StampGraphic* g : chord->overlays)
    EXPECT_NE(g->selectionKey, 7) << "an overlay of before the layout";

  captured([&] { s.piece->prepareTypesetting(true); });
  EXPECT_EQ(chord->graphics[0]->selectionKey, 0);
}

TEST(Piece, ARepeatedPreparationSeesATokenAddedSinceTheLast)
{
  PieceSetup s("4/4 | C4 | D4 | E4");
  // The first preparation writes the instant flags; the next ones find the
  // links as they left them.
  for (int i = 0; i < 3; ++i)
    captured([&] { s.piece->prepareTypesetting(i == 0); });
  graph::Island* island = s.piece->ordering.island(0, s.piece->ordering.instantCount - 2);
  modern::Stamp* stamp = modern::stampOf(island);
  ASSERT_NE(stamp, nullptr);
  ASSERT_GT(stamp->graphics.n(), 0);
  stamp->graphics[0]->selectionKey = 7;
  // A stamp's row and instant are written again when anything moved them
  // (whoever writes a stamp's place says so).
  const prim::int64 row = stamp->staffRow(), instant = stamp->instant();
  stamp->index1 = stamp->index2 = -1;
  modern::Stamp::notePlacingChange();
  captured([&] { s.piece->prepareTypesetting(false); });
  ASSERT_EQ(stamp->graphics.n() > 0 ? stamp->graphics[0]->selectionKey : 0, 7) << "kept";
  EXPECT_EQ(stamp->staffRow(), row);
  EXPECT_EQ(stamp->instant(), instant);

  // A clef joins the island: the next preparation engraves it anew.
  island->connect(new graph::ClefToken, graph::TokenLink, graph::Forward);
  captured([&] { s.piece->prepareTypesetting(false); });
  EXPECT_FALSE(stamp->needsEngraving);
  EXPECT_TRUE(stamp->graphics.n() == 0 || stamp->graphics[0]->selectionKey == 0);
}

TEST(Piece, MarksTheOpeningSignsAndTheBarlines)
{
  PieceSetup s("4/4 key:2 | C4 | D4 | bar | E4 | bar | F4");
  s.piece->prepareTypesetting(true);
  std::string flags;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    modern::InstantFlags read;
    modern::readInstantFlags(read, s.piece->ordering.island(0, i));
    flags += read.n() == 0 ? "." : std::to_string(read[0]);
  }
  // The opening clef and key repeat; the meter ends the start; each later
  // barline may break.
  EXPECT_EQ(flags.substr(0, 3), "33.");
  EXPECT_EQ(std::count(flags.begin(), flags.end(), '2'), 2) << flags;
}


// The first preparation of a score writes its instants' flags; the walk it
// made is replayed by the next ones, which reach those flags through what
// the walk recorded of them. A flag changed in place since (no link
// changes) is written again through that record, and the record must name
// the properties the first walk made, not those it replaced.
TEST(Piece, AWalkThatWroteTheFlagsRewritesThemThroughWhatItRecorded)
{
  PieceSetup s("4/4 key:2 | C4 | D4 | bar | E4 | bar | F4");
  auto flagsText = [&] {
    std::string text;
    for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
    {
      modern::InstantFlags read;
      modern::readInstantFlags(read, s.piece->ordering.island(0, i));
      text += read.n() == 0 ? "." : std::to_string(read[0]);
    }
    return text;
  };
  graph::Island* first = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
  ASSERT_NE(first, nullptr);
  const std::uint64_t before = graph::LinkList::changeCount();
  captured([&] { s.piece->prepareTypesetting(true); });
  ASSERT_NE(graph::LinkList::changeCount(), before) << "the first preparation writes the flags";
  const std::string written = flagsText();
  ASSERT_EQ(written.substr(0, 3), "33.");
  for (int round = 0; round < 3; ++round)
  {
    prim::Array<graph::Property*> properties;
    graph::Node::collectLinked<graph::Property>(first, properties, graph::PropertyLink, graph::Forward, false);
    ASSERT_EQ(properties.n(), 1);
    properties[0]->value = modern::OptionalBreak;
    captured([&] { s.piece->prepareTypesetting(false); });
    EXPECT_EQ(flagsText(), written) << "round " << round;
  }
}
TEST(Piece, Failures)
{
  {
    modern::Piece empty;
    EXPECT_EQ(captured([&] { empty.createStamps(true); }), "Typesetting objects for piece are uninitialized.");
  }
  {
    PieceSetup s("4/4 | C4 | D4");
    graph::Island* top = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
    top->typesettingInfo =
        prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new graph::MusicNode::TypesettingInfo);
    EXPECT_EQ(captured([&] { s.piece->createStamps(true); }),
              "Error: Non-Stamp class detected while initializing.\nWarning: Stamp not created for MusicNode.");
  }
  {
    PieceSetup s("4/4 | C4 | D4");
    graph::Island* top = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
    graph::Island* last = top;
    while (graph::Island* next = dynamic_cast<graph::Island*>(last->next(graph::PartWiseLink, graph::Forward)))
      last = next;
    last->connect(top, graph::PartWiseLink, graph::Forward);
    EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(true); }),
              "Error: the islands of the graph form a cycle; nothing is typeset.");
    EXPECT_FALSE(top->hasTypesettingInfo());
  }
  {
    // A graph found free of cycles is checked again once its links change.
    PieceSetup s("4/4 | C4 | D4");
    EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(true); }), "");
    graph::Island* top = dynamic_cast<graph::Island*>(s.piece->graph->getTop());
    graph::Island* last = top;
    while (graph::Island* next = dynamic_cast<graph::Island*>(last->next(graph::PartWiseLink, graph::Forward)))
      last = next;
    last->connect(top, graph::PartWiseLink, graph::Forward);
    EXPECT_EQ(captured([&] { s.piece->prepareTypesetting(false); }),
              "Error: the islands of the graph form a cycle; nothing is typeset.");
  }
}

TEST(Piece, TextOutlinesAreTheGlyphsScaledAndPlaced)
{
  Faces faces;
  TextLayout layout(&faces.table, 0, 144, 10, lumo::Colors::black, 0, 0.5);
  layout.typeset("Ab");
  layout.breakLines();
  layout.getSize();
  lumo::Path path;
  modern::addTextOutlines(layout, path, Vector(10, 20));
  ASSERT_EQ(path.Polygons().size(), 2u);
  const TextCharacter& b = layout.getWords()[0].characters[1];
  // The second glyph: its box scaled by 144 / 72 at its place plus the origin.
  lumo::Path expected(*b.glyph, Affine::Translate(b.position + Vector(10, 20)) * Affine::Scale(2.0));
  EXPECT_NEAR(path.Bounds().Right(), expected.Bounds().Right(), 1e-12);
  EXPECT_NEAR(path.Bounds().Top(), expected.Bounds().Top(), 1e-12);

  // A note's annotation: text outlines in the non-harmonic text colour.
  PieceSetup s("4/4 | C4");
  s.piece->prepareTypesetting(true);
  graph::Island* island = nullptr;
  graph::NoteNode* note = nullptr;
  for (graph::Island* i : s.piece->ordering.islands)
  {
    graph::ChordToken* chord = nullptr;
    if (graph::Node::findLinkedChordToken(i, chord, graph::TokenLink, graph::Forward))
    {
      island = i;
      graph::Node::findLinkedNote(chord, note, graph::NoteLink, graph::Forward);
    }
  }
  ASSERT_NE(note, nullptr);
  note->propertyRef("Annotation") = "Ab";
  captured([&] { s.piece->prepareTypesetting(true); });
  const modern::Stamp* stamp = modern::stampOf(island);
  const modern::StampGraphic* text = nullptr;
  for (const modern::StampGraphic* g : stamp->graphics)
    if (g->outline.Polygons().size() == 2 && g->glyph == nullptr && g->node == nullptr)
      text = g;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->color.red, s.house.nonHarmonicTextColor.red);
  EXPECT_EQ(text->color.green, s.house.nonHarmonicTextColor.green);
  EXPECT_NEAR(text->transform.e, 1.0, 1e-12) << "beside a notehead of column 0";
}

namespace
{
struct Layout
{
  prim::List<modern::System> systems;
  juce::Array<juce::Array<int>> ranges;
  juce::Array<float> widths;
};

std::string rangesText(const juce::Array<juce::Array<int>>& ranges)
{
  std::string text;
  for (const juce::Array<int>& r : ranges)
  {
    for (int v : r)
      text += std::to_string(v) + " ";
    text += "| ";
  }
  return text;
}

const char* longScore = "4/4 | C4 | D4 | E4 | F4 | bar | G4 | A4 | B4 | C5 | bar | D5 | E5 | F5 | G5 | bar "
                        "| A5 | G5 | F5 | E5 | bar | D5 | C5 | B4 | A4";
} // namespace

TEST(Layout, OneSystemIsStretchedToOneAndAHalfItsWidth)
{
  PieceSetup s("4/4 | C4 | D4 | bar | E4 | F4");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
  ASSERT_EQ(l.systems.size(), 1);
  EXPECT_EQ(rangesText(l.ranges), "0 " + std::to_string(s.piece->ordering.instantCount) + " | ");
  ASSERT_EQ(l.widths.size(), 1);
  const modern::System& system = l.systems[0];
  // Engraved at its natural width, then once more stretched to 1.5 times it.
  EXPECT_NEAR(system.box.Right(), l.widths[0], 1e-6);
  EXPECT_NEAR(l.widths[0], 1.5 * system.naturalRight, 1e-3);
  EXPECT_NEAR(system.box.Bottom(), 0, 1e-9) << "the lowest ink at y = 0";
  EXPECT_FALSE(s.piece->restamp);
  ASSERT_EQ(system.staffUsed.n(), 1);
  EXPECT_EQ(system.staffUsed[0], 1);
}

TEST(Layout, BreaksAtBarlinesWithTheOpeningRepeated)
{
  PieceSetup s(longScore);
  Layout l;
  // About two measures per system.
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.9, 0.9); });
  ASSERT_GT(l.systems.size(), 1);
  ASSERT_EQ(l.ranges.size(), l.systems.size());
  // The ranges follow each other and cover the score (the signs between
  // them are absorbed or dropped).
  EXPECT_EQ(l.ranges[0][0], 0);
  for (int k = 1; k < l.ranges.size(); ++k)
    EXPECT_GE(l.ranges[k][0], l.ranges[k - 1][1]);
  EXPECT_EQ(l.ranges.getLast()[1], s.piece->ordering.instantCount);
  // Every later system starts with the repeated opening signs.
  prim::int64 repeated = 0;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    modern::InstantFlags flags;
    modern::readInstantFlags(flags, s.piece->ordering.island(0, i));
    repeated += modern::containsFlag(flags, modern::RepeatingInstant) ? 1 : 0;
  }
  ASSERT_GE(repeated, 1);
  for (prim::count i = 1; i < l.systems.size(); ++i)
  {
    const modern::System& system = l.systems[i];
    const prim::int64 shown = system.instants.size();
    const juce::Array<int>& range = l.ranges[int(i)];
    EXPECT_EQ(shown - (range[1] - range[0]), repeated) << "system " << i;
  }

  // The stored ranges and widths rebuild the same systems.
  Layout again;
  captured([&] { EXPECT_TRUE(s.piece->layOutSystems(again.systems, l.ranges, l.widths)); });
  ASSERT_EQ(again.systems.size(), l.systems.size());
  for (prim::count i = 0; i < l.systems.size(); ++i)
    EXPECT_EQ(again.systems[i].instants.size(), l.systems[i].instants.size());

  // Ranges from a document that fit nothing make no system.
  juce::Array<juce::Array<int>> bad;
  bad.add(juce::Array<int>({500, 600}));
  bad.add(juce::Array<int>({3}));
  bad.add(juce::Array<int>({5, 2}));
  Layout none;
  std::string out = captured([&] { EXPECT_FALSE(s.piece->layOutSystems(none.systems, bad, l.widths)); });
  EXPECT_EQ(none.systems.size(), 0);
}

// A system of one short measure, whose next measure is too long to join it,
// is stretched to its width through its music: the clef, key and time
// signature that open it keep close together instead of standing apart
// across the line.
TEST(Layout, AShortSystemKeepsItsOpeningSignsTogether)
{
  PieceSetup s("4/4 key:2 | C5:1/2 | D5:1/2 | bar | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | C5:1/16 | D5:1/16 | E5:1/16 | F5:1/16 | bar | C5:1");
  // Laid out at two widths, both too narrow for the long measure beside the
  // short one: the wider line gives its music more room and its signs none.
  std::vector<double> widths = {2.0, 2.5};
  std::vector<std::vector<double>> positions;
  for (double width : widths)
  {
    Layout l;
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, width, width); });
    ASSERT_GE(l.systems.size(), 2);
    const modern::System& system = l.systems[0];
    ASSERT_EQ(l.ranges[0][1] - l.ranges[0][0], 6) << "clef, key, meter, two halves and the barline";
    EXPECT_NEAR(system.box.Right(), l.widths[0], 1e-5) << "stretched to its width";
    positions.emplace_back();
    for (prim::count i = 0; i < system.positions.size(); ++i)
      positions.back().push_back(system.positions[i]);
  }
  for (int i : {1, 2})
    EXPECT_DOUBLE_EQ(positions[1][i] - positions[1][0], positions[0][i] - positions[0][0]) << "sign " << i;
  for (int i : {3, 4, 5})
    EXPECT_GT(positions[1][i] - positions[1][i - 1], positions[0][i] - positions[0][i - 1] + 1) << "gap " << i;
}

// A measure too wide for the width given is drawn closer, but keeps its
// instants in their order: the barline after the last note of its measure,
// every note after the one before it.
TEST(Layout, AMeasureWiderThanItsSystemKeepsItsOrder)
{
  PieceSetup s("4/4 | C5 | D5 | E5 | F5 | bar | G5 | A5 | B5 | C6 | bar | C5");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.5, 0.5); });
  ASSERT_GT(l.systems.size(), 1);
  for (prim::count k = 0; k < l.systems.size(); ++k)
  {
    const modern::System& system = l.systems[k];
    ASSERT_LT(system.naturalRight, 100) << "system " << k;
    for (prim::count i = 1; i < system.positions.size(); ++i)
      EXPECT_GT(system.positions[i], system.positions[i - 1]) << "system " << k << " instant " << i;
  }
}

TEST(Layout, ScoreWithoutBarlinesIsOneSystem)
{
  PieceSetup s("4/4 | C4 | D4 | E4 | F4 | G4 | A4 | B4 | C5 | D5 | E5 | F5 | G5");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.5, 0.5); });
  EXPECT_EQ(l.systems.size(), 1);
}

TEST(Layout, SpacingByWidthAndByDuration)
{
  PieceSetup s("4/4 | C4 | D4:1/8 | E4:1/16 | F4:1/32 | G4:1/1");
  captured([&] { s.piece->prepareTypesetting(true); });
  s.piece->house->instantSpacing = 2;
  modern::System system;
  system.leadingEdge.Resize(1);
  system.leadingEdge[0] = 0;
  std::vector<double> steps;
  for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
  {
    modern::Instant instant;
    instant.build(s.piece->ordering.island(0, i), 1);
    const modern::Stamp* stamp = instant.stamps[0].get();
    const double before = system.leadingEdge[0];
    double position = 0;
    s.piece->placeInstantByDuration(instant, system.leadingEdge, position, 1.0);
    const prim::Rational<long> d = modern::shortestDuration(instant);
    if (d == prim::Rational<long>(1, 4) || d == prim::Rational<long>(1, 1))
      EXPECT_NEAR(position - before, 1.8 * 2, 1e-5);
    else if (d == prim::Rational<long>(1, 8))
      EXPECT_NEAR(position - before, 1.6 * 2, 1e-5);
    else if (d == prim::Rational<long>(1, 16))
      EXPECT_NEAR(position - before, 1.4 * 2, 1e-5);
    else // by width
      EXPECT_NEAR(position, before - stamp->bounds(Affine()).Left(), 1e-5);
  }

  // By width: a stamp 2 wide after one 2 wide, factor 1: 2 apart.
  modern::Stamp a, b;
  a.addGraphic()->outline.AddBox(Box(0, 0, 2, 1), true);
  b.addGraphic()->outline.AddBox(Box(0, 0, 2, 1), true);
  modern::Instant first, second;
  first.stamps.Add() = prim::CountedPointer<modern::Stamp>(new modern::Stamp(a));
  second.stamps.Add() = prim::CountedPointer<modern::Stamp>(new modern::Stamp(b));
  prim::Array<double> edge;
  edge.Add() = 0;
  double x1 = 0, x2 = 0;
  s.piece->placeInstant(first, edge, x1, 1.0);
  x2 = x1;
  EXPECT_EQ(s.piece->placeInstant(second, edge, x2, 1.0), 4.0);
  EXPECT_EQ(x2 - x1, 2.0);

  prim::Array<double> wrong;
  EXPECT_EQ(captured([&] { EXPECT_EQ(s.piece->placeInstant(first, wrong, x1, 1.0), 0.0); }),
            "Error: Leading edge length (0) does not match number of parts (1).");
}

TEST(Layout, PaintingASystem)
{
  PieceSetup s("grand 4/4 | C3 E4 | D3 F4");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
  ASSERT_EQ(l.systems.size(), 1);
  modern::System& system = l.systems[0];
  ASSERT_EQ(system.staffHeights.n(), 2);

  modern::ClickThroughManager manager;
  snvtest::RecordingPainter painter;
  modern::paintSystem(system, painter, Vector(0.1, 0.2), &manager, true, false, 0.07);
  EXPECT_EQ(painter.pushes, painter.reverts);
  EXPECT_GT(manager.paintedGraphics.n(), 0);
  const std::size_t drawnWithoutBrace = painter.drawn.size();

  // A selected graphic is drawn in the selection colour, after the others.
  modern::StampGraphic* chosen = nullptr;
  for (prim::count i = 0; i < system.instants.size() && chosen == nullptr; ++i)
    for (const prim::CountedPointer<modern::Stamp>& stamp : system.instants[i].stamps)
      if (stamp.isValid())
        for (modern::StampGraphic* g : stamp.get()->graphics)
          if (g->node != nullptr && chosen == nullptr)
            chosen = g;
  ASSERT_NE(chosen, nullptr);
  chosen->selectionKey = 5;
  manager.counter = 5;
  snvtest::RecordingPainter selecting;
  modern::paintSystem(system, selecting, Vector(0, 0), &manager, true, false, 1);
  EXPECT_EQ(selecting.drawn.back().path, &chosen->drawnPath());
  EXPECT_EQ(selecting.drawn.back().state.fillColor.green, lumo::Colors::mediumseagreen.green);
  manager.counter = 0;
  chosen->selectionKey = 0;
  snvtest::RecordingPainter plain;
  modern::paintSystem(system, plain, Vector(0, 0), nullptr, true, false, 1);
  EXPECT_EQ(chosen->color.green, 0.0f) << "a counter of 0 selects nothing";
  EXPECT_EQ(plain.drawn.size(), drawnWithoutBrace) << "two rows: no brace";

  modern::System empty;
  snvtest::RecordingPainter nothing;
  modern::paintSystem(empty, nothing, Vector(0, 0), nullptr, true, false, 1);
  EXPECT_TRUE(nothing.drawn.empty());
  EXPECT_EQ(nothing.pushes, 0);
}

namespace
{
// The instant of the score whose top island carries the n-th (from 0) token
// of the kind, or -1.
prim::int64 instantWithToken(modern::Piece& piece, int kind, int n)
{
  for (prim::int64 i = 0; i < piece.ordering.instantCount; ++i)
  {
    graph::Token* token = nullptr;
    if (graph::Node::findLinkedToken(piece.ordering.island(0, i), token, graph::TokenLink, graph::Forward) &&
        token->kind == kind && n-- == 0)
      return i;
  }
  return -1;
}

// The instants of a system (by index) whose stamp in row 0 belongs to an
// island carrying a token of the kind.
std::vector<prim::count> instantsOfKind(const modern::System& system, int kind)
{
  std::vector<prim::count> found;
  for (prim::count i = 0; i < system.instants.size(); ++i)
  {
    const modern::Stamp* stamp = system.instants[i].stamps[0].get();
    graph::Token* token = nullptr;
    if (stamp != nullptr && graph::Node::findLinkedToken(stamp->node, token, graph::TokenLink, graph::Forward) &&
        token->kind == kind)
      found.push_back(i);
  }
  return found;
}
} // namespace

// What happens to the signs that fall at a break: a clef or key change
// becomes the new system's repeated start; a meter change opens the new
// system's own instants, after the repeated clef and key.
TEST(Layout, SignsJustAfterABreak)
{
  struct Case
  {
    const char* score;
    bool engraveClef;
    int kind;          // the sign after the break
    int repeatedClefs; // clef instants the second system shows
    bool signShown;    // the sign's own stamp is among them
  };
  const Case cases[] = {
      {"4/4 | C4 | D4 | E4 | F4 | bar | clef:bass | C3 | D3 | E3 | F3", true, graph::NodeKind::ClefToken, 1, true},
      {"4/4 | C4 | D4 | E4 | F4 | bar | clef:bass | C3 | D3 | E3 | F3", false, graph::NodeKind::ClefToken, 0, false},
      {"4/4 | C4 | D4 | E4 | F4 | bar | meter:3/4 | C5 | D5 | E5", true, graph::NodeKind::MeterToken, 1, false},
      {"4/4 | C4 | D4 | E4 | F4 | bar | key:2 | meter:3/4 | C5 | D5 | E5", true, graph::NodeKind::MeterToken, 1,
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.score + std::string(c.engraveClef ? "" : " without clefs"));
    PieceSetup s(c.score);
    s.piece->house->engraveClef = c.engraveClef;
    for (int layout = 0; layout < 2; ++layout)
    {
      SCOPED_TRACE(layout == 0 ? "layout" : "reflow");
      Layout l;
      captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.5, 0.5); });
      ASSERT_EQ(l.systems.size(), 2);
      const prim::int64 sign = instantWithToken(*s.piece, c.kind, 1); // the opening one is 0
      ASSERT_GE(sign, 0);
      const modern::System& second = l.systems[1];
      const std::vector<prim::count> clefs = instantsOfKind(second, graph::NodeKind::ClefToken);
      ASSERT_EQ(int(clefs.size()), c.repeatedClefs);
      const std::vector<prim::count> meters = instantsOfKind(second, graph::NodeKind::MeterToken);
      if (c.kind == graph::NodeKind::MeterToken)
      {
        // Dropped, the 3/4 measures after the break read as 4/4.
        EXPECT_EQ(l.ranges[1][0], int(sign)) << "the meter opens the second system's range";
        ASSERT_EQ(meters.size(), 1u);
        EXPECT_GT(meters[0], clefs.back()) << "after the repeated start";
        EXPECT_EQ(second.instants[meters[0]].stamps[0].get()->node, s.piece->ordering.island(0, sign));
        const std::vector<prim::count> keys = instantsOfKind(second, graph::NodeKind::KeySignatureToken);
        for (prim::count k : keys)
          EXPECT_LT(k, meters[0]) << "a key change at the break stands before the meter";
      }
      else
      {
        for (const juce::Array<int>& range : l.ranges)
          EXPECT_FALSE(sign >= range[0] && sign < range[1]) << sign << " in " << range[0] << " " << range[1];
        EXPECT_TRUE(meters.empty()) << "meters are never repeated";
      }
      if (!clefs.empty())
      {
        EXPECT_EQ(clefs[0], 0) << "the clef stands in the repeated start";
        const modern::Stamp* shown = second.instants[clefs[0]].stamps[0].get();
        EXPECT_EQ(shown->node == s.piece->ordering.island(0, sign), c.signShown);
        EXPECT_NE(shown, s.stamp(0, sign)) << "a repeated stamp is a copy";
      }
    }
  }
}

// The naturals of a key change stand where the change does; the systems
// after it repeat the new key alone, at the key's usual place.
TEST(Layout, AKeyChangesNaturalsStandOnlyWhereItChanges)
{
  PieceSetup s("4/4 key:3 | C4 | D4 | key:1 | E4 | F4 | bar | G4 | A4 | bar | B4 | C5");
  auto codes = [](const modern::Stamp* stamp) {
    std::vector<std::pair<int, double>> found;
    for (const modern::StampGraphic* g : stamp->graphics)
      found.push_back({static_cast<const lumo::Typeface::Glyph*>(g->glyph)->codePoint, g->transform.e});
    return found;
  };
  const std::vector<std::pair<int, double>> change = {{0xE261, 0}, {0xE261, 1}, {0xE262, 2.5}},
                                            alone = {{0xE262, 0}};
  for (int layout = 0; layout < 2; ++layout)
  {
    SCOPED_TRACE(layout == 0 ? "layout" : "reflow");
    Layout l;
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.5, 0.5); });
    ASSERT_EQ(l.systems.size(), 3);
    const prim::int64 key = instantWithToken(*s.piece, graph::NodeKind::KeySignatureToken, 1);
    ASSERT_GE(key, 0);
    EXPECT_EQ(codes(s.stamp(0, key)), change);
    for (prim::count k = 1; k < 3; ++k)
    {
      const std::vector<prim::count> keys = instantsOfKind(l.systems[k], graph::NodeKind::KeySignatureToken);
      ASSERT_EQ(keys.size(), 1u) << "system " << k;
      const modern::Stamp* repeated = l.systems[k].instants[keys[0]].stamps[0].get();
      EXPECT_EQ(repeated->node, s.piece->ordering.island(0, key)) << "system " << k;
      EXPECT_EQ(codes(repeated), alone) << "system " << k;
    }
  }
}

TEST(Layout, ClefChangesFromTheThirdInstantAreDrawnSmallerOnce)
{
  PieceSetup s("4/4 | C4 | D4 | clef:bass | E3 | F3");
  auto scaleOf = [&](prim::int64 instant) {
    modern::Stamp* stamp = s.stamp(0, instant);
    return stamp->graphics.n() > 0 ? stamp->graphics[0]->transform.a : 0.0;
  };
  for (int layout = 0; layout < 2; ++layout)
  {
    Layout l;
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
    ASSERT_EQ(l.systems.size(), 1);
    const prim::int64 change = instantWithToken(*s.piece, graph::NodeKind::ClefToken, 1);
    ASSERT_GE(change, 2);
    EXPECT_DOUBLE_EQ(scaleOf(0), 4.0) << "the opening clef keeps its size";
    // The single system is engraved twice, the clef shrunk once.
    EXPECT_DOUBLE_EQ(scaleOf(change), 4.0 * 0.8) << "layout " << layout;
  }

  // A clef that joins a later chord's island since the last layout counts
  // in the next.
  const prim::int64 last = instantWithToken(*s.piece, graph::NodeKind::ChordToken, 3);
  ASSERT_GT(last, 2);
  const double before = scaleOf(last);
  s.piece->ordering.island(0, last)->connect(new graph::ClefToken, graph::TokenLink, graph::Forward);
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
  EXPECT_DOUBLE_EQ(scaleOf(last), before * 0.8);
}

namespace
{
// Every stamp of the systems as painting and clicking read it: its place,
// and each graphic's and overlay's transform, path, glyph, node and key.
std::string systemsText(const prim::List<modern::System>& systems)
{
  std::ostringstream out;
  out.precision(17);
  auto graphic = [&](const modern::StampGraphic& g) {
    const Affine& t = g.transform;
    out << "    " << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.e << " " << t.f << " path "
        << g.outline.Instructions().size() << (g.glyph != nullptr ? " glyph" : "") << " node " << g.node << " key "
        << g.selectionKey << "\n";
  };
  for (prim::count s = 0; s < systems.size(); ++s)
  {
    const modern::System& system = systems[s];
    out << "system " << s << " " << system.box.Left() << " " << system.box.Right() << "\n";
    for (prim::count i = 0; i < system.instants.size(); ++i)
      for (const prim::CountedPointer<modern::Stamp>& slot : system.instants[i].stamps)
        if (const modern::Stamp* stamp = slot.get())
        {
          out << "  " << i << " at " << stamp->placement.e << " " << stamp->placement.f << " row "
              << stamp->staffRow() << " node " << stamp->node << "\n";
          for (const modern::StampGraphic* g : stamp->graphics)
            graphic(*g);
          out << "   overlays\n";
          for (const modern::StampGraphic* g : stamp->overlays)
            graphic(*g);
        }
  }
  return out.str();
}

// The stamps each later system repeats at its start.
std::vector<const modern::Stamp*> repeatedStamps(const prim::List<modern::System>& systems)
{
  std::vector<const modern::Stamp*> stamps;
  for (prim::count s = 1; s < systems.size(); ++s)
    for (const prim::CountedPointer<modern::Stamp>& slot : systems[s].instants[0].stamps)
      stamps.push_back(slot.get());
  return stamps;
}
} // namespace

// A reflow takes over the copies of the signs repeated at the systems'
// starts that the layout it replaces made, while their originals draw the
// same: what it shows is what a layout making every copy anew shows. A copy
// another list of systems still shows, and the copies of a sign drawn
// differently or keyed for selection since, are made anew.
TEST(Layout, AReflowTakesOverTheRepeatedSignsOfTheLayoutItReplaces)
{
  PieceSetup s("grand 4/4 key:-3 | C3 E4 | D3 F4 | bar | E3 G4 | F3 A4 | bar | G3 B4 | A3 C5 | bar | B3 D5 | "
               "C4 E5 | bar | D4 F5 | E4 G5 | bar | F4 A5 | G4 B5");
  auto layOut = [&](Layout& l) {
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 0.9, 0.9); });
    return systemsText(l.systems);
  };
  auto fresh = [&] {
    Layout l;
    s.piece->restamp = true;
    return layOut(l);
  };
  Layout l;
  const std::string first = layOut(l);
  ASSERT_GT(l.systems.size(), 2);
  const std::vector<const modern::Stamp*> copies = repeatedStamps(l.systems);
  ASSERT_FALSE(copies.empty());
  for (int k = 0; k < 2; ++k)
  {
    EXPECT_EQ(layOut(l), first) << "reflow " << k;
    EXPECT_EQ(repeatedStamps(l.systems), copies) << "taken over";
  }

  // Shown by another list: the copies there keep their places.
  const prim::List<modern::System> shown = l.systems;
  EXPECT_EQ(layOut(l), first);
  EXPECT_EQ(systemsText(shown), first);
  std::vector<const modern::Stamp*> now = repeatedStamps(l.systems);
  for (std::size_t k = 0; k < now.size(); ++k)
    EXPECT_NE(now[k], copies[k]);

  // The key signature keyed for selection: its copies carry the key.
  const prim::int64 key = instantWithToken(*s.piece, graph::NodeKind::KeySignatureToken, 0);
  ASSERT_GE(key, 0);
  modern::Stamp* signature = s.stamp(0, key);
  ASSERT_GT(signature->graphics.n(), 0);
  signature->graphics[0]->selectionKey = 9;
  const std::string keyed = layOut(l);
  EXPECT_NE(keyed, first);
  EXPECT_NE(keyed.find(" key 9\n", keyed.find("system 1")), std::string::npos);
  signature->graphics[0]->selectionKey = 0;
  EXPECT_EQ(layOut(l), first);
  EXPECT_EQ(fresh(), first);
}

// A reflow takes each instant back from the systems it replaces while that
// system still holds the score's instant there: whatever else the replaced
// systems hold (a slot changed or emptied, a flag added, instants swapped or
// cut, the systems of a layout at another width), the reflow shows the
// score's own stamps and flags, as the first layout did.
TEST(Layout, AReflowShowsTheScoresInstantsWhateverTheReplacedSystemsHold)
{
  PieceSetup s("grand 4/4 key:-3 | C3 E4 | D3 F4 | bar | E3 G4 | F3 A4 | bar | G3 B4 | A3 C5 | bar | B3 D5 | "
               "C4 E5 | bar | D4 F5 | E4 G5 | bar | F4 A5 | G4 B5");
  auto layOut = [&](Layout& l, double width) {
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, width, width); });
    std::string text = systemsText(l.systems);
    for (prim::count k = 0; k < l.systems.size(); ++k)
      for (prim::count i = 0; i < l.systems[k].instants.size(); ++i)
      {
        text += "flags " + std::to_string(k) + " " + std::to_string(i) + ":";
        for (prim::int64 f : l.systems[k].instants[i].flags)
          text += " " + std::to_string(f);
        text += "\n";
      }
    return text;
  };
  graph::Island stranger;
  struct Change
  {
    const char* name;
    std::function<void(Layout&)> change;
  };
  // The last instant of the second system, never a repeated sign.
  auto last = [](Layout& l) -> modern::Instant& { return l.systems[1].instants.fromEnd(0); };
  const std::vector<Change> changes = {
      {"nothing", [](Layout&) {}},
      {"a stamp of another island in a slot",
       [&](Layout& l) { last(l).stamps[0] = prim::CountedPointer<modern::Stamp>(new modern::Stamp(&stranger)); }},
      {"a slot emptied", [&](Layout& l) { last(l).stamps[1] = prim::CountedPointer<modern::Stamp>(); }},
      {"a flag added", [&](Layout& l) { modern::addFlag(last(l).flags, modern::AbsorbedInstant); }},
      {"two instants swapped",
       [&](Layout& l) { std::swap(last(l), l.systems[1].instants.fromEnd(1)); }},
      {"an instant cut", [](Layout& l) { l.systems[0].instants.removeAt(l.systems[0].instants.size() - 2); }},
      {"the systems of a layout at another width",
       [&](Layout& l) {
         Layout wider;
         layOut(wider, 1.4);
         std::swap(l.systems, wider.systems);
       }},
  };
  Layout l;
  const std::string first = layOut(l, 0.9);
  ASSERT_GT(l.systems.size(), 2);
  ASSERT_GT(l.systems[1].instants.size(), 3);
  for (const Change& c : changes)
  {
    Layout changed;
    layOut(changed, 0.9);
    c.change(changed);
    EXPECT_EQ(layOut(changed, 0.9), first) << c.name;
    EXPECT_EQ(layOut(changed, 0.9), first) << c.name << ", the reflow after";
  }
}

namespace
{
// Every double a layout measured of its systems, to the bit, and where it
// placed each stamp.
std::string measuresText(const prim::List<modern::System>& systems)
{
  std::ostringstream out;
  out << std::hexfloat;
  for (prim::count s = 0; s < systems.size(); ++s)
  {
    const modern::System& system = systems[s];
    out << "system " << s << " natural " << system.naturalRight << " height " << system.height << " box "
        << system.box.a.x << " " << system.box.a.y << " " << system.box.b.x << " " << system.box.b.y << "\n heights";
    for (double h : system.staffHeights)
      out << " " << h;
    out << "\n";
    for (prim::count i = 0; i < system.instants.size(); ++i)
    {
      out << " " << system.positions[i] << ":";
      for (const prim::CountedPointer<modern::Stamp>& slot : system.instants[i].stamps)
        if (const modern::Stamp* stamp = slot.get())
          out << " " << stamp->placement.e << "," << stamp->placement.f;
      out << "\n";
    }
  }
  return out.str();
}
} // namespace

// A reflow takes what it measured of a system before only while the
// system's stamps draw what they drew, at the positions and heights they
// had: after each change below it lays out what a layout measuring every
// stamp anew does, to the bit, and so does the reflow after that.
TEST(Layout, AReflowMeasuresAnewWhatChanged)
{
  struct Change
  {
    const char* name;
    double width;
    std::function<void(PieceSetup&)> change;
    bool shows; // differs from the first layout
  };
  auto drawnHigher = [](PieceSetup& s) {
    modern::Stamp* stamp = s.stamp(0, s.piece->ordering.instantCount - 2);
    ASSERT_GT(stamp->graphics.n(), 0);
    modern::StampGraphic* g = stamp->graphics[0];
    g->transform = Affine::Translate(Vector(0, 9)) * g->transform;
    stamp->forgetBounds();
  };
  const std::vector<Change> changes = {
      {"nothing", 0.9, [](PieceSetup&) {}, false},
      {"a stamp drawn higher", 0.9, drawnHigher, true},
      {"stretched a little more", 0.93, [](PieceSetup&) {}, true},
      {"broken elsewhere", 1.4, [](PieceSetup&) {}, true},
      {"rows further apart", 1.4, [](PieceSetup& s) { s.piece->house->StaffDistance += 2; }, true},
  };
  for (const char* score : {"grand 4/4 key:-3 | C3 E4 | D3 F4 | bar | E3 G4 | F3 A4 | bar | G3 B4 | A3 C5 | bar | "
                            "B3 D5 | C4 E5 | bar | D4 F5 | E4 G5 | bar | F4 A5 | G4 B5",
                            "4/4 | C4 | D4 | bar | E4 | F4 | bar | clef:bass | E3 | F3 | bar | G3 | A3 | bar | B3 | "
                            "C4 | bar | D4 | E4"})
  {
    SCOPED_TRACE(score);
    PieceSetup s(score);
    Layout l;
    auto layOut = [&](double width) {
      captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, width, width); });
      return measuresText(l.systems);
    };
    // Every stamp's copy of its boxes made again, with a number no kept
    // measuring knows.
    auto anew = [&](double width) {
      for (prim::int64 r = 0; r < s.piece->ordering.rows; ++r)
        for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
          if (modern::Stamp* stamp = s.stamp(r, i))
            stamp->forgetBounds();
      for (prim::count k = 0; k < l.systems.size(); ++k)
        for (prim::count i = 0; i < l.systems[k].instants.size(); ++i)
          for (const prim::CountedPointer<modern::Stamp>& slot : l.systems[k].instants[i].stamps)
            if (slot.isValid())
              slot.get()->forgetBounds();
      return layOut(width);
    };
    const std::string first = layOut(0.9);
    ASSERT_GT(l.systems.size(), 2);
    for (const Change& c : changes)
    {
      SCOPED_TRACE(c.name);
      c.change(s);
      const std::string reflowed = layOut(c.width);
      EXPECT_EQ(reflowed != first, c.shows);
      const std::string again = layOut(c.width);
      EXPECT_EQ(anew(c.width), reflowed);
      EXPECT_EQ(again, reflowed);
    }
  }
}

TEST(Layout, RowsAreStackedWithTheAnalysisRowCloser)
{
  PieceSetup s("analysis 4/4 | C3 G3 E4 C5 | bar | D3 G3 F4 B4");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
  ASSERT_EQ(l.systems.size(), 1);
  const modern::System& system = l.systems[0];
  ASSERT_EQ(system.staffHeights.n(), 5);
  for (prim::count r = 0; r + 1 < 5; ++r)
    EXPECT_DOUBLE_EQ(system.staffHeights[r] - system.staffHeights[r + 1], r < 3 ? 12.0 : 9.0) << r;
  EXPECT_NEAR(system.box.Bottom(), 0, 1e-9) << "lowered so that the lowest ink is at 0";
  const prim::byte used[] = {1, 1, 1, 1, 0};
  for (prim::count r = 0; r < 5; ++r)
    EXPECT_EQ(system.staffUsed[r], used[r]) << r;
}

TEST(Layout, RepeatingStampWithoutNodeIsReported)
{
  PieceSetup s("4/4 | C4");
  captured([&] { s.piece->prepareTypesetting(true); });
  modern::Instant repeat, later;
  repeat.flags.Add() = modern::RepeatingInstant;
  repeat.stamps.Add() = prim::CountedPointer<modern::Stamp>(new modern::Stamp(nullptr));
  later.stamps.Add() = prim::CountedPointer<modern::Stamp>(new modern::Stamp(s.piece->ordering.island(0, 0)));
  prim::List<modern::Instant> repeating;
  captured([&] { s.piece->considerForRepeat(repeating, repeat); });
  ASSERT_EQ(repeating.size(), 1);
  EXPECT_EQ(repeating[0].flags.n(), 0) << "the copy loses its flags";
  const std::string out = captured([&] { s.piece->considerForRepeat(repeating, later); });
  std::ostringstream expected;
  expected << "Error: Stamp with no parent: 0, 0: 0x0, " << static_cast<const void*>(s.piece->ordering.island(0, 0));
  EXPECT_EQ(out, expected.str());
  EXPECT_EQ(repeating[0].stamps[0].get()->node, nullptr) << "the pair is skipped";
}

TEST(Layout, KeptSystemsAreReusedOnlyWhileTheirIslandsExist)
{
  PieceSetup s(longScore);
  Layout l;
  // Wide enough that every measure, its notes' signs left of their heads,
  // fits and is stretched.
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 1.2, 1.2); });
  ASSERT_GT(l.systems.size(), 1);
  std::vector<prim::count> counts;
  for (prim::count i = 0; i < l.systems.size(); ++i)
    counts.push_back(l.systems[i].instants.size());

  // Reused: the same instants, every one placed again by width.
  s.piece->restamp = true;
  captured([&] { EXPECT_TRUE(s.piece->layOutWithWidths(l.systems, l.ranges, l.widths)); });
  EXPECT_FALSE(s.piece->restamp);
  for (prim::count i = 0; i < l.systems.size(); ++i)
  {
    EXPECT_EQ(l.systems[i].instants.size(), counts[std::size_t(i)]);
    if (i + 1 < l.systems.size())
    {
      EXPECT_NEAR(l.systems[i].box.Right(), l.widths[int(i)], 1e-3) << "stretched to its stored width";
    }
  }

  // A kept stamp whose island is no longer in the score: rebuilt from the
  // stored ranges, so no stamp of the old systems is met again.
  graph::Island stranger;
  modern::System& first = l.systems[0];
  first.instants[1].stamps[0] = prim::CountedPointer<modern::Stamp>(new modern::Stamp(&stranger));
  captured([&] { EXPECT_TRUE(s.piece->layOutWithWidths(l.systems, l.ranges, l.widths)); });
  ASSERT_EQ(l.systems.size(), l.ranges.size());
  for (prim::count i = 0; i < l.systems.size(); ++i)
    for (prim::count j = 0; j < l.systems[i].instants.size(); ++j)
      for (const prim::CountedPointer<modern::Stamp>& stamp : l.systems[i].instants[j].stamps)
        EXPECT_NE(stamp.isValid() ? stamp.get()->node : nullptr, &stranger);

  // A different instant count (another piece's systems): rebuilt as well.
  PieceSetup shorter("4/4 | C4 | D4 | bar | E4");
  prim::List<modern::System> kept = l.systems;
  captured([&] { shorter.piece->layOutWithWidths(kept, l.ranges, l.widths); });
  ASSERT_EQ(kept.size(), 1) << "only the first range fits the shorter score";
  EXPECT_EQ(kept[0].instants[0].stamps[0].get()->node, shorter.piece->ordering.island(0, 0));
}

// Stored widths that the content has outgrown (a locked homework after
// grading has added its signs): each system keeps its instants and grows to
// its content's width instead of running its stamps into each other.
TEST(Layout, AStoredWidthTooNarrowForTheContentNeverNarrowsIt)
{
  PieceSetup s("4/4 key:3 | C#4 | D#4 | E#4 | F##4 | bar | G#4 | A#4 | B#4 | C##5 | bar | D#5 | E4 | F5 | G5");
  Layout l;
  captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 1.2, 1.2); });
  ASSERT_GT(l.systems.size(), 1);
  juce::Array<float> narrow;
  for (float w : l.widths)
    narrow.add(w / 3);
  std::vector<prim::count> counts;
  for (prim::count i = 0; i < l.systems.size(); ++i)
    counts.push_back(l.systems[i].instants.size());
  for (bool rebuilt : {false, true})
  {
    SCOPED_TRACE(rebuilt ? "rebuilt from the stored ranges" : "kept systems");
    Layout again;
    prim::List<modern::System>& systems = rebuilt ? again.systems : l.systems;
    captured([&] {
      EXPECT_TRUE(rebuilt ? s.piece->layOutSystems(systems, l.ranges, narrow)
                          : s.piece->layOutWithWidths(systems, l.ranges, narrow));
    });
    ASSERT_EQ(systems.size(), l.ranges.size());
    for (prim::count i = 0; i < systems.size(); ++i)
    {
      const modern::System& system = systems[i];
      EXPECT_EQ(system.instants.size(), counts[std::size_t(i)]) << "system " << i;
      EXPECT_GE(system.box.Right(), system.naturalRight - 1e-9) << "system " << i;
      for (prim::count j = 1; j < system.instants.size(); ++j)
      {
        const modern::Stamp* left = system.instants[j - 1].stamps[0].get();
        const modern::Stamp* right = system.instants[j].stamps[0].get();
        if (left != nullptr && right != nullptr && !left->placedBounds().IsEmpty() &&
            !right->placedBounds().IsEmpty())
        {
          EXPECT_LE(left->placedBounds().Right(), right->placedBounds().Left() + 1e-9)
              << "system " << i << ", instants " << j - 1 << " and " << j;
        }
      }
    }
  }
}

// A reflow takes the instants of the layout before while no link changes;
// islands put in another order must be shown in their new order.
TEST(Layout, AReflowShowsIslandsInTheirNewOrder)
{
  PieceSetup s("4/4 | C4 | D4 | E4 | F4");
  auto shown = [&] {
    Layout l;
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
    std::vector<const graph::MusicNode*> nodes;
    for (prim::count i = 0; l.systems.size() == 1 && i < l.systems[0].instants.size(); ++i)
      nodes.push_back(l.systems[0].instants[i].stamps[0].get()->node);
    return nodes;
  };
  auto ordered = [&] {
    std::vector<const graph::MusicNode*> nodes;
    for (prim::int64 i = 0; i < s.piece->ordering.instantCount; ++i)
      nodes.push_back(s.piece->ordering.island(0, i));
    return nodes;
  };
  shown();
  EXPECT_EQ(shown(), ordered()) << "a reflow with nothing changed";

  const prim::int64 n = s.piece->ordering.instantCount;
  ASSERT_GE(n, 4);
  graph::Island* a = s.piece->ordering.island(0, n - 4);
  graph::Island* b = s.piece->ordering.island(0, n - 3);
  graph::Island* c = s.piece->ordering.island(0, n - 2);
  graph::Island* d = s.piece->ordering.island(0, n - 1);
  a->disconnect(b);
  b->disconnect(c);
  c->disconnect(d);
  a->connect(c, graph::PartWiseLink, graph::Forward);
  c->connect(b, graph::PartWiseLink, graph::Forward);
  b->connect(d, graph::PartWiseLink, graph::Forward);
  const std::vector<const graph::MusicNode*> after = shown();
  ASSERT_EQ(s.piece->ordering.island(0, n - 3), c);
  EXPECT_EQ(after, ordered());
}

// The stamps' boxes are measured once for all the layouts of a piece, so a
// stamp engraved anew between two layouts must be measured anew: a clef
// joining the meter's island widens it, and the system with it (a clef
// later in the system would be measured anew anyway, being drawn smaller).
TEST(Layout, AStampEngravedAgainIsMeasuredAgain)
{
  PieceSetup s("4/4 | C4 | D4 | E4");
  auto natural = [&] {
    Layout l;
    captured([&] { s.piece->layOutAutomatically(l.systems, l.ranges, l.widths, 100, 100); });
    return l.systems.size() == 1 ? l.systems[0].naturalRight : 0.0;
  };
  const double before = natural();
  EXPECT_EQ(natural(), before) << "a reflow with nothing changed";
  const prim::int64 meter = instantWithToken(*s.piece, graph::NodeKind::MeterToken, 0);
  ASSERT_EQ(meter, 1);
  s.piece->ordering.island(0, meter)->connect(new graph::ClefToken, graph::TokenLink, graph::Forward);
  EXPECT_GT(natural(), before);
}

TEST(Layout, ModeChoice)
{
  using M = modern::LayoutMode;
  struct Case
  {
    int spacing;
    bool lock, widths, systems, keep;
    M mode;
  };
  const Case cases[] = {
      {1, true, true, true, true, M::Automatic},     {1, true, true, false, false, M::Automatic},
      {2, true, false, true, true, M::Automatic},    {2, true, true, false, false, M::StoredRanges},
      {2, true, true, true, false, M::GivenWidths},  {2, false, true, true, true, M::GivenWidths},
      {2, false, true, false, true, M::Automatic},   {2, false, true, true, false, M::Automatic},
  };
  for (const Case& c : cases)
  {
    modern::House house;
    house.musicSpacingAlgorithm = c.spacing;
    house.lockSystems = c.lock;
    EXPECT_EQ(modern::chooseLayoutMode(house, c.widths, c.systems, c.keep), c.mode)
        << c.spacing << c.lock << c.widths << c.systems << c.keep;
  }
}
