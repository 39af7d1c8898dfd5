#pragma once
// The imported score: a score in part-by-part form before it becomes a music
// graph. Parts hold monophonic voices; each voice holds its score records
// (notes and rests interleaved with clefs, keys, meters, tempo marks and
// barlines) in time order, with times as exact rationals of whole notes.
//
// A score owns its parts, a part its voices, a voice its records.
#include "graph/ScoreData.h"
#include "score/ScoreInfo.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

namespace menc
{
class Voice
{
public:
  explicit Voice(int number) : number(number) {}
  ~Voice(); // deletes its records, last first
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  int getNumber() const { return number; }
  int size() const { return items.size(); }
  // The record at an index, or null outside the list.
  ScoreData* getItem(int index) const { return items[index]; }
  bool hasChordTones() const;

  // Appends a record, taking ownership (voice separation only).
  void add(ScoreData* record) { items.add(record); }

private:
  int number;
  juce::Array<ScoreData*> items;
};

class Part
{
public:
  // Copies both number lists and sorts each ascending.
  Part(int number, const prim::String& name, int instrument, const juce::Array<int>& staves,
       const juce::Array<int>& voices);
  ~Part(); // deletes its voices, last first
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  int getNumber() const { return number; }
  prim::String getName() const { return name; }
  int getInstrument() const { return instrument; }
  int getNumStaves() const { return staves.size(); }
  int getNumVoices() const { return voices.size(); }
  const juce::Array<int>& getStaves() const { return staves; }
  const juce::Array<int>& getVoices() const { return voices; }
  // The voice at an index of voiceList, or null outside it.
  Voice* getVoice(int index) const { return voiceList[index]; }
  int getNumVoiceList() const { return voiceList.size(); }
  bool hasChordTones() const;

  // Appends a new voice with that number (voice separation only).
  Voice* addVoice(int voiceNumber);

  static int compareElements(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

private:
  int number;
  prim::String name;
  int instrument;
  juce::Array<int> staves;
  juce::Array<int> voices;
  juce::Array<Voice*> voiceList;
};

class Score
{
public:
  // No parts, an empty header, beam style 1.
  Score() = default;
  // Copies the header and takes ownership of the given parts, in order (the
  // caller's list keeps its pointers and must not delete them).
  Score(const juce::Array<Part*>& parts, const ScoreInfo& info);
  ~Score(); // deletes the parts, last first
  Score(const Score&) = delete;
  Score& operator=(const Score&) = delete;

  void addPart(Part* part) { parts.add(part); }
  int getNumParts() const { return parts.size(); }
  // The part at an index, or null outside the list.
  Part* getPart(int index) const { return parts[index]; }

  ScoreInfo info;
  int beamStyle = 1;

private:
  juce::Array<Part*> parts;
};

// Text lookups of the imported-score codes; 0 for a text that is none of the
// known ones. Meter words compare without regard to case, meter fractions
// exactly ("3/4"); instrument and analysis-type names without regard to case,
// over the whole text.
int getMeterType(const prim::String& text);
int getInstrumentType(const prim::String& name);
int getAnalysisType(const prim::String& name);

// Beats / beat unit of a meter code in whole notes, normalised; the empty
// rational for a code outside 1..26.
prim::Rational<long> getMeterDuration(int meter);

// Deletes every part of a list and empties it.
void deleteParts(juce::Array<Part*>& parts);
} // namespace menc
