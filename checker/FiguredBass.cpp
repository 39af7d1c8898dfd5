// Figured bass of a sonority: the figures of its identified chord above the
// bass, abbreviated as figured bass writes them, each with the accidental the
// key signature does not give, and a suspension written as its figure pair.
#include "checker/AnalysisContext.h"
#include "tonal/ChordSpelling.h"
#include "tonal/KeyCode.h"
#include "tonal/TheoryText.h"

#include <string>

namespace norv
{
namespace
{
struct SuspensionFigure
{
  int code;
  const char* head;
  const char* tail;
  int slot;
};

const SuspensionFigure suspensionFigures[] = {
    {121, "7-", "6", 2}, {137, "4-", "3", 0}, {153, "9-", "8", 2},
    {169, "2-", "3", 0}, {185, "2-", "1", 0}, {202, "7-", "8", 2},
};
} // namespace

prim::String AnalysisContext::analyzeFiguredBass(const Sonority& s, int keyCode)
{
  menc::Note bass = s.getNote(0);
  const menc::NonHarmonicToneCode bassCode = s.getToneCode(0);
  if (bassCode.isNonHarmonic())
  {
    // A suspended bass is figured from the note it resolves to, the chord's
    // third.
    if (!bassCode.matches(menc::NonHarmonicToneCode::Suspension, 10) || s.getThirdSpelling() < 0)
      return {};
    bass = menc::Note(s.getThirdSpelling(), bass.getOctave());
  }

  // The chord of an off-beat sonority comes from its beat, inversion and
  // all, while its own bass may be another member (a bass that arpeggiates
  // the chord): figure the member that sounds there, or the chord spelt
  // from the wrong root writes accidentals the music does not have.
  menc::ChordType chord = s.chordType;
  if (chord.isTriad() || chord.isSeventhChord())
  {
    const int members = chord.isTriad() ? 3 : 4;
    for (int m = 0; m < members; ++m)
      if (s.memberSpellings[m] >= 0 && s.memberSpellings[m] == bass.getSpelling())
      {
        chord = menc::ChordType(chord.getKind(), m + 1, chord.getMissingMembers());
        break;
      }
  }

  menc::Note notes[4];
  const int count = menc::spellChord(chord, notes, bass);

  // The slots hold a few characters each ("s", "7-6"): accidentals are the
  // static texts of their names, figures short strings that need no heap,
  // and the text becomes a prim::String once. A figure is the interval's
  // number in digits (none for number 0).
  std::string figures[3];
  const char* accidentals[3] = {"", "", ""};
  for (int i = 1; i < count; ++i)
  {
    const menc::Note& note = notes[i];
    if (!note.isValid())
      continue;
    const int number = menc::Interval::between(bass, note).getNumber();
    if (number > 0)
      figures[i - 1] = std::to_string(number);
    if (menc::classifyDegreeAlteration(note.getSpelling(), keyCode) != 2)
      accidentals[i - 1] = menc::accidentalCString(note.getAccidental(), menc::LettersStyle | menc::ShowNatural);
  }

  // Figured bass leaves out what the chord implies; a cleared figure keeps
  // its accidental, which then stands alone.
  const int inversion = chord.getInversion();
  const int structure = chord.getStructure();
  if (structure == 5 || structure == 9 || structure == 11)
    figures[0].clear();
  else if (chord.isSeventhChord() || chord.isTriad())
  {
    if (inversion == 1)
    {
      figures[0].clear();
      if (*accidentals[1] == 0)
        figures[1].clear();
    }
    else if (inversion == 2)
      figures[0].clear();
    else if (chord.isSeventhChord() && (inversion == 3 || inversion == 4) && *accidentals[2] == 0)
      figures[2].clear();
  }

  for (int v = 0; v < s.getVoiceCount(); ++v)
  {
    const menc::NonHarmonicToneCode code = s.getToneCode(v);
    if (code.getKind() != menc::NonHarmonicToneCode::Suspension &&
        code.getKind() != menc::NonHarmonicToneCode::Retardation)
      continue;
    for (const SuspensionFigure& figure : suspensionFigures)
      if (figure.code == code.getCode())
      {
        std::string tail(figure.tail);
        if (figures[figure.slot] == tail)
          tail += accidentals[figure.slot];
        figures[figure.slot] = figure.head + tail;
        accidentals[figure.slot] = "";
      }
    break;
  }

  std::string text;
  for (int slot = 2; slot >= 0; --slot)
  {
    if (*accidentals[slot] == 0 && figures[slot].empty())
      continue;
    if (!text.empty())
      text += '\n';
    text += accidentals[slot];
    text += figures[slot];
  }
  return text.empty() ? prim::String() : prim::String(text.c_str());
}
} // namespace norv
