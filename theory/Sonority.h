#pragma once
// One vertical slice of a score (norv::Sonority), the notes sounding in it
// (norv::Sonority::NoteInfo) and the link between two neighbouring slices
// (norv::SonorityLink). Every analysis works on a chain of sonorities that the
// sonority parser builds from the graph walk; the engine then writes chord
// types, member spellings, tone codes and root motions into them.
//
// Voices are numbered from the bass (voice 0). A note held over from one
// sonority into the next is the same NoteInfo object in both; it belongs to
// the last sonority that holds it. The number of voices can differ between
// sonorities (a voice that occurs twice in an instant, a voice missing from
// the walk's voice list), so every access by voice index is checked: a voice
// a sonority does not have reads as a rest.
#include "primitives/Rational.h"
#include "theory/ChordTables.h"
#include "tonal/ChordType.h"
#include "tonal/Interval.h"
#include "tonal/NonHarmonicToneCode.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace graph
{
class Island;
class NoteNode;
} // namespace graph

namespace norv
{
class Sonority;

class SonorityLink
{
public:
  Sonority* later;
  Sonority* earlier;
  // The root motion from the earlier to the later sonority, written by the
  // analysis passes.
  menc::Interval rootMotion{0};

  SonorityLink(Sonority* later, Sonority* earlier) : later(later), earlier(earlier) {}
  SonorityLink(const SonorityLink&) = delete;
  SonorityLink& operator=(const SonorityLink&) = delete;
};

// Search modes of Sonority::findNeighbour.
enum SearchMode
{
  LowerStress = 2,
  HigherStress = 3,
  NotLowerStress = 4,
  NotHigherStress = 5,
  NewNoteInVoice = 6,
  NewPitchInVoice = 7,
  OnBeat = 8,
  StressEquals = 9,
  NewRoot = 10,
  NotRest = 11
};

class Sonority
{
public:
  class NoteInfo
  {
  public:
    menc::Note note;
    menc::NonHarmonicToneCode toneCode;
    prim::Rational<long> start;
    prim::Rational<long> duration;
    int voice;
    graph::NoteNode* node;

    NoteInfo(menc::Note note, const prim::Rational<long>& start, const prim::Rational<long>& duration, int voice,
             graph::NoteNode* node)
        : note(note), start(start), duration(duration), voice(voice), node(node)
    {
    }

    prim::Rational<long> getEnd() const { return start + duration; }
    menc::Note getNote() const { return note; }
    // Accidental, letter and octave equal.
    bool hasPitchOf(const NoteInfo& other) const { return note == other.note; }
    // This note is the earlier note written on by a tie: the same pitch,
    // held. The walk gives a tied note a record of its own, so that a
    // suspension tied over is seen struck again; checks that ask where a
    // voice strikes its next note take it as held.
    bool continuesTie(const NoteInfo* earlier) const;
  };

  int index;
  prim::Rational<long> time;
  int metricStress = 0;
  menc::ChordType chordType;
  bool rest = false;
  juce::Array<NoteInfo*> notes;
  int voiceCount;
  NoteInfo* bassNote = nullptr;
  NoteInfo* topNote = nullptr;
  // Spellings of root, third, fifth and seventh; -1 for none.
  int memberSpellings[4] = {-1, -1, -1, -1};
  juce::Array<menc::NonHarmonicToneCode> toneCodes;
  SonorityLink* nextLink = nullptr;
  SonorityLink* previousLink = nullptr;
  // 2: repeats the previous chord exactly; 1: same root and kind otherwise.
  int redundancy = 0;
  bool phraseEnd;
  // The key of a key signature at or before this sonority's instant, on the
  // first sonority after it only; 0 elsewhere.
  int key = 0;
  graph::Island* island;

  // Takes the note list as is; bass and top are its lowest and highest
  // sounding notes.
  Sonority(int index, const prim::Rational<long>& time, const juce::Array<NoteInfo*>& notes, bool phraseEnd,
           graph::Island* island);
  // Deletes the NoteInfos that the next sonority does not also hold and both
  // links.
  ~Sonority();
  Sonority(const Sonority&) = delete;
  Sonority& operator=(const Sonority&) = delete;

  Sonority* getNext() const { return nextLink ? nextLink->later : nullptr; }
  Sonority* getPrevious() const { return previousLink ? previousLink->earlier : nullptr; }
  // Joins this sonority after the earlier one with a new link.
  void linkAfter(Sonority& earlier);

  int getMetricStress() const { return metricStress; }
  bool isOnBeat() const { return metricStress > 2; }
  bool hasChord() const { return chordType.getKind() != 0; }
  bool isRest() const { return rest; }
  int getRootSpelling() const { return memberSpellings[0]; }
  // 0 for a rest sonority; otherwise the notes that are not rests.
  int countSoundingNotes() const;
  // The highest sounding note; null when every voice rests.
  NoteInfo* getTopNote() const { return topNote; }
  int getThirdSpelling() const { return memberSpellings[1]; }
  int getRedundancy() const { return redundancy; }
  void setRedundancy(int mark) { redundancy = mark; }
  graph::Island* getIsland() const { return island; }
  // The root motion stored in the next link; Interval(15) without one.
  menc::Interval getRootMotion() const { return nextLink ? nextLink->rootMotion : menc::Interval(15); }
  // The next sonority with a chord whose root differs from this one's.
  Sonority* findNextRootChange() const;

  int getVoiceCount() const { return notes.size(); }
  // Null for a voice the sonority does not have.
  NoteInfo* getNoteInfo(int voice) const { return notes[voice]; }
  // The rest note for a voice the sonority does not have.
  menc::Note getNote(int voice) const;
  bool isRestInVoice(int voice) const;
  // Not classified for a voice the sonority does not have.
  menc::NonHarmonicToneCode getToneCode(int voice) const;
  // Replaces the code of the voice, or appends it when the voice lies at or
  // beyond the end; a negative voice is ignored.
  void setToneCode(int voice, menc::NonHarmonicToneCode code);
  void resetToneCodes();

  // Appends the note of every voice, rests included, in voice order.
  void getNotes(juce::Array<menc::Note>& result) const;
  bool hasRestingVoice() const;
  // The voice that holds the note record; -1 when none does.
  int getVoiceOf(const NoteInfo* note) const;

  // Appends, for every voice of this sonority, the melodic interval from its
  // note here to its note in the later sonority (ascending when the later
  // note is at or above). A voice that rests in either sonority, or that the
  // later one lacks, gets the placeholder Interval(15), which no interval
  // test matches and which is not the unset interval.
  void getMelodicIntervals(const Sonority& later, juce::Array<menc::Interval>& result) const;
  static bool isMelodicPlaceholder(const menc::Interval& interval)
  {
    return interval.getWord() == menc::Interval(15).getWord();
  }
  // A motion the checks can judge: set, and not the placeholder of a voice
  // that rests or is missing.
  static bool isMeasuredMotion(const menc::Interval& interval)
  {
    return !interval.isUnset() && !isMelodicPlaceholder(interval);
  }
  // Appends, in voice order, the voices whose tone code matches: 0 an unset
  // code, 1 any chord tone, 12 any non-harmonic tone, any other value the
  // code whose low eight bits equal it.
  void findVoicesWithToneCode(int code, juce::Array<int>& result) const;
  // The first voice whose code's low eight bits equal the code; -1 for none.
  int findVoiceWithToneCode(int code) const;
  // The voice's tone code is set and some other voice has the same code.
  bool isToneDoubled(int voice) const;
  // The interval from the voice's note here to its note in the next (or
  // previous) sonority in which the voice has another note record; the
  // interval of code 0 when there is none or either note is a rest.
  menc::Interval intervalToNeighbour(int voice, bool next) const;

  // The nearest sonority after (forwards) or before this one that passes the
  // mode's test against this one; null at the end of the chain or for an
  // unknown mode. voice is the voice index the voice modes look at, or the
  // stress mode 9 compares with.
  Sonority* findNeighbour(bool forwards, int mode, int voice) const;
  Sonority* findNext(int mode, int voice) const { return findNeighbour(true, mode, voice); }
  Sonority* findPrevious(int mode, int voice) const { return findNeighbour(false, mode, voice); }

  // Gives the sonority a chord: the given type, or (when it is empty) the
  // type the normalised notes form in the table; with none found the chord
  // stays empty. Sets the member spellings from the root and marks the chord
  // tones; every tone code is reset first.
  void assignChord(const ChordTable& table, const juce::Array<menc::Note>& normalized, menc::ChordType chordType);
  // Takes the chord type and member spellings of another sonority and marks
  // the chord tones again.
  void copyChordFrom(const Sonority& source);
  // Gives each voice whose note spells a chord member the member's code.
  void markChordTones();

private:
  bool passes(const Sonority& candidate, int mode, int voice) const;
};

// The notes reduced to close position above the bass: the lowest sounding
// note, then one note of every other spelling within the octave above it,
// ascending. Rests and notes without a valid pitch are left out.
void normalizeCloseChord(const juce::Array<menc::Note>& notes, juce::Array<menc::Note>& result);

// Owns a chain of sonorities in score order and destroys them from the first
// to the last, so that a held note is freed once, by the last sonority that
// holds it.
class SonorityList
{
public:
  SonorityList() = default;
  SonorityList(const SonorityList&) = delete;
  SonorityList& operator=(const SonorityList&) = delete;
  ~SonorityList() { clear(); }

  void clear();
  Sonority* add(Sonority* sonority)
  {
    items.add(sonority);
    return sonority;
  }
  int size() const { return items.size(); }
  bool isEmpty() const { return items.isEmpty(); }
  // Null outside the list.
  Sonority* operator[](int index) const { return items[index]; }
  Sonority* getLast() const { return items.getLast(); }
  Sonority* const* begin() const { return items.begin(); }
  Sonority* const* end() const { return items.end(); }

private:
  juce::Array<Sonority*> items;
};
} // namespace norv
