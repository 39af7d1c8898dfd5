// snvtool audio: the audio and MIDI manager with its General MIDI
// instrument, driven without a sound card.
//   render FILE.mgf --out OUT.wav [--tempo T] [--level L] [--soundfont PATH|missing]
//          [--reference] [--midi-out record] [--input IN.wav] [--example NAME]
//     plays the score through the manager into the virtual device, which
//     writes OUT.wav, and stops a second after the manager reports the end;
//     --reference renders the same events offline through the same
//     instrument, each at its exact sample position; --midi-out record
//     prints every message the manager routes instead of playing it.
//   test-chords [--midi-out record] [--soundfont PATH|missing]: the test
//     playback.
//   plugins [--soundfont PATH|missing]: the plug-in formats and plug-ins.
//   record --in IN.wav --seconds S --out TAKE.flac [--rate R] [--inputs N]
//          [--device-out OUT.wav]
//     records the virtual device's input (IN.wav; R Hz, N input channels)
//     through the audio recorder for S seconds of device time; the device's
//     output goes to OUT.wav. Prints the frames the take holds.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "import/ScoreLibrary.h"
#include "media/AudioMidiManager.h"
#include "media/AudioRecorder.h"
#include "media/FluidSynthInstrument.h"
#include "media/VirtualAudioDevice.h"
#include "primitives/String.h"
#include "services/MessageBoxes.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
struct Options
{
  std::string file, example, out, soundfont, input, deviceOut;
  double tempo = 88, level = 1, seconds = 1, rate = VirtualFileDeviceType::sampleRate, inputs = 2;
  bool reference = false, record = false;
};

void say(const juce::String& line)
{
  std::fputs((line + "\n").toRawUTF8(), stdout);
  std::fflush(stdout);
}

bool decimal(const std::string& text, double& value)
{
  const juce::String s(text.c_str());
  if (s.isEmpty() || s.length() > 20 || !s.containsOnly("-+.0123456789"))
    return false;
  value = s.getDoubleValue();
  return std::isfinite(value);
}

bool readOptions(const snvtool::Args& args, Options& o)
{
  for (std::size_t i = 1; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if ((a == "--tempo" || a == "--level" || a == "--seconds" || a == "--rate" || a == "--inputs") && hasValue)
    {
      double& value = a == "--tempo" ? o.tempo : a == "--level" ? o.level : a == "--seconds" ? o.seconds
                                                : a == "--rate"  ? o.rate
                                                                 : o.inputs;
      if (!decimal(args[++i], value))
      {
        say("Error: " + juce::String(a) + " needs a number: " + juce::String(args[i]));
        return false;
      }
    }
    else if (a == "--out" && hasValue)
      o.out = args[++i];
    else if (a == "--soundfont" && hasValue)
      o.soundfont = args[++i];
    else if ((a == "--input" || a == "--in") && hasValue)
      o.input = args[++i];
    else if (a == "--device-out" && hasValue)
      o.deviceOut = args[++i];
    else if (a == "--example" && hasValue)
      o.example = args[++i];
    else if (a == "--midi-out" && hasValue && args[i + 1] == "record")
    {
      o.record = true;
      ++i;
    }
    else if (a == "--reference")
      o.reference = true;
    else if (o.file.empty() && a.rfind("--", 0) != 0)
      o.file = a;
    else
    {
      say("Error: unexpected argument: " + juce::String(a));
      return false;
    }
  }
  return true;
}

juce::File soundfontOf(const Options& o)
{
  if (o.soundfont.empty())
    return findGeneralMidiSoundfont();
  // "missing" names a file that is not there.
  if (o.soundfont == "missing")
    return juce::File("/nonexistent/missing.sf2");
  return snvtool::fileArgument(o.soundfont);
}

// Lets the message thread deliver everything posted so far (the alert of a
// missing instrument): a marker posted after it runs last. A dispatch loop
// for a fixed time could end before its first message on a loaded machine.
void dispatchPosted()
{
  auto done = std::make_shared<std::atomic<bool>>(false);
  juce::MessageManager::callAsync([done] { *done = true; });
  const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
  while (!done->load() && juce::Time::getMillisecondCounter() < deadline)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

std::unique_ptr<menc::Music> loadScore(const Options& o)
{
  if (o.example.empty())
  {
    if (o.file.empty())
    {
      say("Error: no score named");
      return nullptr;
    }
    return snvtool::loadScoreFile(o.file);
  }
  std::unique_ptr<menc::ExampleScoreArchive> archive = menc::openExampleScoreArchive();
  std::unique_ptr<menc::Music> music;
  if (archive != nullptr)
    music = menc::loadLibraryScore(*archive, prim::String(o.example.c_str()));
  if (music == nullptr)
    say("Error: no example score " + juce::String(o.example));
  return music;
}

std::unique_ptr<juce::AudioFormatWriter> wavWriter(const juce::File& file)
{
  std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
  if (stream == nullptr)
    return nullptr;
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatWriter> writer(
      wav.createWriterFor(stream.get(), VirtualFileDeviceType::sampleRate, 2, 24, {}, 0));
  if (writer != nullptr)
    stream.release();
  return writer;
}

int countNoteOns(const juce::MidiMessageSequence& sequence)
{
  int n = 0;
  for (const auto* e : sequence)
    n += e->message.isNoteOn() ? 1 : 0;
  return n;
}

// The events of the score rendered offline at their exact sample positions.
int renderReference(const Options& o, menc::Music& music, const juce::File& out)
{
  juce::MidiMessageSequence sequence;
  graph::Node* walk = music.getTop();
  double length = 0;
  buildMidiSequence(sequence, walk, length);
  const double tempo = o.tempo > 0 ? o.tempo : 60;
  const double rate = VirtualFileDeviceType::sampleRate;
  const int block = VirtualFileDeviceType::blockSize;
  // A note held past the last instant ends after it.
  length = juce::jmax(length, sequence.getEndTime());
  const juce::int64 total = juce::int64((length + 0.01) * 60 / tempo * rate) + juce::int64(rate);

  juce::String error;
  std::unique_ptr<FluidSynthInstrument> instrument = FluidSynthInstrument::create(soundfontOf(o), rate, error);
  if (instrument == nullptr)
    say(describeWarning("Couldn't create Internal Synth", error));
  else
    instrument->prepareToPlay(rate, block);

  juce::TemporaryFile temporary(out);
  std::unique_ptr<juce::AudioFormatWriter> writer = wavWriter(temporary.getFile());
  if (writer == nullptr)
  {
    say("Error: cannot write " + out.getFullPathName());
    return 1;
  }
  juce::AudioBuffer<float> buffer(2, block);
  int next = 0;
  for (juce::int64 start = 0; start < total; start += block)
  {
    buffer.clear();
    juce::MidiBuffer midi;
    for (; next < sequence.getNumEvents(); ++next)
    {
      juce::MidiMessage m = sequence.getEventPointer(next)->message;
      const juce::int64 at = juce::int64(std::llround(m.getTimeStamp() * 60 / tempo * rate));
      if (at >= start + block)
        break;
      if (m.getChannel() == 0)
        continue;
      if (m.isNoteOn())
        m.setVelocity(float(m.getFloatVelocity() * o.level));
      midi.addEvent(m, int(juce::jmax(juce::int64(0), at - start)));
    }
    if (instrument != nullptr)
      instrument->processBlock(buffer, midi);
    writer->writeFromAudioSampleBuffer(buffer, 0, block);
  }
  writer.reset();
  if (!temporary.overwriteTargetFileWithTemporary())
  {
    say("Error: cannot write " + out.getFullPathName());
    return 1;
  }
  say("rendered " + juce::String(total + (block - total % block) % block) + " frames at 48000 Hz, " +
      juce::String(countNoteOns(sequence)) + " note-ons");
  return 0;
}

// A manager whose device is the virtual one, writing to the output file.
struct Rig
{
  Rig(const Options& o, const juce::File& input, const juce::File& output)
  {
    AudioMidiManager::Setup setup;
    setup.soundfont = soundfontOf(o);
    auto* made = new VirtualFileDeviceType(input, output);
    type = made;
    setup.addDeviceTypes = [made](juce::AudioDeviceManager& devices) {
      devices.addAudioDeviceType(std::unique_ptr<juce::AudioIODeviceType>(made));
    };
    if (o.record)
      setup.midiRecorder = &recorder;
    manager = std::make_unique<AudioMidiManager>(globals, setup);
    dispatchPosted();
  }

  Globals globals;
  MidiRecordingOutput recorder;
  VirtualFileDeviceType* type = nullptr; // owned by the manager's device manager
  std::unique_ptr<AudioMidiManager> manager;
};

int render(const Options& o)
{
  if (o.out.empty())
  {
    say("Error: usage: snvtool audio render FILE.mgf --out OUT.wav [options]");
    return 2;
  }
  const juce::File input = o.input.empty() ? juce::File() : snvtool::fileArgument(o.input);
  const juce::String inputError = checkVirtualInput(input);
  if (inputError.isNotEmpty())
  {
    say("Error: " + inputError);
    return 1;
  }
  std::unique_ptr<menc::Music> music = loadScore(o);
  if (music == nullptr)
    return 1;
  const juce::File out = snvtool::fileArgument(o.out);
  if (o.reference)
    return renderReference(o, *music, out);

  juce::int64 frames = 0;
  int noteOns = 0;
  {
    Rig rig(o, input, out);
    AudioMidiManager& manager = *rig.manager;
    // Tempo and level first, then playing from the start of the idle
    // player, which keeps them: play would start at tempo 88 and level 1,
    // and on a loaded machine its first notes could leave before a tempo or
    // level set after it.
    manager.setTempo(o.tempo);
    manager.setLevel(o.level);
    manager.resume(music.get());
    {
      juce::MidiMessageSequence sequence;
      graph::Node* walk = music->getTop();
      double length = 0;
      buildMidiSequence(sequence, walk, length);
      noteOns = countNoteOns(sequence);
    }
    while (!(manager.isAtEnd() && !manager.isPlaying()))
      juce::Thread::sleep(2);
    juce::Thread::sleep(1000);
    manager.rewind();
    rig.manager->deviceManager.closeAudioDevice();
    frames = rig.type->framesWritten();
  }
  say("rendered " + juce::String(frames) + " frames at 48000 Hz, " + juce::String(noteOns) + " note-ons");
  return 0;
}

int testChords(const Options& o)
{
  Rig rig(o, {}, {});
  // The chords are timed from a moment after this line, on the recorder's
  // clock: the check measures from here, whatever delays the first chord.
  if (o.record)
    say("test chords from " + juce::String(prim::NumberText(rig.recorder.elapsed(), 3).c_str()));
  rig.manager->playTest();
  return 0;
}

int record(const Options& o)
{
  if (o.out.empty() || o.seconds < 0 || o.seconds > 600 || o.rate < 1 || o.rate > 1e6 || o.inputs < 0 ||
      o.inputs > 2)
  {
    say("Error: usage: snvtool audio record --in IN.wav --seconds S --out TAKE.flac [--rate R] [--inputs 0-2] "
        "[--device-out OUT.wav]");
    return 2;
  }
  const juce::File input = o.input.empty() ? juce::File() : snvtool::fileArgument(o.input);
  const juce::String inputError = checkVirtualInput(input);
  if (inputError.isNotEmpty())
  {
    say("Error: " + inputError);
    return 1;
  }
  const juce::File out = snvtool::fileArgument(o.out);
  const juce::File deviceOut = o.deviceOut.empty() ? juce::File() : snvtool::fileArgument(o.deviceOut);
  {
    juce::AudioDeviceManager devices;
    auto* type = new VirtualFileDeviceType(input, deviceOut, o.rate, int(o.inputs));
    devices.addAudioDeviceType(std::unique_ptr<juce::AudioIODeviceType>(type));
    const juce::String error = devices.initialise(int(o.inputs), 2, nullptr, true, {}, nullptr);
    if (error.isNotEmpty())
    {
      say("Error: " + error);
      return 1;
    }
    AudioRecorder recorder;
    devices.addAudioCallback(&recorder);
    recorder.start(out);
    // Device time, not wall time: a loaded machine may deliver blocks late.
    const juce::int64 from = type->framesWritten();
    const juce::int64 wanted = juce::int64(o.seconds * o.rate);
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + juce::uint32(o.seconds * 1000) + 120000;
    while (type->framesWritten() - from < wanted && juce::Time::getMillisecondCounter() < deadline)
      juce::Thread::sleep(5);
    recorder.stop();
    devices.removeAudioCallback(&recorder);
    devices.closeAudioDevice();
  }
  juce::int64 frames = 0;
  juce::FlacAudioFormat flac;
  if (out.existsAsFile())
    if (std::unique_ptr<juce::AudioFormatReader> reader{flac.createReaderFor(out.createInputStream().release(), true)})
      frames = reader->lengthInSamples;
  say("recorded " + juce::String(frames) + " frames at " + juce::String(juce::int64(o.rate)) + " Hz");
  return 0;
}

int plugins(const Options& o)
{
  Rig rig(o, {}, {});
  rig.manager->listPluginFormats();
  return 0;
}

int audio(const snvtool::Args& args)
{
  Options o;
  if (args.empty() || !readOptions(args, o))
  {
    if (args.empty())
      say("Error: usage: snvtool audio render FILE.mgf --out OUT.wav | test-chords | plugins [options]");
    return 2;
  }
  const juce::ScopedJuceInitialiser_GUI framework;
  if (args[0] == "render")
    return render(o);
  if (args[0] == "test-chords")
    return testChords(o);
  if (args[0] == "plugins")
    return plugins(o);
  if (args[0] == "record")
    return record(o);
  say("Error: unknown audio command " + juce::String(args[0]));
  return 2;
}
} // namespace

SNVTOOL_COMMAND("audio",
                "render FILE.mgf --out OUT.wav [--tempo T] [--level L] [--soundfont PATH|missing] [--reference] "
                "[--midi-out record] [--input IN.wav] | test-chords [--midi-out record] | plugins | record --in IN.wav "
                "--seconds S --out TAKE.flac [--rate R] [--inputs N] [--device-out OUT.wav] - play through the "
                "audio and MIDI manager into a virtual device, or record its input",
                audio);
