#pragma once
// The General MIDI instrument the manager hosts: a plug-in instance over
// FluidSynth with a General MIDI soundfont, MIDI in and two audio outputs.
// It is offered under the one identifier the manager asks for by a small
// plug-in format named "AudioUnit", added after the framework's default
// formats.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The soundfont the instrument plays: the first of the system's General MIDI
// soundfonts that exists (the fuller FluidR3 set when it is installed, else
// the small TimGM6mb set); an empty file when there is none.
juce::File findGeneralMidiSoundfont();

class FluidSynthInstrument : public juce::AudioPluginInstance
{
public:
  // Null with the reason when the soundfont does not load.
  static std::unique_ptr<FluidSynthInstrument> create(const juce::File& soundfont, double sampleRate,
                                                      juce::String& error);
  ~FluidSynthInstrument() override;

  static juce::PluginDescription describe(const juce::File& soundfont);

  // juce::AudioPluginInstance
  void fillInPluginDescription(juce::PluginDescription& description) const override;
  const juce::String getName() const override;
  void prepareToPlay(double sampleRate, int maximumBlockSize) override;
  // The device has stopped: see the definition.
  void releaseResources() override;
  void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
  using juce::AudioPluginInstance::processBlock;
  double getTailLengthSeconds() const override { return 2.0; }
  bool acceptsMidi() const override { return true; }
  bool producesMidi() const override { return false; }
  bool hasEditor() const override { return true; }
  juce::AudioProcessorEditor* createEditor() override;
  int getNumPrograms() override { return 1; }
  int getCurrentProgram() override { return 0; }
  void setCurrentProgram(int) override {}
  const juce::String getProgramName(int) override { return "General MIDI"; }
  void changeProgramName(int, const juce::String&) override {}
  void getStateInformation(juce::MemoryBlock&) override {}
  void setStateInformation(const void*, int) override {}

private:
  struct Synth;
  FluidSynthInstrument(const juce::File& soundfont, std::unique_ptr<Synth> synth);
  void apply(const juce::MidiMessage& message);
  void render(juce::AudioBuffer<float>& buffer, int start, int count);
  void applySettings();

  const juce::File soundfont;
  std::unique_ptr<Synth> synth;
  class Parameter;
  Parameter* gain;
  Parameter* reverb;
  float appliedGain = -1;
  int appliedReverb = -1;
};

// The plug-in format named "AudioUnit" that knows the General MIDI
// instrument's one identifier.
class GeneralMidiFormat : public juce::AudioPluginFormat
{
public:
  static constexpr const char* identifier = "AudioUnit:Synths/aumu,dls ,appl";

  explicit GeneralMidiFormat(juce::File soundfont) : soundfont(std::move(soundfont)) {}

  juce::String getName() const override { return "AudioUnit"; }
  void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results, const juce::String& file) override;
  bool fileMightContainThisPluginType(const juce::String& file) override { return file == identifier; }
  juce::String getNameOfPluginFromIdentifier(const juce::String& file) override;
  bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
  bool doesPluginStillExist(const juce::PluginDescription& description) override;
  bool canScanForPlugins() const override { return true; }
  bool isTrivialToScan() const override { return true; }
  juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {identifier}; }
  juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
  void createPluginInstance(const juce::PluginDescription& description, double sampleRate, int blockSize,
                            PluginCreationCallback callback) override;
  bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }

  const juce::File soundfont;
};
