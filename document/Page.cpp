#include "document/Page.h"

#include "app/core/Globals.h"

#include <algorithm>

void Page::Paint(lumo::Painter&, lumo::Portfolio&) {}

PageGroup::PageGroup(Document& document) : Event(document) {}

PageGroup::~PageGroup() = default;

bool PageGroup::respond(const InputEvent&)
{
  return false;
}

void PageGroup::paint(PageGraphics&) {}

Page& PageGroup::addPage(prim::planar::Vector size)
{
  pages.push_back(std::make_unique<Page>(size));
  canvases.append(pages.back().get());
  return *pages.back();
}

prim::planar::IntBox PageGroup::getWorkspaceBounds() const
{
  // Until the workspace arranges its pages every page stands at the origin
  // at zoom 1.
  const Globals& globals = getGlobals();
  prim::int64 width = 0, height = 0;
  for (const auto& page : pages)
  {
    width = std::max(width, prim::int64(page->dimensions.x * globals.pixelsPerInch));
    height = std::max(height, prim::int64(page->dimensions.y * globals.pixelsPerInch));
  }
  const prim::int64 m = globals.workspaceMargin;
  return prim::planar::IntBox({-m, -m}, {width + m, height + m});
}

void PageGroup::collectImages(const std::vector<ImageResource*>& resources)
{
  images.Clear();
  for (ImageResource* resource : resources)
    if (resource != nullptr)
    {
      images.Add() = &resource->screenImage;
      images.Add() = &resource->pdfImage;
    }
}
