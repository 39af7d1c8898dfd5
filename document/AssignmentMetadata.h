#pragma once
// Readers and writers of the assignment metadata element a document carries
// ("filemetadata": the course, the assignment's dates and rules, the student,
// the course settings and, once graded, the grade report). Every reader
// takes an element that may be none and gives its default for an element or
// child that is absent. An integer value is the leading decimal number of
// the text (0 without digits).
#include <juce_core/juce_core.h>

#include <memory>

// "filemetadata" of type "public-assignment" with "assignment" > "title",
// "comments"; and the same of type "public-tutorial" with "tutorial".
std::unique_ptr<juce::XmlElement> makePublicAssignmentMetadata(const juce::String& title,
                                                               const juce::String& comments);
std::unique_ptr<juce::XmlElement> makePublicTutorialMetadata(const juce::String& title, const juce::String& comments);

// Replaces the texts of "comments", "assigndate", "duedate",
// "acceptsubmitafterdue", "allowmultisubmission", "delayshowinggrade",
// "dateshowinggrade" and "uploadfiletoserver" (in this order) by the new
// texts; a child the element lacks is not made. True when a text changed.
bool updateAssignmentSettings(juce::XmlElement* assignment, const juce::StringArray& texts);

// "course" > "settings", and its child whose "name" attribute is the name.
juce::XmlElement* getCourseSettings(const juce::XmlElement* metadata);
juce::XmlElement* findCourseSetting(const juce::XmlElement* metadata, const juce::String& name);

// Of the metadata element.
bool isCourseAssignment(const juce::XmlElement* metadata);
juce::String getCourseTitle(const juce::XmlElement* metadata);
juce::XmlElement* getInstructorsElement(const juce::XmlElement* metadata);
// The first instructor's name; "No Instructor Name" (with a warning line)
// when there is none.
juce::String getInstructorName(const juce::XmlElement* metadata);

// Of the "assignment" element.
juce::String getAssignmentTitle(const juce::XmlElement* assignment);
juce::String getAssignmentComments(const juce::XmlElement* assignment);
juce::String getAssignmentFileType(const juce::XmlElement* assignment);
// False for "undefined" and for a text whose value is 0.
bool isTimedAssignment(const juce::XmlElement* assignment);
juce::int32 getTimedAssignmentTime(const juce::XmlElement* assignment);
// "undefined" leaves the flag; any other text (an absent child too) sets it
// to whether its value is not 0.
void readIncrementalGrading(const juce::XmlElement* assignment, bool& flag);
juce::Time getAssignDate(const juce::XmlElement* assignment);
juce::Time getDueDate(const juce::XmlElement* assignment);
juce::Time getGradeReleaseDate(const juce::XmlElement* assignment);
bool allowsMultipleSubmission(const juce::XmlElement* assignment);
bool isGradeDelayed(const juce::XmlElement* assignment);
