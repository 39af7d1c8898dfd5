// The General MIDI instrument over FluidSynth, rendered block by block as
// the device would: a message lands at its sample position inside its block
// (not at the block's start), and a soundfont that is missing or is no
// soundfont gives the reason instead of an instrument.
#include "media/FluidSynthInstrument.h"

#include <gtest/gtest.h>

#include <cmath>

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
