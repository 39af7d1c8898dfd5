// The General MIDI instrument over FluidSynth, rendered block by block as
// the device would: a message lands at its sample position inside its block
// (not at the block's start), and a soundfont that is missing or is no
// soundfont gives the reason instead of an instrument.
#include "media/FluidSynthInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const juce::File timGM("/usr/share/sounds/sf2/TimGM6mb.sf2");
constexpr double rate = 48000;
constexpr int block = 512;

// The first sample of the rendered blocks above the threshold; -1 for none.
int firstSound(FluidSynthInstrument& instrument, int blocks, int noteBlock, int noteOffset)
{
  juce::AudioBuffer<float> buffer(2, block);
  for (int b = 0; b < blocks; ++b)
  {
    buffer.clear();
    juce::MidiBuffer midi;
    if (b == noteBlock)
      midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(110)), noteOffset);
    instrument.processBlock(buffer, midi);
    for (int i = 0; i < block; ++i)
      if (std::abs(buffer.getSample(0, i)) > 1e-4f || std::abs(buffer.getSample(1, i)) > 1e-4f)
        return b * block + i;
  }
  return -1;
}

TEST(FluidSynthInstrument, ANoteSoundsFromItsSamplePositionInsideTheBlock)
{
  ASSERT_TRUE(timGM.existsAsFile()) << "scripts/setup installs timgm6mb-soundfont";
  // FluidSynth renders in steps of 64 samples, so a note may start up to one
  // step after its position (and a few samples more for the attack); a note
  // applied at its block's start would sound before its position.
  const struct
  {
    int block, offset;
  } cases[] = {{0, 0}, {0, 300}, {0, 511}, {2, 100}, {3, 447}};
  for (const auto& c : cases)
  {
    juce::String error;
    std::unique_ptr<FluidSynthInstrument> instrument = FluidSynthInstrument::create(timGM, rate, error);
    ASSERT_NE(instrument, nullptr) << error;
    instrument->prepareToPlay(rate, block);
    const int due = c.block * block + c.offset;
    const int heard = firstSound(*instrument, c.block + 2, c.block, c.offset);
    EXPECT_GE(heard, due) << "note at block " << c.block << " offset " << c.offset;
    EXPECT_LT(heard, due + 64 + 32) << "note at block " << c.block << " offset " << c.offset;
  }
}

TEST(FluidSynthInstrument, AMissingOrFalseSoundfontGivesTheReason)
{
  const juce::File text = juce::File::createTempFile(".sf2");
  ASSERT_TRUE(text.replaceWithText("not a soundfont\n"));
  const struct
  {
    juce::File file;
    const char* reason;
  } cases[] = {{juce::File("/nonexistent/none.sf2"), "no General MIDI soundfont found"},
               {juce::File(), "no General MIDI soundfont found"},
               {text, "FluidSynth could not load the soundfont "}};
  for (const auto& c : cases)
  {
    juce::String error;
    EXPECT_EQ(FluidSynthInstrument::create(c.file, rate, error), nullptr);
    EXPECT_TRUE(error.startsWith(c.reason)) << error;
  }
  text.deleteFile();
}
} // namespace

namespace
{
// The loudest sample of each block while a note starts at block 0 and ends
// at block noteOffBlock; before block changeBlock the parameter values are
// those given first, from it on the second ones (a change made in the
// settings window while the score plays).
std::vector<float> blockPeaks(FluidSynthInstrument& instrument, int blocks, int noteOffBlock, int changeBlock,
                              std::pair<float, float> gainValues, std::pair<float, float> reverbValues)
{
  auto& parameters = instrument.getParameters();
  std::vector<float> peaks;
  juce::AudioBuffer<float> buffer(2, block);
  for (int b = 0; b < blocks; ++b)
  {
    const bool changed = b >= changeBlock;
    parameters[0]->setValueNotifyingHost(changed ? gainValues.second : gainValues.first);
    parameters[1]->setValueNotifyingHost(changed ? reverbValues.second : reverbValues.first);
    buffer.clear();
    juce::MidiBuffer midi;
    if (b == 0)
      midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(110)), 0);
    if (b == noteOffBlock)
      midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    instrument.processBlock(buffer, midi);
    peaks.push_back(std::max(buffer.getMagnitude(0, 0, block), buffer.getMagnitude(1, 0, block)));
  }
  return peaks;
}

std::unique_ptr<FluidSynthInstrument> preparedInstrument()
{
  juce::String error;
  std::unique_ptr<FluidSynthInstrument> instrument = FluidSynthInstrument::create(timGM, rate, error);
  if (instrument != nullptr)
    instrument->prepareToPlay(rate, block);
  return instrument;
}
} // namespace

TEST(FluidSynthInstrument, TheSettingsWindowsGainAndReverbChangeWhatIsHeardWhilePlaying)
{
  ASSERT_TRUE(timGM.existsAsFile()) << "scripts/setup installs timgm6mb-soundfont";
  const auto named = preparedInstrument();
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(named->getParameters().size(), 2);
  EXPECT_EQ(named->getParameters()[0]->getName(20), "Gain");
  EXPECT_EQ(named->getParameters()[1]->getName(20), "Reverb");

  // Gain: the same note at full gain is about twice as loud as at half gain,
  // and halving the gain while the note sounds halves it from then on.
  constexpr int blocks = 40;
  const auto full = blockPeaks(*preparedInstrument(), blocks, blocks, blocks, {1.0f, 1.0f}, {0.0f, 0.0f});
  const auto half = blockPeaks(*preparedInstrument(), blocks, blocks, blocks, {0.5f, 0.5f}, {0.0f, 0.0f});
  const auto lowered = blockPeaks(*preparedInstrument(), blocks, blocks, 20, {1.0f, 0.5f}, {0.0f, 0.0f});
  for (int b : {10, 30})
  {
    ASSERT_GT(half[size_t(b)], 1e-3f) << "block " << b;
    EXPECT_NEAR(full[size_t(b)] / half[size_t(b)], 2.0f, 0.2f) << "block " << b;
  }
  EXPECT_NEAR(lowered[10], full[10], 1e-5f);
  EXPECT_NEAR(lowered[30] / full[30], 0.5f, 0.1f);

  // Reverb: once the note has ended and its release has died away, only the
  // reverb's tail still sounds; switched off, the tail is gone.
  constexpr int longRun = 600; // 6.4 seconds
  const auto wet = blockPeaks(*preparedInstrument(), longRun, 10, longRun, {1.0f, 1.0f}, {1.0f, 1.0f});
  const auto dry = blockPeaks(*preparedInstrument(), longRun, 10, longRun, {1.0f, 1.0f}, {0.0f, 0.0f});
  float wetTail = 0, dryTail = 0;
  for (int b = 10; b < longRun; ++b)
    if (dry[size_t(b)] > 1e-4f)
      dryTail = float(b);
  for (int b = 10; b < longRun; ++b)
    if (wet[size_t(b)] > 1e-4f)
      wetTail = float(b);
  EXPECT_GT(wetTail, dryTail + 8) << "the reverb adds no tail: it ends at block " << wetTail << ", dry at "
                                   << dryTail;
}
