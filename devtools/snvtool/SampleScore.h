#pragma once
// The score snvtool builds for its demonstrations, and the printout of a
// score graph that they share.
#include "score/Music.h"

namespace snvtool
{
// Builds the labelled demonstration score (two staves, three instants, with a
// tie, an analysis token and a markup container) into an empty score.
void buildSampleScore(menc::Music& music);

// Prints every node of the score with the graph printer, then the node and
// link counts and each node's description with its short text.
void printScoreGraph(menc::Music& music);
} // namespace snvtool
