#pragma once
// The Romans page of the score generators: one-chord exercises, each a clef,
// a key signature and a chord to name, drawn from a grid of numerals by
// degree and inversion in the chosen modes.
#include "editors/TabbedEditor.h"
#include "generatorpanels/GeneratorPanels.h"
#include "generators/RomanGenerator.h"

// The modes (major, minor, mixture) and the grid of numerals: eleven rows
// (degrees 1 .. 7, then N6, It, Gr, Fr) by seven positions (53, 63, 64, 7,
// 65, 43, 42).
class RomanSelectionPanel : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int rows = 11, columns = 7;

  explicit RomanSelectionPanel(lumo::Font& typefaces);

  void paint(juce::Graphics& g) override;
  void resized() override;
  // Keeps at least one mode on, and offers mixture only with one mode.
  void buttonClicked(juce::Button* button) override;

  // 1 when major is on, then 6 when minor is on.
  juce::Array<short> getModes() const;
  bool getMixedAllowed() const { return mixed.getToggleState(); }
  // One choice per cell that is on (row by row) and mode (in order).
  juce::Array<RomanChoice> getRomanChoices(const juce::Array<short>& modes, bool mixedAllowed) const;

  static int cellRow(int index) { return index / columns; }
  static int cellColumn(int index) { return index % columns; }

  juce::ToggleButton& getCell(int row, int column) { return *cells[row * columns + column]; }
  juce::ToggleButton& getMajor() { return major; }
  juce::ToggleButton& getMinor() { return minor; }
  juce::ToggleButton& getMixed() { return mixed; }
  // Whether the degree rows are headed by the typeface's numerals rather
  // than digits.
  bool hasDegreeGlyphs() const { return degreeGlyphs; }

private:
  void disableUnusedCells();

  juce::GroupComponent group;
  juce::Label modesLabel;
  juce::ToggleButton major, minor, mixed;
  juce::OwnedArray<juce::Drawable> rowHeads;
  juce::OwnedArray<juce::Label> columnHeads;
  juce::OwnedArray<juce::ToggleButton> cells;
  bool degreeGlyphs = true;
};

class RomanGeneratorEditor : public EditPanel::TabbedEditorPage, public juce::Button::Listener
{
public:
  RomanGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner);

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void generate();

  GenClefsPanel& getClefs() { return clefs; }
  GenKeySigsPanel& getKeySignatures() { return keySigs; }
  RomanSelectionPanel& getSelection() { return selection; }
  GenButtonPanel& getButtons() { return buttons; }

private:
  GenClefsPanel clefs;
  GenKeySigsPanel keySigs;
  RomanSelectionPanel selection;
  GenButtonPanel buttons;
};
