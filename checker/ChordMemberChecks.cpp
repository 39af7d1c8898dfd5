// Missing chord members, the doubled or unresolved seventh and the doubled or
// unresolved leading tone of one sonority, with a look at where its voices go.
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "checker/IntervalTests.h"
#include "checker/KeyAnalysis.h"

namespace norv
{
namespace
{
constexpr int rootTone = 0x11, thirdTone = 0x21, seventhTone = 0x41;

// The next sonority in which the voice strikes a note of its own. A note tied
// over is held, as if the score wrote it as one longer note: the seventh held
// into the next chord and falling from there resolves either way.
const Sonority* findNextStruck(const Sonority& s, int voice)
{
  const Sonority::NoteInfo* held = s.getNoteInfo(voice);
  const Sonority* q = s.findNext(NewNoteInVoice, voice);
  while (q != nullptr && held != nullptr && q->getNoteInfo(voice) != nullptr &&
         q->getNoteInfo(voice)->continuesTie(held))
  {
    held = q->getNoteInfo(voice);
    q = q->findNext(NewNoteInVoice, voice);
  }
  return q;
}

// A phrase ends at a sonority with a fermata on every voice; what follows
// starts afresh, so a voice is not followed into the next phrase (the later
// sonority must come before the end of s's phrase, or be that end).
bool withinPhrase(const Sonority& s, const Sonority* later)
{
  if (later == nullptr)
    return false;
  for (const Sonority* x = &s; x != nullptr && x != later; x = x->getNext())
    if (x->phraseEnd)
      return false;
  return true;
}
} // namespace

void AnalysisContext::checkChordMembers(const Sonority& s)
{
  if (s.hasRestingVoice())
    return;
  checkMissingMembers(s);
  if (voicedTexture)
    checkSeventhResolution(s);
}

void AnalysisContext::checkMissingMembers(const Sonority& s)
{
  // A missing fifth is normal and goes unreported.
  const int missing = s.chordType.getMissingMembers();
  if ((missing & 1) != 0)
    addError(s, MissingRoot, RemarkLevel, 0, 0);
  if ((missing & 2) != 0)
    addError(s, MissingThird, RemarkLevel, 0, 0);
  if ((missing & 8) != 0)
    addError(s, MissingSeventh, RemarkLevel, 0, 0);
}

void AnalysisContext::checkSeventhResolution(const Sonority& s)
{
  if (!s.chordType.isSeventhChord())
    return;
  juce::Array<int> sevenths;
  s.findVoicesWithToneCode(seventhTone, sevenths);
  if (sevenths.size() >= 2)
  {
    addError(s, DoubledSeventh, ErrorLevel, sevenths[0], sevenths[1]);
    return;
  }
  if (sevenths.size() != 1)
    return;
  const int c = sevenths[0];
  const menc::Note seventh = s.getNote(c);

  const Sonority* q = findNextStruck(s, c);
  if (!withinPhrase(s, q) || q->hasRestingVoice() || q->isRestInVoice(c))
    return;
  if (isDescendingStep(menc::Interval::between(seventh, q->getNote(c))))
    return;

  // The seventh may still resolve by the next change of root.
  const Sonority* f = s.findNext(NewRoot, c);
  if (!withinPhrase(s, f) || f->hasRestingVoice() || f->isRestInVoice(c))
    return;
  const menc::Interval m = menc::Interval::between(seventh, f->getNote(c));
  if (isDescendingStep(m))
    return;
  if (isRepetition(m) && isMajorOrMinorTriadKind(f->chordType) && f->chordType.isInversion(3))
    return;
  addError(s, UnresolvedSeventh, ErrorLevel, c, 0);
}

void AnalysisContext::checkLeadingTone(const Sonority& s)
{
  const menc::TheoryLineEntry* entry = getEntry(s.index);
  if (entry == nullptr)
    return;
  const menc::ChordType chord = entry->getChordType();
  const bool applied = entry->isSecondary();
  const int degree = entry->getScaleDegree();
  // 2: the leading tone is the chord's third (a dominant); 1: its root (a
  // leading-tone chord).
  int role = 0;
  if ((applied || degree == 0x52) && (chord.getKind() == menc::MajorTriad || chord.getKind() == menc::DominantSeventh))
    role = 2;
  else if ((applied || degree == 0x72) && chord.isDiminished())
    role = 1;
  else
    return;

  juce::Array<int> leadingTones;
  s.findVoicesWithToneCode(role == 2 ? thirdTone : rootTone, leadingTones);
  if (leadingTones.size() >= 2)
    addError(s, DoubledLeadingTone, isAssessed() ? ErrorLevel : RemarkLevel, leadingTones[1], leadingTones[0]);

  const Sonority* n = s.getNext();
  if (!settings.checkUnresolvedLeadingTones || !withinPhrase(s, n))
    return;
  const menc::TheoryLineEntry* nextEntry = getEntry(n->index);
  if (nextEntry == nullptr || !nextEntry->getChordType().isTriad() || s.getRootSpelling() < 0 ||
      n->getRootSpelling() < 0)
    return;
  // Only a move to the chord of resolution: root up a fourth from a
  // dominant, up a minor second from a leading-tone chord.
  const menc::Interval rootMotion = menc::Interval::betweenSpellings(s.getRootSpelling(), n->getRootSpelling());
  if (!(role == 2 && isFourthInterval(rootMotion, menc::Perfect)) && !(role == 1 && isMinorSecond(rootMotion)))
    return;
  const int top = s.getVoiceCount() - 1;
  for (int h : leadingTones)
  {
    if (h != 0 && h != top)
      continue;
    const Sonority* q = s.findNext(NewNoteInVoice, h);
    if (!withinPhrase(s, q) || q->isRestInVoice(h))
      continue;
    if (!isMinorSecond(menc::Interval::between(s.getNote(h), q->getNote(h))))
      addError(s, UnresolvedLeadingTone, isAssessed() ? ErrorLevel : WarningLevel, h, 0);
  }
}
} // namespace norv
