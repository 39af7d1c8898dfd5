#pragma once
// The small panels the generator pages are built of: allowed key
// signatures, the item count with the Generate button, and allowed clefs.
// Each holds its choices only in its controls; a page reads them when its
// Generate button is pressed.
#include "primitives/Typeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A glyph outline (em units, y up) scaled into a width by height box,
// centred and kept in proportion, turned right way up. A missing glyph gives
// an empty drawable.
juce::DrawablePath makeGlyphDrawable(const lumo::Typeface::Glyph* glyph, int width, int height);

// The glyph of a code point from the music text typefaces (any typeface
// when they lack it) as a white symbol of that size.
std::unique_ptr<juce::DrawablePath> makeWhiteGlyph(lumo::Font& typefaces, int codePoint, int width, int height);

class GenKeySigsPanel : public juce::Component, public juce::Button::Listener
{
public:
  explicit GenKeySigsPanel(lumo::Font& typefaces);

  void paint(juce::Graphics& g) override;
  void resized() override;
  void buttonClicked(juce::Button*) override {}

  // Toggles 0 .. 7: no accidentals to seven sharps; 7 + k: k flats.
  juce::ToggleButton& getToggle(int index) { return *toggles[index]; }
  static constexpr int numToggles = 15;

private:
  juce::GroupComponent group;
  juce::OwnedArray<juce::Label> heads;
  juce::OwnedArray<juce::ToggleButton> toggles;
  std::unique_ptr<juce::DrawablePath> sharp, flat;
};

// The signed accidental counts of the toggles that are on, seven flats first
// (-7 .. -1, then 0 .. 7); and the same as key-signature codes 1 .. 15.
juce::Array<int> getAllowedKeySignatures(GenKeySigsPanel& panel);
juce::Array<short> getAllowedKeySignatureIndexes(GenKeySigsPanel& panel);

class GenButtonPanel : public juce::Component
{
public:
  explicit GenButtonPanel(juce::Button::Listener* listener);

  void resized() override;

  int getNumItems() const { return int(slider.getValue()); }
  juce::TextButton& getGenerateButton() { return button; }
  juce::Slider& getItemsSlider() { return slider; }

private:
  juce::Label label;
  juce::Slider slider;
  juce::TextButton button;
};

class GenClefsPanel : public juce::Component
{
public:
  // Clef toggles only, under "Allowable Clefs".
  GenClefsPanel();
  // With the staff count (1 .. maxStaffs; fixed at 1 below 2) and the
  // clefs-each-measure toggle.
  explicit GenClefsPanel(int maxStaffs);

  void resized() override;

  // The clef codes of the toggles that are on, in toggle order.
  juce::Array<short> getAllowedClefs() const;
  // 0 without the staff controls.
  int getNumStaffs() const;
  bool getClefsEachMeasure() const;

  static constexpr int numClefs = 7;
  juce::ToggleButton& getClefToggle(int index) { return *clefToggles[index]; }
  juce::Slider& getStaffsSlider() { return staffsSlider; }
  juce::ToggleButton& getEachMeasureToggle() { return eachMeasure; }

  juce::Array<short> clefCodes;

private:
  void addClefToggles();

  int firstRowWidth = 0, secondRowWidth = 0;
  juce::GroupComponent group;
  juce::Label staffsLabel;
  juce::Slider staffsSlider;
  juce::OwnedArray<juce::ToggleButton> clefToggles;
  juce::ToggleButton eachMeasure;
};
