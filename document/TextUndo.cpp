/*
 * Performs, undoes and repeats four edits of a text box: cut, paste, insertion and backspace. The
 * first perform works from the box's live selection and cursor and stores what the edit removes; a
 * redo, told apart by firstTime, puts the stored position back and edits from there. Undo returns
 * to that place and reinserts the stored characters. Positions are plain character indexes, so
 * they fit only while the text is as the action's own last perform or undo left it.
 */
#include "document/TextUndo.h"

#include "services/Globals.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "primitives/String.h"

namespace
{
void say(const char* line)
{
  prim::console << line << "\n";
}

juce::Range<int> rangeAt(int start, int length)
{
  return {start, start + length};
}
} // namespace

TextUndoAction::TextUndoAction(TextBox& textBox) : textBox(&textBox), document(&textBox.getDocument()) {}

// Each perform and undo asks this before it touches the box. They return true for an absent box
// because juce::UndoManager clears its whole history when an undo or redo reports false.
bool TextUndoAction::boxIsThere() const
{
  const Flow* flow = document->getFlow();
  return flow != nullptr && flow->getObjectIndex(textBox) >= 0;
}

UndoTextCut::UndoTextCut(TextBox& textBox, bool copyToClipboard)
    : TextUndoAction(textBox), copyToClipboard(copyToClipboard)
{
}

bool UndoTextCut::perform()
{
  say("performing TextCut");
  if (!boxIsThere())
    return true;
  if (firstTime)
  {
    firstTime = false;
    savedSelection = textBox->selection;
    removed = textBox->takeSelection();
    if (copyToClipboard)
    {
      textBox->getGlobals().copyToSystemClipboard(textOfCharacters(removed));
      textBox->getGlobals().setTextClipboard(removed, 0, removed.size());
    }
    return true;
  }
  // A redo deletes the same range but copies nothing, so whatever the clipboards hold by now stays
  // there.
  textBox->selection = savedSelection;
  textBox->deleteSelection();
  return true;
}

bool UndoTextCut::undo()
{
  say("undoing TextCut");
  if (!boxIsThere())
    return true;
  textBox->clearSelection();
  if (savedSelection.getStart() >= 0)
    textBox->cursor = prim::int32(savedSelection.getStart());
  textBox->insertReplacingSelection(removed);
  return true;
}

UndoTextPaste::UndoTextPaste(TextBox& textBox) : TextUndoAction(textBox) {}

bool UndoTextPaste::perform()
{
  say("performing TextPaste");
  if (!boxIsThere())
    return true;
  if (firstTime)
  {
    firstTime = false;
    pasted = textBox->getGlobals().getTextClipboard();
    // With 4 to 7 selected and five characters pasted, savedCursor is 4, replaced holds three
    // characters and savedRange is 4 to 9. Redo therefore selects 4 to 7 again, and undo selects 4
    // to 9.
    savedCursor = textBox->hasSelection() ? textBox->selection.getStart() : textBox->cursor;
    replaced = textBox->replaceSelection(pasted);
    savedRange = rangeAt(savedCursor, pasted.size());
    return true;
  }
  textBox->cursor = savedCursor;
  textBox->selection = rangeAt(savedCursor, replaced.size());
  textBox->insertReplacingSelection(pasted);
  return true;
}

bool UndoTextPaste::undo()
{
  say("undoing TextPaste");
  if (!boxIsThere())
    return true;
  textBox->cursor = savedCursor;
  textBox->selection = savedRange;
  textBox->insertReplacingSelection(replaced);
  return true;
}

UndoInsertText::UndoInsertText(TextBox& textBox, const juce::Array<TextBox::Character>& characters)
    : TextUndoAction(textBox), inserted(characters)
{
}

bool UndoInsertText::perform()
{
  say("performing InsertText");
  if (!boxIsThere())
    return true;
  if (firstTime)
  {
    firstTime = false;
    // The selection goes first, so that cursorBefore is the place where the new text starts.
    // Typing two characters over 2 to 5 gives cursorBefore 2 and cursorAfter 4; redo rebuilds 2 to
    // 5 from the size of replaced.
    replaced = textBox->takeSelection();
    cursorBefore = textBox->cursor;
  }
  else
  {
    textBox->clearSelection();
    textBox->cursor = cursorBefore;
    if (!replaced.isEmpty())
    {
      textBox->selection = rangeAt(cursorBefore, replaced.size());
      textBox->deleteSelection();
    }
  }
  textBox->insertCharacters(inserted);
  cursorAfter = cursorBefore + inserted.size();
  return true;
}

bool UndoInsertText::undo()
{
  say("undoing InsertText");
  if (!boxIsThere())
    return true;
  textBox->selection = {cursorBefore, cursorAfter};
  textBox->deleteSelection();
  if (!replaced.isEmpty())
    textBox->insertCharacters(replaced);
  return true;
}

UndoDeleteCharBeforeCursor::UndoDeleteCharBeforeCursor(TextBox& textBox) : TextUndoAction(textBox)
{
  deleted.add(TextBox::Character());
}

bool UndoDeleteCharBeforeCursor::perform()
{
  say("performing DeleteCharBeforeCursor");
  if (!boxIsThere())
    return true;
  textBox->clearSelection();
  if (firstTime)
  {
    firstTime = false;
    cursorBefore = textBox->cursor;
  }
  else
    textBox->cursor = cursorBefore;
  deleted.clearQuick();
  deleted.add(textBox->deleteCharBeforeCursor());
  // The box may have handed itself to the flow's cursor (an empty box), and
  // the document may have moved on from it.
  if (boxIsThere())
    cursorAfter = textBox->cursor;
  return true;
}

bool UndoDeleteCharBeforeCursor::undo()
{
  say("undoing DeleteCharBeforeCursor");
  if (!boxIsThere())
    return true;
  textBox->cursor = cursorAfter;
  textBox->clearSelection();
  // A cursor that did not move back, as at position 0, means that no character was taken, so
  // nothing is inserted.
  if (cursorAfter < cursorBefore)
    textBox->insertCharacters(deleted);
  return true;
}
