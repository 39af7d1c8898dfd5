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

#include <unordered_map>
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
  // the voice's last chord by a VoiceLink, tied to a note of the same pitch in
  // tiedFrom where the record ends a tie, with its marks), or a clef, key,
  // meter or barline token; null for any other record.
  graph::Token* ScoreDataToToken(const ScoreData& record, int staffIndex, const Rational& duration,
                                 graph::ChordToken* continuing, graph::ChordToken* last,
                                 graph::ChordToken* tiedFrom = nullptr);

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
    // The chord the notes of the current chord may be tied from: the voice's
    // chord before it, however many moments (barlines, other voices' notes,
    // clefs, tempo marks) lie between them, unless the voice fell silent in
    // between. The continuing chord cannot serve: it is forgotten in every
    // moment in which another voice moves while this one holds its note.
    graph::ChordToken* tiedFrom = nullptr;
    // Set when the voice was silent (a rest the voice separation added)
    // since its last chord.
    bool silentSinceLast = false;
  };

  void makeColumn();
  graph::Island* island(int staff) const; // staff number from 1; null outside
  void hang(int staff, graph::Token* token);
  void addNote(graph::ChordToken& chord, const NoteData& record, int staffIndex, graph::ChordToken* tiedFrom);
  void tieTo(graph::Node& note, const NoteData& record, graph::ChordToken* tiedFrom);
  // Notes that a voice's silence between two chords: no tie reaches across.
  void noteSilences(const Records& records);
  // Counts a moment of the given duration against every voice's latest chord.
  void advanceVoices(const Rational& duration);
  // A moment in which nothing is placed but the rests the voice separation
  // added (a voice resting while every other voice holds its note) makes no
  // column; its time goes to the latest column of chords.
  void carrySilentMoment(const Rational& duration, const Records& records);
  short clefOf(int staffIndex) const;
  void addAnalysisRow();

  Music& music;
  std::vector<graph::Island*> column; // current column, top to bottom
  std::vector<short> clefs;           // current clef per staff index
  int firstStaff = 1, lastStaff = 0, staffCount = 0;
  std::vector<Info> voices; // index = voice number - 1
  // The chord tokens of the latest column that has any.
  std::vector<graph::ChordToken*> lastChords;
  // The written pitch of every note node made in this walk, for the ties.
  std::unordered_map<const graph::Node*, int> pitchKeys;
  // Each part number's first part, found once: a search of the parts for
  // every part of every moment grew with the square of the parts.
  std::unordered_map<int, const Part*> partsByNumber;
};

// Builds the graph of the music from the score (a deferred walk); false when
// the score's voices do not line up, in which case the graph holds only what
// was built before the walk stopped.
bool buildFromScore(Music& music, const Score& score);
} // namespace menc
