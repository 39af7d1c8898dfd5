/*
 * Gives the off-screen frame a fixed layout, lends its page view a content component the view does
 * not own, and counts refresh requests before running the document's timer display.
 */
#include "tests/support/document/HeadlessWindow.h"

#include "document/Document.h"

HeadlessWindow::HeadlessWindow(Document& document)
    : document(document), frame(document, document.getGlobals()), content(std::make_unique<Content>(document))
{
  frame.setSize(1024, 704);
  frame.topBar.setBounds(0, 0, 1024, 48);
  frame.pageView.setBounds(0, 48, 1024, 656);
  frame.pageView.setViewedComponent(content.get(), false);
  frame.addAndMakeVisible(frame.topBar);
  frame.addAndMakeVisible(frame.pageView);
}

HeadlessWindow::~HeadlessWindow()
{
  // The content is destroyed before the frame, so the view must let go of it first.
  frame.pageView.setViewedComponent(nullptr, false);
  frame.removeAllChildren();
}

void HeadlessWindow::refreshControls()
{
  ++refreshControlsCalls;
  document.refreshTimerDisplay();
}

void HeadlessWindow::refreshSignIn()
{
  ++refreshSignInCalls;
  document.refreshTimerDisplay();
}
