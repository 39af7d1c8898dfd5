#pragma once
// Real windows made by a test or by snvtool, outside the program's own
// application object. The framework's X11 layer ignores X errors (a window
// manager's missing atoms, for instance) only when it runs as a standalone
// application, which it recognises by an application factory being set; set
// one (never called) before the first window, so the test's windows behave
// as the program's do instead of ending the process on such an error.
#include <juce_events/juce_events.h>

inline void actAsStandaloneApplication()
{
  if (juce::JUCEApplicationBase::createInstance == nullptr)
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
}
