/*
 * Turns a grid of chord toggles, together with the chosen clefs, accidentals and item count, into
 * a score that is inserted in the document. The grid is one flat array filled row by row, and a
 * cell's index alone yields both its chord kind and its inversion, so the tables, labels and
 * layout must share one row order. The page keeps no copy of the choices: generate reads the
 * controls afresh and stops with a warning when no clef or no chord is on.
 */
#include "generatorpanels/ChordSymbolGeneratorEditor.h"

#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

namespace
{
const char* const rowTexts[ChordSelectionPanel::rows] = {"d",  "m",  "M",  "+",  "dd", "dm", "mm",
                                                          "Mm", "MM", "It", "Gr", "Fr", "Sw"};
// Parallel to rowTexts: entry r is the kind behind the label of row r, so the two tables must be
// reordered together.
const int rowKinds[ChordSelectionPanel::rows] = {0x601, 0x602, 0x603, 0x604, 0xA11, 0xA21, 0xA22,
                                                 0xA23, 0xA33, 0x505, 0x915, 0xB26, 0xB17};
const char* const columnTexts[ChordSelectionPanel::columns] = {"Root", "1st", "2nd", "3rd"};

void addSizedLabel(juce::Component& parent, juce::OwnedArray<juce::Label>& labels, const juce::String& text)
{
  auto* label = labels.add(new juce::Label({}, text));
  parent.addAndMakeVisible(label);
  EditPanel::sizeLabelToText(*label, 24);
}
} // namespace

ChordSelectionPanel::ChordSelectionPanel()
{
  group.setText(translateKey("LabelAllowableChords"));
  addAndMakeVisible(group);
  inversionsLabel.setText(translateKey("LabelInversions"), juce::dontSendNotification);
  addAndMakeVisible(inversionsLabel);
  EditPanel::sizeLabelToText(inversionsLabel, 24);
  for (const char* text : rowTexts)
    addSizedLabel(*this, rowLabels, text);
  for (const char* text : columnTexts)
    addSizedLabel(*this, columnLabels, text);
  // Cells are added in row-major order because getCell finds one at row * columns + column.
  for (int i = 0; i < rows * columns; ++i)
  {
    auto* cell = cells.add(new juce::ToggleButton);
    cell->setName("cell " + juce::String(i / columns) + " " + juce::String(i % columns));
    cell->setTooltip(translateKey("TipAllowChord"));
    addAndMakeVisible(cell);
    cell->setSize(32, 24);
    cell->setWantsKeyboardFocus(false);
  }
  // Has to come after the loop, since it reaches the cells through getCell.
  disableMissingInversions();
}

void ChordSelectionPanel::disableMissingInversions()
{
  // Rows 0 to 3 are the triads and row 9 the Italian sixth: with three different notes there is no
  // fourth to put in the bass. The cells start off, and disabling keeps the user from turning them
  // on.
  for (int row : {0, 1, 2, 3, 9})
    getCell(row, 3).setEnabled(false);
}

juce::Array<menc::ChordType> ChordSelectionPanel::getSelectedChordTypes() const
{
  juce::Array<menc::ChordType> types;
  // Cell 6 is row 1, column 2, and gives rowKinds[1] (0x602) with 3 as second argument: the
  // inversion is passed counting from 1, so root position is 1.
  for (int i = 0; i < cells.size(); ++i)
    if (cells[i]->getToggleState())
      types.add(menc::ChordType(rowKinds[i / columns], i % columns + 1, 0));
  return types;
}

void ChordSelectionPanel::resized()
{
  const int w = getWidth();
  group.setBounds(getLocalBounds());
  inversionsLabel.setTopLeftPosition((w - inversionsLabel.getWidth()) / 2, 8);
  // At the page's width of 240 the step is 51, putting the columns at 36, 87, 138 and 189. The
  // last row starts at 260 and ends at 284, inside the 288 that the page gives this panel.
  const int step = (w - 36) / columns;
  for (int i = 0; i < columns; ++i)
    columnLabels[i]->setTopLeftPosition(36 + step * i, 24);
  for (int j = 0; j < rows; ++j)
    rowLabels[j]->setTopLeftPosition(4, 44 + 18 * j);
  for (int i = 0; i < cells.size(); ++i)
    cells[i]->setTopLeftPosition(36 + step * (i % columns), 44 + 18 * (i / columns));
}

ChordSymbolGeneratorEditor::ChordSymbolGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner)
    : GeneratorPageFrame(document, owner), clefs(1), accidentals(getGlobals().typefaces), buttons(this)
{
  setVisible(true);
  setName("Chord Generator");
  addAndMakeVisible(clefs);
  addAndMakeVisible(accidentals);
  addAndMakeVisible(selection);
  addAndMakeVisible(buttons);
}

void ChordSymbolGeneratorEditor::resized()
{
  layOut({{&clefs, 96}, {&accidentals, 48}, {&selection, 288}, {&buttons, 24}});
}

void ChordSymbolGeneratorEditor::generate()
{
  const auto warn = [](const char* text) { showWarningMessage("Content Generation", text, nullptr); };
  const juce::Array<short> clefVals = clefs.getAllowedClefs();
  if (clefVals.isEmpty())
    return warn("Select allowable clefs for generating scores.");
  const bool clefsEachMeasure = clefs.getClefsEachMeasure();
  const int numStaffs = clefs.getNumStaffs();
  const juce::Array<menc::ChordType> chordVals = selection.getSelectedChordTypes();
  if (chordVals.isEmpty())
    return warn("Select allowable chords for generating scores.");
  // The clef panel was built for one staff, which disables its slider at 1, so the staff count
  // passed here is 1.
  auto score = generateChordScore(numStaffs, buttons.getNumItems(), accidentals.getAccidentalMode(), clefVals,
                                  clefsEachMeasure, chordVals);
  if (score != nullptr)
    insertGeneratedScore(getGlobals(), getDocument(), *score);
}
