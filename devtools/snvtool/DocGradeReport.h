#pragma once
// The grading commands of snvtool doc run, and the metadata file reader the
// grade-report commands share.
#include <juce_core/juce_core.h>

#include <memory>

class Document;
class Globals;

namespace snvtool
{
// The XML element of a file as a document body would admit it: at most
// 64 MB, no document type or other declaration, bounded nesting; none after
// an error line.
std::unique_ptr<juce::XmlElement> readScreenedXml(const juce::File& file);

// answer ID TEXT       a student-editable text box with the id and text
// graded TYPE POSSIBLE ACHIEVED
//                      a developer flow object graded for those points into
//                      an "assessment" of that "type" with one sonority;
//                      the "deduction TEXT" lines after it are its remarks
// grade                grades the document: "grade 1|0"
// report               the metadata element on one line
// texts                gradeShortText and gradeSummaryText, one a line
// html FILE            writes makeHtmlGradeReport of the metadata
// diagnostic [open]    the diagnostic report on standard output, or written
//                      to the private temporary folder and opened (the
//                      program started is printed, not run)
// show-grade on|off    whether the grade is released
// top-bar              the window's grade button and grade label
// temp-folder DIR      the private temporary folder (default: one of the run)
// Runs the command when it is one of these; false when it is not.
bool runGradingCommand(Globals& globals, Document& document, const juce::StringArray& words);
} // namespace snvtool
