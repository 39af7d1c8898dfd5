#pragma once
// The open analysis-token editor of a document kept under its token while
// the page group's zoom changes: the point the editor was opened at (the
// middle of the token's lower edge) is taken on its page before the change
// and the box is put back at that point of the page after it.
#include "primitives/Planar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Document;

class TokenEditorPlace
{
public:
  // Finds the open editor, if any, and its point on the page.
  explicit TokenEditorPlace(Document& document);
  bool found() const { return editor != nullptr; }
  // Puts the editor back under its point at the page group's zoom now.
  void restore();

private:
  Document& document;
  juce::Component::SafePointer<juce::Component> editor;
  prim::int64 page = -1;
  prim::planar::Vector onPage;
};
