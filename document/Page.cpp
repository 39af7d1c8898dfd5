/*
 * Lays pages out in a pixel workspace, paints the visible ones and turns pointer and arrow key
 * input into a cursor or a selection among flow regions. Changes of paper, margins, layout or zoom
 * go through updateLayout, which derives the workspace offset that puts the focal point in place.
 * A press on a page and plain arrow keys reach focusAt, which records that focal point for the
 * next layout. MovePages borrows updateLayout to learn a destination, then eases the shared offset
 * towards it. Pages read zoom and margins from their group, and take new geometry before the flow
 * lays out again.
 */
#include "document/Page.h"

#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/MouseCursorStack.h"
#include "document/ScreenPainter.h"
#include "services/PageGraphics.h"
#include "assets/Resource.h"
#include "primitives/Math.h"

#include <cmath>
#include <limits>

namespace
{
// The sum, held at the ends of the 64-bit range instead of wrapping.
prim::int64 addClamped(prim::int64 a, prim::int64 b)
{
  prim::int64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum))
    return sum;
  // A sum overflows only when both terms have the same sign, so the sign of b alone tells which
  // end was passed.
  return b > 0 ? std::numeric_limits<prim::int64>::max() : std::numeric_limits<prim::int64>::min();
}

// floor(v + 0.5) for a focal point: a value that is not a number, or one far
// outside any workspace, is kept where pixel sums cannot overflow.
prim::int64 nearest(double v)
{
  if (!std::isfinite(v))
    return 0;
  // Doubles hold whole numbers exactly up to 2^53, about 9.0e15, so a value held at this bound
  // still converts without loss.
  const double bound = 4.0e15;
  return prim::Round(v < -bound ? -bound : v > bound ? bound : v);
}

prim::int64 absolute(prim::int64 v)
{
  return v < 0 ? -v : v;
}
} // namespace

Page::Page(Document& document, prim::planar::Vector size) : DocumentHandler(document, document.getGlobals())
{
  dimensions = size;
}

void Page::Paint(lumo::Painter& painter, lumo::Portfolio&)
{
  Flow* flow = getDocument().getFlow();
  if (flow == nullptr)
    return;
  const prim::int64 pageIndex = painter.GetPageIndex();
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
  {
    FlowObject* object = flow->getObject(i);
    for (prim::count j = 0; j < object->regions.size(); ++j)
    {
      FlowRegion* region = object->regions[j];
      if (region->getPage() != pageIndex)
        continue;
      painter.Translate(region->getPosition());
      region->paint(painter);
      // Icons belong to the first region, so an object split over two pages shows them once. They
      // are painted while that region's translation is in force.
      if (j == 0 && object->attachments.n() > 0)
        object->paintAttachmentIcons(painter);
      // Takes back this region's translation, which would otherwise be added to the next region's
      // position.
      painter.Revert(1);
    }
  }
}

prim::planar::IntVector Page::getPixelSize() const
{
  // No paper comes near 2^40 pixels; the bound keeps the sums of page
  // positions inside 64 bits whatever a page's dimensions hold.
  const PageGroup* group = getDocument().getPageGroup();
  // Without a group the page measures as at zoom 1. Letter paper at 110 pixels per inch gives 935
  // by 1210; at zoom 0.5 it gives 467 by 605, the half pixel being cut.
  const double scale = getGlobals().pixelsPerInch * (group != nullptr ? group->getZoom() : 1.0);
  const auto pixels = [](double v) {
    const double bound = 1099511627776.0;
    return prim::Truncate(v < -bound ? -bound : v > bound ? bound : v);
  };
  return {pixels(dimensions.x * scale), pixels(dimensions.y * scale)};
}

prim::planar::IntBox Page::getPixelBox() const
{
  const prim::planar::IntVector size = getPixelSize();
  return {positionInWorkspace,
          {addClamped(positionInWorkspace.x, size.x), addClamped(positionInWorkspace.y, size.y)}};
}

void Page::applyPageGroupGeometry(const PageGroup& group)
{
  const prim::planar::Box& m = group.getMargins();
  // The second corner of the margins box holds the right and top insets, not a point. Letter paper
  // with margins of 1 gives an area from (1, 1) to (7.5, 10).
  contentArea = prim::planar::Box(m.a, dimensions - m.b);
}

// A part step counts as a whole one. The group's 0.6 seconds at 20 frames per second make 12
// steps.
MovePages::MovePages(Document& document, double seconds, double framesPerSecond)
    : Animation(document, false, framesPerSecond), steps(prim::Ceil(seconds * framesPerSecond))
{
}

// Finds the destination by trial: the group takes the new focus for good, updateLayout computes
// the offset it leads to, and the old offset is put back so the pages start from where they were.
// A move begun during another one starts from the offset reached so far.
void MovePages::setup(prim::int64 focalPageIndex, prim::planar::Vector workspaceFocalFraction,
                      prim::planar::Vector pageFocalFraction)
{
  PageGroup* group = document.getPageGroup();
  if (group == nullptr)
    return;
  const prim::planar::IntVector before = group->workspaceOffset;
  start = prim::planar::Vector(double(before.x), double(before.y));
  group->focalPageIndex = focalPageIndex;
  group->workspaceFocalFraction = workspaceFocalFraction;
  group->pageFocalFraction = pageFocalFraction;
  // Fitting is left out, so the end offset follows from the focal point alone.
  group->updateLayout(false);
  end = prim::planar::Vector(double(group->workspaceOffset.x), double(group->workspaceOffset.y));
  group->workspaceOffset = before;
  group->arrangePages();
  counter = 0;
  restart();
}

bool MovePages::step()
{
  PageGroup* group = document.getPageGroup();
  // A move of zero steps also ends here, without touching the pages.
  if (group == nullptr || counter >= steps)
  {
    stopTimer();
    return false;
  }
  ++counter;
  prim::planar::Vector offset = end;
  // The last step takes the end offset itself, so rounding in the cosine cannot leave the pages
  // short of it.
  if (counter < steps)
  {
    const double pi = 3.14159265358979323846;
    // Shifting the cosine by pi makes t rise from 0 to 1, slowly at both ends: of 12 steps, step 3
    // gives about 0.15, step 6 gives 0.5 and step 9 about 0.85.
    const double t = (std::cos(double(counter) / double(steps) * pi + pi) + 1.0) / 2.0;
    offset = start + (end - start) * t;
  }
  else
    stopTimer();
  group->workspaceOffset = prim::planar::IntVector(offset);
  group->arrangePages();
  return true;
}

PageGroup::PageGroup(Document& document)
    : Event(document), pageMover(std::make_unique<MovePages>(document, 0.6, 20)),
      zoomFactor(document.getGlobals().actualSizeZoom)
{
}

PageGroup::~PageGroup()
{
  // The group owns its pages. Each is deleted and taken out of the list in turn, so the inherited
  // list holds no dangling pointer when the base destructors run.
  while (canvases.size() > 0)
  {
    delete canvases.fromEnd(0);
    canvases.removeAt(canvases.size() - 1);
  }
  pageMover.reset();
}

// Each step lowers index() by one: (2, after) is 3, (2, before) is 2, (1, before) is 1. At (0,
// before) nothing changes.
void PageGroup::moveBackward(FlowGap& gap)
{
  if (gap.after)
    gap.after = false;
  else if (gap.region > 0)
    --gap.region;
}

// Each step raises index() by one: (1, before), (1, after), (2, after) are 1, 2, 3. A step past
// the last region falls back to the place after it.
void PageGroup::moveForward(FlowGap& gap, prim::int64 n)
{
  if (!gap.after)
    gap.after = true;
  else if (++gap.region >= n)
    gap.region = n - 1;
}

bool PageGroup::moveCursor(const InputEvent& event, bool forward, bool extend)
{
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  if (document.isObjectMode())
    document.enterCursorMode();
  const prim::int64 n = flow != nullptr ? flow->getRegionCount() : 0;
  if (extend)
  {
    if (!document.isInUse())
      return false;
    // Only the cursor moves; the anchor stays, so the range can run either way. With both at index
    // 2, one step forward gives cursor 3 and anchor 2, which spans one region.
    forward ? moveForward(cursor, n) : moveBackward(cursor);
    if (flow != nullptr)
      flow->showSelection(cursor.index(), anchor.index(), 0);
    document.setSelectionRange(cursor.index(), anchor.index());
    document.markDirty();
    return true;
  }
  forward ? moveForward(cursor, n) : moveBackward(cursor);
  // The event's position serves only as the focal point; the cursor's place came from the step.
  collapseAtCursor(event.position);
  return true;
}

// The caller sets the cursor first, because the anchor is copied from it. A drag or shifted arrow
// that follows then selects from this place.
void PageGroup::collapseAtCursor(prim::planar::IntVector point)
{
  Document& document = getDocument();
  anchor = cursor;
  if (Flow* flow = document.getFlow())
    flow->placeCursor(cursor, false);
  document.restartCursorBlink();
  if (document.getSelectedFlowObject() != nullptr)
    document.selectFlowObject(nullptr);
  document.markDirty();
  focusAt(point);
}

bool PageGroup::respond(const InputEvent& event)
{
  Document& document = getDocument();
  Flow* flow = document.getFlow();
  // Arrow keys by their code alone; Shift is exactly the shift bit.
  const bool shift = event.modifiers == InputEvent::Shift;
  if (event.code == 0xF700 || event.code == 0xF702)
    return moveCursor(event, false, shift);
  if (event.code == 0xF701 || event.code == 0xF703)
    return moveCursor(event, true, shift);
  // A press beside the pages is not answered and leaves dragging as it is, so without a drag under
  // way the moves and the release after it pass through too.
  if (event.type == InputEvent::MouseDown && isOverPage(event.position))
  {
    dragging = true;
    if (document.isObjectMode())
      document.enterCursorMode();
    cursor = findNearestGap(event.position);
    collapseAtCursor(event.position);
    return true;
  }
  if (event.type == InputEvent::MouseDrag && dragging)
  {
    if (!document.isCursorMode() || !document.isInUse())
      return false;
    // During a drag only the cursor end follows the pointer. The focal point stays where the press
    // put it.
    cursor = findNearestGap(event.position);
    if (flow != nullptr)
      flow->showSelection(cursor.index(), anchor.index(), 0);
    document.setSelectionRange(cursor.index(), anchor.index());
    document.markDirty();
    return true;
  }
  if (event.type == InputEvent::MouseUp && dragging)
  {
    dragging = false;
    // After a real drag the selection stays as the last drag event left it. In an empty document
    // the pages are also fitted again and the arrow cursor returns.
    if (event.wasDragged)
    {
      if (document.isEmpty())
      {
        updateLayout(true);
        if (MouseCursorStack* cursors = document.getCursorStack())
          cursors->setCursor(1, -1);
      }
      return true;
    }
    // A release without movement was a plain click, so a range left from before is dropped.
    if (document.isCursorMode())
    {
      document.clearSelectionRange();
      document.markDirty();
    }
    document.restartCursorBlink();
    return true;
  }
  return false;
}

FlowGap PageGroup::findNearestGap(prim::planar::IntVector point)
{
  const Flow* flow = getDocument().getFlow();
  if (flow == nullptr || flow->getPageTableCount() == 0 || flow->getRegionCount() == 0)
    return {};
  prim::int64 i = findPageAt(point);
  // Off the pages, a drag goes on with the page it last touched, so the selection still follows
  // the pointer. Without a drag, a miss stores -1 and that page is forgotten.
  if (i == -1 && dragging && lastPointerPage != -1)
    i = lastPointerPage;
  lastPointerPage = i;
  // The remembered page may have been deleted since, which is why the index is checked against the
  // page count.
  if (i == -1 || i >= getPageCount() || getPage(i) == nullptr)
    return {};
  const prim::planar::Vector q = toPagePosition(*getPage(i), point);
  FlowGap best;
  double distance = std::numeric_limits<double>::max();
  const auto offer = [&](double d, prim::int64 r, bool after) {
    // Strictly less, so at equal distance the earlier offer stays and a lower region wins over a
    // later one.
    if (d < distance)
    {
      distance = d;
      best = FlowGap(r, after);
    }
  };
  const auto corner = [&](double x, double y) { return std::hypot(q.x - x, q.y - y); };
  for (prim::count r = 0; r < flow->getRegionCount(); ++r)
  {
    const FlowRegion* region = flow->getRegion(r);
    if (region->getPage() != i)
      continue;
    const prim::planar::Box box = region->getBox();
    const double left = box.Left(), right = box.Right(), bottom = box.Bottom(), top = box.Top();
    // The left and top edges stand for the place before a region, the right and bottom edges for
    // the place after it. For a box from (1, 8) to (7.5, 10) and the point (4, 8.5) the offers are
    // 3, 3.5, 1.5 and 0.5, so the place after the region wins by its bottom edge.
    if (bottom < q.y && q.y < top)
    {
      offer(std::fabs(q.x - left), r, false);
      offer(std::fabs(q.x - right), r, true);
    }
    if (left < q.x && q.x < right)
    {
      offer(std::fabs(q.y - top), r, false);
      offer(std::fabs(q.y - bottom), r, true);
    }
    // The corner tests include the edge lines that the strict tests above leave out, so a point
    // exactly level with an edge still gets an offer.
    if (q.x <= left && q.y >= top)
      offer(corner(left, top), r, false);
    if (q.x <= left && q.y <= bottom)
      offer(corner(left, bottom), r, false);
    if (q.x >= right && q.y >= top)
      offer(corner(right, top), r, true);
    if (q.x >= right && q.y <= bottom)
      offer(corner(right, bottom), r, true);
  }
  return best;
}

void PageGroup::paint(PageGraphics& graphics)
{
  const Content* content = getDocument().getContent();
  if (content == nullptr)
    return;
  prim::planar::IntBox bounds({0, 0}, {content->getWidth(), content->getHeight()});
  // In the window the Content is the whole workspace inside a scrolled view:
  // only the part the view shows (the paint's clip) is visible.
  const juce::Rectangle<int> clip = graphics.getGraphics().getClipBounds();
  // JUCE counts y down from the top, the workspace up from the bottom. In a Content 800 high, a
  // clip from 100 to 300 becomes 500 to 700.
  bounds = bounds.intersection(
      prim::planar::IntBox({clip.getX(), content->getHeight() - clip.getBottom()},
                           {clip.getRight(), content->getHeight() - clip.getY()}));
  std::vector<prim::planar::IntBox> visible;
  for (prim::count i = 0; i < canvases.size(); ++i)
  {
    const Page* page = getPage(i);
    // A canvas that is not a page gets an empty box, so the list keeps one entry per canvas and
    // the loops below skip it before they dereference getPage.
    prim::planar::IntBox area = page != nullptr ? bounds.intersection(page->getPixelBox()) : prim::planar::IntBox();
    if (!area.IsEmpty())
      area = {area.a - page->positionInWorkspace, area.b - page->positionInWorkspace};
    visible.push_back(area);
  }
  Globals& globals = getGlobals();
  // All backgrounds come before any page content, so one page's fill cannot cover what was painted
  // on another. The fill is limited to the visible part, while the outline takes the whole page.
  for (prim::count i = 0; i < canvases.size(); ++i)
  {
    if (visible[size_t(i)].IsEmpty())
      continue;
    const Page& page = *getPage(i);
    const prim::planar::IntBox& area = visible[size_t(i)];
    setGraphicsColour(graphics, globals.getColour("PageBackgroundColor"), 1.0);
    graphics.fillRect(area.a + page.positionInWorkspace, area.b - area.a);
    setGraphicsColour(graphics, globals.getColour("PageBorderColor"), 1.0);
    graphics.drawRect(page.positionInWorkspace, page.getPixelSize());
  }
  // The image list points into the resources, so it is rebuilt at each paint, before the first
  // painter receives the portfolio.
  collectImages();
  Flow* flow = getDocument().getFlow();
  for (prim::count i = 0; i < canvases.size(); ++i)
  {
    if (visible[size_t(i)].IsEmpty())
      continue;
    const Page& page = *getPage(i);
    const prim::planar::IntBox& area = visible[size_t(i)];
    lumo::painters::JUCE::Properties properties;
    properties.graphics = &graphics.getGraphics();
    properties.component = &graphics.getComponent();
    properties.pageIndex = i;
    properties.pageDimensions = page.dimensions;
    properties.visibleArea = visible[size_t(i)];
    properties.pageBox = page.getPixelBox();
    // The framework fills a path through an edge table as tall as the clip:
    // clipped to the whole Content, every glyph of a long document would
    // cost the height of all its pages.
    juce::Graphics& g = graphics.getGraphics();
    // The narrowed clip has to end before the annotations, which are painted under the full clip,
    // and before the next page, whose area this one would cut away.
    g.saveState();
    const prim::planar::IntVector corner = area.a + page.positionInWorkspace, extent = area.b - area.a;
    g.reduceClipRegion(int(corner.x), int(content->getHeight() - corner.y - extent.y), int(extent.x), int(extent.y));
    paintCanvas(*this, properties);
    g.restoreState();
    if (flow != nullptr)
      flow->paintAnnotations(graphics, i, properties.pageBox);
  }
}

void PageGroup::paintCanvas(lumo::Portfolio& portfolio, lumo::Painter::Properties& properties)
{
  ++paintedCanvases;
  // A new painter for each call keeps translations and other painter state from passing from one
  // page to the next.
  lumo::painters::JUCE painter;
  painter.Paint(portfolio, &properties);
}

prim::planar::Vector PageGroup::getPortraitPaperSize(prim::int32 code)
{
  // Letter is the starting value, so code 1 and unknown codes fall through to it. Code 4 is
  // converted from millimetres, about 8.27 by 11.69 inches.
  prim::planar::Vector size(8.5, 11);
  if (code == 2)
    size = {8.5, 14};
  else if (code == 3)
    size = {11, 17};
  else if (code == 4)
    size = {210 * 0.001 / 0.0254, 297 * 0.001 / 0.0254};
  return size;
}

prim::planar::Vector PageGroup::getPaperSize(prim::int32 code, bool portrait)
{
  const prim::planar::Vector size = getPortraitPaperSize(code);
  const double small = std::min(size.x, size.y), large = std::max(size.x, size.y);
  return portrait ? prim::planar::Vector(small, large) : prim::planar::Vector(large, small);
}

// Zoom is left out, so pixels divided by this size give a zoom factor. A4 at 110 pixels per inch
// gives 909 by 1286.
prim::planar::IntVector PageGroup::getPaperPixelSize() const
{
  const prim::planar::Vector paper = getPaperSize(pageSize, portrait);
  const double ppi = getGlobals().pixelsPerInch;
  return {prim::Truncate(paper.x * ppi), prim::Truncate(paper.y * ppi)};
}

Page* PageGroup::getPage(prim::count index) const
{
  return dynamic_cast<Page*>(canvases[index]);
}

// An unchanged count does nothing, not even a layout. A count of 0 deletes every page, but
// updateLayout then calls back with 1, so the group ends up with one page.
void PageGroup::setPageCount(prim::count n)
{
  if (n < 0)
    n = 0;
  const prim::count count = canvases.size();
  if (n == count)
    return;
  if (n > count)
  {
    const prim::planar::Vector paper = getPaperSize(pageSize, portrait);
    for (prim::count i = count; i < n; ++i)
      canvases.append(new Page(getDocument(), paper));
  }
  else
    for (prim::count i = n; i < count; ++i)
    {
      delete canvases.fromEnd(0);
      canvases.removeAt(canvases.size() - 1);
    }
  if (canvases.size() > 0)
  {
    // New pages start with the paper's size and an empty content area. This gives them the first
    // page's size, which can differ from the paper, and fills in the area.
    const prim::planar::Vector first = canvases[0]->dimensions;
    for (prim::count i = 0; i < canvases.size(); ++i)
      if (Page* page = getPage(i))
      {
        page->dimensions = first;
        page->applyPageGroupGeometry(*this);
      }
  }
  updateLayout(true);
}

void PageGroup::relayoutFlow(bool clearAnnotations)
{
  Document& document = getDocument();
  if (Flow* flow = document.getFlow())
  {
    if (clearAnnotations)
      flow->clearAnnotations();
    // The pages must have their new content areas by now, because the flow lays its regions into
    // them.
    flow->layout();
  }
  document.refresh(false);
}

void PageGroup::setPageSize(prim::int32 code)
{
  if (code == pageSize)
    return;
  pageSize = code;
  if (canvases.size() > 0)
  {
    // The paper is read in the current orientation: code 3 in landscape gives 17 by 11.
    const prim::planar::Vector paper = getPaperSize(code, portrait);
    for (prim::count i = 0; i < canvases.size(); ++i)
      if (Page* page = getPage(i))
      {
        page->dimensions = paper;
        page->applyPageGroupGeometry(*this);
      }
  }
  updateLayout(true);
  relayoutFlow(true);
}

void PageGroup::setPortrait(bool newPortrait)
{
  if (newPortrait == portrait)
    return;
  portrait = newPortrait;
  for (prim::count i = 0; i < canvases.size(); ++i)
    if (Page* page = getPage(i))
    {
      // Works from each page's own sides rather than the paper code, so a page of another size is
      // turned and not replaced.
      const prim::planar::Vector d = page->dimensions;
      const double small = std::min(d.x, d.y), large = std::max(d.x, d.y);
      page->dimensions = portrait ? prim::planar::Vector(small, large) : prim::planar::Vector(large, small);
      page->applyPageGroupGeometry(*this);
    }
  updateLayout(true);
  relayoutFlow(true);
}

void PageGroup::setMargins(double a, double b, double c, double d)
{
  // The parameters run left, right, bottom, top, but the box takes corner by corner: left and
  // bottom first, then right and top.
  margins = prim::planar::Box(a, c, b, d);
  for (prim::count i = 0; i < canvases.size(); ++i)
    if (Page* page = getPage(i))
      page->applyPageGroupGeometry(*this);
  updateLayout(true);
  relayoutFlow(true);
}

void PageGroup::setLayout(prim::int64 code)
{
  if (code == layout)
    return;
  layout = code;
  updateLayout(true);
  // Moving the pages about changes neither their sizes nor their content areas, so the annotations
  // are kept.
  relayoutFlow(false);
}

void PageGroup::setZoomFactor(float z)
{
  if (double(z) == zoomFactor)
    return;
  // Only the ends of the table are read, so it has to run from the smallest factor to the largest.
  const juce::Array<float>& table = getGlobals().zoomFactors;
  const double low = table.isEmpty() ? 0.0 : double(table.getFirst());
  const double high = table.isEmpty() ? 0.0 : double(table.getLast());
  double zoom = double(z);
  // The negated test also catches a value that is not a number, which becomes the lowest zoom.
  if (!(zoom >= low))
    zoom = low;
  if (!(zoom <= high))
    zoom = high;
  zoomFactor = zoom;
  updateLayout(true);
  // The flow is laid out in inches, which zoom does not change, so a refresh is enough.
  getDocument().refresh(false);
}

void PageGroup::zoomToWidth(prim::int32 width)
{
  // With Letter paper 935 pixels wide, a width of 1870 asks for zoom 2, which setZoomFactor still
  // holds inside its table.
  setZoomFactor(float(double(width) / double(getPaperPixelSize().x)));
}

void PageGroup::zoomToFit(prim::int32 width, prim::int32 height)
{
  const prim::planar::IntVector paper = getPaperPixelSize();
  // At full width the paper would be width * paper.y / paper.x high; when the given height is
  // less, the height decides. Letter paper in 935 by 605 would need 1210, so the zoom becomes 605
  // / 1210 = 0.5.
  if (prim::int64(height) < (prim::int64(width) * paper.y) / paper.x)
    setZoomFactor(float(double(height) / double(paper.y)));
  else
    setZoomFactor(float(double(width) / double(paper.x)));
}

prim::planar::Vector PageGroup::toPagePosition(const Page& page, prim::planar::IntVector point) const
{
  const prim::planar::IntVector size = page.getPixelSize();
  if (size.x == 0)
    return {};
  // One scale from the truncated pixel width serves both axes, and toPixelPosition uses its
  // inverse. On a Letter page 935 pixels wide, a point 550 right of and 1100 above the corner is
  // at (5, 10) inches.
  const double scale = page.dimensions.x / double(size.x);
  return prim::planar::Vector((double(point.x) - double(page.positionInWorkspace.x)) * scale,
                              (double(point.y) - double(page.positionInWorkspace.y)) * scale);
}

prim::planar::IntVector PageGroup::toPixelPosition(const Page& page, prim::planar::Vector point) const
{
  const double width = page.dimensions.x;
  if (width == 0)
    return {};
  const double scale = double(page.getPixelSize().x) / width;
  // Truncation drops the part pixel, so a point taken to pixels and back can shift by up to a
  // pixel.
  return {addClamped(prim::Truncate(point.x * scale), page.positionInWorkspace.x),
          addClamped(prim::Truncate(point.y * scale), page.positionInWorkspace.y)};
}

prim::int64 PageGroup::findPageAt(prim::planar::IntVector point) const
{
  for (prim::count i = 0; i < canvases.size(); ++i)
    if (const Page* page = getPage(i); page != nullptr && page->getPixelBox().contains(point))
      return i;
  return -1;
}

prim::planar::IntVector PageGroup::getContentSize() const
{
  const Content* content = getDocument().getContent();
  return content != nullptr ? prim::planar::IntVector(content->getWidth(), content->getHeight())
                            : prim::planar::IntVector();
}

void PageGroup::focusAt(prim::planar::IntVector point)
{
  const prim::int64 i = findPageAt(point);
  if (i == -1)
    return;
  // The spot is stored twice, as a fraction of the Content and as a fraction of the page, so
  // updateLayout can bring the two together at other sizes. Nothing moves here. The point (400,
  // 300) in a Content of 800 by 600 is stored as (0.5, 0.5).
  focalPageIndex = i;
  // An axis of no extent keeps its old fraction: there is no place on it.
  const prim::planar::IntVector size = getContentSize();
  if (size.x != 0)
    workspaceFocalFraction.x = double(point.x) / double(size.x);
  if (size.y != 0)
    workspaceFocalFraction.y = double(point.y) / double(size.y);
  const prim::planar::IntBox box = getPage(i)->getPixelBox();
  if (box.Width() != 0)
    pageFocalFraction.x = double(point.x - box.a.x) / double(absolute(box.Width()));
  if (box.Height() != 0)
    pageFocalFraction.y = double(point.y - box.a.y) / double(absolute(box.Height()));
}

void PageGroup::arrangePages()
{
  const prim::count count = canvases.size();
  if (count == 0)
    return;
  const prim::int64 gap = getGlobals().pageGap;
  // The pen walks in layout coordinates from (0, 0), and the workspace offset is added only when a
  // page is placed. A layout code other than 1, 2 or 3 leaves the positions as they were.
  prim::planar::IntVector pen;
  const auto place = [&](Page& page) { page.positionInWorkspace = pen + workspaceOffset; };
  if (layout == 1)
  {
    const prim::int64 firstHeight = getPage(0) != nullptr ? getPage(0)->getPixelSize().y : 0;
    for (prim::count i = 0; i < count; ++i)
      if (Page* page = getPage(i))
      {
        const prim::planar::IntVector size = page->getPixelSize();
        place(*page);
        pen.x += size.x + gap;
        // Centres the page on the first page's height: beside a first page of 1210, one of 1000 is
        // raised by 105.
        page->positionInWorkspace.y += (firstHeight - size.y) / 2;
      }
  }
  else if (layout == 2)
  {
    prim::int64 rowHeight = 0, previousHeight = 0;
    for (prim::count i = 0; i < count; ++i)
      if (Page* page = getPage(i))
      {
        const prim::planar::IntVector size = page->getPixelSize();
        place(*page);
        rowHeight = std::max(rowHeight, size.y);
        // An odd index closes a row: the page is centred on its left neighbour's height, then the
        // pen returns to the left and drops by the taller page plus the gap.
        if (i % 2 == 1)
        {
          page->positionInWorkspace.y += (previousHeight - size.y) / 2;
          pen.x = 0;
          pen.y -= rowHeight + gap;
          rowHeight = 0;
        }
        else
          pen.x += size.x + gap;
        previousHeight = size.y;
      }
  }
  else if (layout == 3)
  {
    for (prim::count i = 0; i < count; ++i)
      if (Page* page = getPage(i))
      {
        // A position is the bottom-left corner, so the pen drops before the page is placed. With
        // pages 1210 high and a gap of 10, the bottoms stand at -1220 and -2440 before the offset.
        pen.y -= page->getPixelSize().y + gap;
        place(*page);
      }
  }
  getDocument().markDirty();
}

void PageGroup::updateLayout(bool fit)
{
  // The target below is read from page positions, so the old offset must be out of them first or
  // it would be counted in the new one.
  workspaceOffset = {};
  arrangePages();
  if (canvases.size() == 0)
    setPageCount(1);
  // Pages may have been deleted since the focus was set, so the index is pulled back into the
  // list.
  if (focalPageIndex >= canvases.size())
    focalPageIndex = canvases.size() - 1;
  if (focalPageIndex < 0)
    focalPageIndex = 0;
  const Page* page = getPage(focalPageIndex);
  if (page == nullptr)
    return;
  const prim::planar::IntVector size = page->getPixelSize();
  // With a Letter page's corner at (0, -1220), the page fraction (0, 1) gives the target (0, -10),
  // its top-left corner. A Content of 800 by 600 with the fraction (0.5, 0.5) gives the screen
  // point (400, 300), so the offset becomes (400, 310).
  const prim::planar::IntVector target =
      page->positionInWorkspace +
      prim::planar::IntVector(nearest(double(size.x) * pageFocalFraction.x), nearest(double(size.y) * pageFocalFraction.y));
  const prim::planar::IntVector content = getContentSize();
  const prim::planar::IntVector screen(nearest(workspaceFocalFraction.x * double(content.x)),
                                       nearest(workspaceFocalFraction.y * double(content.y)));
  workspaceOffset = screen - target;
  arrangePages();
  if (fit)
    fitWorkspace(true);
}

void PageGroup::fitWorkspace(bool centre)
{
  const prim::planar::IntBox bounds = getWorkspaceBounds();
  if (bounds.IsEmpty())
    return;
  const prim::planar::IntVector size = getContentSize();
  // low and high are the free space at the two ends of an axis, negative where the workspace
  // reaches past the Content.
  const auto slide = [centre](prim::int64 low, prim::int64 high) -> prim::int64 {
    // There is room to spare, so it is shared out: low 400 and high -135 give a slide of -135 -
    // 132 = -267, which leaves 133 and 132.
    if (centre && low + high > 0)
      return high - (low + high) / 2;
    // One end is uncovered while the other overflows. The slide stops at whichever runs out first:
    // low -500 and high 100 give +100, leaving -400 and 0.
    if ((low < 0) != (high < 0))
      return std::min(absolute(low), absolute(high)) * (low < 0 ? 1 : -1);
    return 0;
  };
  // The slide is added to the offset, because the bounds were measured with that offset already in
  // the positions.
  workspaceOffset.x += slide(bounds.Left(), size.x - bounds.Right());
  workspaceOffset.y += slide(bounds.Bottom(), size.y - bounds.Top());
  arrangePages();
}

prim::planar::IntBox PageGroup::getWorkspaceBounds() const
{
  prim::planar::IntBox bounds;
  for (prim::count i = 0; i < canvases.size(); ++i)
    if (const Page* page = getPage(i))
      bounds = bounds.unionWith(page->getPixelBox());
  // The margin counts as part of the workspace, so fitWorkspace keeps this border around the pages
  // when it centres or slides them.
  return bounds.grow(getGlobals().workspaceMargin);
}

void PageGroup::collectImages()
{
  std::vector<ImageResource*> resources;
  if (const ResourceManager* manager = getDocument().getResourceManager())
    for (prim::int64 i = 0; i < manager->getNumResources(); ++i)
      if (auto* image = dynamic_cast<ImageResource*>(manager->getResource(i)))
        resources.push_back(image);
  collectImages(resources);
}

void PageGroup::collectImages(const std::vector<ImageResource*>& resources)
{
  // Each resource adds two entries, so without null resources number k stands at 2k and 2k + 1.
  // The entries are addresses inside the resources, which must outlive the use of the list.
  images.Clear();
  for (ImageResource* resource : resources)
    if (resource != nullptr)
    {
      images.Add() = &resource->screenImage;
      images.Add() = &resource->pdfImage;
    }
}
