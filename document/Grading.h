#pragma once
// Grading a whole document into a grade report: every gradable flow object
// grades itself, the report's summary gets the totals, the percentage, the
// letter grade and the students' text answers, and the report goes into the
// assignment metadata before the document is saved and the report queued
// and submitted.
#include "services/GradeDistribution.h"

#include <juce_core/juce_core.h>

#include <memory>

class Document;

// Grades the document; true when no grade report is left queued after the
// submission, false when nothing was graded or a report stays queued.
bool GradeDocument(Document& document);

// "gradereport" with "summary" > "date" (the time given, as the report
// shows it) and an empty "assessments".
std::unique_ptr<juce::XmlElement> createGradeReport(juce::Time now);
// The report's date text: "3 Jul 2024 9:05:07pm".
juce::String gradeReportDateText(juce::Time time);
// Appends "grade" to the report's "summary" (made when missing) with the two
// totals (as 32-bit values), the rounded percentage and the letter under the
// distribution.
void writeGradeSummary(juce::XmlElement& report, const GradeDistribution& distribution, double pointsPossible,
                       double pointsAchieved);
// A total as the report stores it: exactly two decimals, half up away from
// zero, a minus sign before a negative value; "0.00" for a value that is not
// a finite number.
juce::String formatGradePoints(float points);
// The report's whole percentage: an exact half rounds up; 0 when the share
// is not a finite number.
juce::int64 gradePercent(double pointsPossible, double pointsAchieved);

// The letter of the first bound from A+ down to D- that the percentage
// reaches, else "F".
juce::String letterGrade(const GradeDistribution& distribution, double percent);
// "Weight" for 0, "A+" to "D-" for 1 to 12, "F" for 13, empty otherwise.
juce::String letterGradeName(int index);

// The metadata takes the report, in place of its old "gradereport" (at the
// same position) or as its last child; the report's texts keep only the
// characters XML can carry (see Grading.cpp).
void attachGradeReport(juce::XmlElement& metadata, std::unique_ptr<juce::XmlElement> report);
// The report's "summary" after its "textinputs" children are deleted; none
// without a summary.
juce::XmlElement* clearTextInputs(juce::XmlElement& report);
// Appends "textinput" with the id and the text under the summary's
// "textinputs", made as its last child when missing.
void addTextInput(juce::XmlElement& summary, const juce::String& id, const juce::String& text);
