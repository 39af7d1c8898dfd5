#include "document/Event.h"

#include "document/Content.h"
#include "document/Document.h"

Event::Event(Document& document) : DocumentHandler(document, document.getGlobals()) {}

Event* Event::spawnHandler(const InputEvent&, bool&)
{
  return nullptr;
}

bool Event::popsWithHandlerAbove()
{
  return false;
}

namespace
{
// The Content belongs to the window; every other handler to the stack.
void deleteUnlessContent(Event* handler)
{
  if (dynamic_cast<Content*>(handler) == nullptr)
    delete handler;
}
} // namespace

bool Event::isOnTop()
{
  EventStack* stack = getDocument().getEventStack();
  return stack != nullptr && stack->size() > 0 && stack->handlers.fromEnd(0) == this;
}

void Event::pop(bool markDirty, bool alone)
{
  Document& document = getDocument();
  EventStack* stack = document.getEventStack();
  if (stack == nullptr)
    return;
  prim::count i = stack->indexOf(this);
  if (i < 0)
    return;
  deleteUnlessContent(this);
  stack->handlers.removeAt(i);
  if (!alone)
    while (--i >= 0)
    {
      Event* below = stack->handlers[i];
      if (!below->popsWithHandlerAbove())
        break;
      deleteUnlessContent(below);
      stack->handlers.removeAt(i);
    }
  if (markDirty)
    document.markDirty();
}

bool Event::replaceWith(Event* handler, bool markDirty)
{
  // Popping deletes this handler: keep the document first.
  Document& document = getDocument();
  pop(false, false);
  if (EventStack* stack = document.getEventStack())
    stack->handlers.append(handler);
  if (markDirty)
    document.markDirty();
  return true;
}

bool Event::push(Event* handler, bool markDirty)
{
  Document& document = getDocument();
  if (EventStack* stack = document.getEventStack())
    stack->handlers.append(handler);
  if (markDirty)
    document.markDirty();
  return true;
}

EventStack::EventStack(Document& document) : DocumentHandler(document, document.getGlobals()) {}

EventStack::~EventStack()
{
  *alive = false;
  clear();
}

prim::count EventStack::indexOf(const Event* handler) const
{
  for (prim::count i = 0; i < handlers.size(); ++i)
    if (handlers[i] == handler)
      return i;
  return -1;
}

void EventStack::dispatch(const InputEvent& event)
{
  if (depth++ == 0)
    spawnFloor = handlers.size();
  const std::shared_ptr<bool> living = alive;

  Event* spawned = nullptr;
  Event* spawner = nullptr;
  bool replace = false;
  prim::count i = handlers.size() - 1;
  // A handler may pop itself or others while it responds, so the stack's
  // size is read again at every step and no handler that left is called.
  while (i >= 0)
  {
    if (i >= handlers.size())
    {
      i = handlers.size() - 1;
      continue;
    }
    Event* h = handlers[i];
    if (i < spawnFloor)
    {
      spawnFloor = i;
      spawned = h->spawnHandler(event, replace);
      if (!*living)
      {
        delete spawned;
        return;
      }
      if (spawned != nullptr)
      {
        spawner = h;
        break;
      }
      // A handler that left while asked is not asked to respond.
      const prim::count at = indexOf(h);
      if (at < 0)
      {
        --i;
        continue;
      }
      i = at;
    }
    if (!replace && h->respond(event))
    {
      if (!*living)
        return;
      break;
    }
    if (!*living)
      return;
    // Handlers below this one may have left: go on below where it stands.
    const prim::count at = indexOf(h);
    if (at >= 0)
      i = at;
    --i;
  }

  if (spawned != nullptr)
  {
    for (prim::count j = handlers.size() - 1; j > i; --j)
      if (j < handlers.size())
        handlers[j]->pop(false, false);
    if (replace && indexOf(spawner) >= 0)
      spawner->replaceWith(spawned, true);
    else
    {
      handlers.append(spawned);
      if (!replace)
        dispatch(event);
      if (!*living)
        return;
    }
  }

  if (--depth == 0)
  {
    spawnFloor = 0;
    getDocument().refresh(false);
  }
}

void EventStack::clear()
{
  for (prim::count i = handlers.size() - 1; i >= 0; --i)
    if (i < handlers.size())
      handlers[i]->pop(false, false);
}
