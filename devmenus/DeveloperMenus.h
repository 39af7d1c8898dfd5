#pragma once
// The developer build's tools: the "Developer" menu with its submenus
// "Debug", "Spacing", "Network Test" and "Tests", the commands of kinds 54
// to 57 they hold, and their actions on the focused document.
#include "app/DeveloperTools.h"

class DeveloperMenus : public DeveloperTools
{
public:
  void addCommands(juce::Array<juce::CommandID>& commands) override;
  // Every item is enabled and none is ticked.
  bool fillCommandInfo(int commandId, juce::ApplicationCommandInfo& info) override;
  void fillMenu(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu) override;
  bool perform(Globals& globals, int commandId, Document* focused) override;
  void shutdown(Globals& globals) override;

  // The item text of a command of the tools; empty for any other.
  static juce::String itemText(int commandId);
};

// Installs the one set of developer tools of the process and returns the
// tools installed before.
DeveloperTools* installDeveloperMenus();
