#pragma once
// A developer test of point and deduction editing: a column of eight
// assessment-type buttons, each owning a point distribution with test
// values, and the pane of sliders that edits one of them in a call-out box.
#include "rubric/PointDistribution.h"
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Document;

namespace devmenus
{
class PointsAndErrorsPane : public juce::Component, public DocumentHandler, public juce::Slider::Listener
{
public:
  PointsAndErrorsPane(Document& document, PointDistribution* distribution, short typeCode);

  void resized() override;
  void sliderValueChanged(juce::Slider* slider) override;

  // The rows of the type: points first, then its deductions.
  void addRowsForType(int typeCode);
  // Sign +1 a points row (0 to 10), -1 a deduction row (-1 to 0).
  void addRow(int sign, int slot, const juce::String& labelKey, const juce::String& tipKey);
  juce::Slider* getSliderForSlot(int slot) const;
  int getSlotOfSlider(const juce::Slider* slider) const;
  int getRowCount() const { return sliders.size(); }

private:
  PointDistribution* distribution;
  juce::OwnedArray<juce::Slider> sliders;
  juce::OwnedArray<juce::Label> labels;
  juce::Array<int> slots;
};

class PointsAndErrorsWidget : public juce::Component, public DocumentHandler, public juce::Button::Listener
{
public:
  static constexpr int typeCount = 8;
  static const char* const typeNames[typeCount];
  static const short typeCodes[typeCount];

  explicit PointsAndErrorsWidget(Document& document);
  ~PointsAndErrorsWidget() override;
  void buttonClicked(juce::Button* button) override;

  PointDistribution& getDistribution(int i) { return *distributions[i]; }

private:
  juce::OwnedArray<PointDistribution> distributions;
  juce::OwnedArray<juce::TextButton> typeButtons;
};
} // namespace devmenus
