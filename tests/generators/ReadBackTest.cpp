// Every generated exercise is read back through the project's own analysis,
// which must name exactly what was generated, and every note must lie in
// the range the exercise promises.
#include "generators/Generators.h"
#include "generators/Random.h"
#include "generators/ScoreAssembly.h"
#include "tests/support/ReadBack.h"
#include "theory/ChordTables.h"
#include "tonal/KeyCode.h"
#include "analysis/SimpleAnalyses.h"

#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

namespace
{
using menc::Interval;
using menc::Note;

// Every test below draws from these clefs, so each reading has to hold whatever clef the notes are
// placed on.
const juce::Array<short> offeredClefs{1, 2, 9, 11, 12, 8, 7};

class ReadBackTest : public testing::Test
{
protected:
  void TearDown() override { clearGeneratorTestSeed(); }
};

juce::String name(const Note& note)
{
  return Note::toString(note, menc::SymbolsStyle).juceString();
}

// Each note between the steps of its clef's staff.
void expectInRange(const std::vector<std::vector<snvtest::PlacedNote>>& measures, int lowStep, int highStep)
{
  for (size_t m = 0; m < measures.size(); ++m)
    for (const snvtest::PlacedNote& placed : measures[m])
    {
      // The step is taken from the note's own clef, so the two notes of a two-staff measure are
      // each judged against their own staff.
      const int step = Note::offsetForType(placed.clef, placed.note);
      ASSERT_GE(step, lowStep) << name(placed.note) << " clef " << placed.clef << " measure " << m;
      ASSERT_LE(step, highStep) << name(placed.note) << " clef " << placed.clef << " measure " << m;
    }
}

TEST_F(ReadBackTest, NoteAnalysisNamesEveryGeneratedPitch)
{
  for (int seed = 1; seed <= 20; ++seed)
    for (int mode = 0; mode <= 2; ++mode)
    {
      setGeneratorTestSeed(seed);
      const auto score = generatePitchScore(1, 200, mode, offeredClefs, true);
      const auto measures = snvtest::measureNotes(*score);
      // One measure per item is what lets measures[i] and entries[i] be compared by index below.
      ASSERT_EQ(measures.size(), 200u);
      expectInRange(measures, -8, 8);
      const auto entries = snvtest::readBack(*score, 5);
      ASSERT_EQ(entries.size(), 200u) << "seed " << seed << " mode " << mode;
      for (size_t i = 0; i < entries.size(); ++i)
      {
        const Note drawn = measures[i].at(0).note;
        // Spelling and octave are compared separately, so an enharmonic reading such as Gb for F#
        // fails although it sounds the same.
        ASSERT_EQ(entries[i].getPitch(), drawn.getSpelling()) << "seed " << seed << " item " << i << " " << name(drawn);
        ASSERT_EQ(entries[i].getOctave(), drawn.getOctave()) << "seed " << seed << " item " << i << " " << name(drawn);
        // Mode 0 promises naturals only and mode 1 at most a single flat or sharp. For mode 2 only
        // the range and the reading are checked.
        if (mode == 0)
        {
          ASSERT_EQ(drawn.getAccidental(), menc::Natural);
        }
        if (mode == 1)
        {
          ASSERT_TRUE(drawn.getAccidental() >= menc::Flat && drawn.getAccidental() <= menc::Sharp);
        }
      }
    }
}

// The interval between two natural notes, worked out from semitones and
// letters without the theory engine.
Interval naturalInterval(const Note& lower, const Note& upper)
{
  static const int letterSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
  // Steps count letters and semitones count pitch; accidentals are ignored, so the result holds
  // for naturals only. The lower note must come first, because negative steps would take number
  // outside the base table. C4 to E5 gives 9 steps and 16 semitones.
  const int steps = upper.getDiatonicPosition() - lower.getDiatonicPosition();
  const int semitones = (upper.getOctave() * 12 + letterSemitones[upper.getLetter()]) -
                        (lower.getOctave() * 12 + letterSemitones[lower.getLetter()]);
  // Whole octaves stay an eighth instead of becoming a unison plus an octave: 7 steps give number
  // 8 with 0 octaves, 14 steps give number 8 with 1. The 9 steps of C4 to E5 give number 3 with 1
  // octave.
  const int octaves = steps > 0 && steps % 7 == 0 ? steps / 7 - 1 : steps / 7;
  const int number = steps > 0 && steps % 7 == 0 ? 8 : steps % 7 + 1;
  // Semitones of the perfect or major interval, indexed by number; entry 0 is only a filler.
  static const int base[9] = {0, 0, 2, 4, 5, 7, 9, 11, 12};
  // How far the interval is from perfect or major. C4 to E5 gives 16 - 12 - 4 = 0, major. B3 to F4
  // has 6 semitones against 7 for a fifth, so -1, diminished; F to the B above has 6 against 5 for
  // a fourth, so +1, augmented.
  const int off = semitones - 12 * octaves - base[number];
  int quality;
  // One semitone below means diminished for the perfect numbers but minor for the others, which
  // need two to become diminished.
  if (Interval::isPerfectNumber(number))
    quality = off == 0 ? menc::Perfect : off < 0 ? menc::Diminished : menc::Augmented;
  else
    quality = off == 0 ? menc::Major : off == -1 ? menc::Minor : off < -1 ? menc::Diminished : menc::Augmented;
  return Interval(quality, number, octaves, true);
}

// Compares only quality, number and octaves, so the constructor's last flag plays no part in a
// match.
bool sameInterval(const Interval& a, const Interval& b)
{
  return a.getQuality() == b.getQuality() && a.getNumber() == b.getNumber() && a.getOctaves() == b.getOctaves();
}

// Writes quality, number and extra octaves for failure messages; a tenth ends in 3+1.
juce::String text(const Interval& i)
{
  return juce::String(i.getQuality()) + "/" + juce::String(i.getNumber()) + "+" + juce::String(i.getOctaves());
}

TEST_F(ReadBackTest, IntervalAnalysisReadsTheDrawnInterval)
{
  // Every cell of the interval page's two grids: the perfect-type numbers
  // diminished, perfect and augmented (no diminished unison), the others
  // diminished to augmented, compound ones up to the twelfth.
  juce::Array<Interval> offered;
  // Numbers above 8 are folded into a simple number plus an octave: 11 becomes 4 and 12 becomes 5,
  // each with 1 octave, while 8 stays 8 with none. Six numbers in three qualities, less the
  // diminished unison, give 17.
  for (int number : {1, 4, 5, 8, 11, 12})
    for (int quality : {menc::Diminished, menc::Perfect, menc::Augmented})
      if (number != 1 || quality != menc::Diminished)
        offered.add(Interval(quality, number <= 8 ? number : (number - 1) % 7 + 1, number > 8 ? 1 : 0, true));
  // Six numbers in four qualities give 24 more, which makes the 41 checked below; 9 becomes 2 and
  // 10 becomes 3, each with an octave.
  for (int number : {2, 3, 6, 7, 9, 10})
    for (int quality : {menc::Diminished, menc::Minor, menc::Major, menc::Augmented})
      offered.add(Interval(quality, (number - 1) % 7 + 1, number > 8 ? 1 : 0, true));
  ASSERT_EQ(offered.size(), 41);
  for (int staves = 1; staves <= 2; ++staves)
    for (int seed = 1; seed <= 20; ++seed)
      for (int mode = 0; mode <= 2; ++mode)
      {
        setGeneratorTestSeed(seed);
        const auto score = generateIntervalScore(staves, 200, mode, offeredClefs, true, offered);
        const auto measures = snvtest::measureNotes(*score);
        ASSERT_EQ(measures.size(), 200u);
        expectInRange(measures, -8, 8);
        const auto entries = snvtest::readBack(*score, 3);
        ASSERT_EQ(entries.size(), 200u) << "staves " << staves << " seed " << seed << " mode " << mode;
        for (size_t i = 0; i < entries.size(); ++i)
        {
          ASSERT_EQ(measures[i].size(), 2u);
          // The upper note comes first in the measure and belongs on staff 1. The lower one is on
          // the last staff, so on the same staff when there is only one.
          const Note upper = measures[i][0].note, lower = measures[i][1].note;
          ASSERT_EQ(measures[i][0].staff, 1);
          ASSERT_EQ(measures[i][1].staff, staves);
          Interval expected = Interval::between(lower, upper);
          // Natural notes cannot form every interval on offer, an augmented second for one, so
          // mode 0 may draw something else. The expected interval is then worked out without the
          // engine, while the other modes must stay within the offered list.
          if (mode == 0)
            expected = naturalInterval(lower, upper);
          else
          {
            ASSERT_TRUE(std::any_of(offered.begin(), offered.end(),
                                    [&](const Interval& o) { return sameInterval(o, expected); }))
                << name(lower) << " " << name(upper);
          }
          ASSERT_TRUE(sameInterval(entries[i].getInterval(), expected))
              << "staves " << staves << " seed " << seed << " mode " << mode << " item " << i << ": " << name(lower)
              << " " << name(upper) << " drawn " << text(expected) << " read " << text(entries[i].getInterval());
        }
      }
}

const juce::Array<int> offeredKinds{0x601, 0x602, 0x603, 0x604, 0xA11, 0xA21, 0xA22,
                                    0xA23, 0xA33, 0x505, 0x915, 0xB26, 0xB17};

TEST_F(ReadBackTest, ChordSymbolAnalysisReadsTheDrawnKindAndInversion)
{
  juce::Array<menc::ChordType> offered;
  norv::ChordTable offeredTable, symbolTable;
  // Kinds from 0xA00 up get four inversions and the rest three, where inversion 1 is root
  // position: 7 x 4 + 6 x 3 = 46 types.
  for (int kind : offeredKinds)
    for (int inversion = 1; inversion <= 4; ++inversion)
      if (kind >= 0xA00 || inversion <= 3)
      {
        offered.add(menc::ChordType(kind, inversion, 0));
      }
  norv::ChordTable full;
  norv::buildChordTypeTable(full);
  // Narrows the full table to the offered types, copying each entry so the two tables share none.
  // A type the full table lacks is passed over here, which the size check after the loop would
  // reveal.
  for (const menc::ChordType& type : offered)
    if (const auto* entry = norv::findChordTableEntry(full, type))
      offeredTable.add(new norv::ChordTableEntry(*entry));
  ASSERT_EQ(offeredTable.size(), offered.size());
  norv::buildChordSymbolTable(symbolTable);

  for (int seed = 1; seed <= 20; ++seed)
    for (int mode = 0; mode <= 2; ++mode)
    {
      setGeneratorTestSeed(seed);
      testing::internal::CaptureStdout();
      const auto score = generateChordScore(1, 200, mode, offeredClefs, true, offered);
      testing::internal::GetCapturedStdout();
      const auto measures = snvtest::measureNotes(*score);
      ASSERT_EQ(measures.size(), 200u);
      expectInRange(measures, -8, 8);
      const auto entries = snvtest::readBack(*score, 2);
      ASSERT_EQ(entries.size(), 200u);
      for (size_t i = 0; i < entries.size(); ++i)
      {
        juce::Array<Note> notes;
        juce::String names;
        for (const snvtest::PlacedNote& p : measures[i])
        {
          notes.add(p.note);
          names << name(p.note) << " ";
        }
        // The drawn chord is identified from its notes rather than from the generator. In mode 0
        // it can be of a kind that was not offered, so the whole symbol table is searched; in the
        // other modes it must be found among the offered types.
        const norv::ChordTableEntry* drawn =
            norv::findChordTableEntryByIntervals(mode == 0 ? symbolTable : offeredTable, notes);
        if (mode != 0)
        {
          ASSERT_NE(drawn, nullptr) << names;
        }
        const menc::ChordType read = entries[i].getChordType();
        // Natural notes may form a chord that the symbol table does not know. The analysis must
        // then report kind 0 rather than a near match.
        if (drawn == nullptr)
        {
          EXPECT_EQ(read.getKind(), 0) << "seed " << seed << " item " << i << ": " << names;
          continue;
        }
        ASSERT_EQ(read.getKind(), drawn->chordType.getKind())
            << "seed " << seed << " mode " << mode << " item " << i << ": " << names;
        ASSERT_EQ(read.getInversion(), drawn->chordType.getInversion())
            << "seed " << seed << " mode " << mode << " item " << i << ": " << names;
      }
    }
}

TEST_F(ReadBackTest, ScalesFollowTheirCodeDirectionAndKey)
{
  const juce::Array<short> codes{0x100, 0x200, 0x201, 0x202, 0x300, 0x400, 0x500, 0x600, 0x700};
  const juce::Array<int> sigs{-7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7};
  for (int seed = 1; seed <= 20; ++seed)
    for (int forms : {0, 1, 2, 3})
      for (bool octave : {false, true})
      {
        setGeneratorTestSeed(seed);
        testing::internal::CaptureStdout();
        // One scale code per run, so each item's code is known.
        const short code = codes[seed % codes.size()];
        const auto score = generateScaleScore(1, 100, true, octave, seed % 2 == 0, forms, offeredClefs, sigs, {code});
        testing::internal::GetCapturedStdout();
        const auto measures = snvtest::measureNotes(*score, 2.0);
        ASSERT_EQ(measures.size(), 100u);
        // With the octave note added, a scale may reach one step higher.
        expectInRange(measures, -8, octave ? 9 : 8);
        const auto entries = snvtest::readBack(*score, 5);
        ASSERT_EQ(entries.size(), size_t(100 * (octave ? 8 : 7)));
        // The code is taken apart: scaleTypeToMode gives the mode and the low byte the variant, so
        // 0x202 has variant 2.
        const juce::Array<Interval> pattern =
            norv::scaleIntervals(scaleTypeToMode(code), code & 0xFF);
        size_t e = 0;
        for (size_t m = 0; m < measures.size(); ++m)
        {
          std::vector<Note> notes;
          for (const snvtest::PlacedNote& p : measures[m])
            notes.push_back(p.note);
          ASSERT_EQ(notes.size(), size_t(octave ? 8 : 7));
          // Forms 1 always ascends, 2 descends, and 0 and 3 alternate with odd measures going
          // down. Code 0x201 ascends whatever forms says.
          const bool descending = forms != 1 && code != 0x201 && (forms == 2 || m % 2 == 1);
          // Turned round so that notes[0] is the lowest note in both directions and one ascending
          // pattern serves for both.
          if (descending)
            std::reverse(notes.begin(), notes.end());
          for (size_t k = 0; k < notes.size(); ++k)
          {
            // The pattern covers seven notes; the eighth, if present, must be an octave above the
            // first.
            const Interval expected = k < 7 ? pattern[int(k)] : Interval(0x68);
            ASSERT_TRUE(sameInterval(Interval::between(notes[0], notes[k]), expected))
                << "seed " << seed << " code " << code << " measure " << m << " note " << k;
          }
          // Compares in written order, from measures and not from the reversed copy. The index e
          // runs on across measures, because the entries form one list for the whole score.
          for (size_t k = 0; k < notes.size(); ++k, ++e)
          {
            const Note n = measures[m][k].note;
            ASSERT_EQ(entries[e].getPitch(), n.getSpelling());
            ASSERT_EQ(entries[e].getOctave(), n.getOctave());
          }
        }
      }
}
} // namespace
