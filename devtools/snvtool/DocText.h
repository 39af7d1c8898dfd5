#pragma once
// snvtool doc run's text box commands.
#include <juce_core/juce_core.h>

class Document;

// Runs one text box command; false when the words are none of them.
//   text [key K] [size S] [width W] [border B] [margin M]
//        [background R G B A] [frame R G B A] [student] TEXT
//     appends a text box of the rest of the line's words, one space apart
//     ("\n" a line feed, "\t" a tab), in the default style changed by the
//     options (finite numbers)
//   boxes [chars]
//     lays the flow out and prints each text box's region, size, text size
//     and inset, with chars each character's origin in box coordinates
bool runTextCommand(Document& document, const juce::StringArray& words);
