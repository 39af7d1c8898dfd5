#pragma once
// snvtool doc run's score commands.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs "score ..." or "flow K ..."; false when the words are neither (or
// malformed).
bool runNotationCommand(Globals& globals, Document& document, const juce::StringArray& words);
