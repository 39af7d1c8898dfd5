#pragma once
// The application's menu bar model: which menus exist, in which order, and
// which command items, separators and submenus each holds. Every item is a
// command item of the command manager, so its text and state come from the
// command's information when the menu is built; the framework leaves out
// the items of commands that are not registered.
#include "app/Commands.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Globals;

class Menu : public juce::MenuBarModel
{
public:
  explicit Menu(Globals& globals);
  ~Menu() override;

  juce::StringArray getMenuBarNames() override;
  juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
  void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;
  // A closed menu gives the keyboard back to the active window's page.
  void menuBarActivated(bool isActive) override;

  static int makeCommandId(int kind) { return ::makeCommandId(kind); }

  // The longest window title the Window menu shows whole.
  static constexpr int maxWindowItemLength = 80;

private:
  Globals& globals;
};
