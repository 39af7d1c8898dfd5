// Voice leading between two neighbouring sonorities of a voiced texture:
// augmented (and, on request, diminished) melodic intervals, and octaves,
// fifths and unisons reached in parallel, contrary or direct motion. Every
// finding is recorded on the earlier sonority.
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "checker/IntervalTests.h"

namespace norv
{
namespace
{
// 8 for an octave (any number of octaves), 5 for a fifth (likewise), 1 for a
// perfect unison, 0 for anything else.
int perfectKind(const menc::Interval& interval)
{
  if (isIntervalOf(interval, 8, menc::Perfect))
    return 8;
  if (isIntervalOf(interval, 5, menc::Perfect))
    return 5;
  if (isIntervalOf(interval, 1, menc::Perfect))
    return 1;
  return 0;
}

// A melodic interval the checks may look at: set, and not the placeholder of
// a voice that rests or is missing.
bool isMeasured(const menc::Interval& interval)
{
  return !interval.isUnset() && !Sonority::isMelodicPlaceholder(interval);
}

prim::uint16 byKind(int kind, ErrorCode octaves, ErrorCode fifths, ErrorCode unisons)
{
  return kind == 8 ? octaves : kind == 5 ? fifths : unisons;
}
} // namespace

void AnalysisContext::checkVoiceLeading(const Sonority& p, const Sonority& s)
{
  // A voice that one of the two lacks counts as resting.
  if (p.hasRestingVoice() || s.hasRestingVoice() || p.getVoiceCount() != s.getVoiceCount())
    return;
  juce::Array<menc::Interval> intervals;
  p.getMelodicIntervals(s, intervals);
  checkAugmentedMelodicInterval(p, intervals);
  checkParallelMotion(p, s, intervals);
}

void AnalysisContext::checkAugmentedMelodicInterval(const Sonority& p, const juce::Array<menc::Interval>& intervals)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : RemarkLevel;
  for (int v = 0; v < intervals.size(); ++v)
  {
    const menc::Interval& m = intervals.getReference(v);
    if (m.isUnset() || m.getNumber() == 1)
      continue;
    if (m.getQuality() == menc::Augmented)
      addError(p, AugmentedInterval, level, v, 0);
  }
}

void AnalysisContext::checkDiminishedMelodicInterval(const Sonority& p, const juce::Array<menc::Interval>& intervals)
{
  const prim::uint16 level = isAssessed() ? ErrorLevel : RemarkLevel;
  for (int v = 0; v < intervals.size(); ++v)
  {
    const menc::Interval& m = intervals.getReference(v);
    if (!m.isUnset() && isLeap(m) && m.getQuality() == menc::Diminished)
      addError(p, DiminishedInterval, level, v, 0);
  }
}

void AnalysisContext::checkParallelMotion(const Sonority& p, const Sonority& s,
                                          const juce::Array<menc::Interval>& intervals)
{
  const int last = juce::jmin(p.getVoiceCount(), intervals.size()) - 1;
  for (int a = 0; a < last; ++a)
    for (int b = a + 1; b <= last; ++b)
    {
      const menc::Interval& ma = intervals.getReference(a);
      const menc::Interval& mb = intervals.getReference(b);
      if (!isMeasured(ma) || !isMeasured(mb))
        continue;
      const menc::Note pa = p.getNote(a), pb = p.getNote(b), sa = s.getNote(a), sb = s.getNote(b);
      if (pa.isRest() || pb.isRest() || sa.isRest() || sb.isRest())
        continue;

      const menc::Interval hs = menc::Interval::between(sa, sb);
      const int kindAfter = perfectKind(hs);
      if (kindAfter == 0)
        continue;
      // A voice that keeps its note (or moves by a chromatic semitone) takes
      // part in no parallel.
      if (ma.getNumber() == 1 || mb.getNumber() == 1)
        continue;
      const menc::Interval hp = menc::Interval::between(pa, pb);
      const int kindBefore = perfectKind(hp);

      if (isSameInterval(hp, hs))
      {
        if (isSameInterval(ma, mb))
          addError(p, byKind(kindAfter, ParallelOctaves, ParallelFifths, ParallelUnisons), ErrorLevel, a, b);
      }
      else if (kindBefore == kindAfter || (kindBefore == 1 && kindAfter == 8) || (kindBefore == 8 && kindAfter == 1))
      {
        const prim::uint16 code = kindBefore != kindAfter ? prim::uint16(ContraryUnisons)
                                                          : byKind(kindAfter, ContraryOctaves, ContraryFifths,
                                                                   ContraryUnisons);
        addError(p, code, ErrorLevel, a, b);
      }
      else if (a == 0 && b == last && !isSameInterval(ma, mb) && isLeap(mb) &&
               ma.isAscending() == mb.isAscending())
        addError(p, byKind(kindAfter, DirectOctaves, DirectFifths, DirectUnisons), ErrorLevel, a, b);
    }
}
} // namespace norv
