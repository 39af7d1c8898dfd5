/*
 * Gives tone codes their short labels and marks the chord members of a sonority. Labelling splits
 * a code into kind and detail. Marking compares spellings and writes ChordTone codes, which the
 * labeller then shows as 1, 3, 5 or 7.
 */
#include "tonal/NonHarmonicToneCode.h"

namespace menc
{
prim::String nonHarmonicToneLabel(int code)
{
  using T = NonHarmonicToneCode;
  if (code < 0 || code > 255)
    return prim::String();
  const T tone(code);
  const int kind = tone.getKind();
  const int detail = tone.getDetail();

  static const char* const kindLabels[] = {"",    "",    "NT",  "PT",  "ET",  "CT",  "APP",
                                           "ANT", "PED", "SUS", "RET", "ORN", "NHT"};
  if (kind == T::ChordTone)
  {
    static const char* const members[] = {"", "1", "3", "5", "7"};
    return prim::String(detail >= T::Root && detail <= T::Seventh ? members[detail] : "");
  }
  // Keeps the index into kindLabels in range: the table ends at kind 12, but four bits can hold
  // 15.
  if (kind > T::UnrecognisedTone)
    return prim::String();
  if (detail == T::AnyDetail)
    return prim::String(kindLabels[kind]);
  // The direction of approach does not show in the label: 83 = 5 * 16 + 3 gives "PT", just as 3
  // does.
  if (kind >= T::NeighbourTone && kind <= T::PedalTone &&
      (detail == T::ApproachedFalling || detail == T::ApproachedRising))
    return prim::String(kindLabels[kind]);
  // Needs the whole code, because a detail reads differently by kind: detail 10 is "2-3" in 169
  // (10 * 16 + 9) but "R2-3" in 170.
  switch (code)
  {
    case 121: return prim::String("7-6");
    case 137: return prim::String("4-3");
    case 153: return prim::String("9-8");
    case 169: return prim::String("2-3");
    case 185: return prim::String("2-1");
    case 170: return prim::String("R2-3");
    case 202: return prim::String("R7-8");
    default: return prim::String();
  }
}

prim::String nonHarmonicToneLabel(NonHarmonicToneCode code) { return nonHarmonicToneLabel(code.getCode()); }

void markChordTones(const juce::Array<Note>& notes, const int (&memberSpellings)[4],
                    juce::Array<NonHarmonicToneCode>& codes)
{
  for (int voice = 0; voice < notes.size(); ++voice)
  {
    const Note& note = notes.getReference(voice);
    if (!note.isValid() || note.isRest())
      continue;
    // A missing member (-1) matches no note, since getSpelling is never negative.
    for (int member = 0; member < 4; ++member)
    {
      if (memberSpellings[member] != note.getSpelling())
        continue;
      const NonHarmonicToneCode code(NonHarmonicToneCode::ChordTone, member + 1);
      if (voice < codes.size())
        codes.set(voice, code);
      else
        codes.add(code);
      break;
    }
  }
}
} // namespace menc
