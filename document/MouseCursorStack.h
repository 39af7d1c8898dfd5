#pragma once
// The mouse cursors shown over a document's Content: a stack whose bottom
// entry, the arrow, comes back whenever everything above it is removed.
//
// Cursor indices: 1 the arrow (object mode, pages, scores, images), 2 the
// text cursor (cursor mode), 4 the open hand (an image drag); 0, 3, 5 and 6
// are in the table but unused. Indices outside 0 to 6 are ignored.
#include "primitives/List.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MouseCursorStack
{
public:
  static constexpr int numCursors = 7;

  // The component's cursor is not changed.
  explicit MouseCursorStack(juce::Component& component);

  // Replaces the entry above the base: pop, then push.
  void setCursor(int index, prim::int64 owner);
  // Removes the top entry (the base comes back when none is left) and shows
  // the cursor of the new top.
  void pop();
  // Pushes the cursor unless it is already on top, and shows it.
  void push(int index, prim::int64 owner);

  prim::count size() const { return indices.size(); }
  int getIndex(prim::count i) const { return indices[i]; }
  int getTopIndex() const { return indices.fromEnd(0); }

private:
  static bool isValid(int index) { return index >= 0 && index < numCursors; }

  juce::MouseCursor cursors[numCursors];
  prim::List<int> indices;
  prim::List<prim::int64> owners;
  juce::Component& component;
};
