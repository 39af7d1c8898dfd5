// snvtool values: the packed music values and score-data records at work, one
// fact per line (MIDI keys, transpositions, key codes and names, record texts,
// meter texts, staff positions, beam texts).
#include "devtools/snvtool/Command.h"
#include "graph/ScoreData.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"
#include "primitives/String.h"
#include "tonal/Interval.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"

namespace
{
using namespace menc;
using prim::String;

String noteText(const Note& note)
{
  return note.isValid() ? Note::toString(note, 2) : String("invalid");
}

void midiKeys(String& out)
{
  out.Line("MIDI: C4=") << Note(LetterC, Natural, 4).getMIDIKey() << " B4=" << Note(LetterB, Natural, 4).getMIDIKey()
                        << " Cbb4=" << Note(LetterC, DoubleFlat, 4).getMIDIKey();
}

void transpositions(String& out)
{
  // sign and name are only printed. The direction of the move lies in the interval itself, so a
  // descending case needs a negative Interval as well as the minus text.
  struct Case
  {
    Note from;
    const char* sign;
    const char* name;
    Interval by;
  };
  const Case cases[] = {
      {Note(LetterF, Sharp, 4), " + ", "A6", Interval(0x86)},
      {Note(LetterB, Sharp, 4), " + ", "A6", Interval(0x86)},
      {Note(LetterE, Natural, 4), " - ", "d4", Interval(-0x44)},
      {Note(LetterC, Natural, 4), " + ", "M10", Interval(Major, 3, 1, true)},
  };
  // The third case by hand: a perfect fourth below E4 is B3, and a diminished fourth is a semitone
  // smaller, giving B sharp 3, which sounds like C4 but is written in the octave below.
  for (const auto& c : cases)
    out.Line("transpose: ") << noteText(c.from) << c.sign << c.name << " -> " << noteText(c.from.transpose(c.by));

  // Moving a by the interval from a to b lands on b, for every spelling
  // with at most two accidentals in octaves 1 to 7.
  long pairs = 0, misses = 0;
  // Each index stands for one note: 7 letters by 5 accidentals by 7 octaves make 245, hence 60025
  // pairs. Index 244 gives letter 244 % 35 / 5 = 6, accidental 244 % 5 = 4 and octave 1 + 244 / 35
  // = 7.
  for (int a = 0; a < 245; ++a)
    for (int b = 0; b < 245; ++b)
    {
      const Note first(a % 35 / 5, a % 5, 1 + a / 35);
      const Note second(b % 35 / 5, b % 5, 1 + b / 35);
      ++pairs;
      // Comparing packed words instead of MIDI keys makes an enharmonic twin of the target count
      // as a miss.
      if (first.transpose(Interval::between(first, second)).getWord() != second.getWord())
        ++misses;
    }
  out.Line("transpose by between: ") << pairs << " pairs, " << misses << " misses";
}

void keys(String& out)
{
  out.Line("key codes: fromTonic(49,6)=") << KeyCode::fromTonic(49, 6)
                                           << " fromTonic(34,6)=" << KeyCode::fromTonic(34, 6)
                                           << " fromTonic(63,8)=" << KeyCode::fromTonic(63, 8);
  const int fSharpMinor = KeyCode::fromTonic(27, KeyCode::Aeolian);
  out.Line("key texts: ") << KeyCode::toString(fSharpMinor, 2) << " / " << KeyCode::toString(fSharpMinor, 1)
                          << " / " << KeyCode::toString(fSharpMinor, 4);
}

void records(String& out)
{
  out.Line("record: ") << NoteData().toString();
  out.Line("record: ") << ClefData(1, 0, 0).toString();
  out.Line("record: ") << KeyData(KeyCode::make(5, KeyCode::Ionian), 0, 0).toString();
  out.Line("record: ") << MeterData(6, 0, 0).toString();
  out.Line("record: ") << TempoData("Allegro", 1, 1, 96).toString();
  out.Line("record: ") << BarlineData(8, 1, 1).toString();
}

void meters(String& out)
{
  out.Line("meter texts: 6 style 1 -> ") << MeterTypeToString(6, 1) << ", 1 style 1 -> " << MeterTypeToString(1, 1)
                                         << ", 1 style 5 -> " << MeterTypeToString(1, 5);
}

void staffPositions(String& out)
{
  // The three samples meet on middle C: with steps counted up from the middle line, alto 0 is C4
  // itself, treble -6 goes from B4 down to C4, and bass 6 from D3 up to C4.
  out.Line("PitchFromStep: alto 0 -> ") << noteText(PitchFromStep(9, 0, Natural)) << ", treble -6 -> "
                                        << noteText(PitchFromStep(1, -6, Natural)) << ", bass 6 -> "
                                        << noteText(PitchFromStep(2, 6, Natural));
  out.Line("middle lines: ");
  // The separator test relies on clef 1 standing first in the list and appearing once.
  for (int clef : {1, 2, 3, 4, 5, 6, 9})
    out << (clef == 1 ? "" : ", ") << ClefTypeToString(clef) << " " << noteText(PitchFromStep(clef, 0, Natural));
}

void beams(String& out)
{
  out.Line("BeamToString(0x8011) -> ") << BeamToString(0x8011);
}

// The order here is the order of the output, and a new section is printed only once it is added to
// this table.
void (*const sections[])(String&) = {midiKeys, transpositions, keys, records, meters, staffPositions, beams};

int values(const snvtool::Args&)
{
  for (auto section : sections)
    section(prim::console);
  // A console line ends only when the next one starts, so the last section's line is still open
  // when the loop is done.
  prim::console++;
  return 0;
}
} // namespace

SNVTOOL_COMMAND("values", "- print packed music values and score-data records at work", values);
