#pragma once
// The transport panel for one piece of audio: Play/Pause, Rewind, a mute
// toggle with a volume slider, a position slider and two time displays; with
// recording allowed also a Record toggle and an input level meter. Playback
// and recording go through the audio manager's device manager. The
// recording dialog adds a Save Recording button that turns the last take
// into a new audio resource of the document.
#include "services/DocumentHandler.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioRecorder;
class Document;

class AudioControls : public DocumentHandler,
                      public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener
{
public:
  // Refreshes the position, the time and the level meter every 50 ms.
  class AudioTransportTimer : public juce::Timer
  {
  public:
    explicit AudioTransportTimer(AudioControls& controls) : controls(controls) {}
    void timerCallback() override;

  private:
    AudioControls& controls;
  };

  AudioControls(Document& document, bool recordAllowed);
  ~AudioControls() override;

  // Loads audio for playback: a file by its extension, or encoded bytes read
  // in place (the block must outlive the loaded audio). What no format reads
  // leaves the panel empty.
  void loadFile(const juce::File& file);
  void loadData(const juce::MemoryBlock& block);
  // Stops and unloads; both times read 00:00.
  void reset();
  void setPlaybackEnabled(bool enabled);
  void setRecordEnabled(bool enabled);
  // Writes the time into the current-time label or the length label.
  void setTimeText(bool current, double seconds);
  // "mm:ss" of the seconds rounded to the nearest whole second (halves up);
  // minutes are not limited.
  static juce::String timeText(double seconds);

  void play();
  void pause();
  bool isPlaying() const;
  void setPosition(double fraction);
  void setGain(double gain);

  const juce::Array<juce::File>& getTakes() const { return takes; }
  juce::DrawableButton& getPlayButton() { return playButton; }
  juce::DrawableButton& getRecordButton() { return recordButton; }
  juce::DrawableButton& getRewindButton() { return rewindButton; }
  juce::DrawableButton& getVolumeButton() { return volumeButton; }
  juce::Slider& getPositionSlider() { return positionSlider; }
  juce::Slider& getVolumeSlider() { return volumeSlider; }
  juce::Label& getCurrentTimeLabel() { return currentTimeLabel; }
  juce::Label& getLengthLabel() { return lengthLabel; }
  AudioTransportTimer& getTransportTimer() { return transportTimer; }
  bool isRecording() const;

  void resized() override;
  void paint(juce::Graphics& g) override;
  void buttonClicked(juce::Button* button) override;
  void sliderValueChanged(juce::Slider* slider) override;

private:
  void play(std::unique_ptr<juce::AudioFormatReader> reader);
  // Whether the device manager has a device that runs, and so pulls the
  // sound through the transport and feeds the recorder.
  bool outputRunning() const;
  // Acts on a click under the application lock; what the user must be told
  // when the click cannot do what it asks, else empty.
  juce::String clicked(juce::Button* button);
  friend class AudioTransportTimer;
  // A new take's file in the run's private temporary folder; none without
  // that folder.
  juce::File newTakeFile() const;

  const bool recordAllowed;
  juce::DrawableButton playButton{"Play/Pause", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton recordButton{"Record/Pause", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton rewindButton{"Rewind", juce::DrawableButton::ImageOnButtonBackground};
  juce::DrawableButton volumeButton{"Gain", juce::DrawableButton::ImageRaw};
  juce::Slider volumeSlider;
  juce::Slider positionSlider;
  juce::Label currentTimeLabel{{}, "00:00"};
  juce::Label lengthLabel{{}, "00:00"};
  float inputLevel = 0;
  std::unique_ptr<AudioRecorder> recorder;
  AudioTransportTimer transportTimer{*this};
  juce::AudioDeviceManager* deviceManager = nullptr;
  juce::AudioDeviceManager::LevelMeter::Ptr inputLevelMeter;
  juce::AudioFormatManager formatManager;
  juce::AudioSourcePlayer sourcePlayer;
  juce::AudioTransportSource transportSource;
  std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
  // Play, Rewind and Volume: icon, button, icon again, button on; Record:
  // circle, button, bars, button on.
  juce::Colour colours[8];
  juce::Array<juce::File> takes;
};

// The Record Audio dialog: audio controls that record, and a Save Recording
// button, enabled exactly while nothing plays or records, that turns the
// last take into an audio resource of the document. Closing the dialog
// deletes every take file.
class AudioRecordingComponent : public DocumentHandler, public juce::Component, public juce::Button::Listener
{
public:
  explicit AudioRecordingComponent(Document& document);
  ~AudioRecordingComponent() override;

  void buttonClicked(juce::Button* button) override;
  // Imports the take (below 0 or past the end: the last) as an audio
  // resource, once: a take saved again finds the resource it made.
  void saveTake(int index);

  AudioControls& getControls() { return controls; }
  juce::TextButton& getSaveButton() { return saveButton; }

private:
  AudioControls controls;
  juce::TextButton saveButton;
};
