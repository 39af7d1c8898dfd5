#pragma once
// The "Grading" page of the assessment editor: additive grading with its
// points per item, or (only for flows stored that way) subtractive grading
// with its total points, and the pop-up pane of the deduction charged for
// each error category. The values live in the flow.
#include "editors/SteppingSlider.h"
#include "editors/TabbedEditor.h"

class FlowObject;
class NotationFlow;
class PointDistribution;

// True when the flow's grading points are exactly 0.
bool isAdditiveGrading(const NotationFlow& flow);
// The points per item in additive grading, else the grading points.
double getPointsForDeductions(const NotationFlow& flow);
// a / b rounded up when the division leaves a remainder.
int divideRoundingUp(int a, int b);

// The deductions of one flow's error categories, a slider each, shown in a
// call-out box. It writes into the flow's distribution only while that flow
// is still in its document and the pane is attached.
class DistributionPane : public juce::Component, public DocumentHandler, public juce::Slider::Listener
{
public:
  DistributionPane(Document& document, NotationFlow& flow, int assessmentType, bool additive, double points);
  ~DistributionPane() override;

  void resized() override;
  void sliderValueChanged(juce::Slider* slider) override;

  void addRowsForAssessmentType(int code);
  void addRow(int slot, const juce::String& labelKey, const juce::String& tipKey);
  juce::Slider* getSliderForSlot(int slot) const;
  int getSlotOfSlider(const juce::Slider* slider) const;
  // Stops every later write: its page or its document is going.
  void detach() { attached = false; }
  int getNumRows() const { return sliders.size(); }
  juce::Label* getLabel(int row) const { return labels[row]; }

  int assessmentType;
  int columns = 2;
  juce::OwnedArray<juce::Slider> sliders;
  juce::OwnedArray<juce::Label> labels;
  juce::Array<int> slots;
  double minimum, maximum = 0.0, interval;

private:
  // The flow whose distribution the sliders edit; only compared against
  // the document's flow objects, never followed until found there.
  const FlowObject* flowObject;
  PointDistribution* distribution;
  bool attached = true;
};

class GradingPage : public EditPanel::TabbedEditorPage, public juce::Button::Listener, public juce::Slider::Listener
{
public:
  GradingPage(Document& document, EditPanel::TabbedEditor& owner);
  ~GradingPage() override;

  void refresh(NotationFlow* flow);
  void showGradingMode(bool additive, int points);
  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;

  // The pane open from this page, or none.
  DistributionPane* getPane() const;
  juce::CallOutBox* getPaneBox() const { return paneBox.getComponent(); }
  // The pane opened at the deductions button.
  void openPane(NotationFlow& flow);
  void closePane();

  // The flow a grading page showed last, shared by every page; only
  // compared, never followed.
  static const NotationFlow* rememberedFlow;

  juce::ToggleButton additive;
  juce::Label pointsLabel;
  SteppingSlider points{juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft};
  juce::ToggleButton subtractive;
  juce::TextEditor explanation;
  juce::TextButton deductions;
  const juce::String additiveExplanation{
      "In additive grading the total points achieved in the assessment is calculated as the sum of all item point "
      "values minus their individual error deductions."};
  const juce::String subtractiveExplanation{
      "In subtractive grading the total points achieved in the assessment is calculated as the total assessment "
      "points set by the teacher minus all the individual error deductions."};

private:
  juce::Component::SafePointer<juce::CallOutBox> paneBox;
  juce::Component::SafePointer<DistributionPane> pane;
};
