/*
 * Shows two grids of interval toggles, one for the sizes that can be perfect and one for the
 * others, and generates a score from those that are on. A toggle's index splits into a row, giving
 * the interval number, and a column, giving the quality; both are looked up in tables that must
 * agree with the labels. Numbers beyond the octave are split into a simple number and an octave
 * count before an interval is built. generate gives up with a warning when no clef or no interval
 * is on.
 */
#include "generatorpanels/IntervalGeneratorEditor.h"

#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
// One value for each column, in label order: d, P, A here and d, m, M, A below. Diminished and
// augmented are 4 and 8 in both tables.
const int perfectQualities[GenIntervalsPanel::perfectColumns] = {4, 6, 8};
const int imperfectQualities[GenIntervalsPanel::imperfectColumns] = {4, 5, 7, 8};
// One number for each row. These must match the row labels in the constructor, which are written
// out separately.
const int perfectNumbers[GenIntervalsPanel::numRows] = {1, 4, 5, 8, 11, 12};
const int imperfectNumbers[GenIntervalsPanel::numRows] = {2, 3, 6, 7, 9, 10};

void addLabels(juce::Component& parent, juce::OwnedArray<juce::Label>& labels, std::initializer_list<const char*> texts)
{
  for (const char* text : texts)
  {
    auto* label = labels.add(new juce::Label({}, text));
    parent.addAndMakeVisible(label);
    label->setSize(24, 24);
  }
}

void addToggles(juce::Component& parent, juce::OwnedArray<juce::ToggleButton>& toggles, int count, int columns,
                const juce::String& prefix)
{
  for (int i = 0; i < count; ++i)
  {
    auto* toggle = toggles.add(new juce::ToggleButton);
    toggle->setName(prefix + " " + juce::String(i / columns) + " " + juce::String(i % columns));
    toggle->setTooltip(translateKey("TipAllowInterval"));
    parent.addAndMakeVisible(toggle);
    toggle->setSize(24, 24);
    toggle->setWantsKeyboardFocus(false);
  }
}

// A minor tenth, quality 5 and number 10, becomes quality 5, number 3 and one octave.
menc::Interval cellInterval(int quality, int number)
{
  return menc::Interval(quality, simpleIntervalNumber(number), intervalOctaveCount(number), true);
}
} // namespace

int simpleIntervalNumber(int number)
{
  // Brings 9 to 12 down to 2 to 5: for 12, 11 % 7 + 1 = 5. The octave is exempt because the
  // formula would turn 8 into 1.
  return number == 1 || number == 8 ? number : (number - 1) % 7 + 1;
}

int intervalOctaveCount(int number)
{
  // Numbers up to 8 count no octave, which fits the octave keeping its own number above. 9 gives 7
  // / 7 = 1 and 12 gives 10 / 7 = 1.
  return number - 1 <= 7 ? 0 : (number - 2) / 7;
}

GenIntervalsPanel::GenIntervalsPanel()
{
  addLabels(*this, perfectColumnLabels, {"d", "P", "A"});
  addLabels(*this, perfectRowLabels, {"1", "4", "5", "8", "11", "12"});
  addToggles(*this, perfectToggles, numRows * perfectColumns, perfectColumns, "perfect");
  addLabels(*this, imperfectColumnLabels, {"d", "m", "M", "A"});
  addLabels(*this, imperfectRowLabels, {"2", "3", "6", "7", "9", "10"});
  addToggles(*this, imperfectToggles, numRows * imperfectColumns, imperfectColumns, "imperfect");
  group.setText(translateKey("LabelAllowableIntervals"));
  addAndMakeVisible(group);
  // A diminished unison is no interval.
  perfectToggles[0]->setEnabled(false);
  // Setting the size calls resized, which indexes every label and toggle, so it must come after
  // they are all made.
  setSize(256, 184);
}

juce::Array<menc::Interval> GenIntervalsPanel::getSelectedIntervals() const
{
  juce::Array<menc::Interval> intervals;
  // Perfect toggle 10 is row 3, column 1: number 8 with quality 6, the perfect octave. The
  // intervals of this grid come before those of the other, each grid going row by row.
  for (int i = 0; i < perfectToggles.size(); ++i)
    if (perfectToggles[i]->getToggleState())
      intervals.add(cellInterval(perfectQualities[i % perfectColumns], perfectNumbers[i / perfectColumns]));
  for (int i = 0; i < imperfectToggles.size(); ++i)
    if (imperfectToggles[i]->getToggleState())
      intervals.add(cellInterval(imperfectQualities[i % imperfectColumns], imperfectNumbers[i / imperfectColumns]));
  return intervals;
}

void GenIntervalsPanel::resized()
{
  const int w = getWidth();
  for (int i = 0; i < perfectColumns; ++i)
    perfectColumnLabels[i]->setTopLeftPosition(28 + 24 * i, 12);
  for (int j = 0; j < numRows; ++j)
    perfectRowLabels[j]->setTopLeftPosition(4, 36 + 24 * j);
  for (int k = 0; k < perfectToggles.size(); ++k)
    perfectToggles[k]->setTopLeftPosition(28 + 24 * (k % perfectColumns), 36 + 24 * (k / perfectColumns));
  // The right-hand grid is measured from the right edge. At a width of 240 its columns start at
  // 144 and its row labels at 120, clear of the left grid, which ends at 100.
  const int b = w - 96;
  for (int i = 0; i < imperfectColumns; ++i)
    imperfectColumnLabels[i]->setTopLeftPosition(b + 24 * i, 12);
  for (int j = 0; j < numRows; ++j)
    imperfectRowLabels[j]->setTopLeftPosition(w - 120, 36 + 24 * j);
  for (int k = 0; k < imperfectToggles.size(); ++k)
    imperfectToggles[k]->setTopLeftPosition(b + 24 * (k % imperfectColumns), 36 + 24 * (k / imperfectColumns));
  group.setBounds(0, 0, w, getHeight());
}

void GenIntervalsPanel::paint(juce::Graphics& g)
{
  g.setColour(juce::Colour(211, 211, 211));
  // At a width of 240 the dividing line falls at 112, between the left grid's end at 100 and the
  // right grid's labels at 120.
  const int x = (getWidth() - 216) / 2 + 100;
  g.drawLine(float(x), 16.0f, float(x), float(getHeight() - 12), 1.0f);
}

// Building the clef panel for two staffs leaves its slider enabled, with a range of 1 to 2.
IntervalGeneratorEditor::IntervalGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner)
    : GeneratorPageFrame(document, owner), clefs(2), accidentals(getGlobals().typefaces), buttons(this)
{
  setVisible(true);
  setName("Interval Generator");
  addAndMakeVisible(clefs);
  addAndMakeVisible(accidentals);
  addAndMakeVisible(intervals);
  addAndMakeVisible(buttons);
}

void IntervalGeneratorEditor::resized()
{
  layOut({{&clefs, 96}, {&accidentals, 48}, {&intervals, 184}, {&buttons, 24}});
}

void IntervalGeneratorEditor::generate()
{
  const juce::Array<short> clefVals = clefs.getAllowedClefs();
  // Clefs are checked first, so when both choices are empty only the clef warning appears.
  if (clefVals.isEmpty())
    return refuse("clefs array is empty.", "Select allowable clefs for generating scores.");
  const juce::Array<menc::Interval> intVals = intervals.getSelectedIntervals();
  if (intVals.isEmpty())
    return refuse("intervals array is empty.", "Select allowable intervals for generating scores.");
  auto score = generateIntervalScore(clefs.getNumStaffs(), buttons.getNumItems(), accidentals.getAccidentalMode(),
                                     clefVals, clefs.getClefsEachMeasure(), intVals);
  // A null score inserts nothing and leaves the document as it was.
  if (score != nullptr)
    insertGeneratedScore(getGlobals(), getDocument(), *score);
}
