#include "services/Globals.h"
#include "document/Page.h"
#include "graph/ArchivePlanar.h"

#include <cmath>

namespace
{
// The flow lays the pages out again right after a load and sets the count
// it needs; until then no stored count makes more pages than this.
const prim::int64 maximumStoredPages = 10000;

bool isFinite(const prim::planar::Vector& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

void PageGroup::serialize(Archive& archive)
{
  if (archive.IsWriting())
  {
    archive.Field("PageSize", pageSize);
    archive.Field("IsPortrait", portrait);
    archive.Field("newMargins", margins);
    archive.Field("ZoomFactor", zoomFactor);
    archive.Field("WorkspaceFocalFraction", workspaceFocalFraction);
    archive.Field("PageFocalFraction", pageFocalFraction);
    archive.Field("FocalPageIndex", focalPageIndex);
    archive.Field("Layout", layout);
    archive.Field("PositionInWorkspace", workspaceOffset);
    prim::int64 count = getPageCount();
    archive.Field("CanvasesCount", count);
    return;
  }
  if (!archive.IsReading())
    return;

  archive.Field("PageSize", pageSize);
  archive.Field("IsPortrait", portrait);
  prim::planar::Box storedMargins = margins;
  if (archive.Field("newMargins", storedMargins) && std::isfinite(storedMargins.a.x) &&
      std::isfinite(storedMargins.a.y) && std::isfinite(storedMargins.b.x) && std::isfinite(storedMargins.b.y))
    margins = storedMargins;
  double zoom = zoomFactor;
  if (archive.Field("ZoomFactor", zoom))
  {
    // No writer stores a zoom outside the table (every setter limits it);
    // one that is not a number at all is taken as 1.
    if (!std::isfinite(zoom))
      zoom = 1.0;
    const juce::Array<float>& table = getGlobals().zoomFactors;
    if (!table.isEmpty())
      zoom = juce::jlimit(double(table.getFirst()), double(table.getLast()), zoom);
    zoomFactor = zoom;
  }
  prim::planar::Vector fraction = workspaceFocalFraction;
  if (archive.Field("WorkspaceFocalFraction", fraction) && isFinite(fraction))
    workspaceFocalFraction = fraction;
  fraction = pageFocalFraction;
  if (archive.Field("PageFocalFraction", fraction) && isFinite(fraction))
    pageFocalFraction = fraction;
  if (archive.Field("FocalPageIndex", focalPageIndex) && focalPageIndex < 0)
    focalPageIndex = 0;
  archive.Field("Layout", layout);
  archive.Field("PositionInWorkspace", workspaceOffset);
  prim::int64 count = 0;
  archive.Field("CanvasesCount", count, 0);
  if (archive.HasFailed())
    return;

  const prim::planar::Vector paper = getPaperSize(pageSize, portrait);
  for (prim::count i = 0; i < getPageCount(); ++i)
    if (Page* page = getPage(i))
    {
      page->dimensions = paper;
      page->applyPageGroupGeometry(*this);
    }
  if (count >= 2)
    setPageCount(prim::count(juce::jmin(count, maximumStoredPages)));
}
