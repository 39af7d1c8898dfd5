#pragma once
// The state of one harmonic analysis of one score: its sonorities, the keys
// found in it (tonal centres) with the progressions that confirm them, one
// theory-line entry per sonority, and the engine's tables. A context lives on
// its caller's stack for one analysis and owns everything it builds; every
// run starts by resetting it.
#include "primitives/String.h"
#include "theory/AnalysisSettings.h"
#include "theory/ChordTables.h"
#include "theory/Sonority.h"
#include "theory/core/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

namespace menc
{
class Music;
}

namespace norv
{
// One key found in the score.
class TonalCenter
{
public:
  // How one sonority reads in this key.
  struct Reading
  {
    int degree = 0; // scale-degree code; 0 when the sonority is not in the key
    menc::ChordType chordType;
    int tonicizedDegree = 0;  // the degree the chord is applied to; 0 when none
    int tonicizedQuality = 0; // triad quality of the tonicized chord; 0 when none
  };

  int tonic;    // spelling
  int mode = 0; // 0 while not known
  int index = -1;
  int confirmations = 0;
  juce::Array<Reading> readings; // one per sonority index

  explicit TonalCenter(int tonic) : tonic(tonic) {}
};

// A progression that confirms a key: the earlier and later sonority of the
// link are its first and second sonority.
class KeyConfirmation : public SonorityLink
{
public:
  menc::Interval secondInterval{15}; // the reduced bass motion of a cadence point
  bool cadencePoint = false;
  TonalCenter* center;

  KeyConfirmation(Sonority* later, Sonority* earlier, TonalCenter* center)
      : SonorityLink(later, earlier), center(center)
  {
  }
};

class AnalysisContext
{
public:
  SonorityList sonorities;
  juce::OwnedArray<TonalCenter> tonalCenters;
  juce::OwnedArray<menc::TheoryLineEntry> entries; // one per sonority once the passes ran
  juce::OwnedArray<KeyConfirmation> confirmations;
  // (first, last) sonority indices of each run of entries without a key.
  juce::Array<int> gaps;
  int presetKey = 0;   // the score's first key code, from the walk
  int presetMeter = 0; // the score's first meter code, from the walk
  prim::String title;
  int number = 0;
  // No chord token of the score holds two or more notes: every note is its
  // own voice line.
  bool voicedTexture = false;
  AnalysisSettings settings;
  int assessmentType = 0;
  // The score's voice numbers, by which messages name the voices.
  juce::Array<int> voiceNumbers;

  explicit AnalysisContext(const AnalysisSettings& settings);
  AnalysisContext(const AnalysisContext&) = delete;
  AnalysisContext& operator=(const AnalysisContext&) = delete;

  const ChordTable& getChordTable() const { return chordTypeTable; }
  const ScaleDegreeTable& getScaleDegreeTable() const { return scaleDegreeTable; }

  // Resets the context and analyses the score.
  void run(menc::Music& music, int assessmentType);
  // Deletes every sonority, tonal centre, entry and confirmation and clears
  // what the walk filled in; settings, texture flag and tables stay.
  void reset();

  int getNumSonorities() const { return sonorities.size(); }
  // Null outside the list.
  Sonority* getSonority(int index) const { return sonorities[index]; }
  int getNumEntries() const { return entries.size(); }
  // Null outside the list.
  menc::TheoryLineEntry* getEntry(int index) const { return entries[index]; }

  TonalCenter* getHomeTonalCenter() const { return tonalCenters.getFirst(); }
  TonalCenter* getTonalCenter(int index) const { return tonalCenters[index]; }
  TonalCenter* findTonalCenter(int tonic) const;
  // The first centre of the tonic whose mode equals the given one; a centre
  // without a mode takes a given mode and is returned.
  TonalCenter* findTonalCenterByKey(int tonic, int mode);
  TonalCenter* getOrAddTonalCenter(int tonic);
  void numberTonalCenters();
  // Counts a confirmation of the tonic's centre by the progression from the
  // first to the second sonority.
  void addConfirmation(int tonic, Sonority* first, Sonority* second);
  void findGaps();

  // Appends the note records of the sonority that are newly struck; strict
  // also leaves out notes whose pitch sounded before. True when anything was
  // appended.
  bool collectChangedNotes(const Sonority& sonority, juce::Array<Sonority::NoteInfo*>& list, bool strict) const;
  // Appends the normalised close position of the notes and returns the chord
  // type it forms in the chord-type table (empty when none).
  menc::ChordType identifyFromNotes(const juce::Array<Sonority::NoteInfo*>& notes,
                                    juce::Array<menc::Note>& normalized) const;

  // Reports on standard output.
  void printScore() const;
  void printSonorities() const;

private:
  ChordTable chordTypeTable;
  ScaleDegreeTable scaleDegreeTable;
};

// The texts of the notes with their octaves, joined by blanks.
prim::String notesToText(const juce::Array<menc::Note>& notes);

// The two-note chords that identification accepts: major and minor triads
// without their fifth, in root position and first inversion.
void buildIncompleteChordTable(ChordTable& table);
} // namespace norv
