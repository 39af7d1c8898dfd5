#pragma once
// modern::Stamp: the engraved drawing of one island (one staff at one
// instant). The token engravers fill it with graphics in the stamp's own
// coordinates; the layout gives it a placement in its system; the notation
// region paints it through a painter. The island and the instants of a
// laid-out score share a stamp through counted pointers over the island's
// typesetting slot, so that slot's two indices are the island's staff row
// (index1) and instant (index2).
#include "graph/MusicNode.h"
#include "primitives/Array.h"
#include "primitives/Color.h"
#include "primitives/Painter.h"
#include "primitives/Path.h"
#include "primitives/Planar.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class TextLayout;
class TypefaceTable;

namespace modern
{
// One drawable of a stamp. Its colour is late-bound: resetColor takes the
// colour of the node it stands for just before painting, so the theory-check
// colouring only has to colour nodes.
class StampGraphic
{
public:
  lumo::Path outline;
  lumo::Color color; // opaque black
  // A glyph or prepared shape drawn and measured instead of the outline; not
  // owned (it belongs to a typeface or to the shared shape table).
  const lumo::Path* glyph = nullptr;
  prim::planar::Affine transform; // graphic to stamp coordinates
  double strokeWidth = 0.0;       // 0 fills; any other width strokes and does not fill
  graph::MusicNode* node = nullptr;

  // Where the last paint put the graphic, in the painter's device space; the
  // click-through selection reads these back.
  prim::planar::Box paintedBounds;
  prim::planar::Vector paintedOrigin;
  prim::int64 paintedPage = -1;
  // The click-through selection's key; 0 when never selected.
  prim::int64 selectionKey = 0;
  // A graphic that keeps this colour whatever its node's (an empty answer
  // box of the theory line, which is pressed as its token).
  bool hasOwnColor = false;
  lumo::Color ownColor;

  StampGraphic() = default;
  StampGraphic(const StampGraphic& other);
  StampGraphic& operator=(const StampGraphic& other);

  // The path that is drawn: the glyph when one is set, else the outline.
  const lumo::Path& drawnPath() const { return glyph != nullptr ? *glyph : outline; }

  // The box of the drawn path's bounding-box corners mapped through
  // t x transform (the curves are not re-examined).
  prim::planar::Box bounds(const prim::planar::Affine& t) const;
  // Draws with the graphic's colour and records where it landed.
  void paint(lumo::Painter& painter);
  // Takes the given colour when key is not 0 and is the graphic's selection
  // key (true); otherwise resets the colour (false).
  bool highlight(prim::int64 key, bool studentRole, const lumo::Color& highlightColor);
  // The node's display colour (or the graphic's own); in the student role
  // an unlocked rest shows dark magenta, and a locked note is drawn paler
  // (half-way to white).
  void resetColor(bool studentRole);
};

// The lighter colour of a locked note: the colour mixed half-and-half with
// opaque white through 8-bit channels. Channels outside 0 to 1 are clamped
// first (NaN counts as 0), since the colours come from documents.
lumo::Color mixWithWhite(const lumo::Color& color);

// The overlays of a stamp, which owns them. Every layout draws a stamp's
// overlays anew, mostly as many as before, so the graphics let go of stay
// made past the end of the list to be drawn into again: letting go of them
// all sets one count on the stamp's own cache line, and drawing one costs no
// trip through the allocator, whose bookkeeping on a long score reaches
// memory long out of the cache.
//
// The graphics are held by value, side by side in blocks that never move
// (the first of 4, each next one as large as all before it), each block
// ending in the address of the next: a graphic keeps its address for as
// long as the stamp lives, and drawing one touches its own lines only, not
// a list of addresses as well.
class OverlayList
{
public:
  // Gives the address of each graphic of the list in turn.
  class Iterator
  {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = StampGraphic*;
    using difference_type = std::ptrdiff_t;
    using pointer = StampGraphic* const*;
    using reference = StampGraphic*;

    Iterator(const OverlayList* list, std::uint32_t i) : list(list), i(i) {}
    StampGraphic* operator*() const { return list->at(i); }
    Iterator& operator++()
    {
      ++i;
      return *this;
    }
    Iterator operator++(int)
    {
      Iterator was = *this;
      ++i;
      return was;
    }
    bool operator==(const Iterator& other) const { return i == other.i && list == other.list; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }

  private:
    const OverlayList* list;
    std::uint32_t i;
  };

  OverlayList() = default;
  OverlayList(const OverlayList&) = delete;
  OverlayList& operator=(const OverlayList&) = delete;
  ~OverlayList();

  prim::count n() const { return used; }
  // The graphic at i; null outside the list.
  StampGraphic* operator[](prim::count i) const
  {
    return i >= 0 && i < prim::count(used) ? at(std::uint32_t(i)) : nullptr;
  }
  // Graphic n-1-i: 0 is the last one.
  StampGraphic* fromEnd(prim::count i) const { return (*this)[prim::count(used) - 1 - i]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, used); }

  // Appends a blank graphic, or a copy of the given one. A graphic let go of
  // before is made so first: nothing of what it was carries over.
  StampGraphic* add(const StampGraphic* from = nullptr);
  // Lets go of every graphic; they are kept to be drawn into again.
  void clear() { used = 0; }

private:
  static constexpr std::uint32_t firstBlock = 4;
  // The graphic at i of those made (i < held).
  StampGraphic* at(std::uint32_t i) const
  {
    if (i < firstBlock)
      return blocks + i;
    return later(i);
  }
  StampGraphic* later(std::uint32_t i) const;

  // The first block; the graphics made, the first `used` of them in the list.
  StampGraphic* blocks = nullptr;
  std::uint32_t used = 0;
  std::uint32_t held = 0;
};

class Stamp : public graph::MusicNode::TypesettingInfo
{
  // A graphic with ink as bounds(t) reads it.
  struct MeasuredGraphic
  {
    prim::planar::Box box; // the drawn path's bounds
    prim::planar::Affine transform;
  };

  // The fields are ordered by who reads them of every stamp. Made by
  // CountedPointer::make, a stamp's type ends the line of its count and its
  // fields start the next line, which holds all that clearing its overlays
  // and the joining of chords read and write of it: the indices, the node,
  // the overlays and, at the line's end, the placement's offset, of which
  // the joining reads the part across. The rest of the placement fills the
  // line after with what the spacing reads (the pass, extent and number of
  // the copy of the graphics' boxes); the rest follow.
public:
  graph::MusicNode* node = nullptr; // the island; not owned

private:
  std::uint64_t overlayPass = 0; // the overlay pass the overlays were drawn in

public:
  OverlayList overlays;           // reach towards other stamps, never in the bounds
  prim::planar::Affine placement; // stamp to system coordinates

private:
  mutable std::uint64_t boundsPass = 0; // the pass the copy was made in; 0 for none
  mutable double extentLeft = 0, extentRight = 0; // see layoutExtent
  mutable std::uint64_t copyNumber = 0; // see layoutCopy

public:
  bool needsEngraving = true;

private:
  mutable bool topSymbols = false; // see mayHoldTopSymbols

private:
  // Counts the changes to the graphics: every clear, added graphic and
  // forgotten measuring (which whoever changes a graphic in place calls).
  mutable std::uint32_t drawingChanges = 0;
  mutable std::vector<MeasuredGraphic> measured;

public:
  prim::Array<StampGraphic*> graphics; // owned; make up the bounds

  explicit Stamp(graph::MusicNode* island = nullptr);
  // Copies the indices and every graphic and overlay.
  Stamp(const Stamp& other);
  // What the copy constructor takes of other besides the graphics, written
  // over this stamp's own (its graphics stay).
  void takeAllButGraphics(const Stamp& other);
  Stamp& operator=(const Stamp&) = delete;
  ~Stamp() override;

  // The island's place in the layout (the typesetting slot's indices).
  prim::int64 staffRow() const { return index1; }
  prim::int64 instant() const { return index2; }

  // Deletes every graphic, lets go of every overlay, resets the placement,
  // sets the needs-engraving flag and stores the node. Row and instant stay.
  void clear(graph::MusicNode* island);
  // Lets go of the overlays only (they are kept aside to be drawn into again
  // as new ones).
  void clearOverlays();
  // A layout draws every overlay anew. Instead of deleting them all before
  // it begins, a stamp's overlays are deleted when the layout first reaches
  // the stamp (placing its system, or drawing an overlay into it), so that
  // the memory they free is taken again while it is still in the cache.
  // beginOverlayPass starts such a layout; dropStaleOverlays lets go of the
  // overlays drawn before it began, once; addOverlay, clear and
  // clearOverlays count as reaching the stamp.
  static void beginOverlayPass();
  void dropStaleOverlays();

  StampGraphic* addGraphic();
  StampGraphic* lastGraphic();
  StampGraphic* addOverlay();
  StampGraphic* lastOverlay();

  // Lays the text out over the typeface table (a width of 0 counts as 10)
  // and appends the outlines of its glyphs to the graphic's own outline,
  // placed at the position. Texts in stamps are always outlines.
  static void addText(StampGraphic& graphic, const prim::String& text, TypefaceTable* typefaces, int fontId,
                      prim::int64 justification, prim::planar::Vector position, double pointSize, double width);

  // The union of the graphics' bounds under t; overlays are left out.
  prim::planar::Box bounds(const prim::planar::Affine& t) const;
  prim::planar::Box placedBounds() const { return bounds(placement); }
  // Where the placement puts the stamp's origin across: the offset of the
  // translation the layout places a stamp by, the same double as mapping
  // the origin through it (a -0 offset comes out +0 as it does there), read
  // from the stamp's first line alone.
  double placedX() const { return 0.0 + placement.e; }

  // bounds(t), the same doubles, read from the box and transform of each
  // graphic that the stamp copies side by side at its first call with a new
  // layout pass. A layout measures every stamp several times, and on a long
  // score the graphics, each allocated on its own, do not stay in the cache
  // from one measuring to the next. A pass of 0 is no pass: bounds(t).
  // Adding a graphic or clearing drops the copy; whoever changes a graphic
  // in place during a pass calls forgetBounds.
  prim::planar::Box layoutBounds(const prim::planar::Affine& t, std::uint64_t pass) const;
  // The left and right of layoutBounds(identity, pass), both NaN for a stamp
  // without ink: all the spacing reads of a stamp, kept beside the pass when
  // the copy is made, so that a stamp measured before needs no more than the
  // one line that holds them.
  struct Extent
  {
    double left, right;
    bool empty() const { return left != left; }
  };
  Extent layoutExtent(std::uint64_t pass) const;
  // The number of the copy layoutBounds measures by under the pass (made
  // first when the stamp has none for it); each copy made, of any stamp,
  // gets a number no other copy had, so what was computed from a stamp's
  // layoutBounds holds while the same stamp gives the same number. 0 for a
  // pass of 0.
  std::uint64_t layoutCopy(std::uint64_t pass) const;
  // Whether a graphic is a sonority number or a marking's selector (drawn
  // above the staff at a height the layout raises), found when the copy of
  // the boxes under the pass is made: the layout asks of every stamp of the
  // top row, and reading the graphics themselves would take them all from
  // memory on a long score. True for a pass of 0.
  bool mayHoldTopSymbols(std::uint64_t pass) const;
  void forgetBounds() const
  {
    boundsPass = 0;
    ++drawingChanges;
  }
  // The count of changes to the graphics: a copy of the stamp whose
  // graphics have not changed either still draws what the stamp draws while
  // the stamp's count is the one it had when copied.
  std::uint32_t drawingVersion() const { return drawingChanges; }

  // Graphics taken out of a stamp to be engraved again, with the stamp's
  // count of changes then; those not handed back are deleted with it.
  struct HeldDrawing
  {
    prim::Array<StampGraphic*> graphics;
    std::uint32_t version = 0;
    std::uint64_t boundsPass = 0, copyNumber = 0; // the stamp's copy of their boxes
    HeldDrawing() = default;
    HeldDrawing(const HeldDrawing&) = delete;
    HeldDrawing& operator=(const HeldDrawing&) = delete;
    HeldDrawing(HeldDrawing&&) = default;
    ~HeldDrawing();
  };
  // Takes the graphics out, leaving none; the count of changes moves on.
  HeldDrawing holdDrawing();
  // When the graphics engraved since holdDrawing draw exactly what the held
  // ones did (the same paths, glyphs, transforms, colours, strokes and
  // nodes, none of them keyed for selection), the stamp takes the held
  // graphics and count back and true is returned: engraving the same again
  // is then no change to the stamp, and what was copied of it stays valid,
  // its copy of their boxes too unless one was made since holdDrawing.
  // Otherwise the new graphics stay.
  bool restoreIfSame(HeldDrawing& held);
  // Counts, across all stamps, every change that makes a stamp need
  // engraving (a clear) or moves a stamp in the staff ordering: a piece that
  // finds the count as it left it knows that every stamp it engraved and
  // placed is as it left it.
  static std::uint64_t placingCount();
  static void notePlacingChange();
  // A pass number no stamp has seen.
  static std::uint64_t newLayoutPass();

  // Paints graphics then overlays under the placement; those whose selection
  // key is the non-zero key are painted last, so that they lie on top.
  void paint(lumo::Painter& painter, prim::int32 key);

private:
  // Makes the copy of the boxes for the pass unless it is the one held.
  void copyBoxes(std::uint64_t pass) const;
};

// The painting side of the click-through selection: its counter (the key of
// the current selection) and the graphics painted so far (not owned).
class ClickThroughManager
{
public:
  prim::int64 counter = 0;
  prim::Array<StampGraphic*> paintedGraphics;

  virtual ~ClickThroughManager() = default;
  void registerGraphic(StampGraphic* graphic);
  // The graphic under a point of a page (inches) at a zoom factor, or null.
  // The drawn boxes are shifted down a little and, for near hits, grown by
  // more when zoomed out, so that a thin stem or line stays pressable. A
  // direct hit wins over near hits; among direct hits the one chosen least
  // recently (smallest key) wins, so repeated presses on overlapping
  // graphics take them in turn. The chosen graphic gets the next key, and
  // so does every registered graphic of its node and, for a marking, of
  // the nodes it highlights along with itself.
  StampGraphic* findGraphicAt(prim::int64 page, prim::planar::Vector point, double zoom);
};

// Appends the outline of a brace of the given height (1900 design units tall
// at width 0.1 makes the design's 200 by 2100 box) around the centre.
void addBrace(lumo::Path& path, prim::planar::Vector centre, double height, double width);

// Appends the glyph outlines of a typeset text: each glyph scaled by its
// point size / 72 and moved to its place in the layout plus the origin.
void addTextOutlines(const TextLayout& text, lumo::Path& path, prim::planar::Vector origin);

// Translation to the point x uniform scale x rotation by the angle.
prim::planar::Affine placeTransform(prim::planar::Vector point, double scale, double angle);
} // namespace modern
