#include "services/TypefaceTable.h"
#include "engraving/Markup.h"
#include "engraving/Piece.h"
#include "engraving/TheoryLine.h"
#include "graph/AnalysisToken.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"
#include "analysis/AnalysisDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

std::string captured(const std::function<void()>& f)
{
  // The console starts each line on a line of its own: compare the lines.
  testing::internal::CaptureStdout();
  f();
  std::string out = testing::internal::GetCapturedStdout();
  while (!out.empty() && out.front() == '\n')
    out.erase(out.begin());
  if (!out.empty() && out.back() != '\n')
    out += '\n';
  return out;
}

// A score from text, analysed, laid out on systems of the given width.
struct Marked
{
  TypefaceTable table;
  modern::House house;
  modern::NotationShapeTable shapes;
  std::unique_ptr<modern::Piece> piece;
  menc::Music* music = nullptr;
  prim::List<modern::System> systems;

  explicit Marked(const char* text)
  {
    table.add(512);
    table.add(0);
    std::unique_ptr<menc::Music> score = snvtest::scoreFromText(text);
    music = score.get();
    norv::analyzeMusic(*music, 1, house, norv::AnalysisSettings(), 0);
    piece = std::make_unique<modern::Piece>(std::move(score), house, &shapes, table.find(512), &table);
  }

  void layOut(double width = 6.5)
  {
    juce::Array<juce::Array<int>> ranges;
    juce::Array<float> widths;
    piece->restamp = true;
    captured([&] { piece->layOutAutomatically(systems, ranges, widths, width, width); });
  }

  // The container of the first sonority with markings.
  graph::MarkupTokenContainer* container(int sonority = 0)
  {
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(music->getTop(), tokens);
    if (sonority >= tokens.n())
      return nullptr;
    graph::MarkupTokenContainer* c = nullptr;
    graph::findMarkupTokenContainer(tokens[sonority], c, graph::TokenLink, graph::Forward);
    return c;
  }

  // The graphics and overlays of every stamp whose node is one of the
  // container's markings.
  void drawn(graph::MarkupTokenContainer* c, prim::Array<modern::StampGraphic*>& graphics,
             prim::Array<modern::StampGraphic*>& overlays)
  {
    auto mine = [c](const modern::StampGraphic* g) {
      for (graph::MarkupToken* m : c->markupTokens)
        if (g->node == m)
          return true;
      return false;
    };
    const modern::StaffOrdering& o = piece->ordering;
    for (prim::int64 row = 0; row < o.rows; ++row)
      for (prim::int64 i = 0; i < o.instantCount; ++i)
        if (modern::Stamp* s = modern::stampOf(o.island(row, i)))
        {
          for (modern::StampGraphic* g : s->graphics)
            if (mine(g))
              graphics.Add() = g;
          for (modern::StampGraphic* g : s->overlays)
            if (mine(g))
              overlays.Add() = g;
        }
  }
};

const char* const Parallels = "4/4 key:0 grand analysis | C3 G3 E4 C5 | D3 A3 F4 D5";

Box boundsOf(const modern::StampGraphic& g) { return g.outline.Bounds(); }
} // namespace

TEST(MarkupPathData, ReadsCommandsNumbersAndSigns)
{
  struct Case
  {
    const char* text;
    std::vector<int> kinds;
    std::vector<Vector> ends;
  };
  using I = lumo::Instruction;
  const Case cases[] = {
      {"M0,0 L1,0 L1,1 Z", {I::MoveTo, I::LineTo, I::LineTo, I::ClosePath}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
      {"M0,0 1,0 1,1", {I::MoveTo, I::LineTo, I::LineTo}, {{0, 0}, {1, 0}, {1, 1}}},
      {"M0,0-5,5", {I::MoveTo, I::LineTo}, {{0, 0}, {-5, 5}}},
      // Relative forms, an exponent, and a line after a close starting anew
      // at the subpath's start.
      {"m1,1 h2 v1e0 z l1,0", {I::MoveTo, I::LineTo, I::LineTo, I::ClosePath, I::MoveTo, I::LineTo},
       {{1, 1}, {3, 1}, {3, 2}, {0, 0}, {1, 1}, {2, 1}}},
      // Arcs and quadratic curves are read and draw nothing.
      {"M0,0 A1 1 0 0 1 2 2 Q1,1,2,2 L3,3", {I::MoveTo, I::LineTo}, {{0, 0}, {3, 3}}},
  };
  for (const Case& c : cases)
  {
    lumo::Path path;
    modern::addPathData(path, c.text);
    ASSERT_EQ(path.Instructions().size(), c.kinds.size()) << c.text;
    for (std::size_t i = 0; i < c.kinds.size(); ++i)
    {
      EXPECT_EQ(path.Instructions()[i].kind, c.kinds[i]) << c.text << " " << i;
      if (c.kinds[i] != I::ClosePath)
      {
        EXPECT_DOUBLE_EQ(path.Instructions()[i].end.x, c.ends[i].x) << c.text << " " << i;
        EXPECT_DOUBLE_EQ(path.Instructions()[i].end.y, c.ends[i].y) << c.text << " " << i;
      }
    }
  }
  // The icons parse into outlines of their design boxes.
  EXPECT_NEAR(modern::blockArrowShape().Bounds().Top(), 994, 1e-9);
  EXPECT_NEAR(modern::crossingIconShape().Bounds().Bottom(), 15.5, 1e-9);
  EXPECT_GT(modern::curvedArrowShape().Bounds().Width(), 20);
  // Hostile text ends cleanly.
  lumo::Path junk;
  modern::addPathData(junk, "M1e999,-- C,,,Z z 'M5,5");
  modern::addPathData(junk, nullptr);
  for (const lumo::Instruction& i : junk.Instructions())
    EXPECT_TRUE(std::isfinite(i.end.x) && std::isfinite(i.end.y));
}

TEST(MarkupContainer, ChoosesTheIndexToDisplay)
{
  struct Case
  {
    std::vector<int> shown;
    int current;
    int chosen;
  };
  for (const Case& c : {Case{{1, 3}, 3, 3}, Case{{1, 3}, 2, 3}, Case{{1, 3}, 5, 1}, Case{{}, 1, -1}})
  {
    graph::MarkupTokenContainer container;
    for (int k = 0; k < 4; ++k)
      container.markupTokens.add(new graph::MarkupToken);
    for (int k : c.shown)
      container.validIndecies.add(k);
    container.indexToDisplay = c.current;
    EXPECT_EQ(container.chooseIndexToDisplay(), c.chosen);
    EXPECT_EQ(container.getTokenToDisplay(), container.getMarkupToken(c.chosen));
  }
  graph::MarkupTokenContainer empty;
  empty.validIndecies.add(7);
  EXPECT_EQ(empty.getTokenToDisplay(), nullptr);
  EXPECT_EQ(empty.getMarkupToken(-7), nullptr);
}

TEST(Markup, SeverityColoursAndMissingTokens)
{
  const modern::House house;
  const lumo::Color black(0, 0, 0);
  const std::pair<int, lumo::Color> colours[] = {{4, house.errorColor}, {3, house.warningColor},
                                                 {2, house.remarkColor}, {1, house.commentColor},
                                                 {0, black},             {9, black}};
  for (const auto& [level, colour] : colours)
  {
    const lumo::Color c = modern::markupSeverityColor(level, house);
    EXPECT_EQ(c.red, colour.red) << level;
    EXPECT_EQ(c.green, colour.green) << level;
    EXPECT_EQ(c.blue, colour.blue) << level;
  }
  EXPECT_FLOAT_EQ(house.errorColor.green, 69.0f / 255.0f);

  using Routine = void (*)(graph::MarkupToken*, const modern::House&);
  const std::pair<const char*, Routine> routines[] = {
      {"colorizeMarkupToken", modern::colorizeMarkupToken},
      {"colorizeAnalysisMarkupToken", modern::colorizeAnalysisMarkupToken},
      {"colorizeInvolvedNoteNodes", modern::colorizeInvolvedNoteNodes},
      {"colorizeAllNoteNodesInSonority", modern::colorizeAllNoteNodesInSonority},
      {"engraveVoiceCrossingMarkup", modern::engraveVoiceCrossingMarkup},
      {"engraveSpacingMarkup", modern::engraveSpacingMarkup},
      {"engraveSeventhMarkup", modern::engraveSeventhMarkup},
      {"engraveParallelLines", modern::engraveParallelLines},
      {"engraveVoiceOverlapLines", modern::engraveVoiceOverlapLines},
      {"engraveIntervalLine", modern::engraveIntervalLine}};
  for (const auto& [name, routine] : routines)
    EXPECT_EQ(captured([&, r = routine] { r(nullptr, house); }),
              std::string("ERROR: ") + name + "() received an invalid MarkupToken.\n");
  EXPECT_EQ(captured([&] { modern::engraveNonSpanningMarkupTokens(nullptr, &house, nullptr, nullptr); }),
            "ERROR: engraveNonSpanningMarkupTokens() received an invalid MarkupTokenContainer.\n");
  EXPECT_EQ(captured([&] { modern::engraveSpanningMarkupTokens(modern::Instant(), nullptr, nullptr); }),
            "Warning: engraveSpanningMarkupTokens passed an invalid HouseStyle.\n");

  // A marking without notes, analysis token or island draws nothing and
  // says nothing, whatever its code.
  graph::MarkupToken bare;
  for (int code : {357, 358, 360, 513, 519, 521, 969})
  {
    bare.annotation.set(prim::uint16(code), 4, 0, 0);
    EXPECT_EQ(captured([&] {
                modern::engraveVoiceCrossingMarkup(&bare, house);
                modern::engraveSpacingMarkup(&bare, house);
                modern::engraveSeventhMarkup(&bare, house);
                modern::engraveParallelLines(&bare, house);
                modern::engraveVoiceOverlapLines(&bare, house);
                modern::engraveIntervalLine(&bare, house);
                modern::colorizeInvolvedNoteNodes(&bare, house);
                modern::colorizeAllNoteNodesInSonority(&bare, house);
              }),
              "");
  }
}

// The sonority numbers and the selector diamonds over the top staff stand on
// one line half a space clear of everything the staff draws under them: a
// high soprano's notes, ledger lines and stem ran into them at their own
// height. The line moves up only as far as it must, the system takes it in
// and its top padding grows by as much, and a layout made again sets them
// from their own height.
TEST(MarkupOnScore, NumbersAndDiamondsStandClearOfHighNotes)
{
  struct Case
  {
    const char* name;
    const char* score;
    bool raised;
  };
  const Case cases[] = {
      {"notes in the staff", Parallels, false},
      {"a soprano over many ledger lines", "4/4 key:0 grand analysis | C3 G3 E4 C7 | D3 A3 F4 D7", true},
      {"one high note", "4/4 key:0 grand analysis | C3 G3 E4 C5 | D3 A3 F4 D5 | E3 G3 C4 C7", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Marked m(c.score);
    // Digits for the numbers: boxes as tall as a space.
    lumo::Typeface* text = m.table.find(0);
    ASSERT_NE(text, nullptr);
    text->height = text->ascender = 1;
    for (int code = '0'; code <= '9'; ++code)
    {
      auto* glyph = new lumo::Typeface::Glyph;
      glyph->codePoint = code;
      glyph->advance = 0.5;
      glyph->AddBox(Box(0, 0, 0.4, 0.6), true);
      text->glyphs.Add() = glyph;
    }
    for (int pass = 0; pass < 2; ++pass)
    {
      SCOPED_TRACE(pass == 0 ? "first layout" : "laid out again");
      m.layOut(100);
      ASSERT_EQ(m.systems.size(), 1);
      const modern::System& system = m.systems[0];
      const modern::House& h = *m.piece->house;
      std::vector<Box> symbols, marks;
      int numbers = 0, diamonds = 0;
      for (prim::count i = 0; i < system.instants.size(); ++i)
        if (const modern::Stamp* stamp = system.instants[i].stamps[0].get())
        {
          for (const modern::StampGraphic* g : stamp->graphics)
          {
            const bool number = modern::isSonorityNumberGraphic(*g);
            const bool diamond = modern::isMarkupSelectorGraphic(*g);
            if (number || diamond)
            {
              numbers += number ? 1 : 0;
              diamonds += diamond ? 1 : 0;
              const double height = number ? modern::sonorityNumberHeight(h) : modern::markupSelectorHeight(h);
              EXPECT_NEAR(g->transform.f, height + system.topSymbolsRaise, 1e-9) << "all on one line";
              symbols.push_back(g->bounds(stamp->placement));
            }
            else
              marks.push_back(g->bounds(stamp->placement));
          }
          for (const modern::StampGraphic* g : stamp->overlays)
            marks.push_back(g->bounds(stamp->placement));
        }
      EXPECT_GE(numbers, 2);
      EXPECT_GE(diamonds, 1);
      EXPECT_EQ(system.topSymbolsRaise > 0, c.raised) << system.topSymbolsRaise;
      double closest = 1e9;
      for (const Box& symbol : symbols)
      {
        EXPECT_GE(system.box.Top(), symbol.Top() - 1e-9) << "the system takes it in";
        for (const Box& mark : marks)
          if (mark.Left() < symbol.Right() && symbol.Left() < mark.Right())
            closest = std::min(closest, symbol.Bottom() - mark.Top());
      }
      EXPECT_GE(closest, 0.5 - 1e-9) << "clear of the staff's marks";
      if (c.raised)
      {
        EXPECT_NEAR(closest, 0.5, 1e-9) << "raised no further than it must";
      }
    }
  }
}

TEST(MarkupOnScore, ParallelsJoinEachVoiceAndTheSelectorShowsEveryMarking)
{
  Marked m(Parallels);
  m.layOut();
  graph::MarkupTokenContainer* c = m.container();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->validIndecies.size(), 2);
  graph::MarkupToken* shown = c->getTokenToDisplay();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->annotation.getCode(), 513);

  prim::Array<modern::StampGraphic*> graphics, overlays;
  m.drawn(c, graphics, overlays);
  // One line per voice, 0.4 thick with round caps, from 0.87 after the first
  // note, in the marking's severity colour.
  ASSERT_EQ(overlays.n(), 2);
  for (modern::StampGraphic* line : overlays)
  {
    EXPECT_EQ(line->node, shown);
    EXPECT_NEAR(boundsOf(*line).Left(), 0.87 - 0.2, 0.05); // the cap of a sloped line
  }
  EXPECT_FLOAT_EQ(shown->color.green, m.house.errorColor.green);
  // Two diamonds, rotated, the displayed one filled (a closed box of five
  // instructions), the other outlined by thick lines; centred on x = 0 as a
  // row 1.25 × √2 apart.
  ASSERT_EQ(graphics.n(), 2);
  double centres[2];
  for (int i = 0; i < 2; ++i)
  {
    const Box b = graphics[i]->bounds(Affine());
    centres[i] = (b.Left() + b.Right()) / 2;
    EXPECT_NEAR(graphics[i]->transform.f, m.house.systemTopPadding - 2, 1e-9);
  }
  EXPECT_NEAR(centres[0] + centres[1], 0, 1e-6);
  EXPECT_NEAR(centres[1] - centres[0], 1.25 * std::sqrt(2.0), 1e-6);
  EXPECT_EQ(graphics[0]->outline.Instructions().size(), 5u);
  EXPECT_GT(graphics[1]->outline.Instructions().size(), 5u);

  // Showing the fifths instead: the other pair of voices.
  c->indexToDisplay = 1;
  m.layOut();
  prim::Array<modern::StampGraphic*> g2, o2;
  m.drawn(c, g2, o2);
  ASSERT_EQ(o2.n(), 2);
  EXPECT_EQ(o2[0]->node, c->getMarkupToken(1));
}

TEST(MarkupOnScore, LinesAcrossASystemBreakMeetAtTheMiddleHeight)
{
  Marked m("4/4 key:0 grand analysis | C3 G3 E4 C5 | bar | D3 A3 F4 D5");
  m.layOut(0.2);
  ASSERT_GE(m.systems.size(), 2);
  graph::MarkupTokenContainer* c = m.container();
  ASSERT_NE(c, nullptr);
  prim::Array<modern::StampGraphic*> graphics, overlays;
  m.drawn(c, graphics, overlays);
  // Two halves per voice; the second half of each ends 3 spaces before its
  // note (plus the cap).
  ASSERT_EQ(overlays.n(), 4);
  int reachingBack = 0;
  for (modern::StampGraphic* line : overlays)
    if (boundsOf(*line).Left() < -3.8)
      ++reachingBack;
  EXPECT_EQ(reachingBack, 2);
}

TEST(MarkupOnScore, ColouringFollowsTheHouseSwitchesAndListsANoteOnce)
{
  {
    // Voice crossing with only the colouring switch: no icon, the selector
    // is still drawn and the marking coloured.
    Marked m("4/4 key:0 grand analysis | C3 E4 G3 C5 | G2 D4 B3 G4");
    m.piece->house->showInScoreGraphics = false;
    m.piece->house->showAnalysisMarkup = true;
    m.layOut();
    graph::MarkupTokenContainer* c = m.container(1);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getTokenToDisplay(), nullptr);
    EXPECT_EQ(c->getTokenToDisplay()->annotation.getCode(), 357);
    prim::Array<modern::StampGraphic*> graphics, overlays;
    m.drawn(c, graphics, overlays);
    EXPECT_EQ(graphics.n(), c->validIndecies.size()); // diamonds only
    EXPECT_FLOAT_EQ(c->getTokenToDisplay()->color.red, m.house.remarkColor.red);

    // Neither switch: nothing at all from the dispatch.
    m.piece->house->showAnalysisMarkup = false;
    m.layOut();
    prim::Array<modern::StampGraphic*> none, noOverlays;
    m.drawn(c, none, noOverlays);
    EXPECT_EQ(none.n() + noOverlays.n(), 0);
  }
  {
    // A marking that colours every note of its sonority (as an unidentified
    // chord does): each note coloured and listed once, however often the
    // island is engraved again.
    Marked m(Parallels);
    graph::MarkupToken* t = m.container()->getTokenToDisplay();
    ASSERT_NE(t, nullptr);
    t->annotation.set(969, 4, 0, 0);
    m.layOut();
    m.layOut();
    ASSERT_NE(t->parentAnalysisToken, nullptr);
    EXPECT_EQ(t->colorizedNotes.size(), t->parentAnalysisToken->noteNodes.n());
    EXPECT_GT(t->colorizedNotes.size(), 0);
    for (graph::NoteNode* note : t->colorizedNotes)
      EXPECT_FLOAT_EQ(note->color.green, m.house.errorColor.green);
  }
}

TEST(MarkupOnScore, CraftedContainersDrawOnlyWhatTheyName)
{
  Marked m(Parallels);
  graph::MarkupTokenContainer* c = m.container();
  ASSERT_NE(c, nullptr);
  c->validIndecies.clearQuick();
  for (int k : {-3, 1, 1, 99, 1 << 30})
    c->validIndecies.add(k);
  c->indexToDisplay = 99;
  m.layOut();
  prim::Array<modern::StampGraphic*> graphics, overlays;
  m.drawn(c, graphics, overlays);
  // The displayed index names no marking: nothing is drawn for it.
  EXPECT_EQ(graphics.n() + overlays.n(), 0);
  c->indexToDisplay = 1;
  m.layOut();
  graphics.Clear();
  overlays.Clear();
  m.drawn(c, graphics, overlays);
  // The repeated index draws its diamond twice; the others none.
  EXPECT_EQ(graphics.n(), 2);
  EXPECT_EQ(overlays.n(), 2);
  // A marking with too few notes or notes of no island draws no line.
  graph::MarkupToken* t = c->getMarkupToken(1);
  t->notes.removeRange(1, 10);
  graph::NoteNode loose;
  t->notes.add(&loose);
  m.layOut();
  prim::Array<modern::StampGraphic*> g2, o2;
  m.drawn(c, g2, o2);
  EXPECT_EQ(o2.n(), 0);
  t->notes.clear();
}
