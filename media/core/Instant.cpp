/*
 * Turns one instant of the score graph, a vertical chain of islands with one island for each
 * staff, into a flat list of score records. The islands are gathered from top to bottom, and their
 * position in that list is the staff number used for clefs. Tokens are then visited staff by staff
 * to make records or to answer questions about the instant's kind, start and duration. The clef
 * list belongs to the caller and carries clefs from one instant to the next, so instants should be
 * collected in score order.
 */
#include "media/core/Instant.h"

#include "graph/MusicNode.h"
#include "theory/core/Note.h"

namespace menc
{
namespace
{
using graph::Node;

// The tokens hanging from an island, in link order.
void collectTokens(graph::Island* island, prim::Array<graph::Token*>& tokens)
{
  Node::collectLinked<graph::Token>(island, tokens, graph::TokenLink, graph::Forward, false);
}

int tokenKind(const graph::Token* token)
{
  if (dynamic_cast<const graph::BarlineToken*>(token))
    return BarlineInstant;
  if (dynamic_cast<const graph::ClefToken*>(token))
    return ClefInstant;
  if (dynamic_cast<const graph::ChordToken*>(token))
    return ChordInstant;
  if (dynamic_cast<const graph::MeterToken*>(token))
    return MeterInstant;
  if (dynamic_cast<const graph::KeySignatureToken*>(token))
    return KeySignatureInstant;
  return NoInstantKind;
}

// Calls visit(token, staff) for every token of the instant, island by island
// from the top and in link order, until visit returns false.
template <class Visit>
void forEachToken(Node* node, Visit visit)
{
  juce::Array<graph::Island*> islands;
  collectInstantIslands(node, islands);
  prim::Array<graph::Token*> tokens;
  for (int staff = 0; staff < islands.size(); ++staff)
  {
    collectTokens(islands[staff], tokens);
    for (graph::Token* token : tokens)
      if (!visit(token, staff))
        return;
  }
}

juce::Array<unsigned short> chordMarks(graph::ChordToken* chord)
{
  prim::Array<graph::ArticulationMarking*> markings;
  Node::collectLinked<graph::ArticulationMarking>(chord, markings, graph::MarkingLink, graph::Forward, false);
  juce::Array<unsigned short> marks;
  for (graph::ArticulationMarking* marking : markings)
    marks.add(marking->mark);
  return marks;
}
} // namespace

// Staffs skipped over get clef 0: setting staff 2 in an empty list first adds three zeros, then
// replaces the third. A negative staff is ignored.
void StaffClefList::set(int staff, int clef)
{
  if (staff < 0)
    return;
  while (clefs.size() <= staff)
    clefs.add(0);
  clefs.set(staff, juce::int16(clef));
}

// Nodes in the chain that are not islands are passed over and take no staff number. The walk ends
// with the chain or when the guard refuses the next node.
void collectInstantIslands(Node* node, juce::Array<graph::Island*>& islands)
{
  islands.clear();
  if (!graph::MusicNode::seekInstantTop(node))
    return;
  graph::ChainGuard guard(node);
  for (Node* island = node; island != nullptr;)
  {
    if (auto* i = dynamic_cast<graph::Island*>(island))
      islands.add(i);
    Node* below = island->next(graph::InstantWiseLink, graph::Forward);
    if (below != nullptr && !guard.step(below))
      break;
    island = below;
  }
}

// Looks at the first token of each island only; a staff that does not begin with a clef keeps the
// one it had.
void updateInstantClefs(Node* node, StaffClefList& clefs)
{
  juce::Array<graph::Island*> islands;
  collectInstantIslands(node, islands);
  prim::Array<graph::Token*> tokens;
  for (int staff = 0; staff < islands.size(); ++staff)
  {
    // Staffs come in rising order, so a list that is too short grows by one entry at a time.
    if (clefs.size() == staff)
      clefs.set(staff, 0);
    collectTokens(islands[staff], tokens);
    if (tokens.n() > 0)
      if (auto* clef = dynamic_cast<graph::ClefToken*>(tokens[0]))
        clefs.set(staff, clef->clef);
  }
}

// Appends records made with new and deletes none of them, so whoever holds the list must take care
// of them. A node that is not a chord adds nothing.
int chordToNoteData(juce::Array<ScoreData*>& records, Node* node, int clef, const MomentRules& rules)
{
  auto* chord = dynamic_cast<graph::ChordToken*>(node);
  if (chord == nullptr)
    return 0;
  prim::Array<graph::NoteNode*> notes;
  chord->getNotes(notes);
  const juce::Array<unsigned short> marks = chordMarks(chord);
  int appended = 0;
  for (graph::NoteNode* note : notes)
  {
    prim::Rational<long> duration = chord->duration;
    // A fresh copy for each note, so marks gathered along one note's tie do not spread to the rest
    // of the chord.
    juce::Array<unsigned short> noteMarks = marks;
    if (rules.mergeTies)
    {
      // Tested before the outgoing tie, so a note in the middle of a tie chain counts as a
      // continuation. With ties merged, the chain's first note alone stands for it, carrying the
      // tied duration and marks.
      if (note->getTiedFromNote() != nullptr)
      {
        if (rules.tieEndDropsRestOfChord)
          return 0;
        continue;
      }
      if (note->getTiedToNote() != nullptr)
      {
        duration = note->getTiedDuration();
        prim::Array<prim::uint16> tiedMarks;
        note->collectTiedMarks(tiedMarks);
        for (prim::uint16 mark : tiedMarks)
          noteMarks.add(mark);
      }
    }
    auto* record = new NoteData();
    record->setBeat(chord->beat);
    record->setDuration(duration);
    record->setVoice(int(chord->cachedVoiceID));
    record->setNote(MakePitch(note->raw, clef));
    record->setNode(note);
    record->marks = noteMarks;
    records.add(record);
    ++appended;
  }
  return appended;
}

// Barlines add no record but still count for the kind returned. A null node gives NoInstantKind.
int collectMoment(Node* node, StaffClefList& clefs, juce::Array<ScoreData*>& records, const MomentRules& rules)
{
  if (node == nullptr)
    return NoInstantKind;
  if (rules.clefsFromFirstToken)
    updateInstantClefs(node, clefs);
  forEachToken(node, [&](graph::Token* token, int staff) {
    if (auto* key = dynamic_cast<graph::KeySignatureToken*>(token))
      records.add(new KeyData(key->getKeyCode(1), 0, 0));
    else if (auto* clef = dynamic_cast<graph::ClefToken*>(token))
    {
      // Without the first-token rule a clef takes effect where it is met, so it applies to chords
      // after it on the same staff.
      if (!rules.clefsFromFirstToken)
        clefs.set(staff, clef->clef);
      records.add(new ClefData(clef->clef, 0, 0));
    }
    else if (auto* meter = dynamic_cast<graph::MeterToken*>(token))
      records.add(new MeterData(meter->meter, 0, 0));
    else if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
      chordToNoteData(records, chord, clefs.get(staff), rules);
    return true;
  });
  return instantKind(node);
}

// Takes the beat of the first chord found from the top; without a chord the default value is
// returned.
prim::Rational<long> instantStart(Node* node)
{
  prim::Rational<long> start;
  forEachToken(node, [&](graph::Token* token, int) {
    auto* chord = dynamic_cast<graph::ChordToken*>(token);
    if (chord == nullptr)
      return true;
    start = chord->beat;
    return false;
  });
  return start;
}

// The first token of a known kind decides: a clef on the top staff makes this a clef instant even
// if a lower staff has a chord.
int instantKind(Node* node)
{
  int kind = NoInstantKind;
  forEachToken(node, [&](graph::Token* token, int) {
    kind = tokenKind(token);
    return kind == NoInstantKind;
  });
  return kind;
}

// Zero unless the instant's kind is a chord; chords whose own value is zero are passed over in
// favour of a later one.
prim::Rational<long> instantDuration(Node* node)
{
  prim::Rational<long> duration(0);
  if (instantKind(node) != ChordInstant)
    return duration;
  forEachToken(node, [&](graph::Token* token, int) {
    auto* chord = dynamic_cast<graph::ChordToken*>(token);
    if (chord == nullptr || chord->instantDuration == prim::Rational<long>(0))
      return true;
    duration = chord->instantDuration;
    return false;
  });
  return duration;
}
} // namespace menc
