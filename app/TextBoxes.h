#pragma once
// Text boxes put into a document's flow by code rather than typed: a
// heading, an empty spacer, and a text in a given style. Each goes in at the
// text cursor as one undoable step, and the cursor moves past it, so that
// successive calls lay the boxes out in call order.
#include <juce_core/juce_core.h>

class Document;
struct TextStyle;

// The default text style made bold, in a muted blue.
void addHeadingTextBox(Document& document, const juce::String& text);
// An empty box whose text size is the height in inches (72 points each), so
// that it holds that much space in the flow.
void addSpacerTextBox(Document& document, double inches);
void addTextBox(Document& document, const juce::String& text, const TextStyle& style);
