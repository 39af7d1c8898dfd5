#pragma once
// Continuing an edit instead of adding an undo step. A side-panel editor
// that changes one value step by step (a slider dragged, a word typed)
// looks for an action of the same class in the document's current undo
// transaction; when it finds one on the same object it gives it the new
// "after" value and performs it again directly, so that its "before" value
// stays and one undo takes the whole run back. Otherwise it begins a new
// transaction and performs a new action through the document.
#include "document/Document.h"

// The first action of the class in the current transaction (none right
// after a new transaction was begun, an undo or a redo).
template <class Action>
Action* findInCurrentTransaction(const Document& document)
{
  for (juce::UndoableAction* candidate : document.getActionsInCurrentTransaction())
    if (auto* action = dynamic_cast<Action*>(candidate))
      return action;
  return nullptr;
}

// Performs a found action again, outside Document::perform: no new undo
// step and no log line. After a save the edit count alone would not tell
// that the document changed again, so it is marked changed then.
inline void performAgain(Document& document, juce::UndoableAction& action)
{
  action.perform();
  if (!document.hasUnsavedChanges())
    document.setChanged();
}

// The procedure whole: continues the current transaction's action of the
// class when continues(action) holds for it (continues sets the new value),
// otherwise begins a new transaction and performs make()'s action.
template <class Action, class Continues, class Make>
void continueOrPerform(Document& document, Continues continues, Make make)
{
  if (Action* action = findInCurrentTransaction<Action>(document); action != nullptr && continues(*action))
  {
    performAgain(document, *action);
    return;
  }
  document.beginNewTransaction();
  document.perform(make());
}
