#pragma once
// snvtool app run --window: the commands that look at and drive the current
// document's window frame (top bar, edit panel, tip, cover, message boxes),
// and the harness's answers to the window's boxes and pop-up menus.
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <memory>

class Globals;
class SonavertApplication;

namespace snvtool
{
class WindowDriver
{
public:
  // Answers boxes and menus from the answers (then 0) and prints each link
  // opened instead of opening it.
  WindowDriver(SonavertApplication& app, std::deque<int>& answers);
  ~WindowDriver();
  // True when the command was one of the window's.
  bool run(Globals& globals, const juce::StringArray& words);

private:
  struct State;
  std::unique_ptr<State> state;
};
} // namespace snvtool
