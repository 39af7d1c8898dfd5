/*
 * Makes style changes to a text box undoable, in two kinds of action. Size, style key and colour
 * share a template that also remembers the selection and the old value of each selected character,
 * while the other actions swap a single old value for a new one. The template runs the order of
 * steps, and its subclasses supply how to set and read the box's value and how to read and write
 * one character's. Every perform and undo first checks that the box is still there, and reports
 * success without acting if it is not.
 */
#include "document/TextStyleUndo.h"

#include "document/Content.h"
#include "primitives/String.h"

namespace
{
void repaintContent(Document& document)
{
  if (Content* content = document.getContent())
    content->repaint();
}

bool sameColour(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

template <class Value>
bool same(const Value& a, const Value& b)
{
  return a == b;
}

// Sends colours through sameColour, while the other value types use their own equality. It has to
// stand before the template members that call it.
template <>
bool same(const lumo::Color& a, const lumo::Color& b)
{
  return sameColour(a, b);
}
} // namespace

// The selection is taken here and again at the first perform, which is the one that counts if it
// changed in between.
template <class Value>
TextSelectionStyleAction<Value>::TextSelectionStyleAction(TextBox& textBox, Value oldValue, Value newValue)
    : TextUndoAction(textBox), savedSelection(textBox.selection), oldValue(oldValue), newValue(newValue)
{
}

template <class Value>
void TextSelectionStyleAction<Value>::restoreSelection()
{
  // An undo of typing may have taken characters the selection covered.
  const int n = int(textBox->characters.n());
  // A negative start stands for no selection. Otherwise both ends are cut to the present text: a
  // saved 4 to 9 becomes 4 to 6 when 6 characters remain.
  if (savedSelection.getStart() < 0)
    textBox->clearSelection();
  else
    textBox->selection = {std::min(savedSelection.getStart(), n), std::min(savedSelection.getEnd(), n)};
}

template <class Value>
bool TextSelectionStyleAction<Value>::perform()
{
  if (!boxIsThere())
    return true;
  // Only the first run records the selection and the old values. A redo must put the recorded
  // selection back instead, because the user may have selected something else since, and the new
  // value is written to whatever is selected.
  if (firstTime)
  {
    firstTime = false;
    savedSelection = textBox->selection;
    before.clearQuick();
    if (textBox->hasSelection())
    {
      const prim::int64 end = std::min<prim::int64>(textBox->characters.n(), savedSelection.getEnd());
      for (prim::int64 i = std::max(0, savedSelection.getStart()); i < end; ++i)
        before.add(of(textBox->characters[i]));
    }
  }
  else
    restoreSelection();
  // Must be worked out before the new value is set, since setting it makes the two equal. A
  // selection counts as a change by itself, because its characters may differ from the box's
  // value.
  const bool changed = !same(current(), newValue) || textBox->hasSelection();
  set(newValue);
  if (changed)
    textBox->reflow();
  finish();
  return true;
}

template <class Value>
bool TextSelectionStyleAction<Value>::undo()
{
  if (!boxIsThere())
    return true;
  // The selection comes back first, because setting the old value writes to the selected
  // characters.
  restoreSelection();
  const bool changed = !same(current(), oldValue) || textBox->hasSelection();
  set(oldValue);
  // Setting the old value has just given the selected characters one common value, so their own
  // values are put back afterwards. If sizes 12, 18 and 12 at positions 4 to 6 were made 24, the
  // box's old 12 goes to all three, then position 5 gets its 18 again. The loop stops at the end
  // of the recorded values or of the text, whichever comes first.
  if (textBox->hasSelection())
  {
    const prim::int64 start = textBox->selection.getStart();
    const prim::int64 end = std::min<prim::int64>(textBox->characters.n(), start + before.size());
    for (prim::int64 i = start; i < end; ++i)
      give(textBox->characters[i], before[int(i - start)]);
  }
  // A single reflow after the last write lays out the restored characters, not the passing common
  // value.
  if (changed)
    textBox->reflow();
  finish();
  return true;
}

// Ends both perform and undo. The selection is redrawn only if one was recorded, and the content
// is repainted only for actions that ask for it.
template <class Value>
void TextSelectionStyleAction<Value>::finish()
{
  if (savedSelection.getStart() >= 0)
    textBox->updateSelection();
  document->refresh(false);
  if (repaintsContent())
    repaintContent(*document);
}

// The template's bodies are in this source file, so the value types in use are instantiated here
// for the linker to find.
template class TextSelectionStyleAction<double>;
template class TextSelectionStyleAction<prim::int32>;
template class TextSelectionStyleAction<lumo::Color>;

UndoTextBoxFontSlider::UndoTextBoxFontSlider(TextBox& textBox, double newSize)
    : TextSelectionStyleAction(textBox, textBox.getPointSize(), newSize)
{
}

// Passes false for notify, as the style key and colour actions do, because perform and undo reflow
// once themselves.
void UndoTextBoxFontSlider::set(const double& value)
{
  textBox->setPointSize(false, value);
}

double UndoTextBoxFontSlider::current() const
{
  return textBox->getPointSize();
}

double UndoTextBoxFontSlider::of(const TextCharacter& c) const
{
  return c.size;
}

void UndoTextBoxFontSlider::give(TextCharacter& c, const double& value) const
{
  c.size = value;
}

// The old key comes from the style source character, or from the layout when the text is empty,
// not from the box's own key that current() reads.
UndoTextBoxStyleButton::UndoTextBoxStyleButton(TextBox& textBox, prim::int32 newKey)
    : TextSelectionStyleAction(textBox, textBox.getStyleKeyAtStyleSource(), newKey)
{
}

void UndoTextBoxStyleButton::set(const prim::int32& value)
{
  textBox->setStyleKey(value, false);
}

prim::int32 UndoTextBoxStyleButton::current() const
{
  return textBox->getStyleKey();
}

prim::int32 UndoTextBoxStyleButton::of(const TextCharacter& c) const
{
  return c.style;
}

void UndoTextBoxStyleButton::give(TextCharacter& c, const prim::int32& value) const
{
  c.style = value;
}

UndoTextBoxColorButton::UndoTextBoxColorButton(TextBox& textBox, lumo::Color newColour)
    : TextSelectionStyleAction(textBox, textBox.getTextColour(), newColour)
{
}

void UndoTextBoxColorButton::set(const lumo::Color& value)
{
  textBox->setTextColour(false, value);
}

lumo::Color UndoTextBoxColorButton::current() const
{
  return textBox->getTextColour();
}

lumo::Color UndoTextBoxColorButton::of(const TextCharacter& c) const
{
  return c.colour;
}

void UndoTextBoxColorButton::give(TextCharacter& c, const lumo::Color& value) const
{
  c.colour = value;
}

// Justification has one value for the whole box, so no selection or characters are recorded, and
// the setter is told to reflow by itself.
UndoTextBoxJustifyButton::UndoTextBoxJustifyButton(TextBox& textBox, prim::int64 newJustification)
    : TextBoxStyleAction(textBox), oldValue(textBox.getJustification()), newValue(newJustification)
{
}

bool UndoTextBoxJustifyButton::perform()
{
  if (!boxIsThere())
    return true;
  textBox->setJustification(newValue, true);
  document->refresh(false);
  repaintContent(*document);
  return true;
}

bool UndoTextBoxJustifyButton::undo()
{
  if (!boxIsThere())
    return true;
  textBox->setJustification(oldValue, true);
  document->refresh(false);
  repaintContent(*document);
  return true;
}

// No refresh is requested here. The setter reflows only if the change makes the box gain or lose
// its frame.
UndoTextBoxStudentCanEditButton::UndoTextBoxStudentCanEditButton(TextBox& textBox, bool on)
    : TextBoxStyleAction(textBox), oldValue(textBox.isStudentEditable()), newValue(on)
{
}

bool UndoTextBoxStudentCanEditButton::perform()
{
  if (boxIsThere())
    textBox->setStudentCanEdit(newValue);
  return true;
}

bool UndoTextBoxStudentCanEditButton::undo()
{
  if (boxIsThere())
    textBox->setStudentCanEdit(oldValue);
  return true;
}

UndoTextBoxStudentEditID::UndoTextBoxStudentEditID(TextBox& textBox, const juce::String& id)
    : TextBoxStyleAction(textBox), oldValue(textBox.getStudentEditId()), newValue(id)
{
}

bool UndoTextBoxStudentEditID::perform()
{
  if (boxIsThere())
    textBox->setStudentEditId(newValue);
  return true;
}

bool UndoTextBoxStudentEditID::undo()
{
  if (boxIsThere())
    textBox->setStudentEditId(oldValue);
  return true;
}

UndoTextBoxBackgroundColorButton::UndoTextBoxBackgroundColorButton(TextBox& textBox, lumo::Color newColour)
    : TextBoxStyleAction(textBox), oldValue(textBox.getBackgroundColour()), newValue(newColour)
{
}

// The setter reflows if the fill's coming or going changes the frame, and otherwise just marks the
// document as changed. The refresh follows in either case, even when the colour was already the
// same.
bool UndoTextBoxBackgroundColorButton::perform()
{
  if (!boxIsThere())
    return true;
  textBox->setBackgroundColour(true, newValue);
  document->refresh(false);
  return true;
}

bool UndoTextBoxBackgroundColorButton::undo()
{
  prim::console << "undoing TextBoxBackgroundColorButton\n";
  if (!boxIsThere())
    return true;
  textBox->setBackgroundColour(true, oldValue);
  document->refresh(false);
  return true;
}
