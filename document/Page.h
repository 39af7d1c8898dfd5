#pragma once
// Pages and the page group as the painters see them: a page is a canvas of a
// given size in inches, the page group is the portfolio of a document's pages
// and of the painter images of its image resources.
//
// What a page draws comes from the document's flow, which places its regions
// on pages; until a page is given a flow it draws nothing.
#include "media/core/ImageResource.h"
#include "primitives/Painter.h"

#include <memory>
#include <vector>

class Page : public lumo::Canvas
{
public:
  explicit Page(prim::planar::Vector size) { dimensions = size; }
  void Paint(lumo::Painter& painter, lumo::Portfolio& portfolio) override;
};

class PageGroup : public lumo::Portfolio
{
public:
  PageGroup() = default;
  PageGroup(const PageGroup&) = delete;
  PageGroup& operator=(const PageGroup&) = delete;
  ~PageGroup() override;

  // Appends a new page of that size; the group owns it.
  Page& addPage(prim::planar::Vector size);

  // Before painting or export: the image list becomes, for every image
  // resource in order, its screen image and its PDF image.
  void collectImages(const std::vector<ImageResource*>& resources);

private:
  std::vector<std::unique_ptr<Page>> pages;
};
