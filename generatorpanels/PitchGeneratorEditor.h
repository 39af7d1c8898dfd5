#pragma once
// The Pitches page of the score generators: notes to name on one staff, in
// the allowed clefs and with the allowed accidentals; the only page that
// offers natural notes only.
#include "generatorpanels/GeneratorPageFrame.h"

class PitchGeneratorEditor : public GeneratorPageFrame
{
public:
  PitchGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner);

  void resized() override;
  void generate() override;
  GenButtonPanel& getButtons() override { return buttons; }

  GenClefsPanel& getClefs() { return clefs; }
  GenAccidentalsPanel& getAccidentals() { return accidentals; }

private:
  GenClefsPanel clefs;
  GenAccidentalsPanel accidentals;
  GenButtonPanel buttons;
};
