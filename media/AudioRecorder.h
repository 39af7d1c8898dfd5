#pragma once
// Records the first input channel of the running audio device into a mono
// 16-bit FLAC file. The device thread only copies each block into a
// background writer's buffer; the writer thread moves it to disk, so the
// device callback never waits for the file. The recorder adds silence to the
// output.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class AudioRecorder : public juce::AudioIODeviceCallback
{
public:
  AudioRecorder();
  // Stops first, so the file is complete.
  ~AudioRecorder() override;

  // Begins recording into the file, replacing it. Nothing is recorded (and
  // isRecording stays false) without a running device, without an input
  // channel, at a rate FLAC does not take, or when the file cannot be
  // written.
  void start(const juce::File& file);
  // Ends recording and completes the file; nothing when not recording.
  void stop();
  bool isRecording() const;

  void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                        int numOutputs, int numSamples,
                                        const juce::AudioIODeviceCallbackContext& context) override;
  // Keeps the device's rate and whether it has an input channel.
  void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
  void audioDeviceStopped() override;

  // The background writer's buffer, in samples.
  static constexpr int bufferSamples = 32768;

private:
  juce::TimeSliceThread writerThread{"Audio Recorder Thread"};
  std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> threadedWriter;
  // Set by the device notifications, read when a recording starts.
  std::atomic<double> sampleRate{0};
  std::atomic<bool> hasInput{false};
  juce::CriticalSection writerLock;
  // The writer the device callback feeds: the threaded writer while
  // recording, else none.
  juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr;
};
