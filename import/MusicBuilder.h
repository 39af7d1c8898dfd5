#pragma once
// Builds the music graph of a menc::Music from an imported score: a grid of
// islands (one row per staff, one column per moment), clef, key, meter,
// barline and chord tokens hanging from the islands, notes, ties and marks
// hanging from the chords, voice links between successive chords of a voice,
// and a last row of islands with one analysis token each under the lowest
// staff. The stem direction of every voice and the voices of every staff are
// decided first (StemDirectionMomentTracker) and stored in the graph.
//
// The builder is a deferred score walk: it sees every moment before it builds
// any column, merges the clef, meter and key moments that follow one another,
// and then makes one column per remaining moment.
#include "import/ScoreWalker.h"
#include "score/Music.h"

#include <vector>

namespace graph
{
class ChordToken;
class Island;
class Token;
} // namespace graph

namespace menc
{
class MusicBuilder : public ScoreWalker
{
public:
  // Builds into the given graph, which should be empty (its islands are
  // cleared when the walk begins).
  explicit MusicBuilder(Music& music) : music(music) {}

  void scoreWalkerBegin(const Score& score) override;
  void scoreWalkerMomentsCollected(const Score& score, juce::Array<Rational>& durations,
                                   std::vector<Records>& moments) override;
  void scoreWalkerMoment(const Score& score, const Rational& duration, const Records& records) override;
  void scoreWalkerFinalize(const Score& score, bool failed) override;

  // The token for one record hung from no island yet: a chord token with its
  // first note (linked from the continuing chord by a ContinuityLink and from
  // the voice's last chord by a VoiceLink, tied to the continuing chord where
  // the record ends a tie, with its marks), or a clef, key, meter or barline
  // token; null for any other record.
  graph::Token* ScoreDataToToken(const ScoreData& record, int staffIndex, const Rational& duration,
                                 graph::ChordToken* continuing, graph::ChordToken* last);

  // Orders a moment's records: empty slots last, then by part, then by staff.
  static void SortScoreData(Records& records);

private:
  // The state of one voice while the moments are replayed.
  struct Info
  {
    Rational remaining = Rational(0);
    graph::ChordToken* continuing = nullptr;
    graph::ChordToken* last = nullptr;
    graph::ChordToken* current = nullptr;
    bool started = false;
  };

  void makeColumn();
  graph::Island* island(int staff) const; // staff number from 1; null outside
  void hang(int staff, graph::Token* token);
  void addNote(graph::ChordToken& chord, const NoteData& record, int staffIndex, graph::ChordToken* continuing);
  void tieToContinuing(graph::Node& note, const NoteData& record, int staffIndex, graph::ChordToken* continuing);
  short clefOf(int staffIndex) const;
  void addAnalysisRow();

  Music& music;
  std::vector<graph::Island*> column; // current column, top to bottom
  std::vector<short> clefs;           // current clef per staff index
  int firstStaff = 1, lastStaff = 0, staffCount = 0;
  std::vector<Info> voices; // index = voice number - 1
};

// Builds the graph of the music from the score (a deferred walk); false when
// the score's voices do not line up, in which case the graph holds only what
// was built before the walk stopped.
bool buildFromScore(Music& music, const Score& score);
} // namespace menc
