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
// Uploads a file to the course server; true when the server took it.
// Without a document the request is made once, on the calling thread. With
// one, each attempt runs on the network thread while the document's window
// shows a progress box with Cancel; a success is shown, a failure (or the
// box closed) asks whether to try again, Cancel gives up at once.
bool uploadFile(Globals& globals, Document* document, const juce::String& path, const juce::String& displayName);

// The progress an upload reports, for the box of its attempt: context is the
// attempt's box slot. Called on the uploading thread; false once the box is
// gone or its Cancel was pressed, which stops the upload.
bool uploadProgressCallback(void* context, juce::int64 sent, juce::int64 total);
