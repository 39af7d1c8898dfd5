/*
 * Follows typed links from a given node: from a note to its chord and island, from an island to
 * its chords, and along a voice, an instant or a staff. The link searches report through an output
 * pointer, which starts null here. The lists of chords and notes leave out nulls and duplicates,
 * and nothing is kept between calls.
 */
#include "assessment/ScoreWalks.h"

#include "graph/MusicNode.h"

#include <unordered_set>

graph::Island* ScoreWalk::islandOf(graph::ChordToken* chord)
{
  graph::Island* island = nullptr;
  if (chord != nullptr)
    graph::Node::findLinkedIsland(chord, island, graph::TokenLink, graph::Backward);
  return island;
}

graph::Island* ScoreWalk::islandOf(graph::NoteNode* note)
{
  return note != nullptr ? islandOf(note->getChordToken()) : nullptr;
}

juce::Array<graph::ChordToken*> ScoreWalk::chordsOf(graph::Node* island)
{
  prim::Array<graph::ChordToken*> found;
  if (island != nullptr)
    graph::Node::collectLinked<graph::ChordToken>(island, found, graph::TokenLink, graph::Forward, false);
  juce::Array<graph::ChordToken*> chords;
  for (graph::ChordToken* chord : found)
    if (chord != nullptr)
      chords.addIfNotAlreadyThere(chord);
  return chords;
}

juce::Array<graph::NoteNode*> ScoreWalk::notesOf(graph::ChordToken* chord)
{
  juce::Array<graph::NoteNode*> notes;
  if (chord == nullptr)
    return notes;
  prim::Array<graph::NoteNode*> found;
  chord->getNotes(found);
  for (graph::NoteNode* note : found)
    if (note != nullptr)
      notes.addIfNotAlreadyThere(note);
  return notes;
}

juce::Array<graph::ChordToken*> ScoreWalk::voiceOf(graph::ChordToken* chord)
{
  juce::Array<graph::ChordToken*> chords;
  if (chord == nullptr)
    return chords;
  // Goes back along the voice links to the first chord, stopping early at one already seen. In a
  // ring A, B, C entered at A, it passes C and B, meets A again and starts from B.
  std::unordered_set<graph::ChordToken*> seen{chord};
  graph::ChordToken* first = chord;
  for (graph::ChordToken* before = nullptr;
       graph::Node::findLinkedChordToken(first, before, graph::VoiceLink, graph::Backward) &&
       seen.insert(before).second;)
    first = before;
  // The set must be reset here: it still holds the chords passed on the way back, and the forward
  // walk would stop at the first of them. The ring above then yields B, C, A.
  seen = {first};
  for (graph::ChordToken* current = first; current != nullptr;)
  {
    chords.add(current);
    graph::ChordToken* next = nullptr;
    if (!graph::Node::findLinkedChordToken(current, next, graph::VoiceLink, graph::Forward) ||
        !seen.insert(next).second)
      break;
    current = next;
  }
  return chords;
}

juce::Array<graph::Island*> ScoreWalk::instantOf(graph::Node* island)
{
  juce::Array<graph::Island*> islands;
  graph::Node* top = island;
  if (!graph::MusicNode::topOfInstant(top))
    return islands;
  std::unordered_set<graph::Node*> seen;
  for (auto* current = dynamic_cast<graph::Island*>(top); current != nullptr && seen.insert(current).second;)
  {
    islands.add(current);
    graph::Island* below = nullptr;
    // The result of the search is not tested; a null island below ends the loop.
    graph::Node::findLinkedIsland(current, below, graph::InstantWiseLink, graph::Forward);
    current = below;
  }
  return islands;
}

graph::Island* ScoreWalk::firstIslandWithChord(graph::Node* top)
{
  std::unordered_set<graph::Node*> seen;
  // The cast yields null for a null top or a node that is no island, and the result is then null.
  for (auto* current = dynamic_cast<graph::Island*>(top); current != nullptr && seen.insert(current).second;)
  {
    if (!chordsOf(current).isEmpty())
      return current;
    graph::Island* next = nullptr;
    graph::Node::findLinkedIsland(current, next, graph::PartWiseLink, graph::Forward);
    current = next;
  }
  return nullptr;
}
