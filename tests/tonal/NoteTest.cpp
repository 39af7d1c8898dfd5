/*
 * Exercises the packed note word in its two layouts: a pitch (letter, accidental, octave) and a
 * staff position (signed steps from the middle line, with an accidental), which has a meaning only
 * together with a clef. The tests pin the exact bits first, then ordering, MIDI keys and
 * transposition, and last the way to the staff layout through Note(clef, pitch) and back through
 * MakePitch. Both layouts share the same top byte and valid bit, so the caller has to know which
 * getters apply.
 */
#include "tonal/Note.h"

#include "tonal/NoteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace menc;

namespace
{
Note n(int letter, int accidental, int octave)
{
  return Note(letter, accidental, octave);
}

// Compares the fields one by one with EXPECT rather than ASSERT, so a failing note reports each
// wrong field at once.
void expectPitch(const Note& note, int letter, int accidental, int octave)
{
  EXPECT_TRUE(note.isValid());
  EXPECT_EQ(note.getLetter(), letter);
  EXPECT_EQ(note.getAccidental(), accidental);
  EXPECT_EQ(note.getOctave(), octave);
}
} // namespace

TEST(Note, ConstructedStates)
{
  // With zero in its fields the default note is still a valid word, which is why isEmpty is needed
  // beside isValid.
  const Note defaultNote;
  EXPECT_EQ(defaultNote.getWord(), 0x01800000u); // C double flat in octave -1, valid
  EXPECT_TRUE(defaultNote.isEmpty());

  const Note cleared = Note::fromWord(0);
  EXPECT_FALSE(cleared.isValid());
  EXPECT_EQ(cleared, defaultNote); // same pitch key 0

  const Note rest = Note::rest();
  EXPECT_TRUE(rest.isRest());
  EXPECT_EQ(rest.getWord(), 0x01800001u);
  EXPECT_EQ(rest, defaultNote); // the rest bit is not in the pitch key

  // A spelling is letter * 8 + accidental, and negative values are cut to the fields: -9 is -2 * 8
  // + 7, and -2 in four bits is 14.
  const Note none(-1, 4); // no spelling: letter field 15, accidental field 7
  EXPECT_EQ(none.getLetter(), 15);
  EXPECT_EQ(none.getAccidental(), 7);
  EXPECT_EQ(none.getWord() >> 8 & 15, 5u);
  EXPECT_EQ(Note(-9, 4).getLetter(), 14);

  const Note fSharp(27, 4);
  expectPitch(fSharp, LetterF, Sharp, 4);
  EXPECT_EQ(fSharp.getSpelling(), 27);
  // The accidental takes three bits, the letter four, and the octave is stored one higher, so 4
  // goes in as 5. In the word the key sits one bit up, above the rest bit.
  EXPECT_EQ(fSharp.getPitchKey(), 3 + 8 * 3 + 128 * 5);

  Note cleared2 = fSharp;
  cleared2.setValid(false);
  EXPECT_EQ(cleared2.getWord(), 0x01000000u);
}

TEST(Note, FieldsLoseHighBits)
{
  // Whatever is passed to the setters must not spill into the neighbouring fields, the valid bit
  // or the top byte 1.
  Note note(LetterC, Natural, 4);
  note.setOctave(15); // stored as 16: cut to 0, octave -1
  EXPECT_EQ(note.getOctave(), -1);
  note.setOctave(INT_MAX);
  note.setLetter(INT_MIN);
  note.setAccidental(-1);
  EXPECT_EQ(note.getWord() >> 24, 1u);
  EXPECT_TRUE(note.isValid());
  EXPECT_EQ(note.getAccidental(), 7);
  EXPECT_EQ(Note(INT_MIN, INT_MAX).getWord() >> 24, 1u);
}

TEST(Note, OrderFollowsTheSpellingNotTheSound)
{
  // The octave weighs most in the key, then the letter, then the accidental. B sharp 3 is 4 * 128
  // + 6 * 8 + 3 = 563 and C 4 is 5 * 128 + 2 = 642, so B sharp sorts first although both sound as
  // key 60.
  EXPECT_LT(n(LetterB, Sharp, 3), n(LetterC, Natural, 4));
  EXPECT_GT(n(LetterC, Flat, 4), n(LetterB, Natural, 3));
  EXPECT_LE(n(LetterC, Flat, 4), n(LetterC, Flat, 4));
  EXPECT_NE(n(LetterC, Sharp, 4), n(LetterD, Flat, 4));

  std::vector<Note> notes = {n(LetterE, Natural, 4), n(LetterC, Natural, 4), n(LetterB, Sharp, 3)};
  std::sort(notes.begin(), notes.end(),
            [](const Note& a, const Note& b) { return norv::NoteArray::compareElements(a, b) < 0; });
  expectPitch(notes[0], LetterB, Sharp, 3);
  expectPitch(notes[1], LetterC, Natural, 4);
  expectPitch(notes[2], LetterE, Natural, 4);
  EXPECT_EQ(norv::NoteArray::compareElements(notes[1], notes[1]), 0);
  EXPECT_EQ(norv::NoteArray::compareElements(notes[2], notes[1]), 1);
}

TEST(Note, MIDIKeys)
{
  struct Case
  {
    int letter, accidental, octave, key;
  };
  // The key is 12 * (octave + 1) plus the letter's semitones plus the accidental's shift. B double
  // sharp 3 is 48 + 11 + 2 = 61, past the C above it. G sharp 9 would be 128, outside 0 to 127,
  // and gives -1.
  const Case cases[] = {
      {LetterC, Natural, 4, 60},    {LetterB, Natural, 4, 71}, {LetterC, DoubleFlat, 4, 58},
      {LetterF, Natural, 4, 65},    {LetterE, Sharp, 4, 65},   {LetterA, Natural, 4, 69},
      {LetterC, Natural, -1, 0},    {LetterC, Flat, -1, -1},   {LetterG, Natural, 9, 127},
      {LetterG, Sharp, 9, -1},      {LetterB, Natural, 14, -1}, {LetterB, DoubleSharp, 3, 61},
  };
  for (const auto& c : cases)
    EXPECT_EQ(n(c.letter, c.accidental, c.octave).getMIDIKey(), c.key)
        << c.letter << " " << c.accidental << " " << c.octave;
}

TEST(Note, Transposition)
{
  struct Case
  {
    Note from;
    Interval by;
    Note to;
  };
  // In the one-number form the low hex digit is the interval number, the high digit its quality,
  // and a minus sign goes down. 0x73 is a major third; -0x44, a diminished fourth down, takes E 4
  // to B sharp 3 and not to C 4, since the number fixes the letter. In the four-part form the
  // third value adds octaves, and the last is true for upwards.
  const Case cases[] = {
      {n(LetterC, Natural, 4), Interval(0x73), n(LetterE, Natural, 4)},
      {n(LetterB, Natural, 3), Interval(0x52), n(LetterC, Natural, 4)},
      {n(LetterE, Natural, 4), Interval(-0x44), n(LetterB, Sharp, 3)},
      {n(LetterF, Sharp, 4), Interval(0x86), n(LetterD, DoubleSharp, 5)},
      {n(LetterC, Natural, 4), Interval(Major, 3, 1, true), n(LetterE, Natural, 5)},
      {n(LetterB, Natural, 4), Interval(0x72), n(LetterC, Sharp, 5)},
      {n(LetterC, Natural, 4), Interval(-0x72), n(LetterB, Flat, 3)},
      {n(LetterC, Natural, 4), Interval(Perfect, 8, 1, false), n(LetterC, Natural, 2)},
      {n(LetterC, Sharp, 4), Interval(-0x81), n(LetterC, Natural, 4)},
  };
  for (const auto& c : cases)
  {
    const Note result = c.from.transpose(c.by);
    EXPECT_TRUE(result.isValid());
    EXPECT_EQ(result.getWord(), c.to.getWord()) << Note(c.from).getPitchKey() << " by " << c.by.getValue();
  }

  // G triple sharp cannot be spelt.
  EXPECT_EQ(n(LetterB, Sharp, 4).transpose(Interval(0x86)).getWord(), 0x01000000u);
  // The rest bit is not carried over.
  Note rest = n(LetterC, Natural, 4);
  rest.setFlag();
  EXPECT_FALSE(rest.transpose(Interval(0x65)).isRest());
  // Outside the MIDI range or without a size there is nothing to spell.
  EXPECT_FALSE(n(LetterG, Natural, 9).transpose(Interval(0x72)).isValid());
  EXPECT_FALSE(n(LetterC, Natural, 4).transpose(Interval(0)).isValid());
  EXPECT_FALSE(n(LetterC, Natural, 4).transpose(Interval()).isValid());
  EXPECT_FALSE(n(LetterC, Natural, 14).transpose(Interval(Perfect, 8, 15, true)).isValid());
}

TEST(Note, StaffPositionsUnderEachClef)
{
  struct Case
  {
    int clef, position;
    Note pitch;
  };
  // Each row is checked both ways, pitch to position and back. Positions count letters, not
  // semitones: under clef 1 the middle line is B 4, and C 4 lies six letters below it, hence -6.
  // Clefs 0 and 99 put C 4 at 0, as clef 9 does.
  const Case cases[] = {
      {9, 0, n(LetterC, Natural, 4)},  {1, -6, n(LetterC, Natural, 4)}, {1, -5, n(LetterD, Natural, 4)},
      {1, 0, n(LetterB, Natural, 4)},  {2, 6, n(LetterC, Natural, 4)},  {2, 0, n(LetterD, Natural, 3)},
      {10, 1, n(LetterC, Natural, 4)}, {11, 2, n(LetterC, Natural, 4)}, {15, -8, n(LetterC, Natural, 4)},
      {16, 0, n(LetterC, Natural, 4)}, {0, 0, n(LetterC, Natural, 4)},  {99, 0, n(LetterC, Natural, 4)},
      // Octave clefs: the middle line is that of the base clef, one or two octaves up.
      {3, 0, n(LetterB, Natural, 5)},  {4, 0, n(LetterD, Natural, 4)},  {5, 0, n(LetterB, Natural, 6)},
      {6, 0, n(LetterD, Natural, 5)},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Note::offsetForType(c.clef, c.pitch), c.position) << "clef " << c.clef;
    const Note step = PitchFromStep(c.clef, c.position, Natural);
    EXPECT_EQ(step.getWord(), c.pitch.getWord()) << "clef " << c.clef;
  }
  expectPitch(PitchFromStep(1, -6, Sharp), LetterC, Sharp, 4);
  expectPitch(PitchFromStep(1, -6, 8 + Flat), LetterC, Flat, 4); // low three bits
  EXPECT_FALSE(PitchFromStep(1, 100, Natural).isValid());
  EXPECT_FALSE(PitchFromStep(1, INT_MIN, Natural).isValid());
  EXPECT_FALSE(PitchFromStep(1, INT_MAX, Natural).isValid());

  // Clef 3 gives 0 here, not the -2 of clef 1 on which its middle line is based, so this offset
  // does not carry over to the octave clefs.
  EXPECT_EQ(clefStaffOffset(1), -2);
  EXPECT_EQ(clefStaffOffset(2), 2);
  EXPECT_EQ(clefStaffOffset(15), -4);
  EXPECT_EQ(clefStaffOffset(14), 4);
  EXPECT_EQ(clefStaffOffset(3), 0);
}

// The staff word does not record its clef, so MakePitch must be given the one used to build it.
// All 18 * 7 * 7 * 5 = 4410 combinations have to return the identical word; ASSERT stops at the
// first that does not.
TEST(Note, StaffLayoutKeepsThePitchUnderEveryClef)
{
  for (int clef = 0; clef <= 17; ++clef)
    for (int octave = 1; octave <= 7; ++octave)
      for (int letter = 0; letter < 7; ++letter)
        for (int accidental = 0; accidental <= 4; ++accidental)
        {
          const Note pitch(letter, accidental, octave);
          const Note staff(clef, pitch);
          ASSERT_TRUE(staff.isValid());
          ASSERT_FALSE(staff.getFlag());
          ASSERT_EQ(staff.getStaffAccidental(), accidental);
          ASSERT_EQ(MakePitch(staff, clef).getWord(), pitch.getWord())
              << "clef " << clef << " " << letter << accidental << octave;
        }
}

TEST(Note, StaffLayoutWords)
{
  // The position is stored as sign and magnitude, not two's complement: bit 13 is the sign, the
  // seven bits from bit 6 hold 6, and the accidental starts at bit 1.
  Note staff(1, n(LetterC, Sharp, 4));
  EXPECT_EQ(staff.getStaffPosition(), -6);
  EXPECT_EQ(staff.getWord(), 0x01800000u | (1u << 13) | (6u << 6) | (Sharp << 1));
  // 200 - 128 leaves 72, and the sign is kept apart from the cut.
  staff.setVoiceField(-200); // magnitude cut to seven bits
  EXPECT_EQ(staff.getSignedField(), -72);
  staff.setField(0x3F);
  EXPECT_EQ(staff.getStaffAccidental(), 0x1F);

  // Rests and empty values.
  const Note restStaff(2, Note::rest());
  // A rest's pitch fields are zero, which would read as a double flat, so the conversion has to
  // put Natural there itself.
  EXPECT_TRUE(restStaff.isRest());
  EXPECT_EQ(restStaff.getStaffAccidental(), Natural);
  Note restWithPosition = Note::rest();
  restWithPosition.setStaffPosition(5);
  EXPECT_TRUE(MakePitch(restWithPosition, 1).isRest());

  const Note cleared = Note::fromWord(0);
  EXPECT_EQ(cleared.getStaffPosition(), 0);
  EXPECT_EQ(cleared.getStaffAccidental(), Natural);
  EXPECT_FALSE(MakePitch(cleared, 1).isValid());
  EXPECT_TRUE(MakePitch(cleared, 1).isEmpty());
  EXPECT_FALSE(Note(1, Note::invalid()).isValid());
}
