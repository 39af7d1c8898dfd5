#include "media/AudioMidiManager.h"

#include "media/FluidSynthInstrument.h"
#include "services/MessageBoxes.h"
#include "services/TaskWindow.h"
#include "score/Music.h"

#include <cmath>
#include <cstdio>

namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using NodeAndChannel = juce::AudioProcessorGraph::NodeAndChannel;

void writeOut(const juce::String& text)
{
  std::fputs(text.toRawUTF8(), stdout);
  std::fflush(stdout);
}

double clockSeconds()
{
  return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

// Ends every note sounding on any channel: what a pause sends, what a
// sequence replaced while it played owes the notes it had started, and what
// a MIDI output let go owes the notes struck on it.
void silenceEveryChannel(MidiPlaybackThread::MidiMessageDestination& destination)
{
  for (int channel = 1; channel <= 16; ++channel)
    destination.sendMessage(juce::MidiMessage::allNotesOff(channel));
}
} // namespace

AudioMidiManager::AudioMidiManager(Globals& globals) : AudioMidiManager(globals, Setup())
{
}

AudioMidiManager::AudioMidiManager(Globals& globals, const Setup& setup)
    : globals(globals), midiRecorder(setup.midiRecorder), midiOutputStandIn(setup.midiOutput)
{
  thread = std::make_unique<MidiPlaybackThread>(this, this, ticksPerBeat, 60);
  // Device types added before the first initialisation are the only ones.
  if (setup.addDeviceTypes)
    setup.addDeviceTypes(deviceManager);
  deviceManager.initialise(2, 2, nullptr, true, {}, nullptr);
  deviceManager.addAudioCallback(&deviceWatch);
  changeListenerCallback(&deviceManager);
  deviceManager.addChangeListener(this);
  thread->startThread();
  synthesizerConnected = createSynthesizer(setup.soundfont == juce::File() ? findGeneralMidiSoundfont()
                                                                           : setup.soundfont);
}

AudioMidiManager::~AudioMidiManager()
{
  // Waits for the playback loop to end instead of killing it after a
  // limit: see ~MidiPlaybackThread.
  thread->stopThread(-1);
  deviceManager.removeChangeListener(this);
  deviceManager.removeAudioCallback(&player);
  deviceManager.removeAudioCallback(&deviceWatch);
  player.setProcessor(nullptr);
}

bool AudioMidiManager::createSynthesizer(const juce::File& soundfont)
{
  formatManager.addDefaultFormats();
  formatManager.addFormat(new GeneralMidiFormat(soundfont));
  juce::PluginDescription description;
  description.pluginFormatName = "AudioUnit";
  description.fileOrIdentifier = GeneralMidiFormat::identifier;
  juce::String error;
  std::unique_ptr<juce::AudioPluginInstance> instance =
      formatManager.createPluginInstance(description, graph.getSampleRate(), graph.getBlockSize(), error);
  if (instance == nullptr)
  {
    // Shown once start-up is over, so a missing instrument never holds it up.
    juce::MessageManager::callAsync([error] { showWarningMessage("Couldn't create Internal Synth", error, nullptr); });
    return false;
  }
  deviceManager.addAudioCallback(&player);
  player.setProcessor(&graph);
  // Without an open device the player has not given the graph its channels,
  // and a graph's buses start disabled: its output node would have no
  // channel to connect, and the instrument would stay out of the graph for
  // the whole run even after a device is chosen. No device thread runs the
  // graph then.
  if (graph.getTotalNumOutputChannels() < 2)
    graph.setPlayConfigDetails(0, 2, graph.getSampleRate() > 0 ? graph.getSampleRate() : 48000.0,
                               graph.getBlockSize() > 0 ? graph.getBlockSize() : 512);
  auto input = graph.addNode(std::make_unique<IOProcessor>(IOProcessor::midiInputNode));
  auto synthesizer = graph.addNode(std::move(instance));
  auto output = graph.addNode(std::make_unique<IOProcessor>(IOProcessor::audioOutputNode));
  bool connected = false;
  if (input == nullptr || synthesizer == nullptr || output == nullptr)
    writeOut("Couldn't create nodes for synthGraph.");
  else
  {
    const juce::AudioProcessorGraph::Connection connections[] = {
        {{input->nodeID, juce::AudioProcessorGraph::midiChannelIndex},
         {synthesizer->nodeID, juce::AudioProcessorGraph::midiChannelIndex}},
        {{synthesizer->nodeID, 0}, {output->nodeID, 0}},
        {{synthesizer->nodeID, 1}, {output->nodeID, 1}}};
    bool possible = true;
    for (const auto& c : connections)
      possible = possible && graph.canConnect(c);
    if (!possible)
      writeOut("Couldn't connect nodes in synthGraph.\n");
    else
    {
      for (const auto& c : connections)
        graph.addConnection(c);
      connected = true;
    }
  }
  if (!connected)
  {
    deviceManager.removeAudioCallback(&player);
    player.setProcessor(nullptr);
    graph.clear();
  }
  return connected;
}

int AudioMidiManager::getEventCount() const
{
  const juce::ScopedLock held(sequenceLock);
  return sequence.getNumEvents();
}

void AudioMidiManager::install(menc::Music* newMusic, juce::MidiMessageSequence& built, double length, int index,
                               double atBeat)
{
  const bool wasPlaying = !thread->isPaused();
  thread->setPaused(true);
  // The note-offs of the notes sounding now go with the sequence replaced:
  // played over by another score, they would sound on for good.
  if (wasPlaying)
    silenceEveryChannel(*this);
  const juce::ScopedLock held(sequenceLock);
  music = newMusic;
  walk = nullptr;
  sequence.swapWith(built);
  eventIndex = index;
  // A note may sound past the last instant's end (a fermata on a note held
  // from before it): the thread ends at its end beat whatever is left, so an
  // end short of that note-off left the note sounding and the player never
  // at its end.
  thread->setEnd(sequence.getNumEvents(), juce::jmax(length, sequence.getEndTime()) + 0.01);
  thread->setPosition(index, atBeat);
}

void AudioMidiManager::play(menc::Music* newMusic)
{
  const juce::ScopedLock application(globals.lock);
  juce::MidiMessageSequence built;
  graph::Node* from = newMusic != nullptr ? newMusic->getTop() : nullptr;
  double length = 0;
  buildSequence(built, from, length);
  install(newMusic, built, length, 0, 0);
  beat = 0;
  setTempo(88);
  setLevel(1.0);
  start();
}

void AudioMidiManager::resume(menc::Music* newMusic)
{
  const juce::ScopedLock application(globals.lock);
  int index;
  {
    const juce::ScopedLock held(sequenceLock);
    index = eventIndex;
  }
  const double at = thread->getPosition();
  juce::MidiMessageSequence built;
  graph::Node* from = newMusic != nullptr ? newMusic->getTop() : nullptr;
  double length = 0;
  buildSequence(built, from, length);
  // An edit while paused changes the events before the position too (a
  // rest written as a note adds two): the old index then pointed into other
  // music, and the notes where playback went on were skipped or played
  // twice. The thread has handed out every event due by its last tick, one
  // tick before its position; the rebuilt sequence goes on after those.
  // From an idle or finished player the index leads to the end, where start
  // goes back to the beginning as before.
  if (index < getEventCount() && at > 0)
  {
    const double handedUpTo = std::round((at - 1.0 / ticksPerBeat) * 1e9) / 1e9;
    index = 0;
    while (index < built.getNumEvents() && built.getEventPointer(index)->message.getTimeStamp() <= handedUpTo)
      ++index;
  }
  install(newMusic, built, length, index, at);
  start();
}

void AudioMidiManager::start()
{
  {
    const juce::ScopedLock held(sequenceLock);
    if (eventIndex >= sequence.getNumEvents())
    {
      eventIndex = 0;
      thread->setPosition(0, 0);
      thread->sendAllNotesOff();
    }
  }
  thread->setPaused(false);
  beat = thread->getPosition();
  playing = true;
}

void AudioMidiManager::pause()
{
  thread->setPaused(true);
  playing = false;
  silenceEveryChannel(*this);
}

void AudioMidiManager::rewind()
{
  pause();
  {
    const juce::ScopedLock held(sequenceLock);
    sequence.clear();
    beat = 0;
    eventIndex = 0;
    thread->setPosition(-1, 0);
    thread->setEnd(0, 0);
  }
  music = nullptr;
  walk = nullptr;
}

bool AudioMidiManager::isPlayingSource(const menc::Music* candidate) const
{
  return candidate != nullptr && candidate == music;
}

bool AudioMidiManager::isAtEnd() const
{
  const juce::ScopedLock held(sequenceLock);
  return eventIndex >= sequence.getNumEvents();
}

bool AudioMidiManager::isPlaying() const
{
  return !thread->isPaused();
}

void AudioMidiManager::setTempo(double beatsPerMinute)
{
  tempo = beatsPerMinute;
  thread->setTempo(beatsPerMinute);
}

void AudioMidiManager::setLevel(double newLevel)
{
  level = newLevel;
}

int AudioMidiManager::getInstantOfEvent(int index) const
{
  const juce::ScopedLock held(sequenceLock);
  if (index < 0 || index >= sequence.getNumEvents())
    return -1;
  for (int i = index; i >= 0; --i)
  {
    const juce::MidiMessage& m = sequence.getEventPointer(i)->message;
    if (m.isSongPositionPointer())
      return m.getSongPositionPointerMidiBeat();
  }
  return -1;
}

void AudioMidiManager::getMessages(MidiPlaybackThread::MidiMessageQueue& queue,
                                   MidiPlaybackThread::Position& position)
{
  const juce::ScopedLock held(sequenceLock);
  handOutDueEvents(sequence, queue, position, level.load());
  eventIndex = position.nextEvent;
}

bool AudioMidiManager::canSound() const
{
  if (midiRecorder != nullptr)
    return true;
  {
    const juce::ScopedLock held(outputLock);
    if (midiOutput != nullptr)
      return true;
  }
  return synthesizerConnected && deviceWatch.running.load();
}

void AudioMidiManager::sendMessage(const juce::MidiMessage& message)
{
  if (midiRecorder != nullptr)
  {
    midiRecorder->sendMessage(message);
    return;
  }
  {
    const juce::ScopedLock held(outputLock);
    if (midiOutput != nullptr)
    {
      midiOutput->sendMessage(message);
      return;
    }
  }
  if (!synthesizerConnected || !deviceWatch.running.load())
    return;
  // The collector places messages by the high-resolution clock in seconds;
  // stamped now, each lands at its offset in the next block.
  juce::MidiMessage stamped(message);
  stamped.setTimeStamp(clockSeconds());
  player.getMidiMessageCollector().addMessageToQueue(stamped);
}

void AudioMidiManager::sendNoteOn(int key, double velocity, int channel)
{
  sendMessage(juce::MidiMessage::noteOn(juce::jlimit(1, 16, channel), juce::jlimit(0, 127, key), float(velocity)));
}

void AudioMidiManager::sendNoteOff(int key, int channel)
{
  sendMessage(juce::MidiMessage::noteOff(juce::jlimit(1, 16, channel), juce::jlimit(0, 127, key), juce::uint8(0)));
}

void AudioMidiManager::playTest()
{
  juce::Random& random = juce::Random::getSystemRandom();
  const int base = 43 + random.nextInt(13);
  const juce::uint32 t = juce::Time::getMillisecondCounter();
  const int first[] = {base + 7, base + 14, base + 19, base + 23};
  for (int key : first)
    sendNoteOn(key, 0.8, 1);
  juce::Time::waitForMillisecondCounter(t + 100);
  for (int key : first)
    sendNoteOff(key, 1);
  juce::Time::waitForMillisecondCounter(t + 150);
  const int third = random.nextBool() ? 4 : 3;
  const int second[] = {base, base + 12 + third, base + 19, base + 24};
  for (int key : second)
    sendNoteOn(key, 0.8, 1);
  juce::Time::waitForMillisecondCounter(t + 250);
  for (int key : second)
    sendNoteOff(key, 1);
}

void AudioMidiManager::changeListenerCallback(juce::ChangeBroadcaster*)
{
  const juce::ScopedLock held(outputLock);
  // The old port stays until the new one is in place: the notes sounding on
  // it are ended there first.
  std::unique_ptr<PortDestination> previousPort;
  MidiPlaybackThread::MidiMessageDestination* chosen = nullptr;
  if (midiOutputStandIn)
    chosen = midiOutputStandIn();
  else
  {
    juce::MidiOutput* output = deviceManager.getDefaultMidiOutput();
    if (port == nullptr || &port->port != output)
    {
      previousPort = std::move(port);
      if (output != nullptr)
        port = std::make_unique<PortDestination>(*output);
    }
    chosen = port.get();
  }
  if (chosen == midiOutput)
    return;
  // Notes struck on the output let go have their note-offs still to come,
  // and those now go elsewhere: an instrument on that output would hold them
  // for good.
  if (midiOutput != nullptr)
    silenceEveryChannel(*midiOutput);
  midiOutput = chosen;
}

juce::MidiOutput* AudioMidiManager::getMidiOutput()
{
  return deviceManager.getDefaultMidiOutput();
}

std::unique_ptr<juce::Component> AudioMidiManager::makeAudioSettings()
{
  // The selector fits its height to its rows; the window keeps 500 x 450.
  struct Holder : juce::Component
  {
    explicit Holder(juce::AudioDeviceManager& devices) : selector(devices, 0, 256, 0, 256, true, true, true, false)
    {
      addAndMakeVisible(selector);
      setSize(500, 450);
      selector.setBounds(getLocalBounds());
    }
    juce::AudioDeviceSelectorComponent selector;
  };
  auto holder = std::make_unique<Holder>(deviceManager);
  // The MIDI output box lists "none" as a choice but selects nothing while
  // no output is chosen, and so read blank, whether outputs exist or not.
  // The box keeps this text through the refills that device changes make.
  for (juce::Component* child : holder->selector.getChildren())
    if (auto* label = dynamic_cast<juce::Label*>(child))
      if (label->getText() == TRANS("MIDI Output:"))
        if (auto* box = dynamic_cast<juce::ComboBox*>(label->getAttachedComponent()))
          box->setTextWhenNothingSelected("<< " + TRANS("none") + " >>");
  // The MIDI input list writes "no MIDI inputs" on its own background, which
  // its viewport, opaque under an opaque background colour, painted over: it
  // too read blank. A background a shade short of opaque looks the same and
  // keeps the viewport clear through every colour change.
  for (juce::Component* child : holder->selector.getChildren())
    if (auto* list = dynamic_cast<juce::ListBox*>(child))
    {
      const juce::Colour background = list->findColour(juce::ListBox::backgroundColourId);
      list->setColour(juce::ListBox::backgroundColourId,
                      background.withAlpha(juce::jmin(background.getAlpha(), juce::uint8(254))));
    }
  return holder;
}

void AudioMidiManager::showAudioSettings()
{
  std::unique_ptr<juce::Component> content = makeAudioSettings();
  TaskWindow window("Audio Settings", content.get(), false, false);
  window.runModal();
}

void AudioMidiManager::showSynthesizerSettings()
{
  if (graph.getNumNodes() == 0)
    return;
  juce::AudioProcessorGraph::Node::Ptr node = graph.getNodeForId(juce::AudioProcessorGraph::NodeID(2));
  auto* instance = node != nullptr ? dynamic_cast<juce::AudioPluginInstance*>(node->getProcessor()) : nullptr;
  if (instance == nullptr)
    return;
  juce::AudioProcessorEditor* editor = instance->createEditorIfNeeded();
  if (editor == nullptr)
    return;
  {
    TaskWindow window("DLSMusicDevice Settings", editor, false, false);
    window.runModal();
  }
  instance->editorBeingDeleted(editor);
  delete editor;
}

juce::String AudioMidiManager::listPluginFormats()
{
  juce::String text = "Audio Plugin Formats:\n";
  juce::KnownPluginList known;
  for (int i = 0; i < formatManager.getNumFormats(); ++i)
  {
    juce::AudioPluginFormat* format = formatManager.getFormat(i);
    const juce::FileSearchPath paths = format->getDefaultLocationsToSearch();
    text << format->getName() << "\n  paths:" << paths.toString();
    juce::PluginDirectoryScanner scanner(known, *format, paths, true, juce::File());
    juce::String name;
    for (;;)
    {
      const juce::String next = scanner.getNextPluginFileThatWillBeScanned();
      if (next.isNotEmpty() && juce::String("General MIDI Module|").contains(next))
      {
        if (!scanner.skipNextFile())
          break;
        continue;
      }
      if (!scanner.scanNextFile(true, name))
        break;
    }
  }
  for (int i = 0; i < known.getNumTypes(); ++i)
  {
    const juce::PluginDescription d = known.getTypes()[i];
    writeOut(juce::String(i) + ": " + d.name + " " + d.fileOrIdentifier + "\n");
  }
  writeOut(text);
  return text;
}
