#pragma once
// snvtool app run's commands of the import panel and the score chooser:
// import FILE, import-page, import-messages, import-set FIELD VALUE,
// import-press choose|import, chooser, chooser-page, chooser-select ID,
// chooser-click ROW CLICKS, chooser-row ROW (its centre on the screen),
// chooser-keep on|off.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
// True when the words were one of these commands (run on the current
// document).
bool runScorePanelCommand(Globals& globals, const juce::StringArray& words);
} // namespace snvtool
