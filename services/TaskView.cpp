#include "services/TaskView.h"

#include "services/DocumentHandler.h"
#include "services/Globals.h"
#include "services/Icons.h"

TaskView::TaskView(int type, const juce::String& title, juce::Component* content) : type(type), content(content)
{
  setComponentID(title);
  if (content != nullptr)
  {
    content->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(content);
  }
  closeButton = std::make_unique<juce::DrawableButton>("Close", juce::DrawableButton::ImageOnButtonBackground);
  setButtonIcon(*closeButton, IconCross);
  closeButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFFFF0000).withAlpha(0.4f));
  closeButton->addListener(this);
  // Shown only under the mouse: the keys stay with the hosted component.
  closeButton->setWantsKeyboardFocus(false);
  addChildComponent(*closeButton);
  removeMouseListener(this);
  addMouseListener(this, true);
  if (content != nullptr)
    setSize(content->getWidth() + 46, content->getHeight() + 38);
  setVisible(true);
}

TaskView::~TaskView()
{
  removeMouseListener(this);
  closeButton->removeListener(this);
  // The hosted component goes with the view unless its owner took it out;
  // while the view runs modally its caller owns it.
  if (!modal && content != nullptr && content->getParentComponent() == this)
  {
    removeChildComponent(content);
    delete content;
  }
}

int TaskView::runModal()
{
  auto* frame = dynamic_cast<DocumentHandler*>(getParentComponent());
  if (frame == nullptr)
    return 0;
  Globals& globals = frame->getGlobals();
  // The loop may end with this view deleted (its document closed meanwhile).
  juce::Component::SafePointer<TaskView> self(this);
  modal = true;
  globals.modalLoopRunning = true;
  const int result = runModalLoop();
  globals.modalLoopRunning = false;
  if (self != nullptr)
    modal = false;
  return result;
}

int TaskView::runModalOnDesktop()
{
  const juce::Component::SafePointer<TaskView> self(this);
  modal = true;
  const int result = runModalLoop();
  if (self != nullptr)
    modal = false;
  return result;
}

void TaskView::dismiss(TaskView* view)
{
  if (view == nullptr)
    return;
  view->setVisible(false);
  if (view->modal)
    view->exitModalState(0);
  else
    delete view;
}

bool TaskView::keyPressed(const juce::KeyPress& key)
{
  // A view that went modal before its window had the keys (a load error shown
  // in the window opened for the file) gave them to nothing inside it: the
  // window took them when it came to the front, and its keys then came here,
  // so Return and Escape did nothing and the box held the window for good.
  if (!modal || content == nullptr || !content->isShowing() || isParentOf(getCurrentlyFocusedComponent()))
    return false;
  juce::Component* first = content;
  if (const auto traverser = content->createKeyboardFocusTraverser())
    if (juce::Component* found = traverser->getDefaultComponent(content))
      first = found;
  first->grabKeyboardFocus();
  const juce::Component::SafePointer<TaskView> self(this);
  for (juce::Component* c = first; c != nullptr && c != this; c = c->getParentComponent())
  {
    if (c->keyPressed(key))
      return true;
    if (self == nullptr)
      return true;
  }
  return false;
}

void TaskView::fitToContent(TaskView* view)
{
  if (view != nullptr && view->content != nullptr)
    view->setSize(view->content->getWidth() + 46, view->content->getHeight() + 38);
}

void TaskView::resized()
{
  if (content != nullptr)
    content->setTopLeftPosition((getWidth() - content->getWidth()) / 2, (getHeight() - content->getHeight()) / 2);
  closeButton->setBounds(4, 4, 15, 15);
}

void TaskView::paint(juce::Graphics& g)
{
  const juce::Rectangle<float> area = getLocalBounds().toFloat();
  g.setColour(juce::Colour(0xFF767676));
  g.fillRoundedRectangle(area, 5.0f);
  g.setColour(juce::Colour(0xFFD3D3D3));
  g.drawRoundedRectangle(area, 5.0f, 1.0f);
}

void TaskView::mouseEnter(const juce::MouseEvent&)
{
  if (closeButton->isEnabled())
    closeButton->setVisible(true);
}

void TaskView::mouseExit(const juce::MouseEvent&)
{
  closeButton->setVisible(false);
}

void TaskView::mouseDown(const juce::MouseEvent& event)
{
  if (isControlComponent(event.eventComponent))
    return;
  toFront(true);
  dragOrigin = getPosition();
}

void TaskView::mouseDrag(const juce::MouseEvent& event)
{
  if (isControlComponent(event.eventComponent))
    return;
  juce::Point<int> p = dragOrigin + event.getOffsetFromDragStart();
  if (const juce::Component* parent = getParentComponent())
  {
    // The far edge wins when the view is larger than its parent.
    p.y = p.y + getHeight() > parent->getHeight() ? parent->getHeight() - getHeight() : juce::jmax(0, p.y);
    p.x = p.x + getWidth() > parent->getWidth() ? parent->getWidth() - getWidth() : juce::jmax(0, p.x);
  }
  setTopLeftPosition(p);
}

void TaskView::inputAttemptWhenModal() {}

void TaskView::buttonClicked(juce::Button*)
{
  dismiss(this);
}

bool isControlComponent(const juce::Component* component)
{
  return dynamic_cast<const juce::Button*>(component) != nullptr ||
         dynamic_cast<const juce::TextEditor*>(component) != nullptr ||
         dynamic_cast<const juce::Slider*>(component) != nullptr ||
         dynamic_cast<const juce::ListBox*>(component) != nullptr ||
         dynamic_cast<const juce::TableHeaderComponent*>(component) != nullptr ||
         dynamic_cast<const juce::ScrollBar*>(component) != nullptr;
}
