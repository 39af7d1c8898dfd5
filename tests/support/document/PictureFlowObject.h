#pragma once
// A developer flow object, not one of the product: one region of a given
// size that draws the image resource with the given painter identifier
// stretched to it, to see pictures on the screen.
#include "document/FlowObject.h"
#include "primitives/ResourceId.h"
#include "primitives/Painter.h"

class PictureFlowObject : public FlowObject
{
public:
  PictureFlowObject(Document& document, const ResourceId& image, prim::planar::Vector size)
      : FlowObject(document), image(image), size(size)
  {
  }

  class Region : public FlowRegion
  {
  public:
    Region(Document& document, const ResourceId& image) : FlowRegion(document), image(image) {}
    void paint(lumo::Painter& painter) override { painter.Draw(image, getSize()); }
    ResourceId image;
  };

  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    auto* region = new Region(getDocument(), image);
    region->setSize(size);
    regions.append(region);
  }

  ResourceId image;
  prim::planar::Vector size;
};
