/*
 * Checks the engraving helpers against small graphs built by hand: chord records and their
 * sorting, chord extents, the flags and stamps of an instant, barline queries and address text.
 * Most tests take islands from makeGrid, indexed as rows[staff][instant], hang tokens, notes or
 * stamps from them with the local helpers, then call the modern functions and compare the results.
 * What a helper creates is linked into the graph at once, so a test keeps plain pointers only to
 * look things up. Several tests pass the same output object to successive calls, so they also
 * check that old contents are replaced.
 */
#include "engraving/EngravingSupport.h"
#include "graph/Graph.h"
#include "tests/graph/GraphFixtures.h"

#include <gtest/gtest.h>

namespace
{
using fixtures::makeGrid;

// Hangs a new note from the chord and returns it. The raw note is initialised first, so the
// position and accidental set afterwards are the last values written.
graph::NoteNode* addNote(graph::ChordToken* chord, int position, int accidental = 2)
{
  auto* note = new graph::NoteNode;
  note->raw.init();
  note->raw.setStaffPosition(position);
  note->raw.setStaffAccidental(accidental);
  chord->connect(note, graph::NoteLink, graph::Forward);
  return note;
}

// A rest keeps its vertical position in restPosition on the node, not in the raw note as addNote
// does. It hangs from the chord by the same NoteLink, so code that walks a chord's notes meets
// rests as well.
graph::NoteNode* addRest(graph::ChordToken* chord, int restPosition)
{
  auto* rest = new graph::NoteNode;
  rest->raw = menc::Note::rest();
  rest->restPosition = restPosition;
  chord->connect(rest, graph::NoteLink, graph::Forward);
  return rest;
}

// Appends an empty chord to the island. Tokens come back in the order they were linked, which the
// index checks on unsorted chord records depend on.
graph::ChordToken* addChord(graph::Island* island)
{
  auto* chord = new graph::ChordToken;
  island->connect(chord, graph::TokenLink, graph::Forward);
  return chord;
}

// Gives the island a stamp whose index1 is the row passed in. The counted pointer stored in
// typesettingInfo holds the stamp from then on, so the raw pointer is not deleted here.
void hangStamp(graph::Island* island, prim::int64 row)
{
  auto* stamp = new modern::Stamp(island);
  stamp->index1 = row;
  island->typesettingInfo = prim::CountedPointer<graph::MusicNode::TypesettingInfo>(stamp);
}

// Counts only real properties: a note linked through PropertyLink is not included, which the flag
// test relies on when it expects 2 on an island that also carries such a note.
prim::int64 propertyCount(graph::Node* node)
{
  prim::Array<graph::Property*> properties;
  modern::findProperties(node, properties, graph::PropertyLink, graph::Forward, false);
  return properties.n();
}
} // namespace

TEST(ChordStates, OneRecordPerTokenWithNonChordsSortedLast)
{
  graph::Graph g;
  auto rows = makeGrid(g, 1, 1);
  graph::Island* island = rows[0][0];
  auto* clef = new graph::ClefToken;
  island->connect(clef, graph::TokenLink, graph::Forward);
  graph::ChordToken* high = addChord(island);
  addNote(high, 4);
  addNote(high, 8);
  graph::ChordToken* low = addChord(island);
  addNote(low, -3);
  // This chord has no notes, yet it still gets a record, which makes four: clef, high, low and
  // before. It is linked to low by a continuity link, so low's record must name it as previous.
  graph::ChordToken* before = addChord(rows[0][0]);
  before->connect(low, graph::ContinuityLink, graph::Forward);

  modern::ChordStates states;
  modern::collectChordStates(island, states);
  ASSERT_EQ(states.n(), 4);
  EXPECT_EQ(states[0].key, modern::NonChordKey);
  EXPECT_EQ(states[0].chord, nullptr);
  EXPECT_EQ(states[1].chord, high);
  EXPECT_EQ(states[1].lowest, 4);
  EXPECT_EQ(states[1].highest, 8);
  // The key is the middle of the extents: (4 + 8) / 2 = 6. A chord with the single note -3 has the
  // key -3.
  EXPECT_EQ(states[1].key, 6.0);
  EXPECT_EQ(states[2].previous, before);

  modern::sortChordStates(states);
  EXPECT_EQ(states[0].chord, low);
  EXPECT_EQ(states[0].key, -3.0);
  EXPECT_EQ(states[3].key, modern::NonChordKey) << "the clef's record goes last";
}

// Fills the records by hand, so sorting is tested apart from collecting. Chords a and b share the
// key 1.0, and finding a still before b shows that equal keys are not swapped in a list that is
// already in order.
TEST(ChordStates, AnOrderedListKeepsItsOrder)
{
  graph::ChordToken a, b, c;
  modern::ChordStates states;
  for (auto [key, chord] : {std::pair<double, graph::ChordToken*>{1.0, &a}, {1.0, &b}, {2.0, &c}})
  {
    modern::ChordState& s = states.Add();
    s.key = key;
    s.chord = chord;
  }
  modern::sortChordStates(states);
  EXPECT_EQ(states[0].chord, &a);
  EXPECT_EQ(states[1].chord, &b);
  EXPECT_EQ(states[2].chord, &c);

  // A long reversed list sorts fully.
  modern::ChordStates many;
  // The keys run from 100 down to 1, so every neighbouring pair starts out of order.
  for (int i = 0; i < 100; ++i)
    many.Add().key = 100 - i;
  modern::sortChordStates(many);
  for (int i = 0; i + 1 < 100; ++i)
    ASSERT_LE(many[i].key, many[i + 1].key);
}

// The layout measures a chord with a rest as that rest alone; the engraving
// keeps every note and is rests-only only when no note is left.
TEST(ChordStates, ARestTakesOverTheLayoutsExtentsOnly)
{
  graph::Graph owner; // frees the island with everything hung from it
  graph::Island& island = *fixtures::makeGrid(owner, 1, 1)[0][0];
  graph::ChordToken* mixed = addChord(&island);
  addNote(mixed, 4, 3);
  addRest(mixed, -3);
  addNote(mixed, 6);
  mixed->duration = prim::Rational<long>(1, 2);
  mixed->beams.add(0x8011);

  modern::ChordEngravingState layout;
  modern::fillChordEngravingStateForLayout(layout, mixed);
  EXPECT_TRUE(layout.restsOnly);
  // Of the three linked nodes only the rest is kept, so both extents are its position, -3, and the
  // notes at 4 and 6 have no influence.
  ASSERT_EQ(layout.entries.size(), 1);
  prim::int64 lowest = 0, highest = 0;
  double mean = 0;
  layout.extents(lowest, highest, mean);
  EXPECT_EQ(lowest, -3);
  EXPECT_EQ(highest, -3);

  modern::ChordEngravingState engraving;
  modern::fillChordEngravingState(engraving, mixed);
  EXPECT_FALSE(engraving.restsOnly);
  EXPECT_TRUE(engraving.hasRests);
  EXPECT_TRUE(engraving.beamed);
  EXPECT_EQ(engraving.duration, prim::Rational<long>(1, 2));
  // The rest stays among the three entries, but the extents below skip it: they run from 4 to 6
  // with the mean 5, not down to -3.
  ASSERT_EQ(engraving.entries.size(), 3);
  EXPECT_EQ(engraving.entries[0].alteration, 3);
  engraving.extents(lowest, highest, mean);
  EXPECT_EQ(lowest, 4);
  EXPECT_EQ(highest, 6);
  EXPECT_EQ(mean, 5.0);

  graph::ChordToken* rests = addChord(&island);
  addRest(rests, 2);
  modern::ChordEngravingState restState;
  modern::fillChordEngravingState(restState, rests);
  EXPECT_TRUE(restState.restsOnly);

  modern::ChordEngravingState empty;
  modern::fillChordEngravingState(empty, addChord(&island));
  // The mean still holds 5.0 from the mixed chord, so reading 0.0 shows that extents writes its
  // result even when there are no entries. A chord with nothing in it does not count as rests-only
  // either.
  empty.extents(lowest, highest, mean);
  EXPECT_EQ(mean, 0.0);
  EXPECT_FALSE(empty.restsOnly);

  EXPECT_EQ(modern::highestNotePosition(mixed), 6);
  // These position queries do count the rest, unlike the engraving extents. The flag of
  // chordMidpoint chooses between the two views: true gives (4 + 6) / 2 = 5, false gives (-3 + 6)
  // / 2 = 1.5.
  EXPECT_EQ(modern::lowestNotePosition(mixed), -3);
  EXPECT_EQ(modern::chordMidpoint(mixed, true), 5.0);
  EXPECT_EQ(modern::chordMidpoint(mixed, false), 1.5);
}

TEST(InstantFlags, LiveOnTheTopIslandOfTheInstant)
{
  graph::Graph g;
  auto rows = makeGrid(g, 2, 2);
  auto* note = new graph::NoteNode; // not a property: never deleted by a write
  rows[0][1]->connect(note, graph::PropertyLink, graph::Forward);

  modern::InstantFlags flags;
  modern::addFlag(flags, modern::OptionalBreak);
  modern::addFlag(flags, modern::RepeatingInstant);
  // Adding a flag that is already present changes nothing, so the list stays at two entries and
  // RepeatingInstant stays at index 1.
  modern::addFlag(flags, modern::OptionalBreak);
  ASSERT_EQ(flags.n(), 2);
  EXPECT_EQ(modern::indexOfFlag(flags, modern::RepeatingInstant), 1);
  EXPECT_EQ(modern::indexOfFlag(flags, modern::SystemBreak), -1);

  // The write goes through the lower staff's island but lands on rows[0][1], the top island of the
  // same instant. Reading through the lower island takes the same way up, so any island of the
  // instant gives the same flags.
  modern::writeInstantFlags(flags, rows[1][1]);
  EXPECT_EQ(propertyCount(rows[1][1]), 0);
  EXPECT_EQ(propertyCount(rows[0][1]), 2);
  modern::InstantFlags read;
  modern::readInstantFlags(read, rows[1][1]);
  ASSERT_EQ(read.n(), 2);
  EXPECT_EQ(read[0], 2);
  EXPECT_EQ(read[1], 3);

  modern::InstantFlags one;
  one.Add() = modern::SystemBreak;
  // A write replaces the earlier flags instead of adding to them: two become one. Only properties
  // are removed, so the note on the same link survives.
  modern::writeInstantFlags(one, rows[0][1]);
  modern::readInstantFlags(read, rows[0][1]);
  ASSERT_EQ(read.n(), 1);
  EXPECT_EQ(read[0], 1);
  graph::NoteNode* stillThere = nullptr;
  EXPECT_TRUE(graph::Node::findLinkedNote(rows[0][1], stillThere, graph::PropertyLink, graph::Forward));

  // A note is no island: nothing is written or read through it.
  modern::writeInstantFlags(flags, note);
  // The list still holds one flag from the previous read, so the zero below shows that it is
  // emptied even when the node is not an island.
  modern::readInstantFlags(read, note);
  EXPECT_EQ(read.n(), 0);
}

TEST(Instant, SlotsFollowTheStampsRows)
{
  graph::Graph g;
  auto rows = makeGrid(g, 3, 1);
  hangStamp(rows[0][0], 0);
  hangStamp(rows[2][0], 2);
  modern::InstantFlags flags;
  flags.Add() = modern::RepeatingInstant;
  modern::writeInstantFlags(flags, rows[0][0]);

  modern::Instant instant;
  // Building starts from the middle island, which has no stamp, and still finds the stamps above
  // and below it. Slot 1 exists but stays invalid, so a slot's index is always its row and the
  // list has no shifted entries.
  instant.build(rows[1][0], 3);
  ASSERT_EQ(instant.stamps.n(), 3);
  EXPECT_EQ(instant.stamps[0].get(), modern::stampOf(rows[0][0]));
  EXPECT_FALSE(instant.stamps[1].isValid());
  EXPECT_EQ(instant.stamps[2].get(), modern::stampOf(rows[2][0]));
  ASSERT_EQ(instant.flags.n(), 1);
  EXPECT_EQ(instant.flags[0], modern::RepeatingInstant);

  modern::Instant copy(instant);
  EXPECT_EQ(copy.stamps[2].get(), instant.stamps[2].get());
  // Rebuilding with two slots drops row 2 from this instant. The copy keeps its own list and its
  // own hold on the stamp, so its slot 2 remains valid.
  instant.build(rows[0][0], 2);
  EXPECT_EQ(instant.stamps.n(), 2);
  EXPECT_TRUE(copy.stamps[2].isValid());
}

// Only a barline in the same instant on a lower staff counts: lower sits beneath upper in instant
// 0, while alone in instant 1 has nothing beneath it. A null barline is accepted and gives false.
TEST(GraphQueries, BarlineBelow)
{
  graph::Graph g;
  auto rows = makeGrid(g, 2, 2);
  auto* upper = new graph::BarlineToken;
  auto* lower = new graph::BarlineToken;
  auto* alone = new graph::BarlineToken;
  rows[0][0]->connect(upper, graph::TokenLink, graph::Forward);
  rows[1][0]->connect(lower, graph::TokenLink, graph::Forward);
  rows[0][1]->connect(alone, graph::TokenLink, graph::Forward);
  EXPECT_TRUE(modern::hasBarlineBelow(upper));
  EXPECT_FALSE(modern::hasBarlineBelow(lower)) << "bottom staff";
  EXPECT_FALSE(modern::hasBarlineBelow(alone)) << "no barline below";
  EXPECT_FALSE(modern::hasBarlineBelow(nullptr));
}

TEST(EngravingSupport, AddressText)
{
  EXPECT_EQ(modern::addressText(reinterpret_cast<void*>(0xbeef)), prim::String("0xbeef"));
  graph::Island island;
  // A real address differs from run to run, so only its prefix can be checked. The fixed value
  // above pins down the lower-case digits without padding.
  EXPECT_TRUE(modern::addressText(&island).StartsWith("0x"));
}
