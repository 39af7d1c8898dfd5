/*
 * Fills a tabbed editor with the six generator pages and hooks that editor into the edit panel's
 * factory. Installing puts a new factory in front of the earlier one: kind 23 is made here, and
 * other kinds are passed down the chain.
 */
#include "generatorpanels/GeneratorDialog.h"

#include "generatorpanels/ChordSymbolGeneratorEditor.h"
#include "generatorpanels/IntervalGeneratorEditor.h"
#include "generatorpanels/PGGEditor.h"
#include "generatorpanels/PitchGeneratorEditor.h"
#include "generatorpanels/RomanGeneratorEditor.h"
#include "generatorpanels/ScaleGeneratorEditor.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/Translation.h"

ContentEditor::ContentEditor(Document& document, EditPanel& panel) : TabbedEditor(document, panel, kind, 150)
{
  setName(translateKey("Score Generators"));
  tabs->getTabbedButtonBar().setMinimumTabScaleFactor(1.0);
  addPage("LabelSATB", new PGGEditor(document, *this), true);
  addPage("LabelRomans", new RomanGeneratorEditor(document, *this), true);
  addPage("LabelChords", new ChordSymbolGeneratorEditor(document, *this), true);
  addPage("LabelScales", new ScaleGeneratorEditor(document, *this), true);
  addPage("LabelIntervals", new IntervalGeneratorEditor(document, *this), true);
  addPage("LabelPitches", new PitchGeneratorEditor(document, *this), true);
  setSize(panel.getWidth(), panel.getHeight());
}

ContentEditor::~ContentEditor()
{
  prim::console << "ContentEditor destructor\n";
  // Stopped while the object is still whole, so that no tick reaches it during teardown.
  stopTimer();
}

void ContentEditor::timerCallback()
{
  const juce::ScopedLock hold(getGlobals().lock);
}

EditPanel::EditorFactory installGeneratorDialog()
{
  // The holder is made empty first because the lambda must capture it before installEditorFactory
  // returns the earlier factory. Both share the one object, so the lambda sees the value assigned
  // afterwards.
  auto previous = std::make_shared<EditPanel::EditorFactory>();
  *previous = EditPanel::installEditorFactory(
      [previous](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
        if (kind == ContentEditor::kind)
          return std::make_unique<ContentEditor>(document, panel);
        // An empty earlier factory is tested rather than called, and the result is then null.
        return *previous ? (*previous)(kind, document, panel) : nullptr;
      });
  return *previous;
}
