#pragma once
// snvtool doc run's commands on the text box editor of the window's edit
// panel (doc run --window), operating its controls as a user does on the
// selected text box.
#include "app/EditPanel.h"

#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs one editor command; false when the words are none of them.
//   bold | italic            a click on the toggle
//   justify left|center|right
//   size N                   the slider set to N, with notification
//   size-steps A B           the slider moved through every step from A to B
//   colour R G B A | background R G B A
//                            the button's colour selector opened and set to
//                            the colour (channels 0 to 1), as a pick in it
//   student-edit on|off      a click on the toggle when it differs
//   edit-id TEXT             typed into the identifier field, one character
//                            at a time
//   symbol N                 a click on symbol button N, from 1
//   refresh                  one refresh, as the editor's timer makes it
//   wait-edit-id MS TEXT     the events run until the selected box's
//                            identifier is TEXT, at most MS milliseconds
//   style                    the selected box's style and student settings
//   history                  the transactions undo would take back, newest
//                            first
//   controls [screen]        each control's name, bounds, enabled and on;
//                            with screen, its bounds on the screen
bool runTextStyleCommand(Globals& globals, Document& document, const juce::StringArray& words);

// The run's side-panel editors, installed while it lasts. With a window the
// typefaces are loaded first: the text box editor draws its symbol buttons
// from them when the window opens.
class SidePanelEditors
{
public:
  SidePanelEditors(Globals& globals, bool window);
  ~SidePanelEditors();

private:
  EditPanel::EditorFactory previous;
};
