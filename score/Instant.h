#pragma once
// The score records of one instant of a music graph: the column of islands
// that one moment of the score forms, read from the top staff down. The
// theory walk and playback share these helpers; where the two read an instant
// differently (the end of a tie, which clef tokens set a staff's clef) the
// caller says which rules apply.
#include "graph/ScoreData.h"
#include "primitives/Rational.h"

#include <juce_core/juce_core.h>

namespace graph
{
class Node;
class Island;
} // namespace graph

namespace menc
{
// What the first barline, chord, clef, key-signature or meter token of an
// instant is; other tokens are passed over.
enum InstantKind
{
  NoInstantKind = 0,
  BarlineInstant = 1,
  ChordInstant = 2,
  ClefInstant = 3,
  KeySignatureInstant = 4,
  MeterInstant = 5
};

// The last clef code seen on each staff, by the staff's position in the
// column (0 the top staff); 0 where no clef is known yet.
class StaffClefList
{
public:
  int get(int staff) const { return clefs[staff]; }
  // Grows the list with unknown clefs as far as the staff.
  void set(int staff, int clef);
  int size() const { return clefs.size(); }
  void clear() { clefs.clear(); }

private:
  juce::Array<juce::int16> clefs;
};

struct MomentRules
{
  // A note tied to later notes gets the duration and marks of the whole tie,
  // and a note continuing a tie from an earlier one yields no record (the
  // other notes of its chord still do).
  bool mergeTies = true;
  // Clefs are taken from islands whose first token is a clef, before the
  // instant is read (playback); otherwise every clef token sets its staff's
  // clef where it is met, before the notes after it (the walk).
  bool clefsFromFirstToken = false;

  static MomentRules forWalk(bool mergeTies) { return {mergeTies, false}; }
  static MomentRules forPlayback() { return {true, true}; }
};

// Kind, start and duration of an instant (instantKind, instantStart and
// instantDuration), read in one pass.
struct InstantSummary
{
  int kind = NoInstantKind;
  prim::Rational<long> start;
  prim::Rational<long> duration{0};
};

// Appends the records of the node's instant: a KeyData, ClefData or MeterData
// per key signature, clef or meter token and a NoteData per note of each
// chord token, island by island from the top and token by token in link
// order. Keeps the clef list current. Returns the instant's kind; 0 and
// nothing appended for a null node. The summary, when given, receives the
// instant's kind, start and duration from the same pass.
int collectMoment(graph::Node* node, StaffClefList& clefs, juce::Array<ScoreData*>& records, const MomentRules& rules,
                  InstantSummary* summary = nullptr);
InstantSummary summarizeInstant(graph::Node* node);

// The records of one chord token, its staff's clef given; returns how many
// records were appended.
int chordToNoteData(juce::Array<ScoreData*>& records, graph::Node* chord, int clef, const MomentRules& rules);

// Takes the clef of every island of the instant whose first token is a clef.
void updateInstantClefs(graph::Node* node, StaffClefList& clefs);

// The "Beat" of the first chord token going down the instant; empty when
// there is none.
prim::Rational<long> instantStart(graph::Node* node);
// For a chord instant, the first "InstantDuration" going down the column
// that is not exactly 0/1 (0/1 when there is none); 0/1 for other instants.
prim::Rational<long> instantDuration(graph::Node* node);
int instantKind(graph::Node* node);
} // namespace menc
