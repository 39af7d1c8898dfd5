/*
 * Closing follows one of two ownership paths, chosen by a single flag. Running the window modally
 * sets that flag first, so a later close only hides the window, detaches the content and ends the
 * loop, and the caller still holds valid objects. A window never run that way deletes its content
 * and then itself. Escape takes the same path as the close button.
 */
#include "services/TaskWindow.h"

TaskWindow::TaskWindow(const juce::String& title, juce::Component* content, bool resizable, bool alwaysOnTop)
    : juce::DocumentWindow(title, juce::Colour(0xff555555), juce::DocumentWindow::closeButton, true)
{
  setUsingNativeTitleBar(true);
  setAlwaysOnTop(alwaysOnTop);
  setContentNonOwned(content, true);
  centreWithSize(getWidth(), getHeight());
  setResizable(resizable, false);
  setVisible(true);
}

std::function<int(TaskWindow&)>& TaskWindow::modalRunner()
{
  static std::function<int(TaskWindow&)> runner;
  return runner;
}

int TaskWindow::runModal()
{
  modalOwned = true;
  // An installed runner replaces the loop entirely, and its result is returned as the modal
  // result.
  if (modalRunner())
    return modalRunner()(*this);
#if JUCE_MODAL_LOOPS_PERMITTED
  return runModalLoop();
#else
  return 0;
#endif
}

void TaskWindow::closeButtonPressed()
{
  setVisible(false);
  // Fetched before the content is cleared, since the window no longer knows its content
  // afterwards.
  juce::Component* content = getContentComponent();
  clearContentComponent();
  if (isCurrentlyModal())
    exitModalState(0);
  if (modalOwned)
    return;
  delete content;
  delete this;
}

bool TaskWindow::keyPressed(const juce::KeyPress& key)
{
  if (!key.isKeyCode(juce::KeyPress::escapeKey))
    return juce::DocumentWindow::keyPressed(key);
  // This may delete the window, so no member is touched after it.
  closeButtonPressed();
  return true;
}

void TaskWindow::focusGained(FocusChangeType)
{
  if (juce::Component* content = getContentComponent(); content != nullptr && content->isShowing())
    content->grabKeyboardFocus();
}
