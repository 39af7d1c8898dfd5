#pragma once
// snvtool app run --window: the media import dialog of the current document
// (panel 15 or 16), driven through the handlers the framework calls while
// something is dragged over its drop area (an external drag cannot be made
// under a virtual display): drop-target, drag-files PATH..., drag-text TEXT,
// drag-exit, drag-drop, av-import.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
bool runMediaWindowCommand(Globals& globals, const juce::StringArray& words);
}
