/*
 * Exercises how a page group places its pages in the workspace and keeps them in view. Page sizes,
 * margins, zoom and layout decide the pixel boxes. The focal point, a page with a fraction of that
 * page and a fraction of the Content, decides where the workspace lies when the layout is updated.
 * Pixel coordinates grow upwards, so a page further down has a smaller y. The tests set these
 * values directly or through the group's setters and compare the resulting positions.
 */
#include "tests/document/DocumentFixture.h"

#include "document/Content.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/Page.h"

#include <limits>

namespace
{
// A flow object of one 1 x 1 region that counts the layouts reaching it.
class CountingObject : public FlowObject
{
public:
  CountingObject(Document& document, int& layouts) : FlowObject(document), layouts(layouts) {}
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override
  {
    // Counts before building the region, so each layout that reaches the object adds exactly one.
    ++layouts;
    auto* region = new FlowRegionTest(getDocument(), lumo::Color(255, 165, 0));
    region->setSize({1, 1});
    regions.append(region);
  }
  int& layouts;
};

class PageWorkspaceTest : public DocumentTest
{
protected:
  PageWorkspaceTest() : document(makeDocument()), group(*document.getPageGroup()) {}
  void resizeContent(int width, int height) { host(document).content->setSize(width, height); }
  const Page& page(prim::count i) { return *group.getPage(i); }

  // Must stay declared before group: members are initialised in this order, and group is taken
  // from document.
  Document& document;
  PageGroup& group;
};
} // namespace

TEST_F(PageWorkspaceTest, OnlyAChangedGeometryLaysTheFlowOutAgainAndMarginsAlwaysDo)
{
  int layouts = 0;
  document.getFlow()->addObject(new CountingObject(document, layouts));
  ASSERT_EQ(layouts, 1);
  // This and the next two calls set what is already in force, and a zoom does not alter the page
  // in inches, so the count stays at 1.
  group.setPageSize(1);
  group.setPortrait(true);
  group.setLayout(3);
  group.setZoomFactor(2.0f);
  EXPECT_EQ(layouts, 1);
  // These are the margins already in force, yet the flow is laid out again.
  group.setMargins(1, 1, 1, 1);
  EXPECT_EQ(layouts, 2);
  // Three real changes add one layout each, taking the count from 2 to 5.
  group.setPageSize(4);
  group.setPortrait(false);
  group.setLayout(1);
  EXPECT_EQ(layouts, 5);
  // The bottom margin is the third value, the top one the fourth.
  group.setMargins(0.5, 0.25, 2, 3);
  EXPECT_EQ(page(0).contentArea.a, prim::planar::Vector(0.5, 2));
  EXPECT_EQ(page(0).contentArea.b, page(0).dimensions - prim::planar::Vector(0.25, 3));
}

TEST_F(PageWorkspaceTest, ZoomFitsTheWidthOrTheHeightWhicheverIsTighter)
{
  // The Letter page is 935 x 1210 pixels at zoom 1.
  group.zoomToFit(4000, 605);
  EXPECT_EQ(group.getZoomFactor(), 0.5f);
  group.zoomToFit(467, 4000);
  EXPECT_EQ(group.getZoomFactor(), float(467.0 / 935.0));
  group.zoomToWidth(1870);
  EXPECT_EQ(group.getZoomFactor(), 2.0f);
  EXPECT_EQ(page(0).getPixelSize(), prim::planar::IntVector(1870, 2420));
  // Not-a-number compares false with everything, so it could slip through a plain range check. It
  // must end as a usable factor.
  group.setZoomFactor(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(group.getZoomFactor(), 0.25f);
}

TEST_F(PageWorkspaceTest, RowsAndColumnsOfPages)
{
  group.setPageCount(3);
  const auto at = [&](prim::count i) { return page(i).positionInWorkspace - page(0).positionInWorkspace; };
  // One column, top to bottom, 5 pixels apart.
  EXPECT_EQ(at(1), prim::planar::IntVector(0, -1215));
  EXPECT_EQ(at(2), prim::planar::IntVector(0, -2430));

  // One row: pages of other heights are centred on the first page's height.
  group.getPage(1)->dimensions = {8.5, 5.5};
  group.getPage(2)->dimensions = {8.5, 6};
  group.setLayout(1);
  // Across, 935 + 5 = 940. Up, the page is 5.5 x 110 = 605 pixels high, so (1210 - 605) / 2 =
  // 302.5 is cut to 302. The next one gives (1210 - 660) / 2 = 275.
  EXPECT_EQ(at(1), prim::planar::IntVector(940, 302));
  EXPECT_EQ(at(2), prim::planar::IntVector(1880, 275));

  // Rows of two: an odd page count leaves the last page alone in its row.
  group.getPage(1)->dimensions = page(0).dimensions;
  group.getPage(2)->dimensions = page(0).dimensions;
  group.setLayout(2);
  EXPECT_EQ(at(1), prim::planar::IntVector(940, 0));
  EXPECT_EQ(at(2), prim::planar::IntVector(0, -1215));
}

TEST_F(PageWorkspaceTest, TheFocalPointStaysPutThroughAZoomUntilTheWorkspaceIsFitted)
{
  resizeContent(2000, 2000);
  const prim::planar::IntVector press = page(0).positionInWorkspace + prim::planar::IntVector(300, 400);
  group.focusAt(press);
  EXPECT_EQ(group.workspaceFocalFraction, prim::planar::Vector(press.x / 2000.0, press.y / 2000.0));
  // Taken before the zoom, in inches, so it names the same spot on the paper after the pixel size
  // changes.
  const prim::planar::Vector spot = group.toPagePosition(page(0), press);
  // The zoom's refresh sizes the Content to the workspace: the focal point
  // keeps its place as a fraction of the Content (within the pixels that
  // rounding and truncation take).
  group.setZoomFactor(1.5f);
  group.updateLayout(false);
  const Content& content = *host(document).content;
  const prim::planar::IntVector moved = group.toPixelPosition(page(0), spot);
  EXPECT_NEAR(double(moved.x), group.workspaceFocalFraction.x * content.getWidth(), 2.0);
  EXPECT_NEAR(double(moved.y), group.workspaceFocalFraction.y * content.getHeight(), 2.0);

  // A workspace narrower than the Content is centred.
  resizeContent(2000, 2000);
  const prim::planar::IntBox bounds = group.getWorkspaceBounds();
  EXPECT_NEAR(double(bounds.Left()), double(2000 - bounds.Right()), 1.0);
  EXPECT_NEAR(double(bounds.Bottom()), double(2000 - bounds.Top()), 1.0);
}

TEST_F(PageWorkspaceTest, AWideWorkspaceSlidesIntoAGapOnOneSideByTheSmallerAmount)
{
  resizeContent(500, 500);
  // The page's top-left corner 60 pixels from the left edge, at the top:
  // the workspace leaves 50 pixels on the left and reaches 505 past the
  // right.
  group.focalPageIndex = 0;
  // The fraction (0, 1) is the page's top-left corner. It is put at 0.12 x 500 = 60 and 0.98 x 500
  // = 490 pixels, and the margin of 10 places the workspace's left edge at 50.
  group.pageFocalFraction = {0, 1};
  group.workspaceFocalFraction = {0.12, 0.98};
  group.updateLayout(false);
  ASSERT_EQ(group.getWorkspaceBounds().Left(), 50);
  // The gap on the left is 50 and the overhang on the right 505, so a slide of 50 closes the gap
  // without opening one on the other side.
  group.fitWorkspace(true);
  EXPECT_EQ(group.getWorkspaceBounds().Left(), 0);
  // Vertically it already covered both sides and stays.
  EXPECT_EQ(page(0).positionInWorkspace.y + 1210, 490);
}

TEST_F(PageWorkspaceTest, PagesHoldTheirLeftAndBottomEdgesOnly)
{
  group.setPageCount(2);
  const prim::planar::IntBox first = page(0).getPixelBox();
  // The left and bottom edges belong to the page and the right and top ones do not, so a pixel on
  // a shared boundary could never match two pages.
  EXPECT_EQ(group.findPageAt({first.Left(), first.Bottom()}), 0);
  EXPECT_EQ(group.findPageAt({first.Right() - 1, first.Top() - 1}), 0);
  EXPECT_EQ(group.findPageAt({first.Right(), first.Bottom()}), -1);
  EXPECT_EQ(group.findPageAt({first.Left(), first.Top()}), -1);
  // Between the pages.
  EXPECT_EQ(group.findPageAt({first.Left(), first.Bottom() - 1}), -1);
  EXPECT_EQ(group.findPageAt({first.Left(), first.Bottom() - 5}), -1);
  // The gap takes the five rows from Bottom - 1 to Bottom - 5, so the sixth is the top row of the
  // page below.
  EXPECT_EQ(group.findPageAt({first.Left(), first.Bottom() - 6}), 1);
  const prim::int64 least = std::numeric_limits<prim::int64>::min(), most = std::numeric_limits<prim::int64>::max();
  for (prim::planar::IntVector extreme : {prim::planar::IntVector(least, least), prim::planar::IntVector(most, most),
                                          prim::planar::IntVector(least, most)})
  {
    // Coordinates at the ends of the integer range must miss every page without wrapping round,
    // and focusing there leaves the focal page as it was.
    EXPECT_EQ(group.findPageAt(extreme), -1);
    group.focusAt(extreme);
  }
  EXPECT_EQ(group.focalPageIndex, 0);
}

TEST_F(PageWorkspaceTest, PageCountFollowsTheFirstPageAndNeverDropsToNone)
{
  group.getPage(0)->dimensions = {5, 7};
  group.setPageCount(3);
  ASSERT_EQ(group.getPageCount(), 3);
  EXPECT_EQ(page(2).dimensions, prim::planar::Vector(5, 7));
  // The new pages get margins of one inch too: 5 - 1 and 7 - 1.
  EXPECT_EQ(page(2).contentArea.b, prim::planar::Vector(4, 6));
  group.focalPageIndex = 2;
  group.setPageCount(1);
  EXPECT_EQ(group.getPageCount(), 1);
  EXPECT_EQ(group.focalPageIndex, 0);
  // An index past the end is brought back into range even though the page count stays at 1.
  group.focalPageIndex = 9;
  group.setPageCount(0);
  EXPECT_EQ(group.getPageCount(), 1);
  EXPECT_EQ(group.focalPageIndex, 0);
}

TEST_F(PageWorkspaceTest, ConversionsAndFocusOnPagesAndContentsOfNoSize)
{
  resizeContent(0, 0);
  // A Content of no size has nothing to take a fraction of, and the focal fraction must still come
  // out as the middle.
  group.focusAt(page(0).positionInWorkspace + prim::planar::IntVector(1, 1));
  group.updateLayout(true);
  EXPECT_EQ(group.workspaceFocalFraction, prim::planar::Vector(0.5, 0.5));
  group.getPage(0)->dimensions = {0, 0};
  EXPECT_EQ(group.toPagePosition(page(0), {5, 5}), prim::planar::Vector(0, 0));
  EXPECT_EQ(group.toPixelPosition(page(0), {5, 5}), prim::planar::IntVector(0, 0));
  // In pixels this is far beyond any 64-bit integer, and converting such a double directly is
  // undefined in C++. The results must keep their signs and the bounds must not collapse.
  group.getPage(0)->dimensions = {1e300, 1e300};
  group.updateLayout(true);
  const prim::planar::IntVector far = group.toPixelPosition(page(0), {1e300, -1e300});
  EXPECT_GT(far.x, 0);
  EXPECT_LT(far.y, 0);
  EXPECT_FALSE(group.getWorkspaceBounds().IsEmpty());
}

TEST_F(PageWorkspaceTest, PageMoveEasesToTheNewFocusInTwelveSteps)
{
  resizeContent(800, 600);
  group.setPageCount(3);
  MovePages& mover = group.getPageMover();
  EXPECT_EQ(mover.getStepCount(), 12);
  mover.setup(2, {0.5, 0.5}, {0, 1});
  // With the timer stopped, the steps below are the only ones taken and can be counted.
  mover.stopTimer();
  const prim::planar::Vector start = mover.getStart(), end = mover.getEnd();
  EXPECT_EQ(group.workspaceOffset, prim::planar::IntVector(start));
  ASSERT_NE(start, end);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(mover.step());
  // The easing is symmetric, so six of twelve steps reach the midpoint, give or take the pixel
  // lost in rounding.
  const prim::planar::Vector half = start + (end - start) * 0.5;
  EXPECT_NEAR(double(group.workspaceOffset.x), half.x, 1.0);
  EXPECT_NEAR(double(group.workspaceOffset.y), half.y, 1.0);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(mover.step());
  EXPECT_EQ(group.workspaceOffset, prim::planar::IntVector(end));
  // The twelfth step lands exactly on the end and still returns true; the one after it reports
  // that the move is over.
  EXPECT_FALSE(mover.step());
}
