// A text box's events: the mouse places the caret and selects, typed
// characters go in as undoable insertions, and the keys move the caret,
// extend the selection and edit.
#include "document/TextBox.h"

#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/TextUndo.h"
#include "primitives/String.h"

namespace
{
// The arrow, Home and End codes lie in Unicode's private use area, so they cannot collide with the
// letter codes that respondToKey compares, such as 'N'.
constexpr prim::int32 up = 0xF700, down = 0xF701, left = 0xF702, right = 0xF703;
constexpr prim::int32 home = 0xF729, end = 0xF72B;
constexpr prim::int32 deleteKey = 127, returnKey = 13, tabKey = 9;
constexpr prim::int64 shift = InputEvent::Shift, control = InputEvent::Control, option = InputEvent::Option,
                      command = InputEvent::Command;
} // namespace

bool TextBox::respond(const InputEvent& received)
{
  // Works on a copy so that two events can change kind: a character of code 0 becomes a press of
  // the delete key, and a Tab key press becomes a character, which typeCharacter inserts as code
  // 9.
  InputEvent e = received;
  if (e.type == InputEvent::Character && e.code == 0)
  {
    prim::console << "???\n";
    e.type = InputEvent::Key;
    e.code = deleteKey;
  }
  else if (e.type == InputEvent::Key && e.code == tabKey)
    e.type = InputEvent::Character;

  Document& document = getDocument();
  // A press selects this box before anything else, so the drag and release that follow pass the
  // test below. A drag or release while another object is selected returns false and leaves this
  // box's selection alone.
  if (e.type == InputEvent::MouseDown)
    document.selectFlowObject(this);
  else if ((received.type == InputEvent::MouseUp || received.type == InputEvent::MouseDrag) &&
           document.getSelectedFlowObject() != this)
    return false;

  switch (e.type)
  {
  case InputEvent::MouseDown:
    if (isMouseSensitive)
      mouseDown(e);
    return true;
  case InputEvent::MouseDrag:
    if (isMouseSensitive)
      selectBetween(e.mouseDownPosition, e.position);
    return true;
  case InputEvent::MouseUp:
    // A release without a drag changes nothing, which keeps the caret or the word selection that
    // mouseDown has just set.
    if (isMouseSensitive && e.wasDragged)
      selectBetween(e.mouseDownPosition, e.position);
    return true;
  case InputEvent::Character:
    goalValid = false;
    if (isEditable())
      typeCharacter(e.code);
    return true;
  case InputEvent::Key:
    return respondToKey(e);
  default:
    return false;
  }
}

void TextBox::mouseDown(const InputEvent& event)
{
  goalValid = false;
  const TextBoxFlowRegion* at = regionAt(event.position);
  if (at == nullptr)
    return;
  // The point goes from the flow to the region, then to the whole box, because a box can be laid
  // out over several regions. The text origin comes off later, just before the hit test.
  const prim::planar::Vector local = at->toBox(at->toLocalPosition(event.position));
  const double border = style.border;
  // The frame's band selects the box and leaves its caret where it was.
  if (!(border < local.x && local.x < size.x - border && border < local.y && local.y < size.y - border))
    return;
  // The caret moves first, then a double click selects the word at the same location. Any other
  // click count drops the old selection, so a plain click leaves just a caret.
  const Location location = hitTest(local - textOrigin(), 1);
  setCursor(getCharacterIndex(location));
  if (event.clickCount == 2)
    selectWord(location);
  else
    clearSelection();
}

// Inserts one character in the box's current point size, style key and colour, whatever its
// neighbours have. Each call opens its own transaction, so typed characters are undone one at a
// time.
void TextBox::typeCharacter(prim::int32 code)
{
  Character c;
  c.code = code;
  c.style = getStyleKey();
  c.size = getPointSize();
  c.colour = getTextColour();
  juce::Array<Character> typed;
  typed.add(c);
  Document& document = getDocument();
  document.beginNewTransaction();
  document.perform(new UndoInsertText(*this, typed));
  updateCaret(true);
}

void TextBox::moveWithArrow(prim::int32 code, prim::int64 modifiers)
{
  // Modifiers are compared as a whole, not bit by bit. Shift with Command is therefore neither an
  // extension nor a Command move, and falls through to the plain one.
  const bool extend = modifiers == shift;
  // An empty selection at the caret gives the extension below a fixed end to grow from, and must
  // be set before the caret moves.
  if (extend && !hasSelection())
    selection = {cursor, cursor};
  // With 3 to 7 selected, Left puts the caret at 3 and Right puts it at 7, and this flag stops a
  // further step of one character. Up, Down and the Command and Option moves still run, starting
  // from that end.
  bool plainMoveDone = false;
  if (!extend && hasSelection())
  {
    // Without Shift a selection gives way to the caret at its near end.
    const bool towardsStart = code == up || code == left;
    const int target = towardsStart ? selection.getStart() : selection.getEnd();
    clearSelection();
    setCursor(target);
    plainMoveDone = code == left || code == right;
  }

  // The cast to void gives both arms of the conditional the same type.
  if (code == up)
    modifiers == command ? moveCaretToStart() : void(moveUp());
  else if (code == down)
    modifiers == command ? moveCaretToEnd() : void(moveDown());
  else if (code == left)
  {
    if (modifiers == command)
      moveToLineStart();
    else if (modifiers == option)
      moveWordLeft();
    else if (!plainMoveDone)
      moveLeft();
  }
  else if (code == right)
  {
    if (modifiers == command)
      moveToLineEnd();
    else if (modifiers == option)
      moveWordRight();
    else if (!plainMoveDone)
      moveRight();
  }

  if (!extend)
    return;
  Flow* flow = getDocument().getFlow();
  // The caret has moved but the selection still holds the old range, and comparing the two tells
  // which end moved. With 3 to 7 selected and the caret at 7, Left gives 6, which is past the
  // start, so the end becomes 6. With the caret at 3, Left gives 2, so the start becomes 2. If
  // only 3 to 4 was selected and the caret comes back to 3, the range has closed and is cleared.
  const int start = selection.getStart(), stop = selection.getEnd();
  if ((code == up || code == down) ? (cursor == start && cursor == stop)
                                   : cursor == (code == left ? start : stop))
  {
    clearSelection();
    if (flow != nullptr)
      flow->removeTextLassos();
    updateCaret(false);
  }
  else if (code == up)
    cursor > start ? selection.setEnd(cursor) : selection.setStart(cursor);
  else if (code == down)
    cursor < stop ? selection.setStart(cursor) : selection.setEnd(cursor);
  else if (code == left)
    cursor > start ? selection.setEnd(cursor) : selection.setStart(cursor);
  else
    cursor < stop ? selection.setStart(cursor) : selection.setEnd(cursor);
  updateSelection();
}

bool TextBox::respondToKey(const InputEvent& e)
{
  // Any key press invalidates the goal, as a mouse press and a typed character do.
  goalValid = false;
  const prim::int32 code = e.code;
  const prim::int64 m = e.modifiers;
  // Arrows come before the isEditable test, so the caret and selection can also be moved in a box
  // that cannot be edited.
  if (code == up || code == down || code == left || code == right)
  {
    moveWithArrow(code, m);
    return true;
  }
  // The Control-key motions (and Home and End), each dropping the selection.
  const auto motion = [this](auto move) {
    clearSelection();
    move();
    return true;
  };
  if (code == 'N' && m == control)
    return motion([this] { moveDown(); });
  if (code == 'P' && m == control)
    return motion([this] { moveUp(); });
  // Letters serve twice, told apart by the exact modifier: Control-A goes to the line start, while
  // Command-A further down selects everything.
  if (code == 'A' && m == control)
    return motion([this] { moveToLineStart(); });
  if (code == 'B' && m == control)
    return motion([this] { moveLeft(); });
  if (code == 'B' && m == option)
    return motion([this] { moveWordLeft(); });
  if (code == 'E' && m == control)
    return motion([this] { moveToLineEnd(); });
  if (code == 'F' && m == control)
    return motion([this] { moveRight(); });
  if (code == 'F' && m == option)
    return motion([this] { moveWordRight(); });
  if (code == home && m == 0)
    return motion([this] { moveToLineStart(); });
  if (code == end && m == 0)
    return motion([this] { moveToLineEnd(); });
  if (code == home && m == command)
    return motion([this] { moveCaretToStart(); });
  if (code == end && m == command)
    return motion([this] { moveCaretToEnd(); });
  if (code == 'A' && m == command)
  {
    selectAll();
    return true;
  }
  if (code == 'C' && m == command)
  {
    copy();
    return true;
  }
  // Moving, selecting and copying end here for a box that is not editable. It reports its
  // remaining keys as handled without acting on them.
  if (!isEditable())
    return true;
  if (code == 'X' && m == command)
  {
    cut(true);
    return true;
  }
  Document& document = getDocument();
  if (code == 'V' && m == command)
  {
    document.beginNewTransaction();
    document.perform(new UndoTextPaste(*this));
    return true;
  }
  // Return is stored as a line feed, code 10, not as its key code 13. Command-Return inserts
  // nothing but still counts as handled.
  if (code == returnKey)
  {
    if (m != command)
      typeCharacter(10);
    return true;
  }
  if (code == deleteKey)
  {
    // A selection can exist and yet be empty, and then the character before the caret goes
    // instead. Character events of code 0 also arrive here, through respond.
    if (hasSelection() && !selection.isEmpty())
      cut(false);
    else
      deleteBackward();
    return true;
  }
  return false;
}
