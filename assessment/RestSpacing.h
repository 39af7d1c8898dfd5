#pragma once
// Rest spacing: every rest of an island (one staff at one instant) gets a
// vertical offset from its voice's place on the staff and from the notes
// around it. The staff's first voice rests below the other voices' notes,
// its last voice above them, any other voice (and a lone chord) in the
// middle of its band, clear of every note.
#include <juce_core/juce_core.h>

#include <utility>

class NotationFlow;

namespace graph
{
class ChordToken;
class Node;
} // namespace graph

// Closed intervals of staff positions, in ascending order.
using PositionIntervals = juce::Array<std::pair<int, int>>;

// Places the rests of every chord of the island (a chord token stands for
// the island it hangs from). Anything else prints an error line and changes
// nothing.
void spaceRestsAmongNotes(NotationFlow& flow, graph::Node* node);

// Places the rests of one chord within the band [low, high]: side -1 below
// the other chords' notes, +1 above them, 0 at the band's middle clear of
// every note; spacing is the distance kept from a note.
void placeChordRests(NotationFlow& flow, graph::ChordToken* chord, const juce::Array<graph::ChordToken*>& chords,
                     int side, int low, int high, int spacing);

// The positions held by the chord's own notes (mine) and by the notes of the
// island's other chords (others), each widened by the spacing on both sides
// and merged where they meet. Rests hold no position.
void collectOccupiedIntervals(graph::ChordToken* chord, const juce::Array<graph::ChordToken*>& chords, int spacing,
                              PositionIntervals& mine, PositionIntervals& others);

bool isFreePosition(const PositionIntervals& intervals, double position);
