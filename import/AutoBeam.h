#pragma once
// Automatic beaming: decides for every chord of a score graph at which levels
// (eighth, sixteenth, ...) it begins, continues or ends a beam and where a
// partial beam points forward or backward. The grouping follows the meter of
// each measure and the beam style:
//   1 "MusicXML": nothing changes, the beams that came with the score stay;
//   2 "Chorale":  chords are grouped strictly by beat;
//   3 "Default" (and any other code): by beat, but whole or half measures of
//     a uniform rhythm are beamed together.
//
// Each entry of a chord's beam list holds 128 + its level in the high byte
// and the beam kind in the low byte: 17 begin, 18 continue, 19 end,
// 33 partial-forward, 35 partial-backward. Chords after the last barline of a
// staff, and measures closed before any meter was met, are left as they are.
namespace graph
{
class Graph;
class ChordToken;
} // namespace graph

namespace menc
{
// Beams the whole graph in place. Every caller passes replaceBeams true: the
// chords' stored beam lists ("Beams") are rewritten. With it false the result
// goes only to each chord's unsaved autoBeams list and the stored lists stay.
void addBeams(graph::Graph& graph, int beamStyle, bool replaceBeams = true);

// The number of beams a chord's written value carries: 0 for a rest and for
// a quarter or longer, 1 for an eighth or dotted eighth, 2 for a sixteenth...
int beamCount(graph::ChordToken& chord);
} // namespace menc
