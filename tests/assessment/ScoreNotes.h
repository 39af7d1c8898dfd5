#pragma once
// Notes of a test score found by instant and voice: the P-th instant that
// carries chords (0 the first) and the voice number (1 the highest).
#include "assessment/NotationFlow.h"
#include "assessment/ScoreWalks.h"
#include "graph/MusicNode.h"

#include <unordered_set>

namespace snvtest
{
inline juce::Array<graph::Island*> instantsWithChords(NotationFlow& flow)
{
  juce::Array<graph::Island*> tops;
  std::unordered_set<graph::Node*> seen;
  for (auto* island = dynamic_cast<graph::Island*>(flow.graph->getTop()); island != nullptr && seen.insert(island).second;)
  {
    bool chords = false;
    for (graph::Island* each : ScoreWalk::instantOf(island))
      chords = chords || !ScoreWalk::chordsOf(each).isEmpty();
    if (chords)
      tops.add(island);
    graph::Island* next = nullptr;
    graph::Node::findLinkedIsland(island, next, graph::PartWiseLink, graph::Forward);
    island = next;
  }
  return tops;
}

inline graph::ChordToken* chordAt(NotationFlow& flow, int instant, int voice)
{
  const juce::Array<graph::Island*> tops = instantsWithChords(flow);
  if (instant < 0 || instant >= tops.size())
    return nullptr;
  for (graph::Island* island : ScoreWalk::instantOf(tops[instant]))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(island))
      if (chord->cachedVoiceID == voice)
        return chord;
  return nullptr;
}

inline graph::NoteNode* noteAt(NotationFlow& flow, int instant, int voice)
{
  const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(chordAt(flow, instant, voice));
  return notes.isEmpty() ? nullptr : notes.getFirst();
}

// The rest flags of a voice's first notes, instant by instant.
inline std::vector<bool> voiceRests(NotationFlow& flow, int voice)
{
  std::vector<bool> rests;
  for (int i = 0; i < instantsWithChords(flow).size(); ++i)
    if (graph::NoteNode* note = noteAt(flow, i, voice))
      rests.push_back(note->raw.isRest());
  return rests;
}
} // namespace snvtest
