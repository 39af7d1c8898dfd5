#pragma once
// The Intervals page of the score generators: intervals to name, on one or
// two staffs, from two grids of qualities by interval number up to the
// twelfth.
#include "generatorpanels/GeneratorPageFrame.h"
#include "tonal/Interval.h"

// The perfect-type numbers (1, 4, 5, 8, 11, 12 by d, P, A) beside the
// imperfect-type ones (2, 3, 6, 7, 9, 10 by d, m, M, A).
class GenIntervalsPanel : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int perfectColumns = 3, imperfectColumns = 4, numRows = 6;

  GenIntervalsPanel();

  void paint(juce::Graphics& g) override;
  void resized() override;
  void buttonClicked(juce::Button*) override {}

  // The perfect grid's cells that are on, row by row, then the imperfect
  // grid's; each ascending.
  juce::Array<menc::Interval> getSelectedIntervals() const;
  juce::ToggleButton& getPerfect(int row, int column) { return *perfectToggles[row * perfectColumns + column]; }
  juce::ToggleButton& getImperfect(int row, int column) { return *imperfectToggles[row * imperfectColumns + column]; }

private:
  juce::OwnedArray<juce::Label> perfectColumnLabels, perfectRowLabels;
  juce::OwnedArray<juce::ToggleButton> perfectToggles;
  juce::OwnedArray<juce::Label> imperfectColumnLabels, imperfectRowLabels;
  juce::OwnedArray<juce::ToggleButton> imperfectToggles;
  juce::GroupComponent group;
};

// 1 and 8 as they are, the compound numbers reduced to 2 .. 5.
int simpleIntervalNumber(int number);
// 1 for the compound numbers 9 .. 12, else 0.
int intervalOctaveCount(int number);

class IntervalGeneratorEditor : public GeneratorPageFrame
{
public:
  IntervalGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner);

  void resized() override;
  void generate() override;
  GenButtonPanel& getButtons() override { return buttons; }

  GenClefsPanel& getClefs() { return clefs; }
  GenAccidentalsPanel& getAccidentals() { return accidentals; }
  GenIntervalsPanel& getIntervals() { return intervals; }

private:
  GenClefsPanel clefs;
  GenAccidentalsPanel accidentals;
  GenIntervalsPanel intervals;
  GenButtonPanel buttons;
};
