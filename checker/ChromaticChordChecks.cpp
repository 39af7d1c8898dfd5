// The Neapolitan chord (inversion, doubled root, falling root) and the
// augmented-sixth chords (the sixth above the bass, doubling, outward
// resolution by semitone and the voice leading into a tonic six-four or a
// dominant). They run in voiced and chordal textures alike; every access by
// voice is checked, since chordal sonorities need not have equal voice
// counts.
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "checker/IntervalTests.h"

namespace norv
{
namespace
{
constexpr int rootTone = 0x11, thirdTone = 0x21, fifthTone = 0x31, seventhTone = 0x41;

bool isTonicSixFour(const menc::ChordType& chord)
{
  return isMajorOrMinorTriadKind(chord) && chord.isInversion(3);
}

bool isDominant(const menc::ChordType& chord)
{
  return chord.isInversion(1) && chord.getTriadQuality() == 3;
}

bool holds(const Sonority& sonority, int voice, int toneCode)
{
  return voice >= 0 && sonority.getToneCode(voice).getCode() == toneCode;
}

// The voice's motion; the unset interval for a voice beyond the list.
menc::Interval motionOf(const juce::Array<menc::Interval>& intervals, int voice)
{
  return juce::isPositiveAndBelow(voice, intervals.size()) ? intervals[voice] : menc::Interval(0);
}

// The motion of every note of s to its note in q. In a voiced texture a
// voice is one line throughout. A chordal texture numbers each chord's
// notes from its lowest, so when q sounds more or fewer notes than s the
// same number above the bass names notes of different lines (a three-note
// sixth chord's top note is the third of a four-note chord): those notes
// get the placeholder of a voice that rests, and only the bass is measured.
juce::Array<menc::Interval> motionsTo(const Sonority& s, const Sonority& q, bool voiced)
{
  juce::Array<menc::Interval> intervals;
  s.getMelodicIntervals(q, intervals);
  if (!voiced && s.getVoiceCount() != q.getVoiceCount())
    for (int v = 1; v < intervals.size(); ++v)
      intervals.set(v, menc::Interval(15));
  return intervals;
}
} // namespace

void AnalysisContext::checkChromaticChords(const Sonority& s)
{
  const menc::TheoryLineEntry* entry = getEntry(s.index);
  if (entry == nullptr)
    return;
  const TonalCenter* center = getTonalCenter(entry->getKeyRegion1());
  if (center == nullptr)
    return;
  const int degree = center->readings[s.index].degree;
  const Sonority* q = s.findNext(NewRoot, 0);
  if (q == nullptr)
    return;
  if (isAugmentedSixthFamily(s.chordType))
  {
    checkAugmentedSixth(s, *q);
    return;
  }
  if (degree != 0x21 || s.chordType.getKind() != menc::MajorTriad)
    return;
  if (!s.chordType.isInversion(2))
  {
    addError(s, AtypicalNeapolitan, WarningLevel, 0, 0);
    return;
  }
  juce::Array<int> roots;
  s.findVoicesWithToneCode(rootTone, roots);
  if (roots.size() >= 2)
    addError(s, NeapolitanDoubling, ErrorLevel, rootTone, 0);
  else if (roots.size() == 1)
  {
    const menc::Interval m = motionOf(motionsTo(s, *q, voicedTexture), roots[0]);
    if (Sonority::isMeasuredMotion(m) && m.isAscending())
      addError(s, NeapolitanMotion, ErrorLevel, rootTone, 0);
  }
}

void AnalysisContext::checkAugmentedSixth(const Sonority& s, const Sonority& q)
{
  const int b = s.getVoiceOf(s.bassNote);
  if (b < 0)
    return;
  const menc::Note bass = s.getNote(b);
  int x = -1;
  for (int v = 0; v < s.getVoiceCount() && x < 0; ++v)
  {
    const menc::Note note = s.getNote(v);
    if (!note.isRest() && note > bass && isSixthInterval(menc::Interval::between(bass, note), menc::Augmented))
      x = v;
  }
  if (x < 0)
    return;
  if (s.isToneDoubled(b))
  {
    addError(s, AugmentedSixthDoubling, ErrorLevel, -1, b);
    return;
  }
  if (s.isToneDoubled(x))
  {
    addError(s, AugmentedSixthDoubling, ErrorLevel, 1, x);
    return;
  }

  const juce::Array<menc::Interval> intervals = motionsTo(s, q, voicedTexture);
  const menc::Interval bassMotion = motionOf(intervals, b);
  const menc::Interval sixthMotion = motionOf(intervals, x);
  // A tone that rests or vanishes in the next chord has no motion to judge;
  // the other tone is judged all the same.
  const bool bassMeasured = Sonority::isMeasuredMotion(bassMotion);
  const bool sixthMeasured = Sonority::isMeasuredMotion(sixthMotion);
  if (bassMeasured && !(isSecondInterval(bassMotion, menc::Minor) && bassMotion.isDescending()))
  {
    addError(s, AugmentedSixthMotion, ErrorLevel, -1, b);
    return;
  }
  if (sixthMeasured && !(isSecondInterval(sixthMotion, menc::Minor) && sixthMotion.isAscending()))
  {
    addError(s, AugmentedSixthMotion, ErrorLevel, 1, x);
    return;
  }
  if (!bassMeasured || !sixthMeasured)
    return;

  const bool toSixFour = isTonicSixFour(q.chordType);
  const bool toDominant = isDominant(q.chordType);
  if (!toSixFour && !toDominant)
    return;
  auto record = [&](int caseNumber, int voice) { addError(s, AugmentedSixthMotion, ErrorLevel, caseNumber, voice); };

  // A member the chord lacks (-1) has no voice leading to test.
  switch (s.chordType.getKind())
  {
  case menc::ItalianSixth:
  {
    juce::Array<int> doubled;
    s.findVoicesWithToneCode(fifthTone, doubled);
    if (doubled.size() != 2)
    {
      addError(s, AugmentedSixthDoubling, ErrorLevel, 2, doubled.isEmpty() ? 0 : doubled[0]);
      break;
    }
    const int f = doubled[0], g = doubled[1];
    if (toSixFour && !((holds(q, f, rootTone) && holds(q, g, thirdTone)) ||
                       (holds(q, g, rootTone) && holds(q, f, thirdTone))))
      record(-2, f);
    if (toDominant && !((holds(q, f, thirdTone) && holds(q, g, fifthTone)) ||
                        (holds(q, g, thirdTone) && holds(q, f, fifthTone))))
      record(2, f);
    break;
  }
  case menc::GermanSixth:
  {
    const int u = s.findVoiceWithToneCode(fifthTone);
    const int w = s.findVoiceWithToneCode(seventhTone);
    if (toSixFour)
    {
      if (u >= 0 && !holds(q, u, rootTone))
        record(-3, u);
      if (w >= 0 && !holds(q, w, thirdTone))
        record(-4, w);
    }
    else
      addError(s, AtypicalAugmentedSixth, ErrorLevel, 2, 0);
    break;
  }
  case menc::FrenchSixth:
  {
    const int r = s.findVoiceWithToneCode(rootTone);
    const int w = s.findVoiceWithToneCode(seventhTone);
    if (toSixFour)
    {
      if (w >= 0 && !holds(q, w, rootTone))
        record(-5, w);
      if (r >= 0 && !holds(q, r, thirdTone))
        record(-6, r);
    }
    else
    {
      if (w >= 0 && !holds(q, w, thirdTone))
        record(5, w);
      if (r >= 0 && !holds(q, r, fifthTone))
        record(6, r);
    }
    break;
  }
  default: // the Swiss sixth
  {
    const int r = s.findVoiceWithToneCode(rootTone);
    const int w = s.findVoiceWithToneCode(seventhTone);
    if (toSixFour)
    {
      if (w >= 0 && !holds(q, w, rootTone))
        record(-7, w);
      if (r >= 0 && !holds(q, r, thirdTone))
        record(-8, r);
    }
    else
      addError(s, AtypicalAugmentedSixth, ErrorLevel, 2, 0);
    break;
  }
  }
}
} // namespace norv
