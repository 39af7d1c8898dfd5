/*
 * Runs a file-backed audio device and a MIDI recorder. The device type hands out one device;
 * open() prepares a WAV reader and a writer on a temporary file, start() installs the callback and
 * launches the thread, and run() moves blocks from reader through callback to writer. The thread
 * uses reader and writer without a lock, so close() stops it before touching either. Only the
 * callback pointer is shared under a mutex, while the frame count lives in the type as an atomic.
 * The MIDI recorder is independent of the device and has its own clock origin and lock.
 */
#include "media/VirtualAudioDevice.h"

#include "media/MidiSequence.h"
#include "primitives/String.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <thread>

namespace
{
double clockSeconds()
{
  return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

// An unset file passes, since it stands for silence. Otherwise the header is really parsed, so a
// file that merely has the right extension is refused.
juce::String checkVirtualInput(const juce::File& input)
{
  if (input == juce::File())
    return {};
  if (!input.existsAsFile())
    return "cannot open " + input.getFullPathName();
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(input.createInputStream().release(), true));
  if (reader == nullptr)
    return "not a WAV file: " + input.getFullPathName();
  return {};
}

// Keeps a reference to its type for the files, rate, input count and frame counter, so the type
// must outlive the device.
class VirtualFileDevice : public juce::AudioIODevice, private juce::Thread
{
public:
  explicit VirtualFileDevice(VirtualFileDeviceType& type)
      : juce::AudioIODevice(VirtualFileDeviceType::typeName, VirtualFileDeviceType::typeName),
        juce::Thread("Virtual File Device"), type(type)
  {
  }
  ~VirtualFileDevice() override { close(); }

  juce::StringArray getOutputChannelNames() override { return {"Left", "Right"}; }
  juce::StringArray getInputChannelNames() override
  {
    juce::StringArray names{"Left", "Right"};
    // Removal starts at the input count: 0 leaves no names, 1 leaves "Left", 2 leaves both.
    names.removeRange(type.inputs, 2);
    return names;
  }
  juce::Array<double> getAvailableSampleRates() override { return {type.rate}; }
  juce::Array<int> getAvailableBufferSizes() override { return {VirtualFileDeviceType::blockSize}; }
  int getDefaultBufferSize() override { return VirtualFileDeviceType::blockSize; }

  juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override
  {
    // Reopening first finishes the previous session, which also puts its output file in place.
    close();
    lastError = checkVirtualInput(type.input);
    if (lastError.isNotEmpty())
      return lastError;
    juce::WavAudioFormat wav;
    if (type.input != juce::File())
      reader.reset(wav.createReaderFor(type.input.createInputStream().release(), true));
    if (type.output != juce::File())
    {
      // Output goes to a temporary file beside the target, so an earlier target stays intact until
      // close() replaces it.
      temporary = std::make_unique<juce::TemporaryFile>(type.output);
      auto stream = temporary->getFile().createOutputStream();
      if (stream != nullptr)
      {
        writer.reset(wav.createWriterFor(stream.get(), type.rate, 2, 24, {}, 0));
        // The writer owns the stream once it exists; until then the unique_ptr still deletes it on
        // failure.
        if (writer != nullptr)
          stream.release();
      }
      if (writer == nullptr)
      {
        temporary.reset();
        lastError = "cannot write " + type.output.getFullPathName();
        return lastError;
      }
    }
    type.frames = 0;
    opened = true;
    return {};
  }

  void close() override
  {
    // Must come first: the thread may be in the middle of a read or write on the objects released
    // below.
    stop();
    if (!opened)
      return;
    opened = false;
    reader.reset();
    if (writer != nullptr)
    {
      // Destroying the writer completes the WAV header and closes the file, which has to happen
      // before the temporary replaces the target.
      writer.reset();
      if (!temporary->overwriteTargetFileWithTemporary())
        std::fputs("Error: cannot write the virtual device's output file\n", stdout);
    }
    temporary.reset();
  }

  bool isOpen() override { return opened; }

  void start(juce::AudioIODeviceCallback* newCallback) override
  {
    if (!opened || newCallback == nullptr)
      return;
    stop();
    // The callback is prepared before it is published and before the thread exists, so no block
    // can reach it unprepared.
    newCallback->audioDeviceAboutToStart(this);
    {
      const std::lock_guard<std::mutex> held(callbackMutex);
      callback = newCallback;
    }
    startThread(juce::Thread::Priority::high);
  }

  void stop() override
  {
    // Taking the pointer away under the lock waits for a block in progress and prevents a further
    // one. The old callback is told of the stop after the thread has been given up to two seconds
    // to end, and outside the lock, so it may query the device.
    juce::AudioIODeviceCallback* old;
    {
      const std::lock_guard<std::mutex> held(callbackMutex);
      old = callback;
      callback = nullptr;
    }
    stopThread(2000);
    if (old != nullptr)
      old->audioDeviceStopped();
  }

  bool isPlaying() override
  {
    const std::lock_guard<std::mutex> held(callbackMutex);
    return callback != nullptr;
  }
  juce::String getLastError() override { return lastError; }
  int getCurrentBufferSizeSamples() override { return VirtualFileDeviceType::blockSize; }
  double getCurrentSampleRate() override { return type.rate; }
  int getCurrentBitDepth() override { return 24; }
  juce::BigInteger getActiveOutputChannels() const override { return juce::BigInteger(3); }
  // Sets the lowest bits, one for each input: 0 gives no bits, 1 gives binary 1, 2 gives binary
  // 11.
  juce::BigInteger getActiveInputChannels() const override { return juce::BigInteger((1 << type.inputs) - 1); }
  int getOutputLatencyInSamples() override { return 0; }
  int getInputLatencyInSamples() override { return 0; }

private:
  void run() override
  {
    constexpr int n = VirtualFileDeviceType::blockSize;
    juce::AudioBuffer<float> in(2, n), out(2, n);
    const double blockSeconds = double(n) / type.rate;
    const double startTime = clockSeconds();
    juce::int64 blocks = 0;
    while (!threadShouldExit())
    {
      in.clear();
      out.clear();
      // Reading beyond the end of the file fills the buffer with silence, so the device keeps
      // running after its input is used up.
      if (reader != nullptr)
        reader->read(&in, 0, n, juce::int64(blocks) * n, true, true);
      {
        // The lock is held for the whole callback and is not recursive, so a callback must not
        // call stop() or isPlaying() on this device from within a block.
        const std::lock_guard<std::mutex> held(callbackMutex);
        if (callback == nullptr)
          break;
        callback->audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), type.inputs,
                                                   out.getArrayOfWritePointers(), 2, n, {});
      }
      if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(out, 0, n);
      // Counts processed frames even when there is no output file.
      type.frames += n;
      ++blocks;
      // The next block falls due one block period after this one.
      const double due = startTime + double(blocks) * blockSeconds;
      // Due times are reckoned from the start, so sleep errors do not add up, and a late block is
      // followed at once by the next. At 48000 Hz a block lasts 10.67 ms: with 10.6 ms left the
      // thread waits 9 ms, then sleeps off the rest in finer steps. The 2 ms limit keeps the
      // argument of wait() from going negative, which would mean no timeout; wait() can also be
      // cut short by a stop request.
      for (double left = due - clockSeconds(); left > 0 && !threadShouldExit(); left = due - clockSeconds())
      {
        if (left >= 0.002)
          wait(int(left * 1000) - 1);
        else
          std::this_thread::sleep_for(std::chrono::duration<double>(left));
      }
    }
  }

  VirtualFileDeviceType& type;
  bool opened = false;
  juce::String lastError;
  std::unique_ptr<juce::AudioFormatReader> reader;
  std::unique_ptr<juce::TemporaryFile> temporary;
  std::unique_ptr<juce::AudioFormatWriter> writer;
  std::mutex callbackMutex;
  juce::AudioIODeviceCallback* callback = nullptr;
};

// A rate of zero or less falls back to 48000, and the input count is clamped to 0 to 2.
VirtualFileDeviceType::VirtualFileDeviceType(juce::File input, juce::File output, double rate, int inputs)
    : juce::AudioIODeviceType(typeName), input(std::move(input)), output(std::move(output)),
      rate(rate > 0 ? rate : double(sampleRate)), inputs(juce::jlimit(0, 2, inputs))
{
}

juce::StringArray VirtualFileDeviceType::getDeviceNames(bool) const
{
  return {typeName};
}

int VirtualFileDeviceType::getDefaultDeviceIndex(bool) const
{
  return 0;
}

int VirtualFileDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool) const
{
  return device != nullptr && device->getName() == typeName ? 0 : -1;
}

// An empty name means no preference and is accepted; any other foreign name gives null. The caller
// owns the device returned.
juce::AudioIODevice* VirtualFileDeviceType::createDevice(const juce::String& outputDeviceName,
                                                         const juce::String& inputDeviceName)
{
  if ((outputDeviceName.isNotEmpty() && outputDeviceName != typeName) ||
      (inputDeviceName.isNotEmpty() && inputDeviceName != typeName))
    return nullptr;
  return new VirtualFileDevice(*this);
}

// The stream is borrowed and must outlive this object.
MidiRecordingOutput::MidiRecordingOutput(juce::OutputStream* stream)
    : stream(stream), start(juce::Time::getMillisecondCounterHiRes())
{
}

void MidiRecordingOutput::sendMessage(const juce::MidiMessage& message)
{
  // Time is taken before the lock, so waiting for another sender does not delay the stamp.
  const double ms = elapsed();
  juce::String line(prim::NumberText(ms, 3).c_str());
  line << " " << describeMidiMessage(message);
  const std::lock_guard<std::mutex> held(mutex);
  recorded.add(line);
  if (stream != nullptr)
    stream->writeText(line + "\n", false, false, nullptr);
  else
  {
    std::fputs((line + "\n").toRawUTF8(), stdout);
    std::fflush(stdout);
  }
}

double MidiRecordingOutput::elapsed() const
{
  return juce::Time::getMillisecondCounterHiRes() - start;
}

juce::StringArray MidiRecordingOutput::lines() const
{
  const std::lock_guard<std::mutex> held(mutex);
  return recorded;
}
