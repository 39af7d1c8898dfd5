/*
 * Turns the numeric codes of a score into text, and meter codes into beats and beat unit. Dense
 * codes index constant tables through a bounds-checked lookup, sparse ones go through a switch,
 * and packed ones are first split into a high and a low byte. Most unknown codes give an empty
 * string rather than an error. The functions keep no changing state, so they can be called in any
 * order.
 */
#include "graph/ScoreNames.h"

#include "tonal/Note.h"

namespace menc
{
namespace
{
// N is deduced from the table, so adding a name widens the accepted range by itself. A negative or
// too large index gives the fallback instead of reading outside the array.
template <int N>
const char* lookup(const char* const (&names)[N], int index, const char* fallback = "")
{
  return index >= 0 && index < N ? names[index] : fallback;
}

struct MeterSize
{
  int beats, unit;
};

// Meter codes 1..26; index 0 is no meter.
constexpr MeterSize meterSizes[27] = {
    {0, 0},  {4, 4},  {2, 2}, {2, 2}, {3, 2},  {4, 2},  {2, 4},  {3, 4},  {4, 4}, {6, 4}, {9, 4}, {12, 4}, {6, 8}, {9, 8},
    {12, 8}, {2, 8},  {3, 8}, {4, 8}, {6, 16}, {9, 16}, {12, 16}, {6, 2}, {9, 2}, {12, 2}, {2, 1}, {3, 1}, {4, 1},
};
} // namespace

// The position in the table is the clef code, so new names belong at the end; inserting one would
// rename every later code.
prim::String ClefTypeToString(int clef)
{
  static const char* const names[] = {
      "",
      "treble-clef",
      "bass-clef",
      "treble-8va-clef",
      "bass-8va-clef",
      "treble-15ma-clef",
      "bass-15ma-clef",
      "soprano-clef",
      "mezzo-soprano-clef",
      "alto-clef",
      "tenor-voice-clef",
      "tenor-clef",
      "c-baritone-clef",
      "f-baritone-clef",
      "subbass-clef",
      "french-violin-clef",
      "percussion-clef",
  };
  return lookup(names, clef);
}

// Gives 0 outside 1..26, and so does the beat unit, so check before dividing by either. Code 12
// gives 6 here and 8 there, for 6/8.
int getMeterBeats(int meter)
{
  return meter >= 1 && meter <= 26 ? meterSizes[meter].beats : 0;
}

int getMeterBeatUnit(int meter)
{
  return meter >= 1 && meter <= 26 ? meterSizes[meter].unit : 0;
}

// Only the low four bits of style count. Form 4 spells the meter out, form 5 writes codes 1 and 2
// as digits, and other forms write those two as symbols: meter 1 gives "common-time", "4/4" or
// "C". The remaining meters are digits in every form but 4.
prim::String MeterTypeToString(int meter, int style)
{
  // Must stay in step with meterSizes, as the same code indexes both: 7 is "three-four" here and
  // {3, 4} there.
  static const char* const longNames[] = {
      "",           "common-time", "cut-time",     "two-two",     "three-two",    "four-two",       "two-four",
      "three-four", "four-four",   "six-four",     "nine-four",   "twelve-four",  "six-eight",      "nine-eight",
      "twelve-eight", "two-eight", "three-eight",  "four-eight",  "six-sixteen",  "nine-sixteen",   "twelve-sixteen",
      "six-two",    "nine-two",    "twelve-two",   "two-one",     "three-one",    "four-one",
  };
  if (meter == 0)
    return {};
  const int form = style & 0xF;
  // Comes before the tests for codes 1 and 2, which would otherwise return their symbol or digits
  // for the spelled-out form too.
  if (form == 4)
    return lookup(longNames, meter);
  if (meter == 1)
    return form == 5 ? "4/4" : "C";
  if (meter == 2)
    return form == 5 ? "2/2" : "C|";
  prim::String text;
  text << getMeterBeats(meter) << "/" << getMeterBeatUnit(meter);
  return text;
}

prim::String RationalToString(const prim::Rational<long>& value)
{
  prim::String text;
  text << value.Numerator() << "/" << value.Denominator();
  return text;
}

// Covers single digits only; 10 and above give an empty string.
prim::String FigureNumberToString(int n)
{
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  return lookup(digits, n);
}

prim::String LetterToString(int letter)
{
  return letterName(letter);
}

// The high part of a mark picks the family and the low byte, counted from 1, the name within it.
// Mark 770 is 3 * 256 + 2, so it reads index 1 of the articulations, "staccato".
prim::String MarkToString(int mark)
{
  static const char* const dynamics[] = {"niente", "pppp", "ppp", "pp", "p",  "mp",
                                         "mf",     "f",    "ff",  "fff", "ffff", "sfz"};
  static const char* const hairpins[] = {"begin-crescendo", "end-crescendo", "begin-decrescendo", "end-decrescendo"};
  static const char* const articulations[] = {"fermata",   "staccato", "staccatissimo", "marcato", "tenuto",
                                              "mezzo-stacatto", "martellato", "arco", "pizz",     "left-pizz",
                                              "snap-pizz", "harmonic", "down-bow",      "up-bow"};
  static const char* const ornaments[] = {"trill", "mordent", "turn"};
  static const char* const pedals[] = {"pedal-down", "pedal-up"};
  // Division truncates toward zero, so negative codes are turned away before they are split.
  if (mark < 0)
    return {};
  // A low byte of 0 becomes index -1, which lookup answers with an empty string.
  const int index = mark % 256 - 1;
  switch (mark / 256)
  {
  case 1:
    return lookup(dynamics, index);
  case 2:
    return lookup(hairpins, index);
  case 3:
    return lookup(articulations, index);
  case 4:
    return lookup(ornaments, index);
  case 5:
    return lookup(pedals, index);
  default:
    return {};
  }
}

// Two ranges share this number: 2..15 is a tuplet size, so 3 gives "3tup", and 128..133 is a note
// value, so 129 gives "16th". Anything else is "Empty", not an empty string.
prim::String BeamLevelToString(int level)
{
  static const char* const notes[] = {"8th", "16th", "32th", "64th", "128th", "256th"};
  if (level >= 2 && level <= 15)
  {
    prim::String text;
    text << level << "tup";
    return text;
  }
  return level >= 128 && level <= 133 ? notes[level - 128] : "Empty";
}

prim::String BeamStateToString(int state)
{
  switch (state)
  {
  case 17: return "begin";
  case 18: return "continue";
  case 19: return "end";
  case 33: return "partial-forward";
  case 35: return "partial-backward";
  case 49: return "tremolo-begin";
  case 51: return "tremolo-end";
  case 65: return "feather-begin";
  case 66: return "feather-continue";
  case 67: return "feather-end";
  case 81: return "tuplet-begin";
  case 98: return "tuplet-continue";
  case 99: return "tuplet-end";
  default: return {};
  }
}

// Both bytes must be nonzero, or the result is empty. Entry 0x8011 splits into 128 and 17 and
// gives "8th-begin"; 0x0351 splits into 3 and 81 and gives "3tup-tuplet-begin".
prim::String BeamToString(int entry)
{
  // The unsigned cast keeps the shift well defined for a negative entry, and the mask drops
  // whatever lies above the low 16 bits.
  const int high = int((unsigned(entry) >> 8) & 0xFFu);
  const int low = int(unsigned(entry) & 0xFFu);
  if (high == 0 || low == 0)
    return {};
  return BeamLevelToString(high) + "-" + BeamStateToString(low);
}

prim::String SlurToString(int slur)
{
  switch (slur)
  {
  case 17: return "tie-begin";
  case 18: return "tie-end";
  case 33: return "slur-begin";
  case 34: return "slur-end";
  default: return {};
  }
}

// The barline code is the table position, so 12 is "end-repeat-barline"; 0 and codes past 14 give
// an empty string.
prim::String BarlineTypeToString(int barline)
{
  static const char* const names[] = {
      "",
      "standard-barline",
      "dotted-bar-line",
      "dashed-bar-line",
      "ticked-bar-line",
      "short-bar-line",
      "heavy-bar-line",
      "interior-double-barline",
      "final-double-barline",
      "heavy-light-barline",
      "heavy-heavy-barline",
      "begin-repeat-barline",
      "end-repeat-barline",
      "begin-and-end-repeat-barline",
      "invisible-barline",
  };
  return lookup(names, barline);
}
} // namespace menc
