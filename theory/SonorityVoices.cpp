// Voice-by-voice questions the part-writing checks ask of a sonority: which
// voice holds a note or a chord member, whether a member is doubled, and how
// each voice moves to another sonority. Every access by voice index is
// checked; a voice a sonority lacks reads as a rest.
#include "theory/Sonority.h"

namespace norv
{
namespace
{
// No field of the code is set (kind and detail 0).
bool isUnsetToneCode(const menc::NonHarmonicToneCode& code)
{
  return menc::getBits(code.getWord(), 0, 22) == 0;
}
} // namespace

int Sonority::getVoiceOf(const NoteInfo* note) const
{
  return note == nullptr ? -1 : notes.indexOf(const_cast<NoteInfo*>(note));
}

void Sonority::getMelodicIntervals(const Sonority& later, juce::Array<menc::Interval>& result) const
{
  for (int voice = 0; voice < getVoiceCount(); ++voice)
  {
    const menc::Note from = getNote(voice);
    const menc::Note to = later.getNote(voice);
    if (from.isRest() || to.isRest())
      result.add(menc::Interval(15));
    else if (from == to) // a held or repeated note: the ascending perfect unison
      result.add(menc::Interval(menc::Perfect, 1, 0, true));
    else
      result.add(menc::Interval::between(from, to));
  }
}

void Sonority::findVoicesWithToneCode(int code, juce::Array<int>& result) const
{
  for (int voice = 0; voice < getVoiceCount(); ++voice)
  {
    const menc::NonHarmonicToneCode toneCode = getToneCode(voice);
    bool matches = false;
    switch (code)
    {
    case 0:
      matches = isUnsetToneCode(toneCode);
      break;
    case menc::NonHarmonicToneCode::ChordTone:
      matches = toneCode.getKind() == menc::NonHarmonicToneCode::ChordTone;
      break;
    case menc::NonHarmonicToneCode::UnrecognisedTone:
      matches = toneCode.isNonHarmonic();
      break;
    default:
      matches = toneCode.getCode() == code;
      break;
    }
    if (matches)
      result.add(voice);
  }
}

int Sonority::findVoiceWithToneCode(int code) const
{
  for (int voice = 0; voice < getVoiceCount(); ++voice)
    if (getToneCode(voice).getCode() == code)
      return voice;
  return -1;
}

bool Sonority::isToneDoubled(int voice) const
{
  const menc::NonHarmonicToneCode code = getToneCode(voice);
  if (voice < 0 || voice >= getVoiceCount() || isUnsetToneCode(code))
    return false;
  for (int other = 0; other < getVoiceCount(); ++other)
    if (other != voice && getToneCode(other).getWord() == code.getWord())
      return true;
  return false;
}

menc::Interval Sonority::intervalToNeighbour(int voice, bool next) const
{
  const Sonority* other = findNeighbour(next, NewNoteInVoice, voice);
  if (other == nullptr)
    return menc::Interval(0);
  const menc::Note from = getNote(voice);
  const menc::Note to = other->getNote(voice);
  if (from.isRest() || to.isRest())
    return menc::Interval(0);
  return menc::Interval::between(from, to);
}
} // namespace norv
