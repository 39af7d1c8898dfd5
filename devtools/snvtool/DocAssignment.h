#pragma once
// snvtool doc run's commands of a document's assignment life: the
// countdown, the load's set-up, the user's refresh and the state printed.
#include <juce_core/juce_core.h>

class Document;
class Globals;

namespace snvtool
{
// Runs "start", "tick N", "wait-counting MS", "wait-left SECONDS MS",
// "refresh" (unless a text box is selected, whose editor has its own),
// "finish" and "assignment"; false when the words are none of them.
bool runAssignmentCommand(Globals& globals, Document& document, const juce::StringArray& words);
// In a window run without a start-timer command of the shell, the top bar's
// start button reaches the current document's countdown through this one.
void installStartTimerCommand(Globals& globals);
} // namespace snvtool
