#pragma once
// The text of the X selection, read on a display connection of our own.
//
// The framework reads the selection into a string that ends at the first
// zero byte, so text another program put on the clipboard lost everything
// after a NUL. Here the selection's bytes are read whole and the zero bytes
// alone are left out (a text box cannot hold them).
#include <juce_core/juce_core.h>

// The clipboard's text, else the primary selection's (as the framework
// reads them), made well-formed; empty when neither holds text or the owner
// does not answer within a second. While this program owns the selection
// the framework answers from its own copy.
juce::String readSystemClipboardText();
