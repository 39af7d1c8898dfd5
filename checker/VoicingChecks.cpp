// The check driver and the voicing checks: spacing, voice crossing and voice
// overlap. Pitches compare by their packed pitch fields (octave, letter,
// accidental).
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"

#include <cstdlib>

namespace norv
{
void AnalysisContext::checkPartWriting()
{
  for (const Sonority* s = getFirstSonority(); s != nullptr; s = s->getNext())
  {
    if (s->hasChord())
    {
      const Sonority* p = s->getPrevious();
      if (p != nullptr && (p->isRest() || !p->hasChord()))
        p = nullptr;
      if (voicedTexture)
      {
        checkVoicing(*s, p);
        if (p != nullptr && !p->phraseEnd)
          checkVoiceLeading(*p, *s);
      }
      checkChordMembers(*s);
      checkChromaticChords(*s);
      if (voicedTexture)
        checkLeadingTone(*s);
    }
    else if (!s->isRest() && !s->hasRestingVoice())
      addError(*s, UnidentifiedChord, ErrorLevel, 0, 0);
  }
}

void AnalysisContext::checkVoicing(const Sonority& s, const Sonority* p)
{
  if (s.hasRestingVoice())
    return;
  checkSpacing(s);
  checkVoiceCrossing(s);
  if (p != nullptr && !p->phraseEnd)
    checkVoiceOverlap(s, *p);
}

void AnalysisContext::checkSpacing(const Sonority& s)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : WarningLevel;
  juce::Array<Sonority::NoteInfo*> changed;
  collectChangedNotes(s, changed, false);
  // The bass and the voice above it may lie as far apart as they like.
  for (int i = 1; i + 1 < s.getVoiceCount(); ++i)
  {
    const int j = i + 1;
    const menc::Note lower = s.getNote(i);
    const menc::Note upper = s.getNote(j);
    if (lower.isRest() || upper.isRest())
      continue;
    if (!changed.contains(s.getNoteInfo(i)) && !changed.contains(s.getNoteInfo(j)))
      continue;
    const menc::Interval interval = menc::Interval::between(lower, upper);
    if (menc::Interval::semitones(interval.getQuality(), interval.getNumber()) == menc::Interval::NoSize)
      continue;
    if (std::abs(interval.getSemitones()) > 12)
      addError(s, VoiceSpacing, level, i, j);
  }
}

void AnalysisContext::checkVoiceCrossing(const Sonority& s)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : RemarkLevel;
  juce::Array<Sonority::NoteInfo*> changed;
  collectChangedNotes(s, changed, false);
  for (int i = 0; i + 1 < s.getVoiceCount(); ++i)
  {
    const int j = i + 1;
    const menc::Note lower = s.getNote(i);
    const menc::Note upper = s.getNote(j);
    if (lower.isRest() || upper.isRest() || !(upper < lower))
      continue;
    if (changed.contains(s.getNoteInfo(i)) || changed.contains(s.getNoteInfo(j)))
      addError(s, VoiceCrossing, level, i, j);
  }
}

void AnalysisContext::checkVoiceOverlap(const Sonority& s, const Sonority& p)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : RemarkLevel;
  // Neither pair may be crossed (that is the crossing check's), and a voice
  // that rests, or that either sonority lacks, cannot overlap.
  auto comparable = [&](int lo, int hi) {
    const menc::Note notes[] = {p.getNote(lo), p.getNote(hi), s.getNote(lo), s.getNote(hi)};
    for (const menc::Note& note : notes)
      if (note.isRest())
        return false;
    return !(p.getNote(hi) < p.getNote(lo)) && !(s.getNote(hi) < s.getNote(lo));
  };
  // The lower voice rose above the upper voice's previous note.
  for (int hi = 1; hi < p.getVoiceCount(); ++hi)
  {
    const int lo = hi - 1;
    if (comparable(lo, hi) && s.getNote(lo) > p.getNote(hi))
      addError(s, VoiceOverlap, level, lo, hi);
  }
  // The upper voice fell below the lower voice's previous note.
  for (int hi = 1; hi < s.getVoiceCount(); ++hi)
  {
    const int lo = hi - 1;
    if (comparable(lo, hi) && s.getNote(hi) < p.getNote(lo))
      addError(s, VoiceOverlap, level, hi, lo);
  }
}
} // namespace norv
