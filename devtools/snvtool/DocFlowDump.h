#pragma once
// snvtool's look at a document as the builder made it: flow-dump lists each
// flow object (its kind, text, style, image, attachments, and for a score
// and a question their summary), page-info the page group's flow, zoom and
// orientation.
#include <juce_core/juce_core.h>

class Document;

// Runs flow-dump or page-info; false when the words are neither.
bool runFlowDumpCommand(Document& document, const juce::StringArray& words);
