/*
 * Manages a chain of score slices, searches it in both directions and gives each slice a chord.
 * Two neighbours share one link, freed by whichever is destroyed first, and may share note
 * records, so destruction has to run from the front. A chord starts from a note list with its bass
 * first, as normalizeCloseChord builds it; the table and the inversion give the root, the root
 * gives the member spellings, and the voices are marked against those. Reads by voice index rely
 * on juce::Array returning a default value when out of range.
 */
#include "theory/Sonority.h"

#include "graph/MusicNode.h"
#include "tonal/NoteOrder.h"

#include <algorithm>

namespace norv
{
namespace
{
bool sounds(const menc::Note& note)
{
  return note.isValid() && !note.isRest();
}
} // namespace

bool Sonority::NoteInfo::continuesTie(const NoteInfo* earlier) const
{
  // A record shared by both sonorities is one held note, not a tie, so identity is ruled out.
  // sounds() keeps two equal rests from passing, and the node test demands a tie from exactly the
  // earlier note.
  return earlier != nullptr && earlier != this && node != nullptr && earlier->node != nullptr &&
         sounds(note) && note == earlier->note && node->getTiedFromNote() == earlier->node;
}

Sonority::Sonority(int index, const prim::Rational<long>& time, const juce::Array<NoteInfo*>& noteList,
                   bool phraseEnd, graph::Island* island)
    : index(index), time(time), notes(noteList), voiceCount(noteList.size()), phraseEnd(phraseEnd), island(island)
{
  for (int i = 0; i < notes.size(); ++i)
    toneCodes.add(menc::NonHarmonicToneCode());
  for (NoteInfo* info : notes)
  {
    if (info == nullptr || !sounds(info->note))
      continue;
    // The strict comparisons keep the first of equal pitches, so for a unison the lower voice
    // index wins. Bass and top stay null when nothing sounds.
    if (bassNote == nullptr || info->note < bassNote->note)
      bassNote = info;
    if (topNote == nullptr || info->note > topNote->note)
      topNote = info;
  }
}

Sonority::~Sonority()
{
  const Sonority* next = getNext();
  for (NoteInfo* info : notes)
    if (next == nullptr || !next->notes.contains(info))
    {
      // A note listed twice in one sonority is freed once.
      for (NoteInfo*& other : notes)
        if (other == info && &other != &info)
          other = nullptr;
      // info is a copy of the slot, so it keeps the address after the matching slots are nulled;
      // later passes meet null, where delete does nothing.
      delete info;
    }
  if (nextLink != nullptr)
  {
    // The neighbour must drop its pointer to the shared link first, or its own destructor would
    // use and free the link again.
    if (nextLink->later != nullptr)
      nextLink->later->previousLink = nullptr;
    delete nextLink;
  }
  if (previousLink != nullptr)
  {
    if (previousLink->earlier != nullptr)
      previousLink->earlier->nextLink = nullptr;
    delete previousLink;
  }
}

// Both facing ends must be unlinked beforehand, since their old pointers are overwritten without
// being deleted.
void Sonority::linkAfter(Sonority& earlier)
{
  auto* link = new SonorityLink(this, &earlier);
  earlier.nextLink = link;
  previousLink = link;
}

menc::Note Sonority::getNote(int voice) const
{
  const NoteInfo* info = notes[voice];
  return info != nullptr ? info->note : menc::Note::rest();
}

bool Sonority::isRestInVoice(int voice) const
{
  return getNote(voice).isRest();
}

menc::NonHarmonicToneCode Sonority::getToneCode(int voice) const
{
  return toneCodes[voice];
}

void Sonority::setToneCode(int voice, menc::NonHarmonicToneCode code)
{
  if (voice < 0)
    return;
  // With three codes stored, voice 7 lands at index 3, so codes match voices only when appended in
  // order.
  if (voice < toneCodes.size())
    toneCodes.set(voice, code);
  else
    toneCodes.add(code);
}

void Sonority::resetToneCodes()
{
  for (auto& code : toneCodes)
    code = menc::NonHarmonicToneCode();
}

void Sonority::getNotes(juce::Array<menc::Note>& result) const
{
  for (int voice = 0; voice < notes.size(); ++voice)
    result.add(getNote(voice));
}

bool Sonority::hasRestingVoice() const
{
  for (int voice = 0; voice < notes.size(); ++voice)
    if (isRestInVoice(voice))
      return true;
  return false;
}

int Sonority::countSoundingNotes() const
{
  if (rest)
    return 0;
  int count = 0;
  for (const NoteInfo* info : notes)
    if (info != nullptr && sounds(info->note))
      ++count;
  return count;
}

bool Sonority::passes(const Sonority& p, int mode, int voice) const
{
  switch (mode)
  {
  case LowerStress:
    return p.metricStress < metricStress;
  case HigherStress:
    return p.metricStress > metricStress;
  case NotLowerStress:
    return p.metricStress >= metricStress;
  case NotHigherStress:
    return p.metricStress <= metricStress;
  case NewNoteInVoice:
    return p.getNoteInfo(voice) != getNoteInfo(voice);
  case NewPitchInVoice:
    return p.getNoteInfo(voice) != getNoteInfo(voice) && p.getNote(voice) != getNote(voice);
  case OnBeat:
    return p.isOnBeat();
  case StressEquals:
    return p.metricStress == voice;
  case NewRoot:
    return p.getRootSpelling() != -1 && p.getRootSpelling() != getRootSpelling();
  case NotRest:
    return !p.rest;
  default:
    return false;
  }
}

Sonority* Sonority::findNeighbour(bool forwards, int mode, int voice) const
{
  if (mode < LowerStress || mode > NotRest)
    return nullptr;
  for (Sonority* p = forwards ? getNext() : getPrevious(); p != nullptr; p = forwards ? p->getNext() : p->getPrevious())
    if (passes(*p, mode, voice))
      return p;
  return nullptr;
}

Sonority* Sonority::findNextRootChange() const
{
  // Unlike NewRoot, this tests the chord kind, so a chord whose root spelling is -1 also ends the
  // search when this sonority has a root.
  for (Sonority* p = getNext(); p != nullptr; p = p->getNext())
    if (p->hasChord() && p->getRootSpelling() != getRootSpelling())
      return p;
  return nullptr;
}

void Sonority::markChordTones()
{
  juce::Array<menc::Note> voiceNotes;
  getNotes(voiceNotes);
  menc::markChordTones(voiceNotes, memberSpellings, toneCodes);
}

void Sonority::assignChord(const ChordTable& table, const juce::Array<menc::Note>& normalized,
                           menc::ChordType chordType)
{
  // Clearing precedes the early returns, so a failed lookup keeps nothing of the previous chord. A
  // kind without a root position entry keeps its type, with all spellings at -1.
  resetToneCodes();
  std::fill(std::begin(memberSpellings), std::end(memberSpellings), -1);
  this->chordType = menc::ChordType();

  if (chordType.getKind() == 0)
  {
    const ChordTableEntry* found = findChordTableEntryByIntervals(table, normalized);
    if (found == nullptr)
      return;
    chordType = found->chordType;
  }
  this->chordType = chordType;

  const ChordTableEntry* rootPosition = findChordTableEntry(table, menc::ChordType(chordType.getKind(), 1, 0));
  if (rootPosition == nullptr || normalized.isEmpty())
    return;

  // The root among the normalised notes: the member that the inversion puts
  // a sixth, fourth or second above the bass.
  const menc::Note bass = normalized.getFirst();
  menc::Note root = bass;
  const int inversion = chordType.getInversion();
  if (inversion >= 2 && inversion <= 4)
  {
    // For E G C in inversion 2, the sixth above E is C, so C becomes the root. If no note matches,
    // the bass stays the root.
    const int number = inversion == 2 ? 6 : inversion == 3 ? 4 : 2;
    for (int i = 1; i < normalized.size(); ++i)
      if (menc::Interval::between(bass, normalized.getReference(i)).getNumber() == number)
      {
        root = normalized.getReference(i);
        break;
      }
  }

  juce::Array<menc::Note> members;
  spellChordTableEntry(*rootPosition, root, members);
  for (int member = 0; member < 4 && member < members.size(); ++member)
    memberSpellings[member] = members.getReference(member).getSpelling();
  if (rootPosition->chordType.isTriad())
    memberSpellings[3] = -1;
  markChordTones();
}

void Sonority::copyChordFrom(const Sonority& source)
{
  chordType = source.chordType;
  std::copy(std::begin(source.memberSpellings), std::end(source.memberSpellings), std::begin(memberSpellings));
  resetToneCodes();
  markChordTones();
}

// Appends to result and leaves entries already there alone. The two arrays must be distinct,
// because lowest points into notes while result grows.
void normalizeCloseChord(const juce::Array<menc::Note>& notes, juce::Array<menc::Note>& result)
{
  const int first = result.size();
  const menc::Note* lowest = nullptr;
  for (const menc::Note& note : notes)
  {
    if (!sounds(note))
      continue;
    if (lowest == nullptr || note < *lowest)
      lowest = &note;
    bool found = false;
    for (int i = first; i < result.size(); ++i)
      if (result.getReference(i).getSpelling() == note.getSpelling())
      {
        if (note < result.getReference(i))
          result.set(i, note);
        found = true;
        break;
      }
    if (!found)
      result.add(note);
  }
  if (lowest == nullptr)
    return;

  // Each other note in the lowest octave that lies above the bass.
  const int bassOctave = lowest->getOctave();
  const int bassWithinOctave = lowest->getPitchKey() & 127;
  for (int i = first; i < result.size(); ++i)
  {
    menc::Note& note = result.getReference(i);
    if (note == *lowest)
      continue;
    const int withinOctave = note.getPitchKey() & 127;
    // With octaves counted from C, a bass E3 brings G5 down to G3, while C5 becomes C4 because C3
    // would lie below the bass.
    note.setOctave(std::min(withinOctave > bassWithinOctave ? bassOctave : bassOctave + 1, 14));
  }
  std::sort(result.begin() + first, result.end(), [](const menc::Note& a, const menc::Note& b) {
    return NoteArray::compareElements(a, b) < 0;
  });
}

void SonorityList::clear()
{
  for (Sonority* sonority : items)
    delete sonority;
  // Without this the array would keep dangling pointers, and the list's destructor would delete
  // them again.
  items.clear();
}
} // namespace norv
