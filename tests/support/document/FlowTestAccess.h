#pragma once
// Takes objects out of a flow behind its back, as the deletion actions
// would, for tests and the developer harness: the page table keeps the old
// layout until the next one.
#include "document/Flow.h"
#include "document/FlowObject.h"

#include <utility>

class FlowTestAccess
{
public:
  // Removes the object at the index and hands it to the caller; none for an
  // index outside the list.
  static FlowObject* takeObject(Flow& flow, prim::int64 index)
  {
    if (index < 0 || index >= flow.objects.size())
      return nullptr;
    FlowObject* object = flow.objects[index];
    flow.objects.removeAt(index);
    return object;
  }
  // Appends the object without a layout (the flow takes it).
  static void appendObject(Flow& flow, FlowObject* object) { flow.objects.append(object); }
  // Deletes the object at the index without a layout: call one before the
  // page table is read again.
  static void deleteObject(Flow& flow, prim::int64 index) { delete takeObject(flow, index); }
  // Exchanges the flow's overlays with the list: an empty list takes them
  // aside (a paint without overlays), the same list again puts them back.
  static void swapAnnotations(Flow& flow, prim::List<Annotation*>& list)
  {
    prim::List<Annotation*> held = std::move(flow.annotations);
    flow.annotations = std::move(list);
    list = std::move(held);
  }
};
