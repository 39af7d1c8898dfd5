#pragma once
// A score written as text (tests/support/ScoreText.h) analysed by a harmonic
// run, with the chord and tone codes of each sonority as short text.
#include "checker/AnalysisContext.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"
#include "tonal/ChordNaming.h"

#include <memory>

namespace snvtest
{
struct Harmony
{
  std::unique_ptr<menc::Music> music;
  norv::AnalysisContext context;

  explicit Harmony(const char* text, const norv::AnalysisSettings& settings = {})
      : music(scoreFromText(text)), context(settings)
  {
    context.run(*music, 0);
  }

  const norv::Sonority& operator[](int index) const
  {
    const norv::Sonority* s = context.getSonority(index);
    if (s == nullptr)
      std::abort();
    return *s;
  }

  // The compact chord label ("M6", "Mm~5", "empty"), then the tone code of
  // every voice in decimal: "M6 33 49 121".
  juce::String chordAndCodes(int index) const
  {
    const norv::Sonority& s = (*this)[index];
    juce::String text = menc::chordInversionText(s.chordType, 129).juceString();
    if (text.isEmpty())
      text = "empty";
    for (int v = 0; v < s.getVoiceCount(); ++v)
      text << " " << s.getToneCode(v).getCode();
    return text;
  }

  // chordAndCodes of every sonority, joined by " | ".
  juce::String all() const
  {
    juce::StringArray lines;
    for (int i = 0; i < context.getNumSonorities(); ++i)
      lines.add(chordAndCodes(i));
    return lines.joinIntoString(" | ");
  }
};
} // namespace snvtest
