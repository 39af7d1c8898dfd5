#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class ScaleGeneratorEditor : public EditPanel::TabbedEditorPage
{
public:
  ScaleGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
