#pragma once
// snvtool doc run's commands on the multiple-choice and image editors of the
// window's edit panel (doc run --window, app run --window), operating their
// controls as a user does on the current question or image.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs one editor command; false when the words are none of them. ROW
// counts the list's rows from 0; colours are channels 0 to 255.
//   mc-add | mc-remove | mc-up | mc-down      a click on the list button
//   mc-question TEXT | mc-answer ROW TEXT | mc-explain ROW TEXT
//                      the field focused, its text selected, TEXT typed one
//                      character at a time
//   mc-correct ROW | mc-multi | mc-bold | mc-italic    a click
//   mc-columns N | mc-points P | mc-size N  the slider set, with notification
//   mc-size-steps A B  the font size slider through every step from A to B
//   mc-colour R G B A | mc-background R G B A
//                      the button's colour selector opened and set to the
//                      colour, as a pick in it
//   mc-focus ROW       the keyboard focus to the row's answer field
//   editor-refresh     one refresh of the shown editor, as its timer makes it
//   image-click left|center|right
//   image-size V | image-size-steps A B    the size slider (steps of 0.1)
//   rows               each row: correct flag, texts, colour and selection,
//                      then "rows N selected R"
//   sliders            the shown editor's sliders in order
//   mc-style           the current question's styling and the colour
//                      buttons' text colours
//   controls [screen]  the shown editor's controls, when it is one of these;
//                      with screen, their bounds on the screen
bool runSideEditorCommand(Globals& globals, Document& document, const juce::StringArray& words);
