#pragma once
// Name tables of the score records: clefs, meters, marks, beams, ties and
// slurs, barlines, note letters, single digits and rational text. Every
// function returns a new string; a code outside its table gives the table's
// fallback (mostly the empty text).
#include "primitives/Rational.h"
#include "primitives/String.h"

namespace menc
{
// Clef codes 1..16: "treble-clef" .. "percussion-clef".
prim::String ClefTypeToString(int clef);

// Meter codes 1..26. Style 4: the long name ("common-time", "two-four").
// Otherwise code 1 is "C" and code 2 "C|" ("4/4" and "2/2" when the low four
// bits of the style are 5), and every other code beats "/" beat unit ("0/0"
// outside the table). Code 0 is always empty.
prim::String MeterTypeToString(int meter, int style);

// Beats and beat unit of a meter code 1..26; 0 outside.
int getMeterBeats(int meter);
int getMeterBeatUnit(int meter);

// Numerator "/" denominator, always both: 0/1, 3/8.
prim::String RationalToString(const prim::Rational<long>& value);

// "0".."9" for 0..9, empty otherwise.
prim::String FigureNumberToString(int n);

// "C".."B" for 0..6, "*" for 7, empty otherwise.
prim::String LetterToString(int letter);

// Mark codes: 256 * category + an index from 1 (dynamics 257.., hairpins
// 513.., articulations 769.., ornaments 1025.., pedal 1281..).
prim::String MarkToString(int mark);

// A beam entry: high byte the beam level or tuplet size, low byte the state;
// level "-" state, or empty when either byte is 0.
prim::String BeamToString(int entry);
// 2..15 "2tup".."15tup", 128..133 "8th".."256th", anything else "Empty".
prim::String BeamLevelToString(int level);
// High nibble the kind, low nibble the step ("begin", "tremolo-end", ...).
prim::String BeamStateToString(int state);

// 17 "tie-begin", 18 "tie-end", 33 "slur-begin", 34 "slur-end".
prim::String SlurToString(int slur);

// Barline codes 1..14: "standard-barline" .. "invisible-barline".
prim::String BarlineTypeToString(int barline);
} // namespace menc
