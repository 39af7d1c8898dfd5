#pragma once
// A small corpus of four-part chorale phrases in score text (bass first, each
// ending on a fermata in every voice), and a score of a given number of
// sonorities made by repeating them.
#include <juce_core/juce_core.h>

#include <iterator>

namespace bench
{
inline const char* const choralePhrases[] = {
    "C3 G3 E4 C5 | F2 A3 F4 C5 | G2 B3 D4 B4 | C3 G3 E4 C5^",
    "A2 A3 E4 C5 | D3 A3 F4 D5 | E3 G#3 E4 B4:1/8 | - - - A4:1/8 | A2^ A3^ E4^ C5^",
    "C3:1/2 G3 E4 C5 | - A3 F4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ C5^",
    "F2 A3 F4 C5 | Bb2 Bb3 F4 D5 | C3 Bb3 E4 C5 | F2^ A3^ F4^ C5^",
    "G2 D4 B4 G5 | E2 E4 B4 G5 | C3 E4 A4:1/8 G5 | - - B4:1/8 - | D3 D4 A4 F#5 | G2^ D4^ B4^ G5^",
};

// The options, then the phrases' instants in turn until the score has the
// given number of instants. Phrases: an array of texts or a StringArray.
template <class Phrases>
juce::String repeatPhrases(const char* options, const Phrases& phrases, int sonorities)
{
  juce::String text(options);
  const int count = int(std::size(phrases));
  int made = 0;
  for (int p = 0; made < sonorities && count > 0; p = (p + 1) % count)
  {
    const juce::StringArray instants = juce::StringArray::fromTokens(juce::String(phrases[p]), "|", "");
    for (int i = 0; i < instants.size() && made < sonorities; ++i, ++made)
      text << " |" << instants[i];
  }
  return text;
}
} // namespace bench
