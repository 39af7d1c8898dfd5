// Non-harmonic tones: every note of a beat group that is not a member of its
// sonority's chord is named by the way its voice moves into and out of it.
#include "checker/AnalysisContext.h"
#include "checker/IntervalTests.h"

namespace norv
{
namespace
{
using NoteInfo = Sonority::NoteInfo;
using Code = menc::NonHarmonicToneCode;

// Codes written here, kind + 16 * detail.
enum ToneCode
{
  Unrecognised = 12,
  ChangingTone = 5,
  NeighbourRising = 98,
  NeighbourFalling = 82,
  PassingRising = 99,
  PassingFalling = 83,
  EscapeFalling = 100,
  EscapeRising = 84,
  AppoggiaturaRising = 102,
  AppoggiaturaFalling = 86,
  AnticipationRising = 103,
  AnticipationFalling = 87,
  Suspension76 = 121,
  Suspension43 = 137,
  Suspension23 = 169,
  Suspension21 = 185,
  Retardation23 = 170,
  Retardation78 = 202,
  SuspensionOther = 9,
  AddedSeventh = 65
};

bool sounds(const menc::Note& note)
{
  return note.isValid() && !note.isRest();
}

// The figure of a held note over the reference voice and of its resolution
// over the same voice.
int suspensionCode(const menc::Interval& dissonance, const menc::Interval& resolution, bool inBass)
{
  if (isSeventhInterval(dissonance) && isSixthInterval(resolution))
    return Suspension76;
  if (isFourthInterval(dissonance) && isThirdInterval(resolution))
    return Suspension43;
  if (isSecondInterval(dissonance) && isThirdInterval(resolution))
    return inBass ? Suspension23 : Retardation23;
  if (isSecondInterval(dissonance) && (resolution.getNumber() == 1 || resolution.getNumber() == 8))
    return Suspension21;
  if (isSeventhInterval(dissonance) && resolution.getNumber() == 8)
    return Retardation78;
  return SuspensionOther;
}
} // namespace

int AnalysisContext::classifyTone(Sonority& p, const Sonority& s, const Sonority& n, int v)
{
  const menc::Note a = p.getNote(v);
  const menc::Note b = s.getNote(v);
  const menc::Note c = n.getNote(v);
  if (!sounds(a) || !sounds(b) || !sounds(c))
    return Unrecognised;
  const menc::Interval in = menc::Interval::between(a, b);
  const menc::Interval out = menc::Interval::between(b, c);
  const bool rising = in.isAscending();

  if (out.isStep())
  {
    if (isRepetition(in))
    {
      // Held into the sonority: measured against the bass, or for the bass
      // itself against the first upper voice it clashes with.
      menc::Note reference = menc::Note::invalid();
      if (v == 0)
      {
        for (int g = 1; g < s.getVoiceCount() && !reference.isValid(); ++g)
        {
          const menc::Note other = s.getNote(g);
          if (sounds(other) && isDissonantInterval(menc::Interval::between(b, other)))
            reference = other;
        }
      }
      else if (sounds(s.getNote(0)))
        reference = s.getNote(0);
      if (!reference.isValid())
        return Unrecognised;
      return suspensionCode(menc::Interval::between(b, reference), menc::Interval::between(reference, c), v == 0);
    }
    if (in.isStep())
    {
      if (a == c)
        return rising ? NeighbourRising : NeighbourFalling;
      return rising ? PassingRising : PassingFalling;
    }
    if (p.getToneCode(v).isNonHarmonic())
    {
      p.setToneCode(v, Code(ChangingTone));
      return ChangingTone;
    }
    return rising ? AppoggiaturaRising : AppoggiaturaFalling;
  }
  if (out.getNumber() > 2)
  {
    if (!in.isStep())
      return Unrecognised;
    return out.isDescending() ? EscapeFalling : EscapeRising;
  }
  if (isRepetition(out))
    return rising ? AnticipationRising : AnticipationFalling;
  return Unrecognised;
}

void AnalysisContext::spreadToneCode(Sonority& s, const NoteInfo* note, menc::NonHarmonicToneCode code, int v)
{
  for (Sonority* p = &s; p != nullptr && note != nullptr && p->getNoteInfo(v) == note; p = p->getNext())
    if (!p->getToneCode(v).isNonHarmonic())
      p->setToneCode(v, code);
}

bool AnalysisContext::classifyNonHarmonicTones(Sonority& s)
{
  Sonority* p = s.getPrevious();
  for (int v = 0; v < s.getVoiceCount(); ++v)
  {
    if (s.getToneCode(v).getKind() != Code::NotClassified)
      continue;
    // A resting voice has nothing to classify; its code stays 0.
    const NoteInfo* n = s.getNoteInfo(v);
    if (n == nullptr || !sounds(n->note))
      continue;
    if (p == nullptr)
    {
      s.setToneCode(v, Code(Unrecognised));
      continue;
    }

    const Sonority* next;
    const menc::Note before = p->getNote(v);
    if (s.isOnBeat() && sounds(before) && before == n->note)
    {
      // A held note resolves where its dissonance gives way; one that rises
      // by step to its next pitch is a retardation and is measured there.
      next = findResolution(s, *n, false);
      if (next == nullptr)
      {
        Sonority* move = s.findNext(NewPitchInVoice, v);
        if (move != nullptr && !move->isRestInVoice(v) &&
            menc::Interval::between(n->note, move->getNote(v)).isStep())
          next = move;
      }
    }
    else
    {
      // A minor seventh above the root of a major triad makes it a dominant
      // seventh chord.
      if (s.chordType.getKind() == menc::MajorTriad && s.getRootSpelling() >= 0 &&
          isSeventhInterval(menc::Interval::fromSpellingUpTo(s.getRootSpelling(), n->note), menc::Minor))
      {
        s.chordType = menc::ChordType(menc::DominantSeventh, s.chordType.getInversion(),
                                      s.chordType.getMissingMembers());
        s.setToneCode(v, Code(AddedSeventh));
        continue;
      }
      next = s.findNext(NewNoteInVoice, v);
    }

    if (next != nullptr)
      spreadToneCode(s, n, Code(classifyTone(*p, s, *next, v)), v);
    else
      s.setToneCode(v, Code(Unrecognised));
  }
  return true;
}
} // namespace norv
