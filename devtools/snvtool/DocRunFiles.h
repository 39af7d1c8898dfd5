#pragma once
// The commands of snvtool doc run that save and load document files and set
// the assignment metadata.
#include <juce_core/juce_core.h>

class Document;
class Globals;

namespace snvtool
{
// Runs the command when it is one of these; false when it is not.
bool runFileCommand(Globals& globals, Document& document, const juce::StringArray& words);
// The file and assignment state, as file-state prints it.
juce::String describeFileState(Document& document);
} // namespace snvtool
