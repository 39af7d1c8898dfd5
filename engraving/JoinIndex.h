#pragma once
// What joining the chords of a system (beams, tuplets, ties, the lines of the
// theory check) follows of the graph's links, read once per island into a
// few arrays: an island's chord tokens, each chord's island and notes, the
// note each note is tied from with that note's chord and island, whether a
// barline follows the island in its staff and, for the top island of an
// instant, the instant's analysis token. All of it is derived from the links
// alone, so it holds while no list of links changes.
#include "graph/MusicNode.h"

#include <cstdint>
#include <vector>

namespace modern
{
struct JoinNote
{
  graph::NoteNode* note = nullptr;
  graph::NoteNode* tiedFrom = nullptr;         // the note tied to this one from before, or null
  graph::ChordToken* tiedFromChord = nullptr;  // that note's chord, or null
  graph::Island* tiedFromIsland = nullptr;     // that chord's island, or null
};

struct JoinChord
{
  graph::ChordToken* chord = nullptr;
  graph::Island* island = nullptr; // the island the chord hangs from, or null
  std::uint32_t firstNote = 0, endNote = 0;
};

struct JoinIsland
{
  graph::Island* island = nullptr;
  std::uint32_t firstChord = 0, endChord = 0;
  bool barlineFollows = false;
  // The analysis token of the instant found down from the island, sought
  // only for the islands of the top row.
  bool analysisSought = false;
  graph::AnalysisToken* analysis = nullptr;
};

class JoinIndex
{
public:
  std::vector<JoinChord> chords;
  std::vector<JoinNote> notes;

  // Appends the island's chords and their notes, and gives its record.
  JoinIsland add(graph::Island* island);
  void clear()
  {
    chords.clear();
    notes.clear();
  }
  const JoinChord* chordsBegin(const JoinIsland& island) const { return chords.data() + island.firstChord; }
  const JoinChord* chordsEnd(const JoinIsland& island) const { return chords.data() + island.endChord; }
  const JoinNote* notesBegin(const JoinChord& chord) const { return notes.data() + chord.firstNote; }
  const JoinNote* notesEnd(const JoinChord& chord) const { return notes.data() + chord.endNote; }
};
} // namespace modern
