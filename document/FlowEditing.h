#pragma once
// The undoable edits of whole flow objects: inserting one at the cursor,
// deleting a run of them, pasting them from the flow-object clipboard.
//
// An inserting action owns its object until it is first performed and again
// after each undo; the flow owns it in between. A deleting action owns its
// object while the deletion is in effect. Whatever an action owns when the
// undo history drops it is deleted with it.
//
// Undo action classes stay in the global namespace: the document names a
// transaction after its action's class ("19UndoAddTextAtCursor").
#include "document/Page.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class Document;
class Flow;
class FlowObject;
class FlowObjectArchiver;

// The archiver the flow-object clipboard of the Globals writes and reads
// through; documents install it.
FlowObjectArchiver& documentFlowObjectArchiver();

// Removes the object at the index of the flow's list (without laying out)
// and keeps it while the deletion is in effect.
class UndoDeleteFlowObject : public juce::UndoableAction
{
public:
  UndoDeleteFlowObject(Flow& flow, prim::int64 index) : flow(&flow), index(index) {}
  bool perform() override;
  // False, changing nothing, without a held object.
  bool undo() override;

private:
  Flow* flow;
  prim::int64 index;
  std::unique_ptr<FlowObject> held;
};

// The bracketing actions of a deletion: the flow is laid out, the cursor
// placed and the selection range cleared once per direction, after every
// object of the transaction is gone (the last action, performed) or back
// (the first action, undone last).
class UndoPostDeleteFlowObjects1 : public juce::UndoableAction
{
public:
  UndoPostDeleteFlowObjects1(Document& document, FlowGap cursor) : document(&document), cursor(cursor) {}
  bool perform() override { return true; }
  bool undo() override;

private:
  Document* document;
  FlowGap cursor;
};

class UndoPostDeleteFlowObjects2 : public juce::UndoableAction
{
public:
  UndoPostDeleteFlowObjects2(Document& document, FlowGap cursor) : document(&document), cursor(cursor) {}
  bool perform() override;
  bool undo() override { return true; }

private:
  Document* document;
  FlowGap cursor;
};

// What every insert at the cursor shares: the object goes into the flow at
// the cursor the page group had when the action was made, and the cursor
// moves on behind all of the object's regions; a selected new object out of
// view scrolls the page view to it. When the cursor lies on no gap of the flow
// nothing is inserted, perform fails and the undo manager drops the action
// together with the object, which never entered the document.
class UndoInsertFlowObject : public juce::UndoableAction
{
public:
  ~UndoInsertFlowObject() override;
  bool perform() override;
  bool undo() override;

protected:
  UndoInsertFlowObject(Document& document, FlowObject* object, const char* shortName, bool select);
  // The class's own step after inserting.
  virtual void afterInsert(FlowObject& object);
  // Pasted objects and questions may take the document's last assessment
  // with them.
  bool resetsAssignmentType = false;
  Document* document;
  std::unique_ptr<FlowObject> pending;
  FlowGap cursor;
  prim::int64 insertedIndex = 0;
  bool select = false;

private:
  const char* shortName;
  bool inserted = false;
  // The assignment type an undo took away with the last assessment, which
  // the redo gives back; 0 while the undo took none.
  prim::int32 typeTakenByUndo = 0;
};

class UndoAddTextAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddTextAtCursor(Document& document, FlowObject* textBox, bool select, bool caretToEnd);

private:
  void afterInsert(FlowObject& object) override;
  bool caretToEnd;
};

class UndoAddScoreAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddScoreAtCursor(Document& document, FlowObject* score, bool select);
};

class UndoAddMultiChoiceAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddMultiChoiceAtCursor(Document& document, FlowObject* question, bool select);

private:
  void afterInsert(FlowObject& object) override;
};

class UndoAddImageAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddImageAtCursor(Document& document, FlowObject* image, bool select);

private:
  void afterInsert(FlowObject& object) override;
};

class UndoAddLineFillAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddLineFillAtCursor(Document& document, FlowObject* lineFill);

private:
  void afterInsert(FlowObject& object) override;
};

class UndoAddPageBreakAtCursor : public UndoInsertFlowObject
{
public:
  UndoAddPageBreakAtCursor(Document& document, FlowObject* pageBreak);

private:
  void afterInsert(FlowObject& object) override;
};

class UndoAddFlowObjectFromClipboard : public UndoInsertFlowObject
{
public:
  UndoAddFlowObjectFromClipboard(Document& document, FlowObject* object, bool select);
};
