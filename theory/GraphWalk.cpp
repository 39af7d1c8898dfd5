/*
 * Turns a score's music graph into a sequence of handler calls, and answers whether the score
 * holds a chord of several notes. The walk lists the voices and calls begin, then goes along the
 * top staff's islands, collecting each instant's records, passing them to parseSonority and
 * deleting them, and finally calls end. The chord test scans the links of the islands on each
 * staff and builds no records.
 */
#include "theory/GraphWalk.h"

#include "graph/MusicNode.h"
#include "score/Music.h"
#include "score/Instant.h"

#include <climits>

namespace menc
{
int leadingInteger(const juce::String& text)
{
  auto p = text.getCharPointer();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  // Wider than int, so that the magnitude of INT_MIN, one more than INT_MAX, is held until the
  // sign is applied.
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
  {
    value = value * 10 + (*p - '0');
    // Capping after each digit keeps the next multiplication by ten in range, however many digits
    // follow.
    if (value > (long long)INT_MAX + 1)
      value = (long long)INT_MAX + 1;
  }
  if (negative)
    return int(-value);
  return value > INT_MAX ? INT_MAX : int(value);
}

namespace
{
bool holdsTwoNotes(graph::ChordToken* chord)
{
  int notes = 0;
  const prim::int64 count = chord->links.size();
  for (prim::int64 i = 0; i < count && notes < 2; ++i)
    if (dynamic_cast<graph::NoteNode*>(graph::Link::follow(chord, chord->links[i], graph::NoteLink, graph::Forward)))
      ++notes;
  return notes >= 2;
}
} // namespace

bool hasMultiNoteChord(graph::Node* topIsland)
{
  graph::ChainGuard staves(topIsland);
  for (graph::Node* staff = topIsland; staff != nullptr;)
  {
    graph::ChainGuard islands(staff);
    for (graph::Node* island = staff; island != nullptr;)
    {
      // The island's chord tokens are read straight from its links: no list
      // is built for every island of the score.
      const prim::int64 count = island->links.size();
      for (prim::int64 i = 0; i < count; ++i)
        if (auto* chord = dynamic_cast<graph::ChordToken*>(
                graph::Link::follow(island, island->links[i], graph::TokenLink, graph::Forward)))
          if (holdsTwoNotes(chord))
            return true;
      graph::Node* next = island->next(graph::PartWiseLink, graph::Forward);
      island = next != nullptr && islands.step(next) ? next : nullptr;
    }
    // The outer loop still stands on the staff's first island, so the step down starts there, not
    // where the inner loop ended.
    graph::Node* below = staff->next(graph::InstantWiseLink, graph::Forward);
    staff = below != nullptr && staves.step(below) ? below : nullptr;
  }
  return false;
}

void GraphToScoreDataHandler::walk()
{
  voices.clear();
  const auto& staves = music.orderedVoicesPerStaff;
  // Index 0 is skipped and each staff is read backwards: staves 1 and 2 holding {1, 2} and {3, 4}
  // give 2, 1, 4, 3.
  for (int staff = 1; staff < staves.size(); ++staff)
    for (int i = staves.getReference(staff).size(); --i >= 0;)
      voices.add(staves.getReference(staff)[i]);

  juce::Array<prim::String> partNames;
  for (const juce::String& name : music.scoreInfo.parts)
    partNames.add(prim::String(name));
  begin(prim::String(music.scoreInfo.title), leadingInteger(music.scoreInfo.number), partNames.size(), partNames);

  // Declared outside the loop, so one clef list serves all instants.
  StaffClefList clefs;
  // When the top is no island, begin and end still run, with no sonority between them.
  graph::Island* island = dynamic_cast<graph::Island*>(music.getTop());
  graph::ChainGuard guard(island);
  while (island != nullptr)
  {
    juce::Array<ScoreData*> records;
    InstantSummary instant;
    collectMoment(island, clefs, records, MomentRules::forWalk(mergeTies), &instant);
    parseSonority(instant.start, instant.duration, records, island);
    graph::Island* next = nullptr;
    graph::Node::findLinked<graph::Island>(island, next, graph::PartWiseLink, graph::Forward);
    island = next != nullptr && guard.step(next) ? next : nullptr;
    deleteScoreData(records);
  }
  end();
}
} // namespace menc
