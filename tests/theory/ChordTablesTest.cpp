/*
 * Checks the two chord tables and the scale-degree table: their size and order, lookup by
 * intervals and by type, spelling from a bass note, and the degree of a chord in a key. Chord
 * types are compared as packed words. The tests share one set of tables, built on first use and
 * handed out as const.
 */
#include "theory/ChordTables.h"
#include "tests/support/Pitches.h"

#include <gtest/gtest.h>

using namespace norv;
using menc::ChordType;
using menc::Note;

namespace
{
juce::Array<Note> notes(const char* text)
{
  return snvtest::pitches(text);
}

struct Tables
{
  ChordTable engine, chordSymbols;
  ScaleDegreeTable degrees;
  Tables()
  {
    buildChordTypeTable(engine);
    buildChordSymbolTable(chordSymbols);
    buildScaleDegreeTable(degrees);
  }
};

const Tables& tables()
{
  static const Tables t;
  return t;
}

// A miss gives 0, so a case can state "not in this table" in the same column as a type.
std::uint32_t typeFound(const ChordTable& table, const char* text)
{
  const ChordTableEntry* entry = findChordTableEntryByIntervals(table, notes(text));
  return entry ? entry->chordType.getWord() : 0;
}

std::uint32_t word(int kind, int inversion, int missing)
{
  return ChordType(kind, inversion, missing).getWord();
}
} // namespace

TEST(ChordTables, SizesAndOrder)
{
  EXPECT_EQ(tables().engine.size(), 60);
  EXPECT_EQ(tables().chordSymbols.size(), 55);
  EXPECT_EQ(tables().degrees.size(), 13);
  // The engine table ends with the incomplete sevenths; the chord-symbol table
  // puts the augmented major seventh between the complete sevenths and the
  // augmented sixths.
  EXPECT_EQ(tables().engine.getLast()->chordType.getWord(), word(0xA21, 4, 2));
  EXPECT_EQ(tables().chordSymbols[36]->chordType.getWord(), word(0xA34, 1, 0));
  EXPECT_EQ(tables().chordSymbols.getLast()->chordType.getWord(), word(0xB17, 4, 0));
}

TEST(ChordTables, InversionMaskSelectsEntries)
{
  ChordTable table;
  // The mask has one bit for each inversion, starting at 1: bits 1, 4 and 8 ask for inversions 1,
  // 3 and 4. Inversion 2 is left out by the mask, not for want of an entry.
  addChordKindEntries(table, ChordKindRow::DominantSeventhWithoutFifth, 1 | 4 | 8);
  ASSERT_EQ(table.size(), 2); // the second inversion does not exist without its fifth
  EXPECT_EQ(table[0]->chordType.getWord(), word(0xA23, 1, 4));
  EXPECT_EQ(table[1]->chordType.getWord(), word(0xA23, 4, 4));
}

TEST(ChordTables, NoTwoEntriesShareIntervals)
{
  for (const ChordTable* table : {&tables().engine, &tables().chordSymbols})
    for (int i = 0; i < table->size(); ++i)
      for (int j = i + 1; j < table->size(); ++j)
      {
        // Lookup by intervals can give only one answer, so two entries with equal lists would make
        // one of them unreachable. Lists of different length differ without a closer look.
        const auto& a = (*table)[i]->intervals;
        const auto& b = (*table)[j]->intervals;
        bool same = a.size() == b.size();
        for (int k = 0; same && k < a.size(); ++k)
          same = sameInterval(a.getReference(k), b.getReference(k));
        EXPECT_FALSE(same) << i << " and " << j;
      }
}

TEST(ChordTables, LookUpByIntervals)
{
  struct Case
  {
    const char* notes;
    std::uint32_t engine;
    std::uint32_t chordSymbols;
  };
  // Spelling decides, not sound: C Eb Gb Bbb is found in inversion 1, but with A in place of Bbb
  // it is the same kind in inversion 2. In the same way Eb or D# between Ab, C and F# selects
  // 0x915 or 0xB17. A 0 in one column marks a chord that only the other table holds.
  const Case cases[] = {
      {"C4 E4 G4", word(0x603, 1, 0), word(0x603, 1, 0)},
      {"E4 G4 C5", word(0x603, 2, 0), word(0x603, 2, 0)},
      {"G4 C5 E5", word(0x603, 3, 0), word(0x603, 3, 0)},
      {"C4 E4 G#4 B4", 0, word(0xA34, 1, 0)},
      {"C4 E4 Bb4", word(0xA23, 1, 4), 0},
      {"Bb3 C4 E4", word(0xA23, 4, 4), 0},
      {"E4 Bb4 C5", word(0xA23, 2, 4), 0},
      {"Ab3 C4 F#4", word(0x505, 2, 0), word(0x505, 2, 0)},
      {"Ab3 C4 Eb4 F#4", word(0x915, 2, 0), word(0x915, 2, 0)},
      {"Ab3 C4 D4 F#4", word(0xB26, 3, 0), word(0xB26, 3, 0)},
      {"Ab3 C4 D#4 F#4", word(0xB17, 3, 0), word(0xB17, 3, 0)},
      {"C4 Eb4 Gb4 Bbb4", word(0xA11, 1, 0), word(0xA11, 1, 0)},
      {"C4 Eb4 Gb4 A4", word(0xA11, 2, 0), word(0xA11, 2, 0)},
      {"C4", 0, 0},
      {"C4 E4", 0, 0},
      {"", 0, 0},
      {"C4 D4 E4 F4 G4", 0, 0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(typeFound(tables().engine, c.notes), c.engine) << c.notes;
    EXPECT_EQ(typeFound(tables().chordSymbols, c.notes), c.chordSymbols) << c.notes;
  }
}

TEST(ChordTables, LookUpByTypeAndSpell)
{
  EXPECT_EQ(findChordTableEntry(tables().engine, ChordType(0xA23, 3, 4)), nullptr);
  const ChordTableEntry* dominant = findChordTableEntry(tables().engine, ChordType(0xA23, 1, 0));
  ASSERT_NE(dominant, nullptr);
  EXPECT_EQ(dominant->chordType.getMissingMembers(), 0);
  // Four notes are described by three intervals, so the list is one shorter than the chord.
  EXPECT_EQ(dominant->intervals.size(), 3);

  struct Case
  {
    int kind;
    const char* bass;
    const char* spelled;
  };
  const Case cases[] = {
      {0xA23, "G3", "G3 B3 D4 F4"},
      {0x915, "F#3", "F#3 Ab3 C4 Eb4"},
      {0xB26, "D3", "D3 F#3 Ab3 C4"},
      {0xB17, "D#3", "D#3 F#3 Ab3 C4"},
      {0x602, "A3", "A3 C4 E4"},
  };
  for (const Case& c : cases)
  {
    const ChordTableEntry* entry = findChordTableEntry(tables().engine, ChordType(c.kind, 1, 0));
    ASSERT_NE(entry, nullptr) << c.kind;
    juce::Array<Note> pitches;
    spellChordTableEntry(*entry, notes(c.bass)[0], pitches);
    juce::Array<Note> expected = notes(c.spelled);
    // Stops here on a wrong count, since the loop below indexes both lists.
    ASSERT_EQ(pitches.size(), expected.size()) << c.kind;
    for (int i = 0; i < pitches.size(); ++i)
      EXPECT_EQ(pitches[i].getWord(), expected[i].getWord()) << c.kind << " member " << i;
  }
}

TEST(ChordTables, ScaleDegrees)
{
  // Note spellings as numbers: an accidental moves the value by 1, so Db, D and D# are 9, 10 and
  // 11.
  const int C = 2, D = 10, Db = 9, Dsharp = 11, Eb = 17, Fsharp = 27, G = 34, Bb = 49, B = 50;
  struct Case
  {
    int root;
    int kind;
    int degree; // 0: fits no degree
  };
  // The tonic is C; the mode does not enter the lookup.
  const Case cases[] = {
      {G, 0xA23, 0x52},   {Bb, 0x603, 0x71},  {Db, 0x603, 0x21}, {D, 0xB26, 0x22},   {Fsharp, 0x915, 0x43},
      {Dsharp, 0xB17, 0x23}, {D, 0x603, 0},   {Fsharp, 0x603, 0}, {Eb, 0x603, 0x31}, {Eb, 0x604, 0x31},
      {G, 0x602, 0x52},   {B, 0x601, 0x72},   {C, 0x603, 0x12},  {C, 0xA23, 0},
      // Every minor seventh chord of natural minor has its degree, i7 too.
      {C, 0xA22, 0x12},   {C, 0xA32, 0x12},   {C, 0xA33, 0x12},  {C, 0xA21, 0},
  };
  for (const Case& c : cases)
  {
    // A value that is no degree, to show that a failed lookup leaves the output alone.
    int degree = -7;
    // Each case passes inversion 2 and missing members 4, so a match shows that the lookup goes by
    // kind and ignores both.
    const bool found = lookUpScaleDegree(tables().degrees, c.root, ChordType(c.kind, 2, 4), C, degree);
    EXPECT_EQ(found, c.degree != 0) << c.root << " " << c.kind;
    EXPECT_EQ(degree, c.degree != 0 ? c.degree : -7) << c.root << " " << c.kind;
  }
}
