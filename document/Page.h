#pragma once
// Pages and the page group. A page is one sheet: its size in inches, the
// content area inside the margins into which the flow lays out its regions,
// and its pixel position in the workspace. The page group is the document's
// page workspace: it owns the pages, knows the paper size, orientation and
// margins they share, the page layout, the zoom and the focal point that
// keeps one spot of one page in place while the zoom or layout changes, and
// converts between page inches and workspace pixels. It is also the portfolio
// a painter paints and a handler on the document's event stack, between the
// Content and the flow.
//
// Two coordinate spaces: page space in inches, origin at a page's
// bottom-left corner, y up; workspace space in 64-bit pixels of the Content,
// origin at its bottom-left corner, y up. A page inch is the Globals' pixels
// per inch (110) times the zoom factor.
#include "services/DocumentHandler.h"
#include "document/Animation.h"
#include "document/Event.h"
#include "assets/ImageResource.h"
#include "primitives/Painter.h"

#include <memory>
#include <vector>

class Archive;
class PageGroup;

// A place between two flow regions: the region index and whether the place
// is after that region rather than before it.
struct FlowGap
{
  prim::int64 region = 0;
  bool after = false;

  FlowGap() = default;
  FlowGap(prim::int64 region, bool after) : region(region), after(after) {}
  // The region index, plus 1 when the place is after the region.
  prim::int64 index() const { return after ? region + 1 : region; }
};

class Page : public DocumentHandler, public lumo::Canvas
{
public:
  // The content area stays empty until the group's geometry is applied.
  Page(Document& document, prim::planar::Vector dimensions);

  // Paints the flow's regions that lie on the painter's current page, each
  // translated to its position, and the attachment icons of every object
  // whose first region is among them.
  void Paint(lumo::Painter& painter, lumo::Portfolio& portfolio) override;

  // Each dimension times the pixels per inch and the zoom, truncated.
  prim::planar::IntVector getPixelSize() const;
  // From the workspace position to that plus the pixel size.
  prim::planar::IntBox getPixelBox() const;
  // The content area runs from the margins' first corner to the dimensions
  // minus the margins' second corner.
  void applyPageGroupGeometry(const PageGroup& group);

  // The page area inside the margins: first and second corner.
  prim::planar::Box contentArea;
  // The workspace position of the page's bottom-left corner.
  prim::planar::IntVector positionInWorkspace;
};

// The page group's animated move: eases the workspace offset along a half
// cosine from where it was to where a change of focus puts it.
class MovePages : public Animation
{
public:
  MovePages(Document& document, double seconds, double framesPerSecond);
  ~MovePages() override = default;

  // Sets the group's focus, learns the offset it leads to, puts the old
  // offset back and starts moving.
  void setup(prim::int64 focalPageIndex, prim::planar::Vector workspaceFocalFraction,
             prim::planar::Vector pageFocalFraction);
  bool step() override;

  prim::int64 getStepCount() const { return steps; }
  prim::int64 getStepIndex() const { return counter; }
  prim::planar::Vector getStart() const { return start; }
  prim::planar::Vector getEnd() const { return end; }

private:
  prim::int64 steps = 0;
  prim::int64 counter = 0;
  prim::planar::Vector start, end;
};

class PageGroup : public Event, public lumo::Portfolio
{
public:
  explicit PageGroup(Document& document);
  PageGroup(const PageGroup&) = delete;
  PageGroup& operator=(const PageGroup&) = delete;
  ~PageGroup() override;

  // Places the cursor by the pointer and the arrow keys and selects the
  // regions between two places by a drag or shifted arrows.
  bool respond(const InputEvent& event) override;
  // The backgrounds and outlines of the pages inside the Content, then each
  // such page through a screen painter of its own and its overlays.
  void paint(PageGraphics& graphics) override;
  // One screen painter paints one page.
  void paintCanvas(lumo::Portfolio& portfolio, lumo::Painter::Properties& properties);
  // How many pages paintCanvas painted since the group was made.
  prim::int64 getPaintedCanvasCount() const { return paintedCanvases; }

  // The place between regions nearest the point, on the page under it (or,
  // while dragging off the pages, on the page last under it); (0, before)
  // when there is none.
  FlowGap findNearestGap(prim::planar::IntVector point);
  // One place back or forward among the n regions, held inside them.
  static void moveBackward(FlowGap& gap);
  static void moveForward(FlowGap& gap, prim::int64 n);

  // Paper sizes by code: 1 Letter, 2 Legal, 3 Tabloid, 4 A4, any other
  // Letter; the smaller side is the width in portrait, the height in
  // landscape.
  static prim::planar::Vector getPortraitPaperSize(prim::int32 code);
  static prim::planar::Vector getPaperSize(prim::int32 code, bool portrait);
  // The paper of the current code and orientation in pixels at zoom 1.
  prim::planar::IntVector getPaperPixelSize() const;

  prim::count getPageCount() const { return canvases.size(); }
  // The page at an index inside the list, or none when the canvas there is
  // not a page.
  Page* getPage(prim::count index) const;
  // Adds pages of the first page's size (the paper's when there is none)
  // at the end or deletes pages from the end, then lays the workspace out.
  void setPageCount(prim::count n);

  void setPageSize(prim::int32 code);
  prim::int32 getPageSize() const { return pageSize; }
  bool isPageSizeMetric() const { return pageSize == 4; }
  void setPortrait(bool portrait);
  bool isPortrait() const { return portrait; }
  // Left a, right b, bottom c and top d, in inches; always lays out again.
  void setMargins(double a, double b, double c, double d);
  const prim::planar::Box& getMargins() const { return margins; }
  // 1 one row, 2 rows of two, 3 one column.
  void setLayout(prim::int64 code);
  prim::int64 getLayout() const { return layout; }

  // Limited to the zoom table's first and last entries.
  void setZoomFactor(float z);
  float getZoomFactor() const { return float(zoomFactor); }
  double getZoom() const { return zoomFactor; }
  void zoomToWidth(prim::int32 width);
  void zoomToFit(prim::int32 width, prim::int32 height);

  // Page space and workspace pixels; (0, 0) for a page of no width.
  prim::planar::Vector toPagePosition(const Page& page, prim::planar::IntVector point) const;
  prim::planar::IntVector toPixelPosition(const Page& page, prim::planar::Vector point) const;
  // The first page whose pixel box holds the point (left and bottom edges
  // in, right and top edges out), or -1.
  prim::int64 findPageAt(prim::planar::IntVector point) const;
  bool isOverPage(prim::planar::IntVector point) const { return findPageAt(point) != -1; }

  // Makes the point of the page under it the focal point; nothing when no
  // page is there.
  void focusAt(prim::planar::IntVector point);
  // Places the pages by the layout, moved by the workspace offset.
  void arrangePages();
  // Arranges the pages so that the focal point stands at its place in the
  // Content; with fit the workspace is then fitted to the Content.
  void updateLayout(bool fit);
  // Centres the workspace (with centre) or slides it into an uncovered side.
  void fitWorkspace(bool centre);
  // The pixel boxes of all pages, grown by the workspace margin.
  prim::planar::IntBox getWorkspaceBounds() const;

  // Before painting or export: the image list becomes, for every image
  // resource of the document (or of the list) in order, its screen image
  // and its PDF image.
  void collectImages();
  void collectImages(const std::vector<ImageResource*>& resources);

  MovePages& getPageMover() const { return *pageMover; }

  // The workspace settings in the document body, both directions. Numbers
  // read that would size memory or break pixel arithmetic are held in
  // bounds; the group's pages then take the stored paper.
  void serialize(Archive& archive);

  std::unique_ptr<MovePages> pageMover;
  prim::planar::Vector workspaceFocalFraction{0.5, 0.5};
  prim::planar::Vector pageFocalFraction{0, 1};
  prim::int64 focalPageIndex = 0;
  prim::planar::IntVector workspaceOffset;
  bool dragging = false;
  prim::int64 lastPointerPage = -1;
  FlowGap cursor;
  FlowGap anchor;

private:
  // The arrow key cases: with extend the selection grows from the anchor.
  bool moveCursor(const InputEvent& event, bool forward, bool extend);
  // The selection collapses to the cursor, which shows and blinks anew; no
  // object stays selected, and the view keeps the point in place.
  void collapseAtCursor(prim::planar::IntVector point);
  // The Content's width and height, (0, 0) without one.
  prim::planar::IntVector getContentSize() const;
  // The flow lays out again and the document refreshes after a change of
  // the pages' geometry.
  void relayoutFlow(bool clearAnnotations);

  prim::int64 paintedCanvases = 0;
  prim::int64 layout = 3;
  prim::int32 pageSize = 1;
  bool portrait = true;
  prim::planar::Box margins{1, 1, 1, 1};
  double zoomFactor = 1.0;
};
