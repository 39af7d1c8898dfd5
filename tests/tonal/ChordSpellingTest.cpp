/*
 * Spells chords upward from a given bass note and checks the resulting note lists. The first two
 * tests mostly compare text built by a local helper, one for chords that have a spelling and one
 * for input that adds no notes. The last test needs no expected notes: it spells an inversion,
 * finds the root in it, spells the root-position chord there and compares the members.
 */
#include "tonal/ChordSpelling.h"
#include "tonal/Interval.h"
#include "tonal/TheoryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace menc;

namespace
{
// An invalid note prints as ?, so a member that cannot be spelled stays visible in the text
// instead of vanishing.
std::string spelled(int kind, int inversion, Note bass)
{
  juce::Array<Note> notes;
  spellChord(ChordType(kind, inversion, 0), notes, bass);
  std::string text;
  for (const auto& n : notes)
    text += (text.empty() ? "" : " ") + std::string(n.isValid() ? Note::toString(n, SymbolsStyle).utf8() : "?");
  return text;
}

Note note(int letter, int accidental, int octave) { return Note(letter, accidental, octave); }
const int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;
const int flat = 1, natural = 2, sharp = 3;
} // namespace

TEST(ChordSpelling, KindsAndInversions)
{
  struct Case
  {
    int kind, inversion;
    Note bass;
    const char* notes;
  };
  // The bass is the lowest note, not the root: 0xA23 with inversion 4 on F4 takes F as the
  // seventh, so G, B and D follow above it. Octave numbers change at C, hence B3 before D4.
  const Case cases[] = {
      {0xA23, 4, note(F, natural, 4), "F4 G4 B4 D5"},  // G7 in third inversion
      {0xA23, 1, note(G, natural, 3), "G3 B3 D4 F4"},
      {0xA23, 2, note(B, natural, 3), "B3 D4 F4 G4"},
      {0x603, 3, note(G, natural, 4), "G4 C5 E5"},     // C major in second inversion
      {0x602, 2, note(C, natural, 4), "C4 E4 A4"},     // A minor in first inversion
      {0x601, 1, note(B, natural, 3), "B3 D4 F4"},
      {0x604, 1, note(C, natural, 4), "C4 E4 G#4"},
      {0xA11, 1, note(B, natural, 3), "B3 D4 F4 Ab4"},
      {0xA11, 4, note(A, flat, 3), "Ab3 B3 D4 F4"},
      {0xA21, 3, note(F, natural, 4), "F4 A4 B4 D5"},
      {0xA22, 4, note(C, natural, 4), "C4 D4 F4 A4"},  // D minor seventh over its seventh
      {0xA32, 1, note(C, natural, 4), "C4 Eb4 G4 B4"},
      {0xA33, 2, note(E, natural, 4), "E4 G4 B4 C5"},
      {0xA34, 1, note(C, natural, 4), "C4 E4 G#4 B4"},
      {0x505, 1, note(A, flat, 3), "Ab3 C4 F#4"},
      {0x915, 1, note(A, flat, 3), "Ab3 C4 Eb4 F#4"},
      {0xB26, 1, note(A, flat, 3), "Ab3 C4 D4 F#4"},
      {0xB17, 1, note(A, flat, 3), "Ab3 C4 D#4 F#4"},  // Swiss: doubly augmented fourth
      {0xB17, 3, note(A, flat, 3), "Ab3 C4 D#4 F#4"},  // augmented sixths ignore the inversion
      {0xB17, 0, note(A, flat, 3), "Ab3 C4 D#4 F#4"},
      // A member beyond a double accidental is kept as an invalid note.
      {0x505, 1, note(B, sharp, 4), "B#4 D##5 ?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spelled(c.kind, c.inversion, c.bass), c.notes) << std::hex << c.kind << " " << c.inversion;
}

TEST(ChordSpelling, NothingToSpell)
{
  const Note bass = note(C, natural, 4);
  struct Case
  {
    int kind, inversion;
  };
  // A triad has no fourth position, and inversions 0, 5 and 15 choose none either; 0x605, 0xFFF
  // and 0xA24 are kinds with no spelling.
  const Case cases[] = {{0, 1}, {0x603, 4}, {0x603, 0}, {0x603, 5}, {0x603, 15}, {0xA23, 0},
                        {0xA23, 5}, {0xA23, 15}, {0x605, 1}, {0xFFF, 1}, {0xA24, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(spelled(c.kind, c.inversion, bass), "") << std::hex << c.kind << " " << c.inversion;

  EXPECT_EQ(spelled(0x603, 1, Note::rest()), "");
  Note invalid = bass;
  invalid.setValid(false);
  EXPECT_EQ(spelled(0x603, 1, invalid), "");

  // The list the caller passes keeps what it held; the bass still goes first.
  juce::Array<Note> notes;
  notes.add(note(E, natural, 2));
  spellChord(ChordType(0x603, 1, 0), notes, bass);
  // One note from before plus the three of the triad.
  ASSERT_EQ(notes.size(), 4);
  EXPECT_TRUE(notes[0] == bass);
  EXPECT_TRUE(notes[1] == note(E, natural, 2));
}

TEST(ChordSpelling, InversionsHoldTheRootPositionMembers)
{
  // An inverted chord spelt on any bass holds, from low to high, the members
  // of the root-position chord on its root: the table rows agree.
  auto spellings = [](const juce::Array<Note>& notes) {
    // Octaves are left out and the order is sorted away, since an inversion moves members to other
    // octaves and positions.
    std::vector<int> s;
    for (const auto& n : notes)
      s.push_back(n.getSpelling());
    std::sort(s.begin(), s.end());
    return s;
  };
  // Augmented sixths are absent because they ignore the inversion, so the root index computed
  // below would not hold for them.
  for (int kind : {0x601, 0x602, 0x603, 0x604, 0xA11, 0xA21, 0xA22, 0xA23, 0xA32, 0xA33, 0xA34})
  {
    const int size = kind < 0xA00 ? 3 : 4;
    for (int inversion = 2; inversion <= size; ++inversion)
      for (int letter = 0; letter < 7; ++letter)
        for (int accidental = 1; accidental <= 3; ++accidental)
        {
          juce::Array<Note> inverted;
          spellChord(ChordType(kind, inversion, 0), inverted, note(letter, accidental, 3));
          ASSERT_EQ(inverted.size(), size);
          bool spellable = true;
          for (int i = 0; i < size; ++i)
          {
            // Once a member is invalid the flag stays false, which skips the remaining height
            // comparisons and then the root check. The size is asserted even so, as an invalid
            // member keeps its place.
            spellable = spellable && inverted[i].isValid();
            if (spellable && i > 0)
            {
              EXPECT_LT(inverted[i - 1], inverted[i]) << std::hex << kind << " " << inversion;
            }
          }
          if (!spellable)
            continue;
          // The root sits size - (inversion - 1) places up: for a triad in inversion 3, such as G
          // C E, that is 3 - 2 = 1, the C.
          const Note root = inverted[(size - (inversion - 1)) % size];
          juce::Array<Note> rootPosition;
          spellChord(ChordType(kind, 1, 0), rootPosition, root);
          EXPECT_EQ(spellings(inverted), spellings(rootPosition))
              << std::hex << kind << " inversion " << inversion << " bass " << std::dec << letter << "/" << accidental;
        }
  }
}
