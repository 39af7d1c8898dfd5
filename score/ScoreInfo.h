#pragma once
// The score header: the descriptive fields of a score that travel with its
// music graph and are saved with the score file.
#include <juce_core/juce_core.h>

class Archive;

namespace menc
{
struct ScoreInfo
{
  juce::String title;
  juce::String number;
  juce::String composer;
  juce::String copyright;
  juce::int16 key = 0;   // score-wide key code; 0 while unknown
  juce::int16 meter = 0; // score-wide meter code; 0 while unknown
  juce::int32 tempo = 0; // first positive tempo in beats per minute; 0 for none
  juce::StringArray parts;
  juce::Array<juce::int32> instruments;
  juce::Array<juce::int32> analyses;
  juce::Array<juce::int32> stemDirectionByVoiceIndex;

  // The eleven fields of the score file's header entry, in both directions.
  void serialize(Archive& archive);
};
} // namespace menc
