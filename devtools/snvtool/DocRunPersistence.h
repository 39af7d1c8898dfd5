#pragma once
// The commands of snvtool doc run that drive what a run keeps: the settings
// file, the log and the state file.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
// One command of snvtool doc run's language on the current document; false
// when there is no such command.
bool runDocCommand(Globals& globals, const juce::StringArray& words, const juce::File& crashFolder);
// Runs the command when it is one of these; false when it is not.
bool runPersistenceCommand(Globals& globals, const juce::StringArray& words, const juce::File& crashFolder);
// A local time written "YYYY-MM-DD" "HH:MM:SS"; the time 0 when it is not one.
juce::Time fixedTime(const juce::String& date, const juce::String& time);
// The grade-report queue, the server time, the scripted assignment
// information replies and the advance of the clocks (DocRunQueue.cpp).
bool runQueueCommand(Globals& globals, const juce::StringArray& words);
} // namespace snvtool
