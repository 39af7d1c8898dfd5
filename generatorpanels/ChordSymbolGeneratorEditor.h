#pragma once
// The Chords page of the score generators: chords to name, drawn from a
// grid of chord kinds by inversion, on one staff.
#include "generatorpanels/GeneratorPageFrame.h"
#include "tonal/ChordType.h"

// Thirteen chord kinds (four triads, five sevenths, four augmented sixths)
// by four inversions; the triads and the Italian sixth have no third
// inversion.
class ChordSelectionPanel : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int rows = 13, columns = 4;

  ChordSelectionPanel();

  void resized() override;
  void buttonClicked(juce::Button*) override {}

  // Row by row, within a row by inversion.
  juce::Array<menc::ChordType> getSelectedChordTypes() const;
  juce::ToggleButton& getCell(int row, int column) { return *cells[row * columns + column]; }

private:
  void disableMissingInversions();

  juce::GroupComponent group;
  juce::Label inversionsLabel;
  juce::OwnedArray<juce::Label> rowLabels, columnLabels;
  juce::OwnedArray<juce::ToggleButton> cells;
};

class ChordSymbolGeneratorEditor : public GeneratorPageFrame
{
public:
  ChordSymbolGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner);

  void resized() override;
  void generate() override;
  GenButtonPanel& getButtons() override { return buttons; }

  GenClefsPanel& getClefs() { return clefs; }
  GenAccidentalsPanel& getAccidentals() { return accidentals; }
  ChordSelectionPanel& getSelection() { return selection; }

private:
  GenClefsPanel clefs;
  GenAccidentalsPanel accidentals;
  ChordSelectionPanel selection;
  GenButtonPanel buttons;
};
