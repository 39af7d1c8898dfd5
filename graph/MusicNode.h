#pragma once
// The musical nodes of a score graph: every node of a score is a MusicNode
// (a graph::Node with string properties, the engraver's typesetting record
// and a drawing colour). Ownership between nodes goes by exact kinds (see
// MusicNode::ownsNodeOfKind); searches go by class.
#include "graph/Node.h"
#include "primitives/Color.h"
#include "primitives/CountedPointer.h"
#include "primitives/Rational.h"
#include "primitives/StringMap.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

class Archive;

namespace graph
{
class MusicNode : public Node
{
public:
  // The base of the engraver's record of a node's graphics (modern::Stamp).
  class TypesettingInfo
  {
  public:
    // For an island, the engraver keeps its place in the vertical order of
    // the staves in index1.
    prim::int64 index1 = -1;
    prim::int64 index2 = -1;

    TypesettingInfo() = default;
    TypesettingInfo(const TypesettingInfo&) = default;
    TypesettingInfo& operator=(const TypesettingInfo&) = default;
    virtual ~TypesettingInfo() = default;
  };

  prim::StringMap properties;
  prim::CountedPointer<TypesettingInfo> typesettingInfo;
  lumo::Color color; // opaque black

  explicit MusicNode(int kind);
  ~MusicNode() override;

  // True exactly for the owner/owned kind pairs island/token, island/float,
  // token/note, token/float, token/marking, note/float, note/marking,
  // marking/float and float/float, compared as exact kinds: a chord token
  // (1005) is not a token (1003) here.
  bool ownsNodeOfKind(int ownerKind, int otherKind) const override;

  // The node's kind name, a colon and its label, with "Token" and "Node"
  // removed and "KeySignature" shortened to "Key" (label included).
  virtual prim::String toString();
  // A short text of the node's content.
  virtual prim::String toShortString();

  // The body every node class stores first: the properties (graph/NodeArchive.h).
  void serialize(Archive& archive);

  bool hasTypesettingInfo() const { return typesettingInfo.isValid(); }
  TypesettingInfo* getTypesettingInfo() const { return typesettingInfo.get(); }

  // The named property for writing; a missing name is added with the empty
  // value. The reference is valid only until the next lookup of this node's
  // properties (any propertyRef or getProperty), which may sort the map, drop
  // entries or move them: write through it at once, e.g.
  // node->propertyRef("Annotation") = text, and never keep it.
  prim::String& propertyRef(const prim::String& name);
  // The named property's value, or the empty value when it is missing.
  prim::String getProperty(const prim::String& name) const;

  // The notes linked from a node (class NoteNode) collected as music nodes.
  using Node::collectLinked;
  static void collectLinked(Node* node, prim::Array<MusicNode*>& result, int linkKind, int direction,
                            bool chain);

  // Moves the pointer up its instant (InstantWiseLink backward) to the
  // instant's top island; false for null.
  static bool seekInstantTop(Node*& node);
  static bool seekInstantTop(MusicNode*& node);
  // The same walk for an island only: any other node (or null) becomes null
  // and the answer is false.
  static bool topOfInstant(Node*& node);
  static bool topOfInstant(MusicNode*& node);
  // The analysis token of the node's instant: the first one hanging from an
  // island below the instant's top island.
  static AnalysisToken* findFirstTokenOfInstant(Node* node);
  // Appends the analysis token of each instant from the node's instant to the
  // last one (the array is not emptied).
  static void collectAnalysisTokens(Node* node, prim::Array<AnalysisToken*>& tokens);
};

// Appends, for each instant from the node's instant to the last, the analysis
// token whose override layer is not empty (the array is not emptied).
void collectOverriddenAnalysisTokens(Node* node, juce::Array<AnalysisToken*>& tokens);
// The same walk under the name the engraver's highlighting uses.
inline void collectFirstTokensOfInstants(Node* node, juce::Array<AnalysisToken*>& tokens)
{
  collectOverriddenAnalysisTokens(node, tokens);
}

class Island : public MusicNode
{
public:
  Island();
  // With a typesetting record: "Island:", index1, "," and index2.
  prim::String toString() override;
};

class ChordToken;

class NoteNode : public MusicNode
{
public:
  menc::Note raw;          // staff layout; cleared (not valid) after construction
  bool locked = false;
  prim::int32 restPosition = 0;

  NoteNode();
  ~NoteNode() override;
  void serialize(Archive& archive);

  // Staff position and accidental word, or the position and "Rest".
  prim::String toShortString() override;

  // The staff position held in raw, 0 when raw is not valid.
  int getSignedField() const;
  // The accidental code held in raw, natural (2) when raw is empty or a rest.
  int getValueField() const;

  // The chord token the note hangs from, or null.
  ChordToken* getChordToken();
  // The island of the note's chord, or null with an error line on the console.
  Island* getIsland();
  // The note tied to this one from before, and the note this one is tied to.
  NoteNode* getTiedFromNote();
  NoteNode* getTiedToNote();
  // The durations of the chords of this note and of every note tied after it.
  prim::Rational<long> getTiedDuration();
  // The marks of the articulations on the chords of this note and of every
  // note tied after it, in order (the array is emptied first).
  void collectTiedMarks(prim::Array<prim::uint16>& marks);
};

// One number hung from the top island of an instant by a PropertyLink.
class Property : public MusicNode
{
public:
  prim::int64 value = 0;

  Property();
  // Sets the value and links the owner to the new property.
  Property(Node* owner, prim::int64 value);
  void serialize(Archive& archive);
  prim::String toShortString() override;
};

class Token : public MusicNode
{
public:
  float offset = 0; // horizontal offset written by the engraver

  Token();
  explicit Token(int kind);
  prim::String toShortString() override;
  // The engraver's hook; does nothing in every token class.
  virtual void engrave(Node*, Node*) {}
};

class BarlineToken : public Token
{
public:
  prim::int16 barline = 0;

  BarlineToken();
  void serialize(Archive& archive);
  prim::String toShortString() override;
};

// A chord or a rest of one voice at one instant; its notes hang from it by
// NoteLinks.
class alignas(64) ChordToken : public Token
{
public:
  // What the joining of chords (beams, tuplets, ties) reads and writes of
  // every chord comes first and fills the two cache lines after the token's
  // offset (a chord starts on a line): on a long score each line it reaches
  // is read from memory again at every layout.
  prim::int64 cachedVoiceID = 0;
  prim::int32 direction = 0; // engraver's chosen direction, 1 or -1
  prim::int32 beamedDirection = 0;
  prim::int32 staffIndexID = 0;
  // Working values of the beam and tuplet engraving (these three and the
  // five doubles below), rewritten at every layout and never stored; each
  // starts at 0 so that a rest inside a group or ending a tuplet reads
  // defined values.
  float middlePosition = 0;
  prim::int32 stemScore = 0;
  bool tupletNumbered = false;
  bool startTuplet = false;
  bool endTuplet = false;
  // What the engraving of the chord last found of its notes, so that the
  // joining reads none of them again: 0 before any engraving, 1 with a note
  // other than a rest (middlePosition then holds their midpoint), 2 with
  // rests alone or no notes. The notes are only engraved again when they
  // change. Never stored.
  prim::uint8 engravedNotes = 0;
  prim::Rational<long> duration;
  prim::Rational<long> beat;
  juce::Array<prim::uint16> beams; // level in the high byte, state in the low byte
  double islandX = 0;              // the island's x in its system
  double stemX = 0;                // in the island's coordinates
  double stemStartY = 0;
  double naturalStemEndY = 0;
  double beamY = 0;

  prim::int32 voiceDirection = 0; // engraver's, from the graph's voiceDirections
  prim::int32 measure = 0;
  prim::int32 tupletNum1 = 0;
  prim::int32 tupletNum2a = 0;
  prim::int32 tupletNum2 = 0;
  prim::Rational<long> instantDuration;
  juce::Array<prim::uint16> autoBeams; // from the automatic beaming; not stored

  ChordToken();
  void serialize(Archive& archive);
  // Durations and notes: "duration @ beat" and each note's short text.
  prim::String toShortString() override;

  // The chord's notes in link order (the array is emptied first).
  template <class E>
  void getNotes(prim::Array<E*>& notes)
  {
    Node::collectLinked<NoteNode>(this, notes, NoteLink, Forward, false);
  }
  prim::int64 countNotes();

  // tupletNum2a when it is above 3 and not a power of two, else 0.
  static prim::int32 derivedTupletNumber(prim::int32 tupletNum2a);
};

class ClefToken : public Token
{
public:
  prim::int16 clef = 0;

  ClefToken();
  void serialize(Archive& archive);
  prim::String toShortString() override;
};

class KeySignatureToken : public Token
{
public:
  prim::int16 key = 0;          // full key code with its mode; 0 when none
  prim::int16 keySignature = 0; // key index without a mode

  KeySignatureToken();
  void serialize(Archive& archive);
  prim::String toShortString() override;
  // key when it is set, otherwise the key code of keySignature in the mode.
  prim::int16 getKeyCode(prim::int16 mode) const;
};

class MeterToken : public Token
{
public:
  prim::int16 meter = 0;

  MeterToken();
  void serialize(Archive& archive);
  prim::String toShortString() override;
};

class Float : public MusicNode
{
public:
  Float();
  explicit Float(int kind);
  prim::String toShortString() override;
};

class MarkFloat : public Float
{
public:
  prim::uint16 mark = 0;

  MarkFloat();
  void serialize(Archive& archive);
  prim::String toShortString() override;
};

// A tie: both tied notes link to it by FloatLinks.
class TieSpan : public Float
{
public:
  TieSpan();
  prim::String toShortString() override;
  // The note of the earlier chord and the note of the later one; false with
  // both null unless exactly two notes in chords joined by a ContinuityLink
  // link to the span.
  virtual bool getTiedNotes(NoteNode*& first, NoteNode*& second);
};

class Marking : public MusicNode
{
public:
  Marking();
  explicit Marking(int kind);
  prim::String toShortString() override;
};

class ArticulationMarking : public Marking
{
public:
  prim::uint16 mark = 0;

  ArticulationMarking();
  void serialize(Archive& archive);
  prim::String toShortString() override;
};
} // namespace graph
