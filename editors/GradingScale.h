#pragma once
// The letter-grade scale of a document: twelve number boxes, A+ down to D-,
// each the lowest percentage that earns its letter. It edits the document's
// own distribution, keeping the values falling from A+ to D-.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class GradingScale : public DocumentHandler, public juce::Component, public juce::Slider::Listener
{
public:
  explicit GradingScale(Document& document);

  // Enabled for a teacher's assignment; every box shows the document's
  // value held to 50 to 100, without a change message, so a value out of
  // range is not written back until its box is moved.
  void refresh();
  // The position of a slider in the rows (the row count when it is none of
  // them).
  int getSliderPosition(const juce::Slider* slider) const;

  void resized() override;
  void sliderValueChanged(juce::Slider* slider) override;

  static constexpr int rowCount = 12;
  juce::Label labels[rowCount];
  juce::Slider sliders[rowCount];

private:
  void addRow(int index, juce::Label& label, const juce::String& letter, const juce::String& tipKey,
              juce::Slider& slider);

  std::vector<juce::Label*> labelList;
  std::vector<juce::Slider*> sliderList;
  std::vector<int> indices;
};
