#include "tonal/Note.h"

namespace menc
{
namespace
{
constexpr int floorDiv7(std::int64_t v) noexcept
{
  return int(v >= 0 ? v / 7 : -((-v + 6) / 7));
}

constexpr int floorMod7(std::int64_t v) noexcept
{
  return int(((v % 7) + 7) % 7);
}
} // namespace

int Note::getMIDIKey() const noexcept
{
  const int letter = getLetter();
  const int key = 12 * getOctave() + 2 * letter - (letter > 2 ? 1 : 0) + getAccidental() + 10;
  return key < 0 || key > 127 ? -1 : key;
}

Note Note::transpose(const Interval& interval) const noexcept
{
  const int letter = getLetter();
  const int number = interval.getNumber();
  const int octaves = interval.getOctaves();
  int octave = getOctave();
  int newLetter;
  if (interval.isAscending())
  {
    if (letter + (number - 1) >= 7)
      ++octave;
    newLetter = floorMod7(letter + number - 1);
    octave += octaves;
  }
  else
  {
    if (letter - (number - 1) < 0)
      --octave;
    newLetter = floorMod7(letter - (number - 1) + 14);
    octave -= octaves;
  }
  // Outside the octaves a note can hold, or outside the MIDI range, the
  // spelling cannot be checked against the interval's size.
  if (octave < -1 || octave > 14)
    return invalid();
  const Note natural(newLetter, Natural, octave);
  const int from = getMIDIKey();
  const int naturalKey = natural.getMIDIKey();
  if (from < 0 || naturalKey < 0)
    return invalid();
  const int alteration = from + interval.getSemitones() - naturalKey;
  if (alteration < -2 || alteration > 2)
    return invalid();
  return Note(newLetter, alteration + Natural, octave);
}

Note::Note(int clef, const Note& pitch) noexcept : word(Word(NoteTag) << TagShift)
{
  if (!pitch.isValid())
    return;
  setValid(true);
  if (pitch.isRest())
  {
    setFlag();
    return;
  }
  setStaffAccidental(pitch.getAccidental());
  setStaffPosition(offsetForType(clef, pitch));
}

std::int16_t Note::offsetForType(int clef, const Note& pitch) noexcept
{
  return std::int16_t(pitch.getLetter() + 7 * pitch.getOctave() - clefStaffReference(clef));
}

int clefStaffReference(int clef) noexcept
{
  // Staff position 0 is the middle line: B4 for the treble clef (34), D3 for
  // the bass clef (22), C4 for the alto clef (28). The octave clefs keep the
  // middle line of their base clef an octave (8va) or two (15ma) higher, so
  // the accidental bookkeeping and key-signature placement that treat their
  // middle line as B (treble family) or D (bass family) see the same steps.
  static constexpr int references[17] = {
      28, // none
      34, // treble
      22, // bass
      41, // treble 8va
      29, // bass 8va
      48, // treble 15ma
      36, // bass 15ma
      32, // soprano
      30, // mezzo-soprano
      28, // alto
      27, // tenor voice
      26, // tenor
      24, // C baritone
      24, // F baritone
      20, // sub-bass
      36, // French violin
      28, // percussion
  };
  return clef >= 0 && clef <= 16 ? references[clef] : 28;
}

int clefStaffOffset(int clef) noexcept
{
  switch (clef)
  {
  case 1:
  case 8:
  case 10:
    return -2;
  case 2:
  case 11:
    return 2;
  case 7:
  case 15:
    return -4;
  case 12:
  case 14:
    return 4;
  default:
    return 0;
  }
}

Note PitchFromStep(int clef, int position, int accidental) noexcept
{
  // The natural note at the position: counting steps from C4 gives the same
  // letter and octave as moving C4 by the major, minor and perfect intervals
  // that span them.
  const std::int64_t diatonic = std::int64_t(position) + clefStaffReference(clef);
  const int octave = floorDiv7(diatonic);
  if (octave < -1 || octave > 14)
    return Note::invalid();
  Note result(floorMod7(diatonic), Natural, octave);
  if (result.getMIDIKey() < 0)
    return Note::invalid();
  result.setAccidental(accidental);
  return result;
}

Note MakePitch(const Note& noteValue, int clef) noexcept
{
  if (!noteValue.isValid())
    return Note::invalid();
  if (noteValue.getFlag())
    return Note::rest();
  const Word w = noteValue.getWord();
  return PitchFromStep(clef, getSignedBits(w, 6, 8), int(getBits(w, 1, 5)));
}
} // namespace menc
