#pragma once
// The control strip that plays the score of the current notation flow: a
// play/pause toggle, rewind, a to-end button that never acts, a level button
// with its slider and a tempo knob. It keeps no playback state: position,
// source and playing state live in the application's one audio and MIDI
// service, which it drives and polls.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioMidiService;
class FlowObject;
class NotationFlow;
namespace menc
{
class Music;
}

class MidiTransport : public DocumentHandler,
                      public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener
{
public:
  MidiTransport(Document& document, Globals& globals);
  ~MidiTransport() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;
  // Brings the enabled state and the toggle in line with the flow (none
  // when no score is active) and the manager.
  void refresh(NotationFlow* flow);
  // With no score active the page is greyed out and leaves the player alone
  // (a score plays on after a click beside it), but the toggle is on only
  // while the score this transport started still plays: one that left the
  // document stopped with it, and the toggle would show it playing still
  // once it came back.
  void refreshWithoutScore();

  juce::DrawableButton playPause{"Play/Pause", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton rewindButton{"Rewind", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton toEnd{"Toend", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton levelButton{"Level", juce::DrawableButton::ImageRaw};
  juce::Slider levelSlider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};
  juce::Slider tempoSlider{juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxRight};
  juce::Colour colours[4] = {juce::Colour(0xffffffff), juce::Colour(0xffffffff), juce::Colour(0xff808080),
                             juce::Colour(0xff808080)};

private:
  // Acts on a click under the application lock; true when Play was refused
  // because nothing could be heard.
  bool clicked(juce::Button* button);
  AudioMidiService* manager() const;
  // Stops the player when it plays the score this transport last started.
  // Every document window has a transport and all share the one player: one
  // that stopped whatever played cut off the score another window had just
  // started, or was playing when this window closed.
  void stopOwnPlayback();

  // Only compared, never followed: the score may be gone.
  const menc::Music* started = nullptr;
};
