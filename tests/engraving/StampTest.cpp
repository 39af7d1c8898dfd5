#include "engraving/Stamp.h"
#include "graph/MarkupToken.h"
#include "tests/support/RecordingPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;
using snvtest::RecordingPainter;

struct CountedStamp : modern::Stamp
{
  static int& alive()
  {
    static int count = 0;
    return count;
  }
  CountedStamp() { ++alive(); }
  ~CountedStamp() override { --alive(); }
};

// A unit square from the origin.
void addUnitBox(lumo::Path& path) { path.AddBox(Box(0, 0, 1, 1), true); }

void expectBox(const Box& box, double left, double bottom, double right, double top)
{
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_NEAR(box.Left(), left, 1e-9);
  EXPECT_NEAR(box.Bottom(), bottom, 1e-9);
  EXPECT_NEAR(box.Right(), right, 1e-9);
  EXPECT_NEAR(box.Top(), top, 1e-9);
}

void expectColor(const lumo::Color& c, int r, int g, int b)
{
  EXPECT_NEAR(c.red * 255.0f, r, 0.01) << "red";
  EXPECT_NEAR(c.green * 255.0f, g, 0.01) << "green";
  EXPECT_NEAR(c.blue * 255.0f, b, 0.01) << "blue";
}
} // namespace

// A node holds the engraver's stamp through its typesetting slot; the
// engraver gets the stamp back by a test of its dynamic type, and the node
// frees it with itself.
TEST(Stamp, HeldInANodesTypesettingSlot)
{
  {
    graph::Island island;
    island.typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new CountedStamp);
    EXPECT_TRUE(island.hasTypesettingInfo());
    EXPECT_EQ(island.getTypesettingInfo()->index1, -1);
    prim::CountedPointer<modern::Stamp> stamp(island.typesettingInfo);
    ASSERT_TRUE(stamp.isValid());
    stamp.get()->index1 = 3;
    EXPECT_EQ(island.toString(), "Island:3,-1");

    graph::Island other;
    other.typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(new graph::MusicNode::TypesettingInfo);
    EXPECT_FALSE(prim::CountedPointer<modern::Stamp>(other.typesettingInfo).isValid()) << "not a stamp";
  }
  EXPECT_EQ(CountedStamp::alive(), 0);
}

// The last pointer to a stamp deletes it with its graphics and overlays (the
// sanitizer build checks that none of them leaks).
TEST(Stamp, LastCountedPointerDeletesTheStampAndItsGraphics)
{
  {
    prim::CountedPointer<modern::Stamp> first(new CountedStamp);
    addUnitBox(first.get()->addGraphic()->outline);
    first.get()->addOverlay();
    {
      prim::CountedPointer<modern::Stamp> second(first);
      prim::CountedPointer<modern::Stamp> third;
      third = second;
      EXPECT_EQ(CountedStamp::alive(), 1);
    }
    EXPECT_EQ(CountedStamp::alive(), 1);
  }
  EXPECT_EQ(CountedStamp::alive(), 0);
}

TEST(Stamp, ClearEmptiesBothListsAndKeepsThePlaceInTheLayout)
{
  graph::Island island, other;
  modern::Stamp stamp(&island);
  EXPECT_TRUE(stamp.needsEngraving);
  stamp.index1 = 2;
  stamp.index2 = 7;
  stamp.addGraphic();
  stamp.addGraphic();
  stamp.addOverlay();
  stamp.placement = Affine::Translate(Vector(3, 4));
  stamp.needsEngraving = false;

  stamp.clearOverlays();
  EXPECT_EQ(stamp.graphics.n(), 2);
  EXPECT_EQ(stamp.overlays.n(), 0);
  EXPECT_FALSE(stamp.needsEngraving);

  stamp.addOverlay();
  stamp.clear(&other);
  EXPECT_EQ(stamp.graphics.n(), 0);
  EXPECT_EQ(stamp.overlays.n(), 0);
  EXPECT_TRUE(stamp.needsEngraving);
  EXPECT_EQ(stamp.node, &other);
  EXPECT_EQ(stamp.placement.e, 0.0);
  EXPECT_EQ(stamp.staffRow(), 2);
  EXPECT_EQ(stamp.instant(), 7);
}

// An overlay drawn after the stamp's overlays were let go of starts blank,
// whichever way they went: nothing of one drawn before (its outline, its
// selection, where it was painted) shows through.
TEST(Stamp, OverlaysDrawnAfterAClearStartBlank)
{
  graph::Island island;
  graph::NoteNode note;
  lumo::Path glyph;
  addUnitBox(glyph);
  const std::vector<std::pair<const char*, std::function<void(modern::Stamp&)>>> clears = {
      {"clearOverlays", [](modern::Stamp& s) { s.clearOverlays(); }},
      {"clear", [&](modern::Stamp& s) { s.clear(&island); }},
      {"a new overlay pass", [](modern::Stamp&) { modern::Stamp::beginOverlayPass(); }},
  };
  for (const auto& road : clears)
  {
    modern::Stamp stamp(&island);
    for (int i = 0; i < 3; ++i)
    {
      modern::StampGraphic* g = stamp.addOverlay();
      addUnitBox(g->outline);
      (void)g->outline.Polygons(); // painted and measured
      (void)g->outline.getJucePath();
      g->color = lumo::Colors::red;
      g->glyph = &glyph;
      g->transform = Affine::Scale(3.0);
      g->strokeWidth = 0.25;
      g->node = &note;
      g->paintedBounds = Box(1, 2, 3, 4);
      g->paintedOrigin = Vector(5, 6);
      g->paintedPage = 2;
      g->selectionKey = 9;
      g->hasOwnColor = true;
      g->ownColor = lumo::Colors::blue;
    }
    road.second(stamp);
    for (int i = 0; i < 4; ++i)
    {
      const modern::StampGraphic* g = stamp.addOverlay();
      const modern::StampGraphic blank;
      EXPECT_TRUE(g->outline.Instructions().empty()) << road.first;
      EXPECT_TRUE(g->outline.Bounds().IsEmpty()) << road.first;
      EXPECT_TRUE(g->outline.Polygons().empty()) << road.first;
      EXPECT_TRUE(g->outline.getJucePath().isEmpty()) << road.first;
      EXPECT_EQ(std::memcmp(&g->color, &blank.color, sizeof blank.color), 0) << road.first;
      EXPECT_EQ(g->glyph, nullptr) << road.first;
      EXPECT_EQ(std::memcmp(&g->transform, &blank.transform, sizeof blank.transform), 0) << road.first;
      EXPECT_EQ(g->strokeWidth, 0.0) << road.first;
      EXPECT_EQ(g->node, nullptr) << road.first;
      EXPECT_TRUE(g->paintedBounds.IsEmpty()) << road.first;
      EXPECT_EQ(std::memcmp(&g->paintedOrigin, &blank.paintedOrigin, sizeof blank.paintedOrigin), 0) << road.first;
      EXPECT_EQ(g->paintedPage, -1) << road.first;
      EXPECT_EQ(g->selectionKey, 0) << road.first;
      EXPECT_FALSE(g->hasOwnColor) << road.first;
    }
    EXPECT_EQ(stamp.overlays.n(), 4) << road.first;
  }
}

// Layouts drawing more overlays than the last, then fewer, then more again
// (past the kept ones and across the sizes the list grows by): each time the
// list holds exactly the overlays drawn, in the order drawn, each its own
// graphic, and so does a copy of the stamp.
TEST(Stamp, OverlaysListWhatTheLastLayoutDrewInOrder)
{
  graph::Island island;
  modern::Stamp stamp(&island);
  std::set<const modern::StampGraphic*> ever;
  for (int count : {3, 9, 2, 0, 17, 4, 5})
  {
    SCOPED_TRACE(count);
    modern::Stamp::beginOverlayPass();
    stamp.dropStaleOverlays(); // the layout reaches the stamp
    std::vector<const modern::StampGraphic*> drawn;
    for (int i = 0; i < count; ++i)
    {
      modern::StampGraphic* g = stamp.addOverlay();
      g->strokeWidth = i + 1;
      g->outline.AddBox(Box(i, 0, i + 1, 1), true);
      drawn.push_back(g);
    }
    ASSERT_EQ(stamp.overlays.n(), count);
    // Drawing more moved none of those drawn before (the drawing code and
    // the click-through selection keep their addresses).
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(stamp.overlays[i], drawn[std::size_t(i)]) << i;
    modern::Stamp copy(&island);
    copy.addOverlay()->outline.AddBox(Box(-2, -2, -1, -1), true);
    copy.takeAllButGraphics(stamp);
    for (const modern::Stamp* s : {&stamp, &copy})
    {
      ASSERT_EQ(s->overlays.n(), count);
      std::set<const modern::StampGraphic*> distinct;
      int i = 0;
      for (const modern::StampGraphic* g : s->overlays)
      {
        EXPECT_EQ(g, s->overlays[i]);
        // Its own outline alone, whatever the graphic held before.
        EXPECT_EQ(g->outline.Instructions().size(), 5u);
        EXPECT_EQ(g->outline.Bounds().Left(), i);
        EXPECT_EQ(g->strokeWidth, ++i);
        distinct.insert(g);
      }
      EXPECT_EQ(i, count);
      EXPECT_EQ(int(distinct.size()), count);
      EXPECT_EQ(s->overlays[count], nullptr) << "past the end";
      EXPECT_EQ(s->overlays[-1], nullptr);
    }
    for (const modern::StampGraphic* g : copy.overlays)
      EXPECT_EQ(std::count(stamp.overlays.begin(), stamp.overlays.end(), g), 0) << "the copy has its own";
    EXPECT_EQ(stamp.lastOverlay(), count > 0 ? stamp.overlays[count - 1] : nullptr);
    ever.insert(stamp.overlays.begin(), stamp.overlays.end());
  }
  EXPECT_EQ(ever.size(), 17u) << "a layout draws into the overlays kept from before";
}

TEST(Stamp, CopyDuplicatesEveryGraphicAndOverlay)
{
  graph::Island island;
  graph::NoteNode note;
  lumo::Path glyph;
  addUnitBox(glyph);

  modern::Stamp stamp(&island);
  stamp.index1 = 1;
  stamp.index2 = 5;
  stamp.placement = Affine::Translate(Vector(2, 0));
  stamp.needsEngraving = false;
  modern::StampGraphic* g = stamp.addGraphic();
  addUnitBox(g->outline);
  g->color = lumo::Colors::red;
  g->glyph = &glyph;
  g->transform = Affine::Scale(3.0);
  g->strokeWidth = 0.25;
  g->node = &note;
  g->paintedBounds = Box(1, 2, 3, 4);
  g->paintedOrigin = Vector(5, 6);
  g->paintedPage = 2;
  g->selectionKey = 9;
  stamp.addOverlay()->strokeWidth = 0.5;

  modern::Stamp copy(stamp);
  EXPECT_EQ(copy.staffRow(), 1);
  EXPECT_EQ(copy.instant(), 5);
  EXPECT_EQ(copy.placement.e, 2.0);
  EXPECT_FALSE(copy.needsEngraving);
  EXPECT_EQ(copy.node, &island);
  ASSERT_EQ(copy.graphics.n(), 1);
  ASSERT_EQ(copy.overlays.n(), 1);
  const modern::StampGraphic* c = copy.graphics[0];
  EXPECT_NE(c, g);
  EXPECT_EQ(c->outline.Instructions().size(), g->outline.Instructions().size());
  EXPECT_EQ(c->outline.Polygons().size(), 1u);
  expectBox(c->outline.Bounds(), 0, 0, 1, 1);
  EXPECT_EQ(c->color.red, 1.0f);
  EXPECT_EQ(c->glyph, &glyph);
  EXPECT_EQ(c->transform.a, 3.0);
  EXPECT_EQ(c->strokeWidth, 0.25);
  EXPECT_EQ(c->node, &note);
  expectBox(c->paintedBounds, 1, 2, 3, 4);
  EXPECT_EQ(c->paintedOrigin.y, 6.0);
  EXPECT_EQ(c->paintedPage, 2);
  EXPECT_EQ(c->selectionKey, 9);
  EXPECT_EQ(copy.overlays[0]->strokeWidth, 0.5);
}

// A stamp engraved again gets its old graphics and count of changes back
// only when the new ones draw exactly the same: a copy made of it before is
// then still its copy, and so is the copy of its boxes, unless one was made
// of the new graphics meanwhile. Every difference keeps the new graphics.
TEST(Stamp, EngravedAgainTheSameKeepsItsGraphicsAndCount)
{
  graph::NoteNode note;
  auto draw = [&](modern::Stamp& stamp) {
    modern::StampGraphic* g = stamp.addGraphic();
    addUnitBox(g->outline);
    g->transform = Affine::Translate(Vector(1, 0.5)) * Affine::Scale(4.0);
    g->node = &note;
    return g;
  };
  struct Case
  {
    const char* name;
    std::function<void(modern::StampGraphic&)> change; // to the new graphic
    bool kept;
  };
  const std::vector<Case> cases = {
      {"the same", [](modern::StampGraphic&) {}, true},
      {"drawn smaller", [](modern::StampGraphic& g) { g.transform = g.transform * Affine::Scale(0.8); }, false},
      {"another outline", [](modern::StampGraphic& g) { g.outline.AddBox(Box(0, 0, 2, 2), true); }, false},
      {"a glyph", [](modern::StampGraphic& g) { g.glyph = &g.outline; }, false},
      {"coloured", [](modern::StampGraphic& g) { g.color = lumo::Colors::red; }, false},
      {"stroked", [](modern::StampGraphic& g) { g.strokeWidth = 0.1; }, false},
      {"another node", [](modern::StampGraphic& g) { g.node = nullptr; }, false},
      {"keyed for selection", [](modern::StampGraphic& g) { g.selectionKey = 3; }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    modern::Stamp stamp;
    const modern::StampGraphic* old = draw(stamp);
    const std::uint32_t version = stamp.drawingVersion();
    const std::uint64_t pass = modern::Stamp::newLayoutPass();
    const std::uint64_t copy = stamp.layoutCopy(pass);
    modern::Stamp::HeldDrawing held = stamp.holdDrawing();
    EXPECT_EQ(stamp.graphics.n(), 0);
    stamp.clear(nullptr);
    c.change(*draw(stamp));
    EXPECT_NE(stamp.drawingVersion(), version);
    EXPECT_EQ(stamp.restoreIfSame(held), c.kept);
    ASSERT_EQ(stamp.graphics.n(), 1);
    EXPECT_EQ(stamp.graphics[0] == old, c.kept);
    EXPECT_EQ(stamp.drawingVersion() == version, c.kept);
    EXPECT_EQ(stamp.layoutCopy(pass) == copy, c.kept) << "the copy of the boxes";
    // Measured under the pass of before the engraving: what it draws now.
    const Box measured = stamp.layoutBounds(Affine(), pass), drawn = stamp.bounds(Affine());
    EXPECT_EQ(std::memcmp(&measured, &drawn, sizeof(Box)), 0);
  }

  // The new graphics measured before they are found the same: that copy is
  // of them, and the held graphics get one of their own.
  {
    modern::Stamp stamp;
    draw(stamp);
    const std::uint64_t pass = modern::Stamp::newLayoutPass();
    const std::uint64_t copy = stamp.layoutCopy(pass);
    modern::Stamp::HeldDrawing held = stamp.holdDrawing();
    stamp.clear(nullptr);
    draw(stamp);
    const std::uint64_t between = stamp.layoutCopy(pass);
    EXPECT_NE(between, copy);
    ASSERT_TRUE(stamp.restoreIfSame(held));
    const std::uint64_t after = stamp.layoutCopy(pass);
    EXPECT_NE(after, copy);
    EXPECT_NE(after, between);
    expectBox(stamp.layoutBounds(Affine(), pass), 1, 0.5, 5, 4.5);
  }

  // One graphic more or fewer is never the same.
  modern::Stamp stamp;
  draw(stamp);
  modern::Stamp::HeldDrawing held = stamp.holdDrawing();
  draw(stamp);
  draw(stamp);
  EXPECT_FALSE(stamp.restoreIfSame(held));
  EXPECT_EQ(stamp.graphics.n(), 2);
}

TEST(Stamp, BoundsCountGraphicsOnlyAndDrawnPaths)
{
  modern::Stamp stamp;
  addUnitBox(stamp.addOverlay()->outline);
  EXPECT_TRUE(stamp.bounds(Affine()).IsEmpty()) << "overlays are not counted";

  // A rotated graphic gets the box of its turned bounding box, not of the
  // turned outline.
  lumo::Path circleLike;
  modern::StampGraphic* rotated = stamp.addGraphic();
  addUnitBox(rotated->outline);
  rotated->transform = Affine::Rotate(std::atan(1.0));
  const double h = std::sqrt(0.5);
  expectBox(stamp.bounds(Affine()), -h, 0, h, 2 * h);

  // A glyph replaces the outline.
  lumo::Path glyph;
  glyph.AddBox(Box(0, 0, 2, 3), true);
  modern::StampGraphic* withGlyph = stamp.addGraphic();
  withGlyph->outline.AddBox(Box(0, 0, 100, 100), true);
  withGlyph->glyph = &glyph;
  withGlyph->transform = Affine::Translate(Vector(10, 0));
  expectBox(withGlyph->bounds(Affine()), 10, 0, 12, 3);

  stamp.placement = Affine::Scale(2.0);
  expectBox(stamp.placedBounds(), -2 * h, 0, 24, 6);
}

// The measuring a layout does gives bounds' own doubles, to the bit, for
// every kind of graphic: turned, mirrored, glyph-drawn, inkless, and with
// transforms that overflow or are undefined.
TEST(Stamp, LayoutBoundsAreTheBoundsToTheBit)
{
  lumo::Path glyph;
  glyph.AddBox(Box(-0.3, 0.1, 0.7, 2.9), true);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const Affine transforms[] = {Affine(), Affine::Translate(Vector(0.1, -0.3)) * Affine::Rotate(0.7),
                               Affine::Scale(Vector(1, -1)) * Affine::Translate(Vector(-1e-17, 3.3)),
                               Affine(1, 0, 0, 1, inf, 0), Affine(nan, 0, 0, 1, 0, 0), Affine(0, 0, 0, 0, 0, 0)};
  const Affine measures[] = {Affine(), Affine::Translate(Vector(12.345678, -0.1)),
                             Affine::Translate(Vector(-0.0, 1e300)), Affine::Scale(0.35) * Affine::Rotate(-2)};
  auto same = [](const Box& a, const Box& b) {
    return std::memcmp(&a, &b, sizeof(Box)) == 0 || (a.IsEmpty() && b.IsEmpty());
  };
  for (int kinds = 1; kinds < 16; ++kinds)
  {
    modern::Stamp stamp;
    for (std::size_t k = 0; k < std::size(transforms); ++k)
    {
      modern::StampGraphic* g = stamp.addGraphic();
      if (kinds & 1)
        addUnitBox(g->outline);
      if ((kinds & 2) && k % 2 == 0)
        g->glyph = &glyph;
      if (!(kinds & 4) || k < 3)
        g->transform = transforms[(k + std::size_t(kinds)) % std::size(transforms)];
      if ((kinds & 8) && k == 1)
        g->outline = lumo::Path(); // no ink
    }
    const std::uint64_t pass = modern::Stamp::newLayoutPass();
    for (const Affine& t : measures)
    {
      EXPECT_TRUE(same(stamp.layoutBounds(t, pass), stamp.bounds(t))) << kinds;
      EXPECT_TRUE(same(stamp.layoutBounds(t, pass), stamp.bounds(t))) << kinds << " measured again";
    }
    // The spacing's left and right, kept with the copy and without it.
    const Box unplaced = stamp.bounds(Affine());
    for (std::uint64_t p : {pass, std::uint64_t(0)})
    {
      const modern::Stamp::Extent extent = stamp.layoutExtent(p);
      ASSERT_EQ(extent.empty(), unplaced.IsEmpty()) << kinds << " pass " << p;
      if (!unplaced.IsEmpty())
      {
        const double left = unplaced.Left(), right = unplaced.Right();
        EXPECT_EQ(std::memcmp(&extent.left, &left, sizeof(double)), 0) << kinds << " pass " << p;
        EXPECT_EQ(std::memcmp(&extent.right, &right, sizeof(double)), 0) << kinds << " pass " << p;
      }
    }
  }
  modern::Stamp inkless;
  inkless.addGraphic();
  EXPECT_TRUE(inkless.layoutExtent(modern::Stamp::newLayoutPass()).empty());
}

// Within a pass the stamp's copy stands for its graphics; it is made again
// for a new pass, for a graphic added or a stamp cleared, and after
// forgetBounds, so a layout never measures graphics that have changed since.
// Each copy made has a number no other copy had, which those who keep what
// they measured of a stamp compare.
TEST(Stamp, LayoutBoundsFollowTheGraphics)
{
  std::set<std::uint64_t> numbers;
  // The copy's number: a new one when made again, else the last one.
  auto copyNumber = [&](const modern::Stamp& stamp, std::uint64_t pass, bool madeAgain) {
    const std::uint64_t n = stamp.layoutCopy(pass);
    EXPECT_NE(n, 0u);
    EXPECT_EQ(numbers.insert(n).second, madeAgain) << "copy number " << n;
  };
  modern::Stamp stamp;
  modern::StampGraphic* g = stamp.addGraphic();
  addUnitBox(g->outline);
  std::uint64_t pass = modern::Stamp::newLayoutPass();
  expectBox(stamp.layoutBounds(Affine(), pass), 0, 0, 1, 1);
  copyNumber(stamp, pass, true);

  g->transform = Affine::Translate(Vector(5, 0));
  {
    SCOPED_TRACE("the pass's copy");
    expectBox(stamp.layoutBounds(Affine(), pass), 0, 0, 1, 1);
    EXPECT_EQ(stamp.layoutExtent(pass).left, 0);
    copyNumber(stamp, pass, false);
  }
  {
    SCOPED_TRACE("no pass");
    expectBox(stamp.layoutBounds(Affine(), 0), 5, 0, 6, 1);
    EXPECT_EQ(stamp.layoutExtent(0).left, 5);
    EXPECT_EQ(stamp.layoutCopy(0), 0u);
  }
  pass = modern::Stamp::newLayoutPass();
  {
    SCOPED_TRACE("a new pass");
    expectBox(stamp.layoutBounds(Affine(), pass), 5, 0, 6, 1);
    copyNumber(stamp, pass, true);
  }

  g->transform = Affine::Scale(2.0);
  stamp.forgetBounds();
  {
    SCOPED_TRACE("forgotten");
    EXPECT_EQ(stamp.layoutExtent(pass).right, 2);
    expectBox(stamp.layoutBounds(Affine(), pass), 0, 0, 2, 2);
    copyNumber(stamp, pass, true);
  }

  addUnitBox(stamp.addGraphic()->outline);
  stamp.lastGraphic()->transform = Affine::Translate(Vector(0, -3));
  {
    SCOPED_TRACE("a graphic added");
    expectBox(stamp.layoutBounds(Affine(), pass), 0, -3, 2, 2);
    copyNumber(stamp, pass, true);
  }

  stamp.clear(nullptr);
  EXPECT_TRUE(stamp.layoutBounds(Affine(), pass).IsEmpty()) << "cleared";
  EXPECT_TRUE(stamp.layoutExtent(pass).empty()) << "cleared";
  copyNumber(stamp, pass, true);

  addUnitBox(stamp.addGraphic()->outline);
  stamp.layoutBounds(Affine(), pass);
  copyNumber(stamp, pass, true);
  const modern::Stamp copy(stamp);
  copy.graphics[0]->transform = Affine::Translate(Vector(-1, 0));
  {
    SCOPED_TRACE("a copy measures its own graphics");
    expectBox(copy.layoutBounds(Affine(), pass), -1, 0, 0, 1);
    copyNumber(copy, pass, true);
    copyNumber(stamp, pass, false);
  }
}

TEST(Stamp, PaintingUnderThePlacementRecordsWhereEachGraphicLanded)
{
  lumo::Path glyph;
  glyph.AddBox(Box(0, 0, 2, 2), true);
  modern::Stamp stamp;
  stamp.placement = Affine::Translate(Vector(10, 0));
  modern::StampGraphic* filled = stamp.addGraphic();
  addUnitBox(filled->outline);
  filled->color = lumo::Colors::red;
  modern::StampGraphic* stroked = stamp.addGraphic();
  addUnitBox(stroked->outline);
  stroked->strokeWidth = 0.1;
  stroked->transform = Affine::Translate(Vector(0, 5));
  modern::StampGraphic* glyphed = stamp.addGraphic();
  addUnitBox(glyphed->outline);
  glyphed->glyph = &glyph;

  RecordingPainter painter;
  painter.SetPageIndex(3);
  painter.Transform(Affine::Scale(2.0));
  const prim::int64 pushesBefore = painter.pushes, revertsBefore = painter.reverts;
  stamp.paint(painter, 0);
  EXPECT_EQ(painter.pushes - pushesBefore, 1);
  EXPECT_EQ(painter.reverts - revertsBefore, 1);
  painter.Revert(1);

  ASSERT_EQ(painter.drawn.size(), 3u);
  EXPECT_EQ(painter.drawn[0].state.fillColor.red, 1.0f);
  EXPECT_EQ(painter.drawn[0].state.strokeColor.alpha, 0.0f);
  EXPECT_EQ(painter.drawn[0].state.lineWidth, 0.0);
  EXPECT_EQ(painter.drawn[1].state.fillColor.alpha, 0.0f);
  EXPECT_EQ(painter.drawn[1].state.strokeColor.alpha, 1.0f);
  EXPECT_EQ(painter.drawn[1].state.lineWidth, 0.1);
  EXPECT_EQ(painter.drawn[2].path, &glyph);

  // Device space: the painter's scale after the placement.
  expectBox(filled->paintedBounds, 20, 0, 22, 2);
  expectBox(stroked->paintedBounds, 20, 10, 22, 12);
  expectBox(glyphed->paintedBounds, 20, 0, 24, 4);
  EXPECT_EQ(filled->paintedOrigin.x, 20.0);
  EXPECT_EQ(filled->paintedPage, 3);
  EXPECT_EQ(painter.drawn[1].transform.f, 10.0);
}

TEST(Stamp, SelectedGraphicsArePaintedLast)
{
  modern::Stamp stamp;
  modern::StampGraphic* a = stamp.addGraphic();
  modern::StampGraphic* b = stamp.addGraphic();
  modern::StampGraphic* c = stamp.addGraphic();
  modern::StampGraphic* overlay = stamp.addOverlay();
  a->selectionKey = 4;
  c->selectionKey = 4;
  auto order = [&](prim::int32 key) {
    RecordingPainter painter;
    stamp.paint(painter, key);
    std::vector<const lumo::Path*> paths;
    for (const auto& d : painter.drawn)
      paths.push_back(d.path);
    return paths;
  };
  EXPECT_EQ(order(4), (std::vector<const lumo::Path*>{&b->outline, &overlay->outline, &a->outline, &c->outline}));
  // Key 0 selects nothing, not even the graphics whose key is 0.
  EXPECT_EQ(order(0), (std::vector<const lumo::Path*>{&a->outline, &b->outline, &c->outline, &overlay->outline}));
}

TEST(Stamp, ColoursFollowTheNodeAndTheRole)
{
  graph::NoteNode unlockedRest, lockedNote, plainNote;
  unlockedRest.raw = menc::Note::rest();
  unlockedRest.color = lumo::Colors::gold;
  lockedNote.locked = true;
  lockedNote.color = lumo::Colors::black;
  plainNote.color = lumo::Colors::cornflowerblue;
  graph::NoteNode nanNote, hugeNote;
  nanNote.locked = hugeNote.locked = true;
  nanNote.color = lumo::Color(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
  hugeNote.color = lumo::Color(1e30f, -1e30f, 0.0f, 1.0f);

  struct Case
  {
    const char* name;
    graph::MusicNode* node;
    bool student;
    int r, g, b;
  };
  const Case cases[] = {
      {"no node keeps its colour", nullptr, true, 255, 0, 0},
      {"the node's colour", &plainNote, false, 100, 149, 237},
      {"student: unlocked rest", &unlockedRest, true, 139, 0, 139},
      {"teacher: unlocked rest keeps the node's colour", &unlockedRest, false, 255, 215, 0},
      {"locked note: half-way to white", &lockedNote, false, 127, 127, 127},
      {"NaN channel counts as 0", &nanNote, false, 127, 127, 127},
      {"channels beyond 0..1 are clamped", &hugeNote, false, 255, 127, 127},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    modern::StampGraphic graphic;
    graphic.color = lumo::Colors::red;
    graphic.node = c.node;
    graphic.resetColor(c.student);
    expectColor(graphic.color, c.r, c.g, c.b);
    EXPECT_EQ(graphic.color.alpha, 1.0f);
  }
}

TEST(Stamp, HighlightTakesTheSelectionColourOnlyForItsKey)
{
  graph::NoteNode note;
  note.color = lumo::Colors::purple;
  modern::StampGraphic graphic;
  graphic.node = &note;
  graphic.selectionKey = 6;
  EXPECT_TRUE(graphic.highlight(6, false, lumo::Colors::mediumseagreen));
  expectColor(graphic.color, 60, 179, 113);
  EXPECT_FALSE(graphic.highlight(5, false, lumo::Colors::mediumseagreen));
  expectColor(graphic.color, 128, 0, 128);
  graphic.selectionKey = 0;
  EXPECT_FALSE(graphic.highlight(0, false, lumo::Colors::mediumseagreen)) << "key 0 is never a selection";
}

TEST(Stamp, ClickThroughManagerListsPaintedGraphics)
{
  modern::ClickThroughManager manager;
  modern::StampGraphic graphic;
  manager.registerGraphic(&graphic);
  manager.registerGraphic(nullptr);
  ASSERT_EQ(manager.paintedGraphics.n(), 1);
  EXPECT_EQ(manager.paintedGraphics[0], &graphic);
}

// The brace's design points (the ends and the control points of its
// quadratic pieces) span its box; the cubic pieces carry them exactly.
TEST(Stamp, BraceSpansItsDesignBox)
{
  auto designBox = [](const lumo::Path& path) {
    Box box;
    prim::Complex<double> current;
    for (const lumo::Instruction& i : path.Instructions())
    {
      if (i.IsMove())
        current = i.end;
      if (!i.IsCubic())
        continue;
      // The quadratic control point behind the cubic's first control point.
      box = box + current + (current + (i.control1 - current) * 1.5);
      current = i.end;
    }
    return box;
  };
  lumo::Path brace;
  modern::addBrace(brace, Vector(10, 20), 1900, 0.1);
  const auto& instructions = brace.Instructions();
  ASSERT_EQ(instructions.size(), 24u);
  EXPECT_TRUE(instructions.front().IsMove());
  for (std::size_t i = 1; i + 1 < instructions.size(); ++i)
    EXPECT_TRUE(instructions[i].IsCubic()) << i;
  EXPECT_TRUE(instructions.back().IsClose());
  EXPECT_NEAR(instructions[22].end.x, 10 + 12.5, 1e-9) << "the last piece ends at the first point";
  EXPECT_NEAR(instructions[22].end.y, 20 + 12.5, 1e-9);
  expectBox(designBox(brace), 10, 20 - 1050, 10 + 200, 20 + 1050);

  // Half the height and twice the width.
  lumo::Path small;
  modern::addBrace(small, Vector(0, 0), 950, 0.2);
  expectBox(designBox(small), 0, -525, 200, 525);
}

TEST(Stamp, PlaceTransformScalesAndTurnsBeforeMoving)
{
  const Affine t = modern::placeTransform(Vector(5, 1), 2.0, std::atan(1.0) * 2);
  const prim::Complex<double> p = t * prim::Complex<double>(1, 0);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
}

namespace
{
// Graphics registered as a paint would leave them: a box on a page and the
// node drawn.
struct PressFixture
{
  modern::ClickThroughManager manager;
  std::vector<std::unique_ptr<modern::StampGraphic>> graphics;
  std::vector<std::unique_ptr<graph::MusicNode>> nodes;

  modern::StampGraphic* add(const Box& box, graph::MusicNode* node, prim::int64 page = 0)
  {
    graphics.push_back(std::make_unique<modern::StampGraphic>());
    modern::StampGraphic* g = graphics.back().get();
    g->paintedBounds = box;
    g->paintedPage = page;
    g->node = node;
    manager.registerGraphic(g);
    return g;
  }
  graph::MusicNode* node()
  {
    nodes.push_back(std::make_unique<graph::MusicNode>(0));
    return nodes.back().get();
  }
  graph::MarkupToken* marking()
  {
    nodes.push_back(std::make_unique<graph::MarkupToken>());
    return static_cast<graph::MarkupToken*>(nodes.back().get());
  }
};
} // namespace

TEST(ClickThrough, BoxesAreShiftedDownAndGrownMoreWhenZoomedOut)
{
  // A box from (1, 1) to (2, 2); a point just inside or outside each edge
  // after the shift (bottom down by e + 0.015, top down by 0.01 - e,
  // e = 0.015 / zoom) and the growth (0.015 u, or u^1.25 beyond 1).
  struct Case
  {
    double zoom, x, y;
    bool hit;
  };
  const double e1 = 0.015, e4 = 0.015 / 4, e05 = 0.03;
  const double g4 = 0.015 / 4, g05 = 0.015 * std::pow(2.0, 1.25);
  const Case cases[] = {
      {1, 1.5, 1 - e1 - 0.015 + 1e-6, true},         // moved bottom, direct
      {1, 1.5, 2 - (0.01 - e1) - 1e-6, true},        // moved top at zoom 1 is 2.005
      {1, 1.5, 2.005 + 0.015 - 1e-6, true},          // near: grown by 0.015
      {1, 1.5, 2.005 + 0.015 + 1e-6, false},
      {4, 1.5, 2 - (0.01 - e4) + g4 - 1e-6, true},   // zoomed in: small growth
      {4, 1.5, 2 - (0.01 - e4) + g4 + 1e-6, false},
      {4, 1 - g4 - 1e-6, 1.5, false},
      {0.5, 1 - g05 + 1e-6, 1.5, true},              // zoomed out: u^1.25
      {0.5, 1 - g05 - 1e-6, 1.5, false},
      {0.5, 1.5, 1 - e05 - 0.015 - g05 + 1e-6, true},
      {0.5, 1.5, 1 - e05 - 0.015 - g05 - 1e-6, false},
  };
  for (const Case& c : cases)
  {
    PressFixture f;
    auto* node = f.node();
    f.add(Box(1, 1, 2, 2), node);
    EXPECT_EQ(f.manager.findGraphicAt(0, Vector(c.x, c.y), c.zoom) != nullptr, c.hit)
        << "zoom " << c.zoom << " at " << c.x << ", " << c.y;
  }
}

TEST(ClickThrough, OtherPagesNodelessGraphicsAndOddZoomsFindNothing)
{
  PressFixture f;
  auto* node = f.node();
  f.add(Box(1, 1, 2, 2), node, 1);
  f.add(Box(0, 0, 3, 3), nullptr, 0);
  EXPECT_EQ(f.manager.findGraphicAt(0, Vector(1.5, 1.5), 1), nullptr);
  EXPECT_NE(f.manager.findGraphicAt(1, Vector(1.5, 1.5), 0), nullptr);
  EXPECT_NE(f.manager.findGraphicAt(1, Vector(1.5, 1.5), std::numeric_limits<double>::quiet_NaN()), nullptr);
  EXPECT_EQ(f.manager.findGraphicAt(1, Vector(1e300, -1e300), 1), nullptr);
}

TEST(ClickThrough, RepeatedPressesAlternateOverlappingGraphicsAndADirectHitBeatsANearOne)
{
  PressFixture f;
  auto* a = f.node();
  auto* b = f.node();
  auto* near = f.node();
  f.add(Box(1.5, 1.5, 1.505, 1.505), near); // registered first, only near the point
  modern::StampGraphic* ga = f.add(Box(1, 1, 2, 2), a);
  modern::StampGraphic* gb = f.add(Box(1.2, 1.2, 2.2, 2.2), b);
  const Vector point(1.5, 1.5 + 0.02);
  std::vector<graph::MusicNode*> chosen;
  for (int i = 0; i < 10000; ++i)
  {
    modern::StampGraphic* g = f.manager.findGraphicAt(0, point, 1);
    ASSERT_NE(g, nullptr);
    if (i < 4)
      chosen.push_back(g->node);
  }
  EXPECT_EQ(chosen, (std::vector<graph::MusicNode*>{a, b, a, b}));
  EXPECT_EQ(f.manager.counter, 10000);
  EXPECT_EQ(std::max(ga->selectionKey, gb->selectionKey), 10000);
}

TEST(ClickThrough, TheChosenNodeAndAMarkingsMirroredNodesShareTheNewSerial)
{
  PressFixture f;
  auto* note = f.node();
  auto* other = f.node();
  auto* marking = f.marking();
  marking->mirrorSelectionNodes.add(note);
  marking->mirrorSelectionNodes.add(nullptr); // a reference a damaged file left empty
  modern::StampGraphic* head = f.add(Box(5, 5, 6, 6), note);
  modern::StampGraphic* stem = f.add(Box(5.9, 5, 6, 8), note);
  modern::StampGraphic* unrelated = f.add(Box(7, 7, 8, 8), other);
  modern::StampGraphic* line = f.add(Box(1, 1, 2, 2), marking);

  ASSERT_EQ(f.manager.findGraphicAt(0, Vector(5.5, 5.5), 1), head);
  EXPECT_EQ(stem->selectionKey, head->selectionKey);
  EXPECT_EQ(unrelated->selectionKey, 0);

  ASSERT_EQ(f.manager.findGraphicAt(0, Vector(1.5, 1.5), 1), line);
  EXPECT_EQ(head->selectionKey, line->selectionKey);
  EXPECT_EQ(stem->selectionKey, line->selectionKey);
  EXPECT_EQ(unrelated->selectionKey, 0);
}
