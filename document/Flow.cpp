#include "document/Flow.h"

#include "document/Document.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "primitives/String.h"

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
    if (space.y == 0)
      newPage();
    object->makeRegions(line, space);
    for (prim::count j = 0; j < object->regions.size(); ++j)
    {
      FlowRegion* region = object->regions[j];
      const double w = region->getSize().x, h = region->getSize().y;
      // Comparisons with NaN are false: such a region goes to a new page.
      if (line.x >= w && line.y + space.y >= h)
      {
      }
      else if (line.x < w && space.y >= h)
        newLine();
      else
        newPage();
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
  document.markDirty();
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
  const prim::int64 k = group->findPageAt(event.position);
  if (k == -1)
    return false;
  if (event.type == InputEvent::MouseDrag && !document.isObjectMode())
    return false;
  if (event.type == InputEvent::MouseUp)
    grabbedRegion = -1;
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

// The overlays (text cursor, selection lassos) come with the cursor and
// selection; until then the flow keeps none.
void Flow::placeCursor(prim::int64) {}

void Flow::clearAnnotations() {}

bool Flow::showsBlinkingCursor() const
{
  return false;
}
