/*
 * Edits the layout settings of the active score, its house style, through seven sliders and three
 * switches, beside the transport, the palette and the attachments. Values travel in a circle:
 * refresh copies the house into the controls without notifying, and a user's change comes back
 * through a handler that finds the score again, writes the field, marks the document changed and
 * lays the score out. The slider index ties the parts together, since the specs, the sliders,
 * fieldValue and write all go by it.
 */
#include "editors/NotationPage.h"

#include "app/EditPanel.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "editors/SteppedRange.h"
#include "engraving/House.h"
#include "media/AttachmentsMenu.h"
#include "services/Globals.h"
#include "services/Translation.h"

#include <cmath>

namespace
{
struct SliderSpec
{
  const char* label;
  const char* tip;
  double low, high, step;
  // Where the label stands among the labels.
  int labelIndex;
};

// Indexed by slider, so a row's place must agree with the slider constants. The last number places
// the label instead: row 3, the spread, has label 1, because it stands beside the staff size on
// the page.
const SliderSpec specs[NotationPage::SliderCount] = {
    {"LabelStaffSize", "TipStaffSize", 2, 9, 0.25, 0},
    {"LabelStaffDistance", "TipStaffDistance", 6, 24, 1, 2},
    {"LabelSystemDistance", "TipSystemDistance", 0, 24, 1, 3},
    {"LabelStaffSpread", "TipSpreadFactor", 0, 2, 0.1, 1},
    {"LabelTheoryDistance", "TipAnalysisDistance", 0, 24, 1, 4},
    {"LabelSystemTopPadding", "TipSystemTopPadding", 0, 24, 1, 5},
    {"LabelNumbersAndTextSize", "TipNumberSize", 0, 24, 1, 6}};

// The slider's value as its house-style field holds it.
double fieldValue(const modern::House& house, int index)
{
  switch (index)
  {
  // The slider shows the staff size in another unit than the house stores. write converts back
  // with toSpaceHeight, so the two factors must be inverses, or the slider would jump at the next
  // refresh after a change.
  case NotationPage::StaffSize: return double(house.SpaceHeight) * NotationPage::fromSpaceHeight;
  case NotationPage::StaffDistance: return house.StaffDistance;
  case NotationPage::SystemDistance: return house.systemDistance;
  case NotationPage::Spread: return house.instantSpacing;
  case NotationPage::TheoryDistance: return house.analysisDistance;
  case NotationPage::SystemTopPadding: return house.systemTopPadding;
  default: return house.sonorityNumberTextSize;
  }
}

// A click on the control leaves the keys with the page: a teacher or
// student who steps a distance or flips a switch and then types a letter or
// an arrow moves the selected note, instead of typing into the panel.
void leaveTheKeys(juce::Component& control)
{
  control.setWantsKeyboardFocus(false);
  control.setMouseClickGrabsKeyboardFocus(false);
}

void fitToggle(juce::ToggleButton& toggle, int width)
{
  // The height has to be set first because the fitting derives the font size from it. The width
  // passed in is provisional and is replaced by the fitted one.
  toggle.setSize(width, 24);
  toggle.changeWidthToFitText();
}
} // namespace

NotationPage::NotationPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), transport(document, owner.getGlobals()),
      palette(document, owner.getGlobals()), attachments(std::make_unique<AttachmentsMenu>(document)),
      playbackGroup({}, translateKey("LabelPlayback")), alterationsGroup({}, translateKey("LabelNoteAlterations")),
      staffGroup({}, translateKey("LabelStaffAndSystem")), mediaGroup({}, translateKey("LabelMediaAttachments"))
{
  addAndMakeVisible(transport);
  addAndMakeVisible(palette);
  for (int i = 0; i < SliderCount; ++i)
  {
    juce::Slider& slider = sliders[i];
    slider.setSliderStyle(juce::Slider::IncDecButtons);
    // Of the slider's 80 pixels the text box takes 36, which leaves 44 for the two step buttons.
    slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 36, 24);
    slider.setNormalisableRange(makeSteppedRange(specs[i].low, specs[i].high, specs[i].step));
    slider.setTooltip(translateKey(specs[i].tip));
    slider.setSize(80, 24);
    slider.addListener(this);
    addAndMakeVisible(slider);
  }
  const std::pair<juce::ToggleButton*, const char*> toggles[] = {
      {&showTimeSignatures, "ShowTimeSigs"}, {&showClefs, "ShowClefs"}, {&lockSystems, "LockSystems"}};
  for (const auto& [toggle, key] : toggles)
  {
    toggle->setButtonText(translateKey(juce::String("Label") + key));
    toggle->setTooltip(translateKey(juce::String("Tip") + key));
    leaveTheKeys(*toggle);
    toggle->addListener(this);
    addAndMakeVisible(*toggle);
  }
  for (int i = 0; i < SliderCount; ++i)
  {
    juce::Label& label = labelOf(i);
    label.setText(translateKey(specs[i].label), juce::dontSendNotification);
    label.setFont(juce::Font(12.0f));
    addAndMakeVisible(label);
  }
  addAndMakeVisible(*attachments);
  for (juce::GroupComponent* group : {&playbackGroup, &alterationsGroup, &staffGroup, &mediaGroup})
    addAndMakeVisible(*group);
}

NotationPage::~NotationPage()
{
  for (juce::Slider& slider : sliders)
    slider.removeListener(this);
}

// Goes from slider order to label order through the spec table. An index out of range is clamped
// to the first or last slider, so the result is always a valid reference.
juce::Label& NotationPage::labelOf(int slider)
{
  return labels[specs[juce::jlimit(0, SliderCount - 1, slider)].labelIndex];
}

// Lays the page out from top to bottom, each block starting from the bottom edge of the one
// before, so the order of the steps matters. The frames are five sixths of the width: at 300
// pixels they are 250 wide and start at 25.
void NotationPage::resized()
{
  const int w = getWidth();
  transport.setTopLeftPosition((w - transport.getWidth()) / 2, 48);
  const int column = w * 5 / 6;
  const int x = (w - column) / 2;
  EditPanel::layoutGroupAround(playbackGroup, transport, transport, x, column, 8);

  palette.setTopLeftPosition((w - palette.getWidth()) / 2, playbackGroup.getBottom() + 36);
  EditPanel::layoutGroupAround(alterationsGroup, palette, palette, x, column, 8);

  // Two sliders a row, the number size alone and centred below them.
  const int m = (w - 176) / 2;
  int row = alterationsGroup.getBottom() + 54;
  const std::pair<int, int> rows[] = {
      {StaffSize, Spread}, {StaffDistance, SystemDistance}, {TheoryDistance, SystemTopPadding}};
  for (const auto& [left, right] : rows)
  {
    // A pair takes 80 + 16 + 80 = 176 pixels, the number in the margin m. With a width of 300 the
    // left slider starts at 62 and the right one at 158, ending at 238, which leaves 62 on both
    // sides.
    sliders[left].setTopLeftPosition(m, row);
    sliders[right].setTopLeftPosition(sliders[left].getRight() + 16, row);
    row = sliders[left].getBottom() + 24;
  }
  juce::Slider& numbers = sliders[NumberSize];
  numbers.setTopLeftPosition(int(float(w) / 2.0f - float(numbers.getWidth()) / 2.0f), row);
  // Labels are placed from their sliders' final bounds, and the staff frame below is measured from
  // the first label, so this loop has to stand between the two.
  for (int i = 0; i < SliderCount; ++i)
    EditPanel::layoutLabelAbove(sliders[i], labelOf(i), 0, 0);
  EditPanel::layoutGroupAround(staffGroup, labelOf(StaffSize), numbers, x, column, 8);

  // The switches stand outside every group.
  fitToggle(showTimeSignatures, 160);
  showTimeSignatures.setTopLeftPosition(m, numbers.getBottom() + 24);
  fitToggle(showClefs, showClefs.getWidth());
  showClefs.setTopLeftPosition(m, showTimeSignatures.getBottom());
  // Stands right of the clef switch on the same line, so that switch must already be fitted and
  // placed.
  fitToggle(lockSystems, lockSystems.getWidth());
  lockSystems.setTopLeftPosition(showClefs.getRight(), showTimeSignatures.getBottom());

  attachments->setTopLeftPosition((w - attachments->getWidth()) / 2, lockSystems.getBottom() + 24);
  EditPanel::layoutGroupAround(mediaGroup, *attachments, *attachments, x, column, 8);
}

// Fills the controls from the score. Without a score or its house style, only the transport is
// told and the page is disabled; the sliders and switches keep their last values.
void NotationPage::refresh(NotationFlow* flow)
{
  if (flow == nullptr || flow->house == nullptr)
  {
    transport.refreshWithoutScore();
    setEnabled(false);
    return;
  }
  transport.refresh(flow);
  palette.refresh(flow);
  setEnabled(true);
  const modern::House& house = *flow->house;
  // Must not notify: a notified value would reach sliderValueChanged, which marks the document
  // changed and lays the score out, though nobody touched the slider.
  for (int i = 0; i < SliderCount; ++i)
    sliders[i].setValue(fieldValue(house, i), juce::dontSendNotification);
  const bool free = !flow->hasAssessment();
  showTimeSignatures.setEnabled(free);
  showTimeSignatures.setToggleState(house.engraveTimeSig, juce::dontSendNotification);
  showClefs.setEnabled(free);
  showClefs.setToggleState(house.engraveClef, juce::dontSendNotification);
  // Locked systems mean something only to the spacing that keeps widths.
  const bool widths = house.musicSpacingAlgorithm == 2;
  // With any other spacing the switch is disabled and shown off even when house.lockSystems is
  // true; the stored flag stays as it is and shows again once the spacing is 2.
  lockSystems.setEnabled(!getDocument().isStudentRole() && widths);
  lockSystems.setToggleState(widths && house.lockSystems, juce::dontSendNotification);
}

// The counterpart of fieldValue: a slider handled in one needs its case in the other. The caller
// makes sure that flow.house is not null, and does the layout itself.
void NotationPage::write(NotationFlow& flow, int index, double value)
{
  modern::House& house = *flow.house;
  const float v = float(value);
  switch (index)
  {
  case StaffSize: flow.setSpaceHeight(double(v) * toSpaceHeight); break;
  case StaffDistance: house.StaffDistance = v; break;
  case SystemDistance: house.systemDistance = v; break;
  case Spread: house.instantSpacing = v; break;
  case TheoryDistance: house.analysisDistance = v; break;
  case SystemTopPadding: house.systemTopPadding = v; break;
  default:
    house.sonorityNumberTextSize = v;
    // The markup text follows at twice the number size, so a slider at 12 stores 12 and 24. Only
    // the first is read back by fieldValue.
    house.markupTextSize = float(2.0 * double(v));
    break;
  }
}

void NotationPage::sliderValueChanged(juce::Slider* slider)
{
  int index = -1;
  for (int i = 0; i < SliderCount; ++i)
    if (slider == &sliders[i])
      index = i;
  if (index < 0)
    return;
  // Held from the lookup to the last layout, so code taking the same lock never meets a field
  // written but not yet laid out.
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
  if (flow == nullptr || flow->house == nullptr)
    return;
  write(*flow, index, slider->getValue());
  document.setChanged();
  // Size and spread change every system's width: those lay out anew.
  const bool keep = index != StaffSize && index != Spread;
  bool fits = flow->reflow(keep);
  // Too large for the page: one step back at a time until the score fits or
  // the slider stands at its minimum. Each step is also delivered to this
  // handler later, which writes and lays out the same value again.
  while (!fits)
  {
    const double d = slider->getInterval();
    const double p = slider->getValue();
    // The new value can be read back at once; only the notification waits. A synchronous one would
    // enter this handler again from inside the loop.
    slider->setValue(p - d, juce::sendNotificationAsync);
    const double n = slider->getValue();
    // At the minimum the range clamps the step away: a staff size of 2 less 0.25 stays 2, the
    // difference 0 is below 0.125, and the loop ends even though the score still does not fit.
    // From 5 it moves to 4.75 and goes on. Half a step as the limit absorbs rounding.
    if (std::abs(float(p) - float(n)) < float(d) / 2.0f)
      break;
    write(*flow, index, n);
    fits = flow->reflow(false);
  }
}

void NotationPage::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
  if (flow == nullptr || flow->house == nullptr)
    return;
  modern::House& house = *flow->house;
  // The toggle has already flipped when the click is delivered, so this is the new state to store.
  const bool on = button->getToggleState();
  if (button == &showTimeSignatures)
    house.engraveTimeSig = on;
  else if (button == &showClefs)
    house.engraveClef = on;
  else if (button == &lockSystems)
    house.lockSystems = on;
  else
    return;
  document.setChanged();
  // Time signatures take no width of a system of their own; clefs and the
  // lock change every system.
  flow->reflow(button == &showTimeSignatures);
}
