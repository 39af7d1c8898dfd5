#pragma once
// A developer flow object, not one of the product: one region of a given
// size that fills itself in a given colour, to see regions on the screen.
#include "document/FlowObject.h"
#include "primitives/Painter.h"
#include "primitives/Path.h"

class BoxFlowObject : public FlowObject
{
public:
  BoxFlowObject(Document& document, prim::planar::Vector size, lumo::Color colour)
      : FlowObject(document), size(size), colour(colour)
  {
  }

  class Region : public FlowRegion
  {
  public:
    Region(Document& document, lumo::Color colour) : FlowRegion(document), colour(colour) {}
    void paint(lumo::Painter& painter) override
    {
      lumo::Path box;
      box.AddBox(prim::planar::Box(prim::planar::Vector(), getSize()), true);
      painter.SetFill(colour);
      painter.Draw(box);
    }
    lumo::Color colour;
  };

  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    auto* region = new Region(getDocument(), colour);
    region->setSize(size);
    regions.append(region);
  }

  prim::planar::Vector size;
  lumo::Color colour;
};
