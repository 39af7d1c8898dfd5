#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class PGGEditor : public EditPanel::TabbedEditorPage
{
public:
  PGGEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
