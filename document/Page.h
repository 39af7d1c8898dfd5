#pragma once
// Pages and the page group: a page is a canvas of a given size in inches,
// the page group is the document's page workspace (the portfolio of its pages
// and of the painter images of its image resources) and a handler on the
// document's event stack, between the Content and the flow.
//
// What a page draws comes from the document's flow, which places its regions
// on pages; until a page is given a flow it draws nothing.
#include "document/Event.h"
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

class PageGroup : public Event, public lumo::Portfolio
{
public:
  explicit PageGroup(Document& document);
  PageGroup(const PageGroup&) = delete;
  PageGroup& operator=(const PageGroup&) = delete;
  ~PageGroup() override;

  bool respond(const InputEvent& event) override;
  void paint(PageGraphics& graphics) override;

  // Appends a new page of that size; the group owns it.
  Page& addPage(prim::planar::Vector size);

  // The pixel box of the pages at the current zoom, grown by the workspace
  // margin on every side.
  prim::planar::IntBox getWorkspaceBounds() const;

  // Before painting or export: the image list becomes, for every image
  // resource in order, its screen image and its PDF image.
  void collectImages(const std::vector<ImageResource*>& resources);

private:
  std::vector<std::unique_ptr<Page>> pages;
};
