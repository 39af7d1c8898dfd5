#include "document/Page.h"

void Page::Paint(lumo::Painter&, lumo::Portfolio&) {}

PageGroup::~PageGroup() = default;

Page& PageGroup::addPage(prim::planar::Vector size)
{
  pages.push_back(std::make_unique<Page>(size));
  canvases.append(pages.back().get());
  return *pages.back();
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
