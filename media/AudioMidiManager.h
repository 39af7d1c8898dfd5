#pragma once
// The application-wide audio and MIDI service: it opens the audio device,
// hosts the General MIDI instrument in a processing graph, turns a score
// into MIDI events and has the playback thread hand them out in time, and
// routes every outgoing message to the chosen MIDI output or into the
// instrument.
#include "media/MidiPlaybackThread.h"
#include "media/MidiSequence.h"
#include "services/Globals.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>

namespace graph
{
class Node;
}

class AudioMidiManager : public MidiPlaybackThread::MidiMessageSource,
                         public MidiPlaybackThread::MidiMessageDestination,
                         public AudioMidiService,
                         private juce::ChangeListener
{
public:
  // What tests and snvtool may change; the program uses the defaults.
  struct Setup
  {
    // The instrument's soundfont; the system's General MIDI soundfont when
    // empty.
    juce::File soundfont;
    // Called before the device is opened, to add device types; the
    // framework's own types are then not made.
    std::function<void(juce::AudioDeviceManager&)> addDeviceTypes;
    // Takes the place of the default MIDI output (not owned).
    MidiPlaybackThread::MidiMessageDestination* midiRecorder = nullptr;
    // Stands in for the device manager's default MIDI output: asked for the
    // output (not owned; null for none) at start and whenever the device
    // manager announces a change, as the default output is.
    std::function<MidiPlaybackThread::MidiMessageDestination*()> midiOutput;
  };

  explicit AudioMidiManager(Globals& globals);
  AudioMidiManager(Globals& globals, const Setup& setup);
  ~AudioMidiManager() override;

  // Playback (message thread, under the application lock).
  void play(menc::Music* music) override;
  void resume(menc::Music* music) override;
  void pause() override;
  void rewind() override;
  bool isPlayingSource(const menc::Music* music) const override;
  bool isAtEnd() const override;
  bool isPlaying() const override;
  void setTempo(double beatsPerMinute) override;
  double getTempo() const override { return tempo; }
  void setLevel(double newLevel) override;
  double getLevel() const override { return level.load(); }
  bool canSound() const override;
  // The instant index of the nearest position marker at or before the event;
  // -1 outside the sequence or without one.
  int getInstantOfEvent(int eventIndex) const;

  // The playback thread's source and destination.
  void getMessages(MidiPlaybackThread::MidiMessageQueue& queue, MidiPlaybackThread::Position& position) override;
  void sendMessage(const juce::MidiMessage& message) override;

  void sendNoteOn(int key, double velocity, int channel);
  void sendNoteOff(int key, int channel);
  // Two short chords; blocks for 250 ms.
  void playTest();
  void playTestChords() override { playTest(); }
  juce::MidiOutput* getMidiOutput();

  void showAudioSettings() override;
  // What the Audio Settings window shows: the device selector, 500 x 450.
  std::unique_ptr<juce::Component> makeAudioSettings();
  void showSynthesizerSettings() override;
  juce::AudioDeviceManager* getDeviceManager() override { return &deviceManager; }

  static void buildSequence(juce::MidiMessageSequence& sequence, graph::Node*& walk, double& beat)
  {
    buildMidiSequence(sequence, walk, beat);
  }
  static juce::String describeMessage(const juce::MidiMessage& message) { return describeMidiMessage(message); }
  static void printSequence(const juce::MidiMessageSequence& sequence) { printMidiSequence(sequence); }
  juce::String listPluginFormats();

  // Whether the instrument is in the graph and connected.
  bool hasSynthesizer() const { return synthesizerConnected; }
  // The playback thread's position in beats.
  double getThreadPosition() const { return thread->getPosition(); }
  int getEventCount() const;

private:
  bool createSynthesizer(const juce::File& soundfont);
  void start();
  // Takes the chosen MIDI output again: see outputLock.
  void changeListenerCallback(juce::ChangeBroadcaster*) override;
  // Swaps in a sequence built aside, with its event index and the thread's
  // end, while the thread is paused and no hand-over runs.
  void install(menc::Music* music, juce::MidiMessageSequence& built, double length, int index, double atBeat);

  // Tells the routing whether the device runs the graph, so that messages
  // are not collected for a device that never takes them.
  struct DeviceWatch : juce::AudioIODeviceCallback
  {
    std::atomic<bool> running{false};
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int outputCount, int frames,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
      for (int c = 0; c < outputCount; ++c)
        if (outputs[c] != nullptr)
          juce::FloatVectorOperations::clear(outputs[c], frames);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { running = true; }
    void audioDeviceStopped() override { running = false; }
  };

  Globals& globals;
  juce::AudioProcessorGraph graph;
  juce::AudioProcessorPlayer player{false};
  static constexpr int ticksPerBeat = 100;
  std::unique_ptr<MidiPlaybackThread> thread;
  menc::Music* music = nullptr;
  graph::Node* walk = nullptr;
  // Guards the sequence and the event index between the hand-over on the
  // playback thread and their replacement on the message thread.
  juce::CriticalSection sequenceLock;
  juce::MidiMessageSequence sequence;
  int eventIndex = 0;
  bool playing = false;
  double beat = 0;
  double tempo = 88;
  std::atomic<double> level{1.0};
  juce::AudioPluginFormatManager formatManager;
  MidiPlaybackThread::MidiMessageDestination* midiRecorder = nullptr;
  std::function<MidiPlaybackThread::MidiMessageDestination*()> midiOutputStandIn;

  // A MIDI output port as a destination.
  struct PortDestination : MidiPlaybackThread::MidiMessageDestination
  {
    explicit PortDestination(juce::MidiOutput& port) : port(port) {}
    void sendMessage(const juce::MidiMessage& message) override { port.sendMessageNow(message); }
    juce::MidiOutput& port;
  };
  // The device manager deletes the MIDI output it replaces right after it
  // has told its listeners of the change: the routing sends only to the
  // output taken at the last change, under this lock, which the change
  // takes too. Once the change has been heard, no message is on its way to
  // the old output and none follows.
  juce::CriticalSection outputLock;
  MidiPlaybackThread::MidiMessageDestination* midiOutput = nullptr;
  std::unique_ptr<PortDestination> port;
  DeviceWatch deviceWatch;
  bool synthesizerConnected = false;

public:
  juce::AudioDeviceManager deviceManager;
};
