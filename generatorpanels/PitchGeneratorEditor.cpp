/*
 * Builds the note-naming page and turns its clef choices, accidental mode and item count into one
 * generated score, which is inserted into the document. With no clef allowed it refuses before
 * anything is generated.
 */
#include "generatorpanels/PitchGeneratorEditor.h"

#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "services/Globals.h"

PitchGeneratorEditor::PitchGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner)
    : GeneratorPageFrame(document, owner), clefs(1), accidentals(getGlobals().typefaces), buttons(this)
{
  setVisible(true);
  setName("Pitch Generator");
  addAndMakeVisible(clefs);
  addAndMakeVisible(accidentals);
  // The choice of natural notes only has to be enabled explicitly for this page.
  accidentals.getNone().setEnabled(true);
  addAndMakeVisible(buttons);
}

void PitchGeneratorEditor::resized()
{
  layOut({{&clefs, 96}, {&accidentals, 48}, {&buttons, 24}});
}

void PitchGeneratorEditor::generate()
{
  const juce::Array<short> clefVals = clefs.getAllowedClefs();
  if (clefVals.isEmpty())
    // This message carries a line break of its own before the line's end.
    return refuse("clefs array is empty.\n", "Select allowable clefs for generating scores.");
  auto score = generatePitchScore(clefs.getNumStaffs(), buttons.getNumItems(), accidentals.getAccidentalMode(),
                                  clefVals, clefs.getClefsEachMeasure());
  // A null result leaves the document as it was.
  if (score != nullptr)
    insertGeneratedScore(getGlobals(), getDocument(), *score);
}
