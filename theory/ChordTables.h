#pragma once
// The engine's chord tables. The chord-type table lists, for every chord kind
// the engine knows and every inversion of it, the intervals between adjacent
// chord members from the bass upward; the scale-degree table lists, for each
// of thirteen scale degrees, its interval above the tonic and the chord kinds
// accepted on it. Both are built in code by their owner and only read
// afterwards; every lookup is a linear scan where the first match wins, so
// the order of the entries decides.
#include "tonal/ChordType.h"
#include "tonal/Interval.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace norv
{
class ChordTableEntry
{
public:
  // Kind, inversion and missing-member flags of the chord in this inversion.
  menc::ChordType chordType;
  // Ascending simple intervals between adjacent members, bass first.
  juce::Array<menc::Interval> intervals;
};

using ChordTable = juce::OwnedArray<ChordTableEntry>;

class ScaleDegreeEntry
{
public:
  int degree = 0;          // degree * 16 + alteration
  menc::Interval interval; // the degree above the tonic, ascending, octaves 0
  juce::Array<int> chordKinds;

  void addChordKind(int kind) { chordKinds.add(kind); }
  bool acceptsKind(int kind) const;
};

using ScaleDegreeTable = juce::OwnedArray<ScaleDegreeEntry>;

// Inversion masks: bit 0 root position .. bit 3 third inversion.
constexpr int AllInversions = 15;

// Chord kinds an adder can append; the enum values name the rows.
enum class ChordKindRow
{
  DiminishedTriad,
  MinorTriad,
  MajorTriad,
  AugmentedTriad,
  FullyDiminishedSeventh,
  HalfDiminishedSeventh,
  MinorSeventh,
  MinorMajorSeventh,
  DominantSeventh,
  MajorSeventh,
  AugmentedMajorSeventh,
  ItalianSixth,
  GermanSixth,
  FrenchSixth,
  SwissSixth,
  DominantSeventhWithoutFifth,
  FullyDiminishedSeventhWithoutThird,
  HalfDiminishedSeventhWithoutThird
};

void addThreeNoteChordEntry(ChordTable& table, menc::ChordType chordType, menc::Interval first,
                            menc::Interval second);
void addFourNoteChordEntry(ChordTable& table, menc::ChordType chordType, menc::Interval first,
                           menc::Interval second, menc::Interval third);

// Appends the entries of one kind, one per inversion whose mask bit is set
// and which the kind has, in inversion order.
void addChordKindEntries(ChordTable& table, ChordKindRow kind, int inversionMask);

// The engine's table: seventeen kinds in all their inversions (60 entries).
void buildChordTypeTable(ChordTable& table);
// The chord-symbol analysis's table: the complete chords with the augmented
// triad with major seventh and without the incomplete sevenths (55 entries).
void buildChordSymbolTable(ChordTable& table);

// Appends an entry for a degree code with its interval above the tonic.
ScaleDegreeEntry* addScaleDegreeEntry(ScaleDegreeTable& table, int degree);
void buildScaleDegreeTable(ScaleDegreeTable& table);

// Equal direction, quality, number and octaves (the thirteen low bits).
constexpr bool sameInterval(const menc::Interval& a, const menc::Interval& b) noexcept
{
  return menc::getBits(a.getWord(), 0, 13) == menc::getBits(b.getWord(), 0, 13);
}

// The first entry whose intervals equal those between adjacent notes of the
// list; null when none (also for fewer than two notes).
const ChordTableEntry* findChordTableEntryByIntervals(const ChordTable& table, const juce::Array<menc::Note>& notes);
// The first entry whose chord type equals the given one as a whole word.
const ChordTableEntry* findChordTableEntry(const ChordTable& table, menc::ChordType chordType);
// Appends the bass, then each member reached by the entry's intervals.
void spellChordTableEntry(const ChordTableEntry& entry, menc::Note bass, juce::Array<menc::Note>& pitches);

// The first entry whose interval is the one from the tonic up to the root;
// null when none.
const ScaleDegreeEntry* findScaleDegreeEntry(const ScaleDegreeTable& table, int rootSpelling, int tonicSpelling);
// The degree of a chord with the given root in the key of the tonic: true
// with the degree code written when the root's interval above the tonic
// selects an entry that accepts the chord's kind; false, leaving degree
// alone, otherwise.
bool lookUpScaleDegree(const ScaleDegreeTable& table, int rootSpelling, menc::ChordType chordType, int tonicSpelling,
                       int& degree);
} // namespace norv
