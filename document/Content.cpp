/*
 * Translates framework input into InputEvents and passes them through dispatch to the document's
 * event stack, holding the global lock. Mouse positions are flipped on the way, so that y counts
 * upward from the component's bottom row. Events that come down the stack to respond are handled
 * here: Escape, Backspace in cursor mode, and typing that starts a text box. Painting runs through
 * the same stack, drawing its handlers into one PageGraphics, and is skipped while the document is
 * not ready or waits for its countdown.
 */
#include "document/Content.h"

#include "document/TextBox.h"

#include "services/Globals.h"
#include "services/PageGraphics.h"
#include "services/TaskView.h"
#include "document/Document.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "document/TextBox.h"

#include <cmath>

prim::int64 modifierBits(const juce::ModifierKeys& modifiers)
{
  // The bits add up: Shift with the left button held gives 1 + 16 = 17.
  prim::int64 bits = 0;
  if (modifiers.isShiftDown())
    bits |= InputEvent::Shift;
  // Ctrl plays the Command key; the framework reports it as both its control
  // and its command flag, and the Control bit itself is never typed here.
  if (modifiers.isCtrlDown() || modifiers.isCommandDown())
    bits |= InputEvent::Command;
  if (modifiers.isAltDown())
    bits |= InputEvent::Option;
  if (modifiers.isLeftButtonDown())
    bits |= InputEvent::LeftButton;
  if (modifiers.isMiddleButtonDown())
    bits |= InputEvent::MiddleButton;
  if (modifiers.isRightButtonDown())
    bits |= InputEvent::RightButton;
  return bits;
}

prim::int32 documentKeyCode(int keyCode)
{
  if (keyCode == juce::KeyPress::backspaceKey)
    return 127;
  if (keyCode == juce::KeyPress::upKey)
    return 0xF700;
  if (keyCode == juce::KeyPress::downKey)
    return 0xF701;
  if (keyCode == juce::KeyPress::leftKey)
    return 0xF702;
  if (keyCode == juce::KeyPress::rightKey)
    return 0xF703;
  if (keyCode == juce::KeyPress::deleteKey)
    return 0xF728;
  if (keyCode == juce::KeyPress::homeKey)
    return 0xF729;
  if (keyCode == juce::KeyPress::endKey)
    return 0xF72B;
  // Shifts the ASCII letters alone: 'c' (99) becomes 'C' (67), and other codes pass to the last
  // line unchanged.
  if (keyCode >= 'a' && keyCode <= 'z')
    return keyCode - 'a' + 'A';
  return prim::int32(keyCode);
}

bool hasCodePoint(const juce::Array<juce::juce_wchar>& codePoints, juce::juce_wchar c)
{
  // An empty table starts with high at -1, so the loop does not run and the answer is false.
  int low = 0, high = codePoints.size() - 1;
  while (low <= high)
  {
    // The middle is reached from low by half the distance, which cannot overflow as low + high
    // could.
    const int middle = low + (high - low) / 2;
    const juce::juce_wchar m = codePoints.getUnchecked(middle);
    if (m == c)
      return true;
    if (m < c)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return false;
}

InputEvent keyEventFor(const juce::KeyPress& key, const juce::Array<juce::juce_wchar>& codePoints)
{
  const prim::int64 modifiers = modifierBits(key.getModifiers());
  const juce::juce_wchar c = key.getTextCharacter();
  // A plain "c" in the table goes out as Character 99. With Ctrl the modifiers are 8, so it goes
  // out as Key 67. Return and Escape have codes below 32 and are Key events too.
  if (c >= 32 && hasCodePoint(codePoints, c) && (modifiers == 0 || modifiers == InputEvent::Shift))
    return InputEvent(prim::int32(c), false, modifiers);
  return InputEvent(documentKeyCode(key.getKeyCode()), true, modifiers);
}

Content::Content(Document& document) : Event(document)
{
  // The framework asks a component's key listeners before its own keyPressed, so a shortcut in the
  // command mappings wins over typing. Without a command manager the keys go straight to
  // keyPressed.
  if (juce::ApplicationCommandManager* commands = getGlobals().commandManager.get())
    addKeyListener(commands->getKeyMappings());
  setWantsKeyboardFocus(true);
}

Content::~Content()
{
  // Child components are not deleted by the framework, so the task views are deleted here.
  // Deleting a view takes it out of the child list; counting down keeps the remaining indices
  // valid.
  for (int i = getNumChildComponents(); --i >= 0;)
    if (auto* view = dynamic_cast<TaskView*>(getChildComponent(i)))
      delete view;
}

void Content::dispatch(const InputEvent& event)
{
  Document& document = getDocument();
  if (document.isWaitingForCountdown())
    return;
  if (EventStack* stack = document.getEventStack())
    stack->dispatch(event);
}

InputEvent Content::mouseEvent(const juce::MouseEvent& event, prim::int32 type, bool withModifiers) const
{
  // In a component 600 high, the framework's y of 0 at the top becomes 599, and 599 at the bottom
  // becomes 0.
  const int h = getHeight();
  InputEvent e(prim::planar::IntVector(event.x, h - 1 - event.y), type,
               withModifiers ? modifierBits(event.mods) : 0);
  // These two types also carry the place of the press, flipped in the same way, so that mouseDrag
  // can subtract one position from the other.
  if (type == InputEvent::MouseUp || type == InputEvent::MouseDrag)
    e.mouseDownPosition = prim::planar::IntVector(juce::roundToInt(event.mouseDownPosition.x),
                                                  h - 1 - juce::roundToInt(event.mouseDownPosition.y));
  return e;
}

void Content::mouseDown(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  InputEvent e = mouseEvent(event, InputEvent::MouseDown, true);
  e.clickCount = event.getNumberOfClicks();
  dispatch(e);
}

void Content::mouseUp(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  InputEvent e = mouseEvent(event, InputEvent::MouseUp, false);
  // The flag goes into the event before it is cleared: handlers can tell the end of a drag from a
  // click, and the next press starts without a drag.
  e.wasDragged = dragging;
  dragging = false;
  dispatch(e);
}

void Content::mouseMove(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  dispatch(mouseEvent(event, InputEvent::MouseMove, false));
}

void Content::mouseDrag(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  const InputEvent e = mouseEvent(event, InputEvent::MouseDrag, true);
  // A drag begins only beyond the threshold; from then on every move counts.
  const double dx = double(e.position.x - e.mouseDownPosition.x), dy = double(e.position.y - e.mouseDownPosition.y);
  // With a threshold of 5, a move by (3, 4) is exactly 5 away and is still held back. The flag
  // keeps a drag going when the mouse returns near the press.
  if (!dragging && std::sqrt(dx * dx + dy * dy) <= getGlobals().dragThreshold)
    return;
  dragging = true;
  dispatch(e);
}

void Content::mouseEnter(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  dispatch(mouseEvent(event, InputEvent::MouseEnter, false));
}

void Content::mouseExit(const juce::MouseEvent& event)
{
  const juce::ScopedLock hold(getGlobals().lock);
  dispatch(mouseEvent(event, InputEvent::MouseExit, false));
}

bool Content::keyPressed(const juce::KeyPress& key)
{
  // Returning true tells the framework that the key is used up, so it does not travel on to parent
  // components. That holds for keys swallowed during the countdown wait as well.
  const juce::ScopedLock hold(getGlobals().lock);
  if (getDocument().isWaitingForCountdown())
    return true;
  dispatch(keyEventFor(key, getGlobals().codePoints));
  return true;
}

void Content::insertTextAtCaret(const juce::String& text)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (getDocument().isWaitingForCountdown())
    return;
  // Sends one Character event per code point, so inserted text takes the same path as typed text.
  // Nothing is checked against the drawable code points here: a line feed arrives as Character 10,
  // and an empty text sends nothing.
  for (auto p = text.getCharPointer(); !p.isEmpty();)
    dispatch(InputEvent(prim::int32(p.getAndAdvance()), false, 0));
}

bool Content::respond(const InputEvent& event)
{
  // The frame's last child lies in front, so counting down meets the topmost view first. Escape
  // counts as handled even when no view is open.
  if (event.type == InputEvent::Key && event.code == 27)
  {
    // Only the topmost task view goes.
    if (WindowHost* window = getDocument().getWindow())
      if (juce::Component* frame = window->getFrameComponent())
        for (int i = frame->getNumChildComponents(); --i >= 0;)
          if (auto* view = dynamic_cast<TaskView*>(frame->getChildComponent(i)))
          {
            TaskView::dismiss(view);
            break;
          }
    return true;
  }
  Document& document = getDocument();
  // Backspace arrives as 127 from documentKeyCode; the forward Delete key has 0xF728 and does not
  // match here.
  if (event.type == InputEvent::Key && event.code == 127 && document.isCursorMode() && !document.isStudentRole())
  {
    deleteSelectedObjects();
    return true;
  }
  // Typing in cursor mode starts a new text box at the cursor; later keys
  // reach the selected box through the flow.
  const bool character = event.type == InputEvent::Character;
  // Return comes as a Key event with code 13 and becomes a newline. Other keys that get this far
  // change nothing, yet are reported as handled.
  if ((character || (event.type == InputEvent::Key && event.code == 13)) && getGlobals().typingEnabled &&
      !document.isStudentRole())
  {
    const juce::String text = character ? juce::String::charToString(juce::juce_wchar(event.code)) : "\n";
    document.addTextAtCursor(text, true, true);
  }
  return true;
}

void Content::paint(PageGraphics& graphics)
{
  // This fill covers the whole component, so it has to come before the other handlers.
  // Document::reset pushes the content first for the stack to paint it at the bottom.
  setGraphicsColour(graphics, getGlobals().getColour("ContentBackgroundColor"), 1.0);
  graphics.fillRect({0, 0}, {getWidth(), getHeight()});
}

void Content::paint(juce::Graphics& g)
{
  Globals& globals = getGlobals();
  const juce::ScopedLock hold(globals.lock);
  const double start = juce::Time::getMillisecondCounterHiRes() / 1000.0;
  PageGraphics graphics(*this, g);
  Document& document = getDocument();
  // Runs before the readiness check, so the scores' click-throughs are cleared even in a frame
  // that paints no handler.
  document.clearScoreClickThroughs();
  if (document.isReady() && !document.isWaitingForCountdown())
    if (EventStack* stack = document.getEventStack())
      for (prim::count i = 0; i < stack->size(); ++i)
        stack->getHandler(i)->paint(graphics);
  if (globals.showPaintStatistics)
    drawFrameStatistics(g, start);
}

void Content::drawFrameStatistics(juce::Graphics& g, double paintStart)
{
  Globals& globals = getGlobals();
  // Zero stands for "not set yet": the first value is kept, and the startup time stays the same in
  // later frames.
  if (globals.firstPaintTime == 0)
    globals.firstPaintTime = paintStart;
  const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
  // The array is a ring, so this slot holds the oldest duration. Adding the difference of new and
  // old keeps durationSum equal to the ring's total: replacing 0.010 by 0.016 adds 0.006.
  const int slot = int(frameCount % 30);
  durationSum += (now - paintStart) - durations[slot];
  durations[slot] = now - paintStart;
  ++frameCount;
  // This is paint time, not the time between frames: a mean of 0.025 s shows as 40 frames per
  // second. A mean of zero shows 0 instead of dividing by it.
  const double mean = durationSum / 30.0;
  const int frame = int(frameCount % 30);
  juce::String text;
  text << "Time to Startup: " << juce::String(juce::int64((globals.firstPaintTime - globals.startTime) * 1000.0))
       << " ms\n"
       << "Frames Per Second: " << juce::String(mean > 0 ? juce::int64(1.0 / mean) : 0) << "\n"
       << "Frame: " << (frame < 10 ? "0" : "") << juce::String(frame) << "\n";
  juce::Point<int> origin;
  if (WindowHost* window = getDocument().getWindow())
    origin = window->getViewPosition();
  g.setColour(juce::Colours::red.withAlpha(0.3f));
  g.drawMultiLineText(text, origin.x + 24, origin.y + 24, getWidth());
}

void Content::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The document is not ready while it is being set up or cleared, when its page group may not
  // exist.
  if (!getDocument().isReady())
    return;
  if (PageGroup* group = getDocument().getPageGroup())
    group->updateLayout(true);
  // Panels stay inside the window's frame.
  WindowHost* window = getDocument().getWindow();
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame == nullptr)
    return;
  for (int i = 0; i < frame->getNumChildComponents(); ++i)
    if (auto* view = dynamic_cast<TaskView*>(frame->getChildComponent(i)))
    {
      // A view 300 wide at x = 600 in a frame 800 wide moves to 500. One larger than the frame
      // would get a negative position; the maximum with 0 keeps its top left corner visible.
      int x = view->getX(), y = view->getY();
      if (view->getRight() > frame->getWidth())
        x = frame->getWidth() - view->getWidth();
      if (view->getBottom() > frame->getHeight())
        y = frame->getHeight() - view->getHeight();
      view->setTopLeftPosition(juce::jmax(0, x), juce::jmax(0, y));
    }
}

// No text box takes text yet: the target answers as an empty text.
bool Content::isTextInputActive() const
{
  // True even with no text box being edited, as long as typing is enabled outside the student
  // role: respond then starts a new box from the typed text.
  const Document& document = getDocument();
  return document.isTextEditing() || (getGlobals().typingEnabled && !document.isStudentRole());
}

juce::Range<int> Content::getHighlightedRegion() const
{
  const TextBox* box = getDocument().getSelectedTextBox();
  if (box == nullptr)
    return {};
  // Without a selection the range is empty and stands at the cursor: a cursor at 7 gives 7 to 7.
  return box->hasSelection() ? box->selection : juce::Range<int>(box->cursor, box->cursor);
}

void Content::setHighlightedRegion(const juce::Range<int>& range)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (TextBox* box = getDocument().getSelectedTextBox())
    box->setSelection(range);
}

void Content::setTemporaryUnderlining(const juce::Array<juce::Range<int>>&) {}

juce::String Content::getTextInRange(const juce::Range<int>&) const
{
  const TextBox* box = getDocument().getSelectedTextBox();
  return box != nullptr ? box->getSelectedText().juceString() : juce::String();
}

int Content::getCaretPosition() const
{
  return 0;
}

juce::Rectangle<int> Content::getCaretRectangleForCharIndex(int) const
{
  return {};
}

int Content::getTotalNumChars() const
{
  return 0;
}

int Content::getCharIndexForPoint(juce::Point<int>) const
{
  return 0;
}

juce::RectangleList<int> Content::getTextBounds(juce::Range<int>) const
{
  return {};
}
