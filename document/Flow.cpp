#include "document/Flow.h"

#include "document/Annotation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/MediaServices.h"
#include "document/Page.h"
#include "services/Globals.h"
#include "services/PageGraphics.h"
#include "document/ShellServices.h"
#include "primitives/Shapes.h"
#include "primitives/String.h"

#include <cmath>
#include <utility>
#include <vector>

Flow::Flow(Document& document) : Event(document) {}

Flow::~Flow()
{
  clear();
}

void Flow::paint(PageGraphics&) {}

FlowObject* Flow::getObject(prim::count index) const
{
  return index >= 0 && index < objects.size() ? objects[index] : nullptr;
}

prim::count Flow::getObjectIndex(const FlowObject* object) const
{
  for (prim::count i = 0; i < objects.size(); ++i)
    if (objects[i] == object)
      return i;
  return -1;
}

void Flow::addObject(FlowObject* object)
{
  objects.append(object);
  layout();
  getDocument().setChanged();
}

namespace
{
// An object coming in at the index, in front of the selected object, moves
// that one on by one: the selection stays with it (an undone deletion put
// back before the object selected since).
void keepSelectionAbove(Document& document, prim::int64 index, prim::count objectCount)
{
  const prim::int64 selected = document.getSelectedIndex();
  if (selected >= index && selected < objectCount)
    document.enterObjectMode(selected + 1);
}
} // namespace

FlowObject* Flow::takeObject(prim::int64 index)
{
  if (index < 0 || index >= objects.size())
    return nullptr;
  FlowObject* object = objects[index];
  // The selected object leaving the flow (an insert or a paste undone, a
  // deletion redone) takes the selection with it: the keys would otherwise go
  // to whatever object moved to its index, and its editor would edit that.
  Document& document = getDocument();
  const prim::int64 selected = document.getSelectedIndex();
  if (selected == index)
  {
    document.enterCursorMode();
    // Its side-panel editor goes too: left on show it would stand greyed
    // for an object that is no longer there.
    if (WindowHost* window = document.getWindow())
      window->showEditor(0);
  }
  // Its in-place editor goes with it (a score's theory-line editor): left on
  // the page it would edit an object that the undo history may delete.
  object->hideEditor();
  objects.removeAt(index);
  if (selected > index && document.getSelectedIndex() == selected)
    document.enterObjectMode(selected - 1);
  if (MediaServices* media = document.getGlobals().media)
    media->objectRemoved(document, *object);
  return object;
}

void Flow::putObject(prim::int64 index, FlowObject* object)
{
  if (object == nullptr)
    return;
  index = juce::jlimit<prim::int64>(0, objects.size(), index);
  keepSelectionAbove(getDocument(), index, objects.size());
  prim::List<FlowObject*> reordered;
  for (prim::count i = 0; i < objects.size(); ++i)
  {
    if (i == index)
      reordered.append(object);
    reordered.append(objects[i]);
  }
  if (index >= objects.size())
    reordered.append(object);
  objects = std::move(reordered);
}

prim::int64 Flow::getObjectIndexForCursor(const FlowGap& cursor) const
{
  const prim::int64 a = cursor.index();
  if (a == regionSequence.n())
    return objects.size();
  if (a < 0 || a > regionSequence.n())
    return -1;
  return regionOwners[a];
}

prim::int64 Flow::insertObject(const FlowGap& cursor, FlowObject* object)
{
  const prim::int64 index = getObjectIndexForCursor(cursor);
  if (index < 0)
  {
    prim::console << "Warning: ObjectIndex < 0\n";
    return index;
  }
  keepSelectionAbove(getDocument(), index, objects.size());
  prim::List<FlowObject*> reordered;
  for (prim::count i = 0; i < objects.size(); ++i)
  {
    if (i == index)
      reordered.append(object);
    reordered.append(objects[i]);
  }
  if (index >= objects.size())
    reordered.append(object);
  objects = std::move(reordered);
  layout();
  return index;
}

void Flow::clear()
{
  pages.Clear();
  regionSequence.Clear();
  regionOwners.Clear();
  pageFirstRegion.Clear();
  while (objects.size() > 0)
  {
    delete objects[0];
    objects.removeAt(0);
  }
  clearAnnotations();
}

namespace
{
// A layout that leaves fewer regions than the last one (a score reflowed into
// fewer systems on a wider page, a smaller staff) must not leave the cursor
// past the end of the flow: every insertion there, typing included, failed
// with "ObjectIndex < 0" and dropped what it carried. Such a cursor, and
// such an anchor, go to the end of the flow.
void keepCursorOnAGap(PageGroup& group, prim::count regionCount)
{
  const FlowGap end = regionCount > 0 ? FlowGap(regionCount - 1, true) : FlowGap();
  if (group.cursor.index() > regionCount)
    group.cursor = end;
  if (group.anchor.index() > regionCount)
    group.anchor = end;
}
} // namespace

void Flow::layout()
{
  pages.Clear();
  regionSequence.Clear();
  regionOwners.Clear();
  pageFirstRegion.Clear();
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  if (objects.size() == 0 || group == nullptr)
    return;

  // Pages past the group's count all take the first page's size and the
  // group's margins; the group makes them once the pass knows how many it
  // needs, instead of arranging its workspace again for every new page.
  const prim::count pageCount = group->getPageCount();
  const Page* firstPage = pageCount > 0 ? group->getPage(0) : nullptr;
  const prim::planar::Vector newPageSize =
      firstPage != nullptr ? firstPage->dimensions
                           : PageGroup::getPaperSize(group->getPageSize(), group->isPortrait());
  const prim::planar::Box& margins = group->getMargins();
  const prim::planar::Box newPageContent(margins.a, newPageSize - margins.b);

  prim::int64 k = -1;
  prim::planar::Box box;
  prim::planar::Vector pen, line, space;

  const auto newLine = [&]() {
    pen.x = box.a.x;
    pen.y -= line.y;
    line = prim::planar::Vector(space.x, 0);
    pages[k].Add();
  };
  const auto newPage = [&]() {
    ++k;
    const Page* page = k < pageCount ? group->getPage(k) : nullptr;
    box = page != nullptr ? page->contentArea : newPageContent;
    pen = prim::planar::Vector(box.a.x, box.b.y);
    space = prim::planar::Vector(ceilToLayoutGrid(box.b.x - box.a.x), ceilToLayoutGrid(box.b.y - box.a.y));
    line = prim::planar::Vector(space.x, 0);
    pages.Add().Add();
    pageFirstRegion.Add() = regionSequence.n();
  };

  for (prim::count i = 0; i < objects.size(); ++i)
  {
    FlowObject* object = objects[i];
    object->deleteRegions();
    // A page break ends a page that content has filled exactly (a picture
    // shrunk to the space left) where it stands, with no height: starting
    // a new page for it left that page blank and put what follows on the
    // page after. A page break right after another one still makes a blank
    // page, as asked.
    const bool endsFullPage = space.y == 0 && k >= 0 && dynamic_cast<FlowPageBreak*>(object) != nullptr &&
                              dynamic_cast<FlowPageBreak*>(objects[i - 1]) == nullptr;
    if (space.y == 0 && !endsFullPage)
      newPage();
    object->makeRegions(line, space);
    for (prim::count j = 0; j < object->regions.size(); ++j)
    {
      FlowRegion* region = object->regions[j];
      const double w = region->getSize().x, h = region->getSize().y;
      // Comparisons with NaN are false: such a region goes to a new page.
      if (line.x >= w && line.y + space.y >= h && !region->continuesObject)
      {
      }
      else if ((line.x < w || region->continuesObject) && space.y >= h)
        newLine();
      else if (pages[k].n() > 1 || pages[k][0].n() > 0)
        newPage();
      // A region taller than a whole page stays on the empty page it would
      // leave: on the next one it would not fit either, and this page
      // would stay blank.
      region->setPage(k);
      region->setPosition(prim::planar::Vector(pen.x, pen.y - h));
      pages[k].fromEnd(0).Add() = region;
      regionSequence.Add() = region;
      regionOwners.Add() = i;
      const double g = prim::Max(h - line.y, 0.0);
      line.x -= w;
      pen.x += w;
      space.y -= g;
      line.y += g;
    }
  }

  if (k + 1 != group->getPageCount())
    group->setPageCount(k + 1);
  keepCursorOnAGap(*group, regionSequence.n());
  document.markDirty();
}

double Flow::getFullPageHeight() const
{
  const PageGroup* group = getDocument().getPageGroup();
  if (group == nullptr)
    return 0;
  const Page* firstPage = group->getPageCount() > 0 ? group->getPage(0) : nullptr;
  if (firstPage != nullptr)
    return ceilToLayoutGrid(firstPage->contentArea.Height());
  const prim::planar::Vector paper = PageGroup::getPaperSize(group->getPageSize(), group->isPortrait());
  const prim::planar::Box& margins = group->getMargins();
  return ceilToLayoutGrid(prim::planar::Box(margins.a, paper - margins.b).Height());
}

FlowObject* Flow::getObjectOfRegion(const FlowRegion* region) const
{
  for (prim::count i = 0; i < objects.size(); ++i)
    if (objects[i]->getRegionIndex(region) >= 0)
      return objects[i];
  return nullptr;
}

prim::int64 Flow::getRegionIndex(const FlowRegion* region) const
{
  for (prim::count i = 0; i < regionSequence.n(); ++i)
    if (regionSequence[i] == region)
      return i;
  return -1;
}

prim::int64 Flow::getFirstRegionIndex(const FlowObject* object) const
{
  if (object == nullptr || object->regions.size() == 0)
    return -1;
  return getRegionIndex(object->regions[0]);
}

prim::int64 Flow::getLastRegionIndex(const FlowObject* object) const
{
  if (object == nullptr || object->regions.size() == 0)
    return -1;
  return getRegionIndex(object->regions.fromEnd(0));
}

FlowRegion* Flow::getRegion(prim::int64 index) const
{
  return index >= 0 && index < regionSequence.n() ? regionSequence[index] : nullptr;
}

prim::count Flow::getLineCount(prim::count page) const
{
  return page >= 0 && page < pages.n() ? pages[page].n() : 0;
}

const Flow::Line* Flow::getLine(prim::count page, prim::count line) const
{
  if (line < 0 || line >= getLineCount(page))
    return nullptr;
  return &pages[page][line];
}

const Flow::Line* Flow::findLine(const FlowRegion* region, prim::int64& page, prim::int64& line,
                                 prim::int64& position) const
{
  for (prim::count p = 0; p < pages.n(); ++p)
    for (prim::count l = 0; l < pages[p].n(); ++l)
    {
      const Line& regions = pages[p][l];
      for (prim::count r = 0; r < regions.n(); ++r)
        if (regions[r] == region)
        {
          page = p;
          line = l;
          position = r;
          return &regions;
        }
    }
  prim::console << "Warning: region not found\n";
  page = line = position = -1;
  return nullptr;
}

double Flow::getLineBottom(const Line& line)
{
  if (line.n() == 0)
    return 0;
  double bottom = line[0]->getPosition().y;
  for (prim::count i = 1; i < line.n(); ++i)
    bottom = prim::Min(line[i]->getPosition().y, bottom);
  return bottom;
}

double Flow::getLineTop(const Line& line)
{
  double top = 0;
  for (prim::count i = 0; i < line.n(); ++i)
    top = prim::Max(line[i]->getPosition().y + line[i]->getSize().y, top);
  return top;
}

bool Flow::respond(const InputEvent& event)
{
  if (objects.size() == 0 || regionSequence.n() == 0)
    return false;
  if (event.type == InputEvent::Character || event.type == InputEvent::Key)
  {
    Document& document = getDocument();
    const prim::int64 selected = document.getSelectedIndex();
    if (document.isObjectMode() && selected >= 0 && selected < objects.size())
    {
      InputEvent copy = event;
      return objects[selected]->respond(copy);
    }
    return false;
  }
  return respondToMouse(event);
}

bool Flow::respondToMouse(const InputEvent& event)
{
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  if (group == nullptr)
    return false;
  // A release ends the grab wherever it lands: one let go beside the pages
  // would otherwise hand every later press to the object pressed before.
  if (event.type == InputEvent::MouseUp)
    grabbedRegion = -1;
  const prim::int64 k = group->findPageAt(event.position);
  if (k == -1)
    return false;
  if (event.type == InputEvent::MouseDrag && !document.isObjectMode())
    return false;
  const Page* page = group->getPage(k);
  if (page == nullptr || k >= pages.n())
    return false;
  const prim::planar::Vector point = group->toPagePosition(*page, event.position);

  prim::int64 index = pageFirstRegion[k];
  const prim::Array<Line>& lines = pages[k];
  for (prim::count l = 0; l < lines.n(); ++l)
    for (prim::count r = 0; r < lines[l].n(); ++r, ++index)
    {
      FlowRegion* region = lines[l][r];
      prim::planar::Box hitBox = region->getBox();
      hitBox.Dilate(-prim::Min(0.01, prim::Min(hitBox.Width() / 4, hitBox.Height() / 4)));
      const bool target = grabbedRegion == index || (grabbedRegion == -1 && hitBox.contains(point));
      if (target)
      {
        InputEvent copy = event;
        copy.localPosition = point - region->getPosition();
        copy.region = region;
        if (event.type == InputEvent::MouseDown)
          grabbedRegion = index;
        const prim::int64 objectIndex = getObjectIndexForCursor(FlowGap(index, false));
        if (objectIndex < 0 || objectIndex >= objects.size())
        {
          prim::console << "Warning: ObjectIndex out of range.\n";
          return false;
        }
        return objects[objectIndex]->respond(copy);
      }
      if (event.type != InputEvent::MouseDown)
        continue;
      FlowObject* owner = getObject(regionOwners[index]);
      if (owner == nullptr || owner->regions.size() == 0 || owner->regions[0] != region ||
          owner->attachments.n() == 0 || !owner->getAttachmentIconBox().contains(point))
        continue;
      const prim::int64 icon = owner->getAttachmentIconIndex(point);
      if (icon >= 0)
        document.OpenAttachment(owner->attachments[icon]);
      return true;
    }
  return false;
}

void Flow::clearAnnotations()
{
  while (annotations.size() > 0)
  {
    delete annotations.fromEnd(0);
    annotations.removeAt(annotations.size() - 1);
  }
}

void Flow::removeBlinkingCursors()
{
  for (prim::count i = annotations.size() - 1; i >= 0; --i)
    if (dynamic_cast<BlinkingCursor*>(annotations[i]) != nullptr)
    {
      delete annotations[i];
      annotations.removeAt(i);
    }
}

void Flow::removeTextLassos()
{
  for (prim::count i = annotations.size() - 1; i >= 0; --i)
    if (dynamic_cast<TextLasso*>(annotations[i]) != nullptr)
    {
      delete annotations[i];
      annotations.removeAt(i);
    }
}

void Flow::placeCursorInRegion(const FlowRegion* region, prim::planar::Vector localPoint, bool scroll, double height)
{
  if (region == nullptr)
    return;
  removeBlinkingCursors();
  const prim::planar::Vector bottom = region->getPosition() + localPoint;
  BlinkingCursor* caret =
      new BlinkingCursor(getDocument(), region->getPage(), bottom, bottom + prim::planar::Vector(0, height));
  annotations.append(caret);
  if (scroll)
    scrollToCursor(*caret);
}

void Flow::setTextLasso(const FlowRegion* region, const prim::planar::Box& outer, const prim::planar::Box& inner)
{
  if (region == nullptr)
    return;
  removeTextLassos();
  addTextLasso(region, outer, inner);
}

void Flow::addTextLasso(const FlowRegion* region, const prim::planar::Box& outer, const prim::planar::Box& inner)
{
  if (region == nullptr)
    return;
  TextLasso* lasso = new TextLasso(getDocument(), region->getPage());
  lasso->outer = outer;
  lasso->inner = inner;
  annotations.append(lasso);
}

bool Flow::showsBlinkingCursor() const
{
  for (prim::count i = 0; i < annotations.size(); ++i)
    if (dynamic_cast<BlinkingCursor*>(annotations[i]) != nullptr)
      return true;
  return false;
}

Annotation* Flow::getAnnotation(prim::count index) const
{
  return index >= 0 && index < annotations.size() ? annotations[index] : nullptr;
}

void Flow::placeCursor(const FlowGap& cursor, bool scroll)
{
  clearAnnotations();
  Document& document = getDocument();
  if (document.isStudentRole())
    return;
  PageGroup* group = document.getPageGroup();
  const Page* firstPage = group != nullptr && group->getPageCount() > 0 ? group->getPage(0) : nullptr;
  BlinkingCursor* line = nullptr;
  if (regionSequence.n() == 0)
  {
    // The content box's top-left corner, reaching 0.2 inch down.
    const prim::planar::Vector top =
        firstPage != nullptr ? prim::planar::Vector(firstPage->contentArea.a.x, firstPage->contentArea.b.y)
                             : prim::planar::Vector();
    line = new BlinkingCursor(document, 0, top - prim::planar::Vector(0, 0.2), top);
  }
  else
  {
    prim::int64 index = cursor.region;
    bool after = cursor.after;
    if (index == regionSequence.n())
    {
      index = regionSequence.n() - 1;
      after = true;
    }
    const FlowRegion* region = getRegion(index);
    if (region == nullptr)
      return;
    const prim::planar::Vector p = region->getPosition(), size = region->getSize();
    prim::planar::Vector bottom = p, top = p + prim::planar::Vector(0, size.y);
    if (after)
    {
      bottom.x += size.x;
      top.x += size.x;
    }
    const prim::int64 pageIndex = region->getPage();
    const Page* page = group != nullptr && pageIndex >= 0 && pageIndex < group->getPageCount()
                           ? group->getPage(pageIndex)
                           : nullptr;
    if (page != nullptr && bottom.x > page->contentArea.b.x - 0.5)
    {
      bottom = p;
      top = prim::planar::Vector(page->contentArea.b.x, p.y);
    }
    line = new BlinkingCursor(document, pageIndex, bottom, top);
  }
  annotations.append(line);
  if (scroll)
    scrollToCursor(*line);
}

void Flow::scrollToCursor(const BlinkingCursor& cursor)
{
  PageGroup* group = getDocument().getPageGroup();
  if (group == nullptr || group->getPageCount() == 0)
    return;
  const prim::planar::Vector size = group->getPage(0)->dimensions;
  group->workspaceFocalFraction = prim::planar::Vector(0.5, 0.5);
  group->pageFocalFraction = prim::planar::Vector(cursor.bottom.x / size.x, cursor.bottom.y / size.y);
  group->focalPageIndex = cursor.page;
  group->updateLayout(true);
  Document& document = getDocument();
  document.refresh(false);

  // In the window the Content is the whole workspace inside a scrolled view,
  // so the focus above places the pages in the Content and leaves the view
  // where it was: a caret below the view (after the window grew and zoomed
  // the pages, or after a scroll) took the typing out of sight. A caret the
  // view does not show is brought to its middle; one it shows stays put, so
  // the view does not jump at every key.
  WindowHost* window = document.getWindow();
  juce::Viewport* view = window != nullptr ? window->getViewport() : nullptr;
  const Content* content = document.getContent();
  const Page* page = group->getPage(cursor.page);
  if (view == nullptr || content == nullptr || page == nullptr || view->getViewedComponent() != content)
    return;
  const prim::planar::IntVector low = group->toPixelPosition(*page, cursor.bottom);
  const prim::planar::IntVector high = group->toPixelPosition(*page, cursor.top);
  // Workspace pixels count upwards from the Content's bottom edge.
  const int flip = content->getHeight() - 1;
  const juce::Rectangle<int> caret = juce::Rectangle<int>::leftTopRightBottom(
      int(std::min(low.x, high.x)), flip - int(std::max(low.y, high.y)), int(std::max(low.x, high.x)) + 1,
      flip - int(std::min(low.y, high.y)) + 1);
  const juce::Rectangle<int> shown = view->getViewArea();
  if (shown.contains(caret))
    return;
  // Each direction moves only when the caret is out of view along it.
  const bool across = caret.getX() >= shown.getX() && caret.getRight() <= shown.getRight();
  const bool along = caret.getY() >= shown.getY() && caret.getBottom() <= shown.getBottom();
  view->setViewPosition(across ? shown.getX() : caret.getCentreX() - shown.getWidth() / 2,
                        along ? shown.getY() : caret.getBottom() - shown.getHeight() / 2);
}

void Flow::showSelection(prim::int64 start, prim::int64 end, prim::int32 kind)
{
  clearAnnotations();
  if (start == end)
    return;
  if (start > end)
    std::swap(start, end);
  const prim::int64 last = end - 1;
  if (start < 0 || last >= regionSequence.n())
    return;
  const FlowRegion* a = regionSequence[start];
  const FlowRegion* z = regionSequence[last];
  prim::int64 pageA = 0, lineA = 0, positionA = 0, pageZ = 0, lineZ = 0, positionZ = 0;
  const Line* first = findLine(a, pageA, lineA, positionA);
  const Line* final = findLine(z, pageZ, lineZ, positionZ);
  PageGroup* group = getDocument().getPageGroup();
  if (first == nullptr || final == nullptr || group == nullptr)
    return;
  const auto contentOf = [&](prim::int64 page) {
    const Page* sheet = page < group->getPageCount() ? group->getPage(page) : nullptr;
    return sheet != nullptr ? sheet->contentArea : prim::planar::Box(0, 0, 0, 0);
  };
  const auto add = [&](prim::int64 page, prim::planar::Box outer, prim::planar::Box inner) {
    auto* lasso = new SelectionLasso(getDocument(), page, kind);
    lasso->outer = outer;
    lasso->inner = inner;
    annotations.append(lasso);
  };
  const double aX = a->getPosition().x, zRight = z->getPosition().x + z->getSize().x;
  const double aBottom = getLineBottom(*first), aTop = getLineTop(*first);
  const double zBottom = getLineBottom(*final), zTop = getLineTop(*final);
  if (pageA == pageZ)
  {
    const prim::planar::Box content = contentOf(pageA);
    const double left = content.a.x, right = content.b.x;
    if (lineA == lineZ)
    {
      const prim::planar::Box box(aX, aBottom, zRight, aTop);
      add(pageA, box, box);
    }
    else if (lineZ == lineA + 1 && aX >= zRight)
    {
      const prim::planar::Box startBox(aX, aBottom, right, aTop), endBox(left, zBottom, zRight, zTop);
      add(pageA, startBox, startBox);
      add(pageA, endBox, endBox);
    }
    else
      add(pageA, prim::planar::Box(left, zBottom, right, aTop), prim::planar::Box(zRight, zTop, aX, aBottom));
    return;
  }
  const prim::planar::Box contentA = contentOf(pageA), contentZ = contentOf(pageZ);
  add(pageA, prim::planar::Box(contentA.a.x, contentA.a.y, contentA.b.x, aTop),
      prim::planar::Box(contentA.a.x, contentA.a.y, aX, aBottom));
  add(pageZ, prim::planar::Box(contentZ.a.x, zBottom, contentZ.b.x, contentZ.b.y),
      prim::planar::Box(zRight, zTop, contentZ.b.x, contentZ.b.y));
  for (prim::int64 page = pageA + 1; page < pageZ; ++page)
    add(page, contentOf(page), contentOf(page));
}

namespace
{
// The outline of a lasso in pixels (y up): the band of the outer box less
// the parts before the start on the first line and after the end on the
// last, every corner rounded by r.
void addLassoPath(juce::Path& path, const prim::planar::Box& outer, prim::Complex<double> e, prim::Complex<double> s,
                  double r)
{
  const double left = outer.Left(), right = outer.Right(), bottom = outer.Bottom(), top = outer.Top();
  bool startsAtLeft = left >= s.x - 2 * r, endsAtRight = e.x + 2 * r >= right;
  if (e.y >= s.y && s.x >= e.x)
  {
    if (left == e.x || right == s.x || bottom == e.y || top == s.y)
      startsAtLeft = endsAtRight = true;
    else
    {
      addLassoPath(path, prim::planar::Box(left, bottom, e.x, e.y), {e.x, e.y}, {left, bottom}, r);
      addLassoPath(path, prim::planar::Box(right, top, s.x, s.y), {s.x, s.y}, {right, top}, r);
      return;
    }
  }
  const double tolerance = 1e-9;
  if (std::fabs(outer.a.x - e.x) < tolerance && std::fabs(outer.a.y - e.y) < tolerance)
    endsAtRight = true;
  if (std::fabs(outer.b.x - s.x) < tolerance && std::fabs(outer.b.y - s.y) < tolerance)
    startsAtLeft = true;
  // With neither notch the outline is the plain rounded box the engraver's
  // highlights use.
  if (startsAtLeft && endsAtRight)
  {
    lumo::Path box;
    lumo::AddRoundedBox(box, outer, r);
    path.addPath(box.getJucePath());
    return;
  }
  std::vector<juce::Point<float>> points;
  const auto add = [&](double x, double y) { points.emplace_back(float(x), float(y)); };
  if (!startsAtLeft)
    add(left, s.y);
  add(left, bottom);
  add(endsAtRight ? right : e.x, bottom);
  if (!endsAtRight)
  {
    add(e.x, e.y);
    add(right, e.y);
  }
  add(right, top);
  add(startsAtLeft ? left : s.x, top);
  if (!startsAtLeft)
    add(s.x, s.y);
  juce::Path polygon;
  polygon.startNewSubPath(points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    polygon.lineTo(points[i]);
  polygon.closeSubPath();
  path.addPath(polygon.createPathWithRoundedCorners(float(r)));
}
} // namespace

void Flow::paintAnnotations(PageGraphics& graphics, prim::int64 page, const prim::planar::IntBox& pageBox)
{
  Document& document = getDocument();
  const PageGroup* group = document.getPageGroup();
  const Page* sheet = group != nullptr && page >= 0 && page < group->getPageCount() ? group->getPage(page) : nullptr;
  if (sheet == nullptr || sheet->dimensions.x == 0)
    return;
  const double scale = double(pageBox.Right() - pageBox.Left()) / sheet->dimensions.x;
  const auto toPixels = [&](prim::planar::Vector p) {
    return prim::Complex<double>(double(pageBox.Left()) + scale * p.x, double(pageBox.Bottom()) + scale * p.y);
  };
  Globals& globals = getGlobals();
  for (prim::count i = 0; i < annotations.size(); ++i)
  {
    Annotation* overlay = annotations[i];
    if (overlay->page != page)
      continue;
    if (auto* cursor = dynamic_cast<BlinkingCursor*>(overlay))
    {
      const WindowHost* window = document.getWindow();
      if (!document.isCursorVisible() || (!document.isInUse() && group->dragging) || window == nullptr ||
          !window->isActiveWindow())
        continue;
      const prim::Complex<double> b = toPixels(cursor->bottom), t = toPixels(cursor->top);
      const auto pixel = [](prim::Complex<double> p) {
        return juce::Point<float>(float(double(prim::Truncate(p.x)) + 0.5), float(double(prim::Truncate(p.y)) + 0.5));
      };
      for (int side = 0; side < 2; ++side)
      {
        juce::Path line;
        line.startNewSubPath(pixel(b) + juce::Point<float>(float(side), 0));
        line.lineTo(pixel(t) + juce::Point<float>(float(side), 0));
        setGraphicsColour(graphics, side == 0 ? juce::Colours::black : juce::Colours::white, side == 0 ? 1.0 : 0.6);
        graphics.strokePath(line, 1.0f);
      }
    }
    else if (auto* lasso = dynamic_cast<SelectionLasso*>(overlay))
    {
      const prim::Complex<double> outerA = toPixels(lasso->outer.a), outerB = toPixels(lasso->outer.b);
      if (lasso->kind == 2)
      {
        juce::Path bar;
        bar.startNewSubPath(float(outerA.x), float(outerA.y));
        bar.lineTo(float(outerA.x), float(outerB.y));
        setGraphicsColour(graphics, juce::Colour(211, 211, 211), 1.0);
        graphics.getGraphics().strokePath(bar, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved,
                                                                    juce::PathStrokeType::rounded),
                                          juce::AffineTransform::verticalFlip(float(graphics.getComponent().getHeight())));
        continue;
      }
      juce::Path outline;
      addLassoPath(outline, prim::planar::Box(outerA, outerB), toPixels(lasso->inner.a), toPixels(lasso->inner.b), 5);
      if (lasso->kind == 0)
      {
        setGraphicsColour(graphics, juce::Colour(173, 216, 230), 0.3);
        graphics.fillPath(outline);
        setGraphicsColour(graphics, juce::Colour(128, 128, 128), 0.3);
        graphics.strokePath(outline, 1.0f);
      }
      else
      {
        setGraphicsColour(graphics, globals.getColour("LassoOutlineColor"), 1.0);
        graphics.strokePath(outline, 1.0f);
      }
    }
  }
}
