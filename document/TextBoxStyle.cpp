// A text box's style: the setters the style actions call, and the style
// source, the character whose style typed text follows.
#include "document/Document.h"
#include "document/Flow.h"
#include "document/TextBox.h"

namespace
{
// Exact comparison of all four channels, so a difference in alpha alone counts as a change.
bool sameColour(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The selection is kept within the text, but a saved one put back by an
// undo may not be: only characters that are there are written.
template <class Write>
void writeSelected(TextBox& box, Write write)
{
  if (!box.hasSelection())
    return;
  // Both ends are clamped to the text: with 5 characters and a saved selection of 3 to 9, only
  // characters 3 and 4 are written.
  const prim::int64 n = box.characters.n();
  const prim::int64 start = std::max<prim::int64>(0, box.selection.getStart());
  const prim::int64 end = std::min<prim::int64>(n, box.selection.getEnd());
  for (prim::int64 i = start; i < end; ++i)
    write(box.characters[i]);
}
} // namespace

// Keeps three places in step: the box's style, the layout's copy and the selected characters. With
// notify false the caller must reflow, as the undo actions do once their own writes are finished.
void TextBox::setPointSize(bool notify, double newSize)
{
  const double old = style.size;
  style.size = newSize;
  layout.pointSize = newSize;
  layout.updateLineHeight();
  writeSelected(*this, [newSize](Character& c) { c.size = newSize; });
  // A selection forces the reflow even when the box's size is unchanged, since the selected
  // characters may have had other sizes.
  if (notify && (newSize != old || hasSelection()))
    reflow();
}

void TextBox::setStyleKey(prim::int32 key, bool notify)
{
  const prim::int32 old = style.fontStyle;
  style.fontStyle = key;
  layout.style = key;
  layout.updateLineHeight();
  writeSelected(*this, [key](Character& c) { c.style = key; });
  if (notify && (key != old || hasSelection()))
    reflow();
}

// Follows the same pattern as the size and style key setters, but leaves the line height alone
// because colour does not affect it.
void TextBox::setTextColour(bool notify, lumo::Color colour)
{
  const bool changed = !sameColour(colour, style.textColor);
  style.textColor = colour;
  layout.colour = colour;
  writeSelected(*this, [colour](Character& c) { c.colour = colour; });
  if (notify && (changed || hasSelection()))
    reflow();
}

void TextBox::setBackgroundColour(bool notify, lumo::Color colour)
{
  const bool changed = notify && !sameColour(colour, style.backgroundColor);
  // Must be read before the colour is stored, because isFramed can change with the fill.
  const bool wasFramed = isFramed();
  style.backgroundColor = colour;
  // A fill that comes or goes brings or takes the room of the insets.
  if (changed && isFramed() != wasFramed)
    reflow();
  else if (changed)
    getDocument().markDirty();
}

void TextBox::setStudentCanEdit(bool on)
{
  const bool wasFramed = isFramed();
  studentCanEdit = on;
  if (isFramed() != wasFramed)
    reflow();
}

// Justification belongs to the whole box, so no characters are written and a selection does not
// force a reflow.
void TextBox::setJustification(prim::int64 justification, bool notify)
{
  const prim::int64 old = style.justification;
  style.justification = justification;
  layout.justification = justification;
  if (notify && justification != old)
    reflow();
}

// Gives the first selected character, or the one before the caret, clamped to the text. A caret at
// 0 gives -1 and so position 0. Empty text also gives 0, where there is no character, so the
// getters below test the count first and fall back on the layout's values.
prim::int32 TextBox::getStyleSourcePosition() const
{
  const prim::int64 n = characters.n();
  const prim::int64 p = hasSelection() ? selection.getStart() : prim::int64(cursor) - 1;
  return prim::int32(std::max<prim::int64>(0, std::min<prim::int64>(p, n - 1)));
}

prim::int32 TextBox::getStyleKeyAtStyleSource() const
{
  return characters.n() > 0 ? characters[getStyleSourcePosition()].style : layout.style;
}

double TextBox::getPointSizeAtStyleSource() const
{
  return characters.n() > 0 ? characters[getStyleSourcePosition()].size : layout.pointSize;
}

lumo::Color TextBox::getColourAtStyleSource() const
{
  return characters.n() > 0 ? characters[getStyleSourcePosition()].colour : layout.colour;
}

// Acts only when the source position has moved. A style chosen at a resting caret therefore stays
// in force for the next typed character instead of being overwritten by its neighbour's.
void TextBox::adoptStyleSource()
{
  const prim::int32 p = getStyleSourcePosition();
  if (p == styleSource)
    return;
  styleSource = p;
  style.size = layout.pointSize = getPointSizeAtStyleSource();
  style.textColor = layout.colour = getColourAtStyleSource();
  style.fontStyle = layout.style = getStyleKeyAtStyleSource();
  layout.updateLineHeight();
}

// Lays the text out before asking for region indices, so they are read from the new state. The
// range shown ends one past the last region. A box that is not in the flow skips this step, but
// the document is still marked as changed.
void TextBox::reflow()
{
  Document& document = getDocument();
  layoutAfterEdit();
  if (Flow* flow = document.getFlow())
    if (flow->getObjectIndex(this) >= 0)
      flow->showSelection(flow->getFirstRegionIndex(this), flow->getLastRegionIndex(this) + 1, 2);
  document.markDirty();
}
