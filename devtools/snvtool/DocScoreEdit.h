#pragma once
// snvtool doc run's score-editing commands: "flow K graphics", "flow K press
// NODE|at X Y", "flow K drag NODE STEPS", "flow K release", "flow K
// selected", "tip", and "type TEXT" while a score is the selected object.
// Nodes are named as in the note listings (P.V), "token P" or "markup P.K".
#include <juce_core/juce_core.h>

class Document;

// False for a command of another file.
bool runScoreEditCommand(Document& document, const juce::StringArray& words);
