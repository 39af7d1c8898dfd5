#pragma once
// The texts made from a finished grade report: the short grade of the top
// bar, the grading panel's line and the HTML page a student opens in a
// browser. They only read the report; everything read from it comes from a
// document or a server and is escaped on its way into the page.
#include <juce_core/juce_core.h>

// "&", "<", ">", the double and the single quote as character references,
// in one pass; everything else as it is.
juce::String escapeHtml(const juce::String& text);
// Appends the escaped text to the stream as UTF-8.
void writeEscapedHtml(juce::OutputStream& out, const juce::String& text);

// The fields of the report's summary; empty without a summary, or for the
// "grade" fields without a "grade".
juce::String gradeReportDate(const juce::XmlElement* gradeReport);
juce::String gradeReportPointsPossible(const juce::XmlElement* gradeReport);
juce::String gradeReportPointsAchieved(const juce::XmlElement* gradeReport);
juce::String gradeReportPercent(const juce::XmlElement* gradeReport);
juce::String gradeReportLetter(const juce::XmlElement* gradeReport);
juce::XmlElement* gradeReportAssessments(const juce::XmlElement* gradeReport);

// "63% D"; empty without a "grade".
juce::String gradeShortText(const juce::XmlElement* gradeReport);
// "D 63% (7.50 out of 12.00 points)"; empty without a "grade".
juce::String gradeSummaryText(const juce::XmlElement* gradeReport);
// The heading of an assessment section: the type's display name when its
// "type" is a decimal number, else the attribute's own text.
juce::String assessmentSectionName(const juce::XmlElement& section);
// The page of the metadata's grade report: the assignment title, the
// summary's table, then each section with its sonorities or choices.
juce::String makeHtmlGradeReport(const juce::XmlElement* metadata);
