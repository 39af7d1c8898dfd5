/*
 * Converts between note values and their written form: parsePitch does the reading, pitch turns
 * its failure into the invalid note, and pitches applies that to each non-empty token of a list.
 */
#include "tests/support/Pitches.h"

#include "primitives/String.h"

namespace snvtest
{
bool parsePitch(const juce::String& token, menc::Note& pitch)
{
  if (token == "R")
  {
    pitch = menc::Note::rest();
    return true;
  }
  const int letter = juce::String("CDEFGAB").indexOfChar(token[0]);
  if (letter < 0 || token.length() < 2)
    return false;
  const juce::String rest = token.substring(1);
  // What follows the letter is split at the first digit or minus: "Bb4" leaves "b4", which gives
  // letter 6, accidental index 1 and octave 4.
  const int digits = rest.indexOfAnyOf("-0123456789");
  if (digits < 0 || !rest.substring(digits).containsOnly("-0123456789"))
    return false;
  static const char* const accidentals[] = {"bb", "b", "", "#", "##"};
  const juce::String accidental = rest.substring(0, digits);
  for (int a = 0; a < 5; ++a)
    if (accidental == accidentals[a])
    {
      const int octave = rest.substring(digits).getIntValue();
      if (octave < -1 || octave > 14)
        return false;
      pitch = menc::Note(letter, a, octave);
      return true;
    }
  return false;
}

menc::Note pitch(const char* text)
{
  menc::Note result;
  return parsePitch(text, result) ? result : menc::Note::invalid();
}

juce::Array<menc::Note> pitches(const char* text)
{
  juce::Array<menc::Note> result;
  // A bad token still adds a note, the invalid one, so later notes keep their positions; the empty
  // tokens between repeated blanks add none.
  for (const auto& token : juce::StringArray::fromTokens(text, " ", ""))
    if (token.isNotEmpty())
      result.add(pitch(token.toRawUTF8()));
  return result;
}

juce::String pitchesText(const juce::Array<menc::Note>& notes)
{
  juce::StringArray texts;
  for (const menc::Note& note : notes)
    texts.add(menc::Note::toString(note, 2).juceString());
  return texts.joinIntoString(" ");
}
} // namespace snvtest
