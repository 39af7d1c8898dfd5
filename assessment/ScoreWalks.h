#pragma once
// The walks through a score's graph that the note actions, rest spacing and
// transposition share. Each visits a node once, so a damaged graph whose
// chain closes on itself ends, and each takes null.
#include <juce_core/juce_core.h>

namespace graph
{
class ChordToken;
class Island;
class Node;
class NoteNode;
} // namespace graph

struct ScoreWalk
{
  // The island the chord hangs from, or null.
  static graph::Island* islandOf(graph::ChordToken* chord);
  // The island of the note's chord, or null.
  static graph::Island* islandOf(graph::NoteNode* note);
  // The chord tokens hanging from the island, in link order.
  static juce::Array<graph::ChordToken*> chordsOf(graph::Node* island);
  // The chord's notes in link order.
  static juce::Array<graph::NoteNode*> notesOf(graph::ChordToken* chord);
  // Every chord of the chord's voice from the first to the last.
  static juce::Array<graph::ChordToken*> voiceOf(graph::ChordToken* chord);
  // The islands of the island's instant from the top one down.
  static juce::Array<graph::Island*> instantOf(graph::Node* island);
  // The first island of the first staff, from the graph's top, that
  // carries a chord; null when none does.
  static graph::Island* firstIslandWithChord(graph::Node* top);
};
