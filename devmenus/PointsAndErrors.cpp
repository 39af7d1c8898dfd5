/*
 * Edits the points an item is worth and what each kind of error takes off. The widget keeps one
 * PointDistribution for each assessment type, and a click on a type's button opens a pane on it in
 * a call-out box. The pane picks its rows by the type code and writes a changed slider value
 * straight into the distribution, with no separate confirmation. It holds only a pointer to the
 * distribution, so the widget must outlive the panes it opens.
 */
#include "devmenus/PointsAndErrors.h"

#include "document/Document.h"
#include "primitives/String.h"
#include "rubric/AssessmentTypes.h"
#include "services/Globals.h"
#include "services/Translation.h"

#include <sstream>

namespace devmenus
{
namespace
{
// The slot is the index within PointDistribution; label and tip are translation keys, not the text
// shown.
struct Row
{
  int slot;
  const char* label;
  const char* tip;
};
// The order here is the order on screen, while the slot alone says where a value is stored: slot 8
// is shown before slot 7.
const Row romanRows[] = {{3, "LabelRomanDegree", "InfoErrorRomanDegree"},
                         {1, "LabelChordQuality", "InfoErrorChordQuality"},
                         {2, "LabelChordInversion", "InfoErrorChordInversion"},
                         {4, "LabelKey", "InfoErrorKey"},
                         {5, "LabelSecondary", "InfoErrorSecondary"},
                         {6, "LabelPivot", "InfoErrorPivot"},
                         {8, "LabelChordUsage", "InfoErrorChordUsage"},
                         {7, "LabelHarmonicFunction", "InfoErrorHarmonicFunction"}};
// These slots continue after the 1 to 8 of the Roman rows, so type 0x113, which shows both lists,
// uses no slot twice.
const Row voiceLeadingRows[] = {{9, "LabelParallel", "InfoErrorParallel"},
                                {10, "LabelDirect", "InfoErrorDirect"},
                                {11, "LabelMelodic", "InfoErrorMelodic"},
                                {12, "LabelSpacing", "InfoErrorSpacing"},
                                {13, "LabelOverlap", "InfoErrorOverlap"},
                                {14, "LabelDoubling", "InfoErrorDoubling"},
                                {15, "LabelResolution", "InfoErrorResolution"}};
// Slots 1 and 2 also serve the Roman and interval rows. They do not collide, because no type code
// shows two of these lists and each type has its own distribution.
const Row chordRows[] = {{1, "LabelChordQuality", "InfoErrorChordQuality"},
                         {2, "LabelChordInversion", "InfoErrorChordInversion"}};
// Kept apart because only 0x221 and 0x222 have a root row; 0x231 and 0x232 show just the two rows
// above.
const Row chordRootRow = {3, "LabelChordRoot", "InfoErrorChordRoot"};
const Row intervalRows[] = {{1, "LabelIntervalQuality", "InfoErrorIntervalQuality"},
                            {2, "LabelIntervalDistance", "InfoErrorIntervalDistance"}};

// A number as the standard stream writes it.
juce::String number(double value)
{
  // The default format drops trailing zeros and keeps six significant digits: 1.0 becomes "1" and
  // -0.25 stays "-0.25".
  std::ostringstream text;
  text << value;
  return text.str();
}
} // namespace

const char* const PointsAndErrorsWidget::typeNames[typeCount] = {
    "Roman Analysis",      "Roman Composition",      "Chord Symbol Analysis", "Chord Symbol Composition",
    "Chord Type Analysis", "Chord Type Composition", "Interval Analysis",     "Interval Composition"};
// Entry i belongs to typeNames[i], and the same i selects the button and the distribution, so the
// two arrays must be changed together.
const short PointsAndErrorsWidget::typeCodes[typeCount] = {0x111, 0x112, 0x221, 0x222, 0x231, 0x232, 0x351, 0x352};

PointsAndErrorsWidget::PointsAndErrorsWidget(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setVisible(true);
  for (int i = 0; i < typeCount; ++i)
  {
    auto* button = typeButtons.add(new juce::TextButton(typeNames[i]));
    addAndMakeVisible(button);
    button->setBounds(8, 8 + 32 * i, 132, 24);
    button->addListener(this);
    auto* points = distributions.add(new PointDistribution);
    // Slot 0 holds the points and is positive; the other slots hold deductions as negative
    // numbers. Both defaults lie within the slider ranges that addRow sets.
    points->setPointsAndErrors(0, 1.0);
    for (int slot = 1; slot < PointDistribution::Slots; ++slot)
      points->setPointsAndErrors(slot, -0.25);
  }
  setSize(148, 272);
}

PointsAndErrorsWidget::~PointsAndErrorsWidget()
{
  for (juce::TextButton* button : typeButtons)
    button->removeListener(this);
}

void PointsAndErrorsWidget::buttonClicked(juce::Button* button)
{
  const int i = typeButtons.indexOf(dynamic_cast<juce::TextButton*>(button));
  if (i < 0)
    return;
  auto pane = std::make_unique<PointsAndErrorsPane>(getDocument(), distributions[i], typeCodes[i]);
  // The call returns at once, and the box owns the pane from here on and deletes it when
  // dismissed. The distribution stays with the widget.
  juce::CallOutBox::launchAsynchronously(std::move(pane), getScreenBounds(), nullptr);
}

PointsAndErrorsPane::PointsAndErrorsPane(Document& document, PointDistribution* distribution, short typeCode)
    : DocumentHandler(document, document.getGlobals()), distribution(distribution)
{
  setVisible(true);
  addRowsForType(typeCode);
  prim::console << juce::String("PointsAndErrorsPane: ") + getAssessmentTypeName(typeCode) + "\n";
  // The rows must exist by now, since the height is counted from them and setSize leads to
  // resized, which places them. Three deductions give 72 + 72 = 144, exactly where the second line
  // of sliders, starting at 120, ends.
  setSize(250, 72 + 24 * (sliders.size() - 1));
}

void PointsAndErrorsPane::addRowsForType(int typeCode)
{
  // The points row comes first for every type; resized relies on this when it centres sliders[0]
  // alone above the others. A code that matches none of the tests below keeps just this row.
  addRow(1, 0, "LabelPointsPerItem", "InfoPointsPerItem");
  const auto addRows = [this](const Row* rows, size_t count) {
    for (size_t i = 0; i < count; ++i)
      addRow(-1, rows[i].slot, rows[i].label, rows[i].tip);
  };
  if (typeCode == 0x111 || typeCode == 0x113)
    addRows(romanRows, std::size(romanRows));
  if (typeCode == 0x112 || typeCode == 0x113)
    addRows(voiceLeadingRows, std::size(voiceLeadingRows));
  if (typeCode == 0x221 || typeCode == 0x222 || typeCode == 0x231 || typeCode == 0x232)
    addRows(chordRows, std::size(chordRows));
  if (typeCode == 0x221 || typeCode == 0x222)
    addRows(&chordRootRow, 1);
  if (typeCode == 0x351 || typeCode == 0x352)
    addRows(intervalRows, std::size(intervalRows));
}

void PointsAndErrorsPane::addRow(int sign, int slot, const juce::String& labelKey, const juce::String& tipKey)
{
  const juce::String text = translateKey(labelKey), tip = translateKey(tipKey);
  auto* label = labels.add(new juce::Label(labelKey, text));
  label->setTooltip(tip);
  label->setFont(juce::Font(12.0f, juce::Font::plain));
  addAndMakeVisible(label);

  auto* slider = sliders.add(new juce::Slider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
  slider->setName(labelKey);
  slider->setTooltip(tip);
  if (sign > 0)
  {
    slider->setRange(0.0, 10.0, 1.0);
    slider->setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xff008000));
  }
  else
  {
    slider->setRange(-1.0, 0.0, 0.05);
    slider->setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xffff0000));
  }
  // The slider keeps a typed value within its range, so a deduction never
  // reaches the distribution positive.
  slider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 40, 24);
  slider->addListener(this);
  prim::console << "field=" + juce::String(slot) + ", value=" + number(distribution->getPointsAndErrors(slot)) + "\n";
  addAndMakeVisible(slider);
  // Set after the range, so that the value is fitted to the right limits, and without
  // notification: the listener is already attached, and opening a pane must not write to the
  // distribution.
  slider->setValue(distribution->getPointsAndErrors(slot), juce::dontSendNotification);
  // Labels, sliders and slots each grow by one entry per row. Both lookups below and resized
  // depend on equal positions in the three arrays.
  slots.add(slot);
}

juce::Slider* PointsAndErrorsPane::getSliderForSlot(int slot) const
{
  // A slot that the type does not show gives null, such as slot 3 in an interval pane.
  const int row = slots.indexOf(slot);
  return row >= 0 ? sliders[row] : nullptr;
}

int PointsAndErrorsPane::getSlotOfSlider(const juce::Slider* slider) const
{
  const int row = sliders.indexOf(slider);
  return row >= 0 ? slots[row] : -1;
}

void PointsAndErrorsPane::resized()
{
  for (juce::Slider* slider : sliders)
    slider->setSize(80, 24);
  if (sliders.isEmpty())
    return;
  sliders[0]->setTopLeftPosition((getWidth() - 80) / 2, 24);
  // Two sliders of 80 with a gap of 8 make 168. In a pane 250 wide the columns start at 41 and
  // 129.
  const int left = (getWidth() - 168) / 2;
  for (int i = 1; i < sliders.size(); ++i)
  {
    const int deduction = i - 1;
    sliders[i]->setTopLeftPosition(left + (deduction % 2) * 88, 72 + 48 * (deduction / 2));
  }
  for (int i = 0; i < labels.size() && i < sliders.size(); ++i)
  {
    // Each label sits directly on top of its slider, so the sliders are placed first. A font
    // height of 12 gives 16, and with the slider's 24 that leaves 8 free in the line distance of
    // 48.
    const int height = int(labels[i]->getFont().getHeight()) + 4;
    labels[i]->setBounds(sliders[i]->getX(), sliders[i]->getY() - height, sliders[i]->getWidth(), height);
  }
}

void PointsAndErrorsPane::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  const int slot = getSlotOfSlider(slider);
  if (slot < 0)
    return;
  // Clamped again here: the distribution never takes a value outside the
  // row's range, whatever reached the slider.
  const double value = juce::jlimit(slider->getMinimum(), slider->getMaximum(), slider->getValue());
  prim::console << "setting field " + juce::String(slot) + " to " + number(value) + "\n";
  distribution->setPointsAndErrors(slot, value);
}
} // namespace devmenus
