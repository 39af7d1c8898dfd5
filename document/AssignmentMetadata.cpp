/*
 * Reads and edits the assignment metadata XML through helpers that accept a null element.
 * childText turns a missing element or child into an empty string, and the flag, number and date
 * readers parse that text, so absence comes out as 0, false or the 1970 epoch. The navigating
 * functions return pointers into the caller's tree, which still owns them. Stored settings change
 * through updateAssignmentSettings, while the two public makers build new trees that the caller
 * owns.
 */
#include "document/AssignmentMetadata.h"

#include "document/Document.h"
#include "primitives/String.h"

#include <limits>

namespace
{
juce::String childText(const juce::XmlElement* element, const char* name)
{
  // With several children of one name the first counts, and its text includes that of nested
  // elements.
  const juce::XmlElement* child = element != nullptr ? element->getChildByName(name) : nullptr;
  return child != nullptr ? child->getAllSubText() : juce::String();
}

bool childFlag(const juce::XmlElement* element, const char* name)
{
  return childText(element, name).getIntValue() != 0;
}

// Seconds since 1970 as a time; seconds beyond what milliseconds hold are
// held at the ends.
juce::Time childTime(const juce::XmlElement* element, const char* name)
{
  const juce::int64 seconds = childText(element, name).getLargeIntValue();
  // The clamp comes before the multiplication, which could otherwise overflow. The limit is
  // 9223372036854775 seconds, and 1000 times that still fits in 64 bits. Missing text gives 0,
  // which the due-date check takes as no date.
  const juce::int64 limit = std::numeric_limits<juce::int64>::max() / 1000;
  return juce::Time(juce::jlimit(-limit, limit, seconds) * 1000);
}

std::unique_ptr<juce::XmlElement> makePublicMetadata(const char* type, const char* child, const juce::String& title,
                                                     const juce::String& comments)
{
  auto root = std::make_unique<juce::XmlElement>("filemetadata");
  root->setAttribute("type", type);
  // The root owns this element; the pointer only serves to fill it.
  juce::XmlElement* holder = root->createNewChildElement(child);
  holder->createNewChildElement("title")->addTextElement(title);
  holder->createNewChildElement("comments")->addTextElement(comments);
  return root;
}
} // namespace

std::unique_ptr<juce::XmlElement> makePublicAssignmentMetadata(const juce::String& title,
                                                               const juce::String& comments)
{
  return makePublicMetadata("public-assignment", "assignment", title, comments);
}

std::unique_ptr<juce::XmlElement> makePublicTutorialMetadata(const juce::String& title, const juce::String& comments)
{
  return makePublicMetadata("public-tutorial", "tutorial", title, comments);
}

bool updateAssignmentSettings(juce::XmlElement* assignment, const juce::StringArray& texts)
{
  static const char* const names[8] = {"comments",          "assigndate",          "duedate",
                                       "acceptsubmitafterdue", "allowmultisubmission", "delayshowinggrade",
                                       "dateshowinggrade",  "uploadfiletoserver"};
  bool changed = false;
  if (assignment == nullptr)
    return false;
  for (int i = 0; i < 8; ++i)
  {
    juce::XmlElement* child = assignment->getChildByName(names[i]);
    if (child == nullptr)
      continue;
    // StringArray gives an empty string for an index past its end, so a short list blanks the
    // remaining settings.
    const juce::String text = texts[i];
    // Compared before the child is emptied, as the old text is gone afterwards. Texts count, not
    // values: "1" against "01" is a change.
    if (!changed && child->getAllSubText() != text)
      changed = true;
    child->deleteAllChildElements();
    child->addTextElement(text);
  }
  return changed;
}

// The result is mutable although the metadata is const, because getChildByName returns a non-const
// child. Edits through it change the document's tree.
juce::XmlElement* getCourseSettings(const juce::XmlElement* metadata)
{
  const juce::XmlElement* course = metadata != nullptr ? metadata->getChildByName("course") : nullptr;
  return course != nullptr ? course->getChildByName("settings") : nullptr;
}

juce::XmlElement* findCourseSetting(const juce::XmlElement* metadata, const juce::String& name)
{
  juce::XmlElement* settings = getCourseSettings(metadata);
  if (settings == nullptr)
    return nullptr;
  // A missing attribute reads as an empty string, so without the hasAttribute test an empty name
  // would match a child that has no name at all.
  for (auto* child : settings->getChildIterator())
    if (child->hasAttribute("name") && child->getStringAttribute("name") == name)
      return child;
  return nullptr;
}

bool isCourseAssignment(const juce::XmlElement* metadata)
{
  return metadata != nullptr && metadata->getStringAttribute("type") == "course-assignment";
}

juce::String getCourseTitle(const juce::XmlElement* metadata)
{
  return childText(metadata != nullptr ? metadata->getChildByName("course") : nullptr, "title");
}

juce::XmlElement* getInstructorsElement(const juce::XmlElement* metadata)
{
  const juce::XmlElement* course = metadata != nullptr ? metadata->getChildByName("course") : nullptr;
  return course != nullptr ? course->getChildByName("instructors") : nullptr;
}

juce::String getInstructorName(const juce::XmlElement* metadata)
{
  const juce::XmlElement* instructors = getInstructorsElement(metadata);
  // Takes the first child whatever its tag. An instructor without a name gives an empty string,
  // not the fallback, and showAssignmentInfo then leaves the line out.
  const juce::XmlElement* first = instructors != nullptr ? instructors->getFirstChildElement() : nullptr;
  if (first == nullptr)
  {
    prim::console << "WARNING: No instructor name for this course in the metadata.\n";
    return "No Instructor Name";
  }
  return childText(first, "name");
}

juce::String getAssignmentTitle(const juce::XmlElement* assignment)
{
  return childText(assignment, "title");
}

juce::String getAssignmentComments(const juce::XmlElement* assignment)
{
  return childText(assignment, "comments");
}

juce::String getAssignmentFileType(const juce::XmlElement* assignment)
{
  return childText(assignment, "filetype");
}

bool isTimedAssignment(const juce::XmlElement* assignment)
{
  const juce::String text = childText(assignment, "timedassignment");
  return text != "undefined" && text.getIntValue() != 0;
}

juce::int32 getTimedAssignmentTime(const juce::XmlElement* assignment)
{
  return childText(assignment, "timedassignmenttime").getIntValue();
}

void readIncrementalGrading(const juce::XmlElement* assignment, bool& flag)
{
  const juce::String text = childText(assignment, "incrementalgrading");
  // As a number "undefined" would be 0 and clear the flag, so it is tested first. The empty text
  // of a missing element does clear it, so UpdateAssignmentInfoTask::complete calls this only
  // while the document has metadata.
  if (text != "undefined")
    flag = text.getIntValue() != 0;
}

juce::Time getAssignDate(const juce::XmlElement* assignment)
{
  return childTime(assignment, "assigndate");
}

juce::Time getDueDate(const juce::XmlElement* assignment)
{
  return childTime(assignment, "duedate");
}

// Without a date this is the epoch, so checkShowGrade finds it already past and releases the grade
// at once.
juce::Time getGradeReleaseDate(const juce::XmlElement* assignment)
{
  return childTime(assignment, "dateshowinggrade");
}

bool allowsMultipleSubmission(const juce::XmlElement* assignment)
{
  return childFlag(assignment, "allowmultisubmission");
}

bool isGradeDelayed(const juce::XmlElement* assignment)
{
  return childFlag(assignment, "delayshowinggrade");
}

juce::XmlElement* Document::getMetadataAssignment(const juce::XmlElement* element)
{
  return element != nullptr ? element->getChildByName("assignment") : nullptr;
}

// The value is the assignment's uuid, by which queueAssignmentInfoRefresh asks the server; when it
// is empty no request is made.
juce::String Document::getMetadataValue(const juce::XmlElement* assignment)
{
  return childText(assignment, "uuid");
}

bool Document::shouldUploadFile() const
{
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  return assignmentMetadata != nullptr && childFlag(getMetadataAssignment(assignmentMetadata), "uploadfiletoserver");
}
