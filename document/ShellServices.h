#pragma once
// How the document reaches its window and the shell above it. The shell
// implements both interfaces and installs its ShellServices in the Globals;
// tests install a headless host.
#include <juce_gui_basics/juce_gui_basics.h>

class Content;
class Document;

// The document's window as the document uses it: the window with its frame
// (top bar, edit panel, page view) and the Content shown in the page view.
class WindowHost
{
public:
  virtual ~WindowHost() = default;

  virtual Content* getContent() = 0;
  virtual void setName(const juce::String& title) = 0;
  virtual juce::String getName() const = 0;
  virtual void toFront() = 0;
  virtual bool isActiveWindow() const = 0;
  // Keyboard focus to the window, then to the Content.
  virtual void focusContent() = 0;

  // The component that holds the top bar, the page view and the task views.
  virtual juce::Component* getFrameComponent() = 0;
  // The width left for the document beside the edit panel.
  virtual int getContentWidth() const = 0;
  // The bottom edge of the top bar in the frame.
  virtual int getTopBarBottom() const = 0;
  // The page view's view position in the Content.
  virtual juce::Point<int> getViewPosition() const = 0;

  // Fits the zoom so that one page fills the width beside the edit panel.
  virtual void updatePageGroupWidth() = 0;
  // Switches the edit panel to the editor of that kind.
  virtual void showEditor(int kind) = 0;
  // The top bar and the panels after a document change.
  virtual void refreshControls() = 0;
  // The top bar shows the sign-in state, then the timer display is refreshed.
  virtual void refreshSignIn() = 0;
  // The top bar's sign-in button shows signed in or signed out.
  virtual void showSignInState(bool signedIn) = 0;
  virtual void updateGradeControls() = 0;
  virtual void showAssignmentSettings() = 0;
  virtual void hideTip() = 0;
  // Shows the one-line tip bar under the top bar with a kind (2 remark,
  // 3 warning, 4 error), a text and a colour, or updates the one shown. A
  // window without a tip bar shows nothing.
  virtual void showTip(int kind, const juce::String& text, juce::Colour colour)
  {
    juce::ignoreUnused(kind, text, colour);
  }
  // The kind of the tip shown, 0 when none.
  virtual int getTipKind() const { return 0; }
  // The page view that scrolls the Content; none without one.
  virtual juce::Viewport* getViewport() { return nullptr; }
  // The top bar's "StartTimer" button and "Timer2" countdown label.
  virtual void setStartTimerVisible(bool visible) = 0;
  virtual void setCountdownVisible(bool visible) = 0;
  // The countdown label's text and text colour, set without notification.
  virtual void setCountdownText(const juce::String& text, juce::Colour colour) { juce::ignoreUnused(text, colour); }
  // Lays the top bar out again (it shows whether the assignment is past due).
  virtual void layoutTopBar() {}
  // The cover text laid over the page view (the assignment information):
  // a title, an instruction and notes; a new one replaces the one shown.
  virtual void showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes)
  {
    juce::ignoreUnused(title, text, notes);
  }
  virtual void hideCoverText() = 0;
  virtual bool hasCoverText() const = 0;
};

class ShellServices
{
public:
  virtual ~ShellServices() = default;
  // A new window for the document whose Content already exists.
  virtual WindowHost* makeWindow(Document& document) = 0;
};
