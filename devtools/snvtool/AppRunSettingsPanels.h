#pragma once
// snvtool app run --window: the document settings and application settings
// editors of the current document's edit panel, operated by control name.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
// Runs one command; false when the words are none of these.
//   panel document [layout|assignment]   the document settings editor shown,
//                              on that tab when one is named
//   panel application          the application settings editor shown; an
//                              editor shown by panel refreshes only on tick
//   tick                       one refresh of the editor on show
//   dump-panel                 the editor on show: title, tabs, and every
//                              control of the page on show, one a line
//   choose-item NAME ID        an item of a box chosen (paper, orientation,
//                              flow, zoom)
//   set-slider NAME V          margin-left|right|top|bottom, grade-A+ ...
//                              grade-D- set as a user would
//   click NAME                 a button clicked: info, retake, continue,
//                              report; errors ... theory, redraw,
//                              reset-colors, auto-sign-in, choose
//   pick-colour NAME R G B     a colour button's selector set to the colour
//   page-info                  paper size, portrait, page flow, zoom factor
//                              and mode, and the four margins by edge
//   colours                    the 13 markup colour slots as ARGB
bool runSettingsPanelCommand(Globals& globals, const juce::StringArray& words);
} // namespace snvtool
