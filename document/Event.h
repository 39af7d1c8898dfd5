#pragma once
// Event handlers and the stack that offers them input. Input is offered from
// the top of the stack down until a handler consumes it; painting goes from
// the bottom up. A handler may answer an event with a new handler, which then
// joins the stack and receives the event in its turn.
#include "services/DocumentHandler.h"
#include "primitives/List.h"
#include "primitives/Planar.h"

#include <memory>

class Document;
class FlowRegion;
class PageGraphics;

// One mouse or keyboard event as it travels down the stack.
struct InputEvent
{
  enum Type : prim::int32
  {
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    MouseEnter = 4,
    MouseExit = 5,
    Character = 7,
    Key = 8
  };

  enum Modifier : prim::int64
  {
    Shift = 1,
    Control = 2,
    Option = 4,
    Command = 8,
    LeftButton = 16,
    MiddleButton = 32,
    RightButton = 64
  };

  InputEvent() = default;
  // A mouse event; every other field zero.
  InputEvent(prim::planar::IntVector position, prim::int32 type, prim::int64 modifiers)
      : position(position), type(type), modifiers(modifiers)
  {
  }
  // A keyboard event: a Key event carrying a key code, or a Character event
  // carrying a code point.
  InputEvent(prim::int32 code, bool isKeyCode, prim::int64 modifiers)
      : type(isKeyCode ? Key : Character), code(code), modifiers(modifiers)
  {
  }

  // Pixels in the Content, y up: x, component height - 1 - component y.
  prim::planar::IntVector position;
  prim::int32 type = MouseDown;
  // MouseUp and MouseDrag: where the gesture's mouse-down was.
  prim::planar::IntVector mouseDownPosition;
  // The MouseUp of a drag that passed the drag threshold.
  bool wasDragged = false;
  // MouseDown: 2 for a double click.
  prim::int32 clickCount = 0;
  // Key: the key code; Character: the code point.
  prim::int32 code = 0;
  prim::int64 modifiers = 0;
  // Inches inside a flow region, set by the flow before it hands the event
  // to a flow object.
  prim::planar::Vector localPosition;
  // The flow region the local position lies in, set with it.
  const FlowRegion* region = nullptr;
};

class Event : public DocumentHandler
{
public:
  explicit Event(Document& document);
  virtual ~Event() = default;

  // May return a new handler for the event; replace true makes it take this
  // handler's place, false puts it on top.
  virtual Event* spawnHandler(const InputEvent& event, bool& replace);
  // True when the event is consumed.
  virtual bool respond(const InputEvent& event) = 0;
  virtual void paint(PageGraphics& graphics) = 0;
  // True when this handler leaves the stack together with the one above it.
  virtual bool popsWithHandlerAbove();

  bool isOnTop();
  // Takes this handler off its document's stack and deletes it (the Content
  // excepted); unless alone, the handlers below it that pop with the handler
  // above them go too. A handler not on the stack is left alone.
  void pop(bool markDirty, bool alone);
  // Pops this handler and pushes the new one on top. Returns true.
  bool replaceWith(Event* handler, bool markDirty);
  // Pushes the new handler on top of the document's stack. Returns true.
  bool push(Event* handler, bool markDirty);
};

class EventStack : public DocumentHandler
{
public:
  explicit EventStack(Document& document);
  ~EventStack();
  EventStack(const EventStack&) = delete;
  EventStack& operator=(const EventStack&) = delete;

  // Offers the event to the handlers from the top down.
  void dispatch(const InputEvent& event);
  // Pops every handler from the top down.
  void clear();

  prim::count size() const { return handlers.size(); }
  Event* getHandler(prim::count i) const { return i >= 0 && i < handlers.size() ? handlers[i] : nullptr; }
  // The lowest index at which the handler stands, or -1.
  prim::count indexOf(const Event* handler) const;

private:
  friend class Event;

  prim::List<Event*> handlers;
  // Cleared when the stack is destroyed: a handler may close the document
  // from inside a dispatch (through a modal box), and the dispatch then
  // returns without touching the stack again.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  prim::int64 depth = 0;
  prim::int64 spawnFloor = 0;
};
