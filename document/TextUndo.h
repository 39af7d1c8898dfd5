#pragma once
// The undoable steps of editing a text box's text: typing and Return, cut
// (and Delete over a selection), paste, and backspace. Each changes the text
// only through the box's editing operations, so every step lays the flow out
// and moves the caret as they do. The first perform records what the edit
// takes away; redo replays it and undo puts it back.
//
// The classes stay in the global namespace: the document names a
// transaction after its action's class ("14UndoInsertText").
//
// An action keeps the box it edits without owning it. Should the box have
// left the document's flow meanwhile, the action does nothing.
#include "document/TextBox.h"

#include <juce_data_structures/juce_data_structures.h>

class Document;

// The shared part: the box and whether the first perform has run.
class TextUndoAction : public juce::UndoableAction
{
protected:
  explicit TextUndoAction(TextBox& textBox);
  // False when the box is no longer in its document's flow.
  bool boxIsThere() const;

  bool firstTime = true;
  TextBox* textBox;
  Document* document;
};

class UndoTextCut : public TextUndoAction
{
public:
  UndoTextCut(TextBox& textBox, bool copyToClipboard);
  bool perform() override;
  bool undo() override;

  bool copyToClipboard;
  juce::Range<int> savedSelection;
  juce::Array<TextBox::Character> removed;
};

class UndoTextPaste : public TextUndoAction
{
public:
  explicit UndoTextPaste(TextBox& textBox);
  bool perform() override;
  bool undo() override;

  juce::Array<TextBox::Character> replaced;
  juce::Array<TextBox::Character> pasted;
  int savedCursor = 0;
  juce::Range<int> savedRange;
};

class UndoInsertText : public TextUndoAction
{
public:
  UndoInsertText(TextBox& textBox, const juce::Array<TextBox::Character>& characters);
  bool perform() override;
  bool undo() override;

  juce::Array<TextBox::Character> replaced;
  juce::Array<TextBox::Character> inserted;
  int cursorBefore = 0;
  int cursorAfter = 0;
};

class UndoDeleteCharBeforeCursor : public TextUndoAction
{
public:
  explicit UndoDeleteCharBeforeCursor(TextBox& textBox);
  bool perform() override;
  bool undo() override;

  juce::Array<TextBox::Character> deleted;
  int cursorBefore = 0;
  int cursorAfter = 0;
};
