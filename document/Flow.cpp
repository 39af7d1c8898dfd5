#include "document/Flow.h"

#include "document/Document.h"
#include "document/FlowObject.h"

Flow::Flow(Document& document) : Event(document) {}

Flow::~Flow()
{
  clear();
}

bool Flow::respond(const InputEvent&)
{
  return false;
}

void Flow::paint(PageGraphics&) {}

FlowObject* Flow::getObject(prim::count index) const
{
  return index >= 0 && index < objects.size() ? objects[index] : nullptr;
}

prim::count Flow::getObjectIndex(const FlowObject* object) const
{
  for (prim::count i = 0; i < objects.size(); ++i)
    if (objects[i] == object)
      return i;
  return -1;
}

void Flow::addObject(FlowObject* object)
{
  objects.append(object);
  getDocument().setChanged();
}

void Flow::clear()
{
  while (objects.size() > 0)
  {
    delete objects[0];
    objects.removeAt(0);
  }
}

// The flow has no regions and no overlays until it is laid out and painted:
// the cursor has nowhere to go and nothing blinks.
void Flow::placeCursor(prim::int64) {}

void Flow::clearAnnotations() {}

bool Flow::showsBlinkingCursor() const
{
  return false;
}
