// Screen painting as the document window does it: the Content, as large as
// the workspace, painted into a 1024 x 704 view of it (the graphics' origin
// and clip set as a scrolled viewport sets them).
//
// 1. One page holding 20,000 small paths, viewed at its top at zoom 1 and in
//    its middle at zoom 4: milliseconds per paint pass of the Content against
//    the same framework paths filled straight with juce::Graphics::fillPath
//    under the same transform and clip, in the same run. The painter's
//    transform product and culling should cost at most 1.5 times as much.
// 2. A 200-page document scrolled to page 100 against a one-page document,
//    each page holding 2,000 paths: the pages and paths outside the view
//    should cost next to nothing (within 2 times).
#include "bench/Timing.h"

#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "primitives/Painter.h"
#include "primitives/Path.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Paths = std::vector<lumo::Path>;

// Small squares on a grid filling a box of the size, in rows from the top.
std::shared_ptr<Paths> grid(prim::planar::Vector size, int columns, int rows)
{
  auto paths = std::make_shared<Paths>();
  const double dx = size.x / columns, dy = size.y / rows, side = 0.6 * std::min(dx, dy);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
    {
      const prim::planar::Vector corner(c * dx, size.y - (r + 1) * dy);
      paths->emplace_back();
      paths->back().AddBox(prim::planar::Box(corner, corner + prim::planar::Vector(side, side)), true);
    }
  return paths;
}

// One region of the size that fills the paths in black.
class PathsObject : public FlowObject
{
public:
  PathsObject(Document& document, prim::planar::Vector size, std::shared_ptr<Paths> paths)
      : FlowObject(document), size(size), paths(std::move(paths))
  {
  }

  class Region : public FlowRegion
  {
  public:
    Region(Document& document, std::shared_ptr<Paths> paths) : FlowRegion(document), paths(std::move(paths)) {}
    void paint(lumo::Painter& painter) override
    {
      painter.SetFill(lumo::Color(0, 0, 0));
      for (const lumo::Path& path : *paths)
        painter.Draw(path);
    }
    std::shared_ptr<Paths> paths;
  };

  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    auto* region = new Region(getDocument(), paths);
    region->setSize(size);
    regions.append(region);
  }

  prim::planar::Vector size;
  std::shared_ptr<Paths> paths;
};

constexpr int viewWidth = 1024, viewHeight = 704;

// A document of the pages, each filled by one object of the paths, at the
// zoom, laid out and sized as a repaint would.
Document& makeDocument(Globals& globals, int pages, const std::shared_ptr<Paths>& paths, float zoom)
{
  Document& document = *new Document(globals);
  Flow& flow = *document.getFlow();
  for (int i = 0; i < pages; ++i)
    FlowTestAccess::appendObject(flow, new PathsObject(document, {6.5, 9}, paths));
  flow.layout();
  document.getPageGroup()->setZoomFactor(zoom);
  document.refresh(true);
  return document;
}

// The Content's pixel (y down) of a point of the page in inches.
juce::Point<int> contentPixel(Document& document, prim::int64 page, prim::planar::Vector point)
{
  PageGroup& group = *document.getPageGroup();
  const prim::planar::IntVector p = group.toPixelPosition(*group.getPage(page), point);
  return {int(p.x), document.getContent()->getHeight() - int(p.y)};
}

// Milliseconds per paint of the Content into the view whose top-left corner
// stands at the Content pixel.
double paintPass(Document& document, juce::Point<int> viewAt, juce::Image& view)
{
  Content& content = *document.getContent();
  return 1e3 * bench::best(7, [&] {
           juce::Graphics g(view);
           g.setOrigin(-viewAt);
           content.paint(g);
         });
}

// Milliseconds per pass of filling the same paths straight under the
// transform that puts the page's region on the Content, after the Content's
// background.
double straightPass(Document& document, const Paths& paths, juce::Point<int> viewAt, juce::Image& view)
{
  PageGroup& group = *document.getPageGroup();
  const Page& page = *group.getPage(0);
  const FlowRegion& region = *document.getFlow()->getRegion(0);
  const prim::planar::IntBox box = page.getPixelBox();
  const double s = double(box.Right() - box.Left()) / page.dimensions.x;
  const int height = document.getContent()->getHeight();
  const juce::AffineTransform transform =
      juce::AffineTransform::translation(float(region.getPosition().x), float(region.getPosition().y))
          .translated(0.0f, float(-page.dimensions.y))
          .scaled(float(s), float(-s))
          .translated(float(box.Left()), float(height - box.Top()));
  return 1e3 * bench::best(7, [&] {
           juce::Graphics g(view);
           g.setOrigin(-viewAt);
           g.fillAll(juce::Colour(235, 250, 250));
           g.setColour(juce::Colours::black);
           for (const lumo::Path& path : paths)
             g.fillPath(path.getJucePath(), transform);
         });
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  globals.shell = &shell;
  const juce::ScopedLock hold(globals.lock);
  juce::Image view(juce::Image::ARGB, viewWidth, viewHeight, true);

  const std::shared_ptr<Paths> many = grid({6.5, 9}, 100, 200);
  for (float zoom : {1.0f, 4.0f})
  {
    Document& document = makeDocument(globals, 1, many, zoom);
    // Zoom 1 shows the page's top, zoom 4 its middle.
    const juce::Point<int> at =
        zoom == 1.0f ? contentPixel(document, 0, {0, 11}) - juce::Point<int>(10, 10)
                     : contentPixel(document, 0, {4.25, 5.5}) - juce::Point<int>(viewWidth / 2, viewHeight / 2);
    const double painted = paintPass(document, at, view);
    const double straight = straightPass(document, *many, at, view);
    std::printf("one page of %zu paths at zoom %.0f (Content %d x %d):  painter %8.3f ms  fillPath %8.3f ms  ratio "
                "%5.2f (at most 1.5)\n",
                many->size(), double(zoom), document.getContent()->getWidth(), document.getContent()->getHeight(),
                painted, straight, painted / straight);
    document.clear(true);
  }

  const std::shared_ptr<Paths> some = grid({6.5, 9}, 40, 50);
  double one = 0;
  for (int pages : {1, 200})
  {
    Document& document = makeDocument(globals, pages, some, 1.0f);
    const prim::int64 shown = pages / 2;
    const juce::Point<int> at = contentPixel(document, shown, {0, 11}) - juce::Point<int>(10, 10);
    PageGroup& group = *document.getPageGroup();
    const prim::int64 before = group.getPaintedCanvasCount();
    const double painted = paintPass(document, at, view);
    const double perPass = double(group.getPaintedCanvasCount() - before) / 7;
    if (pages == 1)
      one = painted;
    std::printf("%3d pages of %zu paths, page %lld in view:  %8.3f ms, %.0f pages painted a pass", pages, some->size(),
                (long long)shown, painted, perPass);
    if (pages > 1)
      std::printf("  ratio to one page %5.2f (at most 2)", painted / one);
    std::printf("\n");
    document.clear(true);
  }
  return 0;
}
