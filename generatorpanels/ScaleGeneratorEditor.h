#pragma once
// The Scales page of the score generators: scales to name or write, in the
// allowed forms and keys, with or without their octave note and key
// signatures, ascending, descending or both.
#include "generatorpanels/GeneratorPageFrame.h"

class GenScaleTypesPanel : public juce::Component
{
public:
  static constexpr int numScales = 9;

  GenScaleTypesPanel();
  void resized() override;

  // The codes of the forms that are on, in toggle order.
  juce::Array<short> getSelectedScales() const;
  juce::ToggleButton& getToggle(int index) { return *toggles[index]; }

private:
  juce::GroupComponent group;
  juce::OwnedArray<juce::ToggleButton> toggles;
};

class GenScaleFormattingPanel : public juce::Component, public juce::Button::Listener
{
public:
  GenScaleFormattingPanel();
  void resized() override;
  // Keeps at least one direction on.
  void buttonClicked(juce::Button* button) override;

  bool getIncludeOctave() const { return includeOctave.getToggleState(); }
  bool getHideKeySigs() const { return hideKeySigs.getToggleState(); }
  // 1 ascending, 2 descending, 3 both.
  int getForms() const { return (ascending.getToggleState() ? 1 : 0) + (descending.getToggleState() ? 2 : 0); }

private:
  juce::GroupComponent group;
  juce::ToggleButton includeOctave, hideKeySigs, ascending, descending;
};

class ScaleGeneratorEditor : public GeneratorPageFrame
{
public:
  ScaleGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner);

  void resized() override;
  void generate() override;
  GenButtonPanel& getButtons() override { return buttons; }

  GenClefsPanel& getClefs() { return clefs; }
  GenScaleTypesPanel& getScaleTypes() { return scaleTypes; }
  GenKeySigsPanel& getKeySignatures() { return keySigs; }
  GenScaleFormattingPanel& getFormatting() { return formatting; }

private:
  GenClefsPanel clefs;
  GenScaleTypesPanel scaleTypes;
  GenKeySigsPanel keySigs;
  GenButtonPanel buttons;
  GenScaleFormattingPanel formatting;
};
