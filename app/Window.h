#pragma once
// A document's desktop window: its Framework (top bar and page view with the
// document's Content), placed in a cascade, turning its close button into
// the question whether to save and then closing the document.
#include "app/Framework.h"
#include "services/DocumentHandler.h"
#include "document/ShellServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Window : public DocumentHandler, public juce::DocumentWindow, public juce::FileDragAndDropTarget, public WindowHost
{
public:
  explicit Window(Document& document);
  ~Window() override;

  // Places the n-th window of the run (n the window count) and counts it.
  void placeCascaded();
  void closeButtonPressed() override;
  // Activation makes the document the current one.
  void activeWindowStatusChanged() override;
  // Only drags of document files ("snv" in any case) and nothing else.
  bool isInterestedInFileDrag(const juce::StringArray& files) override;
  void filesDropped(const juce::StringArray& files, int x, int y) override;
  // Keys that come to the window itself, when no component holds the
  // keyboard, go to the page.
  bool keyPressed(const juce::KeyPress& key) override;

  Framework* getFramework() const;

  // WindowHost
  Content* getContent() override;
  void setName(const juce::String& title) override;
  juce::String getName() const override;
  void toFront() override;
  bool isActiveWindow() const override;
  void focusContent() override;
  juce::Component* getFrameComponent() override;
  int getContentWidth() const override;
  int getTopBarBottom() const override;
  juce::Point<int> getViewPosition() const override;
  void updatePageGroupWidth() override;
  void showEditor(int kind) override;
  void refreshControls() override;
  void refreshSignIn() override;
  void showSignInState(bool signedIn) override;
  void updateGradeControls() override;
  void showAssignmentSettings() override;
  void hideTip() override;
  void showTip(int kind, const juce::String& text, juce::Colour colour) override;
  int getTipKind() const override;
  juce::Viewport* getViewport() override;
  void setStartTimerVisible(bool visible) override;
  void setCountdownVisible(bool visible) override;
  void setCountdownText(const juce::String& text, juce::Colour colour) override;
  void layoutTopBar() override;
  void showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes) override;
  void hideCoverText() override;
  bool hasCoverText() const override;
};

// What the window's close button does, for a window of any kind: under the
// application lock, beeps while a task view runs modally; else asks to save
// (stopping on cancel or a save that did not write the own file), asks about
// unsubmitted reports before the last document goes, closes the document and
// quits after the last one. False when the document stays open.
bool closeDocumentWindow(Document& document);

// The shell's services: documents get a Window.
class WindowShell : public ShellServices
{
public:
  WindowHost* makeWindow(Document& document) override;
};
