// The audio and MIDI manager with its MIDI routed to a recording destination
// and a virtual device that keeps nothing: the hand-over of a score's
// events, the end, the level, the markers, resuming a rewound player, and
// play, resume and rewind hammered while the thread plays (run under ThreadSanitizer by
// scripts/test --tsan).
#include "media/AudioMidiManager.h"
#include "media/VirtualAudioDevice.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace
{
class ManagerTest : public testing::Test
{
protected:
  ManagerTest()
  {
    AudioMidiManager::Setup setup;
    setup.midiRecorder = &recorder;
    // No instrument: the routing goes to the recorder either way.
    setup.soundfont = juce::File("/nonexistent/none.sf2");
    setup.addDeviceTypes = [](juce::AudioDeviceManager& devices) {
      devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(juce::File(), juce::File()));
    };
    manager = std::make_unique<AudioMidiManager>(globals, setup);
  }

  template <class F>
  bool eventually(F condition, int ms = 5000)
  {
    for (int i = 0; i < ms; ++i)
    {
      if (condition())
        return true;
      juce::Thread::sleep(1);
    }
    return condition();
  }

  juce::StringArray linesWith(const char* text)
  {
    juce::StringArray found;
    for (const juce::String& line : recorder.lines())
      if (line.contains(text))
        found.add(line.fromFirstOccurrenceOf(" ", false, false));
    return found;
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  MidiRecordingOutput recorder{&sink};
  juce::MemoryOutputStream sink;
  std::unique_ptr<AudioMidiManager> manager;
};

// The MIDI output box of Audio Settings read blank while no output was
// chosen, so the user could not tell "none chosen" from "none exists"; it
// reads "<< none >>", also after a device change refills it.
TEST_F(ManagerTest, AudioSettingsSayWhenNoMidiOutputIsChosenAndWhenNoInputExists)
{
  ASSERT_EQ(manager->getMidiOutput(), nullptr);
  std::unique_ptr<juce::Component> settings = manager->makeAudioSettings();
  juce::ComboBox* box = nullptr;
  std::function<void(juce::Component&)> find = [&](juce::Component& c) {
    if (auto* label = dynamic_cast<juce::Label*>(&c))
      if (label->getText() == "MIDI Output:")
        box = dynamic_cast<juce::ComboBox*>(label->getAttachedComponent());
    for (juce::Component* child : c.getChildren())
      find(*child);
  };
  find(*settings);
  ASSERT_NE(box, nullptr);
  // What the box draws: its item's text, else its text for no selection.
  auto text = [&] { return box->getSelectedId() != 0 ? box->getText() : box->getTextWhenNothingSelected(); };
  juce::StringArray shown{text()};
  manager->deviceManager.sendSynchronousChangeMessage();
  shown.add(text());
  EXPECT_EQ(shown.joinIntoString("|"), "<< none >>|<< none >>");

  // The MIDI input list's "none available" line was painted over: where no
  // input exists the list must draw more than its background.
  if (!juce::MidiInput::getAvailableDevices().isEmpty())
    return;
  juce::ListBox* inputs = nullptr;
  for (juce::Component* child : settings->getChildComponent(0)->getChildren())
    if (auto* list = dynamic_cast<juce::ListBox*>(child))
      inputs = list;
  ASSERT_NE(inputs, nullptr);
  const juce::Image shot = inputs->createComponentSnapshot(inputs->getLocalBounds().reduced(2));
  const juce::Colour background = inputs->findColour(juce::ListBox::backgroundColourId);
  int written = 0;
  for (int y = 0; y < shot.getHeight(); ++y)
    for (int x = 0; x < shot.getWidth(); ++x)
      written += std::abs(shot.getPixelAt(x, y).getBrightness() - background.getBrightness()) > 0.2f ? 1 : 0;
  EXPECT_GT(written, 20);
}

TEST_F(ManagerTest, PlaysAScoreToItsEndAtTheLevel)
{
  auto music = snvtest::scoreFromText("4/4 | C4 G4 | D4 E4");
  EXPECT_FALSE(manager->isPlayingSource(nullptr));
  EXPECT_TRUE(manager->isAtEnd());
  // Resumed from the start of an idle player, which keeps the tempo and
  // level set before (play would start at level 1, and its first notes could
  // leave before a level set after it).
  manager->setTempo(6000);
  manager->setLevel(0.5);
  manager->resume(music.get());
  EXPECT_EQ(manager->getTempo(), 6000);
  EXPECT_TRUE(manager->isPlayingSource(music.get()));
  ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
  // Note-ons at half their velocity, note-offs as written; markers and the
  // time signature never reach the routing.
  EXPECT_EQ(linesWith("NoteOn").joinIntoString("\n"), juce::StringArray({"0 NoteOn note: 67, velocity: 64, channel: 1",
                                                    "0 NoteOn note: 60, velocity: 64, channel: 1",
                                                    "1 NoteOn note: 64, velocity: 61, channel: 1",
                                                    "1 NoteOn note: 62, velocity: 61, channel: 1"}).joinIntoString("\n"));
  EXPECT_EQ(linesWith("NoteOff").size(), 4);
  EXPECT_TRUE(linesWith("SongPosition").isEmpty());
  EXPECT_TRUE(linesWith("TimeSignature").isEmpty());
  // The event index stays at the end; the markers name their instants.
  EXPECT_EQ(manager->getInstantOfEvent(0), 0);
  EXPECT_EQ(manager->getInstantOfEvent(manager->getEventCount() - 1), 3);
  EXPECT_EQ(manager->getInstantOfEvent(manager->getEventCount()), -1);
  EXPECT_EQ(manager->getInstantOfEvent(-1), -1);
}

TEST_F(ManagerTest, AScoreWithoutNotesEndsAtOnce)
{
  auto music = snvtest::scoreFromText("4/4 | R | bar");
  manager->play(music.get());
  EXPECT_EQ(manager->getTempo(), 88);
  EXPECT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }, 500));
  EXPECT_TRUE(linesWith("Note").isEmpty());
}

TEST_F(ManagerTest, ANoteHeldPastTheLastInstantIsReleasedAndTheEndIsReached)
{
  // A fermata lengthens a note beyond the instants that follow it: held
  // from before the last instant, or shorter than its instant, the note ends
  // after the last instant does.
  const char* scores[] = {"4/4 | C3:1/1^ C4 | - D4 | - E4 | - F4", "4/4 | C3 E4:1/2^ | D3 -"};
  for (const char* text : scores)
  {
    auto music = snvtest::scoreFromText(text);
    const int from = recorder.lines().size();
    manager->setTempo(6000);
    manager->resume(music.get());
    ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); })) << text;
    // Every key struck is released by its own note-off, not by a pause.
    std::map<juce::String, int> sounding;
    const juce::StringArray lines = recorder.lines();
    for (const juce::String& line : juce::StringArray(lines.strings.begin() + from, lines.size() - from))
    {
      const juce::String key = line.fromFirstOccurrenceOf("note: ", false, false).upToFirstOccurrenceOf(",", false, false);
      if (line.contains("NoteOn"))
        ++sounding[key];
      else if (line.contains("NoteOff"))
        --sounding[key];
    }
    for (const auto& [key, count] : sounding)
      EXPECT_EQ(count, 0) << text << " key " << key;
  }
}

TEST_F(ManagerTest, PauseSilencesAndResumeGoesOn)
{
  auto music = snvtest::scoreFromText("4/4 | C4 | D4 | E4 | F4 | G4 | A4 | B4 | C5");
  manager->play(music.get());
  manager->setTempo(600);
  ASSERT_TRUE(eventually([&] { return linesWith("NoteOn").size() >= 2; }));
  manager->pause();
  EXPECT_FALSE(manager->isPlaying());
  EXPECT_EQ(linesWith("ControlChange number: 123").size(), 16);
  const int before = linesWith("NoteOn").size();
  manager->resume(music.get());
  manager->setTempo(6000);
  ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
  // Resumed where it stood: no note twice.
  EXPECT_EQ(linesWith("NoteOn").size(), 8);
  EXPECT_GE(before, 2);
  manager->rewind();
  EXPECT_FALSE(manager->isPlayingSource(music.get()));
  EXPECT_TRUE(manager->isAtEnd());
}

TEST_F(ManagerTest, ResumingAfterAnEditGoesOnWithTheEditedNotesFromWherePlaybackStood)
{
  // Paused, the lower voice's first notes are written as rests: the edited
  // score has fewer events before the position, and playback goes on with
  // every note after the last one heard, none skipped and none twice.
  auto written = snvtest::scoreFromText("4/4 | C4 E4 | D4 F4 | E4 G4 | F4 A4 | G4 B4 | A4 C5 | B4 D5 | C5 E5");
  auto edited = snvtest::scoreFromText("4/4 | R E4 | R F4 | E4 G4 | F4 A4 | G4 B4 | A4 C5 | B4 D5 | C5 E5");
  auto noteOns = [&](int from) {
    juce::StringArray ons = linesWith("NoteOn");
    ons.removeRange(0, from);
    return ons;
  };
  manager->play(written.get());
  manager->setTempo(300);
  ASSERT_TRUE(eventually([&] { return linesWith("NoteOn").size() >= 6; }));
  manager->pause();
  const juce::StringArray before = noteOns(0);
  const double lastHeard = before[before.size() - 1].getDoubleValue();
  ASSERT_LT(lastHeard, 7) << "the player reached the end before the pause";

  manager->resume(edited.get());
  manager->setTempo(6000);
  ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
  juce::StringArray expected;
  const char* keys[][2] = {{"64", "60"}, {"65", "62"}, {"67", "64"}, {"69", "65"},
                           {"71", "67"}, {"72", "69"}, {"74", "71"}, {"76", "72"}};
  for (int b = int(lastHeard) + 1; b < 8; ++b)
    for (const char* key : keys[b])
      expected.add(juce::String(b) + " NoteOn note: " + key);
  juce::StringArray after = noteOns(before.size());
  for (juce::String& line : after)
    line = line.upToFirstOccurrenceOf(",", false, false);
  EXPECT_EQ(after.joinIntoString("\n"), expected.joinIntoString("\n")) << "paused after beat " << lastHeard;
}

TEST_F(ManagerTest, PlayingAnotherScoreReleasesTheNotesOfTheOneThatPlayed)
{
  // Another window's score started while this one's long notes sound: their
  // note-offs leave with the sequence they were in.
  auto held = snvtest::scoreFromText("4/4 | C3:1/1 G4:1/1 | D3:1/1 A4:1/1");
  auto next = snvtest::scoreFromText("4/4 | E4 | F4");
  manager->play(held.get());
  ASSERT_TRUE(eventually([&] { return linesWith("NoteOn").size() >= 2; }));
  manager->play(next.get());
  manager->setTempo(6000);
  ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
  // What a synthesiser still sounds: a key struck and not released since,
  // by its note-off or by an all-notes-off.
  std::map<int, int> sounding;
  for (const juce::String& line : recorder.lines())
  {
    const int key = line.fromFirstOccurrenceOf("note: ", false, false).getIntValue();
    if (line.contains("NoteOn"))
      ++sounding[key];
    else if (line.contains("NoteOff") && sounding[key] > 0)
      --sounding[key];
    else if (line.contains("ControlChange number: 123"))
      sounding.clear();
  }
  for (const auto& [key, count] : sounding)
    EXPECT_EQ(count, 0) << "key " << key;
}

TEST_F(ManagerTest, ARewoundPlayerResumesFromTheStartAtTheTempoAndLevelSetBefore)
{
  // How the transport starts a score, so that its first chord never leaves
  // at the player's own start values: another score stopped halfway, the
  // knob's tempo and the slider's level, then resume.
  auto held = snvtest::scoreFromText("4/4 | C3:1/1 | D3:1/1 | E3:1/1");
  auto next = snvtest::scoreFromText("4/4 | E4 G4 | F4 A4");
  manager->play(held.get());
  ASSERT_TRUE(eventually([&] { return linesWith("NoteOn").size() >= 1; }));
  manager->rewind();
  const int from = recorder.lines().size();
  manager->setTempo(6000);
  manager->setLevel(0.5);
  manager->resume(next.get());
  EXPECT_EQ(manager->getTempo(), 6000);
  ASSERT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
  juce::StringArray ons;
  const juce::StringArray lines = recorder.lines();
  for (int i = from; i < lines.size(); ++i)
    if (lines[i].contains("NoteOn"))
      ons.add(lines[i].fromFirstOccurrenceOf(" ", false, false));
  EXPECT_EQ(ons.joinIntoString("\n"), juce::StringArray({"0 NoteOn note: 67, velocity: 64, channel: 1",
                                                         "0 NoteOn note: 64, velocity: 64, channel: 1",
                                                         "1 NoteOn note: 69, velocity: 61, channel: 1",
                                                         "1 NoteOn note: 65, velocity: 61, channel: 1"})
                                          .joinIntoString("\n"));
}

TEST_F(ManagerTest, PlayResumeAndRewindWhileTheThreadPlays)
{
  // The sequence is rebuilt and swapped while the thread hands out events:
  // every change must leave the thread and the routing consistent.
  juce::String text = "4/4";
  for (int i = 0; i < 200; ++i)
    text << " | C4:1/16 E4:1/16 G4:1/16";
  auto first = snvtest::scoreFromText(text);
  auto second = snvtest::scoreFromText("4/4 | C4 | D4 | E4 | F4 | G4");
  const juce::uint32 end = juce::Time::getMillisecondCounter() + 1500;
  for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
  {
    menc::Music* music = round % 3 == 0 ? second.get() : first.get();
    switch (round % 5)
    {
    case 0:
      manager->play(music);
      manager->setTempo(3000);
      break;
    case 1:
      manager->resume(music);
      break;
    case 2:
      manager->setLevel(0.25 * (round % 4));
      break;
    case 3:
      manager->pause();
      break;
    default:
      manager->rewind();
      break;
    }
    juce::Thread::sleep(round % 7);
  }
  manager->play(second.get());
  manager->setTempo(6000);
  EXPECT_TRUE(eventually([&] { return manager->isAtEnd() && !manager->isPlaying(); }));
}
} // namespace

namespace
{
TEST(ManagerWithoutDevice, TheInstrumentIsInTheGraphBeforeAnyDeviceOpens)
{
  // A machine without a sound card: the device fails to open at start-up,
  // yet the instrument must be connected so that it sounds once the user
  // chooses a device.
  juce::ScopedJuceInitialiser_GUI gui;
  const juce::File notAWav = juce::File::createTempFile(".wav");
  ASSERT_TRUE(notAWav.replaceWithText("no audio\n"));
  Globals globals;
  AudioMidiManager::Setup setup;
  setup.soundfont = juce::File("/usr/share/sounds/sf2/TimGM6mb.sf2");
  setup.addDeviceTypes = [&](juce::AudioDeviceManager& devices) {
    devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(notAWav, juce::File()));
  };
  {
    AudioMidiManager manager(globals, setup);
    EXPECT_EQ(manager.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE(manager.hasSynthesizer());
    // Nothing plays it yet: the transport must not pretend to play.
    EXPECT_FALSE(manager.canSound());
  }
  notAWav.deleteFile();
}
} // namespace

namespace
{
TEST(ManagerWithInstrument, PlaysIntoTheDeviceThroughTheInstrument)
{
  // The whole road: the playback thread hands the events to the routing,
  // the collector feeds the instrument in the graph on the device's thread,
  // and the device writes what it played.
  juce::ScopedJuceInitialiser_GUI gui;
  const juce::File out = juce::File::createTempFile(".wav");
  Globals globals;
  AudioMidiManager::Setup setup;
  setup.soundfont = juce::File("/usr/share/sounds/sf2/TimGM6mb.sf2");
  setup.addDeviceTypes = [&](juce::AudioDeviceManager& devices) {
    devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(juce::File(), out));
  };
  auto music = snvtest::scoreFromText("4/4 | C4 | E4 | G4");
  {
    AudioMidiManager manager(globals, setup);
    ASSERT_TRUE(manager.hasSynthesizer());
    EXPECT_TRUE(manager.canSound());
    manager.setTempo(600);
    manager.resume(music.get());
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!(manager.isAtEnd() && !manager.isPlaying()) && juce::Time::getMillisecondCounter() < deadline)
      juce::Thread::sleep(5);
    EXPECT_TRUE(manager.isAtEnd());
    // The notes' sound reaches the device a block or so after they leave.
    juce::Thread::sleep(200);
    manager.deviceManager.closeAudioDevice();
  }
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(out.createInputStream().release(), true));
  ASSERT_NE(reader, nullptr);
  juce::Range<float> range[2];
  reader->readMaxLevels(0, reader->lengthInSamples, range, 2);
  EXPECT_GT(juce::jmax(range[0].getEnd(), -range[0].getStart()), 0.01f);
  reader.reset();
  out.deleteFile();
}
} // namespace

namespace
{
// What the device manager holds as its default MIDI output, standing in for
// a port: it keeps what it is sent, counts what reaches it once it has been
// deleted, and can hold one message on its way until released.
class StandInPort : public MidiPlaybackThread::MidiMessageDestination
{
public:
  void sendMessage(const juce::MidiMessage& message) override
  {
    if (holdNext.exchange(false))
    {
      entered.signal();
      release.wait();
    }
    const std::lock_guard<std::mutex> held(mutex);
    if (deleted)
      ++afterDeletion;
    lines.add(describeMidiMessage(message));
  }

  // Keys struck and not yet released by a note-off or an all-notes-off.
  std::map<int, int> sounding() const
  {
    std::map<int, int> keys;
    const std::lock_guard<std::mutex> held(mutex);
    for (const juce::String& line : lines)
    {
      const int key = line.fromFirstOccurrenceOf("note: ", false, false).getIntValue();
      if (line.contains("NoteOn"))
        ++keys[key];
      else if (line.contains("NoteOff") && keys[key] > 0)
        --keys[key];
      else if (line.contains("ControlChange number: 123"))
        keys.clear();
    }
    for (auto it = keys.begin(); it != keys.end();)
      it = it->second == 0 ? keys.erase(it) : std::next(it);
    return keys;
  }

  int count(const char* text) const
  {
    const std::lock_guard<std::mutex> held(mutex);
    int n = 0;
    for (const juce::String& line : lines)
      n += line.contains(text) ? 1 : 0;
    return n;
  }

  std::atomic<bool> holdNext{false};
  juce::WaitableEvent entered, release;
  bool deleted = false;
  int afterDeletion = 0;
  mutable std::mutex mutex;
  juce::StringArray lines;
};

TEST(ManagerMidiOutput, AnOutputChangedWhilePlayingGetsNothingOnceItIsGoneAndHoldsNoNote)
{
  // The user chooses another MIDI output in the audio settings while a score
  // plays. The device manager opens the new port, tells its listeners and
  // deletes the old port: a message still on its way to the old port must
  // have left before the change is heard, none may follow, and the notes
  // sounding on the old port are ended there.
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  StandInPort first, second;
  MidiPlaybackThread::MidiMessageDestination* chosen = &first;
  AudioMidiManager::Setup setup;
  setup.soundfont = juce::File("/nonexistent/none.sf2");
  setup.addDeviceTypes = [](juce::AudioDeviceManager& devices) {
    devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(juce::File(), juce::File()));
  };
  setup.midiOutput = [&] { return chosen; };
  juce::String text = "4/4";
  for (int i = 0; i < 64; ++i)
    text << " | C4:1/8 E4:1/8 | G3:1/8 C5:1/8";
  auto music = snvtest::scoreFromText(text);
  AudioMidiManager manager(globals, setup);
  manager.play(music.get());
  manager.setTempo(1200);
  const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
  while (first.count("NoteOn") < 4 && juce::Time::getMillisecondCounter() < deadline)
    juce::Thread::sleep(1);
  ASSERT_GE(first.count("NoteOn"), 4);

  first.holdNext = true;
  ASSERT_TRUE(first.entered.wait(10000)) << "no message after the hold";
  // The message held stays on its way a while after the change has begun,
  // so that a change that does not wait for it is seen.
  std::atomic<bool> changing{false};
  std::thread releaser([&] {
    while (!changing)
      juce::Thread::yield();
    juce::Thread::sleep(50);
    first.release.signal();
  });
  chosen = &second;
  changing = true;
  manager.deviceManager.sendSynchronousChangeMessage();
  {
    const std::lock_guard<std::mutex> held(first.mutex);
    first.deleted = true;
  }
  releaser.join();
  manager.setTempo(6000);

  while (!(manager.isAtEnd() && !manager.isPlaying()) && juce::Time::getMillisecondCounter() < deadline + 20000)
    juce::Thread::sleep(1);
  ASSERT_TRUE(manager.isAtEnd());
  EXPECT_EQ(first.afterDeletion, 0);
  EXPECT_TRUE(first.sounding().empty()) << first.lines.joinIntoString("\n");
  EXPECT_GT(second.count("NoteOn"), 0);
  EXPECT_TRUE(second.sounding().empty()) << second.lines.joinIntoString("\n");
  EXPECT_EQ(first.count("NoteOn") + second.count("NoteOn"), 256);
}

TEST(ManagerWithInstrument, ANoteReleasedWhileTheDeviceChangesDoesNotSoundOn)
{
  // Another device is chosen while a note sounds, and the note's note-off
  // goes out while no device runs. The next device runs at the same rate,
  // so the instrument keeps its synthesiser: the note must not sound on.
  juce::ScopedJuceInitialiser_GUI gui;
  const juce::File out = juce::File::createTempFile(".wav");
  VirtualFileDeviceType* type = nullptr;
  Globals globals;
  AudioMidiManager::Setup setup;
  setup.soundfont = juce::File("/usr/share/sounds/sf2/TimGM6mb.sf2");
  setup.addDeviceTypes = [&](juce::AudioDeviceManager& devices) {
    auto made = std::make_unique<VirtualFileDeviceType>(juce::File(), out);
    type = made.get();
    devices.addAudioDeviceType(std::move(made));
  };
  // The loudest sample of the device's output file from the frame on.
  auto peakFrom = [&](double seconds) {
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(out.createInputStream().release(), true));
    if (reader == nullptr)
      return -1.0f;
    const juce::int64 from = juce::int64(seconds * reader->sampleRate);
    juce::Range<float> range[2];
    reader->readMaxLevels(from, reader->lengthInSamples - from, range, 2);
    return juce::jmax(range[0].getEnd(), -range[0].getStart(), range[1].getEnd(), -range[1].getStart());
  };
  auto waitForFrames = [&](juce::int64 frames) {
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
    while (type->framesWritten() < frames && juce::Time::getMillisecondCounter() < deadline)
      juce::Thread::sleep(2);
    return type->framesWritten() >= frames;
  };
  {
    AudioMidiManager manager(globals, setup);
    ASSERT_TRUE(manager.hasSynthesizer());
    ASSERT_NE(manager.deviceManager.getCurrentAudioDevice(), nullptr);
    // An organ sounds for as long as its key is held.
    manager.sendMessage(juce::MidiMessage::programChange(1, 19));
    manager.sendNoteOn(60, 0.9, 1);
    ASSERT_TRUE(waitForFrames(type->framesWritten() + 8 * VirtualFileDeviceType::blockSize));
    manager.deviceManager.closeAudioDevice();
    ASSERT_GT(peakFrom(0), 0.01f) << "the note never sounded";

    manager.sendNoteOff(60, 1);
    manager.deviceManager.restartLastAudioDevice();
    ASSERT_NE(manager.deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE(waitForFrames(2 * VirtualFileDeviceType::sampleRate));
    manager.deviceManager.closeAudioDevice();
  }
  EXPECT_LT(peakFrom(1.5), 1e-3f);
  out.deleteFile();
}
} // namespace

namespace
{
TEST(ManagerMidiOutput, WithoutItsOutputAScorePlaysOnThroughTheInstrument)
{
  // The MIDI output the user had chosen is unplugged while a score plays, or
  // is not there when the program starts: the device manager then has no
  // output, and the score must go on sounding through the instrument, with
  // nothing more sent to the port that went away and no note left held on it.
  struct Case
  {
    const char* name;
    bool presentAtStart;
  };
  for (const Case& c : {Case{"missing at start", false}, Case{"unplugged while playing", true}})
  {
    SCOPED_TRACE(c.name);
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File out = juce::File::createTempFile(".wav");
    VirtualFileDeviceType* type = nullptr;
    Globals globals;
    StandInPort port;
    MidiPlaybackThread::MidiMessageDestination* chosen = c.presentAtStart ? &port : nullptr;
    AudioMidiManager::Setup setup;
    setup.soundfont = juce::File("/usr/share/sounds/sf2/TimGM6mb.sf2");
    setup.addDeviceTypes = [&](juce::AudioDeviceManager& devices) {
      auto made = std::make_unique<VirtualFileDeviceType>(juce::File(), out);
      type = made.get();
      devices.addAudioDeviceType(std::move(made));
    };
    setup.midiOutput = [&] { return chosen; };
    juce::String text = "4/4";
    for (int i = 0; i < 16; ++i)
      text << " | C4:1/4 E4:1/4 G4:1/4 C5:1/4";
    auto music = snvtest::scoreFromText(text);
    juce::int64 switchedAt = 0;
    {
      AudioMidiManager manager(globals, setup);
      ASSERT_TRUE(manager.hasSynthesizer());
      ASSERT_NE(manager.deviceManager.getCurrentAudioDevice(), nullptr);
      manager.play(music.get());
      manager.setTempo(480);
      const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
      if (c.presentAtStart)
      {
        while (port.count("NoteOn") < 4 && juce::Time::getMillisecondCounter() < deadline)
          juce::Thread::sleep(1);
        ASSERT_GE(port.count("NoteOn"), 4);
        chosen = nullptr;
        manager.deviceManager.sendSynchronousChangeMessage();
        const std::lock_guard<std::mutex> held(port.mutex);
        port.deleted = true;
      }
      switchedAt = type->framesWritten();
      while (!(manager.isAtEnd() && !manager.isPlaying()) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(2);
      EXPECT_TRUE(manager.isAtEnd());
      // The last notes reach the device a block or so after they leave.
      juce::Thread::sleep(200);
      manager.deviceManager.closeAudioDevice();
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(out.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    juce::Range<float> range[2];
    reader->readMaxLevels(switchedAt, reader->lengthInSamples - switchedAt, range, 2);
    EXPECT_GT(juce::jmax(range[0].getEnd(), -range[0].getStart()), 0.01f) << "silent once the output was gone";
    reader.reset();
    out.deleteFile();
    EXPECT_EQ(port.afterDeletion, 0);
    EXPECT_TRUE(port.sounding().empty()) << port.lines.joinIntoString("\n");
  }
}
} // namespace
