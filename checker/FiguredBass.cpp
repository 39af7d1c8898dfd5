// Figured bass of a sonority: the figures of its identified chord above the
// bass, abbreviated as figured bass writes them, each with the accidental the
// key signature does not give, and a suspension written as its figure pair.
#include "checker/AnalysisContext.h"
#include "theory/core/ChordSpelling.h"
#include "theory/core/KeyCode.h"
#include "theory/core/TheoryText.h"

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

  juce::Array<menc::Note> notes;
  menc::spellChord(s.chordType, notes, bass);

  prim::String figures[3], accidentals[3];
  for (int i = 1; i < juce::jmin(notes.size(), 4); ++i)
  {
    const menc::Note& note = notes.getReference(i);
    if (!note.isValid())
      continue;
    figures[i - 1] = menc::intervalNumberText(menc::Interval::between(bass, note).getNumber(), menc::LettersStyle);
    if (menc::classifyDegreeAlteration(note.getSpelling(), keyCode) != 2)
      accidentals[i - 1] = menc::accidentalName(note.getAccidental(), menc::LettersStyle | menc::ShowNatural);
  }

  // Figured bass leaves out what the chord implies; a cleared figure keeps
  // its accidental, which then stands alone.
  const menc::ChordType& chord = s.chordType;
  const int inversion = chord.getInversion();
  const int structure = chord.getStructure();
  if (structure == 5 || structure == 9 || structure == 11)
    figures[0] = {};
  else if (chord.isSeventhChord() || chord.isTriad())
  {
    if (inversion == 1)
    {
      figures[0] = {};
      if (accidentals[1].isEmpty())
        figures[1] = {};
    }
    else if (inversion == 2)
      figures[0] = {};
    else if (chord.isSeventhChord() && (inversion == 3 || inversion == 4) && accidentals[2].isEmpty())
      figures[2] = {};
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
        prim::String tail(figure.tail);
        if (figures[figure.slot] == tail)
          tail << accidentals[figure.slot];
        figures[figure.slot] = prim::String(figure.head) << tail;
        accidentals[figure.slot] = {};
      }
    break;
  }

  prim::String text;
  for (int slot = 2; slot >= 0; --slot)
  {
    const prim::String line = prim::String(accidentals[slot]) << figures[slot];
    if (line.isEmpty())
      continue;
    if (text.isNotEmpty())
      text << "\n";
    text << line;
  }
  return text;
}
} // namespace norv
