#pragma once
// The side-panel editor of the application's own settings: the markup
// colours the engraver draws theory-check findings in, the automatic
// sign-in at start-up and the folder documents are saved to by default.
// They live in the Globals and reach the settings file when it is saved.
#include "app/EditPanel.h"

class ApplicationEditor : public EditPanel::Editor, public juce::Button::Listener, public juce::ChangeListener
{
public:
  static constexpr int kind = 19;
  // The markup colour table entries the eight colour buttons edit, in
  // button order.
  static constexpr int colourSlots[8] = {4, 5, 6, 7, 8, 9, 10, 11};

  ApplicationEditor(Document& document, EditPanel& panel);
  ~ApplicationEditor() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void changeListenerCallback(juce::ChangeBroadcaster* source) override;
  void timerCallback() override;

  // The folder as the label shows it: behind "~/" relative to the home
  // folder, in full when it shares only the root with it.
  static juce::String describeFolder(const juce::File& folder, const juce::File& home);
  // The colour selectors open from the colour buttons.
  juce::Array<juce::ColourSelector*> getOpenSelectors() const { return colourCallOuts.getOpen(); }

  juce::TextButton colourButtons[8];
  juce::TextButton redraw, resetColours;
  juce::GroupComponent cloudGroup;
  juce::ToggleButton autoSignIn;
  juce::GroupComponent documentsGroup;
  juce::Label folder;
  juce::TextButton choose;
  juce::GroupComponent coloursGroup;

private:
  void showFolder();
  ColourCallOuts colourCallOuts{*this};
};
