/*
 * Reduces graph nodes to plain records for layout and engraving, and keeps an instant's flags in
 * the graph. A chord's notes become entries, the entries become a lowest, highest and mean
 * position, and the mean becomes the key by which an island's records are sorted. Flags travel
 * both ways: a write compares them with the properties on the instant's top island and replaces
 * those only on a difference, and a read turns them back into a list when an instant's stamps are
 * gathered. The records hold bare node pointers, so they are good only while those nodes live.
 */
#include "engraving/EngravingSupport.h"

#include <cstdio>
#include <utility>

namespace modern
{
namespace
{
// Fields not assigned here, such as the stem, clusters and restScale, keep what the state held
// before; without a chord so do duration and beamed. For a note at 2, a rest and a note at 5, the
// plain fill keeps three entries with restsOnly false, while firstRestAlone leaves the rest alone
// with restsOnly true.
void fillEntries(ChordEngravingState& state, graph::ChordToken* chord, bool firstRestAlone)
{
  state.entries = prim::List<ChordEntry>();
  state.hasRests = false;
  state.restsOnly = false;
  state.chord = chord;
  if (chord == nullptr)
    return;
  state.duration = chord->duration;
  state.beamed = chord->beams.size() > 0;
  prim::Array<graph::NoteNode*> notes;
  chord->getNotes(notes);
  bool anyNote = false;
  for (graph::NoteNode* note : notes)
  {
    ChordEntry entry;
    entry.note = note;
    if (note->raw.isRest())
    {
      entry.rest = true;
      entry.position = note->restPosition;
      state.hasRests = true;
      if (firstRestAlone)
      {
        // Notes met before the rest are dropped too, so the rest's place among the notes makes no
        // difference.
        state.entries = prim::List<ChordEntry>();
        state.entries.append(entry);
        state.restsOnly = true;
        return;
      }
    }
    else
    {
      entry.position = note->getSignedField();
      entry.alteration = prim::int16(note->getValueField());
      anyNote = true;
    }
    state.entries.append(entry);
  }
  // A chord without any notes or rests ends with restsOnly false, because hasRests is false as
  // well.
  state.restsOnly = state.hasRests && !anyNote;
}

} // namespace

prim::int64 notePosition(graph::NoteNode* note)
{
  return note->raw.isRest() ? prim::int64(note->restPosition) : prim::int64(note->getSignedField());
}

void fillChordEngravingState(ChordEngravingState& state, graph::ChordToken* chord)
{
  fillEntries(state, chord, false);
}

void fillChordEngravingStateForLayout(ChordEngravingState& state, graph::ChordToken* chord)
{
  fillEntries(state, chord, true);
}

void ChordEngravingState::extents(prim::int64& lowest, prim::int64& highest, double& mean) const
{
  lowest = highest = 0;
  mean = 0;
  bool found = false;
  for (prim::count i = 0; i < entries.size(); ++i)
  {
    const ChordEntry& e = entries[i];
    // In a mixed chord restsOnly is false and the rests are skipped; in a chord of rests it is
    // true and they are measured. The flag must therefore agree with the entries, as the fill
    // leaves it.
    if (e.rest != restsOnly)
      continue;
    if (!found || e.position < lowest)
      lowest = e.position;
    if (!found || e.position > highest)
      highest = e.position;
    found = true;
  }
  // The mean is that of the two extremes, not of all the entries: positions 1, 2 and 6 give 3.5.
  // Dividing by 2.0 keeps the half.
  if (found)
    mean = double(lowest + highest) / 2.0;
}

void fillExtents(ChordState& state)
{
  if (state.chord == nullptr)
    return;
  ChordEngravingState chord;
  fillChordEngravingStateForLayout(chord, state.chord);
  chord.extents(state.lowest, state.highest, state.key);
  state.restsOnly = chord.restsOnly;
}

void collectChordStates(graph::Node* island, ChordStates& states)
{
  states.Clear();
  prim::Array<graph::Token*> tokens;
  graph::Node::collectLinked<graph::Token>(island, tokens, graph::TokenLink, graph::Forward, false);
  for (graph::Token* token : tokens)
  {
    ChordState& state = states.Add();
    // Puts every field at its default, so a token that is no chord has a null chord and zero
    // extents beside its key.
    state = ChordState();
    if (auto* chord = dynamic_cast<graph::ChordToken*>(token))
    {
      state.chord = chord;
      fillExtents(state);
      graph::Node::findLinkedChordToken(chord, state.previous, graph::ContinuityLink, graph::Backward);
    }
    else
      state.key = NonChordKey;
  }
}

namespace
{
// Sorts the inclusive range from first to last by key and may reorder equal keys. Keys 5, 1, 3
// take pivot 1: the first pass swaps 5 and 1, leaving i at 1 and j at 0, and the next pass swaps 5
// and 3.
void quicksort(ChordStates& states, prim::count first, prim::count last)
{
  while (first < last)
  {
    // The key is copied, since the swaps below can move the pivot's record.
    const double pivot = states[first + (last - first) / 2].key;
    prim::count i = first, j = last;
    while (i <= j)
    {
      // The strict comparisons stop at keys equal to the pivot, which keeps both scans inside the
      // range without a bounds check.
      while (states[i].key < pivot)
        ++i;
      while (states[j].key > pivot)
        --j;
      if (i <= j)
      {
        std::swap(states[i], states[j]);
        ++i;
        --j;
      }
    }
    // Recurse into the smaller half so that the depth stays logarithmic.
    if (j - first < last - i)
    {
      quicksort(states, first, j);
      first = i;
    }
    else
    {
      quicksort(states, i, last);
      last = j;
    }
  }
}
} // namespace

void sortChordStates(ChordStates& states)
{
  bool ordered = true;
  // Equal neighbours count as ordered, and so do lists of no or one record, so quicksort is
  // entered with at least two.
  for (prim::count i = 0; i + 1 < states.n() && ordered; ++i)
    ordered = !(states[i].key > states[i + 1].key);
  if (!ordered)
    quicksort(states, 0, states.n() - 1);
}

prim::int64 highestNotePosition(graph::ChordToken* chord)
{
  prim::Array<graph::NoteNode*> notes;
  if (chord != nullptr)
    chord->getNotes(notes);
  prim::int64 highest = 0;
  // The first note is taken whatever its value, so positions -3 and -5 give -3 rather than the
  // initial 0.
  for (prim::count i = 0; i < notes.n(); ++i)
    if (i == 0 || notePosition(notes[i]) > highest)
      highest = notePosition(notes[i]);
  return highest;
}

prim::int64 lowestNotePosition(graph::ChordToken* chord)
{
  prim::Array<graph::NoteNode*> notes;
  if (chord != nullptr)
    chord->getNotes(notes);
  prim::int64 lowest = 0;
  for (prim::count i = 0; i < notes.n(); ++i)
    if (i == 0 || notePosition(notes[i]) < lowest)
      lowest = notePosition(notes[i]);
  return lowest;
}

double chordMidpoint(graph::ChordToken* chord, bool skipRests)
{
  prim::Array<graph::NoteNode*> notes;
  if (chord != nullptr)
    chord->getNotes(notes);
  bool found = false;
  prim::int64 lowest = 0, highest = 0;
  for (graph::NoteNode* note : notes)
  {
    // Notes at 2 and 7 with a rest at 12 give 4.5 when rests are skipped and 7 when they count. A
    // chord of rests gives 0 when they are skipped.
    if (skipRests && note->raw.isRest())
      continue;
    const prim::int64 p = notePosition(note);
    if (!found || p < lowest)
      lowest = p;
    if (!found || p > highest)
      highest = p;
    found = true;
  }
  return found ? double(lowest + highest) / 2.0 : 0.0;
}

prim::count indexOfFlag(const InstantFlags& flags, prim::int64 code)
{
  for (prim::count i = 0; i < flags.n(); ++i)
    if (flags[i] == code)
      return i;
  return -1;
}

bool containsFlag(const InstantFlags& flags, prim::int64 code) { return indexOfFlag(flags, code) >= 0; }

// Writing makes one property per array item without looking for duplicates, so this check keeps a
// code from being stored twice.
void addFlag(InstantFlags& flags, prim::int64 code)
{
  if (!containsFlag(flags, code))
    flags.Add() = code;
}

void findProperties(graph::Node* node, prim::Array<graph::Property*>& properties, int linkKind, int direction,
                    bool chain)
{
  graph::Node::collectLinked<graph::Property>(node, properties, linkKind, direction, chain);
}

namespace
{
// Whether making the flags' properties anew would leave the graph as it is:
// the properties hold the flags' values in order, are plain (one link, no
// label, name-value properties, stamp or colour of their own) and their
// links close the node's list in that order, where new ones would go. Every
// layout writes the flags of the top row again; this spares the graph (and
// the heap) a deletion and a creation per instant.
bool holdFlagsAlready(graph::Node* node, graph::Property* const* old, prim::count count, const InstantFlags& flags)
{
  const prim::count n = flags.n();
  if (count != n)
    return false;
  // No flags and no properties: most instants, whose node a long score's
  // layout would otherwise read from memory for nothing.
  if (n == 0)
    return true;
  // Also keeps the index below from going negative: with five links and two flags, links 3 and 4
  // are compared.
  const prim::count links = node->links.size();
  if (links < n)
    return false;
  const lumo::Color plain;
  for (prim::count k = 0; k < n; ++k)
  {
    graph::Property* p = old[k];
    const graph::Link* link = node->links[links - n + k];
    if (p->value != flags[k] || link->kind != graph::PropertyLink || link->source != node || link->target != p ||
        p->links.size() != 1 || p->label.isNotEmpty() || p->properties.n() != 0 || p->hasTypesettingInfo() ||
        p->color.red != plain.red || p->color.green != plain.green || p->color.blue != plain.blue ||
        p->color.alpha != plain.alpha)
      return false;
  }
  return true;
}
} // namespace

void writeInstantFlags(const InstantFlags& flags, graph::Node* node)
{
  graph::Node* top = nullptr;
  prim::Array<graph::Property*> properties;
  writeInstantFlags(flags, node, top, properties);
}

void writeInstantFlags(const InstantFlags& flags, graph::Node* node, graph::Node*& top,
                       prim::Array<graph::Property*>& properties)
{
  properties.Clear();
  top = nullptr;
  if (!graph::MusicNode::topOfInstant(node))
    return;
  // By now node has been moved to the top island, whichever island of the instant was passed in.
  top = node;
  findProperties(node, properties, graph::PropertyLink, graph::Forward, false);
  if (holdFlagsAlready(node, properties.begin(), properties.n(), flags))
    return;
  writeInstantFlagsAt(flags, node, properties.begin(), properties.n());
  // The pointers found before the write name deleted nodes, so the caller is given the new ones.
  findProperties(node, properties, graph::PropertyLink, graph::Forward, false);
}

// After a replacement the caller's array points at deleted properties and must be filled again
// before another call.
void writeInstantFlagsAt(const InstantFlags& flags, graph::Node* top, graph::Property* const* properties,
                         prim::count count)
{
  if (top == nullptr || holdFlagsAlready(top, properties, count, flags))
    return;
  for (prim::count i = count - 1; i >= 0; --i)
    delete properties[i];
  // Array order matters: holdFlagsAlready expects the properties as the last links in this order,
  // or the next write would replace them again.
  for (prim::int64 code : flags)
    new graph::Property(top, code);
}

void readInstantFlags(InstantFlags& flags, graph::Node* node)
{
  flags.Clear();
  if (!graph::MusicNode::topOfInstant(node))
    return;
  prim::Array<graph::Property*> properties;
  findProperties(node, properties, graph::PropertyLink, graph::Forward, false);
  for (graph::Property* p : properties)
    flags.Add() = p->value;
}

// A null node gives null, as does typesetting information of another type.
Stamp* stampOf(graph::Node* node)
{
  auto* music = dynamic_cast<graph::MusicNode*>(node);
  return music != nullptr ? dynamic_cast<Stamp*>(music->getTypesettingInfo()) : nullptr;
}

void Instant::build(graph::Node* island, prim::count staffCount)
{
  flags.Clear();
  stamps.Clear();
  readInstantFlags(flags, island);
  stamps.Resize(staffCount);
  // A copy is walked because topOfInstant moves the pointer it is given. If that fails, the stamps
  // keep staffCount empty slots.
  graph::Node* current = island;
  if (!graph::MusicNode::topOfInstant(current))
    return;
  graph::ChainGuard guard(current);
  while (current != nullptr)
  {
    if (auto* music = dynamic_cast<graph::MusicNode*>(current))
    {
      prim::CountedPointer<Stamp> stamp(music->typesettingInfo);
      // Rows outside the slots are passed over: with a staffCount of 3, row 3 is ignored. If two
      // islands' stamps name one row, the lower island's stays.
      if (stamp.isValid() && stamp.get()->staffRow() >= 0 && stamp.get()->staffRow() < staffCount)
        stamps[stamp.get()->staffRow()] = stamp;
    }
    graph::Island* below = nullptr;
    if (!graph::Node::findLinkedIsland(current, below, graph::InstantWiseLink, graph::Forward) ||
        !guard.step(below))
      break;
    current = below;
  }
}

// Goes from the token back to its island, down one island, then forward to a barline. Just the
// next island counts: if it has no barline, one further down does not make this true.
bool hasBarlineBelow(graph::Node* barline)
{
  graph::MusicNode* island = nullptr;
  if (!graph::MusicNode::findLinkedMusicNode(barline, island, graph::TokenLink, graph::Backward))
    return false;
  graph::MusicNode* below = nullptr;
  if (!graph::MusicNode::findLinkedMusicNode(island, below, graph::InstantWiseLink, graph::Forward))
    return false;
  graph::BarlineToken* found = nullptr;
  return graph::Node::findLinkedBarline(below, found, graph::TokenLink, graph::Forward);
}

prim::String addressText(const void* address)
{
  // A 64-bit address needs 19 characters: the prefix, 16 digits and the terminating zero.
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return prim::String(text);
}
} // namespace modern
