#pragma once
// snvtool doc run's commands of the page workspace and the flow.
#include <juce_core/juce_core.h>

class Document;

// Runs one page or flow command; false when the words are none of them.
bool runPageCommand(Document& document, const juce::StringArray& words);
