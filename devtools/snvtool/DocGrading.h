#pragma once
// snvtool doc run's grading commands of a score: the teacher's and the
// student's layer of a position typed as text, and the markings listed.
#include <juce_core/juce_core.h>

class NotationFlow;

// Runs "flow K override P TEXT", "flow K answer P TEXT", "flow K markup"
// and "flow K grade"; false when the words are none of them.
bool runGradingFlowCommand(NotationFlow& score, const juce::StringArray& words);
