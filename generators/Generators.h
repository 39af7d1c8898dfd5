#pragma once
// The single-score exercise generators: pitches, intervals, chords and
// scales. Each takes the teacher's settings as plain arguments, checks none
// of them (the pages do), and returns a new one-part piano score, one item a
// measure, whose header names the analysis that answers it.
#include "import/Score.h"
#include "tonal/ChordType.h"
#include "tonal/Interval.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

#include <memory>

// Note naming: whole notes at random heights (analysis type 5).
std::unique_ptr<menc::Score> generatePitchScore(int numStaffs, int numItems, int accidentals,
                                                const juce::Array<short>& clefVals, bool clefsEachMeasure);

// Interval naming: two whole notes a measure in two voices, on one staff or
// across two (analysis type 3).
std::unique_ptr<menc::Score> generateIntervalScore(int numStaffs, int numItems, int accidentals,
                                                   const juce::Array<short>& clefVals, bool clefsEachMeasure,
                                                   const juce::Array<menc::Interval>& intVals);

// Chord naming: a close-position block chord a measure (analysis type 2).
std::unique_ptr<menc::Score> generateChordScore(int numStaffs, int numItems, int accidentals,
                                                const juce::Array<short>& clefVals, bool clefsEachMeasure,
                                                const juce::Array<menc::ChordType>& chordVals);

// Scales in four-two measures, ascending, descending or alternating
// (analysis type 5). sigVals are signed accidental counts -7 .. 7; scale
// codes carry the family in the high byte and the minor variant in the low.
std::unique_ptr<menc::Score> generateScaleScore(int numStaffs, int numItems, bool clefsEachMeasure,
                                                bool includeOctaves, bool hideKeySignatures, int forms,
                                                const juce::Array<short>& clefVals, const juce::Array<int>& sigVals,
                                                const juce::Array<short>& scaleVals);

// The key mode of a scale code: 1 major, 6 minor, 2 dorian .. 7 locrian; 0
// outside 0x100 .. 0x7FF.
int scaleTypeToMode(int code);

// The tonic moved by each interval of the list in order.
juce::Array<menc::Note> buildScalePitches(const juce::Array<menc::Interval>& intervals, const menc::Note& tonic);

// The tonic in the lowest octave starting at or above the second ledger line
// below the staff, or an octave higher (half the time) when the scale up to
// its last interval still ends at or below the second ledger line above.
menc::Note placeScaleTonic(int clef, int tonicSpelling, const menc::Interval& lastInterval);
