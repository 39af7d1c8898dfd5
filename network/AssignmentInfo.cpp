/*
 * Copies a reply's properties into the record as plain text, with no parsing of dates or flags,
 * and hands eight of them back as one list. Each read overwrites every field, so nothing of an
 * earlier reply survives.
 */
#include "network/AssignmentInfo.h"

namespace
{
juce::String property(const juce::StringPairArray& reply, const char* key, const char* missing = "")
{
  // The key test keeps a property that is present but empty as the empty text; only a missing one
  // takes the default.
  return reply.containsKey(key) ? reply.getValue(key, {}) : juce::String(missing);
}
} // namespace

void AssignmentInfo::readReply(const juce::StringPairArray& reply)
{
  instructions = property(reply, "instructions");
  assignDate = property(reply, "assigndate");
  dueDate = property(reply, "duedate");
  acceptSubmitAfterDue = property(reply, "acceptsubmitafterdue");
  allowMultiSubmission = property(reply, "allowmultisubmission");
  delayShowingGrade = property(reply, "delayshowinggrade");
  dateOfShowingGrade = property(reply, "dateofshowinggrade");
  collectFile = property(reply, "collectfile");
  fileType = property(reply, "filetype", "undefined");
  incrementalGrading = property(reply, "incrementalgrading", "undefined");
  timedAssignment = property(reply, "timedassignment", "undefined");
  timedAssignmentTime = property(reply, "timedassignmenttime", "0");
}

juce::StringArray AssignmentInfo::settingsTexts() const
{
  return {instructions,         assignDate,        dueDate,           acceptSubmitAfterDue,
          allowMultiSubmission, delayShowingGrade, dateOfShowingGrade, collectFile};
}
