/*
 * Holds the shared course of a Generate click, from the button to the page's own generate, along
 * with the stacking of panels, the reporting of empty choices and the accidentals panel. That
 * panel keeps its choice only in three exclusive toggles, read back as a mode number.
 */
#include "generatorpanels/GeneratorPageFrame.h"

#include "primitives/String.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

void GeneratorPageFrame::buttonClicked(juce::Button* button)
{
  // Held until generate returns, so a page reads its choices, generates and inserts under one
  // lock.
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == &getButtons().getGenerateButton())
    generate();
}

void GeneratorPageFrame::layOut(const std::vector<std::pair<juce::Component*, int>>& panelsAndHeights)
{
  // Heights 96, 48, 288 and 24 give tops at 32, 136, 192 and 488: each panel starts 8 below the
  // bottom of the one before.
  int y = 32;
  for (const auto& [panel, height] : panelsAndHeights)
  {
    panel->setBounds(8, y, 240, height);
    y = panel->getBottom() + 8;
  }
}

void GeneratorPageFrame::report(const juce::String& message)
{
  prim::console << "Shouldn't happen: " << message << "\n";
}

void GeneratorPageFrame::refuse(const juce::String& consoleMessage, const juce::String& warning)
{
  report(consoleMessage);
  showWarningMessage("Content Generation", warning, nullptr);
}

GenAccidentalsPanel::GenAccidentalsPanel(lumo::Font& typefaces)
{
  group.setText(translateKey("LabelAllowableAccidentals"));
  addAndMakeVisible(group);
  none.setButtonText(translateKey("LabelNone"));
  const std::pair<juce::ToggleButton*, const char*> toggles[] = {
      {&none, "TipDiatonic"}, {&sharpsFlats, "TipSharpsFlats"}, {&all, "TipAllAccidentals"}};
  for (const auto& [toggle, tip] : toggles)
  {
    addAndMakeVisible(*toggle);
    toggle->setTooltip(translateKey(tip));
    // The shared group id makes the toggles exclusive: turning one on turns its siblings off.
    toggle->setRadioGroupId(200);
    toggle->setWantsKeyboardFocus(false);
  }
  EditPanel::setRowComponentSize(none, 24);
  sharpsFlats.setSize(24, 24);
  all.setSize(24, 24);
  sharpsFlats.setName("sharps-flats");
  all.setName("all");
  sharpsFlats.setToggleState(true, juce::dontSendNotification);
  none.setEnabled(false);
  // paint picks the symbols by position, so this order must stay. The third has a box of half the
  // size, and paint draws it 4 lower than the others.
  for (const auto& [code, size] : {std::pair{0xE262, 12}, {0xE260, 12}, {0xE263, 6}, {0xE264, 12}})
    symbols.add(makeWhiteGlyph(typefaces, code, size, size).release());
}

int GenAccidentalsPanel::getAccidentalMode() const
{
  return sharpsFlats.getToggleState() ? 1 : all.getToggleState() ? 2 : 0;
}

void GenAccidentalsPanel::resized()
{
  group.setBounds(getLocalBounds());
  // A width of 240 gives a = 74 and toggles at 8, 82 and 156.
  const int a = (getWidth() - 16) / 3;
  none.setTopLeftPosition(8, 16);
  sharpsFlats.setTopLeftPosition(a + 8, 16);
  all.setTopLeftPosition(2 * a + 8, 16);
}

void GenAccidentalsPanel::paint(juce::Graphics& g)
{
  // The symbols are placed from the right edges of the toggles, so they follow whatever resized
  // decided.
  const float x0 = float(sharpsFlats.getRight() - 6), y0 = float(sharpsFlats.getY() + 6);
  symbols[0]->drawAt(g, x0, y0, 1.0f);
  symbols[1]->drawAt(g, x0 + 12.0f, y0, 1.0f);
  const float x1 = float(all.getRight() - 6);
  symbols[0]->drawAt(g, x1, y0, 1.0f);
  symbols[1]->drawAt(g, x1 + 12.0f, y0, 1.0f);
  symbols[2]->drawAt(g, x1 + 24.0f, y0 + 4.0f, 1.0f);
  symbols[3]->drawAt(g, x1 + 36.0f, y0, 1.0f);
}
