#pragma once
// What the piece layout and the token engravers share: the chord records of
// an island (ChordState) with their extents and order, the chord engraving
// state of one chord, the instant flags kept in the graph, the instant record
// that gathers one instant's stamps, and the last graph query of the
// engravers (hasBarlineBelow).
#include "engraving/Stamp.h"
#include "graph/MusicNode.h"
#include "primitives/Array.h"
#include "primitives/CountedPointer.h"
#include "primitives/List.h"
#include "primitives/Planar.h"
#include "primitives/Rational.h"
#include "primitives/String.h"

namespace modern
{
// One chord of an island as the layout sees it.
struct ChordState
{
  // The mean of the chord's highest and lowest positions (its rest's position
  // for a rest); 999 for a token that is not a chord, so that such records
  // sort last.
  double key = 0.0;
  prim::int64 lowest = 0;
  prim::int64 highest = 0;
  bool restsOnly = false;
  graph::ChordToken* chord = nullptr;
  prim::int32 direction = 0; // stem: 1 up, -1 down, 0 none
  graph::ChordToken* previous = nullptr; // the chord before it in its voice
};
using ChordStates = prim::Array<ChordState>;

constexpr double NonChordKey = 999.0;

// Fills the record's positions, key and rests-only flag from its chord (no
// chord leaves it as it is). A chord with a rest counts as that rest alone.
void fillExtents(ChordState& state);
// One record per token of the island, in link order, with extents filled for
// the chords and the key NonChordKey for the others (the list is emptied
// first).
void collectChordStates(graph::Node* island, ChordStates& states);
// Sorts by ascending key unless the records already are in that order, so
// that equal keys keep their order in an ordered list.
void sortChordStates(ChordStates& states);

// One note or rest of a chord being engraved.
struct ChordEntry
{
  bool rest = false;
  prim::int64 position = 0;
  // The written alteration code, later the one to print (-1 for none).
  prim::int16 alteration = 2;
  graph::NoteNode* note = nullptr;
};

// Everything the chord engraving works out for one chord.
struct ChordEngravingState
{
  bool beamed = false;
  bool stemUp = true;
  prim::Rational<long> duration{1, 4};
  prim::int32 tupletNumerator = 1;
  prim::int32 tupletDenominator = 1;
  prim::int64 staffLines = 5;
  bool restsOnly = false;
  bool hasRests = false;
  // A rest that is its voice's only chord from barline to barline: drawn as
  // a whole rest without dots whatever the meter.
  bool measureRest = false;
  float restScale = 1.0f;
  prim::planar::Vector stemEnd;
  prim::Array<prim::List<ChordEntry>> clusters; // the notes in clusters of seconds
  prim::List<ChordEntry> entries;
  graph::ChordToken* chord = nullptr;

  // The highest and lowest positions of the notes and their mean; a chord of
  // rests only measures its rests; all 0 for no entry.
  void extents(prim::int64& lowest, prim::int64& highest, double& mean) const;
};

// The state of a chord for engraving: every note and rest of the token in
// link order; rests only when there is no note.
void fillChordEngravingState(ChordEngravingState& state, graph::ChordToken* chord);
// The same for the layout's extents: the first rest met makes the chord a
// rest of its own, holding only that rest.
void fillChordEngravingStateForLayout(ChordEngravingState& state, graph::ChordToken* chord);

// The staff positions of a chord's highest and lowest notes (a rest by its
// rest position), and their mean, optionally without rests; 0 when the
// chord has none.
// The staff position of a note, a rest's by its rest position.
prim::int64 notePosition(graph::NoteNode* note);
prim::int64 highestNotePosition(graph::ChordToken* chord);
prim::int64 lowestNotePosition(graph::ChordToken* chord);
double chordMidpoint(graph::ChordToken* chord, bool skipRests);

// The marks an instant carries. Each is a graph::Property hung by a forward
// PropertyLink from the top island of its instant.
enum InstantFlag : prim::int64
{
  SystemBreak = 1,
  OptionalBreak = 2,
  RepeatingInstant = 3,
  AbsorbedInstant = 4
};
using InstantFlags = prim::Array<prim::int64>;

prim::count indexOfFlag(const InstantFlags& flags, prim::int64 code);
bool containsFlag(const InstantFlags& flags, prim::int64 code);
// Appends the code unless the array holds it already.
void addFlag(InstantFlags& flags, prim::int64 code);
// Replaces the properties of the node's instant by one per flag.
void writeInstantFlags(const InstantFlags& flags, graph::Node* node);
// The same, giving the top island of the node's instant (null when the node
// is no island) and the properties it holds after the write.
void writeInstantFlags(const InstantFlags& flags, graph::Node* node, graph::Node*& top,
                       prim::Array<graph::Property*>& properties);
// The same for the top island and properties the call above gave, while no
// list of links has changed since: what the node's links would be searched
// for is known.
void writeInstantFlagsAt(const InstantFlags& flags, graph::Node* top, graph::Property* const* properties,
                         prim::count count);
// The values of the properties of the node's instant, in link order.
void readInstantFlags(InstantFlags& flags, graph::Node* node);
// The property nodes linked from the node (see graph::Node::collectLinked).
void findProperties(graph::Node* node, prim::Array<graph::Property*>& properties, int linkKind, int direction,
                    bool chain);

// The stamp in a node's typesetting slot, or null.
Stamp* stampOf(graph::Node* node);

// The stamps of one instant, one slot per staff row, with the instant's flags.
class Instant
{
public:
  prim::Array<prim::CountedPointer<Stamp>> stamps;
  InstantFlags flags;

  // Reads the flags of the island's instant and puts the stamp of each of
  // its islands into the slot of the stamp's row; slots of rows without a
  // stamp stay empty.
  void build(graph::Node* island, prim::count staffCount);
};

// Whether the island below the barline's island (same instant) carries a
// barline too.
bool hasBarlineBelow(graph::Node* barline);

// "0x" and the address in hexadecimal, for diagnostics that name nodes.
prim::String addressText(const void* address);
} // namespace modern
