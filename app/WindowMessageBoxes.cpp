/*
 * Shows messages and questions in InfoComponent boxes that live on the stack of the call showing
 * them. With a document, the box goes to run, which blocks in the document's task view and then
 * reads the box's result. Without one, question runs its own TaskView on the desktop, while choice
 * shows nothing and answers 0.
 */
#include "app/WindowMessageBoxes.h"

#include "services/InfoComponent.h"
#include "services/TaskView.h"
#include "services/Translation.h"
#include "document/Document.h"

void WindowMessageBoxes::announce(InfoComponent& box)
{
  if (!onShown)
    return;
  // The call is queued because the box's modal loop starts only after announce returns, and that
  // loop delivers it. The box may be gone by then, in which case the SafePointer gives null, and
  // onShown is tested again as it may have been cleared meanwhile. Since this is captured as a
  // plain pointer, the object has to outlive the queued call.
  const juce::Component::SafePointer<InfoComponent> shown(&box);
  juce::MessageManager::callAsync([this, shown] {
    if (InfoComponent* b = shown.getComponent(); b != nullptr && onShown)
      onShown(*b);
  });
}

int WindowMessageBoxes::run(InfoComponent& box, Document& document)
{
  announce(box);
  return document.showInTaskView(14, &box, true) == 0 ? box.getResult() : 0;
}

int WindowMessageBoxes::run(InfoComponent& box, Document* document)
{
  // Qualified to reach the base class: a plain run(box, nullptr) would choose this same overload
  // again and never end.
  return document != nullptr ? run(box, *document) : MessageBoxLayer::run(box, nullptr);
}

void WindowMessageBoxes::information(const juce::String& title, const juce::String& text, MessageIcon icon,
                                     Document* document)
{
  information(title, text, icon, document, 0, 0);
}

void WindowMessageBoxes::information(const juce::String& title, const juce::String& text, MessageIcon icon,
                                     Document* document, int width, int height)
{
  if (document == nullptr)
  {
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, text, translateKey("LabelOK"));
    return;
  }
  InfoComponent box(icon == MessageIcon::success ? 1 : 0, title, text, false, {}, {}, {}, width, height, 1, false);
  run(box, *document);
}

void WindowMessageBoxes::warning(const juce::String& title, const juce::String& text, Document* document)
{
  warning(title, text, document, 0, 0);
}

void WindowMessageBoxes::warning(const juce::String& title, const juce::String& text, Document* document, int width,
                                 int height)
{
  if (document == nullptr)
  {
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, text, translateKey("LabelOK"));
    return;
  }
  InfoComponent box(2, title, text, false, {}, {}, {}, width, height, 1, false);
  run(box, *document);
}

int WindowMessageBoxes::question(const juce::String& title, const juce::String& text, const juce::String& button1,
                                 const juce::String& button2, const juce::String& button3, Document* document)
{
  return question(title, text, button1, button2, button3, document, 1);
}

int WindowMessageBoxes::question(const juce::String& title, const juce::String& text, const juce::String& button1,
                                 const juce::String& button2, const juce::String& button3, Document* document,
                                 int lines)
{
  InfoComponent box(0, title, text, true, button1, button2, button3, 0, 0, lines, false);
  if (document != nullptr)
    return run(box, *document);

  // A window of its own, centred across the main display near its top.
  TaskView view(14, "Untitled", &box);
  const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
  // Without a display the view's own width is used, which puts it at x 0. On an area 1920 wide, a
  // view of 600 starts at (1920 - 600) / 2 = 660.
  const int areaWidth = display != nullptr ? display->userArea.getWidth() : view.getWidth();
  view.setTopLeftPosition((areaWidth - view.getWidth()) / 2, 50);
  view.setOpaque(true);
  view.addToDesktop(0);
  // Has to come before runModalOnDesktop, which returns only when the modal run is over.
  announce(box);
  view.runModalOnDesktop();
  view.removeFromDesktop();
  // The view is destroyed before the box, so the box is taken out first and the view has no child
  // left to deal with.
  view.removeChildComponent(&box);
  return box.getResult();
}

int WindowMessageBoxes::choice(const juce::String& title, const juce::String& text, const juce::String& first,
                               const juce::String& second, Document* document, int lines, bool warning)
{
  if (document == nullptr)
    return 0;
  // The two texts fill the first and third button places; the middle one stays empty.
  InfoComponent box(warning ? 2 : 0, title, text, false, first, {}, second, 0, 0, lines, false);
  return run(box, *document);
}
