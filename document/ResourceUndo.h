#pragma once
// The undo steps of attaching a resource to a flow object and detaching it
// (the attachments menu of the object editors). Undoing a detach attaches
// again at the end of the list.
#include "primitives/ResourceId.h"

#include <juce_data_structures/juce_data_structures.h>

class FlowObject;

class UndoAddResource : public juce::UndoableAction
{
public:
  UndoAddResource(FlowObject* object, const ResourceId& id) : object(object), id(id) {}
  bool perform() override;
  bool undo() override;

private:
  FlowObject* const object;
  const ResourceId id;
};

class UndoRemoveResource : public juce::UndoableAction
{
public:
  UndoRemoveResource(FlowObject* object, const ResourceId& id) : object(object), id(id) {}
  bool perform() override;
  bool undo() override;

private:
  FlowObject* const object;
  const ResourceId id;
};
