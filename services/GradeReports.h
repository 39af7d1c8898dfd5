#pragma once
// Helpers of the grade-report queue (GradeReports.cpp).
#include <juce_core/juce_core.h>

class Document;
class Globals;

// The "percent-correct" attribute of the report's summary grade; empty when
// there is none (read as 0).
juce::String gradeReportPercentCorrect(const juce::XmlElement* gradeReport);
// An information box with the success icon.
void showSubmittedMessage(const juce::String& title, const juce::String& text, Document* document);
// Uploads a file to the course server. With a document a failure asks
// whether to try again and a success is shown; without one the request is
// made once. True when the server took the file.
bool uploadFile(Globals& globals, Document* document, const juce::String& path, const juce::String& displayName);
