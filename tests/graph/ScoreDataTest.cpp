/*
 * Pins the text that note, clef, key and meter records print, and the names the lookup functions
 * give for the numeric codes such records hold. The record tests build a record, compare its
 * toString text, and clone it through the ScoreData base. The table tests call the name functions
 * directly, with codes inside a table, just past its ends and far outside. A code without a name
 * must give a fixed fallback, such as empty text, "Empty" or "0/0".
 */
#include "graph/ScoreData.h"

#include "graph/ScoreNames.h"
#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace menc;
using Ratio = prim::Rational<long>;

TEST(ScoreData, DefaultNotePrintsTheUnspecifiedPitch)
{
  const NoteData note;
  // Beat and duration start as 0/1, which is not what a default Ratio prints:
  // RationalToString(Ratio()) gives 0/0.
  EXPECT_EQ(note.toString(), "<Note beat: 0/1 dur: 0/1 note: *4 part: 0 staff: 0 voice: 0>");
  // The shifted parts do not overlap: 0x500, 0xF0 and 0x0E join to 0x5FE, so the whole word is
  // 0x018005FE.
  EXPECT_EQ(note.getNote().getWord(), 0x01800000u | 5u << 8 | 15u << 4 | 7u << 1);
  EXPECT_EQ(note.getNode(), nullptr);
}

TEST(ScoreData, NoteWithMarksBeamsAndSlurs)
{
  // The high byte of a mark code picks a group and the low byte a place in it, counted from 1: 261
  // is 0x105 and prints p, 770 is 0x302 and prints staccato.
  juce::Array<unsigned short> marks{261, 770};
  // The middle code has no name, and the expected text keeps its place as an empty item between
  // two commas, so the list still shows three beams.
  juce::Array<unsigned short> beams{0x8011, 0x0011, 0x8113};
  juce::Array<short> slurs{17, 33};
  NoteData note(Ratio(3, 8), Ratio(1, 4), Note(LetterC, Sharp, 5), marks, beams, slurs, true, 1, 2, 3);
  // The true flag passed to the constructor makes the label "chord:" where the other notes print
  // "note:".
  EXPECT_EQ(note.toString(), "<Note beat: 3/8 dur: 1/4 chord: Cs5 marks: [p,staccato] beams: [8th-begin,,16th-end] "
                             "slurs: [tie-begin,slur-begin] part: 1 staff: 2 voice: 3>");
  EXPECT_TRUE(note.hasMark(770));
  EXPECT_FALSE(note.hasMark(769));
  EXPECT_TRUE(note.isChordTone());
  EXPECT_EQ(note.getDuration(), Ratio(1, 4));

  NoteData rest;
  rest.setNote(Note::rest());
  rest.addMark(769);
  rest.setBeat(Ratio(1, 2));
  // A rest prints R without an octave, and the empty beam and slur lists leave out their labels
  // altogether.
  EXPECT_EQ(rest.toString(), "<Note beat: 1/2 dur: 0/1 note: R marks: [fermata] part: 0 staff: 0 voice: 0>");
}

TEST(ScoreData, CloningKeepsEveryField)
{
  NoteData note(Ratio(1, 4), Ratio(1, 8), Note(LetterG, Flat, 3), {1025}, {0x8011}, {34}, false, 2, 3, 4);
  NoteData::Marks rhythm;
  rhythm.divisions = 4;
  rhythm.duration = 2;
  rhythm.dots = 1;
  rhythm.type = "eighth";
  rhythm.actualNotes = 3;
  rhythm.normalNotes = 2;
  rhythm.normalType = "quarter";
  rhythm.tupletActualNumber = 3;
  rhythm.tupletActualType = "eighth";
  rhythm.tupletNormalNumber = 2;
  rhythm.tupletNormalType = "eighth";
  rhythm.tupletStart = true;
  rhythm.tupletBracket = true;
  note.setMarks(rhythm);
  // Only the address matters here: the test needs a distinct pointer that is not null to compare,
  // and never reads a node through it.
  auto* node = reinterpret_cast<graph::NoteNode*>(&rhythm);
  note.setNode(node);

  // The caller owns what clone returns, so the unique_ptr frees it through the base class. The
  // cast then proves that the copy is a NoteData and gives access to rhythm.
  std::unique_ptr<ScoreData> copy(note.clone());
  auto* clone = dynamic_cast<NoteData*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->toString(), note.toString());
  EXPECT_EQ(clone->getNode(), node);
  // The rhythm fields are compared one by one, so a field left out of the copy fails on its own
  // line.
  const NoteData::Marks& r = clone->rhythm;
  EXPECT_EQ(r.divisions, 4);
  EXPECT_EQ(r.duration, 2);
  EXPECT_EQ(r.dots, 1);
  EXPECT_EQ(r.type, "eighth");
  EXPECT_EQ(r.actualNotes, 3);
  EXPECT_EQ(r.normalNotes, 2);
  EXPECT_EQ(r.normalType, "quarter");
  EXPECT_EQ(r.tupletActualNumber, 3);
  EXPECT_EQ(r.tupletActualType, "eighth");
  EXPECT_EQ(r.tupletNormalNumber, 2);
  EXPECT_EQ(r.tupletNormalType, "eighth");
  EXPECT_TRUE(r.tupletStart);
  // tupletStop was never set above, so it must stay false while the start and bracket flags beside
  // it are true.
  EXPECT_FALSE(r.tupletStop);
  EXPECT_TRUE(r.tupletBracket);

  juce::Array<ScoreData*> records;
  records.add(new KeyData(KeyCode::make(5, 1), 1, 2));
  records.add(new ClefData(2, 1, 2));
  records.add(new MeterData(7, 1, 2));
  for (ScoreData* record : records)
  {
    std::unique_ptr<ScoreData> c(record->clone());
    // typeid on the dereferenced pointers compares the dynamic types, so a clone that built some
    // other record class would fail even if its text agreed.
    EXPECT_EQ(typeid(*c), typeid(*record));
    EXPECT_EQ(c->toString(), record->toString());
    EXPECT_EQ(c->getDuration(), Ratio(0));
  }
  // The array holds raw pointers, so it must come back empty, with no pointer left for later use.
  deleteScoreData(records);
  EXPECT_TRUE(records.isEmpty());
}

TEST(ScoreData, CodedRecords)
{
  EXPECT_EQ(ClefData(1, 0, 0).toString(), "<Clef type: treble-clef part: 0 staff: 0>");
  // Codes 0 and 17 lie just outside the named clefs, 1 to 16. The record still prints, with
  // nothing between the label and the next space.
  EXPECT_EQ(ClefData(0, 0, 0).toString(), "<Clef type:  part: 0 staff: 0>");
  EXPECT_EQ(ClefData(17, 0, 0).toString(), "<Clef type:  part: 0 staff: 0>");
  EXPECT_EQ(ClefData(0x10009, -1, 3).toString(), "<Clef type: alto-clef part: -1 staff: 3>"); // low 16 bits
  // E flat major has three flats and F sharp minor three sharps: the first arguments are 8 - 3 = 5
  // and 8 + 3 = 11.
  EXPECT_EQ(KeyData(KeyCode::make(5, 1), 1, 2).toString(), "<Key type: Eb-major part: 1 staff: 2>");
  EXPECT_EQ(KeyData(KeyCode::make(11, 6), 0, 0).toString(), "<Key type: F#-minor part: 0 staff: 0>");
  EXPECT_EQ(KeyData(0, 0, 0).toString(), "<Key type:  part: 0 staff: 0>");
  EXPECT_EQ(MeterData(6, 0, 0).toString(), "<Meter type: 2/4 part: 0 staff: 0>");
  EXPECT_EQ(MeterData(1, 0, 0).toString(), "<Meter type: C part: 0 staff: 0>");
  // The stored sixteen bits are read back as a signed number, so 0xFFFF is -1 and not 65535.
  EXPECT_EQ(MeterData(0xFFFF, 0, 0).getType(), -1);
}

TEST(ScoreNames, Meters)
{
  // Style decides both the text and the fallback. Code 1 is C, 4/4 or common-time under styles 1,
  // 5 and 4, and code 27 is 0/0 under style 1 but empty under style 4.
  struct Case
  {
    int meter, style;
    const char* text;
  };
  const Case cases[] = {
      {6, 1, "2/4"},  {1, 5, "4/4"},         {1, 1, "C"},     {2, 1, "C|"},  {2, 5, "2/2"},
      {2, 0x15, "2/2"}, {0, 4, ""},          {0, 1, ""},      {8, 4, "four-four"}, {1, 4, "common-time"},
      {26, 4, "four-one"}, {19, 1, "9/16"},  {14, 5, "12/8"}, {27, 1, "0/0"}, {-3, 1, "0/0"},
      {27, 4, ""},    {INT_MIN, 4, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MeterTypeToString(c.meter, c.style), c.text) << c.meter << " style " << c.style;

  // Every meter's beats and unit give its measure length, code order not fraction order.
  const int lengths[27][2] = {{0, 0}, {1, 1},  {1, 1}, {1, 1},  {3, 2}, {2, 1},  {1, 2}, {3, 4},  {1, 1},
                              {3, 2}, {9, 4},  {3, 1}, {3, 4},  {9, 8}, {3, 2},  {1, 4}, {3, 8},  {1, 2},
                              {3, 8}, {9, 16}, {3, 4}, {3, 1},  {9, 2}, {6, 1},  {2, 1}, {3, 1},  {4, 1}};
  // Ratio reduces, so the table holds lowest terms: code 14 is 12/8 and is listed as 3/2. Entry 0
  // only fills the place of the code that has no meter.
  for (int code = 1; code <= 26; ++code)
    EXPECT_EQ(Ratio(getMeterBeats(code), getMeterBeatUnit(code)), Ratio(lengths[code][0], lengths[code][1])) << code;
  EXPECT_EQ(getMeterBeats(0), 0);
  EXPECT_EQ(getMeterBeatUnit(27), 0);
  EXPECT_EQ(getMeterBeats(-1), 0);
}

TEST(ScoreNames, MarksBeamsSlursAndOtherTables)
{
  struct Case
  {
    prim::String text;
    const char* expected;
  };
  // A beam code is a level in the high byte and a state in the low byte: 0x8113 is level 0x81,
  // 16th, and state 0x13, end. A zero in either byte gives empty text, while 0x8652 has two
  // nonzero bytes without names and gives "Empty-".
  const Case cases[] = {
      {MarkToString(257), "niente"},
      {MarkToString(268), "sfz"},
      {MarkToString(269), ""},
      {MarkToString(256), ""},
      {MarkToString(516), "end-decrescendo"},
      {MarkToString(774), "mezzo-stacatto"},
      {MarkToString(782), "up-bow"},
      {MarkToString(783), ""},
      {MarkToString(1027), "turn"},
      {MarkToString(1282), "pedal-up"},
      {MarkToString(1537), ""},
      {MarkToString(-255), ""},
      {BeamToString(0x8011), "8th-begin"},
      {BeamToString(0x0F63), "15tup-tuplet-end"},
      {BeamToString(0x8500), ""},
      {BeamToString(0x0011), ""},
      {BeamToString(0x8652), "Empty-"},
      {BeamLevelToString(2), "2tup"},
      {BeamLevelToString(16), "Empty"},
      {BeamLevelToString(133), "256th"},
      {BeamLevelToString(134), "Empty"},
      {BeamLevelToString(INT_MIN), "Empty"},
      {BeamStateToString(81), "tuplet-begin"},
      {BeamStateToString(98), "tuplet-continue"},
      {BeamStateToString(82), ""},
      {BeamStateToString(35), "partial-backward"},
      {SlurToString(34), "slur-end"},
      {SlurToString(19), ""},
      {ClefTypeToString(16), "percussion-clef"},
      {ClefTypeToString(-1), ""},
      {BarlineTypeToString(13), "begin-and-end-repeat-barline"},
      {BarlineTypeToString(15), ""},
      {FigureNumberToString(9), "9"},
      {FigureNumberToString(10), ""},
      {LetterToString(7), "*"},
      {LetterToString(8), ""},
      {RationalToString(Ratio(0)), "0/1"},
      {RationalToString(Ratio(-6, 16)), "-3/8"},
      {RationalToString(Ratio()), "0/0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, c.expected);
}
