#pragma once
// snvtool doc run's text box commands.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs one text box command; false when the words are none of them.
//   text [key K] [size S] [width W] [border B] [margin M]
//        [background R G B A] [frame R G B A] [student] TEXT
//     appends a text box of the rest of the line's words, one space apart
//     ("\n" a line feed, "\t" a tab), in the default style changed by the
//     options (finite numbers)
//   boxes [chars]
//     lays the flow out and prints each text box's region, size, text size
//     and inset, with chars each character's origin in box coordinates
//   select I
//     selects text box I as its mouse-down would (the caret shows)
//   type TEXT | event key|char|TYPE CODE MODS | click X Y [COUNT] |
//   drag X1 Y1 X2 Y2
//     typed text (one Character event per code point, through the
//     Content), an InputEvent as it stands, and mouse events at the
//     selected text box's points in inches (the first box without one)
//   chars FIRST LAST KEY SIZE
//     sets those characters' style key and size, without undo
//   cut | copy | paste
//     the commands as they reach the selected text box
//   clipboard TEXT
//     puts TEXT on the system clipboard as another program would
//   runs
//     the box's text, its runs of equal key, size and colour, caret,
//     selection, the text clipboard's length and the system clipboard
// The system clipboard needs a window (doc run --window).
bool runTextCommand(Document& document, const juce::StringArray& words);

namespace snvtool
{
// Text boxes measure their text with the application's typefaces: loaded at
// the first text box of the run, or before a document that may hold some is
// loaded.
void loadDocumentTypefaces(Globals& globals);
} // namespace snvtool
