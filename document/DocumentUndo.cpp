// Undo transactions: every edit is an action performed through the document,
// named after the action's class. From the edit count, the saved mark and
// the changed flag the document knows whether it has unsaved changes, which
// the window title shows with a trailing " *".
#include "services/Globals.h"
#include "document/Document.h"
#include "document/ShellServices.h"

#include <typeinfo>

namespace
{
// The run-time type name of the action's class: its length in decimal, then
// the name ("19UndoAddTextAtCursor"), for classes in the global namespace.
juce::String actionName(const juce::UndoableAction& action)
{
  return typeid(action).name();
}

// Undo and redo come from the keys or the menu, not from a press on the page
// that marks the page for a refresh: a step that refreshed without force, or
// not at all, left the page showing what it had just taken back.
void showUndoneOrRedone(Document& document)
{
  document.markDirty();
  document.refresh(false);
}
} // namespace

void Document::beginNewTransaction()
{
  undoManager.beginNewTransaction();
}

void Document::perform(juce::UndoableAction* action)
{
  jassert(action != nullptr);
  if (action == nullptr)
    return;
  const juce::String name = actionName(*action);
  undoManager.setCurrentTransactionName(name);
  globals->writeLog("perform", "performing " + name);
  undoManager.perform(action);
  // The saved state lay in the redo history that the perform dropped.
  if (undoPosition < savedUndoPosition)
    changed = true;
  // A failed action counts too: the document errs towards asking to save.
  ++undoPosition;
  updateTitle();
  globals->commandManager->commandStatusChanged();
}

juce::Array<juce::UndoableAction*> Document::getActionsInCurrentTransaction() const
{
  juce::Array<const juce::UndoableAction*> found;
  undoManager.getActionsInCurrentTransaction(found);
  // The document owns its history: its own callers may change the actions.
  juce::Array<juce::UndoableAction*> actions;
  for (const juce::UndoableAction* action : found)
    actions.add(const_cast<juce::UndoableAction*>(action));
  return actions;
}

// Undo and redo move the edit count only when a transaction was undone or
// redone: moving it on an empty history would let the count come back to the
// saved mark with an unsaved edit applied, and closing would not ask.
// A student's graded or timed-out assignment takes no edits, and undoing or
// redoing the answers would be one: the graded answers stay as graded.
void Document::undo()
{
  if (isReadOnlyForStudent())
    return;
  globals->writeLog("undo", "undoing " + undoManager.getUndoDescription());
  if (undoManager.undo())
  {
    --undoPosition;
    showUndoneOrRedone(*this);
  }
  updateTitle();
  globals->commandManager->commandStatusChanged();
}

void Document::redo()
{
  if (isReadOnlyForStudent())
    return;
  globals->writeLog("redo", "redoing " + undoManager.getRedoDescription());
  if (undoManager.redo())
  {
    ++undoPosition;
    showUndoneOrRedone(*this);
  }
  updateTitle();
  globals->commandManager->commandStatusChanged();
}

bool Document::canUndo() const
{
  return !isReadOnlyForStudent() && undoManager.canUndo();
}

bool Document::canRedo() const
{
  return !isReadOnlyForStudent() && undoManager.canRedo();
}

void Document::setChanged()
{
  changed = true;
  updateTitle();
  globals->commandManager->commandStatusChanged();
}

void Document::setUnchanged()
{
  changed = false;
  savedUndoPosition = undoPosition;
  updateTitle();
  globals->commandManager->commandStatusChanged();
}

bool Document::hasUnsavedChanges() const
{
  // A student's practice document is never saved.
  if (assignmentType == 1 && studentRole)
    return false;
  return changed || undoPosition != savedUndoPosition;
}

void Document::updateTitle()
{
  const bool unsaved = hasUnsavedChanges();
  if (unsaved == titleMarked)
    return;
  titleMarked = unsaved;
  if (window != nullptr)
    window->setName(unsaved ? getTitle() + " *" : getTitle());
}
