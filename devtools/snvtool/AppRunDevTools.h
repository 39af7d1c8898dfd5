#pragma once
// snvtool app run --developer: the developer test widgets, driven as a user
// would. The open widget is the points pane of a call-out box when one is
// shown, else the last parser window, else the current document's tool panel
// of kind 15 when it holds a developer widget. Only while one is open:
// widget (its controls and their states, one line each), type TEXT (into
// its text field; in a points pane type NAME TEXT into the value box of the
// row whose label key is NAME), key return, choose ITEM (a combo box item by
// its text), click NAME (a button by its name or text) and dismiss (the
// call-out box).
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
bool runDeveloperWidgetCommand(Globals& globals, const juce::StringArray& words, const juce::String& rest);
}
