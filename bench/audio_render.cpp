// bench_audio_render: the General MIDI instrument's render cost and how
// closely a live render keeps time, on the chorale tulm/217 at tempo 88.
//  1. Offline render time: the events of the score rendered through
//     FluidSynthInstrument block by block, each at its exact sample position,
//     written as a 24-bit WAV file, soundfont load included; against Debian's
//     fluidsynth file renderer (`fluidsynth -ni -C 0 -F OUT.wav -r 48000 SF2
//     MID`, chorus off as in the instrument) on the same events written as a
//     standard MIDI file, measured in the same run. Median of three runs
//     each. Target: at most 1.5 times the peer's time.
//  2. Live render: the score played by the audio and MIDI manager through
//     the playback thread into the virtual device, in real time. Onsets (the
//     rise of the energy over 2-ms frames, one detector for both files) are
//     paired with those of the offline render after removing the device
//     latency; printed: the p50 and p99 deviation as a ratio of the block
//     period (512 / 48000 s). Target: p99 below one half.
// bench_audio_render --tempo T plays at T instead; --soundfont PATH names
// the soundfont (TimGM6mb by default).
#include "bench/Timing.h"
#include "import/ScoreLibrary.h"
#include "media/AudioMidiManager.h"
#include "media/FluidSynthInstrument.h"
#include "media/MidiSequence.h"
#include "media/VirtualAudioDevice.h"
#include "score/Music.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = VirtualFileDeviceType::sampleRate;
constexpr int block = VirtualFileDeviceType::blockSize;
constexpr int frame = 96; // 2 ms

juce::MidiMessageSequence sequenceOf(menc::Music& music, double& length)
{
  juce::MidiMessageSequence sequence;
  graph::Node* walk = music.getTop();
  length = 0;
  buildMidiSequence(sequence, walk, length);
  return sequence;
}

// The mono sum of a stereo WAV file.
std::vector<float> readWav(const juce::File& file)
{
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
  std::vector<float> mono;
  if (reader == nullptr)
    return mono;
  juce::AudioBuffer<float> buffer(2, int(reader->lengthInSamples));
  reader->read(&buffer, 0, int(reader->lengthInSamples), 0, true, true);
  mono.resize(size_t(buffer.getNumSamples()));
  for (int i = 0; i < buffer.getNumSamples(); ++i)
    mono[size_t(i)] = 0.5f * (buffer.getSample(0, i) + buffer.getSample(1, i));
  return mono;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio)
{
  file.deleteFile();
  std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatWriter> writer(
      stream != nullptr ? wav.createWriterFor(stream.get(), rate, 2, 24, {}, 0) : nullptr);
  if (writer == nullptr)
    return false;
  stream.release();
  return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

// The events rendered offline at their exact sample positions into a WAV
// file.
bool renderOffline(const juce::MidiMessageSequence& sequence, double length, double tempo, const juce::File& soundfont,
                   const juce::File& out)
{
  juce::String error;
  std::unique_ptr<FluidSynthInstrument> instrument = FluidSynthInstrument::create(soundfont, rate, error);
  if (instrument == nullptr)
  {
    std::printf("Error: %s\n", error.toRawUTF8());
    return false;
  }
  instrument->prepareToPlay(rate, block);
  const int total = int(std::ceil(length * 60 / tempo * rate / block)) * block;
  juce::AudioBuffer<float> audio(2, total);
  juce::AudioBuffer<float> buffer(2, block);
  int next = 0;
  for (int start = 0; start < total; start += block)
  {
    buffer.clear();
    juce::MidiBuffer midi;
    for (; next < sequence.getNumEvents(); ++next)
    {
      const juce::MidiMessage& m = sequence.getEventPointer(next)->message;
      const int at = int(std::lround(m.getTimeStamp() * 60 / tempo * rate));
      if (at >= start + block)
        break;
      if (m.getChannel() != 0)
        midi.addEvent(m, juce::jmax(0, at - start));
    }
    instrument->processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c)
      audio.copyFrom(c, start, buffer, c, 0, block);
  }
  return writeWav(out, audio);
}

// The channel events as a standard MIDI file at the tempo.
bool writeMidiFile(const juce::MidiMessageSequence& sequence, double tempo, const juce::File& out)
{
  constexpr int ticksPerQuarter = 960;
  juce::MidiMessageSequence track;
  track.addEvent(juce::MidiMessage::tempoMetaEvent(int(std::lround(60e6 / tempo))), 0);
  for (const auto* event : sequence)
    if (event->message.getChannel() != 0)
      track.addEvent(event->message, std::round(event->message.getTimeStamp() * ticksPerQuarter));
  track.updateMatchedPairs();
  juce::MidiFile file;
  file.setTicksPerQuarterNote(ticksPerQuarter);
  file.addTrack(track);
  out.deleteFile();
  juce::FileOutputStream stream(out);
  return stream.openedOk() && file.writeTo(stream);
}

bool runPeer(const juce::File& soundfont, const juce::File& midi, const juce::File& out)
{
  juce::ChildProcess peer;
  const juce::StringArray args{"fluidsynth", "-ni", "-C", "0", "-F", out.getFullPathName(), "-r", "48000",
                               soundfont.getFullPathName(), midi.getFullPathName()};
  if (!peer.start(args))
    return false;
  peer.readAllProcessOutput();
  return peer.waitForProcessToFinish(600000) && peer.getExitCode() == 0 && out.existsAsFile();
}

// The live render of the score through the manager into the virtual device.
bool renderLive(menc::Music& music, double tempo, const juce::File& soundfont, const juce::File& out)
{
  Globals globals;
  AudioMidiManager::Setup setup;
  setup.soundfont = soundfont;
  setup.addDeviceTypes = [&out](juce::AudioDeviceManager& devices) {
    devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(juce::File(), out));
  };
  AudioMidiManager manager(globals, setup);
  if (!manager.hasSynthesizer())
    return false;
  manager.play(&music);
  manager.setTempo(tempo);
  while (!(manager.isAtEnd() && !manager.isPlaying()))
    juce::Thread::sleep(5);
  juce::Thread::sleep(500);
  manager.rewind();
  manager.deviceManager.closeAudioDevice();
  return out.existsAsFile();
}

// The onset strength of every 2-ms frame: the energy of the 10 ms from the
// frame on, in decibels, less that of the 10 ms before; 0 outside 40 dB of
// the loudest frame (rises in the quiet of reverb tails are no onsets). A
// window as short as a frame would follow the waveform of low notes rather
// than their envelope.
std::vector<double> onsetStrength(const std::vector<float>& samples)
{
  constexpr int window = 5;
  std::vector<double> power;
  for (size_t i = 0; i + frame <= samples.size(); i += frame)
  {
    double e = 0;
    for (size_t j = i; j < i + frame; ++j)
      e += double(samples[j]) * samples[j];
    power.push_back(e / frame);
  }
  std::vector<double> energy(power.size(), -100);
  for (size_t i = 0; i + window <= power.size(); ++i)
  {
    double e = 0;
    for (size_t j = i; j < i + window; ++j)
      e += power[j];
    energy[i] = 10 * std::log10(e / window + 1e-10);
  }
  const double loudest = energy.empty() ? 0 : *std::max_element(energy.begin(), energy.end());
  std::vector<double> rise(energy.size(), 0);
  for (size_t i = window; i < energy.size(); ++i)
    if (energy[i] > loudest - 40)
      rise[i] = std::max(0.0, energy[i] - energy[i - window]);
  return rise;
}

// The frame of the strongest rise from..to (clamped); -1 when none rises by
// 3 dB.
int strongest(const std::vector<double>& rise, int from, int to)
{
  int best = -1;
  for (int i = std::max(0, from); i <= std::min(int(rise.size()) - 1, to); ++i)
    if (rise[size_t(i)] > 3 && (best < 0 || rise[size_t(i)] > rise[size_t(best)]))
      best = i;
  return best;
}

struct Deviation
{
  int latencyFrames = 0, paired = 0, total = 0;
  double p50 = 0, p99 = 0; // in block periods
};

// Pairs the onsets of the two renders at the score's note-on times: the
// reference's strongest rise near each time, the live render's strongest
// rise within 24 ms of it after the device latency (the lag at which the two
// strengths agree best).
Deviation compare(const std::vector<double>& live, const std::vector<double>& reference,
                  const std::vector<double>& noteOnFrames)
{
  Deviation d;
  double bestScore = -1;
  for (int lag = 0; lag < 300; ++lag)
  {
    double score = 0;
    for (size_t i = 0; i < reference.size() && i + size_t(lag) < live.size(); ++i)
      score += reference[i] * live[i + size_t(lag)];
    if (score > bestScore)
    {
      bestScore = score;
      d.latencyFrames = lag;
    }
  }
  std::vector<double> deviations;
  for (double due : noteOnFrames)
  {
    const int r = strongest(reference, int(due) - 2, int(due) + 8);
    if (r < 0)
      continue;
    ++d.total;
    const int l = strongest(live, r + d.latencyFrames - 12, r + d.latencyFrames + 12);
    if (l >= 0)
      deviations.push_back(std::abs(l - r - d.latencyFrames) * double(frame) / block);
  }
  d.paired = int(deviations.size());
  d.p50 = bench::median(deviations);
  std::sort(deviations.begin(), deviations.end());
  if (!deviations.empty())
    d.p99 = deviations[std::min(deviations.size() - 1, size_t(double(deviations.size()) * 0.99))];
  return d;
}
} // namespace

int main(int argc, char** argv)
{
  // The manager starts every score at 88, so at this tempo no change of
  // tempo follows the first note.
  double tempo = 88;
  juce::File soundfont("/usr/share/sounds/sf2/TimGM6mb.sf2");
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (std::strcmp(argv[i], "--tempo") == 0)
      tempo = std::max(20.0, std::atof(argv[i + 1]));
    else if (std::strcmp(argv[i], "--soundfont") == 0)
      soundfont = juce::File(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1]));
  }
  const juce::ScopedJuceInitialiser_GUI framework;
  std::unique_ptr<menc::ExampleScoreArchive> archive = menc::openExampleScoreArchive();
  std::unique_ptr<menc::Music> music =
      archive != nullptr ? menc::loadLibraryScore(*archive, prim::String("tulm/217.mgf")) : nullptr;
  if (music == nullptr || !soundfont.existsAsFile())
  {
    std::printf("Error: needs the example score tulm/217 and the soundfont %s\n",
                soundfont.getFullPathName().toRawUTF8());
    return 1;
  }
  double length = 0;
  const juce::MidiMessageSequence sequence = sequenceOf(*music, length);
  const juce::TemporaryFile folderName;
  const juce::File folder = folderName.getFile();
  folder.createDirectory();
  const juce::File reference = folder.getChildFile("reference.wav");
  const juce::File peerOut = folder.getChildFile("peer.wav");
  const juce::File midi = folder.getChildFile("score.mid");
  const juce::File live = folder.getChildFile("live.wav");
  if (!writeMidiFile(sequence, tempo, midi))
  {
    std::printf("Error: cannot write %s\n", midi.getFullPathName().toRawUTF8());
    return 1;
  }

  std::printf("tulm/217: %.1f beats at %g (%.1f s), soundfont %s\n", length, tempo, length * 60 / tempo,
              soundfont.getFileName().toRawUTF8());
  std::fflush(stdout);
  bool ok = true;
  const double ours = bench::medianOf(3, [&] { ok = renderOffline(sequence, length, tempo, soundfont, reference) && ok; });
  bool peerOk = true;
  const double theirs = bench::medianOf(3, [&] { peerOk = runPeer(soundfont, midi, peerOut) && peerOk; });
  if (!ok || !peerOk)
  {
    std::printf("Error: the %s render failed\n", ok ? "fluidsynth" : "offline");
    folder.deleteRecursively();
    return 1;
  }
  std::printf("offline render: instrument %.3f s, fluidsynth file renderer %.3f s, ratio %.2f (target at most 1.5)\n",
              ours, theirs, ours / theirs);
  std::fflush(stdout);

  if (!renderLive(*music, tempo, soundfont, live))
  {
    std::printf("Error: the live render failed\n");
    folder.deleteRecursively();
    return 1;
  }
  std::vector<double> noteOnFrames;
  for (const auto* event : sequence)
    if (event->message.isNoteOn() &&
        (noteOnFrames.empty() || event->message.getTimeStamp() * 60 / tempo * rate / frame > noteOnFrames.back()))
      noteOnFrames.push_back(event->message.getTimeStamp() * 60 / tempo * rate / frame);
  const Deviation d = compare(onsetStrength(readWav(live)), onsetStrength(readWav(reference)), noteOnFrames);
  std::printf("live render: offset %d ms, %d of %d onsets paired, deviation from the offline render in block "
              "periods (%.1f ms): p50 %.3f p99 %.3f (target p99 below 0.5)\n",
              d.latencyFrames * frame * 1000 / int(rate), d.paired, d.total, block * 1000.0 / rate, d.p50, d.p99);
  folder.deleteRecursively();
  return 0;
}
