#pragma once
// The page set-up tab of the document settings editor: paper size,
// orientation, page flow, zoom and margins. It keeps nothing of its own:
// every refresh reads the page group and the frame again, and every change
// goes straight back (orientation and page flow through the same commands as
// the menu, zoom through the frame).
#include "editors/TabbedEditor.h"

class Framework;

class LayoutSettingsPage : public EditPanel::TabbedEditorPage,
                           public juce::ComboBox::Listener,
                           public juce::Slider::Listener
{
public:
  LayoutSettingsPage(Document& document, EditPanel::TabbedEditor& owner);
  ~LayoutSettingsPage() override;

  // Called under the application lock.
  void refresh();

  void resized() override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void sliderValueChanged(juce::Slider* slider) override;

  // The percentage a zoom factor shows as: the factor times 100, cut to a
  // whole number once the float's own rounding is taken out.
  static int zoomPercent(double factor);

  juce::ComboBox paperSize, orientation, pageFlow, zoom;
  juce::Slider leftMargin, rightMargin, topMargin, bottomMargin;
  juce::Label leftLabel, rightLabel, topLabel, bottomLabel;
  juce::GroupComponent paperGroup, flowGroup, marginsGroup;

private:
  Framework& getFrame() const;
  // Fits the page again when the frame fits it (modes 2 and 3).
  void refit();
  void invokeCommand(juce::ComboBox& box);
};
