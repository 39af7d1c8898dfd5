/*
 * Checks how score instants, each a set of records with a duration, become a list of sonorities
 * with pitches, times, stresses, keys, chords and phrase ends. An Instant builds and owns the
 * records, and a Feed holds the parser with the list it fills. Instants must be parsed in time
 * order, because the clock, the meter and notes still sounding carry over from one call to the
 * next. The metric functions are also tested alone, with beats as fractions of a whole note.
 */
#include "theory/SonorityParser.h"

#include "tests/support/Pitches.h"
#include "tests/theory/EngineTable.h"

#include <gtest/gtest.h>

using namespace norv;
using menc::Note;
using snvtest::pitch;
using R = prim::Rational<long>;

namespace
{
using testtables::engineTable;

// The records of one instant, owned here.
struct Instant
{
  juce::Array<menc::ScoreData*> records;
  Instant() = default;
  // A copy would hold the same raw pointers, and both destructors would delete them.
  Instant(const Instant&) = delete;
  ~Instant() { menc::deleteScoreData(records); }

  Instant& note(const char* text, int voice, R beat, R duration, bool fermata = false)
  {
    auto* record = new menc::NoteData();
    record->setNote(pitch(text));
    record->setVoice(voice);
    record->setBeat(beat);
    record->setDuration(duration);
    if (fermata)
      record->addMark(FermataMark);
    records.add(record);
    return *this;
  }
  Instant& meter(int code)
  {
    records.add(new menc::MeterData(code, 0, 0));
    return *this;
  }
  Instant& key(int code)
  {
    records.add(new menc::KeyData(code, 0, 0));
    return *this;
  }
  Instant& clef(int code)
  {
    records.add(new menc::ClefData(code, 0, 0));
    return *this;
  }
};

struct Feed
{
  SonorityList list;
  SonorityParser parser;
  // With voiced set, each listed voice has its place in a sonority and a silent voice is filled
  // with a rest; without it, notes are sorted by pitch and rests are dropped.
  explicit Feed(std::initializer_list<int> voices, bool voiced = true, int mode = ChordIdentificationMode)
      : parser(list, mode, &engineTable())
  {
    parser.begin(juce::Array<int>(voices), voiced);
  }
  void parse(R duration, const Instant& instant) { parser.parse(duration, instant.records, nullptr); }
};

// Index 0 is the bass, so with voices 1 to 4 the text starts with voice 4 and ends with voice 1.
juce::String voiceText(const Sonority& s)
{
  juce::Array<Note> notes;
  s.getNotes(notes);
  return snvtest::pitchesText(notes);
}
} // namespace

TEST(MetricStress, Positions)
{
  struct Case
  {
    int meter;
    R beat;
    int stress;
  };
  // Whole measures drop out first: in six-eight, 9/8 leaves 3/8 after one measure of 3/4 and gets
  // the same stress 3. Meter 1 at 5/2 leaves 1/2 after two measures, hence 4. The last row shows
  // the fallback, stress 3, when there is no usable meter or beat.
  const Case cases[] = {
      // six-eight, over two measures and a sixteenth
      {12, 0, 5}, {12, R(1, 8), 2}, {12, R(1, 4), 2}, {12, R(3, 8), 3}, {12, R(1, 2), 2}, {12, R(5, 8), 2},
      {12, R(1, 16), 1}, {12, R(3, 4), 5}, {12, R(9, 8), 3},
      // four-four and common time
      {8, R(1, 4), 3}, {8, R(1, 2), 4}, {8, R(3, 4), 3}, {8, R(1, 8), 2}, {8, R(3, 16), 1}, {1, R(5, 2), 4},
      {5, 1, 4}, {5, R(1, 2), 3}, {5, R(1, 4), 2},
      {11, R(3, 2), 4}, {11, R(9, 4), 3}, {11, R(1, 4), 2},
      {17, R(1, 4), 4}, {17, R(1, 8), 3}, {17, R(1, 16), 2}, {26, 2, 4}, {26, 1, 3}, {26, R(1, 2), 2},
      {26, R(1, 4), 1},
      // no meter yet, an unknown meter, an empty beat
      {0, R(1, 4), 3}, {27, 0, 3}, {8, R(), 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(metricStress(c.meter, c.beat), c.stress) << c.meter << " " << c.beat.Numerator() << "/"
                                                         << c.beat.Denominator();
}

TEST(MetricStress, PositionInMeasure)
{
  EXPECT_EQ(positionInMeasure(R(7, 4), R(3, 4)), R(1, 4));
  EXPECT_EQ(positionInMeasure(R(9, 8), R(3, 4)), R(3, 8));
  // A beat on the barline belongs to the new measure, so the result is 0 and not 3/4. Zero is a
  // real position; an empty value means there is none.
  EXPECT_EQ(positionInMeasure(R(3, 4), R(3, 4)), R(0));
  EXPECT_TRUE(positionInMeasure(R(), R(3, 4)).IsEmpty());
  EXPECT_TRUE(positionInMeasure(R(1, 4), R(0)).IsEmpty());
  // Denominators whose common multiple does not fit give no position.
  EXPECT_TRUE(positionInMeasure(R(1, 4000000007L), R(1, 4000000009L)).IsEmpty());
}

TEST(SonorityParser, VoicedTextureHoldsNotesAndFillsRests)
{
  Feed run({1, 2, 3, 4});
  // The parser prints its voice count error to standard output, so an empty capture shows that
  // held notes and filled rests raised none.
  testing::internal::CaptureStdout();
  {
    Instant i;
    // This instant has no notes and no duration: it adds no sonority and leaves the clock at 0,
    // but its meter and key apply to the first sonority.
    i.meter(8).key(0x18).clef(1);
    run.parse(0, i);
  }
  {
    Instant i;
    // The bass lasts 1/2 while the clock moves by 1/4, so the next instant leaves out voice 4 and
    // C3 still sounds in it.
    i.note("C5", 1, 0, R(1, 4)).note("E4", 2, 0, R(1, 4)).note("G3", 3, 0, R(1, 4)).note("C3", 4, 0, R(1, 2));
    run.parse(R(1, 4), i);
  }
  {
    Instant i;
    i.note("B4", 1, R(1, 4), R(1, 4)).note("D4", 2, R(1, 4), R(1, 4)).note("G3", 3, R(1, 4), R(1, 4));
    run.parse(R(1, 4), i);
  }
  {
    // Only two voices, nothing held: the others rest for the instant.
    Instant i;
    i.note("C5", 1, R(1, 2), R(1, 4)).note("C3", 4, R(1, 2), R(1, 4));
    run.parse(R(1, 4), i);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  ASSERT_EQ(run.list.size(), 3);
  const Sonority& first = *run.list[0];
  const Sonority& second = *run.list[1];
  const Sonority& third = *run.list[2];
  EXPECT_EQ(voiceText(first), "C3 G3 E4 C5");
  EXPECT_EQ(voiceText(second), "C3 G3 D4 B4");
  EXPECT_EQ(second.getNoteInfo(0), first.getNoteInfo(0)); // the held bass
  EXPECT_EQ(voiceText(third), "C3 R R C5");
  EXPECT_EQ(third.getNoteInfo(1)->duration, R(1, 4));
  EXPECT_EQ(third.getNoteInfo(1)->node, nullptr);

  EXPECT_EQ(first.time, R(0));
  EXPECT_EQ(second.time, R(1, 4));
  EXPECT_EQ(third.time, R(1, 2));
  EXPECT_EQ(first.metricStress, 5);
  EXPECT_EQ(second.metricStress, 3);
  EXPECT_EQ(third.metricStress, 4);
  EXPECT_EQ(first.key, 0x18);
  EXPECT_EQ(second.key, 0);
  EXPECT_EQ(run.parser.getFirstKey(), 0x18);
  EXPECT_EQ(run.parser.getFirstMeter(), 8);
  EXPECT_EQ(first.chordType.getKind(), 0x603);
  EXPECT_EQ(second.chordType.getKind(), 0); // C G D B forms no chord of the table
  EXPECT_FALSE(third.rest);
  EXPECT_EQ(first.index, 0);
  EXPECT_EQ(third.index, 2);
  EXPECT_EQ(third.getPrevious(), &second);
}

TEST(SonorityParser, RestsAndClock)
{
  // Chordal texture: an instant of rests only makes no sonority, but the
  // clock moves on; an empty duration leaves it alone.
  Feed run({1}, false);
  {
    Instant i;
    i.note("C4", 1, R(1, 4), R(1, 4)); // the first record's beat starts the clock
    run.parse(R(1, 4), i);
  }
  {
    Instant i;
    i.note("R", 1, R(1, 2), R(1, 4));
    run.parse(R(1, 4), i);
  }
  {
    Instant i;
    i.clef(2);
    run.parse(R(), i);
  }
  {
    Instant i;
    i.note("E4", 1, R(3, 4), R(1, 4)).note("G4", 1, R(3, 4), R(1, 4));
    run.parse(R(1, 4), i);
  }
  ASSERT_EQ(run.list.size(), 2);
  EXPECT_EQ(run.list[0]->time, R(1, 4));
  EXPECT_EQ(run.list[0]->metricStress, 3); // no meter yet
  EXPECT_EQ(run.list[1]->time, R(3, 4));
  // From the starting 1/4, three instants of 1/4 each bring the clock to 1, the one of rests
  // included.
  EXPECT_EQ(run.parser.getClock(), R(1));

  // Voiced texture, modes without chords: a sonority of rests is a rest.
  Feed blank({1, 2}, true, BlankMode);
  {
    Instant i;
    i.note("R", 1, 0, R(1, 4));
    blank.parse(R(1, 4), i);
  }
  {
    Instant i;
    i.note("C4", 2, R(1, 4), R(1, 4));
    blank.parse(R(1, 4), i);
  }
  ASSERT_EQ(blank.list.size(), 2);
  EXPECT_TRUE(blank.list[0]->rest);
  EXPECT_FALSE(blank.list[1]->rest);
  EXPECT_EQ(blank.list[1]->chordType.getKind(), 0);
}

TEST(SonorityParser, ChordalTextureSortsByPitch)
{
  Feed run({1, 2}, false);
  Instant i;
  // G4 and C4 last 1/2 and so sound on above the D3 of the next instant, while E3 ends at 1/4.
  i.note("G4", 1, 0, R(1, 2)).note("C4", 1, 0, R(1, 2)).note("E3", 2, 0, R(1, 4)).note("R", 2, 0, R(1, 4));
  run.parse(R(1, 4), i);
  Instant j;
  j.note("D3", 2, R(1, 4), R(1, 4));
  run.parse(R(1, 4), j);
  ASSERT_EQ(run.list.size(), 2);
  EXPECT_EQ(voiceText(*run.list[0]), "E3 C4 G4");
  EXPECT_EQ(voiceText(*run.list[1]), "D3 C4 G4");
  EXPECT_FALSE(run.list[1]->phraseEnd);
}

TEST(SonorityParser, PhraseEndsAtFermatasInEveryVoice)
{
  Feed run({1, 2});
  auto parse = [&](R beat, bool first, bool second) {
    Instant i;
    i.note("C4", 1, beat, R(1, 4), first).note("C3", 2, beat, R(1, 4), second);
    run.parse(R(1, 4), i);
  };
  parse(0, true, false);
  parse(R(1, 4), true, true);
  {
    Instant i;
    // E3 runs from 1/2 to 1, so at 3/4 it is still held under F4.
    i.note("E4", 1, R(1, 2), R(1, 4), true).note("E3", 2, R(1, 2), R(1, 2), true);
    run.parse(R(1, 4), i);
  }
  {
    // The held lower note keeps its voice's fermata.
    Instant i;
    i.note("F4", 1, R(3, 4), R(1, 4), true);
    run.parse(R(1, 4), i);
  }
  ASSERT_EQ(run.list.size(), 4);
  EXPECT_FALSE(run.list[0]->phraseEnd);
  EXPECT_TRUE(run.list[1]->phraseEnd);
  EXPECT_TRUE(run.list[2]->phraseEnd);
  EXPECT_TRUE(run.list[3]->phraseEnd);
}

TEST(SonorityParser, VoiceCollisionIsReportedAndBounded)
{
  Feed run({1, 2});
  testing::internal::CaptureStdout();
  {
    Instant i;
    // Voice 1 has two notes, which makes three notes for two voices. The sonority keeps all three
    // after the error.
    i.note("C4", 1, 0, R(1, 4)).note("E4", 1, 0, R(1, 4)).note("C3", 2, 0, R(1, 4));
    run.parse(R(1, 4), i);
  }
  {
    Instant i;
    i.note("D4", 1, R(1, 4), R(1, 4)).note("B2", 2, R(1, 4), R(1, 4));
    run.parse(R(1, 4), i);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: in sonority 0 the monophonic analysis has 2 voices but 3 notes\n");
  ASSERT_EQ(run.list.size(), 2);
  EXPECT_EQ(run.list[0]->getVoiceCount(), 3);
  EXPECT_EQ(run.list[1]->getVoiceCount(), 2);
  // Reading the longer sonority's voices in the shorter one is safe.
  const Sonority& later = *run.list[1];
  // Index 2 exists only in the earlier sonority; in the later one it reads as a rest, so the
  // earlier note counts as different.
  for (int v = 0; v < run.list[0]->getVoiceCount(); ++v)
    EXPECT_EQ(later.findPrevious(NewNoteInVoice, v), run.list[0]);
  EXPECT_TRUE(later.getNote(2).isRest());
}
