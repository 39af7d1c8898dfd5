#pragma once
// What joining the chords of a system (beams, tuplets, ties, the lines of the
// theory check) follows of the graph's links, read once per island into a
// few arrays: an island's chord tokens, each chord's island and notes, the
// note each note is tied from with that note's chord and island, whether a
// barline follows the island in its staff. All of it is derived from the
// links alone, so it holds while no list of links changes. The records are
// kept small: on a long score the joining step reads every one of them from
// memory at every layout.
#include "graph/MusicNode.h"

#include <cstdint>
#include <vector>

namespace modern
{
// The note a note is tied to from before, with that note's chord and island,
// and the island of the chord the tie ends at.
struct JoinTie
{
  graph::NoteNode* note = nullptr;
  graph::ChordToken* chord = nullptr; // or null
  graph::Island* island = nullptr;    // that chord's island, or null
  graph::Island* toIsland = nullptr;  // the island the tied note's chord hangs from, or null
};

struct JoinNote
{
  static constexpr std::uint32_t noTie = ~std::uint32_t(0);
  graph::NoteNode* note = nullptr;
  // The tie into this note from before (an index into the ties), or noTie.
  std::uint32_t tie = noTie;
};

struct JoinChord
{
  graph::ChordToken* chord = nullptr;
  std::uint32_t firstNote = 0, endNote = 0;
};

// 16 bytes, one per island of the grid. The chords of the whole index are
// far fewer than 2^29 (each record of one is 16 bytes).
struct JoinIsland
{
  graph::Island* island = nullptr;
  std::uint32_t firstChord = 0;
  std::uint32_t endChord : 29;
  std::uint32_t barlineFollows : 1;
  // Whether the instant's analysis token was sought down from the island:
  // for the islands of the top row only, which the piece keeps it for.
  std::uint32_t analysisSought : 1;
  // Whether a note of its chords is tied from before: the ties of an island
  // without are drawn without reading its chords and notes.
  std::uint32_t tiesInto : 1;
  JoinIsland() : endChord(0), barlineFollows(0), analysisSought(0), tiesInto(0) {}
};

class JoinIndex
{
public:
  std::vector<JoinChord> chords;
  std::vector<JoinNote> notes;
  std::vector<JoinTie> ties;

  // Appends the island's chords and their notes, and gives its record.
  JoinIsland add(graph::Island* island);
  void clear()
  {
    chords.clear();
    notes.clear();
    ties.clear();
  }
  const JoinChord* chordsBegin(const JoinIsland& island) const { return chords.data() + island.firstChord; }
  const JoinChord* chordsEnd(const JoinIsland& island) const { return chords.data() + island.endChord; }
  const JoinNote* notesBegin(const JoinChord& chord) const { return notes.data() + chord.firstNote; }
  const JoinNote* notesEnd(const JoinChord& chord) const { return notes.data() + chord.endNote; }
};
} // namespace modern
