#pragma once
// A window host that never reaches the desktop, so document tests need no X
// display. Its frame mirrors the shell's: a 48-pixel top bar over the page
// view that holds the document's Content (1024 by 704 in all); task views
// are the frame's children. Every call the document makes is recorded.
#include "services/DocumentHandler.h"
#include "document/Content.h"
#include "document/ShellServices.h"

#include <memory>

class HeadlessFrame : public DocumentHandler, public juce::Component
{
public:
  using DocumentHandler::DocumentHandler;
  juce::Component topBar;
  juce::Viewport pageView;
};

class HeadlessWindow : public WindowHost
{
public:
  explicit HeadlessWindow(Document& document);
  ~HeadlessWindow() override;

  Content* getContent() override { return content.get(); }
  void setName(const juce::String& title) override { name = title; }
  juce::String getName() const override { return name; }
  void toFront() override { ++toFrontCalls; }
  bool isActiveWindow() const override { return active; }
  void focusContent() override { ++focusCalls; }
  juce::Component* getFrameComponent() override { return &frame; }
  int getContentWidth() const override { return frame.getWidth(); }
  int getTopBarBottom() const override { return frame.topBar.getBottom(); }
  juce::Point<int> getViewPosition() const override { return frame.pageView.getViewPosition(); }
  juce::Viewport* getViewport() override { return &frame.pageView; }
  void updatePageGroupWidth() override { ++pageGroupWidthUpdates; }
  void showEditor(int kind) override { editorKind = kind; }
  // As the framework's: each runs the document's timer display.
  void refreshControls() override;
  void refreshSignIn() override;
  void showSignInState(bool isSignedIn) override { signedIn = isSignedIn; }
  void updateGradeControls() override { ++gradeControlUpdates; }
  void showAssignmentSettings() override { ++assignmentSettingsShown; }
  void hideTip() override
  {
    ++hideTipCalls;
    tipKind = 0;
  }
  int getTipKind() const override { return tipKind; }
  void showTip(int kind, const juce::String& text, juce::Colour colour) override
  {
    ++showTipCalls;
    tipKind = kind;
    tipText = text;
    tipColour = colour;
  }
  void setStartTimerVisible(bool visible) override { startTimerVisible = visible; }
  void setCountdownVisible(bool visible) override { countdownVisible = visible; }
  void setCountdownText(const juce::String& text, juce::Colour colour) override
  {
    countdownText = text;
    countdownColour = colour;
  }
  void layoutTopBar() override { ++topBarLayouts; }
  void showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes) override
  {
    coverText = true;
    coverTexts = {title, text, notes};
    ++coversShown;
  }
  void hideCoverText() override
  {
    coverText = false;
    coverTexts.clear();
  }
  bool hasCoverText() const override { return coverText; }

  Document& document;
  HeadlessFrame frame;
  std::unique_ptr<Content> content;
  juce::String name;
  int toFrontCalls = 0, focusCalls = 0, pageGroupWidthUpdates = 0, editorKind = -1;
  int refreshControlsCalls = 0, refreshSignInCalls = 0, gradeControlUpdates = 0;
  int assignmentSettingsShown = 0, hideTipCalls = 0;
  // The last tip shown.
  int showTipCalls = 0, tipKind = 0;
  juce::String tipText;
  juce::Colour tipColour;
  bool signedIn = false, startTimerVisible = true, countdownVisible = true, coverText = false;
  // The countdown label, the top bar's layouts, and the cover's title, text
  // and notes while one is shown.
  juce::String countdownText;
  juce::Colour countdownColour;
  int topBarLayouts = 0, coversShown = 0;
  juce::StringArray coverTexts;
  // Whether the window counts as the active one (the cursor shows only then).
  bool active = false;
};

class HeadlessShell : public ShellServices
{
public:
  WindowHost* makeWindow(Document& document) override { return new HeadlessWindow(document); }
};
