#pragma once
// Transposition of a whole score by an interval (notes, key signatures and
// the spellings in the analysis answers) and of its parts, for the random
// key of an assignment.
#include "primitives/Types.h"
#include "tonal/Interval.h"

namespace graph
{
class MusicGraph;
}

// The spelling moved by the interval as a pitch class (octave 4); -1 for a
// spelling that is no pitch name or a move that needs more than a double
// flat or sharp.
int transposeSpelling(int spelling, const menc::Interval& interval);

// The key code of the tonic moved by the interval, in the same mode (a code
// without a mode counts as major). 0 for key 0, an unset interval or a key
// beyond seven accidentals; a perfect unison or octave keeps the key.
prim::int16 transposeKeyCode(prim::int16 key, const menc::Interval& interval);

// The key signature (1..15) whose major tonic is the signature's moved by
// the interval; 0 outside 1..15 or beyond seven accidentals.
prim::int16 transposeSignature(prim::int16 signature, const menc::Interval& interval);

// The interval that moves the music from one key's tonic to the other's by
// at most a fourth up or down (a fifth or more up becomes its inversion
// down), without octaves.
menc::Interval keyTransposition(prim::int16 from, prim::int16 to);

// Moves every note and key signature by the interval, and the spellings of
// every analysis token's three layers. False when a note (no clef before
// it, an empty value, a pitch that cannot move) or a key signature could
// not be moved; those stay as they were, the rest is moved all the same.
bool transposeScore(graph::MusicGraph& graph, const menc::Interval& interval);
