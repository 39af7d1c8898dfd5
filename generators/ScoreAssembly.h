#pragma once
// What every exercise generator shares: the one-part piano score built from
// a flat list of score records, its header, the placement of a note or a
// chord inside a clef's range, the common alteration of an item's notes and
// the chord helpers.
#include "graph/ScoreData.h"
#include "primitives/String.h"
#include "import/Score.h"
#include "theory/ChordTables.h"
#include "tonal/Interval.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

#include <memory>

// The rights text of every generated score's header.
extern const char* const generatedScoreRights;

// The setting names of the generators. Settings travel as plain arguments;
// the names label them on the generator pages.
namespace GeneratorSettings
{
extern const juce::Identifier analysisType, assessmentType, numStaffs, numItems, timing, accidentals, clefVals,
    clefProbs, clefsEachMeasure, pitchVals, pitchProbs, intVals, intProbs, chordVals, chordProbs, scaleVals,
    scaleProbs, sigVals, sigProbs, includeOctaves;
}

// Fills the header: title, the rights text, key and meter, tempo 120 (the
// tempo argument is not used), the part names, instrument 64, the one
// analysis type, and the stem directions 0, 1, -1 for one staff, else 0, 0, 0.
void setGeneratedScoreInfo(menc::Score& score, const juce::String& title, int staffCount, int key, int meter,
                           int tempo, int analysisType);

// A score of one part (1, "Piano", instrument 64) over the staves and voices
// given, holding the records; the records move into the part and the list is
// emptied.
std::unique_ptr<menc::Score> makePianoScore(juce::Array<menc::ScoreData*>& records, const juce::Array<int>& staves,
                                            const juce::Array<int>& voices);

// Interval number plus seven per extra octave: unison 1, octave 8, ninth 9.
int getCompoundNumber(const menc::Interval& interval);

// v when 0 <= v <= 4, else -1 (an accidental code gives alteration + 2).
int checkedSmallIndex(int v);

// "Shouldn't happen: " and the message on the console; generation goes on.
void reportUnexpected(const juce::String& message);
// The same line as a text, for a trace that is written in one go.
prim::String unexpectedText(const juce::String& message);

// A natural lower note for an item whose notes span the interval: the lower
// note on the lower clef's staff, the top one on the upper clef's, each
// between the second ledger lines below and above its staff, the middle of
// the room most often. A span wider than the room gives the low limit.
menc::Note pickPitchInClefRange(int upperClef, int lowerClef, const menc::Interval& span);

// Shifts every note of an item by one common number of semitones within the
// alterations the mode allows (0: all natural; 1: single flats and sharps;
// anything else: doubles too, at a quarter of the weight).
void applyAccidentals(int mode, juce::Array<menc::Note>& notes);

// The theory engine's chord-type table, built once and only read.
const norv::ChordTable& sharedChordTypeTable();

// The interval from the lowest to the highest member of a chord-table entry.
menc::Interval getChordSpan(const norv::ChordTableEntry& entry);

// Appends the bass, then each member stacked on the previous by the entry's
// intervals.
void buildChordNotes(const norv::ChordTableEntry& entry, const menc::Note& bass, juce::Array<menc::Note>& notes);

// The pitches at two staff steps of a clef: width 0 both natural, 1 a flat
// below and a sharp above, 2 a double flat below and a double sharp above.
std::pair<menc::Note, menc::Note> getClefPitchBounds(int clef, int lowStep, int highStep, int accidentalWidth);

// Written position order: octave, letter, accidental.
inline bool isWrittenBelow(const menc::Note& a, const menc::Note& b)
{
  return a.getPitchKey() < b.getPitchKey();
}
