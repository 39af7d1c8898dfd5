#pragma once
// snvtool doc run's commands on whole flow objects.
#include <juce_core/juce_core.h>

class Document;
class Globals;

// Runs one command; false when the words are none of them.
//   insert text TEXT | insert image PATH | insert linefill | insert pagefill
//     inserts at the cursor as the insert commands do (the rest of the line
//     is the text, its words one space apart)
//   cursor K before|after   the page group's cursor, in cursor mode
//   range A B               the selection range
//   delete                  the Delete command on the selected objects
//   copy objects | cut objects | paste objects
//   drop history            empties the undo history
//   flow                    prints the objects, the cursor, the selection,
//                           the assignment type and the resources
//   echo WORDS              prints the line as it is (a marker in the output)
bool runFlowEditCommand(Globals& globals, Document& document, const juce::StringArray& words);
