#pragma once
// Stand-ins for a sound card and a MIDI port, installed only by tests and
// snvtool: the device type "Virtual File" (2 inputs, 2 outputs, 48000 Hz,
// 512-frame blocks, unless made otherwise) whose thread calls the audio callback at real-time block
// deadlines, reading its input from a WAV file (or silence) and writing its
// output to a WAV file; and a MIDI destination that records each message as
// a line with the milliseconds since it was made.
#include "media/MidiPlaybackThread.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <mutex>

class VirtualFileDeviceType : public juce::AudioIODeviceType
{
public:
  static constexpr const char* typeName = "Virtual File";
  static constexpr int sampleRate = 48000;
  static constexpr int blockSize = 512;

  // No input file gives silence; no output file keeps nothing. The rate and
  // the number of input channels (0 to 2) may differ from the defaults.
  VirtualFileDeviceType(juce::File input, juce::File output, double rate = sampleRate, int inputs = 2);

  void scanForDevices() override {}
  juce::StringArray getDeviceNames(bool wantInputNames = false) const override;
  int getDefaultDeviceIndex(bool forInput) const override;
  int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
  bool hasSeparateInputsAndOutputs() const override { return false; }
  juce::AudioIODevice* createDevice(const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

  // Frames written by the last device made, and its open error.
  juce::int64 framesWritten() const { return frames.load(); }

private:
  friend class VirtualFileDevice;
  const juce::File input;
  const juce::File output;
  const double rate;
  const int inputs;
  std::atomic<juce::int64> frames{0};
};

// Checks that a file can serve as the device's input: empty when it is a WAV
// file, else the reason.
juce::String checkVirtualInput(const juce::File& input);

class MidiRecordingOutput : public MidiPlaybackThread::MidiMessageDestination
{
public:
  // Lines go to standard output when no stream is given.
  explicit MidiRecordingOutput(juce::OutputStream* stream = nullptr);
  void sendMessage(const juce::MidiMessage& message) override;
  juce::StringArray lines() const;
  // The milliseconds since it was made, on the clock its lines use.
  double elapsed() const;

private:
  juce::OutputStream* const stream;
  const double start;
  mutable std::mutex mutex;
  juce::StringArray recorded;
};
