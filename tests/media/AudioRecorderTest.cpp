// The audio recorder fed block by block as a device thread feeds it, then
// under a running virtual device while the test thread starts and stops
// recordings and playback (run under ThreadSanitizer by scripts/test
// --tsan); and the audio panel's time text.
#include "assets/Resource.h"
#include "document/Document.h"
#include "media/AudioControls.h"
#include "media/AudioMidiManager.h"
#include "media/AudioRecorder.h"
#include "media/VirtualAudioDevice.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>

namespace
{
constexpr int block = 512;

juce::File folderOf(const prim::TemporaryFolder& folder)
{
  return juce::File(juce::String(folder.path().c_str()));
}

// The sample of the first input channel at a frame: a whole number of 16-bit
// steps, so that the file must hold it within one step.
float firstChannel(int frame)
{
  return float((frame * 37) % 4001 - 2000) / 32768.0f;
}

// One device block: the first input channel as above, the second constant,
// the outputs filled with noise the recorder must clear.
struct Block
{
  explicit Block(int start)
  {
    for (int i = 0; i < block; ++i)
    {
      in[0][i] = firstChannel(start + i);
      in[1][i] = 0.5f;
      out[0][i] = out[1][i] = 0.25f;
    }
  }
  bool silent() const
  {
    for (int i = 0; i < block; ++i)
      if (out[0][i] != 0 || out[1][i] != 0)
        return false;
    return true;
  }
  float in[2][block];
  float out[2][block];
  const float* inputs[2] = {in[0], in[1]};
  float* outputs[2] = {out[0], out[1]};
};

std::unique_ptr<juce::AudioFormatReader> readFlac(const juce::File& file)
{
  juce::FlacAudioFormat flac;
  return std::unique_ptr<juce::AudioFormatReader>(
      file.existsAsFile() ? flac.createReaderFor(file.createInputStream().release(), true) : nullptr);
}

class RecorderTest : public testing::Test
{
protected:
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder scratch;
};

TEST_F(RecorderTest, WritesTheFirstInputChannelAsMonoFlacAndSilencesTheOutput)
{
  VirtualFileDeviceType type({}, {}, 44100, 2);
  std::unique_ptr<juce::AudioIODevice> device(type.createDevice({}, {}));
  AudioRecorder recorder;
  recorder.audioDeviceAboutToStart(device.get());
  const juce::File first = folderOf(scratch).getChildFile("first.flac");
  const juce::File second = folderOf(scratch).getChildFile("second.flac");
  recorder.start(first);
  ASSERT_TRUE(recorder.isRecording());
  int frame = 0;
  for (int b = 0; b < 4; ++b, frame += block)
  {
    Block io(frame);
    recorder.audioDeviceIOCallbackWithContext(io.inputs, 2, io.outputs, 2, block, {});
    EXPECT_TRUE(io.silent()) << "block " << b;
  }
  // Starting again completes the first take before the second begins.
  recorder.start(second);
  ASSERT_TRUE(recorder.isRecording());
  for (int b = 0; b < 6; ++b, frame += block)
  {
    Block io(frame);
    recorder.audioDeviceIOCallbackWithContext(io.inputs, 2, io.outputs, 2, block, {});
  }
  recorder.stop();
  EXPECT_FALSE(recorder.isRecording());
  recorder.stop();

  struct Expected
  {
    juce::File file;
    int from, frames;
  };
  for (const Expected& e : {Expected{first, 0, 4 * block}, Expected{second, 4 * block, 6 * block}})
  {
    auto reader = readFlac(e.file);
    ASSERT_NE(reader, nullptr) << e.file.getFileName();
    EXPECT_EQ(reader->numChannels, 1u);
    EXPECT_EQ(reader->bitsPerSample, 16u);
    EXPECT_EQ(reader->sampleRate, 44100.0);
    ASSERT_EQ(reader->lengthInSamples, e.frames);
    juce::AudioBuffer<float> samples(1, e.frames);
    reader->read(&samples, 0, e.frames, 0, true, false);
    int wrong = 0;
    for (int i = 0; i < e.frames; ++i)
      wrong += std::abs(samples.getSample(0, i) - firstChannel(e.from + i)) > 1.01f / 32767.0f ? 1 : 0;
    EXPECT_EQ(wrong, 0) << e.file.getFileName();
  }
}

// Each case records nothing, and the callback still only silences.
TEST_F(RecorderTest, RecordsNothingWhereNoTakeCanBeWritten)
{
  struct Case
  {
    const char* what;
    double rate;
    int inputs;
    bool deviceStarts, deviceStops;
    const char* file;
  };
  const Case cases[] = {
      {"a rate FLAC does not take", 7000, 2, true, false, "take.flac"},
      {"a device without inputs", 48000, 0, true, false, "take.flac"},
      {"no device started", 48000, 2, false, false, "take.flac"},
      {"the device stopped", 48000, 2, true, true, "take.flac"},
      {"a folder that does not exist", 48000, 2, true, false, "missing/take.flac"},
  };
  for (const Case& c : cases)
  {
    VirtualFileDeviceType type({}, {}, c.rate, c.inputs);
    std::unique_ptr<juce::AudioIODevice> device(type.createDevice({}, {}));
    AudioRecorder recorder;
    if (c.deviceStarts)
      recorder.audioDeviceAboutToStart(device.get());
    if (c.deviceStops)
      recorder.audioDeviceStopped();
    const juce::File take = folderOf(scratch).getChildFile(c.file);
    recorder.start(take);
    EXPECT_FALSE(recorder.isRecording()) << c.what;
    Block io(0);
    recorder.audioDeviceIOCallbackWithContext(c.inputs > 0 ? io.inputs : nullptr, c.inputs, io.outputs, 2, block,
                                              {});
    EXPECT_TRUE(io.silent()) << c.what;
    recorder.stop();
    auto reader = readFlac(take);
    EXPECT_TRUE(reader == nullptr || reader->lengthInSamples == 0) << c.what;
  }
}

// A document whose audio manager's device reads a sine from a WAV file, and
// a private folder for takes.
class DeviceTest : public RecorderTest
{
protected:
  DeviceTest()
  {
    input = folderOf(scratch).getChildFile("in.wav");
    {
      juce::WavAudioFormat wav;
      std::unique_ptr<juce::AudioFormatWriter> writer(
          wav.createWriterFor(input.createOutputStream().release(), 48000, 2, 16, {}, 0));
      juce::AudioBuffer<float> sine(2, 48000 * 4);
      sine.clear();
      for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample(0, i, 0.5f * float(std::sin(2 * juce::MathConstants<double>::pi * 440 * i / 48000)));
      writer->writeFromAudioSampleBuffer(sine, 0, sine.getNumSamples());
    }
    takes = folderOf(scratch).getChildFile("takes");
    takes.createDirectory();
    globals.temporaryFolder = takes;
    globals.shell = &shell;
    AudioMidiManager::Setup setup;
    setup.soundfont = juce::File("/nonexistent/none.sf2");
    setup.midiRecorder = &midi;
    const juce::File in = input;
    setup.addDeviceTypes = [in](juce::AudioDeviceManager& devices) {
      devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(in, juce::File()));
    };
    globals.audioMidiManager = std::make_unique<AudioMidiManager>(globals, setup);
    const juce::ScopedLock hold(globals.lock);
    document = new Document(globals);
  }
  ~DeviceTest() override
  {
    {
      const juce::ScopedLock hold(globals.lock);
      while (Document* d = globals.getCurrentDocument())
        d->clear(true);
    }
    globals.audioMidiManager.reset();
  }

  juce::AudioDeviceManager& devices() { return *globals.audioMidiManager->getDeviceManager(); }

  // Lets the device run for about the milliseconds, delivering messages.
  static void run(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

  juce::File input, takes;
  MidiRecordingOutput midi{&sink};
  juce::MemoryOutputStream sink;
  HeadlessShell shell;
  Globals globals;
  Document* document = nullptr;
};

TEST_F(DeviceTest, RecordsWhileTheDeviceRunsAndStopsOnTheMessageThread)
{
  AudioRecorder recorder;
  devices().addAudioCallback(&recorder);
  for (int take = 0; take < 3; ++take)
  {
    const juce::File file = takes.getChildFile("take" + juce::String(take) + ".flac");
    recorder.start(file);
    ASSERT_TRUE(recorder.isRecording());
    run(150);
    recorder.stop();
    auto reader = readFlac(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_GT(reader->lengthInSamples, 0);
  }
  devices().removeAudioCallback(&recorder);
}

TEST_F(DeviceTest, TheRecordingDialogRecordsPlaysAndSavesATake)
{
  auto dialog = std::make_unique<AudioRecordingComponent>(*document);
  AudioControls& controls = dialog->getControls();
  EXPECT_FALSE(dialog->getSaveButton().isEnabled());
  controls.getRecordButton().setToggleState(true, juce::sendNotificationSync);
  ASSERT_TRUE(controls.isRecording());
  EXPECT_FALSE(controls.getPlayButton().isEnabled());
  run(1200);
  controls.getRecordButton().setToggleState(false, juce::sendNotificationSync);
  EXPECT_FALSE(controls.isRecording());
  EXPECT_TRUE(dialog->getSaveButton().isEnabled());
  EXPECT_NE(controls.getLengthLabel().getText(), "00:00");
  ASSERT_EQ(controls.getTakes().size(), 1);
  const juce::File take = controls.getTakes()[0];
  EXPECT_TRUE(take.getFileName().startsWith("temp_") && take.getFileName().endsWith(".flac"));

  // Play runs on the device thread while the message thread ticks.
  controls.getPlayButton().setToggleState(true, juce::sendNotificationSync);
  EXPECT_FALSE(dialog->getSaveButton().isEnabled());
  for (int i = 0; i < 30 && controls.getCurrentTimeLabel().getText() == "00:00"; ++i)
  {
    run(100);
    controls.getTransportTimer().timerCallback();
  }
  EXPECT_EQ(controls.getCurrentTimeLabel().getText(), "00:01");
  controls.getPlayButton().setToggleState(false, juce::sendNotificationSync);

  dialog->getSaveButton().triggerClick();
  run(50);
  ResourceManager& resources = *document->getResourceManager();
  ASSERT_EQ(resources.getNumResources(), 1);
  EXPECT_EQ(resources.getResource(0)->comment.juceString(), "audio from " + take.getFileName());
  // Saving the same take again finds the resource it made.
  dialog->saveTake(-1);
  EXPECT_EQ(resources.getNumResources(), 1);
  dialog.reset();
  EXPECT_FALSE(take.exists());
  EXPECT_EQ(takes.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

// A document's sound is any bytes its file holds: a WAV whose cue-label
// list claims more than the bytes hold is not given to the framework's
// reader, which would loop at their end for ever; the same sound without it
// plays.
TEST_F(DeviceTest, StoredSoundWhoseChunksRunPastItsEndIsNotPlayed)
{
  juce::MemoryBlock good;
  ASSERT_TRUE(input.loadFileAsData(good));
  juce::MemoryOutputStream out;
  out.write(good.getData(), good.getSize());
  out.write("LIST", 4);
  out.writeInt(int(0xFFFFFFF0u));
  out.write("adtl", 4);
  juce::MemoryBlock bad = out.getMemoryBlock();
  const auto riff = juce::ByteOrder::swapIfBigEndian(juce::uint32(bad.getSize() - 8));
  std::memcpy(static_cast<char*>(bad.getData()) + 4, &riff, 4);

  auto dialog = std::make_unique<AudioRecordingComponent>(*document);
  AudioControls& controls = dialog->getControls();
  controls.loadData(bad);
  EXPECT_EQ(controls.getLengthLabel().getText(), "00:00");
  controls.loadData(good);
  EXPECT_EQ(controls.getLengthLabel().getText(), "00:04");
}

// A stored sound cut short keeps the length its header declares: the panel
// showed that length and played on in silence up to it (hours for a header
// that claims the most). The length is what the bytes hold.
TEST_F(DeviceTest, StoredSoundCutShortShowsTheLengthItHolds)
{
  juce::MemoryBlock whole;
  ASSERT_TRUE(input.loadFileAsData(whole));
  const size_t second = 48000 * 2 * 2;
  juce::MemoryBlock cut(whole.getData(), whole.getSize() - 3 * second + second / 4);
  // The same cut with a data chunk that claims the largest length.
  juce::MemoryBlock claiming = cut;
  const char* bytes = static_cast<const char*>(claiming.getData());
  const char* data = std::search(bytes, bytes + claiming.getSize(), "data", "data" + 4);
  ASSERT_NE(data, bytes + claiming.getSize());
  const auto most = juce::ByteOrder::swapIfBigEndian(juce::uint32(0xFFFFFFF0u));
  std::memcpy(static_cast<char*>(claiming.getData()) + (data - bytes) + 4, &most, 4);

  auto dialog = std::make_unique<AudioRecordingComponent>(*document);
  AudioControls& controls = dialog->getControls();
  const std::pair<const juce::MemoryBlock*, const char*> cases[] = {
      {&whole, "00:04"}, {&cut, "00:01"}, {&claiming, "00:01"}};
  for (const auto& [block, length] : cases)
  {
    controls.loadData(*block);
    EXPECT_EQ(controls.getLengthLabel().getText(), length) << block->getSize() << " bytes";
  }
}

// A stored AIFF sound of 2000 channels of 32 bits declaring ten seconds: its
// frame is larger than the buffer the framework's reader steps through, so
// playing it never returned from the audio thread. It is not played.
TEST_F(DeviceTest, StoredSoundWhoseFramesTheReaderCannotStepThroughIsNotPlayed)
{
  juce::MemoryOutputStream out;
  out.write("FORM", 4);
  out.writeIntBigEndian(4 + 26 + 16);
  out.write("AIFFCOMM", 8);
  out.writeIntBigEndian(18);
  out.writeShortBigEndian(2000);
  out.writeIntBigEndian(441000);
  out.writeShortBigEndian(32);
  const unsigned char rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  out.write(rate, 10);
  // The samples run past the end, as a recording cut short leaves them.
  out.write("SSND", 4);
  out.writeIntBigEndian(int(0x7FFFFFF0));
  out.writeInt64(0);
  const juce::MemoryBlock wide = out.getMemoryBlock();

  auto dialog = std::make_unique<AudioRecordingComponent>(*document);
  AudioControls& controls = dialog->getControls();
  controls.loadData(wide);
  EXPECT_EQ(controls.getLengthLabel().getText(), "00:00");
}

// Without a running device nothing pulls a sound through the panel or
// feeds its recorder: Play stayed on over silence at 00:00 and Record went
// off without a word. Each now turns off and says why; a device that stops
// while a sound plays turns Play off at the next tick.
TEST_F(DeviceTest, PlayAndRecordWithoutARunningDeviceTurnOffAndSayWhy)
{
  juce::MemoryBlock sound;
  ASSERT_TRUE(input.loadFileAsData(sound));
  struct Case
  {
    const char* what;
    bool record;
    bool closeWhilePlaying;
  };
  const Case cases[] = {
      {"Play with the device closed", false, false},
      {"Record with the device closed", true, false},
      {"the device closing while a sound plays", false, true},
  };
  for (const Case& c : cases)
  {
    devices().restartLastAudioDevice();
    ASSERT_NE(devices().getCurrentAudioDevice(), nullptr) << c.what;
    ScriptedMessageBoxes boxes;
    auto dialog = std::make_unique<AudioRecordingComponent>(*document);
    AudioControls& controls = dialog->getControls();
    controls.loadData(sound);
    controls.setPlaybackEnabled(true);
    if (!c.closeWhilePlaying)
      devices().closeAudioDevice();
    juce::DrawableButton& button = c.record ? controls.getRecordButton() : controls.getPlayButton();
    button.setToggleState(true, juce::sendNotificationSync);
    if (c.closeWhilePlaying)
    {
      EXPECT_TRUE(controls.isPlaying()) << c.what;
      run(100);
      devices().closeAudioDevice();
      controls.getTransportTimer().timerCallback();
    }
    EXPECT_FALSE(button.getToggleState()) << c.what;
    EXPECT_FALSE(controls.isPlaying()) << c.what;
    EXPECT_FALSE(controls.isRecording()) << c.what;
    EXPECT_TRUE(controls.getRecordButton().isEnabled()) << c.what;
    EXPECT_TRUE(dialog->getSaveButton().isEnabled() || c.record) << c.what;
    // (The missing instrument's warning may come while messages run.)
    int told = 0;
    for (const juce::String& box : boxes.shown)
      told += box.contains("No audio") ? 1 : 0;
    EXPECT_EQ(told, c.closeWhilePlaying ? 0 : 1) << c.what << ": " << boxes.shown.joinIntoString(" | ");
  }
}

// Another sound opened in the panel while one plays is loaded stopped: Play
// stayed on over a transport that stood still, until pressed twice.
TEST_F(DeviceTest, AnotherSoundLoadedWhileOnePlaysTurnsPlayOff)
{
  juce::MemoryBlock sound;
  ASSERT_TRUE(input.loadFileAsData(sound));
  AudioControls controls(*document, false);
  controls.loadData(sound);
  controls.getPlayButton().setToggleState(true, juce::sendNotificationSync);
  ASSERT_TRUE(controls.isPlaying());
  run(100);
  controls.loadData(sound);
  controls.getTransportTimer().timerCallback();
  EXPECT_FALSE(controls.getPlayButton().getToggleState());
  EXPECT_FALSE(controls.isPlaying());
  EXPECT_EQ(controls.getCurrentTimeLabel().getText(), "00:00");
  // One press plays the new sound.
  controls.getPlayButton().setToggleState(true, juce::sendNotificationSync);
  EXPECT_TRUE(controls.isPlaying());
}

TEST(AudioControlsTime, IsMinutesAndSecondsRoundedHalfUp)
{
  const std::pair<double, const char*> cases[] = {{0, "00:00"},     {59.4, "00:59"},  {59.5, "01:00"},
                                                  {61, "01:01"},    {3725, "62:05"},  {-3, "00:00"},
                                                  {NAN, "00:00"},   {0.49999, "00:00"}};
  for (const auto& [seconds, text] : cases)
    EXPECT_EQ(AudioControls::timeText(seconds), text) << seconds;
}
} // namespace
