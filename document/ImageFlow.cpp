/*
 * A picture's pixel size becomes inches times the scale factor and is fitted to the page in
 * makeRegions; painting and justification use the stored result, so a layout must come before
 * them. Mouse input enters through respond: mouse down sets the page group's focal point, and a
 * drag turns the pointer position into a fraction of the content area. An undoable action writes
 * that fraction to the page group and lays it out again. One record shared by the whole file links
 * successive drags to the same action.
 */
#include "document/ImageFlow.h"

#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/MouseCursorStack.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "graph/Archive.h"
#include "assets/ImageResource.h"
#include "assets/ResourceArchive.h"
#include "primitives/Painter.h"

#include <cmath>

namespace
{
// The drag action the last drag of a document performed, while it is still
// the newest step of that document's history: a later drag continues it.
struct OpenDrag
{
  Document* document = nullptr;
  UndoImageFlowMouseDrag* action = nullptr;
  // The history position just after the action was performed; a different position means another
  // step has come or this one was undone.
  prim::int32 undoPosition = -1;
};
OpenDrag openDrag;

UndoImageFlowMouseDrag* continuedDrag(Document& document)
{
  // The action is held by a plain pointer, so it is handed out only while the history still stands
  // where the drag left it. After an undo the step can be redone, and canRedo then forces a new
  // action.
  if (openDrag.document != &document || openDrag.undoPosition != document.getUndoPosition() ||
      !document.canUndo() || document.canRedo())
    return nullptr;
  return openDrag.action;
}
} // namespace

ImageFlow::ImageFlow(Document& document, const ResourceId& imageId) : FlowObject(document), imageId(imageId) {}

ImageFlow::ImageFlow(Document& document) : FlowObject(document) {}

ImageResource* ImageFlow::getImageResource() const
{
  ResourceManager* manager = getDocument().getResourceManager();
  // The cast gives null for a resource of another kind, so callers treat it like a missing one.
  return manager != nullptr ? dynamic_cast<ImageResource*>(manager->findResource(imageId)) : nullptr;
}

prim::planar::Vector ImageFlow::pixelsToInches(prim::planar::IntVector pixels) const
{
  const double ppi = getGlobals().pixelsPerInch;
  return {double(pixels.x) / ppi, double(pixels.y) / ppi};
}

void ImageFlow::makeRegions(prim::planar::Vector, prim::planar::Vector pageSpace)
{
  auto* region = new ImageFlowRegion(getDocument(), *this);
  regions.append(region);
  const ImageResource* image = getImageResource();
  if (image == nullptr)
  {
    // The size is cleared as well, so that no measure of an earlier layout remains for a picture
    // that is gone.
    size = prim::planar::Vector();
    region->setSize({pageSpace.x, getGlobals().defaultLineBreakHeight});
    return;
  }
  size = pixelsToInches(image->size) * scale;
  // A stored factor of 0 or below shows nothing rather than a region of
  // negative height, which the line and page arithmetic cannot place.
  if (!(size.x > 0) || !(size.y > 0))
    size = prim::planar::Vector();
  // Below a region taller than a page no height is left on it (the space
  // is negative): shrunk to that, the picture turned to a negative size,
  // drawn mirrored above its line. It goes to the next page, so it fits the
  // height of a whole page.
  double height = pageSpace.y;
  if (!(height > 0))
  {
    const Flow* flow = getDocument().getFlow();
    height = flow != nullptr ? flow->getFullPageHeight() : 0;
  }
  // Both axes take the same factor, which keeps the proportions, and the width goes first so that
  // the height test sees the reduced height. A 10 by 5 inch picture in a space of 6.5 by 2.6
  // becomes 6.5 by 3.25, then 5.2 by 2.6.
  if (size.x > pageSpace.x && size.x > 0)
    size = size * (pageSpace.x / size.x);
  if (size.y > height && size.y > 0 && height > 0)
    size = size * (height / size.y);
  // The region keeps the full width, which leaves getOffset room to justify the picture within it.
  region->setSize({pageSpace.x, size.y});
}

double ImageFlow::getOffset(double regionWidth) const
{
  // In a region 6.5 wide, a picture 5.2 wide starts at 0.65 when centred and at 1.3 when
  // right-justified. Values other than 1 and 2 fall through to the left edge.
  if (justification == 1)
    return (regionWidth - size.x) / 2.0;
  if (justification == 2)
    return regionWidth - size.x;
  return 0.0;
}

void ImageFlow::setScale(double newScale)
{
  if (newScale == scale && !std::isnan(newScale))
    return;
  // The displayed size stays as it was until makeRegions runs again, so the caller has to bring
  // about a layout.
  scale = newScale;
  getDocument().setChanged();
}

void ImageFlow::setJustification(prim::int64 newJustification)
{
  if (newJustification == justification)
    return;
  justification = newJustification;
  getDocument().setChanged();
}

void ImageFlow::showEditor()
{
  if (WindowHost* window = getDocument().getFramework())
    window->showEditor(2);
}

void ImageFlowRegion::paint(lumo::Painter& painter)
{
  const ImageResource* image = owner->getImageResource();
  if (image == nullptr)
    return;
  // The shift must be taken back by the Revert below, or it would carry over to what the painter
  // draws next.
  painter.Translate({owner->getOffset(getSize().x), 0.0});
  painter.Draw(image->painterId, owner->size);
  painter.Revert(1);
}

bool ImageFlow::respond(const InputEvent& event)
{
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  if (group == nullptr)
    return false;
  // For a student the key falls through the mouse tests and is returned as not handled.
  if (Content::isDeleteKey(event) && !document.isStudentRole())
  {
    if (Content* content = document.getContent())
      content->deleteFlowObject(*this);
    return true;
  }
  if (event.type == InputEvent::MouseDown)
  {
    document.selectFlowObject(this);
    group->focusAt(event.position);
    return true;
  }
  if (event.type == InputEvent::MouseDrag)
  {
    const Content* content = document.getContent();
    // A missing or zero-sized content area divides by 1, which avoids a division by zero.
    // Otherwise a pointer at x 400 in a width of 800 gives 0.5.
    const double w = content != nullptr && content->getWidth() > 0 ? content->getWidth() : 1.0;
    const double h = content != nullptr && content->getHeight() > 0 ? content->getHeight() : 1.0;
    const prim::planar::Vector fraction(double(event.position.x) / w, double(event.position.y) / h);
    // Continuing performs the action directly, outside the history. Its old values stay those of
    // the first drag, so one undo goes back to before the whole gesture.
    if (UndoImageFlowMouseDrag* drag = continuedDrag(document))
    {
      drag->update(group->focalPageIndex, group->pageFocalFraction, fraction);
      drag->perform();
      return false;
    }
    // The action reads the old focus from the group as it is built, so it must be made before
    // anything is applied.
    auto* drag = new UndoImageFlowMouseDrag(*group, group->focalPageIndex, group->pageFocalFraction, fraction);
    document.beginNewTransaction();
    document.perform(drag);
    // The position is read after perform, so that it counts the new step; read earlier, it would
    // not match at the next drag.
    openDrag = {&document, drag, document.getUndoPosition()};
    return false;
  }
  if (event.type == InputEvent::MouseUp)
  {
    // The drag record is not cleared here, which lets the next drag join the same undo step if the
    // history has not moved.
    group->updateLayout(false);
    document.markDirty();
    if (MouseCursorStack* cursors = document.getCursorStack())
      cursors->setCursor(1, -1);
  }
  return false;
}

UndoImageFlowMouseDrag::UndoImageFlowMouseDrag(PageGroup& group, prim::int64 newPage,
                                               prim::planar::Vector newPageFraction,
                                               prim::planar::Vector newWorkspaceFraction)
    : group(&group), oldPage(group.focalPageIndex), newPage(newPage), oldPageFraction(group.pageFocalFraction),
      newPageFraction(newPageFraction), oldWorkspaceFraction(group.workspaceFocalFraction),
      newWorkspaceFraction(newWorkspaceFraction)
{
}

void UndoImageFlowMouseDrag::update(prim::int64 page, prim::planar::Vector pageFraction,
                                    prim::planar::Vector workspaceFraction)
{
  newPage = page;
  newPageFraction = pageFraction;
  newWorkspaceFraction = workspaceFraction;
  // Marks the coming perform as part of a live drag, so that it lays out once.
  fresh = true;
}

void UndoImageFlowMouseDrag::apply(prim::int64 page, prim::planar::Vector pageFraction,
                                   prim::planar::Vector workspaceFraction)
{
  group->focalPageIndex = page;
  group->pageFocalFraction = pageFraction;
  group->workspaceFocalFraction = workspaceFraction;
  group->updateLayout(false);
  Document& document = group->getDocument();
  if (MouseCursorStack* cursors = document.getCursorStack())
    cursors->setCursor(4, -1);
  document.markDirty();
}

bool UndoImageFlowMouseDrag::perform()
{
  prim::console << "performing ImageFlowMouseDrag\n";
  apply(newPage, newPageFraction, newWorkspaceFraction);
  // The first perform and those after an update find the flag set and rely on the layout in apply.
  // A redo finds it cleared and lays out a second time, as undo does.
  if (fresh)
    fresh = false;
  else
    group->updateLayout(false);
  return true;
}

bool UndoImageFlowMouseDrag::undo()
{
  prim::console << "undo ImageFlowMouseDrag\n";
  apply(oldPage, oldPageFraction, oldWorkspaceFraction);
  group->updateLayout(false);
  return true;
}

void ImageFlow::serialize(Archive& archive)
{
  serializeAttachments(archive);
  archive.Field("ImageId", imageId);
  archive.Field("ImageSizeX", size.x);
  archive.Field("ImageSizeY", size.y);
  archive.Field("ScaleFactor", scale);
  // The check has to follow the read of the factor. Zero and negative factors pass here and are
  // dealt with in makeRegions.
  if (archive.IsReading() && !std::isfinite(scale))
    scale = 1.0;
  archive.Field("Justification", justification);
}

FlowObject* makeImageFlow(const ArchiveConstruction& construction)
{
  // The context must be a Document or null, as the cast does not check it. The new object has no
  // chosen picture until serialize reads its "ImageId".
  auto* document = static_cast<Document*>(construction.context);
  return document != nullptr ? new ImageFlow(*document) : nullptr;
}
