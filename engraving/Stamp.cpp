/*
 * Holds the drawn content of one music node as two sets of graphics: engraved ones, owned one by
 * one through pointers, and overlay ones, kept in reusable blocks. Painting a graphic records
 * where it landed on the page, and the hit test later searches those records and writes selection
 * keys that highlighting and painting compare against. Layout measures through a copy of the
 * graphics' boxes that is made once per pass number, so the graphics must be filled in before they
 * are measured under a pass. Atomic counters shared by the stamps hand out pass numbers and copy
 * numbers and count placing changes. The rest builds outlines for braces and text and the
 * transform that places them.
 */
#include "engraving/Stamp.h"

#include "engraving/Markup.h"
#include "engraving/TheoryLine.h"

#include "services/TypefaceTable.h"
#include "text/TextLayout.h"
#include "graph/MarkupToken.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace modern
{
using prim::planar::Affine;
using prim::planar::Box;
using prim::planar::Vector;

StampGraphic::StampGraphic(const StampGraphic& other) { *this = other; }

StampGraphic& StampGraphic::operator=(const StampGraphic& other)
{
  // Needed because the next step empties the outline, which in a self-assignment is also the
  // source.
  if (this == &other)
    return *this;
  // Into the outline's own storage: an overlay graphic is written over at
  // every layout, mostly with an outline of the size it had.
  outline.Clear();
  outline.AddTransformedPath(other.outline, Affine());
  color = other.color;
  glyph = other.glyph;
  transform = other.transform;
  strokeWidth = other.strokeWidth;
  node = other.node;
  paintedBounds = other.paintedBounds;
  paintedOrigin = other.paintedOrigin;
  paintedPage = other.paintedPage;
  selectionKey = other.selectionKey;
  hasOwnColor = other.hasOwnColor;
  ownColor = other.ownColor;
  return *this;
}

namespace
{
// The box of a non-empty box's corners mapped through t x transform: the one
// computation behind every stamp and graphic bounds, so that the measured
// copies give the same doubles as the graphics.
Box mappedCorners(const Box& box, const Affine& t, const Affine& transform)
{
  // The graphic's own transform applies first, then t. All four corners are mapped because a
  // rotation can bring a different corner to each side: at 45 degrees each one sets its own edge.
  const Affine m = t * transform;
  Box result;
  result = result + m * box.BottomLeft();
  result = result + m * box.TopLeft();
  result = result + m * box.TopRight();
  result = result + m * box.BottomRight();
  return result;
}
} // namespace

Box StampGraphic::bounds(const Affine& t) const
{
  // An empty outline returns early because mappedCorners would turn the corners of an empty box
  // into a box with a place.
  const Box box = drawnPath().Bounds();
  if (box.IsEmpty())
    return Box();
  return mappedCorners(box, t, transform);
}

void StampGraphic::paint(lumo::Painter& painter)
{
  lumo::Painter::State state;
  // A stroke width other than zero draws the outline as a line; zero fills it. The one color field
  // serves both cases.
  if (strokeWidth != 0.0)
  {
    state.strokeColor = color;
    state.lineWidth = strokeWidth;
  }
  else
    state.fillColor = color;
  painter.SetState(state);
  painter.Draw(drawnPath(), transform);

  // Taken with the painter's current transform, so the bounds include the stamp's placement.
  // findGraphicAt tests clicks against these values, so a graphic can be hit only where it was
  // last painted.
  const Affine t = painter.GetTransform();
  paintedBounds = bounds(t);
  paintedOrigin = t * Vector(0, 0);
  paintedPage = painter.GetPageIndex();
}

bool StampGraphic::highlight(prim::int64 key, bool studentRole, const lumo::Color& highlightColor)
{
  // Key 0 means no selection; without this test a call with key 0 would highlight the graphics
  // whose own key is 0. A graphic that doesn't match gets its normal color back, which also undoes
  // an earlier highlight.
  if (key != 0 && key == selectionKey)
  {
    color = highlightColor;
    return true;
  }
  resetColor(studentRole);
  return false;
}

void StampGraphic::resetColor(bool studentRole)
{
  // An own color wins over everything derived from the node. With neither an own color nor a node,
  // the present color stays, even if it is a highlight.
  if (hasOwnColor)
  {
    color = ownColor;
    return;
  }
  if (node == nullptr)
    return;
  color = node->color;
  if (auto* note = dynamic_cast<graph::NoteNode*>(node))
  {
    // In the student role an unlocked rest turns dark magenta. A locked note or rest is paled
    // instead, whatever the role.
    if (studentRole && note->raw.isRest() && !note->locked)
      color = lumo::Colors::darkmagenta;
    else if (note->locked)
      color = mixWithWhite(color);
  }
}

namespace
{
juce::uint8 channelByte(float channel)
{
  if (!(channel > 0.0f)) // NaN as well
    return 0;
  if (channel >= 1.0f)
    return 255;
  // Truncates rather than rounds, so 0.5 gives 127. The two tests above keep the product within 0
  // to 255, without which the cast would be undefined.
  return static_cast<juce::uint8>(channel * 255.0f);
}
} // namespace

lumo::Color mixWithWhite(const lumo::Color& color)
{
  juce::Colour c(channelByte(color.red), channelByte(color.green), channelByte(color.blue),
                 channelByte(color.alpha));
  // A fully transparent color becomes transparent white before blending, so the red, green and
  // blue it happened to hold cannot tint the result.
  if (c.getAlpha() == 0)
    c = juce::Colour(juce::uint8(255), juce::uint8(255), juce::uint8(255), juce::uint8(0));
  const juce::Colour mixed = c.interpolatedWith(juce::Colours::white, 0.5f);
  return lumo::Color(mixed.getFloatRed(), mixed.getFloatGreen(), mixed.getFloatBlue(), mixed.getFloatAlpha());
}

Stamp::Stamp(graph::MusicNode* island) { clear(island); }

Stamp::Stamp(const Stamp& other)
    : graph::MusicNode::TypesettingInfo(other), node(other.node), overlayPass(other.overlayPass),
      placement(other.placement), needsEngraving(other.needsEngraving)
{
  // Each graphic is copied into a new object, since both stamps delete their own graphics on
  // destruction.
  for (const StampGraphic* g : other.graphics)
    graphics.Add() = new StampGraphic(*g);
  for (const StampGraphic* g : other.overlays)
    overlays.add(g);
}

namespace
{
void deleteAll(prim::Array<StampGraphic*>& list)
{
  for (prim::count i = list.n() - 1; i >= 0; --i)
    delete list[i];
  list.Clear();
}

// Relaxed access is enough for these counters: they are compared as numbers and don't publish
// other data between threads.
std::atomic<std::uint64_t> currentOverlayPass{0};
std::atomic<std::uint64_t> placingChanges{1};
} // namespace

std::uint64_t Stamp::placingCount() { return placingChanges.load(std::memory_order_relaxed); }
void Stamp::notePlacingChange() { placingChanges.fetch_add(1, std::memory_order_relaxed); }

// A stamp let go of is no island's any more (an island holds its stamp for
// as long as it lives), so its end changes no piece's placing.
Stamp::~Stamp()
{
  // Only the engraved graphics are deleted here; the overlays are destroyed by OverlayList's own
  // destructor.
  deleteAll(graphics);
}

namespace
{
// A block of room for that many graphics, starting a cache line, with the
// address of the next block (null for none) after them.
StampGraphic* allocateBlock(std::uint32_t graphics)
{
  // The trailing pointer is written and read with memcpy at the address just past the last
  // graphic. Its position depends on the block's size, so each caller must pass the same count the
  // block was allocated with.
  void* memory = ::operator new(graphics * sizeof(StampGraphic) + sizeof(StampGraphic*), std::align_val_t(64));
  auto* block = static_cast<StampGraphic*>(memory);
  StampGraphic* const none = nullptr;
  std::memcpy(static_cast<void*>(block + graphics), &none, sizeof none);
  return block;
}

StampGraphic* nextBlock(StampGraphic* block, std::uint32_t graphics)
{
  StampGraphic* next = nullptr;
  std::memcpy(&next, static_cast<const void*>(block + graphics), sizeof next);
  return next;
}

void setNextBlock(StampGraphic* block, std::uint32_t graphics, StampGraphic* next)
{
  std::memcpy(static_cast<void*>(block + graphics), &next, sizeof next);
}

// The alignment must match the one given to operator new in allocateBlock.
void freeBlock(StampGraphic* block) { ::operator delete(static_cast<void*>(block), std::align_val_t(64)); }
} // namespace

StampGraphic* OverlayList::later(std::uint32_t i) const
{
  // Block k after the first holds the graphics from firstBlock << (k - 1).
  StampGraphic* block = blocks;
  // With F for firstBlock, the block sizes run F, F, 2F, 4F, and so on, each later block being as
  // large as all before it. Index 5F passes the starts 0, F and 2F, stops at start 4F with size
  // 4F, and gives offset F. Existing graphics never move, so pointers to them survive growth.
  std::uint32_t start = 0, size = firstBlock;
  while (i >= start + size)
  {
    block = nextBlock(block, size);
    start += size;
    size = start;
  }
  return block + (i - start);
}

OverlayList::~OverlayList()
{
  // Destroys every graphic ever constructed, counted by held, and not just those in use. This must
  // finish before the blocks are freed, and each block's link is read before that block goes.
  for (std::uint32_t i = held; i > 0; --i)
    at(i - 1)->~StampGraphic();
  StampGraphic* block = blocks;
  for (std::uint32_t start = 0, size = firstBlock; block != nullptr; start += size, size = start)
  {
    StampGraphic* next = nextBlock(block, size);
    freeBlock(block);
    block = next;
  }
}

StampGraphic* OverlayList::add(const StampGraphic* from)
{
  if (used < held)
  {
    // A reused slot still holds its former content, so without a source it is overwritten with a
    // blank graphic. Assigning keeps the slot's outline storage.
    static const StampGraphic blank;
    StampGraphic* g = at(used++);
    *g = from != nullptr ? *from : blank;
    return g;
  }
  // A new graphic, in a new block when the last one is full: held is then
  // the room of every block so far, which the new one doubles.
  if (blocks == nullptr)
    blocks = allocateBlock(firstBlock);
  else if (held >= firstBlock && (held & (held - 1)) == 0)
  {
    StampGraphic* last = blocks;
    std::uint32_t start = 0, size = firstBlock;
    // Finds the last block by the same size steps as later. With held at 4F the walk stops at
    // start 2F, size 2F, and a block of 4F is linked there, making room for 8F. The power-of-two
    // test above marks full blocks only if firstBlock is itself a power of two.
    while (start + size < held)
    {
      last = nextBlock(last, size);
      start += size;
      size = start;
    }
    setNextBlock(last, size, allocateBlock(held));
  }
  StampGraphic* g = at(held);
  if (from != nullptr)
    new (g) StampGraphic(*from);
  else
    new (g) StampGraphic;
  // Counted only after construction, so the destructor never meets a slot without a graphic. Here
  // used equalled held before, so both move on together.
  used = ++held;
  return g;
}

// Advancing one number makes the overlays of every stamp stale at once, without visiting the
// stamps. Each stamp lets go of its old ones when dropStaleOverlays next runs on it, which
// addOverlay does first.
void Stamp::beginOverlayPass() { currentOverlayPass = newLayoutPass(); }

void Stamp::dropStaleOverlays()
{
  const std::uint64_t pass = currentOverlayPass.load(std::memory_order_relaxed);
  if (overlayPass == pass)
    return;
  overlays.clear();
  overlayPass = pass;
}

// Also run by the constructor, so making a stamp counts as a placing change too. The overlay pass
// is set to the current one, so overlays added next are not taken for stale.
void Stamp::clear(graph::MusicNode* island)
{
  needsEngraving = true;
  notePlacingChange();
  forgetBounds();
  deleteAll(graphics);
  overlays.clear();
  overlayPass = currentOverlayPass.load(std::memory_order_relaxed);
  placement = Affine();
  node = island;
}

Stamp::HeldDrawing::~HeldDrawing() { deleteAll(graphics); }

Stamp::HeldDrawing Stamp::holdDrawing()
{
  HeldDrawing held;
  // The version and the measuring state are read before forgetBounds, so that restoreIfSame can
  // put back the values that belonged to these graphics.
  held.version = drawingChanges;
  held.boundsPass = boundsPass;
  held.copyNumber = copyNumber;
  held.graphics = std::move(graphics);
  graphics = prim::Array<StampGraphic*>();
  forgetBounds();
  return held;
}

namespace
{
// Bit for bit: the engraving gives the same doubles when it draws the same.
template <class T>
bool sameBits(const T& a, const T& b)
{
  // Stricter than ==: 0.0 and -0.0 count as different, while a NaN equals the same NaN. A needless
  // difference only means that the new drawing is kept.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameDrawing(const StampGraphic& a, const StampGraphic& b)
{
  // A graphic that has been selected never matches, even if both keys are equal. The painted
  // bounds, origin and page are not compared, as they record past painting and not the drawing.
  return a.selectionKey == 0 && b.selectionKey == 0 && a.glyph == b.glyph && a.node == b.node &&
         a.hasOwnColor == b.hasOwnColor && sameBits(a.color, b.color) && sameBits(a.ownColor, b.ownColor) &&
         sameBits(a.transform, b.transform) && sameBits(a.strokeWidth, b.strokeWidth) && a.outline.SameInstructions(b.outline);
}
} // namespace

bool Stamp::restoreIfSame(HeldDrawing& held)
{
  if (graphics.n() != held.graphics.n())
    return false;
  for (prim::count i = 0; i < graphics.n(); ++i)
    if (!sameDrawing(*graphics[i], *held.graphics[i]))
      return false;
  // After the swap held owns the newly engraved graphics and deletes them when it ends. On a
  // mismatch nothing is swapped, and held deletes the old ones instead. Either way the stamp is
  // left with one full set.
  std::swap(graphics, held.graphics);
  drawingChanges = held.version;
  // A copy made since would be of the new graphics, and is made again.
  boundsPass = copyNumber == held.copyNumber ? held.boundsPass : 0;
  return true;
}

void Stamp::clearOverlays()
{
  overlays.clear();
  overlayPass = currentOverlayPass.load(std::memory_order_relaxed);
}

void Stamp::takeAllButGraphics(const Stamp& other)
{
  // Assigns just the base part of the stamp, so this stamp's own graphics and their measured boxes
  // are untouched.
  static_cast<graph::MusicNode::TypesettingInfo&>(*this) = other;
  node = other.node;
  needsEngraving = other.needsEngraving;
  placement = other.placement;
  overlays.clear();
  for (const StampGraphic* g : other.overlays)
    overlays.add(g);
  overlayPass = other.overlayPass;
}

StampGraphic* Stamp::addGraphic()
{
  // The measured boxes no longer cover the graphics once one is added. The stamp owns the graphic
  // returned.
  forgetBounds();
  return graphics.Add() = new StampGraphic;
}
StampGraphic* Stamp::lastGraphic() { return graphics.n() > 0 ? graphics.fromEnd(0) : nullptr; }

StampGraphic* Stamp::addOverlay()
{
  dropStaleOverlays();
  return overlays.add();
}
StampGraphic* Stamp::lastOverlay() { return overlays.n() > 0 ? overlays.fromEnd(0) : nullptr; }

// Measures the graphics afresh on each call and leaves overlays out, as do the layout functions
// that use the measured copy.
Box Stamp::bounds(const Affine& t) const
{
  Box result;
  for (const StampGraphic* g : graphics)
    result = result + g->bounds(t);
  return result;
}

namespace
{
std::atomic<std::uint64_t> lastCopyNumber{0};
} // namespace

// A graphic without ink adds an empty box, which leaves the union as it is
// (a union is already in order), so the copy holds the inked ones only.
void Stamp::copyBoxes(std::uint64_t pass) const
{
  // A copy already made for this pass is used as it is, so an outline or transform altered later
  // in the same pass goes unseen unless the bounds are forgotten.
  if (boundsPass == pass)
    return;
  measured.clear();
  topSymbols = false;
  for (const StampGraphic* g : graphics)
  {
    const Box box = g->drawnPath().Bounds();
    if (!box.IsEmpty())
      measured.push_back({box, g->transform});
    topSymbols = topSymbols || isSonorityNumberGraphic(*g) || isMarkupSelectorGraphic(*g);
  }
  Box unplaced;
  for (const MeasuredGraphic& g : measured)
    unplaced = unplaced + mappedCorners(g.box, Affine(), g.transform);
  extentLeft = unplaced.Left();
  extentRight = unplaced.Right();
  // NaN marks a stamp without ink, which keeps it apart from one whose ink has zero width at
  // position 0.
  if (unplaced.IsEmpty())
    extentLeft = extentRight = std::numeric_limits<double>::quiet_NaN();
  // The number is drawn from one counter for all stamps and starts at 1, so equal numbers mean the
  // same copy, and 0 is free for layoutCopy to say that there is none.
  copyNumber = lastCopyNumber.fetch_add(1, std::memory_order_relaxed) + 1;
  boundsPass = pass;
}

Box Stamp::layoutBounds(const Affine& t, std::uint64_t pass) const
{
  // Pass 0 stands for measuring outside a pass: the live graphics are read and the copy is left
  // alone.
  if (pass == 0)
    return bounds(t);
  copyBoxes(pass);
  Box result;
  for (const MeasuredGraphic& g : measured)
    result = result + mappedCorners(g.box, t, g.transform);
  return result;
}

Stamp::Extent Stamp::layoutExtent(std::uint64_t pass) const
{
  if (pass == 0)
  {
    const Box b = bounds(Affine());
    if (b.IsEmpty())
      return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return {b.Left(), b.Right()};
  }
  copyBoxes(pass);
  return {extentLeft, extentRight};
}

std::uint64_t Stamp::layoutCopy(std::uint64_t pass) const
{
  if (pass == 0)
    return 0;
  copyBoxes(pass);
  return copyNumber;
}

bool Stamp::mayHoldTopSymbols(std::uint64_t pass) const
{
  // Without a copy the answer is unknown, so it is a cautious yes; a false here is given only
  // after the graphics were examined.
  if (pass == 0)
    return true;
  copyBoxes(pass);
  return topSymbols;
}

std::uint64_t Stamp::newLayoutPass()
{
  static std::atomic<std::uint64_t> last{0};
  // Incremented before it is returned, so the first pass is 1 and 0 keeps its meaning of no pass.
  return ++last;
}

void Stamp::paint(lumo::Painter& painter, prim::int32 key)
{
  const prim::int64 k = key;
  painter.Transform(placement);
  // Selected graphics are set aside and painted last, after the overlays too, so that neighbours
  // cannot cover them.
  prim::Array<StampGraphic*> selected;
  auto paintUnselected = [&](StampGraphic* g) {
    if (k != 0 && g->selectionKey == k)
      selected.Add() = g;
    else
      g->paint(painter);
  };
  for (StampGraphic* g : graphics)
    paintUnselected(g);
  for (StampGraphic* g : overlays)
    paintUnselected(g);
  for (StampGraphic* g : selected)
    g->paint(painter);
  // Takes back the placement pushed at the start, so the next stamp is not drawn relative to this
  // one.
  painter.Revert(1);
}

void ClickThroughManager::registerGraphic(StampGraphic* graphic)
{
  if (graphic != nullptr)
    paintedGraphics.Add() = graphic;
}

StampGraphic* ClickThroughManager::findGraphicAt(prim::int64 page, prim::planar::Vector point, double zoom)
{
  // A zoom of 0, a negative one or NaN would make the margins meaningless.
  const double u = zoom > 0 && std::isfinite(zoom) ? 1.0 / zoom : 1.0;
  // Margins widen as the view shrinks. At zoom 2, u is 0.5 and both e and grow are 0.0075; at zoom
  // 0.5, u is 2, e is 0.03 and grow is about 0.0357, as the power 1.25 applies only above 1.
  const double e = 0.015 * u;
  const double grow = 0.015 * (u <= 1 ? u : std::pow(u, 1.25));
  StampGraphic* direct = nullptr;
  StampGraphic* near = nullptr;
  for (StampGraphic* graphic : paintedGraphics)
  {
    if (graphic == nullptr || graphic->node == nullptr || graphic->paintedPage != page ||
        graphic->paintedBounds.IsEmpty())
      continue;
    const Box& painted = graphic->paintedBounds;
    const double left = painted.Left(), right = painted.Right();
    const double bottom = painted.Bottom() - (e + 0.015), top = painted.Top() - (0.01 - e);
    if (left <= point.x && point.x < right && bottom <= point.y && point.y < top)
    {
      // The lowest key wins, so repeated clicks go round overlapping graphics. With A and B both
      // at 0, the first click takes A and gives it 1, the second takes B and gives it 2, the third
      // takes A again. On equal keys the one registered first wins.
      if (direct == nullptr || graphic->selectionKey < direct->selectionKey)
        direct = graphic;
      continue;
    }
    // Only the first near graphic is remembered, and it counts only if no graphic is hit directly.
    if (near != nullptr)
      continue;
    // A side of zero extent stays put: a bare line grows only along itself.
    const double dx = right > left ? grow : 0.0, dy = top > bottom ? grow : 0.0;
    if (left - dx <= point.x && point.x < right + dx && bottom - dy <= point.y && point.y < top + dy)
      near = graphic;
  }
  StampGraphic* chosen = direct != nullptr ? direct : near;
  if (chosen == nullptr)
    return nullptr;
  chosen->selectionKey = ++counter;
  const auto* marking = dynamic_cast<const graph::MarkupToken*>(chosen->node);
  // Graphics of the same node share the new key, so they are highlighted together and move to the
  // back of the click order together. For a markup token the nodes it mirrors join in.
  for (StampGraphic* graphic : paintedGraphics)
    if (graphic != nullptr && graphic->node != nullptr &&
        (graphic->node == chosen->node ||
         (marking != nullptr && marking->mirrorSelectionNodes.contains(graphic->node))))
      graphic->selectionKey = chosen->selectionKey;
  return chosen;
}

namespace
{
// The brace's design outline, 200 wide and 2100 high, symmetric about y = 0:
// pairs of (on-curve point, control point) of 22 quadratic pieces.
const double braceDesign[44][2] = {
    {12.5, 12.5}, {25, 25},       {87.5, 87.5},   {150, 150},     {100, 325},     {50, 500},      {25, 650},
    {0, 800},     {75, 925},      {150, 1050},    {175, 1025},    {200, 1000},    {125, 925},     {50, 850},
    {100, 675},   {150, 500},     {175, 350},     {200, 200},     {175, 125},     {150, 50},      {125, 25},
    {100, 0},     {125, -25},     {150, -50},     {175, -125},    {200, -200},    {175, -350},    {150, -500},
    {100, -675},  {50, -850},     {125, -925},    {200, -1000},   {175, -1025},   {150, -1050},   {75, -925},
    {0, -800},    {25, -650},     {50, -500},     {100, -325},    {150, -150},    {87.5, -87.5},  {25, -25},
    {12.5, -12.5}, {0, 0}};
} // namespace

void addBrace(lumo::Path& path, Vector centre, double height, double width)
{
  Vector points[44];
  for (int i = 0; i < 44; ++i)
  {
    // Height scales both axes, and width then stretches x alone, with 0.1 leaving the design's
    // proportions. For height 1.9 and width 0.1 the control points span 0 to 0.2 in x and -1.05 to
    // 1.05 in y, relative to centre.
    Vector p(braceDesign[i][0] * height / 1900.0, braceDesign[i][1] * height / 1900.0);
    p.x *= width / 0.1;
    points[i] = p + centre;
  }
  path.Add(lumo::Instruction(points[0], true));
  for (int i = 0; i < 44; i += 2)
  {
    // Each piece ends at the next pair's on-curve point, and the modulo leads the last piece back
    // to the first point, closing the outline.
    const Vector p0 = points[i], p1 = points[i + 1], p2 = points[(i + 2) % 44];
    prim::planar::Bezier curve;
    // The quadratic piece is written as powers of its parameter. For x values 12.5, 25 and 87.5
    // the coefficients are 50, 25 and 12.5, which give 12.5 at 0 and 87.5 at 1.
    curve.xb = p2.x - 2 * p1.x + p0.x;
    curve.xc = 2 * (p1.x - p0.x);
    curve.xd = p0.x;
    curve.yb = p2.y - 2 * p1.y + p0.y;
    curve.yc = 2 * (p1.y - p0.y);
    curve.yd = p0.y;
    path.Add(lumo::Instruction(curve));
  }
  path.Add(lumo::Instruction());
}

void addTextOutlines(const TextLayout& text, lumo::Path& path, Vector origin)
{
  for (const TextLayout::Word& word : text.getWords())
    for (const TextCharacter& c : word.characters)
      if (c.glyph != nullptr)
        path.AddTransformedPath(*c.glyph, Affine::Translate(c.position + origin) * Affine::Scale(c.size / 72.0));
}

void Stamp::addText(StampGraphic& graphic, const prim::String& text, TypefaceTable* typefaces, int fontId,
                    prim::int64 justification, Vector position, double pointSize, double width)
{
  if (typefaces == nullptr)
    return;
  // A width of 0 means the caller set none, and lines then break at 10.
  if (width == 0)
    width = 10;
  TextLayout layout(typefaces, fontId, pointSize, width, lumo::Colors::black, justification, 0.5);
  layout.typeset(text);
  layout.breakLines();
  layout.getSize();
  // Only shapes are taken over, appended to what the outline already holds. The layout's black
  // does not reach the graphic, whose color stays as it was.
  addTextOutlines(layout, graphic.outline, position);
}

Affine placeTransform(Vector point, double scale, double angle)
{
  // Turns and scales about the local origin first and moves last, so the point itself is not
  // scaled. With point (3, 2), scale 2 and angle 0, local (1, 0) lands on (5, 2).
  return Affine::Translate(point) * Affine::Scale(scale) * Affine::Rotate(angle);
}
} // namespace modern
