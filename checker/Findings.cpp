// Recording a finding on a sonority's entry, and the voice names the
// explanations use.
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"

namespace norv
{
prim::String AnalysisContext::getVoiceName(const Sonority& sonority, int voice) const
{
  // The sonority's notes are sorted by the score's voice number, highest
  // first, so the number the student reads is the one its note carries.
  if (const Sonority::NoteInfo* info = sonority.getNoteInfo(voice))
    return prim::String(info->voice);
  juce::Array<int> numbers(voiceNumbers);
  numbers.sort();
  const int position = numbers.size() - 1 - voice;
  if (juce::isPositiveAndBelow(position, numbers.size()))
    return prim::String(numbers[position]);
  return prim::String(voice);
}

menc::TheoryAnnotation AnalysisContext::findSameAnnotation(const menc::TheoryLineEntry& entry, prim::uint16 code,
                                                           prim::uint16 level, prim::int32 data1, prim::int32 data2)
{
  menc::TheoryAnnotation wanted;
  wanted.set(code, level, data1, data2);
  for (const menc::TheoryAnnotation& annotation : entry.getAnnotations())
    if (annotation == wanted)
      return annotation;
  return {};
}

void AnalysisContext::addError(const Sonority& sonority, prim::uint16 code, prim::uint16 level, prim::int32 data1,
                               prim::int32 data2)
{
  // An off-beat sonority repeats what its beat already shows.
  if (!sonority.isOnBeat())
    if (const Sonority* beat = sonority.findPrevious(OnBeat, 0))
      if (const menc::TheoryLineEntry* beatEntry = getEntry(beat->index))
        if (!findSameAnnotation(*beatEntry, code, level, data1, data2).isEmpty())
          return;

  menc::TheoryLineEntry* entry = getEntry(sonority.index);
  if (entry == nullptr)
    return;
  menc::TheoryAnnotation annotation;
  annotation.set(code, level, data1, data2);
  annotation.label = errorCodeName(code, false);
  annotation.abbreviation = errorCodeLabel(code);
  annotation.explanation = errorCodeExplanation(*this, annotation, sonority);
  entry->addAnnotation(annotation);
}
} // namespace norv
