#pragma once
// Turns the instants of a graph walk, each a list of score records, into a
// chain of sonorities: one per instant that carries note records (in voiced
// texture every such instant, with one note per voice; in chordal texture
// only when something sounds). A note whose end lies after the start of the
// next sonority sounds in that sonority too, as the same NoteInfo. Instants of
// clefs, keys and meters only update the parser's key, meter and clock.
#include "graph/ScoreData.h"
#include "primitives/Rational.h"
#include "theory/ChordTables.h"
#include "theory/Sonority.h"

#include <juce_core/juce_core.h>

namespace norv
{
// What the parser does with each sonority beyond building it.
enum SonorityParserMode
{
  ChordIdentificationMode = 1, // harmonic engine and chord symbols: vertical chord
  IntervalMode = 2,
  NoteAndDegreeMode = 3,
  BlankMode = 6
};

// Articulation code of a fermata.
constexpr unsigned short FermataMark = 0x301;

class SonorityParser
{
public:
  // table may be null when the mode identifies no chords.
  SonorityParser(SonorityList& sonorities, int mode, const ChordTable* table);
  SonorityParser(const SonorityParser&) = delete;
  SonorityParser& operator=(const SonorityParser&) = delete;

  // Starts a walk over the given voice numbers (the walk's voice list).
  void begin(const juce::Array<int>& voices, bool voicedTexture);
  // One instant: its duration, its records and the island it was read from.
  void parse(const prim::Rational<long>& duration, const juce::Array<menc::ScoreData*>& records,
             graph::Island* island);

  int getFirstMeter() const { return firstMeter; }
  int getFirstKey() const { return firstKey; }
  int getMeter() const { return meter; }
  int getKey() const { return key; }
  const prim::Rational<long>& getClock() const { return clock; }
  const juce::Array<int>& getVoices() const { return voices; }
  bool isVoicedTexture() const { return voicedTexture; }

private:
  void advanceClock(const prim::Rational<long>& duration);
  void collectVoiced(const juce::Array<menc::ScoreData*>& records, const Sonority* previous,
                     const prim::Rational<long>& duration, int count, juce::Array<Sonority::NoteInfo*>& list);

  SonorityList& sonorities;
  const ChordTable* table;
  int key = 0;
  int pendingKey = 0;
  int meter = 0;
  prim::Rational<long> clock{0};
  juce::Array<bool> fermatas;
  juce::Array<int> voices;
  int firstMeter = 0;
  int firstKey = 0;
  bool voicedTexture = false;
  int mode;
};

// The stress 1 .. 5 of a beat in a meter: 5 at the start of a measure, 4 and
// 3 on stronger and ordinary beats, 2 and 1 on weaker subdivisions. 3 when
// the meter is not one of the codes 1 .. 26 (none seen yet) or the beat is
// empty.
int metricStress(int meter, const prim::Rational<long>& beat);

// The beat less a whole number of measures: in [0, length) for a beat of 0
// or more. Empty when either value is empty or the arithmetic overflows.
prim::Rational<long> positionInMeasure(const prim::Rational<long>& beat, const prim::Rational<long>& measureLength);
} // namespace norv
