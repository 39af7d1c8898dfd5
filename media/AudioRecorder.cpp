/*
 * Gates a FLAC recording behind one pointer, activeWriter. The device notifications store the rate
 * and input state that start checks; start builds the stream, writer and threaded writer in turn
 * and publishes the pointer last, and stop withdraws it before the threaded writer is destroyed.
 * Both sides take writerLock, so the device callback sees either a complete writer or none.
 */
#include "media/AudioRecorder.h"

AudioRecorder::AudioRecorder()
{
  writerThread.startThread();
}

AudioRecorder::~AudioRecorder()
{
  // Closing the writer first lets it flush what is pending and leave writerThread while that
  // thread still exists.
  stop();
  writerThread.stopThread(5000);
}

void AudioRecorder::start(const juce::File& file)
{
  stop();
  const double rate = sampleRate.load();
  if (rate <= 0 || !hasInput.load())
    return;
  if (file == juce::File())
    return;
  // FileOutputStream appends to an existing file, so an old recording has to go first.
  file.deleteFile();
  auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
  if (!stream->openedOk())
    return;
  juce::FlacAudioFormat flac;
  if (!flac.getPossibleSampleRates().contains(int(rate)))
    return;
  // One channel at 16 bits. When this gives null, the stream still belongs to the unique_ptr,
  // which closes it on the early return.
  std::unique_ptr<juce::AudioFormatWriter> writer(flac.createWriterFor(stream.get(), rate, 1, 16, {}, 0));
  if (writer == nullptr)
    return;
  // The writer owns the stream from here on.
  stream.release();
  threadedWriter =
      std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(writer.release(), writerThread, bufferSamples);
  const juce::ScopedLock held(writerLock);
  activeWriter = threadedWriter.get();
}

void AudioRecorder::stop()
{
  {
    const juce::ScopedLock held(writerLock);
    activeWriter = nullptr;
  }
  // Flushing and closing the file can take a moment: the callback no longer
  // sees this writer, so it never waits for it.
  threadedWriter.reset();
}

bool AudioRecorder::isRecording() const
{
  const juce::ScopedLock held(writerLock);
  return activeWriter != nullptr;
}

void AudioRecorder::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext&)
{
  {
    const juce::ScopedLock held(writerLock);
    // A full buffer drops the block rather than make the device wait.
    if (activeWriter != nullptr && numInputs > 0 && inputs != nullptr && inputs[0] != nullptr && numSamples > 0)
      activeWriter->write(inputs, numSamples);
  }
  for (int i = 0; i < numOutputs; ++i)
    if (outputs != nullptr && outputs[i] != nullptr)
      juce::FloatVectorOperations::clear(outputs[i], numSamples);
}

void AudioRecorder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
  hasInput = device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
  sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void AudioRecorder::audioDeviceStopped()
{
  // A rate of zero makes start refuse until a device runs again.
  sampleRate = 0.0;
}
