#pragma once
// The document's one input component, shown in the window's page view and
// the bottom handler of the document's event stack. It turns the framework's
// mouse, key and text input into InputEvents for the stack, paints the
// handlers from the bottom up, and answers what no handler above consumed.
//
// Keys arrive as the framework reports them on Linux and leave as the
// document's key tables expect them (see keyEventFor).
#include "document/Event.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FlowObject;

class Content : public Event, public juce::Component, public juce::TextInputTarget
{
public:
  explicit Content(Document& document);
  ~Content() override;

  bool respond(const InputEvent& event) override;
  // Backspace in cursor mode, Delete and Cut (FlowEditing.cpp): a selection
  // that is not made of whole objects (or none: the object before the
  // cursor) is first widened to whole objects and shown; a selection of
  // whole objects is deleted as one transaction.
  void deleteSelectedObjects();
  // Deletes a selected object whole, as one transaction that undo takes back
  // (a picture or a question selected by a click, which keeps no text
  // cursor for the delete keys to work in); the cursor is left where it
  // stood. Nothing in the student role.
  void deleteFlowObject(FlowObject& object);
  // The two keys that delete: Backspace and the forward Delete key.
  static bool isDeleteKey(const InputEvent& event);
  void paint(PageGraphics& graphics) override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent& event) override;
  void mouseMove(const juce::MouseEvent& event) override;
  void mouseUp(const juce::MouseEvent& event) override;
  void mouseEnter(const juce::MouseEvent& event) override;
  void mouseExit(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  bool keyPressed(const juce::KeyPress& key) override;

  bool isTextInputActive() const override;
  juce::Range<int> getHighlightedRegion() const override;
  void setHighlightedRegion(const juce::Range<int>& range) override;
  void setTemporaryUnderlining(const juce::Array<juce::Range<int>>& regions) override;
  juce::String getTextInRange(const juce::Range<int>& range) const override;
  void insertTextAtCaret(const juce::String& text) override;
  int getCaretPosition() const override;
  juce::Rectangle<int> getCaretRectangleForCharIndex(int index) const override;
  int getTotalNumChars() const override;
  int getCharIndexForPoint(juce::Point<int> point) const override;
  juce::RectangleList<int> getTextBounds(juce::Range<int> range) const override;

private:
  // Dispatches the event on the document's stack, unless the document waits
  // for a countdown to start.
  void dispatch(const InputEvent& event);
  InputEvent mouseEvent(const juce::MouseEvent& event, prim::int32 type, bool withModifiers) const;
  void drawFrameStatistics(juce::Graphics& g, double paintStart);

  bool dragging = false;
  // The last 30 paint durations and their sum.
  double durations[30] = {};
  double durationSum = 0;
  prim::int64 frameCount = 0;
};

// The document's modifier bits of the framework's modifier flags: Shift 1,
// Ctrl (the framework's command key on Linux) 8, Alt 4, the mouse buttons
// left 16, middle 32, right 64. Bit 2 is never set.
prim::int64 modifierBits(const juce::ModifierKeys& modifiers);
// The document's key code of a framework key code: BackSpace 127, the arrows
// 0xF700 (up) to 0xF703 (right), forward Delete 0xF728, Home 0xF729, End
// 0xF72B, letters upper-case; Escape, Return and Tab as they are.
prim::int32 documentKeyCode(int keyCode);
// The event of a key press: a Character event for a printable character that
// a loaded typeface can draw, typed with no modifier or Shift alone; a Key
// event otherwise.
InputEvent keyEventFor(const juce::KeyPress& key, const juce::Array<juce::juce_wchar>& codePoints);
// Whether the sorted table holds the code point (halving search).
bool hasCodePoint(const juce::Array<juce::juce_wchar>& codePoints, juce::juce_wchar c);
