#pragma once
// The content of a document window: the top bar across the top, the edit
// panel on the right, the page view (a viewport that owns the document's
// Content) below the bar, and two transient overlays, the tip bar and the
// cover text.
#include "app/EditPanel.h"
#include "app/Tip.h"
#include "app/TopBar.h"
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Content;

class Framework : public DocumentHandler,
                  public juce::Component,
                  public juce::ComponentListener,
                  public juce::Button::Listener,
                  public juce::FocusChangeListener
{
public:
  Framework(Document& document, Globals& globals, Content* content);
  ~Framework() override;

  // A text field of the frame taking the keys first hands the command
  // shortcuts it would type as characters to the commands (see the .cpp).
  void globalFocusChanged(juce::Component* focused) override;

  void resized() override;
  void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
  // Only the cover text's OK button reaches it: the cover goes.
  void buttonClicked(juce::Button* button) override;

  TopBar& getTopBar() { return *topBar; }
  EditPanel& getEditPanel() { return *editPanel; }
  Content* getContent() const;
  juce::Viewport& getViewport() { return *pageView; }
  // Visible, and its window on screen.
  bool isEditPanelShowing() const;
  // The frame's width less the edit panel's when it is showing.
  int getContentWidth() const;
  void setEditPanelVisible(bool show);

  void showEditor(int kind);
  bool isShowingEditor(int kind) const;

  // Zoom mode 1: a fixed factor.
  void setZoom(double factor);
  // Zoom mode 2: fit the whole page.
  void updatePageGroupSize();
  // Zoom mode 3: fit the page width.
  void updatePageGroupWidth();
  // Stores the mode; the next layout applies it.
  void setZoomMode(int mode) { zoomMode = mode; }
  int getZoomMode() const { return zoomMode; }
  bool isFitPage() const { return zoomMode == 2; }
  bool isFitPageWidth() const { return zoomMode == 3; }
  // Places the page view: centred when the Content is smaller than the free
  // area, at its corner once the Content outgrows it.
  void layoutViewport();

  void refreshControls();
  void refreshSignIn();
  void updateGradeControls();
  void showAssignmentSettings();

  // The tip bar: shown, or updated in place when one is shown.
  void showTip(int kind, const juce::String& text, juce::Colour colour);
  void hideTip();
  Tip* getTip() const { return tip.get(); }
  void layoutTip();

  // The cover text over the page view, replacing any shown before.
  void showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes);
  void hideCoverText();
  bool hasCoverText() const { return coverText != nullptr; }
  CoverText* getCoverText() const { return coverText.get(); }

private:
  std::unique_ptr<TopBar> topBar;
  std::unique_ptr<EditPanel> editPanel;
  std::unique_ptr<juce::Viewport> pageView;
  std::unique_ptr<Tip> tip;
  std::unique_ptr<CoverText> coverText;
  int zoomMode = 1;
};
