/*
 * Works out beams measure by measure. addBeams walks the staves from top to bottom and each staff
 * from left to right, gathers the chords by voice, and at each barline hands every voice to a
 * MeasureBeamer. That class first assumes that neighbours join at every level they share, then
 * cuts these joins at group borders, and at last turns the remaining flags into beam entries. The
 * cuts must all be made before the coding, since the flags are their only record.
 */
#include "import/AutoBeam.h"

#include "graph/Graph.h"
#include "graph/MusicNode.h"
#include "graph/ScoreNames.h"

#include <map>
#include <vector>

namespace menc
{
namespace
{
using Rational = prim::Rational<long>;

// Working flags of one beam level of a chord while its measure is processed.
constexpr int HookForward = 1;
// A hook flag says that a partial beam may still point to that side; a level with both hooks has
// not been cut yet.
constexpr int HookBackward = 2;
// The join flags say that the neighbouring chord has the same level too, so a full beam can run
// across.
constexpr int JoinsNext = 4;
constexpr int JoinsPrevious = 8;
constexpr int BothHooks = HookForward | HookBackward;

// Final beam kinds.
constexpr int Begin = 17;
constexpr int Continue = 18;
constexpr int End = 19;
constexpr int PartialForward = 33;
constexpr int PartialBackward = 35;

// Beyond 256th notes no engraving draws more beams; a damaged file could
// otherwise ask for thousands of levels.
constexpr int MaxBeamLevels = 16;
// Subdivision halves its unit on every level; durations that never fall below
// it (a zero-length chord in a damaged file) must not recurse without end.
constexpr int MaxSubdivisionDepth = 40;

// Tests whether a position falls on a grid line after division by the grid unit. Zero counts as
// whole; an empty rational does not.
bool isWhole(const Rational& r)
{
  return r.IsNotEmpty() && r.Denominator() == 1;
}

// The ranges are meter codes, not numerators, so they must stay in step with the tables behind
// getMeterBeats and getMeterBeatUnit.
bool isCompound(int meter)
{
  return (meter >= 9 && meter <= 14) || (meter >= 18 && meter <= 23);
}

// One chord of the measure being beamed. Onset and duration are fractions of a whole note, the
// onset counted from the start of the measure; flags holds one value per beam level, and the token
// is not owned.
struct Chord
{
  graph::ChordToken* token;
  Rational onset;
  Rational duration;
  int count;
  std::vector<int> flags;
};

class MeasureBeamer
{
public:
  MeasureBeamer(std::vector<Chord>& chords, const Rational& beat, bool compound, int style)
      : chords(chords), beat(beat), h(compound ? 3 : 2), style(style)
  {
  }

  // The outer ends are cut first so that no beam leaves the measure, then groupSpan makes the
  // inner cuts.
  void run(const Rational& measureLength, bool replaceBeams)
  {
    const int n = int(chords.size());
    for (int i = 0; i < n; i++)
    {
      Chord& c = chords[size_t(i)];
      c.flags.assign(size_t(c.count), BothHooks);
      for (int j = 0; j < c.count; j++)
      {
        if (i > 0 && j < chords[size_t(i - 1)].count)
          c.flags[size_t(j)] |= JoinsPrevious;
        if (i + 1 < n && j < chords[size_t(i + 1)].count)
          c.flags[size_t(j)] |= JoinsNext;
      }
    }
    cut(0, 0, n, true);
    cut(n, 0, n, true);
    groupSpan(measureLength, 0, n);
    for (Chord& c : chords)
      code(c, replaceBeams);
  }

private:
  // A cut before chord x within the range [first, end).
  void cut(int x, int first, int end, bool full)
  {
    // Only a level that still has both hooks is changed, so the first cut to reach it decides. A
    // cut that is not full also spares levels with a join: it merely gives lone partial beams
    // their side and leaves running beams whole.
    auto eligible = [full](int value) {
      return (value & BothHooks) == BothHooks && (full || (value & (JoinsNext | JoinsPrevious)) == 0);
    };
    if (x != first)
      for (int& value : chords[size_t(x - 1)].flags)
        if (eligible(value))
          value &= HookBackward | JoinsPrevious;
    if (x != end)
      for (int& value : chords[size_t(x)].flags)
        if (eligible(value))
          value &= HookForward | JoinsNext;
  }

  // Accepts up to four equal chords, or half a beat, whole beats and half a beat again, as in
  // eighth, quarter, eighth in 2/4. Chords of a quarter beat or shorter are refused, so sixteenths
  // in 4/4 are grouped by beat.
  bool uniform(int first, int end) const
  {
    const int n = end - first;
    if (n == 0)
      return true;
    const Rational d = chords[size_t(first)].duration;
    if (d <= beat / Rational(4))
      return false;
    if (n <= 4)
    {
      bool same = true;
      for (int i = first; i < end; i++)
        same = same && chords[size_t(i)].duration == d;
      if (same)
        return true;
    }
    if (n >= 3)
    {
      const Rational half = beat / Rational(2);
      bool pattern = d == half && chords[size_t(end - 1)].duration == half;
      for (int i = first + 1; i < end - 1; i++)
        pattern = pattern && chords[size_t(i)].duration == beat;
      return pattern;
    }
    return false;
  }

  void groupSpan(const Rational& length, int first, int end)
  {
    const Rational span = length / beat;
    if (style != 2)
    {
      if (uniform(first, end))
      {
        // No full cut can come from this call, so the beam runs through the whole span.
        subdivide(beat / Rational(h), beat / Rational(2 * h), Rational(0), first, end, false, 0);
        return;
      }
      // In 4/4 the span is 4 beats and the middle 1/2, so each half is tried for uniformity on its
      // own. Without a chord starting exactly there, grouping falls through to beats.
      if (isWhole(span) && span.Numerator() >= 4 && (span.Numerator() & (span.Numerator() - 1)) == 0)
      {
        const Rational middle = length / Rational(2);
        for (int m = first; m < end; m++)
          if (chords[size_t(m)].onset == middle)
          {
            cut(m, first, end, true);
            groupSpan(chords[size_t(m)].onset, first, m);
            groupSpan(length - chords[size_t(m)].onset, m, end);
            return;
          }
      }
    }
    int pending = first;
    int i = first;
    while (i < end)
    {
      Chord& c = chords[size_t(i)];
      // A tuplet forms its own group: pending chords before it are finished first, and it is cut
      // off on both sides. Three triplet eighths total 1/4, which gives a unit of 1/12.
      if (c.token->startTuplet)
      {
        cut(i, first, end, true);
        subdivideBeats(pending, i);
        int last = i;
        while (last < end - 1 && !chords[size_t(last)].token->endTuplet)
          last++;
        cut(last + 1, first, end, true);
        Rational total(0);
        for (int k = i; k <= last; k++)
          total += chords[size_t(k)].duration;
        const int actual = c.token->tupletNum1 > 0 ? c.token->tupletNum1 : 1;
        const Rational unit = total / Rational(actual);
        subdivide(unit, unit / Rational(2), c.onset, i, last + 1, true, 0);
        pending = last + 1;
        i = last + 1;
        continue;
      }
      if (i != pending && isWhole(c.onset / beat))
      {
        cut(i, first, end, true);
        subdivideBeats(pending, i);
        pending = i;
      }
      i++;
    }
    subdivideBeats(pending, end);
  }

  void subdivideBeats(int first, int end)
  {
    if (first < end)
      subdivide(beat, beat / Rational(h), chords[size_t(first)].onset, first, end, false, 0);
  }

  void subdivide(const Rational& unit, const Rational& subunit, const Rational& origin, int first, int end,
                 bool tuplet, int depth)
  {
    if (first >= end || depth > MaxSubdivisionDepth)
      return;
    bool allShorter = true, shortNoted = false;
    for (int i = first; i < end; i++)
    {
      const bool shorter = chords[size_t(i)].duration < unit;
      allShorter = allShorter && shorter;
      shortNoted = shortNoted || shorter;
    }
    // Eight 32nds in a quarter beat reach this with a unit of 1/8 and are split into two beams of
    // four. Tuplets are never split this way.
    const bool full = !tuplet && end - first >= 8 && allShorter;
    const Rational half = subunit / Rational(2);
    int mark = first;
    for (int k = first + 1; k < end; k++)
      if (isWhole((chords[size_t(k)].onset - origin) / unit))
      {
        cut(k, first, end, full);
        if (shortNoted)
          subdivide(subunit, half, Rational(0), mark, k, tuplet, depth + 1);
        mark = k;
      }
    if (shortNoted)
      subdivide(subunit, half, origin, mark, end, tuplet, depth + 1);
  }

  // Goes from the outermost level inwards. A dotted eighth and a sixteenth filling a beat give
  // begin for the first, then end and partial-backward for the second.
  static void code(Chord& c, bool replaceBeams)
  {
    juce::Array<prim::uint16> entries;
    bool joined = false, joinsAllowed = true;
    int direction = 0;
    for (int j = 0; j < c.count; j++)
    {
      const int f = c.flags[size_t(j)];
      int kind;
      if ((f & JoinsNext) && (f & JoinsPrevious) && joinsAllowed)
      {
        kind = Continue;
        joined = true;
        direction = 0;
      }
      else if ((f & JoinsPrevious) && joinsAllowed)
      {
        kind = End;
        joined = true;
        direction = -1;
      }
      else if ((f & JoinsNext) && joinsAllowed)
      {
        kind = Begin;
        joined = true;
        direction = 1;
      }
      else if ((f & BothHooks) == BothHooks && joined)
      {
        kind = direction == -1 ? PartialBackward : PartialForward;
        joinsAllowed = false;
      }
      else if ((f & HookBackward) && joined)
      {
        kind = direction <= 0 ? PartialBackward : PartialForward;
        joinsAllowed = false;
      }
      else if ((f & HookForward) && joined)
      {
        kind = direction == -1 ? PartialBackward : PartialForward;
        joinsAllowed = false;
      }
      else
      {
        // Reached only at the first level, when it joins no neighbour: the chord gets an empty
        // list, which also clears old beams.
        entries.clear();
        break;
      }
      entries.add(prim::uint16(((128 + j) << 8) | kind));
    }
    (replaceBeams ? c.token->beams : c.token->autoBeams) = entries;
  }

  std::vector<Chord>& chords;
  const Rational beat;
  const int h;
  const int style;
};

template <class T>
T* firstToken(graph::Node* island)
{
  T* token = nullptr;
  graph::Node::findLinked(island, token, graph::TokenLink, graph::Forward);
  return token;
}
} // namespace

// Tuplet durations are scaled back to the written value first: 1/12 in a triplet becomes 1/8 and
// carries one beam. A chord without notes counts as a rest.
int beamCount(graph::ChordToken& chord)
{
  prim::Array<graph::NoteNode*> notes;
  chord.getNotes(notes);
  bool rest = true;
  for (graph::NoteNode* note : notes)
    rest = rest && note->raw.getFlag();
  if (rest)
    return 0;
  Rational value = chord.duration;
  if (chord.tupletNum1 != 0 && chord.tupletNum2a > 0)
    value = value * Rational(chord.tupletNum1) / Rational(chord.tupletNum2a);
  if (value.IsEmpty() || value <= Rational(0))
    return 0;
  // Doublings of the largest power of two not above the value until 1/4.
  int count = 0;
  const Rational quarter(1, 4);
  while (value < quarter && count < MaxBeamLevels)
  {
    value = value * Rational(2);
    if (value.IsEmpty())
      break;
    count++;
  }
  return count;
}

void addBeams(graph::Graph& graph, int beamStyle, bool replaceBeams)
{
  if (beamStyle == 1 || graph.getTop() == nullptr)
    return;
  // Declared outside the staff loop, so a staff that shows no meter of its own goes on with the
  // last one met above it.
  int meter = 0;
  graph::Node* staff = graph.getTop();
  graph::ChainGuard staves(staff);
  while (staff != nullptr)
  {
    std::map<prim::int64, std::vector<graph::ChordToken*>> voices;
    graph::Node* island = staff;
    graph::ChainGuard islands(island);
    while (island != nullptr)
    {
      if (auto* meterToken = firstToken<graph::MeterToken>(island))
      {
        meter = meterToken->meter;
      }
      else
      {
        prim::Array<graph::ChordToken*> tokens;
        graph::Node::collectLinked<graph::ChordToken>(island, tokens, graph::TokenLink, graph::Forward, false);
        for (graph::ChordToken* token : tokens)
          voices[token->cachedVoiceID].push_back(token);
        if (firstToken<graph::BarlineToken>(island) != nullptr)
        {
          const int beats = getMeterBeats(meter);
          const int unit = getMeterBeatUnit(meter);
          if (beats > 0 && unit > 0)
          {
            const bool compound = isCompound(meter);
            const Rational length(beats, unit);
            // For 6/8 this is 3/4 divided by 2, a beat of 3/8; for 3/4 it is 1/4.
            const Rational beat = length / Rational(compound ? beats / 3 : beats);
            for (auto& voice : voices)
            {
              if (voice.second.empty())
                continue;
              std::vector<Chord> chords;
              for (graph::ChordToken* token : voice.second)
                chords.push_back({token, token->beat, token->duration, beamCount(*token), {}});
              MeasureBeamer(chords, beat, compound, beamStyle).run(length, replaceBeams);
            }
          }
          // Cleared even when no meter is known, so that these chords do not spill into the next
          // measure.
          voices.clear();
        }
      }
      graph::Node* next = island->next(graph::PartWiseLink, graph::Forward);
      island = next != nullptr && islands.step(next) ? next : nullptr;
    }
    graph::Node* below = staff->next(graph::InstantWiseLink, graph::Forward);
    staff = below != nullptr && staves.step(below) ? below : nullptr;
  }
}
} // namespace menc
