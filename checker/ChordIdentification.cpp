// Chord identification by beat groups. The parser already gave every
// sonority the chord its own notes form exactly; here a sonority on a beat
// and the off-beat sonorities after it are read together: when the beat
// sonority forms no chord by itself, its chord is sought among the notes that
// matter harmonically (held dissonances replaced by their resolutions, short
// dissonant notes by what follows them), and the chord found is spread
// through the group before its non-harmonic tones are classified.
#include "checker/AnalysisContext.h"
#include "checker/IntervalTests.h"

#include <algorithm>
#include <iterator>

namespace norv
{
namespace
{
using NoteInfo = Sonority::NoteInfo;

bool sounds(const NoteInfo* info)
{
  return info != nullptr && info->note.isValid() && !info->note.isRest();
}

// The sonority after the beat sonority whose stress is above 1; failing that,
// in a group of exactly two, the second when its stress is above 0.
Sonority* secondarySonority(const juce::Array<Sonority*>& group)
{
  for (int i = 1; i < group.size(); ++i)
    if (group[i]->getMetricStress() > 1)
      return group[i];
  if (group.size() == 2 && group[1]->getMetricStress() > 0)
    return group[1];
  return nullptr;
}
} // namespace

bool AnalysisContext::isConsonantWith(menc::Note a, menc::Note b)
{
  if (a.isRest() || b.isRest())
    return true;
  return isConsonantInterval(menc::Interval::between(a, b));
}

bool AnalysisContext::containsPitch(const juce::Array<NoteInfo*>& list, const NoteInfo* note)
{
  if (note == nullptr)
    return false;
  for (const NoteInfo* other : list)
    if (other == note || (other != nullptr && other->hasPitchOf(*note)))
      return true;
  return false;
}

void AnalysisContext::collectNewNotes(const Sonority& s, juce::Array<NoteInfo*>& list) const
{
  collectChangedNotes(s, list, true);
}

bool AnalysisContext::sustainsThroughGroup(const NoteInfo& note, const juce::Array<Sonority*>& group)
{
  if (!sounds(&note))
    return false;
  for (int i = 1; i < group.size(); ++i)
  {
    bool found = false;
    for (const NoteInfo* other : group[i]->notes)
      if (sounds(other) && other->hasPitchOf(note))
      {
        found = true;
        break;
      }
    if (!found)
      return false;
  }
  return true;
}

void AnalysisContext::collectBeatNotes(const juce::Array<Sonority*>& group, BeatNotes& lists) const
{
  const Sonority& s = *group.getFirst();
  collectNewNotes(s, lists.newNotes);
  for (int v = 0; v < s.getVoiceCount(); ++v)
  {
    NoteInfo* info = s.getNoteInfo(v);
    if (info == nullptr)
      continue;
    if (!containsPitch(lists.newNotes, info))
      lists.heldNotes.add(info);
    bool lasting = true;
    if (voicedTexture)
    {
      // Short when the voice moves to another pitch inside the group; the
      // search stops at the group's end (a pedal can last for the rest of
      // the score).
      for (int i = 1; i < group.size() && lasting; ++i)
        lasting = group[i]->getNoteInfo(v) == info || group[i]->getNote(v) == info->note;
    }
    else
      lasting = sustainsThroughGroup(*info, group);
    (lasting ? lists.lastingNotes : lists.shortNotes).add(info);
  }
}

Sonority* AnalysisContext::findResolution(const Sonority& s, const NoteInfo& note, bool strong)
{
  const int v = s.notes.indexOf(const_cast<NoteInfo*>(&note));
  if (v < 0)
    return nullptr;
  Sonority* r = s.findNext(NewPitchInVoice, v);
  if (r == nullptr || r->isRestInVoice(v))
    return nullptr;
  const menc::Interval toR = menc::Interval::between(note.note, r->getNote(v));
  if (toR.isStep() && toR.isDescending())
    return r;

  Sonority* p = r->findNext(OnBeat, v);
  if (p != nullptr && (strong || p->getMetricStress() < s.getMetricStress()))
  {
    if (p->isRestInVoice(v))
      return r;
    const menc::Interval toP = menc::Interval::between(note.note, p->getNote(v));
    return toP.isStep() && toP.isDescending() ? p : r;
  }
  if (!toR.isStep())
    return nullptr;
  // A step upwards resolves only a note doubling the bass.
  const NoteInfo* bass = s.getNoteInfo(0);
  if (bass == nullptr || bass == &note || bass->note.isRest())
    return nullptr;
  return isRepetition(menc::Interval::between(bass->note, note.note)) ? p : nullptr;
}

NoteInfo* AnalysisContext::findStepResolution(const NoteInfo& note, const Sonority& t, menc::Note bass)
{
  if (t.isRest())
    return nullptr;
  for (NoteInfo* other : t.notes)
    if (other != nullptr && other->voice == note.voice)
      return other;
  for (NoteInfo* other : t.notes)
  {
    if (!sounds(other))
      continue;
    const menc::Interval interval = menc::Interval::between(note.note, other->note);
    const bool second = isSecondInterval(interval, menc::Minor) || isSecondInterval(interval, menc::Major);
    return second && isConsonantWith(other->note, bass) ? other : nullptr;
  }
  return nullptr;
}

bool AnalysisContext::heldWithBass(const Sonority& s, const NoteInfo& n, const NoteInfo* bass, const BeatNotes& lists)
{
  // A dissonance that sounded before as two members of one chord (a seventh
  // over its root, held through the beat) is no suspension: nothing moved to
  // make it, and it has no resolution to stand for.
  const Sonority* p = s.getPrevious();
  if (p == nullptr || !p->hasChord() || bass == nullptr || bass != s.bassNote || !lists.heldNotes.contains(const_cast<NoteInfo*>(bass)) ||
      !lists.heldNotes.contains(const_cast<NoteInfo*>(&n)))
    return false;
  auto member = [p](const menc::Note& note) {
    for (int v = 0; v < p->getVoiceCount(); ++v)
      if (p->getToneCode(v).getKind() == menc::NonHarmonicToneCode::ChordTone && p->getNote(v) == note)
        return true;
    return false;
  };
  return member(bass->note) && member(n.note);
}

menc::ChordType AnalysisContext::collectChordTones(const Sonority& s, const Sonority* t, const NoteInfo* bass,
                                                   int bassVoice, bool replaceHeld, bool replaceNew,
                                                   const BeatNotes& lists, juce::Array<menc::Note>& normalized) const
{
  const menc::Note bassPitch = bass != nullptr ? bass->note : menc::Note::rest();
  juce::Array<NoteInfo*> candidates;
  if (bass != nullptr)
    candidates.add(const_cast<NoteInfo*>(bass));

  for (int g = 0; g < s.getVoiceCount(); ++g)
  {
    NoteInfo* n = s.getNoteInfo(g);
    if (n == nullptr)
      continue;
    if (voicedTexture ? g == bassVoice : !(sounds(n) && s.bassNote != nullptr && s.bassNote->note < n->note))
      continue;

    if (lists.newNotes.contains(n))
    {
      if (lists.lastingNotes.contains(n) || !replaceNew || isConsonantWith(n->note, bassPitch) || t == nullptr)
        candidates.add(n);
      else if (voicedTexture)
      {
        if (NoteInfo* replacement = t->getNoteInfo(g))
          candidates.add(replacement);
      }
      else if (NoteInfo* replacement = findStepResolution(*n, *t, bassPitch))
        candidates.add(replacement);
    }
    else if (!replaceHeld || isConsonantWith(n->note, bassPitch) || heldWithBass(s, *n, bass, lists))
      candidates.add(n);
    else if (voicedTexture)
    {
      const Sonority* r = findResolution(s, *n, false);
      NoteInfo* replacement = r != nullptr ? r->getNoteInfo(g) : nullptr;
      candidates.add(replacement != nullptr ? replacement : n);
    }
    else if (t != nullptr)
    {
      if (NoteInfo* replacement = findStepResolution(*n, *t, bassPitch))
        candidates.add(replacement);
    }
  }
  return identifyFromNotes(candidates, normalized);
}

bool AnalysisContext::prefersBassChord(menc::ChordType y, menc::ChordType x)
{
  if (y.isThreeNoteChord() && y.getMissingMembers() == 0)
    return !x.isThreeNoteChord() || x.getMissingMembers() != 0 || y.getInversion() < x.getInversion();
  if (y.isFourNoteChord() && y.getMissingMembers() == 0)
    return x.isFourNoteChord() && x.getMissingMembers() != 0;
  return false;
}

bool AnalysisContext::resolvesByFourth(const Sonority& s, const Sonority& t)
{
  return s.chordType.getKind() == menc::DominantSeventh && isMajorOrMinorTriadKind(t.chordType) &&
         isFourthInterval(menc::Interval::betweenSpellings(s.getRootSpelling(), t.getRootSpelling()), menc::Perfect);
}

bool AnalysisContext::resolvesByStep(const Sonority& s, const Sonority& t)
{
  return s.chordType.isDiminished() && isMajorOrMinorTriadKind(t.chordType) &&
         isSecondInterval(menc::Interval::betweenSpellings(s.getRootSpelling(), t.getRootSpelling()), menc::Minor);
}

void AnalysisContext::identifyChord(const juce::Array<Sonority*>& group, Sonority* t)
{
  Sonority& s = *group.getFirst();
  NoteInfo* b = s.bassNote;
  const int bassVoice = s.notes.indexOf(b);
  if (b == nullptr || bassVoice < 0)
    return;

  BeatNotes lists;
  collectBeatNotes(group, lists);

  juce::Array<menc::Note> groupNotes;
  menc::ChordType chord;
  if (lists.heldNotes.contains(b))
  {
    // A held bass under a new note a second away is a suspension: the chord
    // stands over the note the bass resolves to.
    bool secondAway = false;
    for (const NoteInfo* n : lists.newNotes)
      secondAway = secondAway || isSecondInterval(menc::Interval::between(b->note, n->note));
    const Sonority* r = secondAway ? findResolution(s, *b, false) : nullptr;
    const NoteInfo* resolved = r != nullptr ? r->getNoteInfo(bassVoice) : nullptr;
    if (resolved != nullptr)
      chord = collectChordTones(s, t, resolved, bassVoice, false, false, lists, groupNotes);
    else
      chord = collectChordTones(s, t, b, bassVoice, true, true, lists, groupNotes);
  }
  else if (lists.lastingNotes.contains(b))
    chord = collectChordTones(s, t, b, bassVoice, true, true, lists, groupNotes);
  else
  {
    // A new bass that does not last: weigh the chord over it against the one
    // over the secondary sonority's bass.
    juce::Array<menc::Note> yNotes, xNotes;
    const menc::ChordType y = collectChordTones(s, t, b, bassVoice, true, true, lists, yNotes);
    menc::ChordType x;
    if (t != nullptr)
      if (const NoteInfo* secondaryBass = t->getNoteInfo(bassVoice))
        x = collectChordTones(s, t, secondaryBass, bassVoice, false, false, lists, xNotes);
    const bool takeY = x.isEmpty() || (!y.isEmpty() && prefersBassChord(y, x));
    chord = takeY ? y : x;
    groupNotes.swapWith(takeY ? yNotes : xNotes);
  }

  if (chord.isEmpty())
    if (const ChordTableEntry* entry = findChordTableEntryByIntervals(incompleteChordTable, groupNotes))
      chord = entry->chordType;

  if (chord.isEmpty() && t != nullptr)
  {
    groupNotes.clearQuick();
    juce::Array<NoteInfo*> notes(lists.lastingNotes);
    collectChangedNotes(*t, notes, true);
    chord = identifyFromNotes(notes, groupNotes);
  }

  if (chord.isDefined())
    s.assignChord(getChordTable(), groupNotes, chord);
  else
    continueHeldChord(s, lists);
}

void AnalysisContext::continueHeldChord(Sonority& s, const BeatNotes& lists)
{
  // Only an upper voice moves over a chord held from before (a half-note
  // chord under a quarter-note melody), or the bass steps to another member
  // of that chord at the same time: the chord goes on, and the new notes are
  // classified against it instead of making the beat an unidentified chord.
  // Two notes besides the bass must be held, each a member of the chord
  // before; a held bass counts as one of them.
  const Sonority* p = s.getPrevious();
  if (p == nullptr || !p->hasChord() || s.bassNote == nullptr || s.bassNote->note.isRest())
    return;
  const bool bassHeld = lists.heldNotes.contains(s.bassNote);
  const int bassSpelling = s.bassNote->note.getSpelling();
  if (!bassHeld && std::find(std::begin(p->memberSpellings), std::end(p->memberSpellings), bassSpelling) ==
                       std::end(p->memberSpellings))
    return;

  int held = 0;
  // The bass and the held notes must sound two different members of that
  // chord: held Cs over a C bass say nothing of F major, and reading them as
  // IV hid a tonic chord that lacks its third.
  juce::Array<int> spellings;
  spellings.addIfNotAlreadyThere(bassSpelling);
  for (const NoteInfo* h : lists.heldNotes)
  {
    if (h == nullptr || h->note.isRest())
      continue;
    bool member = false;
    for (int v = 0; v < p->getVoiceCount() && !member; ++v)
      member = p->getToneCode(v).getKind() == menc::NonHarmonicToneCode::ChordTone && p->getNote(v) == h->note;
    if (!member)
      return;
    ++held;
    spellings.addIfNotAlreadyThere(h->note.getSpelling());
  }
  if (spellings.size() < 2)
    return;
  if (bassHeld)
  {
    if (held >= 2)
      s.copyChordFrom(*p);
    return;
  }
  if (held < 2)
    return;
  // A note struck with the new bass that sounds well over it but is no
  // member of the chord before belongs to a new chord (G D under a C held
  // from the tonic is a dominant with a suspension, not I64 with D as a
  // neighbour).
  for (const NoteInfo* n : lists.newNotes)
    if (n != nullptr && n != s.bassNote && !n->note.isRest() && isConsonantWith(s.bassNote->note, n->note) &&
        std::find(std::begin(p->memberSpellings), std::end(p->memberSpellings), n->note.getSpelling()) ==
            std::end(p->memberSpellings))
      return;

  // The chord before over the new bass: the same chord, in the position the
  // bass gives it.
  juce::Array<menc::Note> notes, normalized;
  notes.add(s.bassNote->note);
  // The members above the new bass, whatever octave they sounded in.
  const int bassOctave = s.bassNote->note.getOctave();
  for (int v = 0; v < p->getVoiceCount(); ++v)
    if (p->getToneCode(v).getKind() == menc::NonHarmonicToneCode::ChordTone)
      notes.add(menc::Note(p->getNote(v).getSpelling(), bassOctave + 1));
  normalizeCloseChord(notes, normalized);
  const ChordTableEntry* entry = findChordTableEntryByIntervals(getChordTable(), normalized);
  if (entry != nullptr && entry->chordType.getKind() == p->chordType.getKind())
    s.assignChord(getChordTable(), normalized, entry->chordType);
}

void AnalysisContext::identifyChords()
{
  Sonority* s = sonorities[0];
  // The sonorities before the first beat keep their own chords.
  if (s != nullptr && !s->isOnBeat())
    s = s->findNext(OnBeat, 0);

  juce::Array<Sonority*> group;
  while (s != nullptr)
  {
    if (s->isRest())
    {
      s = s->findNext(OnBeat, 0);
      continue;
    }

    group.clearQuick();
    for (Sonority* p = s; p != nullptr && (p == s || !p->isOnBeat()); p = p->getNext())
      group.add(p);
    Sonority* t = secondarySonority(group);

    if (!s->hasChord())
      identifyChord(group, t);

    if (s->hasChord() && t != nullptr)
    {
      const menc::ChordType& tChord = t->chordType;
      const bool tMajorOrMinor = tChord.getTriadQuality() == 3 || tChord.getTriadQuality() == 2 ||
                                 tChord.getKind() == menc::DominantSeventh;
      if (settings.consolidateStrongAugmented && s->chordType.isAugmented() && tMajorOrMinor)
        s->copyChordFrom(*t);
      else
      {
        // The secondary sonority keeps a chord of its own that drives the
        // harmony on or that the beat chord resolves to.
        const int kind = tChord.getKind();
        const bool keepsOwn = kind == menc::DominantSeventh || kind == menc::DiminishedTriad ||
                              kind == menc::FullyDiminishedSeventh || isAugmentedSixthFamily(tChord) ||
                              resolvesByFourth(*s, *t) || resolvesByStep(*s, *t);
        if (!keepsOwn)
          t->copyChordFrom(*s);
      }
    }

    const Sonority* source = nullptr;
    for (Sonority* p : group)
    {
      if ((p == s || p == t) && p->hasChord())
        source = p;
      else if (source != nullptr)
        p->copyChordFrom(*source);
    }

    if (s->hasChord() && settings.classifyNonHarmonicTones)
      for (Sonority* p : group)
        classifyNonHarmonicTones(*p);

    s = group.getLast()->getNext();
  }
}
} // namespace norv
