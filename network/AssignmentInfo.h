#pragma once
// The current settings of one assignment as the course server sends them in
// its "updateAssignmentInfo" reply.
#include <juce_core/juce_core.h>

struct AssignmentInfo
{
  juce::String instructions;
  juce::String assignDate;
  juce::String dueDate;
  juce::String acceptSubmitAfterDue;
  juce::String allowMultiSubmission;
  juce::String delayShowingGrade;
  juce::String dateOfShowingGrade;
  juce::String collectFile;
  juce::String fileType;
  juce::String incrementalGrading;
  juce::String timedAssignment;
  juce::String timedAssignmentTime;

  // Fills the record from the reply's properties: a missing one gives an
  // empty text, but "undefined" for the file type, incremental grading and
  // timed assignment, and "0" for the time.
  void readReply(const juce::StringPairArray& reply);

  // The eight texts an open document applies to its assignment element, in
  // the order of its children "comments", "assigndate", "duedate",
  // "acceptsubmitafterdue", "allowmultisubmission", "delayshowinggrade",
  // "dateshowinggrade" and "uploadfiletoserver".
  juce::StringArray settingsTexts() const;
};
