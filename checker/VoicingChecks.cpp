// The check driver and the voicing checks: spacing, voice crossing and voice
// overlap. Pitches compare by their packed pitch fields (octave, letter,
// accidental).
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"

#include <cstdlib>

namespace norv
{
namespace
{
// The voice's note is among the sonority's changed notes (collectChangedNotes,
// not strict): it sounds and was not held over from the previous sonority,
// neither as the same note nor tied over from it (a pair held through a tie
// is reported once, where a note of it is struck, as when it is one note).
// Asked per voice, so the checks need no list.
bool isStruck(const Sonority& s, int voice)
{
  const Sonority::NoteInfo* info = s.getNoteInfo(voice);
  if (info == nullptr || info->note.isRest())
    return false;
  const Sonority* p = s.getPrevious();
  if (p == nullptr)
    return true;
  const Sonority::NoteInfo* before = p->getNoteInfo(voice);
  return before != info && !info->continuesTie(before);
}
} // namespace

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
  // The bass and the voice above it may lie as far apart as they like.
  for (int i = 1; i + 1 < s.getVoiceCount(); ++i)
  {
    const int j = i + 1;
    const menc::Note lower = s.getNote(i);
    const menc::Note upper = s.getNote(j);
    if (lower.isRest() || upper.isRest())
      continue;
    if (!isStruck(s, i) && !isStruck(s, j))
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
  for (int i = 0; i + 1 < s.getVoiceCount(); ++i)
  {
    const int j = i + 1;
    const menc::Note lower = s.getNote(i);
    const menc::Note upper = s.getNote(j);
    if (lower.isRest() || upper.isRest() || !(upper < lower))
      continue;
    if (isStruck(s, i) || isStruck(s, j))
      addError(s, VoiceCrossing, level, i, j);
  }
}

void AnalysisContext::checkVoiceOverlap(const Sonority& s, const Sonority& p)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : RemarkLevel;
  // The four notes of an adjacent pair of voices in both sonorities; a pair
  // counts only when all four sound (a voice that rests, or that either
  // sonority lacks, cannot overlap) and neither sonority has it crossed
  // (that is the crossing check's).
  struct Pair
  {
    menc::Note pLow, pHigh, sLow, sHigh;
    bool counts;
  };
  auto pair = [&](int lo) {
    const int hi = lo + 1;
    Pair x{p.getNote(lo), p.getNote(hi), s.getNote(lo), s.getNote(hi), false};
    x.counts = !x.pLow.isRest() && !x.pHigh.isRest() && !x.sLow.isRest() && !x.sHigh.isRest() &&
               !(x.pHigh < x.pLow) && !(x.sHigh < x.sLow);
    return x;
  };
  // The lower voice rose above the upper voice's previous note.
  for (int hi = 1; hi < p.getVoiceCount(); ++hi)
  {
    const Pair x = pair(hi - 1);
    if (x.counts && x.sLow > x.pHigh)
      addError(s, VoiceOverlap, level, hi - 1, hi);
  }
  // The upper voice fell below the lower voice's previous note.
  for (int hi = 1; hi < s.getVoiceCount(); ++hi)
  {
    const Pair x = pair(hi - 1);
    if (x.counts && x.sHigh < x.pLow)
      addError(s, VoiceOverlap, level, hi, hi - 1);
  }
}
} // namespace norv
