#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class PitchGeneratorEditor : public EditPanel::TabbedEditorPage
{
public:
  PitchGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
