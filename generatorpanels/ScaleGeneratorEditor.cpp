/*
 * Collects clefs, key signatures, scale forms and formatting choices and generates one score of
 * scales from them for the document. The toggles are read only at that moment; the one rule
 * enforced on clicking is that ascending or descending stays on. Clefs, signatures and scale forms
 * are checked in that order, and the first that is empty ends the attempt with its own message.
 */
#include "generatorpanels/ScaleGeneratorEditor.h"

#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
const char* const scaleTexts[GenScaleTypesPanel::numScales] = {"Major",   "Nat.Minor", "Mel.Minor",
                                                               "Har.Minor", "Dorian",  "Phrygian",
                                                               "Lydian",  "Mixolydian", "Locrian"};
// Parallel to scaleTexts, so the two arrays must keep the same order: toggle 3 reads Har.Minor and
// yields 0x202.
const short scaleCodes[GenScaleTypesPanel::numScales] = {0x100, 0x200, 0x201, 0x202, 0x300,
                                                         0x400, 0x500, 0x600, 0x700};

void addFittedToggle(juce::Component& parent, juce::ToggleButton& toggle, const juce::String& text,
                     const juce::String& tip, bool on)
{
  toggle.setButtonText(text);
  parent.addAndMakeVisible(toggle);
  toggle.setTooltip(tip);
  EditPanel::setRowComponentSize(toggle, 24);
  toggle.setWantsKeyboardFocus(false);
  toggle.setToggleState(on, juce::dontSendNotification);
}
} // namespace

GenScaleTypesPanel::GenScaleTypesPanel()
{
  group.setText(translateKey("LabelAllowableScaleForms"));
  addAndMakeVisible(group);
  // The first three forms start switched on, so this panel has a usable choice from the beginning.
  for (int i = 0; i < numScales; ++i)
    addFittedToggle(*this, *toggles.add(new juce::ToggleButton), scaleTexts[i], translateKey("TipAllowScale"), i < 3);
}

void GenScaleTypesPanel::resized()
{
  group.setBounds(getLocalBounds());
  // Fills three columns row by row. At a width of 240 the column step is 232 / 3 = 77, so toggle 5
  // (column 2, row 1) lands at x = 2 * 77 + 4 = 158 and y = 16 + 24 = 40.
  for (int i = 0; i < numScales; ++i)
    toggles[i]->setTopLeftPosition(((getWidth() - 8) / 3) * (i % 3) + 4, 16 + 24 * (i / 3));
}

// The codes come in the order of the toggles; with none on the array is empty, which generate()
// refuses.
juce::Array<short> GenScaleTypesPanel::getSelectedScales() const
{
  juce::Array<short> codes;
  for (int i = 0; i < numScales; ++i)
    if (toggles[i]->getToggleState())
      codes.add(scaleCodes[i]);
  return codes;
}

GenScaleFormattingPanel::GenScaleFormattingPanel()
{
  group.setText(translateKey("LabelScaleFormatting"));
  addAndMakeVisible(group);
  addFittedToggle(*this, includeOctave, translateKey("LabelIncludeOctaveNote"), translateKey("TipIncludeOctaveNote"),
                  true);
  addFittedToggle(*this, hideKeySigs, translateKey("LabelHideKeySigs"), translateKey("TipHideKeySigs"), false);
  addFittedToggle(*this, ascending, translateKey("LabelAscendingScale"), translateKey("LabelAscendingForm"), true);
  addFittedToggle(*this, descending, translateKey("LabelDescendingScale"), translateKey("LabelDescendingForm"), false);
  // Only the two directions depend on each other, so only they are listened to.
  ascending.addListener(this);
  descending.addListener(this);
}

// The toggles were sized to their texts on construction, so the second in each row is placed from
// the right edge of the first and moves with the length of the translation.
void GenScaleFormattingPanel::resized()
{
  group.setBounds(getLocalBounds());
  includeOctave.setTopLeftPosition(4, 16);
  hideKeySigs.setTopLeftPosition(includeOctave.getRight() + 4, 16);
  ascending.setTopLeftPosition(4, 40);
  descending.setTopLeftPosition(ascending.getRight() + 4, 40);
}

// The clicked toggle has already flipped. With ascending alone on, clicking it off turns
// descending on, so at least one form is left to generate; both may be on together. The other
// toggle is set silently, so this handler is not entered again.
void GenScaleFormattingPanel::buttonClicked(juce::Button* button)
{
  if (button == &ascending && !ascending.getToggleState())
    descending.setToggleState(true, juce::dontSendNotification);
  else if (button == &descending && !descending.getToggleState())
    ascending.setToggleState(true, juce::dontSendNotification);
}

ScaleGeneratorEditor::ScaleGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner)
    : GeneratorPageFrame(document, owner), clefs(1), keySigs(getGlobals().typefaces), buttons(this)
{
  setVisible(true);
  setName("Scale Generator");
  addAndMakeVisible(clefs);
  addAndMakeVisible(scaleTypes);
  addAndMakeVisible(keySigs);
  addAndMakeVisible(formatting);
  addAndMakeVisible(buttons);
}

void ScaleGeneratorEditor::resized()
{
  layOut({{&clefs, 96}, {&keySigs, 78}, {&scaleTypes, 68}, {&formatting, 68}, {&buttons, 24}});
}

void ScaleGeneratorEditor::generate()
{
  const juce::Array<short> clefVals = clefs.getAllowedClefs();
  if (clefVals.isEmpty())
    return refuse("clefs array is empty.", "Select allowable clefs for generating scores.");
  const juce::Array<int> sigVals = getAllowedKeySignatures(keySigs);
  if (sigVals.isEmpty())
    return refuse("sigs array is empty.", "Select allowable key signatures for generating scores.");
  const juce::Array<short> scaleVals = scaleTypes.getSelectedScales();
  if (scaleVals.isEmpty())
    return refuse("scales array is empty.", "Select allowable scale forms for generating scores.");
  auto score = generateScaleScore(clefs.getNumStaffs(), buttons.getNumItems(), clefs.getClefsEachMeasure(),
                                  formatting.getIncludeOctave(), formatting.getHideKeySigs(), formatting.getForms(),
                                  clefVals, sigVals, scaleVals);
  // A null result leaves the document unchanged, without a message from here.
  if (score != nullptr)
    insertGeneratedScore(getGlobals(), getDocument(), *score);
}
