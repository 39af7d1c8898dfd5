#pragma once
// The seam through which the developer build adds its tools: a "Developer"
// menu at the end of the menu bar and the commands it holds. The shipped
// program installs nothing, so its menu bar and command table hold no trace
// of them.
#include <juce_gui_basics/juce_gui_basics.h>

class Document;
class Globals;

class DeveloperTools
{
public:
  virtual ~DeveloperTools() = default;
  // The name of the menu bar entry that holds the tools.
  static constexpr const char* menuName = "Developer";

  // Appends the identifiers of the tools' commands.
  virtual void addCommands(juce::Array<juce::CommandID>& commands) = 0;
  // Fills the record of one of the tools' commands; false for any other.
  virtual bool fillCommandInfo(int commandId, juce::ApplicationCommandInfo& info) = 0;
  // Fills the "Developer" menu.
  virtual void fillMenu(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu) = 0;
  // Runs the command on the document that has the focus (none possible);
  // false when the command is not one of the tools'.
  virtual bool perform(Globals& globals, int commandId, Document* focused) = 0;
  // Called before the Globals are deleted: whatever the tools run on
  // threads of their own stops here.
  virtual void shutdown(Globals& globals) = 0;
};

// Installs the tools (not owned; none removes them) and returns the ones
// installed before.
DeveloperTools* installDeveloperTools(DeveloperTools* tools);
DeveloperTools* getDeveloperTools();
