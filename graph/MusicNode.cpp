/*
 * Gives score nodes their ownership rule, their text forms and the walks that lead from one to
 * another. The walks read the link lists kept by Node: a search first climbs InstantWiseLinks to
 * the top island, then goes down through the staves for an analysis token, or along PartWiseLinks
 * from instant to instant. Notes reach their chord and island by following links backward, and
 * tied notes are found through the TieSpan they share. Loops along a chain carry a ChainGuard, so
 * they end even if the links form a ring.
 */
#include "graph/MusicNode.h"

#include "graph/AnalysisToken.h"
#include "graph/ScoreNames.h"
#include "tonal/KeyCode.h"

namespace graph
{
MusicNode::MusicNode(int kind_) : Node(kind_) {}

MusicNode::~MusicNode()
{
  // Ownership is known here, while the node still answers as a music node.
  deleteOwnedNodes();
}

bool MusicNode::ownsNodeOfKind(int ownerKind, int otherKind) const
{
  // Kinds without a case, such as Property and ChordToken, own nothing: destroying such a node
  // removes its links and leaves the nodes at their far ends alive.
  switch (ownerKind)
  {
    case NodeKind::Island: return otherKind == NodeKind::Token || otherKind == NodeKind::Float;
    case NodeKind::Token:
      return otherKind == NodeKind::Note || otherKind == NodeKind::Float || otherKind == NodeKind::Marking;
    case NodeKind::Note: return otherKind == NodeKind::Float || otherKind == NodeKind::Marking;
    case NodeKind::Marking: return otherKind == NodeKind::Float;
    case NodeKind::Float: return otherKind == NodeKind::Float;
    default: return false;
  }
}

prim::String MusicNode::toString()
{
  // A key signature token labelled x goes from "KeySignatureToken:x" to "KeySignature:x" and ends
  // as "Key:x".
  prim::String text = NodeKindToString(kind);
  text << ":" << label;
  text.Replace("Token", "");
  text.Replace("Node", "");
  text.Replace("KeySignature", "Key");
  return text;
}

prim::String MusicNode::toShortString() { return NodeKindToString(kind); }

prim::String& MusicNode::propertyRef(const prim::String& name) { return properties[name]; }

prim::String MusicNode::getProperty(const prim::String& name) const
{
  const prim::StringMap& map = properties;
  return map[name];
}

void MusicNode::collectLinked(Node* node, prim::Array<MusicNode*>& result, int linkKind, int direction,
                              bool chain)
{
  // The array is emptied even when node is null, so earlier contents never survive the call.
  Node::collectLinked<NoteNode>(node, result, linkKind, direction, chain);
}

bool MusicNode::seekInstantTop(Node*& node)
{
  if (!node)
    return false;
  // On a ring of links the climb stops at the node reached so far and the answer is still true.
  ChainGuard guard(node);
  while (Node* above = node->next(InstantWiseLink, Backward))
  {
    if (!guard.step(above))
      break;
    node = above;
  }
  return true;
}

bool MusicNode::seekInstantTop(MusicNode*& node)
{
  Node* walked = node;
  const bool found = seekInstantTop(walked);
  // If the top node is not a MusicNode, the pointer becomes null although the answer is true, so
  // callers must test the pointer as well.
  node = dynamic_cast<MusicNode*>(walked);
  return found;
}

bool MusicNode::topOfInstant(Node*& node)
{
  if (!dynamic_cast<Island*>(node))
  {
    node = nullptr;
    return false;
  }
  ChainGuard guard(node);
  MusicNode* above = nullptr;
  // A failed search sets above to null, so node moves only after both tests have passed. Unlike
  // seekInstantTop, this climb passes over linked nodes that are not MusicNodes.
  while (findLinked<MusicNode>(node, above, InstantWiseLink, Backward) && guard.step(above))
    node = above;
  return true;
}

bool MusicNode::topOfInstant(MusicNode*& node)
{
  Node* walked = node;
  const bool found = topOfInstant(walked);
  node = static_cast<MusicNode*>(walked); // an island, or null
  return found;
}

AnalysisToken* MusicNode::findFirstTokenOfInstant(Node* node)
{
  // The climb starts from the given node itself and follows only InstantWiseLinks, so pass an
  // island: a token without such links counts as its own top, has nothing below it and yields
  // null.
  if (!seekInstantTop(node))
    return nullptr;
  MusicNode* island = dynamic_cast<MusicNode*>(node);
  if (!island)
    return nullptr;
  ChainGuard guard(island);
  MusicNode* below = nullptr;
  // The step down comes before the search, so the top island's own tokens are never examined. With
  // islands A, B and C from top to bottom, B is searched, then C; with A alone the result is null.
  while (findLinked<MusicNode>(island, below, InstantWiseLink, Forward) && guard.step(below))
  {
    island = below;
    // The first analysis token among the island's tokens. Every analysis
    // token carries its own kind (its constructor sets it), so the chords,
    // clefs and other tokens before it are passed over without the costlier
    // class test; grading and storing an analysis run this for every
    // position.
    const prim::int64 count = island->links.size();
    for (prim::int64 i = 0; i < count; i++)
      if (Node* other = Link::follow(island, island->links[i], TokenLink, Forward))
        if (other->kind == NodeKind::AnalysisToken)
          if (auto* token = dynamic_cast<AnalysisToken*>(other))
            return token;
  }
  return nullptr;
}

namespace
{
// Calls visit with each island of the top row from the node's instant on.
template <class Visit>
void walkInstants(Node* node, Visit visit)
{
  // This moves only the local copy of the pointer; the caller's node stays where it was.
  if (!MusicNode::seekInstantTop(node))
    return;
  ChainGuard guard(node);
  for (Node* island = node; island;)
  {
    visit(island);
    // The next island is read after the visit, so visit must leave the current island alive and
    // linked.
    Node* following = island->next(PartWiseLink, Forward);
    if (!following || !guard.step(following))
      break;
    island = following;
  }
}
} // namespace

void MusicNode::collectAnalysisTokens(Node* node, prim::Array<AnalysisToken*>& tokens)
{
  // Instants without an analysis token add nothing, so positions in the array need not match
  // positions of instants.
  walkInstants(node, [&](Node* island) {
    if (AnalysisToken* token = findFirstTokenOfInstant(island))
      tokens.Add() = token;
  });
}

void collectOverriddenAnalysisTokens(Node* node, juce::Array<AnalysisToken*>& tokens)
{
  walkInstants(node, [&](Node* island) {
    if (AnalysisToken* token = MusicNode::findFirstTokenOfInstant(island))
      if (!token->overrideAnalysis.isEmpty())
        tokens.add(token);
  });
}

Island::Island() : MusicNode(NodeKind::Island) {}

prim::String Island::toString()
{
  if (!hasTypesettingInfo())
    return MusicNode::toString();
  const TypesettingInfo* info = getTypesettingInfo();
  prim::String text = "Island:";
  text << info->index1 << "," << info->index2;
  return text;
}

NoteNode::NoteNode() : MusicNode(NodeKind::Note) { raw.clear(); }

NoteNode::~NoteNode() { raw.clear(); }

int NoteNode::getSignedField() const { return raw.getSignedField(); }

int NoteNode::getValueField() const { return raw.getStaffAccidental(); }

prim::String NoteNode::toShortString()
{
  prim::String text;
  text << getSignedField() << ":";
  if (raw.getFlag())
    text << "Rest";
  else
    text << menc::accidentalName(getValueField(), 4);
  return text;
}

ChordToken* NoteNode::getChordToken()
{
  ChordToken* chord = nullptr;
  // The chord is the source of a NoteLink, so the note looks backward to find it.
  findLinked<ChordToken>(this, chord, NoteLink, Backward);
  return chord;
}

Island* NoteNode::getIsland()
{
  ChordToken* chord = getChordToken();
  if (!chord)
  {
    prim::console.Line("Error: NoteNode has no parent");
    return nullptr;
  }
  Island* island = nullptr;
  if (!findLinkedIsland(chord, island, TokenLink, Backward))
  {
    prim::console.Line("Error: NoteNode has no parent island");
    return nullptr;
  }
  return island;
}

namespace
{
// The note tied to this one across one of its tie spans: the earlier note of
// a span whose later note this is, or the later note of one it starts.
NoteNode* tiedNeighbour(NoteNode* note, bool earlier)
{
  // Both tied notes are sources of their FloatLinks to the span, hence the forward search. For
  // notes a, b, c tied in a row, b has two spans: asked for the earlier note, only the span where
  // b is second matches and gives a; asked for the later one, the other span gives c.
  prim::Array<TieSpan*> spans;
  Node::collectLinked<TieSpan>(note, spans, FloatLink, Forward, false);
  for (TieSpan* span : spans)
  {
    NoteNode* first = nullptr;
    NoteNode* second = nullptr;
    if (span->getTiedNotes(first, second) && (earlier ? second : first) == note)
      return earlier ? first : second;
  }
  return nullptr;
}
} // namespace

NoteNode* NoteNode::getTiedFromNote() { return tiedNeighbour(this, true); }

NoteNode* NoteNode::getTiedToNote() { return tiedNeighbour(this, false); }

namespace
{
// Calls visit with the chord of the note and of every note tied after it.
template <class Visit>
void walkTiedChords(NoteNode* note, Visit visit)
{
  ChainGuard guard(note);
  while (note)
  {
    ChordToken* chord = note->getChordToken();
    // A note without a chord ends the walk before any visit, which leaves a total of 0 or an empty
    // list of marks.
    if (!chord)
      return;
    visit(chord);
    NoteNode* tied = note->getTiedToNote();
    if (tied && !guard.step(tied))
      return;
    note = tied;
  }
}
} // namespace

prim::Rational<long> NoteNode::getTiedDuration()
{
  prim::Rational<long> total(0);
  // Chords of 1/2 and 1/4 tied together give 3/4 from the first note but 1/4 from the second,
  // since earlier notes are not counted.
  walkTiedChords(this, [&](ChordToken* chord) { total += chord->duration; });
  return total;
}

void NoteNode::collectTiedMarks(prim::Array<prim::uint16>& marks)
{
  marks.Clear();
  walkTiedChords(this, [&](ChordToken* chord) {
    prim::Array<ArticulationMarking*> markings;
    Node::collectLinked<ArticulationMarking>(chord, markings, MarkingLink, Forward, false);
    for (ArticulationMarking* marking : markings)
      marks.Add() = marking->mark;
  });
}

Property::Property() : MusicNode(NodeKind::Property) {}

Property::Property(Node* owner, prim::int64 value_) : MusicNode(NodeKind::Property), value(value_)
{
  // The link does not make the owner responsible for deleting the property, because ownsNodeOfKind
  // accepts Property under no owner kind. With a null owner the property starts unlinked.
  if (owner)
    owner->connect(this, PropertyLink, Forward);
}

prim::String Property::toShortString() { return "Value"; }

Token::Token() : MusicNode(NodeKind::Token) {}

Token::Token(int kind_) : MusicNode(kind_) {}

prim::String Token::toShortString() { return "(Token)"; }

BarlineToken::BarlineToken() : Token(NodeKind::BarlineToken) {}

prim::String BarlineToken::toShortString() { return menc::BarlineTypeToString(barline); }

ChordToken::ChordToken() : Token(NodeKind::ChordToken) {}

prim::String ChordToken::toShortString()
{
  prim::String text = menc::RationalToString(duration);
  text << " @ " << menc::RationalToString(beat);
  prim::Array<NoteNode*> notes;
  getNotes(notes);
  for (NoteNode* note : notes)
    text << " " << note->toShortString();
  return text;
}

prim::int64 ChordToken::countNotes()
{
  prim::Array<NoteNode*> notes;
  getNotes(notes);
  // Rests are NoteNodes too and are counted.
  return notes.n();
}

prim::int32 ChordToken::derivedTupletNumber(prim::int32 number)
{
  // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, so 8 gives 0,
  // while 6 & 5 is 4, so 6 is returned. Testing number > 0 first also keeps number - 1 from
  // overflowing at the smallest value.
  const bool powerOfTwo = number > 0 && (number & (number - 1)) == 0;
  return number > 3 && !powerOfTwo ? number : 0;
}

ClefToken::ClefToken() : Token(NodeKind::ClefToken) {}

prim::String ClefToken::toShortString() { return menc::ClefTypeToString(clef); }

KeySignatureToken::KeySignatureToken() : Token(NodeKind::KeySignatureToken) {}

prim::String KeySignatureToken::toShortString() { return menc::KeyCode::toString(getKeyCode(1), 4); }

prim::int16 KeySignatureToken::getKeyCode(prim::int16 mode) const
{
  // A stored key already includes its mode, so the mode argument matters only when key is 0.
  if (key != 0)
    return key;
  return static_cast<prim::int16>(menc::KeyCode::make(keySignature, mode));
}

MeterToken::MeterToken() : Token(NodeKind::MeterToken) {}

prim::String MeterToken::toShortString() { return menc::MeterTypeToString(meter, 4); }

Float::Float() : MusicNode(NodeKind::Float) {}

Float::Float(int kind_) : MusicNode(kind_) {}

prim::String Float::toShortString() { return "(Float)"; }

MarkFloat::MarkFloat() : Float(NodeKind::MarkFloat) {}

prim::String MarkFloat::toShortString() { return menc::MarkToString(mark); }

TieSpan::TieSpan() : Float(NodeKind::TieSpan) {}

prim::String TieSpan::toShortString() { return "Tie"; }

bool TieSpan::getTiedNotes(NoteNode*& first, NoteNode*& second)
{
  first = nullptr;
  second = nullptr;
  prim::Array<Node*> linked;
  Node::collectLinked<Node>(this, linked, FloatLink, Backward, false);
  prim::Array<ChordToken*> chords;
  prim::Array<NoteNode*> notes;
  for (Node* node : linked)
    if (NoteNode* note = dynamic_cast<NoteNode*>(node))
      if (ChordToken* chord = dynamic_cast<ChordToken*>(note->next(NoteLink, Backward)))
      {
        // The two arrays grow together, so chords[i] is always the chord of notes[i]; the ordering
        // below relies on this.
        chords.Add() = chord;
        notes.Add() = note;
      }
  // Notes without a chord were skipped above, so a span with one usable note fails here, as does
  // one with three.
  if (chords.n() != 2)
    return false;
  ChordToken* a = chords[0];
  ChordToken* b = chords[1];
  // The chords' continuity link orders the notes. A voice that holds its
  // note while another voice moves has none (its next chord does not follow
  // on in the next moment): there the voice link, which joins every chord of
  // a voice to its next, orders them.
  for (int kind : {ContinuityLink, VoiceLink})
  {
    // Scanning a's links is enough, because a link between the chords is listed at both ends. All
    // of them are checked for ContinuityLink before VoiceLink is tried.
    const prim::int64 count = a->getLinkCount();
    for (prim::int64 i = 0; i < count; i++)
    {
      // This is a detached copy; its destruction at the end of each pass leaves the link lists
      // unchanged.
      const Link link = a->getLink(i);
      if (link.kind != kind)
        continue;
      if (link.source == a && link.target == b)
      {
        first = notes[0];
        second = notes[1];
      }
      else if (link.source == b && link.target == a)
      {
        // Here b is the source and so the earlier chord, which makes notes[1] the first note
        // whatever order the span lists them in.
        first = notes[1];
        second = notes[0];
      }
    }
    if (first && second)
      return true;
  }
  first = nullptr;
  second = nullptr;
  return false;
}

Marking::Marking() : MusicNode(NodeKind::Marking) {}

Marking::Marking(int kind_) : MusicNode(kind_) {}

prim::String Marking::toShortString() { return "(Marking)"; }

ArticulationMarking::ArticulationMarking() : Marking(NodeKind::ArticulationMarking) {}

prim::String ArticulationMarking::toShortString() { return menc::MarkToString(mark); }
} // namespace graph
