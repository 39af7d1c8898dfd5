#pragma once
// The document's flow objects in reading order, and (once laid out) their
// regions on the pages. The flow owns its objects. It is the top handler of
// the document's event stack.
#include "document/Event.h"

class FlowObject;

class Flow : public Event
{
public:
  explicit Flow(Document& document);
  ~Flow() override;

  bool respond(const InputEvent& event) override;
  void paint(PageGraphics& graphics) override;

  prim::count getObjectCount() const { return objects.size(); }
  // The object at the index, or none.
  FlowObject* getObject(prim::count index) const;
  // The object's position in the list, or -1.
  prim::count getObjectIndex(const FlowObject* object) const;
  // Appends the object (the flow takes it) and marks the document changed.
  void addObject(FlowObject* object);
  // Deletes every object.
  void clear();

  // Places the text cursor at a region position.
  void placeCursor(prim::int64 position);
  // Deletes the overlays drawn over the flow.
  void clearAnnotations();
  // Whether an overlay of the flow is the blinking text cursor.
  bool showsBlinkingCursor() const;

private:
  prim::List<FlowObject*> objects;
};
