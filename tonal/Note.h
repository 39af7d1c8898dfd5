#pragma once
// menc::Note: a note (pitch or rest) as one packed 32-bit word with type tag 1.
//
// Two layouts share the word:
// - pitch layout (theory engine, parsers, records): bit 0 rest, bits 1-3
//   accidental (0 double flat .. 4 double sharp, 7 unspecified), bits 4-7 letter
//   (0 C .. 6 B, 7 unspecified), bits 8-11 octave + 1 (octave 4 holds middle C);
// - staff layout (graph note nodes): bit 0 rest, bits 1-5 accidental, bits 6-13
//   the staff position in sign and magnitude (bit 13 the sign).
//
// A spelling is a pitch name without octave: letter * 8 + accidental (-1 none,
// 63 the wildcard "*").
#include "tonal/Bits.h"
#include "tonal/Interval.h"

#include <cstdint>

namespace prim
{
class String;
}

namespace menc
{
enum Accidental
{
  DoubleFlat = 0,
  Flat = 1,
  Natural = 2,
  Sharp = 3,
  DoubleSharp = 4,
  UnspecifiedAccidental = 7
};

enum Letter
{
  LetterC = 0,
  LetterD,
  LetterE,
  LetterF,
  LetterG,
  LetterA,
  LetterB,
  UnspecifiedLetter
};

// The text of an accidental value. The style's low four bits choose symbols
// (2: "bb", "b", "#", "##"), words (4: "DoubleFlat", "Flat", "Sharp",
// "DoubleSharp") or letters (any other: "ff", "f", "s", "ss"). A natural is
// written only with style bit 0x40 ("Natural" in words, else "n"); 7 is "*";
// any other value gives the empty text.
prim::String accidentalName(int accidental, int style);
// The same text as a static C string, for builders that assemble their own.
const char* accidentalCString(int accidental, int style);

// "C" .. "B" for the letters 0 .. 6, "*" for 7, the empty text otherwise.
prim::String letterName(int letter);

constexpr int NoSpelling = -1;
constexpr int AnySpelling = 63;

// -1 when either part is -1, else letter * 8 + accidental.
constexpr int makeSpellingIndex(int letter, int accidental) noexcept
{
  return letter == -1 || accidental == -1 ? -1 : int(std::int64_t(letter) * 8 + accidental);
}

// Floor division and the matching remainder, so that negative codes split
// the way an arithmetic shift would (-1 gives letter -1, accidental 7 when
// masked) without shifting a negative value.
constexpr int spellingLetter(int spelling) noexcept
{
  return spelling >= 0 ? spelling / 8 : -int((-std::int64_t(spelling) + 7) / 8);
}

constexpr int spellingAccidental(int spelling) noexcept
{
  return spelling % 8;
}

class Note
{
public:
  // Tag 1, valid, every field 0: C double flat in octave -1.
  constexpr Note() noexcept : word(taggedWord(NoteTag)) {}

  // From a spelling and an octave. The letter is the spelling's floor
  // division by 8 and the accidental its remainder truncated towards zero,
  // each cut to its field (so -1 gives letter field 15 and accidental field 7).
  constexpr Note(int spelling, int octave) noexcept : word(taggedWord(NoteTag))
  {
    setOctave(octave);
    setLetter(spellingLetter(spelling));
    setAccidental(spellingAccidental(spelling));
  }

  constexpr Note(int letter, int accidental, int octave) noexcept : word(taggedWord(NoteTag))
  {
    setOctave(octave);
    setLetter(letter);
    setAccidental(accidental);
  }

  // Staff layout of a pitch under a clef: the pitch's accidental and its staff
  // position (offsetForType). A rest stays a rest; an invalid pitch gives the
  // invalid note.
  Note(int clef, const Note& pitch) noexcept;

  static constexpr Note fromWord(Word w) noexcept
  {
    Note n;
    n.word = w;
    return n;
  }

  // Tag 1, valid, rest bit set, every other field 0.
  static constexpr Note rest() noexcept
  {
    Note n;
    n.initEmpty();
    return n;
  }

  // Tag 1 and nothing else: the result of a failed transposition.
  static constexpr Note invalid() noexcept
  {
    return fromWord(Word(NoteTag) << TagShift);
  }

  constexpr Word getWord() const noexcept { return word; }
  constexpr void setWord(Word w) noexcept { word = w; }

  // Clears the word, then sets tag 1 and the valid bit.
  constexpr void init() noexcept { word = taggedWord(NoteTag); }
  constexpr void initEmpty() noexcept
  {
    init();
    setBit(word, 0, true);
  }
  constexpr void clear() noexcept { zeroWord(word); }

  constexpr bool isValid() const noexcept { return isValidCode(word); }
  constexpr void setValid(bool flag) noexcept { menc::setValid(word, flag); }
  // No pitch held: bits 0-21 all clear.
  constexpr bool isEmpty() const noexcept { return getBits(word, 0, 22) == 0; }
  constexpr bool isRest() const noexcept { return isValid() && testBit(word, 0); }
  constexpr bool getFlag() const noexcept { return testBit(word, 0); }
  constexpr void setFlag() noexcept { setBit(word, 0, true); }
  constexpr void clearFlag() noexcept { setBit(word, 0, false); }

  // Pitch layout.
  constexpr int getAccidental() const noexcept { return int(getBits(word, 1, 3)); }
  constexpr int getLetter() const noexcept { return int(getBits(word, 4, 4)); }
  constexpr int getOctave() const noexcept { return int(getBits(word, 8, 4)) - 1; }
  constexpr void setAccidental(int accidental) noexcept { setBits(word, 1, 3, accidental); }
  constexpr void setLetter(int letter) noexcept { setBits(word, 4, 4, letter); }
  constexpr void setOctave(int octave) noexcept { setBits(word, 8, 4, std::int64_t(octave) + 1); }
  constexpr int getSpelling() const noexcept { return getLetter() * 8 + getAccidental(); }
  // Sets letter and accidental from a spelling, nothing else.
  constexpr void setSpelling(int spelling) noexcept
  {
    setLetter(spellingLetter(spelling));
    setAccidental(spellingAccidental(spelling));
  }
  // Bits 1-11 as one number: orders by octave, then letter, then accidental.
  constexpr int getPitchKey() const noexcept { return int(getBits(word, 1, 11)); }
  // Steps above C in octave 0: octave * 7 + letter.
  constexpr int getDiatonicPosition() const noexcept { return getOctave() * 7 + getLetter(); }

  // 12 * octave + the letter's semitones + accidental + 10; -1 outside 0..127.
  int getMIDIKey() const noexcept;

  // The note moved by an interval: letter steps with octave carry, then the
  // accidental that gives the interval's size. Needing more than a double
  // flat or sharp gives the invalid note; the rest bit is not carried over.
  Note transpose(const Interval& interval) const noexcept;

  // Staff layout.
  // Position 0 when the word is not valid.
  constexpr int getStaffPosition() const noexcept { return isValid() ? getSignedBits(word, 6, 8) : 0; }
  constexpr void setStaffPosition(int position) noexcept { setSignedBits(word, 6, 8, position); }
  // Natural (2) when the word is not valid or is a rest.
  constexpr int getStaffAccidental() const noexcept
  {
    return !isValid() || testBit(word, 0) ? int(Natural) : int(getBits(word, 1, 5));
  }
  constexpr void setStaffAccidental(int accidental) noexcept { setBits(word, 1, 5, accidental); }
  // The names the graph code uses for the staff fields.
  constexpr int getSignedField() const noexcept { return getStaffPosition(); }
  constexpr void setVoiceField(int position) noexcept { setStaffPosition(position); }
  constexpr void setField(int accidental) noexcept { setStaffAccidental(accidental); }

  // Empty for an invalid note or one without a pitch (bits 0-21 clear), "R"
  // for a rest, otherwise letter, accidental in the style and the octave in
  // decimal (F#4, Eb3, Cs5 in the letters style).
  static prim::String toString(const Note& note, int style);
  // -1 empty, 63 "*", otherwise letter and accidental in the style.
  static prim::String spellingToString(int spelling, int style);

  // Staff position of a pitch under a clef: octave * 7 + letter minus the
  // clef's reference (the diatonic position of its staff position 0).
  static std::int16_t offsetForType(int clef, const Note& pitch) noexcept;

  // Comparisons use the pitch key only (rest and valid bits ignored).
  friend constexpr bool operator==(const Note& a, const Note& b) noexcept { return a.getPitchKey() == b.getPitchKey(); }
  friend constexpr bool operator!=(const Note& a, const Note& b) noexcept { return a.getPitchKey() != b.getPitchKey(); }
  friend constexpr bool operator<(const Note& a, const Note& b) noexcept { return a.getPitchKey() < b.getPitchKey(); }
  friend constexpr bool operator<=(const Note& a, const Note& b) noexcept { return a.getPitchKey() <= b.getPitchKey(); }
  friend constexpr bool operator>(const Note& a, const Note& b) noexcept { return a.getPitchKey() > b.getPitchKey(); }
  friend constexpr bool operator>=(const Note& a, const Note& b) noexcept { return a.getPitchKey() >= b.getPitchKey(); }

private:
  Word word;
};

// Older names of the same packed note.
using Pitch = Note;
using PitchCode = Note;

// Staff position -> pitch and back use one table of clef references.
// The diatonic position (octave * 7 + letter) that staff position 0 stands
// for under a clef code; position 0 is the middle line of the staff.
int clefStaffReference(int clef) noexcept;

// Where a clef's glyph sits relative to the middle line, in staff positions.
int clefStaffOffset(int clef) noexcept;

// The pitch at a staff position under a clef, with the low three bits of the
// given accidental. Positions whose natural note lies outside MIDI 0..127
// give the invalid note.
Note PitchFromStep(int clef, int position, int accidental) noexcept;

// The pitch of a staff-layout note value under a clef: the rest value for a
// rest, the invalid (empty) note for a value that is not valid.
Note MakePitch(const Note& noteValue, int clef) noexcept;
} // namespace menc
