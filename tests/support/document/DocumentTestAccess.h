#pragma once
// Sets a document's assignment state directly, for tests and the developer
// harness, where the file reader and the shell's commands would.
#include "document/Animation.h"
#include "document/Document.h"

class DocumentTestAccess
{
public:
  static void setStudentRole(Document& document, bool on) { document.studentRole = on; }
  // Drops every undo transaction, and with them what the actions own.
  static void dropHistory(Document& document) { document.undoManager.clearUndoHistory(); }
  static void setAssignmentType(Document& document, prim::int32 type) { document.assignmentType = type; }
  static void setAssignmentTime(Document& document, prim::int32 seconds) { document.assignmentTime = seconds; }
  static void setCountingState(Document& document, prim::int32 state) { document.countingState = state; }
  static void setTimeCounter(Document& document, prim::int32 seconds) { document.timeCounter = seconds; }
  static void setIncrementalGrading(Document& document, bool on) { document.incrementalGrading = on; }
  static void setShowGrade(Document& document, bool on) { document.showGrade = on; }
  // Whether the next refresh without force repaints, and a refresh done.
  static bool needsRefresh(Document& document) { return document.needsRefresh; }
  static void clearRefresh(Document& document) { document.needsRefresh = false; }
  static void setPastDue(Document& document, bool on) { document.pastDue = on; }
  static GradeDistribution& gradeDistribution(Document& document) { return document.gradeDistribution; }
  static Animation* getCursorBlink(Document& document) { return document.cursorBlink; }
  // Whether the document waits for a refresh (set by markDirty, cleared by
  // a refresh).
  static bool needsRefresh(const Document& document) { return document.needsRefresh; }
  static void setMetadata(Document& document, std::unique_ptr<juce::XmlElement> metadata)
  {
    document.metadata = std::move(metadata);
  }
  static const juce::MemoryBlock& getPdfBody(const Document& document) { return document.pdfBody; }
};
