/*
 * Base behaviour shared by the objects in a flow: ownership of their layout regions, the list of
 * attached resources, and neutral answers for events, grading and editing. Positions are derived
 * from the first region of the last layout, so the attachment icons move with it and nothing about
 * them is stored. The icon box, the hit test and the painting each work out the same row geometry
 * separately, and a change to one must be made in the others.
 */
#include "document/FlowObject.h"

#include "document/Document.h"

#include "services/Globals.h"
#include "services/Icons.h"
#include "icons/IconOutline.h"
#include "assets/Resource.h"
#include "primitives/Painter.h"
#include "primitives/Path.h"
#include "primitives/Math.h"
#include "primitives/String.h"

FlowObject::FlowObject(Document& document) : DocumentHandler(document, document.getGlobals()) {}

// The list holds plain pointers, so the regions have to be deleted explicitly here.
FlowObject::~FlowObject()
{
  deleteRegions();
  attachments.Clear();
}

// Each region is deleted before its entry leaves the list. Region pointers obtained earlier, for
// instance from findRegionAt, are invalid afterwards.
void FlowObject::deleteRegions()
{
  while (regions.size() > 0)
  {
    delete regions[0];
    regions.removeAt(0);
  }
}

prim::planar::Vector FlowObject::getTopLeft() const
{
  if (regions.size() == 0)
    return {};
  const FlowRegion* first = regions[0];
  // With y upward, the top edge is the bottom-left corner plus the height.
  return prim::planar::Vector(first->getPosition().x, first->getPosition().y + first->getSize().y);
}

FlowRegion* FlowObject::findRegionAt(prim::int64 pageIndex, prim::planar::Vector point) const
{
  for (prim::count i = 0; i < regions.size(); ++i)
    if (FlowRegion* region = regions[i]; region->getPage() == pageIndex && region->getBox().contains(point))
      return region;
  return nullptr;
}

prim::int64 FlowObject::getRegionIndex(const FlowRegion* region) const
{
  for (prim::count i = 0; i < regions.size(); ++i)
    if (regions[i] == region)
      return i;
  return -1;
}

prim::planar::Box FlowObject::getAttachmentIconBox() const
{
  const double w = getGlobals().attachmentIconSpacing;
  const prim::planar::Vector t = getTopLeft();
  const double n = double(attachments.n());
  return prim::planar::Box(t.x - w * (n + 0.2), t.y - w, t.x - 0.2 * w, t.y);
}

prim::int64 FlowObject::getAttachmentIconIndex(prim::planar::Vector point) const
{
  const double w = getGlobals().attachmentIconSpacing;
  const double left = getTopLeft().x - w * (double(attachments.n()) + 0.2);
  // With two attachments the row starts 2.2 w left of the region, so a point 0.5 w left of it
  // gives 1.7 and thus index 1, the icon nearest the region.
  const prim::int64 index = prim::Truncate((point.x - left) / w);
  if (index < 0 || index >= attachments.n())
  {
    prim::console << "Warning: Attachment icon out of range: " << index << "\n";
    return -1;
  }
  return index;
}

void FlowObject::paintAttachmentIcons(lumo::Painter& painter) const
{
  const prim::count n = attachments.n();
  if (regions.size() == 0 || n == 0)
    return;
  const double w = getGlobals().attachmentIconSpacing;
  const double top = regions[0]->getSize().y;
  const ResourceManager* manager = getDocument().getResourceManager();
  painter.SetFill(lumo::Color(30, 144, 255));
  double x = -1.2 * w;
  // The step sits in the loop header so that an attachment without an icon still uses up its slot,
  // keeping the slots in line with getAttachmentIconIndex.
  for (prim::count i = n - 1; i >= 0; --i, x -= w)
  {
    ResourceManager::Resource* resource = manager != nullptr ? manager->findResource(attachments[i]) : nullptr;
    IconOutline table = nullptr;
    if (dynamic_cast<AudioResource*>(resource) != nullptr)
      table = IconHeadphones;
    else if (dynamic_cast<VideoResource*>(resource) != nullptr)
      table = IconFilmStrip;
    if (table == nullptr)
      continue;
    lumo::Path path;
    iconToLumoPath(table, path);
    const prim::planar::Box bounds = path.Bounds();
    // The longer side of the icon becomes w / 1.1, about 0.91 w, which leaves a gap between
    // neighbours.
    const double s = w / (1.1 * prim::Max(bounds.Width(), bounds.Height()));
    painter.Draw(path, prim::planar::Affine(s, 0, 0, -s, x, top));
  }
}

void FlowObject::attachResource(const ResourceId& id)
{
  if (!hasAttachment(id))
    attachments.Add() = id;
}

void FlowObject::detachResource(const ResourceId& id)
{
  for (prim::count i = 0; i < attachments.n(); ++i)
    if (attachments[i] == id)
    {
      // Detaching B from A, B, C copies C over B and then shortens the list to two, which
      // preserves the display order.
      for (prim::count j = i + 1; j < attachments.n(); ++j)
        attachments[j - 1] = attachments[j];
      attachments.Resize(attachments.n() - 1);
      return;
    }
}

bool FlowObject::hasAttachment(const ResourceId& id) const
{
  for (prim::count i = 0; i < attachments.n(); ++i)
    if (attachments[i] == id)
      return true;
  return false;
}

bool FlowObject::respond(const InputEvent&)
{
  return false;
}

bool FlowObject::hasAssessment()
{
  return false;
}

void FlowObject::GradeFlow(juce::XmlElement*, double&, double&) {}

void FlowObject::showEditor() {}

void FlowObject::hideEditor() {}

bool FlowObject::isIncomplete()
{
  return false;
}
