#include "document/FlowRegion.h"

#include "document/Document.h"
#include "primitives/Math.h"

double ceilToLayoutGrid(double c)
{
  return double(prim::Ceil(c * 1024.0)) / 1024.0;
}

FlowRegion::FlowRegion(Document& document) : DocumentHandler(document, document.getGlobals()) {}

void FlowRegion::paint(lumo::Painter&) {}

prim::planar::Box FlowRegion::getBox() const
{
  return prim::planar::Box(position, position + size);
}

void FlowRegion::setSize(prim::planar::Vector newSize)
{
  size = prim::planar::Vector(ceilToLayoutGrid(newSize.x), ceilToLayoutGrid(newSize.y));
}

void FlowRegion::setPosition(prim::planar::Vector newPosition)
{
  position = prim::planar::Vector(ceilToLayoutGrid(newPosition.x), ceilToLayoutGrid(newPosition.y));
}

void FlowRegionTest::paint(lumo::Painter&) {}
