/*
 * Shows and edits how a notation flow is graded. GradingPoints of 0 means additive grading, with
 * the points per item in slot 0 of the distribution; otherwise GradingPoints is the total.
 * refresh() copies the flow's values into the controls, while the callbacks fetch the active flow
 * under the global lock and mark the document changed when they alter a value. The deductions
 * button opens a DistributionPane, whose sliders edit the higher slots of the same distribution.
 * That pane belongs to its call-out box, so the page detaches it before letting go.
 */
#include "editors/GradingPage.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "primitives/String.h"
#include "rubric/PointDistribution.h"
#include "services/Globals.h"
#include "services/Translation.h"

#include <cmath>
#include <iomanip>
#include <sstream>

bool isAdditiveGrading(const NotationFlow& flow)
{
  // The mode has no field of its own: exactly 0 is the mark, so any other number, even a negative
  // one, counts as subtractive.
  return flow.GradingPoints == 0.0f;
}

double getPointsForDeductions(const NotationFlow& flow)
{
  return isAdditiveGrading(flow) ? flow.pointDistribution.getPointsAndErrors(0) : double(flow.GradingPoints);
}

int divideRoundingUp(int a, int b)
{
  // With 15 sliders in 2 columns this gives 7 + 1 = 8 rows; with 8 it gives 4 and adds nothing.
  // Meant for a non-negative a and a positive b.
  return a / b + (a % b != 0 ? 1 : 0);
}

namespace
{
// A stored number the controls can show: anything not finite shows as 0.
double shown(double value)
{
  return std::isfinite(value) ? value : 0.0;
}

struct Row
{
  // Index into the flow's PointDistribution. The rows start at 1 because slot 0 holds the points
  // per item.
  int slot;
  const char* label;
  const char* tip;
};

// The rows of each kind of type, top to bottom and left to right.
const Row romanRows[] = {{1, "LabelChordQuality", "InfoErrorChordQualityRoman"},
                         {2, "LabelChordInversion", "InfoErrorChordInversion"},
                         {3, "LabelRomanDegree", "InfoErrorRomanDegree"},
                         {4, "LabelKey", "InfoErrorKey"},
                         {5, "LabelAppliedChord", "InfoErrorAppliedChord"},
                         {6, "LabelPivotChord", "InfoErrorPivotChord"},
                         {8, "LabelChordUsage", "InfoErrorChordUsage"},
                         {7, "LabelHarmonicFunction", "InfoErrorHarmonicFunction"}};
// These slots follow on from the roman ones, 1 to 8, so both tables can be shown in one pane
// without sharing a slot.
const Row partWritingRows[] = {{9, "LabelParallelMotion", "InfoErrorParallelMotion"},
                               {10, "LabelDirectMotion", "InfoErrorDirectMotion"},
                               {11, "LabelMelodicIntervals", "InfoErrorMelodicIntervals"},
                               {12, "LabelVoiceSpacing", "InfoErrorVoiceSpacing"},
                               {13, "LabelVoiceOverlap", "InfoErrorVoiceOverlap"},
                               {14, "LabelNoteDoubling", "InfoErrorNoteDoubling"},
                               {15, "LabelResolutions", "InfoErrorResolutions"}};
const Row chordRows[] = {{1, "LabelChordQuality", "InfoErrorChordQuality"},
                         {2, "LabelChordInversion", "InfoErrorChordInversion"},
                         {3, "LabelChordRoot", "InfoErrorChordRoot"}};
const Row intervalRows[] = {{1, "LabelIntervalQuality", "InfoErrorIntervalQuality"},
                            {2, "LabelIntervalDistance", "InfoErrorIntervalDistance"}};
const Row pitchRows[] = {{1, "LabelPitch", "InfoErrorPitch"}, {2, "LabelOctave", "InfoErrorOctave"}};
const Row degreeRows[] = {{1, "LabelInflection", "InfoErrorInflection"},
                          {2, "LabelScaleDegree", "InfoErrorScaleDegree"}};
} // namespace

// -- The deduction pane.

DistributionPane::DistributionPane(Document& document, NotationFlow& flow, int assessmentType, bool additive,
                                   double points)
    : DocumentHandler(document, document.getGlobals()), assessmentType(assessmentType), flowObject(&flow),
      distribution(&flow.pointDistribution)
{
  // A range needs a positive width; a stored value that gives none shows
  // the range of one point.
  const double width = std::isfinite(points) && points > 0.0 ? points : 1.0;
  // Deductions are zero or negative: the range runs from -width up to the maximum of 0 in a
  // hundred steps. For 10 points that is -10 to 0 in steps of 0.1.
  minimum = -width;
  interval = width / 100.0;
  // Fifteen digits keep a value such as 12.3456789 whole in the log, where a stream's default of
  // six would print 12.3457. The raw points are logged, not the width put in their place.
  std::ostringstream shownPoints;
  shownPoints << std::setprecision(15) << points;
  prim::console << "DistributionPane: grading: " << (additive ? "additive" : "subtractive")
                << " points: " << shownPoints.str().c_str() << "\n";
  setVisible(true);
  // The rows read minimum and interval as they are made, so both must be set by now, and the
  // height below needs the final number of sliders.
  addRowsForAssessmentType(assessmentType);
  // Two sliders share a row of 48 pixels. Three sliders need 2 rows, so 2 * 48 + 72 = 168 pixels;
  // fifteen need 8 rows, so 456.
  setSize(250, divideRoundingUp(sliders.size(), 2) * 48 + 72);
  setEnabled(!document.isStudentRole());
}

DistributionPane::~DistributionPane() = default;

void DistributionPane::addRowsForAssessmentType(int code)
{
  // Takes the first n entries of a table, which lets several assessment types share a table and
  // leave out its last rows. n must not exceed the table's length.
  const auto add = [this](const Row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i)
      addRow(rows[i].slot, rows[i].label, rows[i].tip);
  };
  switch (code)
  {
    case 0x111: add(romanRows, 8); break;
    case 0x112:
    case 0x113:
      // The part-writing rows come after the roman ones, making 15 sliders in all.
      add(romanRows, 8);
      add(partWritingRows, 7);
      break;
    case 0x221:
    case 0x222: add(chordRows, 3); break;
    // Stops after quality and inversion, so these types get no slider for the chord root.
    case 0x231:
    case 0x232: add(chordRows, 2); break;
    case 0x351:
    case 0x352: add(intervalRows, 2); break;
    case 0x561:
    case 0x562: add(pitchRows, 2); break;
    // Takes the pitch row alone, without the octave.
    case 0x571:
    case 0x572: add(pitchRows, 1); break;
    case 0x681:
    case 0x682: add(degreeRows, 2); break;
    // An unknown code adds no rows and leaves an empty pane 72 pixels high.
    default: break;
  }
}

void DistributionPane::addRow(int slot, const juce::String& labelKey, const juce::String& tipKey)
{
  const juce::String text = translateKey(labelKey), tip = translateKey(tipKey);
  // labels, sliders and slots grow together, one entry each per call, so the same index means the
  // same row in all three. The two owned arrays delete their components.
  auto* label = labels.add(new juce::Label({}, text));
  label->setTooltip(tip);
  label->setFont(juce::Font(12.0f, juce::Font::plain));
  addAndMakeVisible(label);

  auto* slider = sliders.add(new SteppingSlider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft));
  slider->setTooltip(tip);
  // Must come before the value is set, since the slider holds a value to the range it has at that
  // moment.
  slider->setRange(minimum, maximum, interval);
  slider->setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xFFFF0000u));
  slider->setTextBoxStyle(juce::Slider::TextBoxLeft, false, 40, 24);
  slider->addListener(this);
  addAndMakeVisible(slider);
  // The slider clamps a stored value outside its range; nothing is
  // written back until the teacher moves it.
  slider->setValue(shown(distribution->getPointsAndErrors(slot)), juce::dontSendNotification);
  slots.add(slot);
}

juce::Slider* DistributionPane::getSliderForSlot(int slot) const
{
  // Gives null for a slot that has no row in this assessment type.
  const int i = slots.indexOf(slot);
  return i >= 0 ? sliders[i] : nullptr;
}

int DistributionPane::getSlotOfSlider(const juce::Slider* slider) const
{
  // Gives -1 for a slider that is not one of the pane's; sliderValueChanged() then writes nothing.
  const int i = sliders.indexOf(slider);
  return i >= 0 ? slots[i] : -1;
}

void DistributionPane::resized()
{
  const int w = getWidth();
  for (int i = 0; i < sliders.size(); ++i)
  {
    juce::Slider& slider = *sliders[i];
    slider.setSize(80, 24);
    // A lone slider is centred. Otherwise two columns of 80 pixels with a gap of 8 are centred as
    // a block of 168: at a width of 250 they start at 41 and 129.
    if (sliders.size() == 1)
      slider.setTopLeftPosition((w - 80) / 2, 24);
    else
      slider.setTopLeftPosition((w - 168) / 2 + (i % 2) * 88, 24 + (i / 2) * 48);
    EditPanel::layoutLabelAbove(slider, *labels[i], 0, 0);
  }
}

void DistributionPane::sliderValueChanged(juce::Slider* slider)
{
  // After detach() the flow and its distribution may be gone, so this test comes before either
  // pointer is used.
  if (!attached)
    return;
  // Held from the lookup of the flow to the write, so that the check and the change form one step
  // for other holders of the lock.
  const juce::ScopedLock hold(getGlobals().lock);
  // The box outlives nothing it does not own: write only while the flow is
  // still one of the document's.
  const Flow* flow = getDocument().getFlow();
  if (flow == nullptr || flow->getObjectIndex(flowObject) < 0)
    return;
  const int slot = getSlotOfSlider(slider);
  // An equal value is not written, so the document is not marked changed for nothing.
  if (slot < 0 || distribution->getPointsAndErrors(slot) == slider->getValue())
    return;
  distribution->setPointsAndErrors(slot, slider->getValue());
  getDocument().setChanged();
}

// -- The grading page.

const NotationFlow* GradingPage::rememberedFlow = nullptr;

GradingPage::GradingPage(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner)
{
  additive.setButtonText(translateKey("LabelAdditiveGrading"));
  additive.setTooltip(translateKey("TipAdditiveGrading"));
  // Both toggles share radio group 100, so switching one on switches the other off.
  additive.setRadioGroupId(100);
  additive.setWantsKeyboardFocus(false);
  additive.setMouseClickGrabsKeyboardFocus(false);
  additive.addListener(this);

  pointsLabel.setText(translateKey("LabelPointsPerItem") + ":", juce::dontSendNotification);
  pointsLabel.setJustificationType(juce::Justification::centredRight);
  EditPanel::sizeLabelToText(pointsLabel, 24);

  points.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 36, 24);
  points.setTooltip(translateKey("TipPointsPerItem"));
  // Starting range for additive grading; showGradingMode() widens it to 100 for a total.
  points.setRange(1, 10, 1);
  points.addListener(this);

  subtractive.setButtonText(translateKey("LabelSubtractiveGrading"));
  subtractive.setTooltip(translateKey("TipSubtractiveGrading"));
  subtractive.setRadioGroupId(100);
  subtractive.setWantsKeyboardFocus(false);
  subtractive.setMouseClickGrabsKeyboardFocus(false);
  subtractive.addListener(this);
  // The user can't switch to subtractive grading here. The toggle still lights up when refresh()
  // finds a flow stored that way.
  subtractive.setEnabled(false);

  EditPanel::styleTextEditor(explanation);
  explanation.setText(translateKey("Set Error Amounts"), true);

  deductions.setButtonText(translateKey("Error Deductions") + "...");
  deductions.setTooltip(translateKey("TipPointsAndErrors"));
  deductions.addListener(this);

  for (juce::Component* c : std::initializer_list<juce::Component*>{&additive, &pointsLabel, &points, &subtractive,
                                                                      &explanation, &deductions})
    addAndMakeVisible(c);
  setVisible(true);
}

GradingPage::~GradingPage()
{
  // The box may live on after the page, so its pane must be cut off from the flow first.
  closePane();
}

void GradingPage::closePane()
{
  // Detaching comes first because dismissing a call-out box does not delete it at once, and its
  // sliders could still report a change. Both pointers turn null when their component is deleted,
  // so closing twice does no harm.
  if (DistributionPane* open = pane.getComponent())
    open->detach();
  if (juce::CallOutBox* box = paneBox.getComponent())
    box->dismiss();
}

DistributionPane* GradingPage::getPane() const
{
  return pane.getComponent();
}

void GradingPage::refresh(NotationFlow* flow)
{
  // Without a flow to grade, or for a student, the page is disabled. Forgetting the flow makes the
  // next usable one load its values afresh, even if it is the same one.
  if (flow == nullptr || flow->assessmentType == 0 || getDocument().isStudentRole())
  {
    rememberedFlow = nullptr;
    setEnabled(false);
    return;
  }
  setEnabled(true);
  // The flow was already shown, so the controls are left as they are. A change made to its grading
  // elsewhere does not appear until another flow, or none, has been shown in between.
  if (flow == rememberedFlow)
    return;
  const bool add = isAdditiveGrading(*flow);
  additive.setToggleState(add, juce::dontSendNotification);
  subtractive.setToggleState(!add, juce::dontSendNotification);
  // The cast drops the fraction, so 2.5 points per item show as 2. The flow keeps its 2.5, since
  // the slider is set without a notification.
  if (add)
    showGradingMode(true, int(shown(flow->pointDistribution.getPointsAndErrors(0))));
  else
    showGradingMode(false, int(shown(flow->GradingPoints)));
  rememberedFlow = flow;
}

void GradingPage::showGradingMode(bool add, int value)
{
  pointsLabel.setText(translateKey(add ? "Points per Item" : "Total Points") + ":", juce::dontSendNotification);
  // The range has to change before the value: a total of 50 set while the range still ended at 10
  // would be held at 10.
  points.setRange(1, add ? 10 : 100, 1);
  points.setValue(value, juce::dontSendNotification);
  explanation.setText(add ? additiveExplanation : subtractiveExplanation, false);
}

void GradingPage::resized()
{
  const int w = getWidth();
  // The height is set first because a toggle's text size, and so its fitted width, depends on it.
  // The width is then limited to the page's, but never below 24.
  for (juce::ToggleButton* toggle : {&additive, &subtractive})
  {
    toggle->setSize(24, 24);
    toggle->changeWidthToFitText();
    toggle->setSize(juce::jmin(toggle->getWidth(), juce::jmax(24, w)), 24);
  }
  // Side by side the two toggles are wider than the edit panel: the
  // additive one's button stood left of the page and the subtractive one's
  // text ran off its right. They then take a row each, the rows below
  // moving down by one row.
  int below = 0;
  // Toggles 100 and 120 wide need 228 pixels with the gap. On a page 250 wide they fit, and the
  // first starts at 11.
  if (additive.getWidth() + 8 + subtractive.getWidth() <= w)
  {
    const int left = (w - (additive.getWidth() + 8 + subtractive.getWidth())) / 2;
    additive.setTopLeftPosition(left, 32);
    subtractive.setTopLeftPosition(additive.getRight() + 8, 32);
  }
  else
  {
    additive.setTopLeftPosition((w - additive.getWidth()) / 2, 32);
    subtractive.setTopLeftPosition((w - subtractive.getWidth()) / 2, 60);
    below = 28;
  }

  // The stepper as wide as the other panels' ones: in 56 pixels the "+"
  // button showed ".." and the box had no room for a total of 100.
  points.setSize(80, 24);
  // Centres the label, the gap and the stepper as one block, so the label must already have been
  // sized to its text.
  const int rowLeft = (w - (pointsLabel.getWidth() + 8 + points.getWidth())) / 2;
  pointsLabel.setTopLeftPosition(rowLeft, 68 + below);
  points.setTopLeftPosition(pointsLabel.getRight() + 8, 68 + below);

  EditPanel::fitButtonToText(deductions, 24);
  deductions.setTopLeftPosition((w - deductions.getWidth()) / 2, 104 + below);
  explanation.setBounds((w - 180) / 2, 140 + below, 180, 120);
}

void GradingPage::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The flow is looked up at each click, not remembered, so the edit goes to the one that is
  // active now. A null or other kind of flow ends the call.
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  if (flow == nullptr || getDocument().isStudentRole())
    return;
  PointDistribution& distribution = flow->pointDistribution;
  if (button == &additive)
  {
    bool changed = flow->GradingPoints != 0.0f;
    flow->GradingPoints = 0.0f;
    // Additive grading needs a positive value per item, so zero, a negative number or NaN becomes
    // 1. Written as a negated test because a plain "<= 0" would let NaN through.
    if (!(distribution.getPointsAndErrors(0) > 0.0))
    {
      distribution.setPointsAndErrors(0, 1.0);
      changed = true;
    }
    if (changed)
      getDocument().setChanged();
    showGradingMode(true, int(shown(distribution.getPointsAndErrors(0))));
  }
  else if (button == &subtractive)
  {
    // Clears the points per item, which have no meaning with a total. GradingPoints must then not
    // stay 0, since that would still read as additive, so it starts at 10; an existing total is
    // kept.
    bool changed = distribution.getPointsAndErrors(0) != 0.0;
    distribution.setPointsAndErrors(0, 0.0);
    if (flow->GradingPoints == 0.0f)
    {
      flow->GradingPoints = 10.0f;
      changed = true;
    }
    if (changed)
      getDocument().setChanged();
    showGradingMode(false, int(shown(flow->GradingPoints)));
  }
  else if (button == &deductions)
    openPane(*flow);
}

void GradingPage::openPane(NotationFlow& flow)
{
  // Keeps to one open pane per page.
  closePane();
  // The pane receives the mode and points as they are now. Its slider ranges do not follow later
  // changes to the points; it has to be opened again for that.
  auto made = std::make_unique<DistributionPane>(getDocument(), flow, flow.assessmentType, isAdditiveGrading(flow),
                                                 getPointsForDeductions(flow));
  // The pointer is taken before the move below hands the pane to the call-out box, which deletes
  // it along with itself.
  pane = made.get();
  paneBox = &juce::CallOutBox::launchAsynchronously(std::move(made), deductions.getScreenBounds(), nullptr);
}

void GradingPage::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  if (flow == nullptr || slider != &points || getDocument().isStudentRole())
    return;
  const double value = points.getValue();
  // The flow, not the toggles, decides where the number goes: to slot 0 in additive grading, to
  // GradingPoints otherwise.
  if (isAdditiveGrading(*flow))
  {
    if (flow->pointDistribution.getPointsAndErrors(0) == value)
      return;
    flow->pointDistribution.setPointsAndErrors(0, value);
  }
  else
  {
    // Compared as a float, the type it is stored in. The slider's whole numbers from 1 to 100
    // convert exactly.
    if (flow->GradingPoints == float(value))
      return;
    flow->GradingPoints = float(value);
  }
  getDocument().setChanged();
}
