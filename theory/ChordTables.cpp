/*
 * Keeps chord kinds as stacks of intervals and scale degrees as lists of the kinds they accept,
 * expands both into lookup tables and searches those tables. A chord is recognised by turning its
 * notes into the intervals between neighbours and finding an entry with the same stack; its degree
 * then follows from the distance between tonic and root, provided the degree accepts the kind.
 * Searches run through the table in order and return the first match, or null. The returned
 * pointers refer to the table's own entries, so they are usable only while those exist.
 */
#include "theory/ChordTables.h"

#include "tonal/ScaleDegree.h"

namespace norv
{
namespace
{
// Interval codes, quality * 16 + number, all ascending.
constexpr short m2 = 0x52, M2 = 0x72, A2 = 0x82, d3 = 0x43, m3 = 0x53, M3 = 0x73, d4 = 0x44, P4 = 0x64, A4 = 0x84,
                d5 = 0x45;

// The intervals lie between neighbouring notes from the bass up, not from the bass to each note.
// Kind 0x603 has M3, m3 as inversion 1 and m3, P4 as inversion 2, once its lowest note has moved
// to the top.
struct KindRow
{
  int kind;
  // Marks an incomplete seventh chord: 4 leaves out the fifth and 2 the third. The inversion that
  // would have the absent note in the bass is the empty one in the row.
  int missing;
  // Intervals of inversions 1 .. 4; a row starting with 0 is an inversion the
  // kind does not have; a third interval of 0 makes a three-note chord.
  short inversions[4][3];
};

// Indexed by ChordKindRow.
const KindRow kindRows[] = {
    {0x601, 0, {{m3, m3}, {m3, A4}, {A4, m3}, {}}},
    {0x602, 0, {{m3, M3}, {M3, P4}, {P4, m3}, {}}},
    {0x603, 0, {{M3, m3}, {m3, P4}, {P4, M3}, {}}},
    {0x604, 0, {{M3, M3}, {M3, d4}, {d4, M3}, {}}},
    {0xA11, 0, {{m3, m3, m3}, {m3, m3, A2}, {m3, A2, m3}, {A2, m3, m3}}},
    {0xA21, 0, {{m3, m3, M3}, {m3, M3, M2}, {M3, M2, m3}, {M2, m3, m3}}},
    {0xA22, 0, {{m3, M3, m3}, {M3, m3, M2}, {m3, M2, m3}, {M2, m3, M3}}},
    {0xA32, 0, {{m3, M3, M3}, {M3, M3, m2}, {M3, m2, m3}, {m2, m3, M3}}},
    {0xA23, 0, {{M3, m3, m3}, {m3, m3, M2}, {m3, M2, M3}, {M2, M3, m3}}},
    {0xA33, 0, {{M3, m3, M3}, {m3, M3, m2}, {M3, m2, M3}, {m2, M3, m3}}},
    {0xA34, 0, {{M3, M3, m3}, {M3, m3, m2}, {m3, m2, M3}, {m2, M3, M3}}},
    {0x505, 0, {{d3, M3}, {M3, A4}, {A4, d3}, {}}},
    {0x915, 0, {{d3, M3, m3}, {M3, m3, A2}, {m3, A2, d3}, {A2, d3, M3}}},
    {0xB26, 0, {{M3, d3, M3}, {d3, M3, M2}, {M3, M2, M3}, {M2, M3, d3}}},
    {0xB17, 0, {{m3, d3, M3}, {d3, M3, A2}, {M3, A2, m3}, {A2, m3, d3}}},
    {0xA23, 4, {{M3, d5}, {d5, M2}, {}, {M2, M3}}},
    {0xA11, 2, {{d5, m3}, {}, {m3, A2}, {A2, d5}}},
    {0xA21, 2, {{d5, M3}, {}, {M3, M2}, {M2, d5}}},
};

// A row with five kinds has no closing 0, so a reader must also stop at the end of the array.
struct DegreeRow
{
  int degree;
  int kinds[5]; // 0 ends the list
};

// The tonic takes the minor seventh chord of natural minor (i7) as well, as
// every other degree takes the seventh chords of its key's scales: without
// it a plain i7 in minor had no degree, lost its key, and a student's right
// "i7" was marked against an empty answer.
const DegreeRow degreeRows[] = {
    {0x12, {0x603, 0x602, 0xA33, 0xA32, 0xA22}},
    {0x21, {0x603, 0xA33}},
    {0x22, {0x602, 0x601, 0xA22, 0xA21, 0xB26}},
    {0x23, {0xB17}},
    {0x31, {0x604, 0x603, 0xA34, 0xA33}},
    {0x32, {0x602, 0xA22}},
    {0x42, {0x603, 0x602, 0xA33, 0xA22}},
    {0x43, {0x505, 0x915}},
    {0x52, {0x603, 0x602, 0xA23, 0xA22}},
    {0x61, {0x603, 0xA33}},
    {0x62, {0x602, 0x601, 0xA22, 0xA21}},
    {0x71, {0x603}},
    {0x72, {0x601, 0xA21, 0xA11}},
};

} // namespace

// Three notes are stored as two intervals. The interval search compares this count first, so
// three-note and four-note chords cannot be confused.
void addThreeNoteChordEntry(ChordTable& table, menc::ChordType chordType, menc::Interval first,
                            menc::Interval second)
{
  auto* entry = table.add(new ChordTableEntry);
  entry->chordType = chordType;
  entry->intervals.add(first, second);
}

void addFourNoteChordEntry(ChordTable& table, menc::ChordType chordType, menc::Interval first,
                           menc::Interval second, menc::Interval third)
{
  auto* entry = table.add(new ChordTableEntry);
  entry->chordType = chordType;
  entry->intervals.add(first, second, third);
}

// The enum value is the index of the row, so kindRows and ChordKindRow must stay in the same
// order. A value beyond the rows adds nothing, and a negative one becomes a huge index and is
// refused by the same test.
void addChordKindEntries(ChordTable& table, ChordKindRow kind, int inversionMask)
{
  const auto index = static_cast<std::size_t>(kind);
  if (index >= std::size(kindRows))
    return;
  const KindRow& row = kindRows[index];
  for (int inversion = 0; inversion < 4; ++inversion)
  {
    const short* intervals = row.inversions[inversion];
    // Bit 0 of the mask stands for inversion 1, so a mask of 5 asks for inversions 1 and 3.
    // Inversions the kind lacks are passed over even when their bit is set.
    if ((inversionMask & (1 << inversion)) == 0 || intervals[0] == 0)
      continue;
    const menc::ChordType chordType(row.kind, inversion + 1, row.missing);
    if (intervals[2] == 0)
      addThreeNoteChordEntry(table, chordType, menc::Interval(intervals[0]), menc::Interval(intervals[1]));
    else
      addFourNoteChordEntry(table, chordType, menc::Interval(intervals[0]), menc::Interval(intervals[1]),
                            menc::Interval(intervals[2]));
  }
}

// The engine knows every kind but the augmented triad with major seventh;
// the chord symbols know every complete kind.
void buildChordTypeTable(ChordTable& table)
{
  for (std::size_t row = 0; row < std::size(kindRows); ++row)
    if (ChordKindRow(row) != ChordKindRow::AugmentedMajorSeventh)
      addChordKindEntries(table, ChordKindRow(row), AllInversions);
}

void buildChordSymbolTable(ChordTable& table)
{
  // Takes the rows from the start up to and including SwissSixth, so the incomplete kinds have to
  // stay behind it in the enum and in kindRows.
  for (std::size_t row = 0; row <= std::size_t(ChordKindRow::SwissSixth); ++row)
    addChordKindEntries(table, ChordKindRow(row), AllInversions);
}

// The interval above the tonic is worked out once here, because the degree search compares
// intervals and not degree codes.
ScaleDegreeEntry* addScaleDegreeEntry(ScaleDegreeTable& table, int degree)
{
  auto* entry = table.add(new ScaleDegreeEntry);
  entry->degree = degree;
  entry->interval = menc::degreeInterval(degree);
  return entry;
}

void buildScaleDegreeTable(ScaleDegreeTable& table)
{
  for (const DegreeRow& row : degreeRows)
  {
    ScaleDegreeEntry* entry = addScaleDegreeEntry(table, row.degree);
    // Unused places in the row are 0 and must not be added, or the degree would accept kind 0.
    for (int kind : row.kinds)
      if (kind != 0)
        entry->addChordKind(kind);
  }
}

// The notes must run from the lowest up, as the stored stacks do. Three notes a major and then a
// minor third apart give M3, m3 and so find kind 0x603 in inversion 1.
const ChordTableEntry* findChordTableEntryByIntervals(const ChordTable& table, const juce::Array<menc::Note>& notes)
{
  const int count = notes.size() - 1;
  if (count < 1)
    return nullptr;
  menc::Interval intervals[3];
  if (count > 3)
    return nullptr; // no entry has more than three intervals
  // The limit of three checked above also keeps this loop inside the fixed array.
  for (int i = 0; i < count; ++i)
    intervals[i] = menc::Interval::between(notes.getReference(i), notes.getReference(i + 1));
  for (const ChordTableEntry* entry : table)
  {
    if (entry->intervals.size() != count)
      continue;
    bool equal = true;
    for (int i = 0; i < count && equal; ++i)
      equal = sameInterval(entry->intervals.getReference(i), intervals[i]);
    if (equal)
      return entry;
  }
  return nullptr;
}

// Compares the packed word and not the kind alone, since a kind has an entry for each of its
// inversions.
const ChordTableEntry* findChordTableEntry(const ChordTable& table, menc::ChordType chordType)
{
  for (const ChordTableEntry* entry : table)
    if (entry->chordType.getWord() == chordType.getWord())
      return entry;
  return nullptr;
}

// Appends to pitches without clearing it, one note more than the entry has intervals. Each
// interval is counted from the note just added, not from the bass.
void spellChordTableEntry(const ChordTableEntry& entry, menc::Note bass, juce::Array<menc::Note>& pitches)
{
  pitches.add(bass);
  menc::Note current = bass;
  for (const menc::Interval& interval : entry.intervals)
  {
    current = current.transpose(interval);
    pitches.add(current);
  }
}

// Measures upwards from the tonic to the root. The root needs an octave to become a note, and 4 is
// simply a fixed one.
const ScaleDegreeEntry* findScaleDegreeEntry(const ScaleDegreeTable& table, int rootSpelling, int tonicSpelling)
{
  const menc::Interval above = menc::Interval::fromSpellingUpTo(tonicSpelling, menc::Note(rootSpelling, 4));
  for (const ScaleDegreeEntry* entry : table)
    if (sameInterval(entry->interval, above))
      return entry;
  return nullptr;
}

bool ScaleDegreeEntry::acceptsKind(int kind) const
{
  return chordKinds.contains(kind);
}

// Writes degree only on success, so after false the caller's value is unchanged. Failure means
// either that no degree lies at that distance or that the degree refuses the kind: 0x52 takes
// 0x603 but not 0x601.
bool lookUpScaleDegree(const ScaleDegreeTable& table, int rootSpelling, menc::ChordType chordType, int tonicSpelling,
                       int& degree)
{
  const ScaleDegreeEntry* entry = findScaleDegreeEntry(table, rootSpelling, tonicSpelling);
  if (entry == nullptr || !entry->acceptsKind(chordType.getKind()))
    return false;
  degree = entry->degree;
  return true;
}
} // namespace norv
