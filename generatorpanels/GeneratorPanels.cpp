/*
 * Makes white music symbols from glyph outlines and builds the key signature, item count and clef
 * panels. The controls are the only state: the getters translate toggle positions into accidental
 * counts or codes, and slider values into whole numbers. The clef panel comes in two forms, and
 * both its layout and its getters tell them apart by whether the staff controls are visible.
 */
#include "generatorpanels/GeneratorPanels.h"

#include "app/EditPanel.h"
#include "services/Translation.h"

namespace
{
// The style key of the music text typefaces.
constexpr int musicTextStyle = 256;

void makeToggle(juce::Component& parent, juce::ToggleButton& toggle, const juce::String& tipKey, bool on)
{
  parent.addAndMakeVisible(toggle);
  toggle.setTooltip(translateKey(tipKey));
  toggle.setWantsKeyboardFocus(false);
  toggle.setToggleState(on, juce::dontSendNotification);
}
} // namespace

juce::DrawablePath makeGlyphDrawable(const lumo::Typeface::Glyph* glyph, int width, int height)
{
  juce::DrawablePath drawable;
  drawable.setSize(width, height);
  // Both early returns give a drawable that has its size but no path, so callers can draw the
  // result without checking whether the glyph was found.
  if (glyph == nullptr)
    return drawable;
  juce::Path outline = glyph->getJucePath();
  if (outline.isEmpty())
    return drawable;
  outline.applyTransform(outline.getTransformToScaleToFit(0.0f, 0.0f, float(width), float(height), true));
  // Mirrors y to height - y. It has to follow the fit, because only an outline already lying
  // between 0 and height stays in the box when mirrored.
  outline.applyTransform(juce::AffineTransform::verticalFlip(float(height)));
  drawable.setPath(outline);
  drawable.setStrokeThickness(0.5f);
  return drawable;
}

std::unique_ptr<juce::DrawablePath> makeWhiteGlyph(lumo::Font& typefaces, int codePoint, int width, int height)
{
  // Only receives findGlyph's last result, which is not used here.
  prim::int64 index = -1;
  const lumo::Typeface::Glyph* glyph = typefaces.findGlyph(codePoint, musicTextStyle, index);
  auto drawable = std::make_unique<juce::DrawablePath>(makeGlyphDrawable(glyph, width, height));
  // A path drawable is filled black by default, so swapping black for white colours the symbol.
  drawable->replaceColour(juce::Colours::black, juce::Colours::white);
  return drawable;
}

GenKeySigsPanel::GenKeySigsPanel(lumo::Font& typefaces)
{
  group.setText(translateKey("LabelAllowableKeySignatures"));
  setVisible(true);
  addAndMakeVisible(group);
  // One row of heads serves both rows of toggles: the column number is the count of sharps or of
  // flats.
  for (int i = 0; i < 8; ++i)
  {
    auto* head = heads.add(new juce::Label({}, juce::String(i)));
    addAndMakeVisible(head);
    head->setSize(24, 24);
  }
  for (int i = 0; i < numToggles; ++i)
  {
    auto* toggle = toggles.add(new juce::ToggleButton);
    // At most three sharps or flats to begin with.
    makeToggle(*this, *toggle, "TipAllowKey", i <= 3 || (i >= 8 && i <= 10));
    // The name carries the key-signature code, the same one getAllowedKeySignatureIndexes gives:
    // toggle 3 (three sharps) is "sig 11" and toggle 10 (three flats) is "sig 5".
    toggle->setName("sig " + juce::String(i <= 7 ? i + 8 : 15 - i));
    toggle->setSize(24, 24);
  }
  sharp = makeWhiteGlyph(typefaces, 0xE262, 13, 13);
  flat = makeWhiteGlyph(typefaces, 0xE260, 13, 13);
}

void GenKeySigsPanel::paint(juce::Graphics& g)
{
  sharp->drawAt(g, 6.0f, 34.0f, 1.0f);
  flat->drawAt(g, 6.0f, 52.0f, 1.0f);
}

void GenKeySigsPanel::resized()
{
  group.setBounds(getLocalBounds());
  // At a width of 240 the step is 26, so the columns run from 28 to 210 and the last toggle ends
  // at 234.
  const int step = (getWidth() - 28) / 8;
  for (int i = 0; i < 8; ++i)
  {
    heads[i]->setTopLeftPosition(28 + i * step, 12);
    toggles[i]->setTopLeftPosition(28 + i * step, 30);
  }
  // Toggle 7 + k goes under toggle k, so equal counts of flats and sharps share a column. Column 0
  // stays empty in this row.
  for (int k = 1; k <= 7; ++k)
    toggles[7 + k]->setTopLeftPosition(28 + k * step, 48);
  // No accidentals belongs to neither row: it sits between them.
  juce::ToggleButton& none = *toggles[0];
  // Needs both rows in place first. The rows span 30 to 72 and the toggle is 24 high, so it moves
  // from 30 to 30 + (42 - 24) / 2 = 39.
  const int bottom = toggles[14]->getBottom();
  none.setTopLeftPosition(28, none.getY() + (bottom - none.getY() - none.getHeight()) / 2);
}

juce::Array<int> getAllowedKeySignatures(GenKeySigsPanel& panel)
{
  juce::Array<int> counts;
  // Flats are counted downwards so that the result rises from -7 to 7 without sorting.
  for (int flats = 7; flats >= 1; --flats)
    if (panel.getToggle(7 + flats).getToggleState())
      counts.add(-flats);
  for (int sharps = 0; sharps <= 7; ++sharps)
    if (panel.getToggle(sharps).getToggleState())
      counts.add(sharps);
  return counts;
}

juce::Array<short> getAllowedKeySignatureIndexes(GenKeySigsPanel& panel)
{
  juce::Array<short> codes;
  // Adding 8 maps -7 to 1, 0 to 8 and 7 to 15.
  for (int count : getAllowedKeySignatures(panel))
    codes.add(short(count + 8));
  return codes;
}

GenButtonPanel::GenButtonPanel(juce::Button::Listener* listener)
    : slider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft)
{
  label.setText(translateKey("LabelItems"), juce::dontSendNotification);
  button.setButtonText(translateKey("LabelGenerate"));
  setVisible(true);
  addAndMakeVisible(button);
  button.setTooltip(translateKey("TipGenerate"));
  // Measures the button's text, so the text must be set before this.
  button.changeWidthToFitText(24);
  if (listener != nullptr)
    button.addListener(listener);
  addAndMakeVisible(label);
  EditPanel::sizeLabelToText(label, 24);
  addAndMakeVisible(slider);
  slider.setTooltip(translateKey("TipNumItems"));
  slider.setSize(60, 24);
  slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 24, 24);
  // The range goes before the value, because setValue limits what it is given to the current
  // range.
  slider.setRange(1.0, 20.0, 1.0);
  slider.setValue(10.0, juce::dontSendNotification);
  slider.setName("items");
  button.setName("generate");
}

void GenButtonPanel::resized()
{
  // Centres label, slider and button as one group; the 16 is the gap between slider and button.
  const int x = (getWidth() - label.getWidth() - slider.getWidth() - button.getWidth() - 16) / 2;
  label.setTopLeftPosition(x, 0);
  slider.setTopLeftPosition(label.getRight(), 0);
  button.setTopLeftPosition(slider.getRight() + 16, 0);
}

GenClefsPanel::GenClefsPanel() : staffsSlider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft)
{
  // The staff controls are made but never added: this form has none.
  clefCodes = {1, 2, 9, 11, 12, 8, 7};
  // clefCodes must be filled before this call, which reads it by index. Its order has to match the
  // names table there: code 9 stands third, as Alto does.
  addClefToggles();
  group.setText("Allowable Clefs");
}

GenClefsPanel::GenClefsPanel(int maxStaffs) : staffsSlider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft)
{
  clefCodes = {1, 2, 9, 11, 12, 8, 7};
  addClefToggles();
  group.setText(translateKey("LabelStaffsClefs"));
  staffsLabel.setText(translateKey("LabelStaffs"), juce::dontSendNotification);
  addAndMakeVisible(staffsLabel);
  addAndMakeVisible(staffsSlider);
  staffsSlider.setTooltip(translateKey("TipNumStaffs"));
  staffsSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 24, 24);
  // A page of one staff keeps a range the slider can hold, and disables it.
  staffsSlider.setRange(1.0, double(std::max(2, maxStaffs)), 1.0);
  staffsSlider.setValue(1.0, juce::dontSendNotification);
  staffsSlider.setName("staffs");
  // With one staff the controls stay visible but disabled, so getNumStaffs still gives 1 and not
  // the 0 of the form without them.
  if (maxStaffs < 2)
  {
    staffsLabel.setEnabled(false);
    staffsSlider.setEnabled(false);
  }
  eachMeasure.setButtonText(translateKey("LabelClefsEachMeasure"));
  makeToggle(*this, eachMeasure, "TipClefsEachMeasure", true);
}

void GenClefsPanel::addClefToggles()
{
  static const char* const names[numClefs] = {"Treble", "Bass", "Alto", "Tenor", "Baritone", "Mezzo", "Soprano"};
  setVisible(true);
  addAndMakeVisible(group);
  for (int i = 0; i < numClefs; ++i)
  {
    auto* toggle = clefToggles.add(new juce::ToggleButton(names[i]));
    makeToggle(*this, *toggle, "TipAllowClef", i < 3);
    toggle->setName("clef " + juce::String(clefCodes[i]));
    // Sizing comes first, because the width is then added to the total of its row: the first four
    // toggles in one, the other three in the second. resized centres the rows by these totals.
    EditPanel::setRowComponentSize(*toggle, 24);
    (i < 4 ? firstRowWidth : secondRowWidth) += toggle->getWidth();
  }
}

void GenClefsPanel::resized()
{
  const int w = getWidth();
  group.setBounds(getLocalBounds());
  // A component is invisible until it is made visible, so this fails in the form that never adds
  // the staff controls.
  if (staffsLabel.isVisible())
  {
    staffsLabel.setBounds(4, 16, 40, 24);
    staffsSlider.setBounds(staffsLabel.getRight(), 16, 50, 24);
  }
  if (eachMeasure.isVisible())
    eachMeasure.setBounds(w - 134, 16, 130, 24);
  // The clef rows start below the staff controls at 40, or move up to 16 when there are none.
  const int y = staffsLabel.isVisible() || eachMeasure.isVisible() ? 40 : 16;
  int x = (w - firstRowWidth + 8) / 2;
  for (int i = 0; i < 4; ++i)
  {
    clefToggles[i]->setTopLeftPosition(x, y);
    x += clefToggles[i]->getWidth();
  }
  x = (w - secondRowWidth) / 2;
  for (int i = 4; i < numClefs; ++i)
  {
    clefToggles[i]->setTopLeftPosition(x, y + 24);
    x += clefToggles[i]->getWidth();
  }
}

juce::Array<short> GenClefsPanel::getAllowedClefs() const
{
  juce::Array<short> codes;
  for (int i = 0; i < numClefs; ++i)
    if (clefToggles[i]->getToggleState())
      codes.add(clefCodes[i]);
  return codes;
}

int GenClefsPanel::getNumStaffs() const
{
  return staffsSlider.isVisible() ? int(staffsSlider.getValue()) : 0;
}

bool GenClefsPanel::getClefsEachMeasure() const
{
  // The visibility test makes the form without this toggle answer false.
  return eachMeasure.isVisible() && eachMeasure.getToggleState();
}
