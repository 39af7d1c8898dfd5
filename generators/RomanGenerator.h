#pragma once
// The Roman-numeral generator: a batch of one-chord scores, each with its
// own clef, key signature and chord, for harmonic analysis (analysis type 1).
#include "import/Score.h"
#include "theory/ChordTables.h"
#include "tonal/ChordType.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

#include <memory>

// One allowable numeral: the mode of its key (1 major, 6 minor), the root as
// a scale-degree code read against C major (degree in bits 4-7, alteration
// 1 lowered, 2 as in C major, 3 raised) and the chord kind and inversion.
struct RomanChoice
{
  short mode = 0;
  short rootCode = 0;
  menc::ChordType chordType;

  // The key code of the choice's mode on a key-signature code 1 .. 15.
  short getKeyCode(int signature) const;
};

// "M:V7", "m:iv6", "M:bVI": the mode's short name and the numeral of the
// chord on the root, written in C of that mode.
juce::String romanChoiceToString(const RomanChoice& choice);

// "SevenFlats" .. "NoAccidentals" .. "SevenSharps" for codes 1 .. 15; empty
// otherwise.
juce::String getKeySignatureIdentifier(int code);

// Clears the array and appends one score per drawn choice that can be placed;
// a choice the clef cannot hold is skipped with a console line, so the batch
// may come out shorter. sigVals are key-signature codes 1 .. 15. When drawn
// is given it receives the choice of every score made, in order, so that a
// check can compare each score's reading with what was asked.
juce::OwnedArray<menc::Score>& generateBlockRomanScores(juce::OwnedArray<menc::Score>& scores, int numScores,
                                                        const juce::Array<short>& clefVals,
                                                        const juce::Array<short>& sigVals,
                                                        const juce::Array<RomanChoice>& romans,
                                                        juce::Array<RomanChoice>* drawn = nullptr);

// One measure holding one chord: clef, key and meter, the notes as one chord
// and a final barline.
std::unique_ptr<menc::Score> generateRomanScore(int clef, int key, int meter, const prim::Rational<long>& duration,
                                                const juce::Array<menc::Note>& notes);

// The bass of the chord on the root in the key, in an octave where the whole
// chord fits between the clef's bounds (a step beyond the second ledger
// lines, double accidentals allowed); the empty pitch when none fits.
menc::Note findRomanBassNote(int clef, int key, int rootCode, const norv::ChordTableEntry& entry);

// The bass of the entry's inversion below a root: the root moved down by the
// intervals that lead from the bass up to it.
menc::Note getBassFromRoot(const norv::ChordTableEntry& entry, const menc::Note& root);
