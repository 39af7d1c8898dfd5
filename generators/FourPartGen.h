#pragma once
// One four-part template in memory: the soprano, alto, tenor and bass of a
// template entry written in C major or C minor, with meter, rhythm, pickup
// and the range of each voice, and the keys among the allowed signatures
// into which it transposes with every voice inside its range.
#include "generators/Random.h"
#include "primitives/Rational.h"
#include "tonal/Interval.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

class FourPartGen
{
public:
  FourPartGen() = default;
  // Reads the entry; a failed read leaves the template empty.
  explicit FourPartGen(const juce::var& entry);

  // The "meter", "key", "satb" and "rhythm" of a template entry; false, with
  // the console line of the first fault, when the entry is not usable.
  bool readTemplate(const juce::var& entry);
  bool fill(const juce::String& meterText, const juce::String& keyText, const juce::String& soprano,
            const juce::String& alto, const juce::String& tenor, const juce::String& bass,
            const juce::String& rhythmText);
  // Empties meter, key, voices, ranges and rhythm; the transposition entries
  // stay.
  void clear();
  void setDefaultVoiceRanges();

  // Append the tokens of a voice text or a rhythm text; false at the first
  // bad token (with its console line), keeping what came before it.
  static bool parseVoice(juce::Array<menc::Note>& list, const juce::String& text);
  static bool parseRhythm(juce::Array<prim::Rational<long>>& list, const juce::String& text);

  // Voice numbers 0 bass, 1 tenor, 2 alto, 3 soprano; another number says
  // so on the console and gives the bass.
  juce::Array<menc::Note>& getVoiceNotes(int voice);
  juce::Array<menc::Note>& getVoiceRange(int voice);

  // The extreme pitch of a list by written position; rests take no part.
  // The empty pitch for a list without pitches.
  static menc::Note getLowestNote(const juce::Array<menc::Note>& notes);
  static menc::Note getHighestNote(const juce::Array<menc::Note>& notes);

  // Finds the keys among the allowed signature indexes (1 .. 15) that the
  // template reaches with every voice in range, with the interval to each,
  // and refills the key bag; true when there is one.
  bool getTranspositionLimits(const juce::Array<short>& allowed);
  bool hasTranspositions() const { return !keys.isEmpty(); }
  // The target keys of one semitone shift of the tonic.
  void addTranspositions(int shift, bool major, const juce::Array<short>& allowed);

  short meter = 0;
  short key = 0;
  juce::Array<menc::Note> voices[4]; // soprano, alto, tenor, bass
  juce::Array<menc::Note> ranges[4];
  juce::Array<prim::Rational<long>> rhythm;
  prim::Rational<long> startOffset{0, 1};
  juce::Array<short> keys;
  juce::Array<menc::Interval> intervals;
  ShuffleBag keyBag{0};
};

bool containsKeySignature(const juce::Array<short>& allowed, int index);

// One rhythm token in whole notes: digits, optionally "/" and digits, an
// optional leading "-"; 0/0 for anything else or an overflow.
prim::Rational<long> parseRational(const juce::String& text);

// The tokens of a voice or rhythm text: every blank, tab, carriage return or
// line feed ends a token, so separators in a row give empty tokens; an
// empty text gives none.
juce::StringArray splitTemplateTokens(const juce::String& text);

// The most chords an entry may hold.
constexpr int maxTemplateChords = 1000;
