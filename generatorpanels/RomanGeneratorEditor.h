#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class RomanGeneratorEditor : public EditPanel::TabbedEditorPage
{
public:
  RomanGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
