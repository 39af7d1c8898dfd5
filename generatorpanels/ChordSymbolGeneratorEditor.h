#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class ChordSymbolGeneratorEditor : public EditPanel::TabbedEditorPage
{
public:
  ChordSymbolGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
