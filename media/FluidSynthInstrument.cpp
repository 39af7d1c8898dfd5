/*
 * Renders MIDI into stereo audio through FluidSynth and offers that instrument as a plug-in. The
 * format creates an instance by loading the soundfont into a Synth, which owns FluidSynth's
 * settings and synthesiser. processBlock first carries parameter changes over, then alternates
 * between rendering frames and applying messages, so that a message takes effect at its own
 * sample. prepareToPlay swaps in a new Synth when the device rate differs, and appliedGain and
 * appliedReverb record what the current one has been given.
 */
#include "media/FluidSynthInstrument.h"

#include <fluidsynth.h>

#include <atomic>
#include <mutex>

namespace
{
// FluidSynth reports through one process-wide log function: errors are
// collected while a soundfont loads, so the load failure can be shown, and
// nothing else is printed.
std::mutex logMutex;
juce::String* collectedErrors = nullptr;

// FluidSynth numbers its levels from the gravest up, so panics and errors pass while warnings,
// information and debug text are dropped. During a soundfont load this runs with logMutex already
// held, so taking that mutex here would deadlock.
void logToCollector(int level, const char* message, void*)
{
  if (level > FLUID_ERR || message == nullptr || collectedErrors == nullptr)
    return;
  if (collectedErrors->isNotEmpty())
    *collectedErrors << "; ";
  *collectedErrors << juce::String::fromUTF8(message);
}

void installLog()
{
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, logToCollector, nullptr);
  });
}
} // namespace

juce::File findGeneralMidiSoundfont()
{
  for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (juce::File(path).existsAsFile())
      return juce::File(path);
  return {};
}

struct FluidSynthInstrument::Synth
{
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  double sampleRate = 0;

  // The synthesiser goes before the settings it was made from. The null tests cover a load that
  // failed part-way.
  ~Synth()
  {
    if (synth != nullptr)
      delete_fluid_synth(synth);
    if (settings != nullptr)
      delete_fluid_settings(settings);
  }

  // Loads the soundfont into a synthesiser at the rate; false with the
  // reason.
  bool load(const juce::File& soundfont, double rate, juce::String& error)
  {
    installLog();
    if (!soundfont.existsAsFile())
    {
      error = "no General MIDI soundfont found";
      return false;
    }
    settings = new_fluid_settings();
    if (settings == nullptr)
    {
      error = "FluidSynth could not be set up";
      return false;
    }
    // A rate of zero or less becomes 48000; prepareToPlay replaces the synthesiser if the device
    // then runs at, say, 44100.
    sampleRate = rate > 0 ? rate : 48000;
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    // With this setting FluidSynth guards its public calls with a lock of its own, so calls from
    // different threads do not overlap inside it.
    fluid_settings_setint(settings, "synth.threadsafe-api", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    synth = new_fluid_synth(settings);
    if (synth == nullptr)
    {
      error = "FluidSynth could not be set up";
      return false;
    }
    juce::String errors;
    int id;
    {
      // The lock spans setting, using and clearing the pointer, so two loads at once cannot mix
      // their messages, and the pointer does not outlive the local string.
      const std::lock_guard<std::mutex> held(logMutex);
      collectedErrors = &errors;
      id = fluid_synth_sfload(synth, soundfont.getFullPathName().toRawUTF8(), 1);
      collectedErrors = nullptr;
    }
    if (id == FLUID_FAILED)
    {
      error = "FluidSynth could not load the soundfont " + soundfont.getFullPathName();
      if (errors.isNotEmpty())
        error << ": " << errors;
      return false;
    }
    return true;
  }
};

// A plain parameter of the settings window: the gain (0 to 1, FluidSynth's
// gain) and reverb on or off.
class FluidSynthInstrument::Parameter : public juce::AudioPluginInstance::HostedParameter
{
public:
  Parameter(juce::String id, juce::String name, float initial, bool boolean)
      : id(std::move(id)), name(std::move(name)), initial(initial), boolean(boolean), value(initial)
  {
  }
  float getValue() const override { return value.load(); }
  // The clamp keeps the value within 0 to 1 whatever the host sends; the atomic lets an editor
  // write while the audio thread reads.
  void setValue(float newValue) override { value = juce::jlimit(0.0f, 1.0f, newValue); }
  float getDefaultValue() const override { return initial; }
  juce::String getName(int maximumLength) const override { return name.substring(0, maximumLength); }
  juce::String getLabel() const override { return {}; }
  juce::String getText(float v, int) const override
  {
    return boolean ? juce::String(v >= 0.5f ? "On" : "Off") : juce::String(v, 2);
  }
  float getValueForText(const juce::String& text) const override
  {
    return boolean ? (text == "On" ? 1.0f : 0.0f) : juce::jlimit(0.0f, 1.0f, text.getFloatValue());
  }
  bool isBoolean() const override { return boolean; }
  int getNumSteps() const override { return boolean ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps(); }
  juce::String getParameterID() const override { return id; }

private:
  const juce::String id, name;
  const float initial;
  const bool boolean;
  std::atomic<float> value;
};

std::unique_ptr<FluidSynthInstrument> FluidSynthInstrument::create(const juce::File& soundfont, double sampleRate,
                                                                   juce::String& error)
{
  auto synth = std::make_unique<Synth>();
  if (!synth->load(soundfont, sampleRate, error))
    return nullptr;
  return std::unique_ptr<FluidSynthInstrument>(new FluidSynthInstrument(soundfont, std::move(synth)));
}

FluidSynthInstrument::FluidSynthInstrument(const juce::File& soundfont, std::unique_ptr<Synth> made)
    : juce::AudioPluginInstance(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      soundfont(soundfont), synth(std::move(made))
{
  auto g = std::make_unique<Parameter>("gain", "Gain", 0.5f, false);
  auto r = std::make_unique<Parameter>("reverb", "Reverb", 1.0f, true);
  // The raw pointers are taken before the moves. From addHostedParameter on the processor owns the
  // parameters and keeps them for its own lifetime, so the pointers stay valid.
  gain = g.get();
  reverb = r.get();
  addHostedParameter(std::move(g));
  addHostedParameter(std::move(r));
  applySettings();
}

FluidSynthInstrument::~FluidSynthInstrument() = default;

juce::PluginDescription FluidSynthInstrument::describe(const juce::File& soundfont)
{
  juce::PluginDescription d;
  d.name = "General MIDI Synthesizer";
  d.descriptiveName = "General MIDI synthesizer (FluidSynth, " + soundfont.getFileName() + ")";
  // The format manager finds the format by this name and the identifier below, so both must match
  // what GeneralMidiFormat answers.
  d.pluginFormatName = "AudioUnit";
  d.category = "Synth";
  d.manufacturerName = "Sonavert";
  d.version = "1.0";
  d.fileOrIdentifier = GeneralMidiFormat::identifier;
  d.uniqueId = d.deprecatedUid = 0x736e7667; // "snvg"
  d.isInstrument = true;
  d.numInputChannels = 0;
  d.numOutputChannels = 2;
  return d;
}

void FluidSynthInstrument::fillInPluginDescription(juce::PluginDescription& description) const
{
  description = describe(soundfont);
}

const juce::String FluidSynthInstrument::getName() const
{
  return describe(soundfont).name;
}

void FluidSynthInstrument::prepareToPlay(double sampleRate, int)
{
  if (sampleRate <= 0 || sampleRate == synth->sampleRate)
    return;
  // FluidSynth takes its rate when it is made: a device at another rate
  // gets a synthesiser of its own.
  auto replacement = std::make_unique<Synth>();
  juce::String error;
  // The new synthesiser is loaded in full before the swap; if that fails the current one stays, so
  // synth is never null.
  if (replacement->load(soundfont, sampleRate, error))
  {
    synth = std::move(replacement);
    // The replacement starts with FluidSynth's defaults. Minus one matches no real gain or reverb
    // value, so applySettings sends both again.
    appliedGain = -1;
    appliedReverb = -1;
    applySettings();
  }
}

void FluidSynthInstrument::releaseResources()
{
  // Until the device runs again no block takes the messages sent meanwhile,
  // and the device's start drops those still waiting: the note-offs of the
  // notes sounding now are lost. The synthesiser, kept when the next device
  // runs at the same rate, would then hold those notes for good; they end
  // here instead.
  fluid_synth_all_notes_off(synth->synth, -1);
}

void FluidSynthInstrument::applySettings()
{
  const float g = gain->getValue();
  if (g != appliedGain)
  {
    fluid_synth_set_gain(synth->synth, g);
    appliedGain = g;
  }
  const int r = reverb->getValue() >= 0.5f ? 1 : 0;
  if (r != appliedReverb)
  {
    fluid_synth_reverb_on(synth->synth, -1, r);
    appliedReverb = r;
  }
}

void FluidSynthInstrument::apply(const juce::MidiMessage& m)
{
  fluid_synth_t* s = synth->synth;
  // JUCE counts channels from 1 to 16, FluidSynth from 0 to 15. A message without a channel gives
  // -1 here but matches none of the branches below.
  const int channel = m.getChannel() - 1;
  // isNoteOn is false for velocity 0, and isNoteOff(true) then takes such a message as a note-off.
  if (m.isNoteOn())
    fluid_synth_noteon(s, channel, m.getNoteNumber(), m.getVelocity());
  else if (m.isNoteOff(true))
    fluid_synth_noteoff(s, channel, m.getNoteNumber());
  else if (m.isController())
    fluid_synth_cc(s, channel, m.getControllerNumber(), m.getControllerValue());
  else if (m.isProgramChange())
    fluid_synth_program_change(s, channel, m.getProgramChangeNumber());
  else if (m.isPitchWheel())
    fluid_synth_pitch_bend(s, channel, m.getPitchWheelValue());
  else if (m.isChannelPressure())
    fluid_synth_channel_pressure(s, channel, m.getChannelPressureValue());
  else if (m.isAftertouch())
    fluid_synth_key_pressure(s, channel, m.getNoteNumber(), m.getAfterTouchValue());
}

void FluidSynthInstrument::render(juce::AudioBuffer<float>& buffer, int start, int count)
{
  // Two messages at the same position, or one at the block's start, leave nothing to render before
  // the later message.
  if (count <= 0)
    return;
  float* left = buffer.getWritePointer(0, start);
  float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1, start) : left;
  fluid_synth_write_float(synth->synth, count, left, 0, 1, right, 0, 1);
}

void FluidSynthInstrument::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
  applySettings();
  const int frames = buffer.getNumSamples();
  // FluidSynth fills two channels; further ones would keep what the buffer held before.
  for (int c = 2; c < buffer.getNumChannels(); ++c)
    buffer.clear(c, 0, frames);
  if (buffer.getNumChannels() == 0)
    return;
  int done = 0;
  for (const juce::MidiMessageMetadata event : midi)
  {
    // In a block of 512 frames with messages at 100 and 300, frames 0 to 99 are rendered, then 100
    // to 299, each run before its message is applied, and 300 to 511 follow after the loop. A
    // position past the end is clamped to 512, so its message still reaches the synthesiser in
    // this block.
    const int at = juce::jlimit(0, frames, event.samplePosition);
    render(buffer, done, at - done);
    done = juce::jmax(done, at);
    apply(event.getMessage());
  }
  render(buffer, done, frames - done);
}

juce::AudioProcessorEditor* FluidSynthInstrument::createEditor()
{
  // The caller owns the editor. Its controls set the two parameters, which the next processBlock
  // carries to FluidSynth.
  return new juce::GenericAudioProcessorEditor(*this);
}

void GeneralMidiFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                            const juce::String& file)
{
  if (file == identifier)
    results.add(new juce::PluginDescription(FluidSynthInstrument::describe(soundfont)));
}

juce::String GeneralMidiFormat::getNameOfPluginFromIdentifier(const juce::String& file)
{
  return file == identifier ? FluidSynthInstrument::describe(soundfont).name : file;
}

bool GeneralMidiFormat::doesPluginStillExist(const juce::PluginDescription& description)
{
  return description.fileOrIdentifier == identifier && soundfont.existsAsFile();
}

void GeneralMidiFormat::createPluginInstance(const juce::PluginDescription& description, double sampleRate, int,
                                             PluginCreationCallback callback)
{
  if (description.fileOrIdentifier != identifier)
  {
    callback(nullptr, "no plug-in " + description.fileOrIdentifier);
    return;
  }
  juce::String error;
  std::unique_ptr<FluidSynthInstrument> instrument = FluidSynthInstrument::create(soundfont, sampleRate, error);
  // The callback runs before this method returns, with either an instrument and an empty error or
  // null and the reason.
  callback(std::move(instrument), error);
}
