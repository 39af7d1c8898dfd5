#pragma once
// What the chord, scale, interval and pitch pages share: a column of panels
// 240 wide, Generate handled under the application lock, and the panel of
// allowed accidentals.
#include "editors/TabbedEditor.h"
#include "generatorpanels/GeneratorPanels.h"

#include <utility>
#include <vector>

class GeneratorPageFrame : public EditPanel::TabbedEditorPage, public juce::Button::Listener
{
public:
  GeneratorPageFrame(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner) {}

  // Runs generate when the page's own Generate button was clicked.
  void buttonClicked(juce::Button* button) override;
  virtual void generate() = 0;
  virtual GenButtonPanel& getButtons() = 0;

protected:
  // The panels from y 32 down, 8 apart, at x 8 and 240 wide.
  static void layOut(const std::vector<std::pair<juce::Component*, int>>& panelsAndHeights);
  // "Shouldn't happen: " and the message on standard output.
  static void report(const juce::String& message);
  // A choice left empty: the console line, and a warning that tells the user
  // why Generate inserted nothing.
  static void refuse(const juce::String& consoleMessage, const juce::String& warning);
};

// None (natural notes only; enabled only where the page allows it), sharps
// and flats, or all accidentals including the doubles: one of the three.
class GenAccidentalsPanel : public juce::Component
{
public:
  explicit GenAccidentalsPanel(lumo::Font& typefaces);

  void paint(juce::Graphics& g) override;
  void resized() override;

  // 1 sharps and flats, 2 all, 0 none.
  int getAccidentalMode() const;
  juce::ToggleButton& getNone() { return none; }
  juce::ToggleButton& getSharpsFlats() { return sharpsFlats; }
  juce::ToggleButton& getAll() { return all; }

private:
  juce::GroupComponent group;
  juce::ToggleButton none, sharpsFlats, all;
  // Sharp, flat, double sharp, double flat.
  juce::OwnedArray<juce::DrawablePath> symbols;
};
