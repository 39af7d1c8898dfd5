/*
 * Reads one instant of the score graph, either as a short summary or as a list of data records.
 * All of it rests on one walk: forEachIsland goes from the top island downwards, and forEachToken
 * sorts the tokens of each island by kind. The Summarizer takes in those tokens, and collectMoment
 * also turns them into records on the same pass. The caller keeps the StaffClefList between calls,
 * and notes get their pitch from the clef stored there, so instants must be passed in score order.
 */
#include "score/Instant.h"

#include "graph/MusicNode.h"
#include "tonal/Note.h"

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

// The instant kind a token stands for; 0 for tokens of other kinds. The
// node kind picks the one class to test.
int tokenKind(const graph::Token* token)
{
  // A token whose class does not match its node kind counts as no kind. That is what entitles
  // callers to use static_cast once they know the kind returned here.
  switch (token->kind)
  {
  case graph::NodeKind::BarlineToken:
    return dynamic_cast<const graph::BarlineToken*>(token) ? BarlineInstant : NoInstantKind;
  case graph::NodeKind::ClefToken:
    return dynamic_cast<const graph::ClefToken*>(token) ? ClefInstant : NoInstantKind;
  case graph::NodeKind::ChordToken:
    return dynamic_cast<const graph::ChordToken*>(token) ? ChordInstant : NoInstantKind;
  case graph::NodeKind::MeterToken:
    return dynamic_cast<const graph::MeterToken*>(token) ? MeterInstant : NoInstantKind;
  case graph::NodeKind::KeySignatureToken:
    return dynamic_cast<const graph::KeySignatureToken*>(token) ? KeySignatureInstant : NoInstantKind;
  default:
    return NoInstantKind;
  }
}

// Calls visit(island, staff) for every island of the node's instant from the
// top; staff counts the islands from 0.
template <class Visit>
void forEachIsland(Node* node, Visit visit)
{
  // Without a top nothing is visited, so callers end with an empty summary and no records.
  if (!graph::MusicNode::seekInstantTop(node))
    return;
  graph::ChainGuard guard(node);
  int staff = 0;
  for (Node* island = node; island != nullptr;)
  {
    // Nodes that are not islands are passed over without using up a number: island, other node,
    // island gives staves 0 and 1.
    if (auto* i = dynamic_cast<graph::Island*>(island))
      visit(i, staff++);
    Node* below = island->next(graph::InstantWiseLink, graph::Forward);
    island = below != nullptr && guard.step(below) ? below : nullptr;
  }
}

// Calls visit(token, kind, staff) for every token of the instant, island by
// island from the top and in link order.
template <class Visit>
void forEachToken(Node* node, Visit visit)
{
  prim::Array<graph::Token*> tokens;
  forEachIsland(node, [&](graph::Island* island, int staff) {
    collectTokens(island, tokens);
    for (graph::Token* token : tokens)
      visit(token, tokenKind(token), staff);
  });
}

// Builds the summary of an instant from its tokens in order.
class Summarizer
{
public:
  void add(graph::Token* token, int kind)
  {
    // The first token of a known kind names the instant, and later ones cannot change it. A clef
    // followed by a chord gives ClefInstant, though the start still comes from the chord.
    if (summary.kind == NoInstantKind)
      summary.kind = kind;
    if (kind != ChordInstant)
      return;
    auto* chord = static_cast<graph::ChordToken*>(token);
    if (!seenChord)
      summary.start = chord->beat;
    seenChord = true;
    // Start and duration may come from different chords: if the first has instantDuration 0 and
    // the second 1/4, the start is the first one's beat and the duration 1/4.
    if (!seenDuration && chord->instantDuration != prim::Rational<long>(0))
    {
      firstDuration = chord->instantDuration;
      seenDuration = true;
    }
  }

  InstantSummary finish() const
  {
    InstantSummary result = summary;
    // An instant named by another kind keeps the default duration even when it contains chords.
    if (result.kind == ChordInstant && seenDuration)
      result.duration = firstDuration;
    return result;
  }

private:
  InstantSummary summary;
  bool seenChord = false;
  bool seenDuration = false;
  prim::Rational<long> firstDuration;
};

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

void StaffClefList::set(int staff, int clef)
{
  if (staff < 0)
    return;
  // Skipped staves are filled with 0: setting staff 2 to clef 5 in an empty list gives 0, 0, 5.
  while (clefs.size() <= staff)
    clefs.add(0);
  clefs.set(staff, juce::int16(clef));
}

// Looks at the first token of each island alone. A staff that does not begin with a clef keeps the
// one it had from earlier instants.
void updateInstantClefs(Node* node, StaffClefList& clefs)
{
  prim::Array<graph::Token*> tokens;
  forEachIsland(node, [&](graph::Island* island, int staff) {
    // Staves arrive in order from 0, so a new staff is always the next free index. Existing
    // entries are not reset.
    if (clefs.size() == staff)
      clefs.set(staff, 0);
    collectTokens(island, tokens);
    if (tokens.n() > 0 && tokenKind(tokens[0]) == ClefInstant)
      clefs.set(staff, static_cast<graph::ClefToken*>(tokens[0])->clef);
  });
}

// Appends one record per note and returns how many were added, 0 when the node is not a chord. The
// records are plain pointers made with new, which the array does not delete, so the caller has to.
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
    // Each note gets its own copy of the chord's marks, so that marks gathered along one note's
    // ties do not reach the other notes of the chord.
    juce::Array<unsigned short> noteMarks = marks;
    if (rules.mergeTies)
    {
      // A note tied from an earlier one gets no record, since the note that starts the chain is
      // recorded with the tied duration. Two tied notes thus give one record, not two.
      if (note->getTiedFromNote() != nullptr)
        continue;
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

int collectMoment(Node* node, StaffClefList& clefs, juce::Array<ScoreData*>& records, const MomentRules& rules,
                  InstantSummary* summary)
{
  if (node == nullptr)
  {
    // The summary is reset here too, so a caller that reuses one does not read values of the
    // previous instant.
    if (summary != nullptr)
      *summary = InstantSummary();
    return NoInstantKind;
  }
  // Under this rule all staves get their clefs in a separate pass before any note is given a
  // pitch. Otherwise the clefs change during the main walk, and a clef affects just the chords
  // that follow it.
  if (rules.clefsFromFirstToken)
    updateInstantClefs(node, clefs);
  Summarizer summarizer;
  forEachToken(node, [&](graph::Token* token, int kind, int staff) {
    summarizer.add(token, kind);
    switch (kind)
    {
    case KeySignatureInstant:
      records.add(new KeyData(static_cast<graph::KeySignatureToken*>(token)->getKeyCode(1), 0, 0));
      break;
    case ClefInstant:
    {
      const int clef = static_cast<graph::ClefToken*>(token)->clef;
      // When the first-token rule is on, a clef further along the island still yields a record but
      // leaves the list alone.
      if (!rules.clefsFromFirstToken)
        clefs.set(staff, clef);
      records.add(new ClefData(clef, 0, 0));
      break;
    }
    case MeterInstant:
      records.add(new MeterData(static_cast<graph::MeterToken*>(token)->meter, 0, 0));
      break;
    case ChordInstant:
      chordToNoteData(records, token, clefs.get(staff), rules);
      break;
    // Barlines end up here: they count in the summary but add no record.
    default:
      break;
    }
  });
  const InstantSummary result = summarizer.finish();
  if (summary != nullptr)
    *summary = result;
  return result.kind;
}

// The three functions below each repeat this whole walk, so code that needs several of the values
// should call this once.
InstantSummary summarizeInstant(Node* node)
{
  Summarizer summarizer;
  forEachToken(node, [&](graph::Token* token, int kind, int) { summarizer.add(token, kind); });
  return summarizer.finish();
}

prim::Rational<long> instantStart(Node* node)
{
  return summarizeInstant(node).start;
}

int instantKind(Node* node)
{
  return summarizeInstant(node).kind;
}

prim::Rational<long> instantDuration(Node* node)
{
  return summarizeInstant(node).duration;
}
} // namespace menc
