/*
 * Implements attach and detach as mirrored undoable steps, each reporting success to the undo
 * manager whatever the object did.
 */
#include "document/ResourceUndo.h"

#include "document/FlowObject.h"

bool UndoAddResource::perform()
{
  object->attachResource(id);
  return true;
}

bool UndoAddResource::undo()
{
  object->detachResource(id);
  return true;
}

bool UndoRemoveResource::perform()
{
  object->detachResource(id);
  return true;
}

bool UndoRemoveResource::undo()
{
  object->attachResource(id);
  return true;
}
