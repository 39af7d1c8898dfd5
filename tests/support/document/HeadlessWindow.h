#pragma once
// A window host that never reaches the desktop: the document's Content lives
// in a plain component, and every call the document makes is recorded, so
// document tests need no X display.
#include "document/Content.h"
#include "document/ShellServices.h"

#include <memory>

class HeadlessWindow : public WindowHost
{
public:
  explicit HeadlessWindow(Document& document);
  ~HeadlessWindow() override;

  Content* getContent() override { return content.get(); }
  void setName(const juce::String& title) override { name = title; }
  juce::String getName() const override { return name; }
  void toFront() override { ++toFrontCalls; }
  bool isActiveWindow() const override { return false; }
  void focusContent() override { ++focusCalls; }
  void updatePageGroupWidth() override { ++pageGroupWidthUpdates; }
  void showEditor(int kind) override { editorKind = kind; }
  void refreshControls() override { ++refreshControlsCalls; }
  void refreshSignIn() override { ++refreshSignInCalls; }
  void showSignInState(bool isSignedIn) override { signedIn = isSignedIn; }
  void updateGradeControls() override { ++gradeControlUpdates; }
  void showAssignmentSettings() override { ++assignmentSettingsShown; }
  void hideTip() override { ++hideTipCalls; }
  void setStartTimerVisible(bool visible) override { startTimerVisible = visible; }
  void setCountdownVisible(bool visible) override { countdownVisible = visible; }
  void hideCoverText() override { coverText = false; }
  bool hasCoverText() const override { return coverText; }

  juce::Component frame;
  std::unique_ptr<Content> content;
  juce::String name;
  int toFrontCalls = 0, focusCalls = 0, pageGroupWidthUpdates = 0, editorKind = -1;
  int refreshControlsCalls = 0, refreshSignInCalls = 0, gradeControlUpdates = 0;
  int assignmentSettingsShown = 0, hideTipCalls = 0;
  bool signedIn = false, startTimerVisible = true, countdownVisible = true, coverText = false;
};

class HeadlessShell : public ShellServices
{
public:
  WindowHost* makeWindow(Document& document) override { return new HeadlessWindow(document); }
};
