#pragma once
// A plain top-level window around a component it does not own: dark grey,
// a close button only, the native title bar, centred at the content's size.
// Run modally, its caller destroys window and content after the loop; a
// window made on the heap and never run modally deletes its content and
// itself when closed.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TaskWindow : public juce::DocumentWindow
{
public:
  TaskWindow(const juce::String& title, juce::Component* content, bool resizable, bool alwaysOnTop);

  // Marks the window as its caller's and runs a modal loop until it is
  // hidden; returns the loop's result.
  int runModal();
  // What tests and snvtool run instead of the modal loop, so that nothing
  // waits for a user; empty runs the loop.
  static std::function<int(TaskWindow&)>& modalRunner();
  void closeButtonPressed() override;
  // Escape closes the window as its close button does: a window without a
  // title bar of the desktop's (or a user without a mouse) has no other way
  // out, and a modal one held every other window meanwhile.
  bool keyPressed(const juce::KeyPress& key) override;
  // The keys the window is given go on to the first control of its content:
  // left with the window itself, Tab had nowhere to move them from.
  void focusGained(FocusChangeType cause) override;

private:
  bool modalOwned = false;
};
