/*
 * Keeps two lists of equal length, cursor indices and owners, and works at their end, handing the
 * new top's cursor to the component.
 */
#include "document/MouseCursorStack.h"

MouseCursorStack::MouseCursorStack(juce::Component& component)
    : cursors{juce::MouseCursor::NormalCursor,
              juce::MouseCursor::NormalCursor,
              juce::MouseCursor::IBeamCursor,
              juce::MouseCursor::CrosshairCursor,
              juce::MouseCursor::DraggingHandCursor,
              juce::MouseCursor::PointingHandCursor,
              juce::MouseCursor::UpDownLeftRightResizeCursor},
      component(component)
{
  indices.append(1);
  owners.append(-1);
}

void MouseCursorStack::setCursor(int index, prim::int64 owner)
{
  if (!isValid(index))
    return;
  pop();
  push(index, owner);
}

void MouseCursorStack::pop()
{
  indices.removeAt(indices.size() - 1);
  owners.removeAt(owners.size() - 1);
  // The arrow goes back at once, so getTopIndex has an entry to read.
  if (indices.size() == 0)
  {
    indices.append(1);
    owners.append(-1);
  }
  component.setMouseCursor(cursors[getTopIndex()]);
}

void MouseCursorStack::push(int index, prim::int64 owner)
{
  // A cursor already on top is not stacked twice, and its owner stays.
  if (!isValid(index) || index == getTopIndex())
    return;
  indices.append(index);
  owners.append(owner);
  component.setMouseCursor(cursors[index]);
}
