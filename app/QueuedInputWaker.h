#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** The framework reads X events only when bytes arrive on the display's
    connection. A round trip of the program's own between two wake-ups (a
    timer asking where the pointer is) makes the X library read any waiting
    click or key into its queue while it waits for the reply; nothing then
    arrives on the connection, and the input waits unseen until some other
    event comes. The returned timer looks at that queue on the message thread
    and, when it holds events, sends the program an event it ignores, so that
    the framework wakes and reads them all. Null where there is no X display,
    so a run without one is unchanged. */
std::unique_ptr<juce::Timer> startQueuedInputWaker();
