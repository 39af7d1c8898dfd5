/*
 * Turns each break into one rectangle that takes up space in the layout. makeRegions is given the
 * space left on the line and on the page, takes the size from these or from the break's own stored
 * values, and appends the region through addRegion, which does not clear earlier ones.
 */
#include "document/FlowBreaks.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Page.h"
#include "primitives/String.h"

namespace
{
const lumo::Color orange(255, 165, 0);
const lumo::Color red(255, 0, 0);

void addRegion(FlowObject& object, lumo::Color colour, prim::planar::Vector size)
{
  auto* region = new FlowRegionTest(object.getDocument(), colour);
  region->setSize(size);
  object.regions.append(region);
}
} // namespace

FlowLineBreak::FlowLineBreak(Document& document, double width, double height)
    : FlowObject(document), size(width, height)
{
}

void FlowLineBreak::makeRegions(prim::planar::Vector lineSpace, prim::planar::Vector pageSpace)
{
  // A stored width wins. With width 0, 120 left on the line gives 120, and a line with nothing
  // left gives the page width.
  const double width = size.x != 0 ? size.x : lineSpace.x > 0 ? lineSpace.x : pageSpace.x;
  const double height = size.y != 0 ? size.y : getGlobals().defaultLineBreakHeight;
  addRegion(*this, orange, {width, height});
}

bool FlowLineBreak::respond(const InputEvent& event)
{
  prim::console << "In FlowLineBreak::respond!\n";
  if (event.type != InputEvent::MouseDown)
    return false;
  prim::console << "MouseDown!\n";
  Document& document = getDocument();
  document.selectFlowObject(this);
  if (PageGroup* group = document.getPageGroup())
    group->focusAt(event.position);
  return true;
}

FlowLineSpacer::FlowLineSpacer(Document& document, double height) : FlowObject(document), height(height) {}

void FlowLineSpacer::makeRegions(prim::planar::Vector, prim::planar::Vector pageSpace)
{
  // The space left on the line is ignored, so the band is page-wide even behind other regions.
  addRegion(*this, orange, {pageSpace.x, height != 0 ? height : getGlobals().defaultLineBreakHeight});
}

FlowPageBreak::FlowPageBreak(Document& document) : FlowObject(document) {}

void FlowPageBreak::makeRegions(prim::planar::Vector, prim::planar::Vector pageSpace)
{
  addRegion(*this, red, pageSpace);
}
