/*
 * Turns requested sizes and positions into grid coordinates, cuts tall objects into page-sized
 * pieces, and converts between page inches and workspace pixels. Sizes and positions pass through
 * the same upward rounding that the cutting uses for its fit tests, so a piece judged to fit still
 * fits once it is stored in a region. The pixel conversions depend on the page group's current
 * zoom, so their results hold only until it changes.
 */
#include "document/FlowRegion.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Page.h"
#include "primitives/Math.h"

#include <algorithm>
#include <cmath>

double ceilToLayoutGrid(double c)
{
  // For example 0.3 becomes 307.2 steps, rounded up to 308, or 0.30078125.
  return double(prim::Ceil(c * 1024.0)) / 1024.0;
}

std::vector<FlowPiece> cutIntoPages(double height, std::vector<double> places, double spaceLeft, double pageHeight)
{
  // The negated comparisons also catch NaN, which would fail a plain test and slip through to the
  // cutting.
  if (!(pageHeight > 0) || !(height > 0) || !std::isfinite(height) || ceilToLayoutGrid(height) <= pageHeight)
    return {{0, height}};
  places.push_back(0);
  places.push_back(height);
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  while (!places.empty() && !(places.front() >= 0))
    places.erase(places.begin());
  while (!places.empty() && !(places.back() <= height))
    places.pop_back();

  std::vector<FlowPiece> pieces;
  // Cutting runs downward from the top, and limit is the room on the page being filled. Height 25
  // with places 5, 10, 15, 20, space 6 and page height 10 gives 20 to 25, then 10 to 20, then 0 to
  // 10.
  double top = height, limit = spaceLeft > 0 ? std::min(spaceLeft, pageHeight) : 0;
  std::size_t j = places.size() - 1;
  while (j > 0)
  {
    const double bottom = places[j - 1];
    if (ceilToLayoutGrid(top - bottom) <= limit)
    {
      --j;
      continue;
    }
    // The next place no longer fits. Close the piece at the last place that did; if there is none,
    // move on to a whole page, and only when that is too small as well accept an oversized piece.
    if (places[j] < top)
    {
      pieces.push_back({places[j], top});
      top = places[j];
      limit = pageHeight;
    }
    else if (limit < pageHeight)
      limit = pageHeight;
    else
    {
      pieces.push_back({bottom, top});
      top = bottom;
      --j;
    }
  }
  // An oversized last stretch already ends at 0, and then no empty piece is added.
  if (top > 0 || pieces.empty())
    pieces.push_back({0, top});
  return pieces;
}

FlowRegion::FlowRegion(Document& document) : DocumentHandler(document, document.getGlobals()) {}

void FlowRegion::paint(lumo::Painter&) {}

prim::planar::Box FlowRegion::getBox() const
{
  return prim::planar::Box(position, position + size);
}

namespace
{
double pixelsPerInch(const FlowRegion& region)
{
  const PageGroup* group = region.getDocument().getPageGroup();
  // Without a page group the zoom counts as 1.
  return region.getGlobals().pixelsPerInch * (group != nullptr ? group->getZoom() : 1.0);
}
} // namespace

prim::planar::IntVector FlowRegion::getPixelPosition() const
{
  return prim::planar::IntVector(position * pixelsPerInch(*this));
}

prim::planar::IntVector FlowRegion::getPixelSize() const
{
  return prim::planar::IntVector(size * pixelsPerInch(*this));
}

prim::planar::Vector FlowRegion::toLocalPosition(prim::planar::IntVector pixel) const
{
  const PageGroup* group = getDocument().getPageGroup();
  const Page* sheet = group != nullptr && page >= 0 && page < group->getPageCount() ? group->getPage(page) : nullptr;
  const prim::planar::IntVector origin = sheet != nullptr ? sheet->positionInWorkspace : prim::planar::IntVector();
  // Using the truncated pixel position makes the region's own corner pixel map to exactly 0. With
  // the page at 100, the region at 50 and 96 pixels per inch, pixel 294 gives 144 / 96 = 1.5
  // inches.
  const prim::planar::IntVector at = getPixelPosition();
  const double scale = pixelsPerInch(*this);
  return prim::planar::Vector(
      (double(pixel.x) - double(origin.x) - double(at.x)) / scale,
      (double(pixel.y) - double(origin.y) - double(at.y)) / scale);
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
