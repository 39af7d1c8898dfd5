#pragma once
// A page of the score generators, not yet offering its choices.
#include "editors/TabbedEditor.h"

class IntervalGeneratorEditor : public EditPanel::TabbedEditorPage
{
public:
  IntervalGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}
};
