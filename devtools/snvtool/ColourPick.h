#pragma once
// Driving a side editor's colour button from a script: the events that a
// click, a text change or a change message posts are delivered with the
// application lock let go, and a colour is chosen in the selector the button
// opens.
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

class Globals;

namespace snvtool
{
// Runs the message loop for the milliseconds given, without the lock.
void deliver(Globals& globals, int milliseconds = 30);

// Clicks the button, waits (ten seconds at most) for a selector that was not
// open before, sets the colour with a change message and closes the
// selector's call-out as a click elsewhere would, waiting for it to go.
// False when no selector opened.
bool pickColour(Globals& globals, const std::function<juce::Array<juce::ColourSelector*>()>& openSelectors,
                juce::Button& button, juce::Colour colour);
} // namespace snvtool
