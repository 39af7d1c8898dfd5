#pragma once
// The content of a document window: the top bar across the top and, below
// it, the page view, a viewport that owns the document's Content.
#include "app/TopBar.h"
#include "app/core/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Content;

class Framework : public DocumentHandler, public juce::Component, public juce::ComponentListener
{
public:
  Framework(Document& document, Globals& globals, Content* content);
  ~Framework() override;

  void resized() override;
  void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

  TopBar& getTopBar() { return *topBar; }
  Content* getContent() const;
  juce::Viewport& getViewport() { return *pageView; }
  int getContentWidth() const { return getWidth(); }

  // Zoom mode 3: fit the page width.
  void updatePageGroupWidth();
  // Places the page view: centred when the Content is smaller than the free
  // area, at its corner once the Content outgrows it.
  void layoutViewport();

  void showEditor(int kind) { editorKind = kind; }
  int getEditorKind() const { return editorKind; }
  void refreshControls();
  void refreshSignIn();
  void updateGradeControls();
  void showAssignmentSettings();
  void hideTip() {}
  void hideCoverText() {}
  bool hasCoverText() const { return false; }

private:
  std::unique_ptr<TopBar> topBar;
  std::unique_ptr<juce::Viewport> pageView;
  int zoomMode = 1;
  int editorKind = 0;
};
