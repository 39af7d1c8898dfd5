#pragma once
// The application's commands: identifiers of a kind and an index, the table
// that tells for each kind its name, key and states, and the helpers the
// actions share. The application object is the command manager's one
// target; its getCommandInfo and perform (AppCommands.cpp) read the table
// and run the actions.
#include <juce_gui_basics/juce_gui_basics.h>

class Document;
class FlowObject;
class Globals;
class TaskView;

// A command identifier: the kind in the high 16 bits, the index (which file,
// window or topic of a listed kind; 0 otherwise) in the low 16 bits.
constexpr int makeCommandId(int kind)
{
  return int(unsigned(kind) << 16);
}
// The kind keeps the identifier's sign (an arithmetic shift).
constexpr int commandKindFromId(int id)
{
  return id >> 16;
}
constexpr int commandIndexFromId(int id)
{
  return id & 0xffff;
}
// Appends the identifiers of the kind with the indices 0 to count - 1.
void addCommandRun(juce::Array<juce::CommandID>& commands, int kind, int count);

// The registered identifiers in their order; entries is the count of the
// network manager's downloadable-assignment items (kind 82).
void addAllCommands(juce::Array<juce::CommandID>& commands, int assignmentEntries);

// The How-To topics 0 to 9: the translated label and the support article's
// address; empty for any other index.
juce::String GetHowToLabel(int index);
juce::String GetHowToLink(int index);

// Fills the record of the identifier from the table for the current
// document (which may be none): name, keys, active and ticked. False for a
// kind without a row (the record then stays active and unnamed).
bool fillCommandInfo(Globals& globals, int id, juce::ApplicationCommandInfo& info);

// The keys of a record as text: "ctrl+S", "ctrl+shift+Z", "ctrl+alt+R",
// several separated by blanks.
juce::String describeKeys(const juce::ApplicationCommandInfo& info);

// The object that Delete takes away whole when it is selected by a click: a
// picture or a question, outside the student role; none otherwise (a text
// box and a score edit what they hold).
FlowObject* selectedObjectToDelete(const Document& document);

// Asks for a document or an exported PDF and loads it into the current
// document (a new one when there is none, or a new window when it is in use).
void openDocumentWithDialog(Globals& globals, Document* current);

// Takes the grade report out of the assignment metadata.
void removeGradeReport(juce::XmlElement& metadata);

// The folders and addresses the commands open with the desktop's handler.
juce::String teacherDocumentationAddress();
