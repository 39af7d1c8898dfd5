// Voice leading between two neighbouring sonorities of a voiced texture:
// augmented (and, on request, diminished) melodic intervals, and octaves,
// fifths and unisons reached in parallel, contrary or direct motion. Every
// finding is recorded on the earlier sonority.
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "checker/IntervalTests.h"

#include <vector>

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

// A pitch as steps above C0 (letters) and semitones above C0: two numbers
// that settle whether an interval is a perfect unison, fifth or octave
// without spelling it. For a note whose letter is not one of the seven
// (plain false) spelling may judge otherwise, so such notes are spelled.
struct Position
{
  int steps, semitones;
  bool plain;
};

forcedinline Position positionOf(const menc::Note& note)
{
  const int letter = note.getLetter();
  return {note.getDiatonicPosition(), 12 * note.getOctave() + 2 * letter - (letter > 2 ? 1 : 0) + note.getAccidental(),
          letter < 7};
}

// The kind (as perfectKind gives it) of the interval between the two
// pitches, compound intervals counting as their simple ones. Seven times
// the size in semitones less twelve times the steps is 0 for a perfect
// unison or octave (n octaves: 7 * 12n - 12 * 7n) and 1 for a perfect fifth
// (7 * (7 + 12n) - 12 * (4 + 7n)); for every other interval it is neither.
forcedinline int perfectKindOf(const Position& a, const Position& b)
{
  int steps = b.steps - a.steps, size = b.semitones - a.semitones;
  if (steps < 0 || (steps == 0 && size < 0))
  {
    steps = -steps;
    size = -size;
  }
  const int deviation = 7 * size - 12 * steps;
  return deviation == 0 ? (steps == 0 ? 1 : 8) : deviation == 1 ? 5 : 0;
}

prim::uint16 byKind(int kind, ErrorCode octaves, ErrorCode fifths, ErrorCode unisons)
{
  return kind == 8 ? octaves : kind == 5 ? fifths : unisons;
}
} // namespace

void AnalysisContext::checkVoiceLeading(const Sonority& p, const Sonority& s)
{
  if (p.getVoiceCount() != s.getVoiceCount())
    return;
  // The list is kept from pair to pair so that its storage is reused.
  melodicIntervals.clearQuick();
  p.getMelodicIntervals(s, melodicIntervals);
  // A voice that rests in either has the placeholder, which no test below
  // matches: that voice takes part in no finding, while two voices that
  // sound in both chords are measured as ever (parallel octaves stay
  // parallel whether or not a third voice rests meanwhile).
  checkAugmentedMelodicInterval(p, melodicIntervals);
  checkParallelMotion(p, s, melodicIntervals);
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
  const int count = juce::jmin(p.getVoiceCount(), intervals.size());
  const int last = count - 1;
  // Each voice's notes in both sonorities, and how it moves: to another
  // letter (moves), by a chromatic semitone (chromatic), or by octaves,
  // keeping its pitch class (octaves). A voice that keeps its note, or rests,
  // never makes a finding here. Filled for the voices in use only.
  struct Voice
  {
    menc::Word before, after;
    Position departure, arrival;
    bool moves, chromatic, octaves;
  };
  constexpr int inlineVoices = 16;
  Voice inlineStore[inlineVoices];
  std::vector<Voice> heapStore;
  Voice* voices = inlineStore;
  if (count > inlineVoices)
  {
    heapStore.resize(size_t(count));
    voices = heapStore.data();
  }
  for (int v = 0; v < count; ++v)
  {
    const menc::Interval& m = intervals.getReference(v);
    const menc::Note before = p.getNote(v), after = s.getNote(v);
    Voice& voice = voices[v];
    voice.before = before.getWord();
    voice.after = after.getWord();
    const bool sounds = Sonority::isMeasuredMotion(m) && !before.isRest() && !after.isRest();
    voice.moves = sounds && m.getNumber() != 1;
    voice.chromatic = sounds && m.getNumber() == 1 && m.getQuality() != menc::Perfect;
    voice.octaves = voice.moves && isIntervalOf(m, 8, menc::Perfect);
    if (voice.moves)
    {
      voice.departure = positionOf(before);
      voice.arrival = positionOf(after);
    }
  }

  for (int a = 0; a < last; ++a)
  {
    if (!voices[a].moves && !voices[a].chromatic)
      continue;
    const menc::Interval& ma = intervals.getReference(a);
    for (int b = a + 1; b <= last; ++b)
    {
      if (!voices[b].moves && !voices[b].chromatic)
        continue;
      const Voice& va = voices[a];
      const Voice& vb = voices[b];
      if (va.chromatic || vb.chromatic)
      {
        // Two voices raised or lowered by the same semitone keep their
        // distance and reach new pitch classes: parallels all the same. Any
        // other motion with a chromatic semitone is not looked at.
        if (va.chromatic && vb.chromatic && sameInterval(ma, intervals.getReference(b)))
        {
          const menc::Interval hs =
              menc::Interval::between(menc::Note::fromWord(va.after), menc::Note::fromWord(vb.after));
          const menc::Interval hp =
              menc::Interval::between(menc::Note::fromWord(va.before), menc::Note::fromWord(vb.before));
          const int kind = perfectKind(hs);
          if (kind != 0 && sameInterval(hp, hs))
            addError(p, byKind(kind, ParallelOctaves, ParallelFifths, ParallelUnisons), ErrorLevel, a, b);
        }
        continue;
      }
      // Both voices leap by octaves: the same fifth, octave or unison in
      // another register, not a new one.
      if (va.octaves && vb.octaves)
        continue;
      int kindAfter = perfectKindOf(va.arrival, vb.arrival);
      if (kindAfter == 0)
        continue;
      // Most pairs that arrive at a perfect interval did not leave one. Then
      // only the direct check applies, and it needs the arrival's kind
      // alone: the harmonic intervals are spelled only when both are
      // perfect (or a note's letter is not one of the seven).
      int kindBefore = 0;
      bool sameHarmonic = false;
      const bool plain = va.departure.plain && va.arrival.plain && vb.departure.plain && vb.arrival.plain;
      if (!plain || perfectKindOf(va.departure, vb.departure) != 0)
      {
        const menc::Interval hs =
            menc::Interval::between(menc::Note::fromWord(va.after), menc::Note::fromWord(vb.after));
        kindAfter = perfectKind(hs);
        if (kindAfter == 0)
          continue;
        const menc::Interval hp =
            menc::Interval::between(menc::Note::fromWord(va.before), menc::Note::fromWord(vb.before));
        kindBefore = perfectKind(hp);
        sameHarmonic = sameInterval(hp, hs);
      }
      const menc::Interval& mb = intervals.getReference(b);

      if (sameHarmonic)
      {
        if (sameInterval(ma, mb))
          addError(p, byKind(kindAfter, ParallelOctaves, ParallelFifths, ParallelUnisons), ErrorLevel, a, b);
      }
      else if (kindBefore == kindAfter || (kindBefore == 1 && kindAfter == 8) || (kindBefore == 8 && kindAfter == 1))
      {
        const prim::uint16 code = kindBefore != kindAfter ? prim::uint16(ContraryUnisons)
                                                          : byKind(kindAfter, ContraryOctaves, ContraryFifths,
                                                                   ContraryUnisons);
        addError(p, code, ErrorLevel, a, b);
      }
      // A top voice that moves by a ninth (a compound second) leaps too.
      else if (a == 0 && b == last && !sameInterval(ma, mb) && (isLeap(mb) || mb.getOctaves() > 0) &&
               ma.isAscending() == mb.isAscending())
        addError(p, byKind(kindAfter, DirectOctaves, DirectFifths, DirectUnisons), ErrorLevel, a, b);
    }
  }
}
} // namespace norv
