#pragma once
// The music editor's "Notation" page: the transport that plays the active
// score, the accidental palette, seven sliders for the staff and system
// geometry of the score's house style, three switches (time signatures,
// clefs, locked systems) and the media-attachments menu. Every change is
// written straight into the flow's house style and the score is laid out
// again; a geometry that no longer fits steps back until it does.
#include "editors/MidiTransport.h"
#include "editors/NoteAlterationsPalette.h"
#include "editors/SteppingSlider.h"
#include "editors/TabbedEditor.h"

class AttachmentsMenu;
class NotationFlow;

class NotationPage : public EditPanel::TabbedEditorPage,
                     public juce::Slider::Listener,
                     public juce::TextEditor::Listener,
                     public juce::Button::Listener
{
public:
  // The sliders in member order.
  enum SliderIndex
  {
    StaffSize,
    StaffDistance,
    SystemDistance,
    Spread,
    TheoryDistance,
    SystemTopPadding,
    NumberSize,
    SliderCount
  };
  // The staff size is stored in inches per staff space and shown in points.
  static constexpr double toSpaceHeight = 0.0138888889;
  static constexpr double fromSpaceHeight = 71.9999999424;

  NotationPage(Document& document, EditPanel::TabbedEditor& owner);
  ~NotationPage() override;

  void resized() override;
  void sliderValueChanged(juce::Slider* slider) override;
  void buttonClicked(juce::Button* button) override;
  // Brings every control in line with the flow (none: the page is disabled,
  // the transport and the palette left as they are).
  void refresh(NotationFlow* flow);

  MidiTransport transport;
  NoteAlterationsPalette palette;
  SteppingSlider sliders[SliderCount];
  juce::ToggleButton showTimeSignatures, showClefs, lockSystems;
  // In member order: staff size, spread, staff distance, system distance,
  // theory distance, system top padding, numbers and text.
  juce::Label labels[SliderCount];
  std::unique_ptr<AttachmentsMenu> attachments;
  juce::GroupComponent playbackGroup, alterationsGroup, staffGroup, mediaGroup;

  // The label standing above a slider.
  juce::Label& labelOf(int slider);

private:
  // Writes the slider's value into its house-style field(s).
  static void write(NotationFlow& flow, int index, double value);
};
