#pragma once
// The document's flow objects in reading order and their layout onto the
// pages of the page group, the way text flows into lines and lines into
// pages: every object is cut into regions for the space left on the current
// line and page, and each region goes on the current line, a new line or a
// new page, pages being added and removed as needed. The result is a table
// of pages, lines and regions and one sequence of all regions, whose indices
// the cursor, the selections and insertion count in.
//
// The flow owns its objects. It is the top handler of the document's event
// stack: mouse events go to the object under the pointer, key events to the
// selected object, clicks on attachment icons to the document's attachment
// opener. Region pointers are valid until the next layout.
#include "document/Event.h"
#include "primitives/Array.h"

class Annotation;
class Archive;
class BlinkingCursor;
class FlowObject;
class FlowRegion;
struct FlowGap;

class Flow : public Event
{
public:
  // One line of a page: its regions from the left.
  using Line = prim::Array<FlowRegion*>;

  explicit Flow(Document& document);
  ~Flow() override;

  bool respond(const InputEvent& event) override;
  void paint(PageGraphics& graphics) override;

  prim::count getObjectCount() const { return objects.size(); }
  // The object at the index, or none.
  FlowObject* getObject(prim::count index) const;
  // The object's position in the list, or -1.
  prim::count getObjectIndex(const FlowObject* object) const;
  // Appends the object (the flow takes it), lays out and marks the document
  // changed.
  void addObject(FlowObject* object);
  // Inserts the object at the cursor and lays out; returns the object index
  // used. A negative result (with a warning line) means nothing was
  // inserted and the caller keeps the object.
  prim::int64 insertObject(const FlowGap& cursor, FlowObject* object);
  // Takes the object at the index out of the list without deleting it or
  // laying out; none outside the list. The caller lays out.
  FlowObject* takeObject(prim::int64 index);
  // Puts the object back at the index, clamped to the list, without laying
  // out.
  void putObject(prim::int64 index, FlowObject* object);
  // The object index an insertion at the cursor takes: the object count at
  // the end of the regions, -1 for a place outside them, else the owner of
  // the region at the place.
  prim::int64 getObjectIndexForCursor(const FlowGap& cursor) const;
  // Deletes every object and every overlay.
  void clear();
  // The field "Objects": the flow objects in order, each under its class
  // name. Reading replaces the objects (deleting those held) by the ones
  // read; elements that read as nothing are dropped.
  void serialize(Archive& archive);

  // A full layout of every object onto the pages.
  void layout();
  // The height of a page's content box as the layout gives it to an object
  // starting at the top of a page; 0 without a page group.
  double getFullPageHeight() const;

  // The object whose regions hold the region, or none.
  FlowObject* getObjectOfRegion(const FlowRegion* region) const;
  // The region's position in the region sequence, or -1.
  prim::int64 getRegionIndex(const FlowRegion* region) const;
  // The region index of the object's first and last region; -1 for no
  // object or one without regions.
  prim::int64 getFirstRegionIndex(const FlowObject* object) const;
  prim::int64 getLastRegionIndex(const FlowObject* object) const;
  prim::count getRegionCount() const { return regionSequence.n(); }
  FlowRegion* getRegion(prim::int64 index) const;

  // Where the region lies in the page table; all -1 and no line (with a
  // warning line) for a region that is in none.
  const Line* findLine(const FlowRegion* region, prim::int64& page, prim::int64& line, prim::int64& position) const;
  // The smallest bottom of the line's regions (0 for an empty line), and
  // the largest top, starting from 0.
  static double getLineBottom(const Line& line);
  static double getLineTop(const Line& line);

  // The page table of the last layout.
  prim::count getPageTableCount() const { return pages.n(); }
  prim::count getLineCount(prim::count page) const;
  const Line* getLine(prim::count page, prim::count line) const;

  prim::int64 getGrabbedRegion() const { return grabbedRegion; }

  // Replaces the overlays by one cursor at the place between regions: at
  // the top-left of page 0's content box without regions, else beside the
  // region (flat under it when it ends within half an inch of the right
  // margin). No cursor in the student role. With scroll the workspace
  // focuses on it.
  void placeCursor(const FlowGap& cursor, bool scroll);
  // Replaces only the cursors by one inside the region: its bottom at the
  // region's position plus the local point, its top the height above, on the
  // region's page (a text box's caret). Nothing without a region.
  void placeCursorInRegion(const FlowRegion* region, prim::planar::Vector localPoint, bool scroll, double height);
  // Replaces only the text highlights by one on the region's page with the
  // outer and inner boxes. Nothing without a region.
  void setTextLasso(const FlowRegion* region, const prim::planar::Box& outer, const prim::planar::Box& inner);
  // Adds one more lasso, keeping those shown (a selection over pages).
  void addTextLasso(const FlowRegion* region, const prim::planar::Box& outer, const prim::planar::Box& inner);
  // Replaces the overlays by lassos of the kind around the regions from the
  // start index up to, not including, the end index (in either order).
  void showSelection(prim::int64 start, prim::int64 end, prim::int32 kind);
  // Focuses the workspace on the cursor's bottom point in the middle of the
  // view.
  void scrollToCursor(const BlinkingCursor& cursor);
  // Draws the overlays of the page, whose pixel box in the workspace is
  // given, over it.
  void paintAnnotations(PageGraphics& graphics, prim::int64 page, const prim::planar::IntBox& pageBox);
  // Deletes every overlay; only the cursors.
  void clearAnnotations();
  void removeBlinkingCursors();
  void removeTextLassos();
  // Whether an overlay of the flow is the blinking text cursor.
  bool showsBlinkingCursor() const;
  prim::count getAnnotationCount() const { return annotations.size(); }
  Annotation* getAnnotation(prim::count index) const;

private:
  friend class FlowTestAccess;

  bool respondToMouse(const InputEvent& event);

  prim::Array<prim::Array<Line>> pages;
  prim::Array<FlowRegion*> regionSequence;
  // For each region of the sequence, the index of its object; for each page
  // of the table, the region index of its first region. A page's regions,
  // line by line from the left, follow each other in the sequence.
  prim::Array<prim::int64> regionOwners;
  prim::Array<prim::int64> pageFirstRegion;
  prim::int64 grabbedRegion = -1;
  prim::List<Annotation*> annotations;
  prim::List<FlowObject*> objects;
};
