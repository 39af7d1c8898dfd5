// Rest spacing and the conversions of chords, sonorities and voices into
// rests and back.
#include "assessment/RestSpacing.h"

#include "assessment/NotationFlow.h"
#include "assessment/ScoreWalks.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Sorting first lets one pass merge, because a new position can only touch the last interval. With
// spacing 2, positions 0 and 4 give [-2, 2] and then 4 - 2 = 2, which meets the end, so the result
// is [-2, 6]; 0 and 5 stay apart as [-2, 2] and [3, 7].
PositionIntervals toIntervals(std::vector<int> positions, int spacing)
{
  std::sort(positions.begin(), positions.end());
  PositionIntervals intervals;
  for (int p : positions)
  {
    if (!intervals.isEmpty() && intervals.getReference(intervals.size() - 1).second >= p - spacing)
      intervals.getReference(intervals.size() - 1).second = p + spacing;
    else
      intervals.add({p - spacing, p + spacing});
  }
  return intervals;
}

// Not the plain opposite of isRest below: an invalid note is not counted as sounding either, so it
// never blocks a position.
bool sounds(const graph::NoteNode* note)
{
  return note->raw.isValid() && !note->raw.isRest();
}

// Drops the fraction towards zero and clamps to the int32 range before the cast, which would be
// undefined for a value outside it. The comparisons are negated so that a NaN fails the first one
// and gives the minimum.
prim::int32 offsetOf(double position)
{
  const double cut = std::trunc(position);
  if (!(cut > double(std::numeric_limits<prim::int32>::min())))
    return std::numeric_limits<prim::int32>::min();
  if (!(cut < double(std::numeric_limits<prim::int32>::max())))
    return std::numeric_limits<prim::int32>::max();
  return prim::int32(cut);
}

// The voice's place in the staff's voice list, -1 when it is missing.
prim::int64 voiceIndex(const juce::Array<int>& voices, prim::int64 voice)
{
  for (int i = 0; i < voices.size(); ++i)
    if (voices[i] == voice)
      return i;
  return -1;
}

// The staff whose voice list holds the voice, -1 when none does.
int homeStaff(const NotationFlow& flow, prim::int64 voice)
{
  // Without a graph there are no voice lists, which callers see as a voice that no staff holds. If
  // several staves list the voice, the lowest staff index wins.
  if (flow.graph == nullptr)
    return -1;
  const juce::Array<juce::Array<int>>& staves = flow.graph->orderedVoicesPerStaff;
  for (int staff = 0; staff < staves.size(); ++staff)
    if (voiceIndex(staves.getReference(staff), voice) >= 0)
      return staff;
  return -1;
}
} // namespace

// Both ends of an interval count as occupied, so a rest has to go past the spacing distance, not
// just reach it. An empty list leaves every position free.
bool isFreePosition(const PositionIntervals& intervals, double position)
{
  for (const auto& interval : intervals)
    if (interval.first <= position && position <= interval.second)
      return false;
  return true;
}

// Since rests are left out, placing one chord's rests never changes the intervals found for
// another chord, and the order in which chords are handled does not affect the outcome.
void collectOccupiedIntervals(graph::ChordToken* chord, const juce::Array<graph::ChordToken*>& chords, int spacing,
                              PositionIntervals& mine, PositionIntervals& others)
{
  std::vector<int> own, other;
  for (graph::ChordToken* c : chords)
    if (c != chord)
      for (graph::NoteNode* note : ScoreWalk::notesOf(c))
        if (sounds(note))
          other.push_back(note->raw.getStaffPosition());
  for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
    if (sounds(note))
      own.push_back(note->raw.getStaffPosition());
  mine = toIntervals(own, spacing);
  others = toIntervals(other, spacing);
}

void placeChordRests(NotationFlow&, graph::ChordToken* chord, const juce::Array<graph::ChordToken*>& chords,
                     int side, int low, int high, int spacing)
{
  if (chord == nullptr)
    return;
  const prim::Rational<long> half(1, 2), whole(1);
  // This one value is both the distance kept from notes and the stride of the search: 2 for a half
  // or longer, the caller's spacing for shorter durations.
  double s = chord->duration >= half ? 2 : spacing;
  PositionIntervals mine, others;
  collectOccupiedIntervals(chord, chords, int(s), mine, others);
  const double mid = low + (double(high) - double(low)) / 2;
  const double othersLow = others.isEmpty() ? 0 : others.getFirst().first;
  const double othersHigh = others.isEmpty() ? 0 : others.getLast().second;
  // When the others' notes all lie beyond the band's middle, the middle is already on the wanted
  // side of them, so the rest stays there instead of being drawn towards those notes.
  if (side < 0 && othersLow > mid)
    side = 0;
  if (side > 0 && mid > othersHigh)
    side = 0;
  double o = side < 0 ? othersLow : side > 0 ? othersHigh : mid;
  if (chord->duration >= whole)
    o -= 1;

  double k = 1;
  for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
  {
    if (!note->raw.isRest())
      continue;
    if (side < 0)
    {
      // Only the chord's own notes are tested on the way down: the start is at or below the lower
      // end of the others' lowest interval, and each step leads further away from them.
      while (!isFreePosition(mine, o))
        o -= s;
      note->restPosition = offsetOf(o);
      o -= s;
    }
    else if (side > 0)
    {
      while (!isFreePosition(mine, o))
        o += s;
      note->restPosition = offsetOf(o);
      o += s;
    }
    else
    {
      // Outwards from the start, alternately below and above.
      while (!isFreePosition(others, o) || !isFreePosition(mine, o))
      {
        // The stride changes sign and grows each time, so the tries fan out around the start: from
        // 4 with s = 3 they are 1, 7, -2, 10. After a rest is placed the same step is taken, so
        // the chord's next rest continues the sequence instead of landing on the same spot.
        s = -s;
        o += s * k;
        k += 1;
      }
      s = -s;
      note->restPosition = offsetOf(o);
      o += s * k;
      k += 1;
    }
  }
}

void spaceRestsAmongNotes(NotationFlow& flow, graph::Node* node)
{
  graph::Node* island = node;
  if (auto* chord = dynamic_cast<graph::ChordToken*>(node))
    island = ScoreWalk::islandOf(chord);
  // A null node, or a chord without an island, also ends here, because the cast of a null pointer
  // gives null.
  if (dynamic_cast<graph::Island*>(island) == nullptr)
  {
    prim::console << "ERROR: invalid node passed into spaceRestsAmongNotes.\n";
    return;
  }
  juce::Array<graph::ChordToken*> chords;
  for (graph::ChordToken* chord : ScoreWalk::chordsOf(island))
    flow.insertSortedByVoice(chords, chord);
  if (chords.isEmpty())
    return;

  const int staff = chords.getFirst()->staffIndexID;
  juce::Array<int> voices;
  if (flow.graph != nullptr && staff >= 0 && staff < flow.graph->orderedVoicesPerStaff.size())
    voices = flow.graph->orderedVoicesPerStaff.getReference(staff);
  const prim::int64 n = voices.size();
  // The voices' bands are stacked upwards and roughly centred on position 0. Two voices get 8
  // positions each, [-8, 0] and [0, 8]; three get 5 each, starting at -(15) / 2 = -7, so [-7, -2],
  // [-2, 3] and [3, 8].
  const prim::int64 step = n > 2 ? 5 : 8;
  const prim::int64 start = -(n * step) / 2;
  for (graph::ChordToken* chord : chords)
  {
    prim::int64 v = voiceIndex(voices, chord->cachedVoiceID);
    int side = 0;
    if (v < 0)
    {
      // A voice that crosses to this staff for a few notes is listed by its
      // own staff: its rests stand beyond this staff's voices, on the side
      // its staff lies.
      const int home = homeStaff(flow, chord->cachedVoiceID);
      // A voice found on no staff is reported but still placed: v stays -1 and side 0, which puts
      // its rests around the middle of the band below the first voice. A voice from a later staff
      // keeps v = -1 too, but with side -1 if other chords are present.
      if (home < 0)
        prim::console << "ERROR: Voice number incorrectly cached in the graph.\n";
      else if (home < staff)
        v = n;
      if (home >= 0 && chords.size() > 1)
        side = home < staff ? 1 : -1;
    }
    else if (chords.size() > 1)
      side = v == 0 ? -1 : v == n - 1 ? 1 : 0;
    // A damaged voice list of millions of voices still gives bands an int holds.
    const prim::int64 low = juce::jlimit<prim::int64>(-1000000, 1000000, start + v * step);
    placeChordRests(flow, chord, chords, side, int(low), int(low + step), 3);
  }
}

// -- Conversion.

namespace
{
// Respacing covers the whole island, not just this chord, because the other chords' rests are
// placed around the notes that change here. Note locks are not consulted; a caller that respects
// them has to check first.
void setChordRests(NotationFlow& flow, graph::ChordToken* chord, bool rests, bool respace)
{
  if (chord == nullptr)
    return;
  for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
  {
    if (rests)
      note->raw.setFlag();
    else
      note->raw.clearFlag();
  }
  if (respace)
    spaceRestsAmongNotes(flow, chord);
}

void setVoiceRests(NotationFlow& flow, graph::ChordToken* chord, bool rests, bool respace)
{
  const juce::Array<graph::ChordToken*> voice = ScoreWalk::voiceOf(chord);
  for (int i = voice.size(); --i >= 0;)
    setChordRests(flow, voice[i], rests, respace);
}

// Null counts as not a rest, so the chord and voice toggles below pass it on to the to-rests
// calls, which ignore it.
bool isRest(const graph::NoteNode* note)
{
  return note != nullptr && note->raw.isRest();
}
} // namespace

void NotationFlow::chordToRests(graph::ChordToken* chord, bool respace)
{
  setChordRests(*this, chord, true, respace);
}

void NotationFlow::chordToNotes(graph::ChordToken* chord, bool respace)
{
  setChordRests(*this, chord, false, respace);
}

void NotationFlow::noteChordToRests(graph::NoteNode* note, bool respace)
{
  if (note != nullptr)
    chordToRests(note->getChordToken(), respace);
}

void NotationFlow::noteChordToNotes(graph::NoteNode* note, bool respace)
{
  if (note != nullptr)
    chordToNotes(note->getChordToken(), respace);
}

void NotationFlow::toggleChordRests(graph::NoteNode* note, bool respace)
{
  if (isRest(note))
    noteChordToNotes(note, respace);
  else
    noteChordToRests(note, respace);
}

void NotationFlow::toggleSonorityRests(graph::NoteNode* note, bool respace)
{
  if (note == nullptr)
    return;
  // The direction is read once, before the loop, since the loop converts this very note and a
  // later reading would give the opposite answer.
  const bool rests = !isRest(note);
  for (graph::Island* island : ScoreWalk::instantOf(ScoreWalk::islandOf(note)))
  {
    const juce::Array<graph::ChordToken*> chords = ScoreWalk::chordsOf(island);
    for (graph::ChordToken* chord : chords)
      setChordRests(*this, chord, rests, false);
    // Spacing waits until all chords of the island are converted; done per chord, it would work
    // around notes that are about to become rests.
    if (respace && !chords.isEmpty())
      spaceRestsAmongNotes(*this, island);
  }
}

void NotationFlow::voiceToRests(graph::ChordToken* chord, bool respace)
{
  setVoiceRests(*this, chord, true, respace);
}

void NotationFlow::voiceToNotes(graph::ChordToken* chord, bool respace)
{
  setVoiceRests(*this, chord, false, respace);
}

void NotationFlow::noteVoiceToRests(graph::NoteNode* note, bool respace)
{
  if (note != nullptr)
    voiceToRests(note->getChordToken(), respace);
}

void NotationFlow::noteVoiceToNotes(graph::NoteNode* note, bool respace)
{
  if (note != nullptr)
    voiceToNotes(note->getChordToken(), respace);
}

void NotationFlow::toggleVoiceRests(graph::NoteNode* note, bool respace)
{
  if (isRest(note))
    noteVoiceToNotes(note, respace);
  else
    noteVoiceToRests(note, respace);
}

void NotationFlow::toggleAllRests(graph::NoteNode* note)
{
  // One direction for the whole program: a second call without a note
  // undoes what the first did.
  static bool lastDirection = false;
  const bool rests = note != nullptr ? !isRest(note) : !lastDirection;
  // The direction is stored even when no island is found below, and a call with a note sets it
  // too, so the next call without a note reverses whichever came last.
  lastDirection = rests;
  graph::Island* first = ScoreWalk::firstIslandWithChord(graph != nullptr ? graph->getTop() : nullptr);
  if (first == nullptr)
    return;
  // Each chord at the first instant that has one serves as the handle to its whole voice, which is
  // then converted and respaced chord by chord.
  for (graph::Island* island : ScoreWalk::instantOf(first))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(island))
      setVoiceRests(*this, chord, rests, true);
}

// Sets the given state instead of toggling, so a voice with mixed locks ends up uniform and
// repeating the call changes nothing more.
void NotationFlow::setVoiceLockFlags(graph::NoteNode* note, bool lock)
{
  juce::Array<graph::NoteNode*> notes;
  collectVoiceNotes(note != nullptr ? note->getChordToken() : nullptr, notes);
  for (graph::NoteNode* each : notes)
    setNoteLocked(each, lock);
}
