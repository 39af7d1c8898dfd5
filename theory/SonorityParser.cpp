/*
 * Turns the records of each instant into at most one sonority, appended to a list the caller
 * supplies. begin resets the walk's state; parse then expects the instants in time order, because
 * the clock grows by the durations passed in. Within parse, a first pass updates meter, key and
 * fermata flags, and a second gathers the new notes and those still sounding from the last
 * sonority in the list. The stress functions keep no state: they reduce a beat to its place in the
 * measure and look that up by meter code.
 */
#include "theory/SonorityParser.h"

#include "graph/ScoreNames.h"
#include "primitives/String.h"

#include <algorithm>

namespace norv
{
namespace
{
// Table entries are in lowest terms, because listed compares numerator and denominator separately:
// 2/4 would not match 1/2.
struct Position
{
  long numerator, denominator;
};

// Where a meter puts its stronger beats, in whole notes from the start of the
// measure. A position of denominator 0 ends a list.
struct StressRow
{
  Position four[1];
  Position three[3];
  long threeDenominator; // every position of this denominator gets 3; 0 none
  // Positions with one of these denominators get 2 unless a stronger class claimed them first;
  // unused slots are 0 and are skipped.
  long twoDenominators[4];
};

// Indexed by meter code; row 0 is unused.
const StressRow stressRows[27] = {
    {},
    {{{1, 2}}, {}, 4, {8}},                         // 1 common time
    {{}, {{1, 2}}, 0, {4}},                         // 2 cut time
    {{}, {{1, 2}}, 0, {4}},                         // 3 two-two
    {{}, {{1, 2}, {1, 1}}, 0, {4}},                 // 4 three-two
    {{{1, 1}}, {}, 2, {4}},                         // 5 four-two
    {{}, {{1, 4}}, 0, {8}},                         // 6 two-four
    {{}, {{1, 4}, {1, 2}}, 0, {8}},                 // 7 three-four
    {{{1, 2}}, {}, 4, {8}},                         // 8 four-four
    {{}, {{3, 4}}, 0, {4, 2, 1}},                   // 9 six-four
    {{}, {{3, 4}, {3, 2}}, 0, {4, 2, 1}},           // 10 nine-four
    {{{3, 2}}, {{3, 4}, {9, 4}}, 0, {4, 2, 1}},     // 11 twelve-four
    {{}, {{3, 8}}, 0, {8, 4, 2}},                   // 12 six-eight
    {{}, {{3, 8}, {3, 4}}, 0, {8, 4, 2, 1}},        // 13 nine-eight
    {{{3, 4}}, {{3, 8}, {9, 8}}, 0, {8, 4, 2, 1}},  // 14 twelve-eight
    {{}, {{1, 8}}, 0, {16}},                        // 15 two-eight
    {{}, {{1, 8}, {1, 4}}, 0, {16}},                // 16 three-eight
    {{{1, 4}}, {}, 8, {16}},                        // 17 four-eight
    {{}, {{3, 16}}, 0, {16, 8, 4}},                 // 18 six-sixteen
    {{}, {{3, 16}, {3, 8}}, 0, {16, 8, 4, 2}},      // 19 nine-sixteen
    {{{3, 8}}, {{3, 16}, {9, 16}}, 0, {16, 8, 4, 2}}, // 20 twelve-sixteen
    {{}, {{3, 2}}, 0, {2, 1}},                      // 21 six-two
    {{}, {{3, 2}, {3, 1}}, 0, {2, 1}},              // 22 nine-two
    {{{3, 1}}, {{3, 2}, {9, 2}}, 0, {2, 1}},        // 23 twelve-two
    {{}, {{1, 1}}, 0, {2}},                         // 24 two-one
    {{}, {{1, 1}, {2, 1}}, 0, {2}},                 // 25 three-one
    {{{2, 1}}, {}, 1, {2}},                         // 26 four-one
};

template <int N>
bool listed(const Position (&positions)[N], const prim::Rational<long>& p)
{
  for (const Position& position : positions)
    if (position.denominator != 0 && p.Numerator() == position.numerator && p.Denominator() == position.denominator)
      return true;
  return false;
}
} // namespace

// Brings both values to a common denominator so that an integer remainder does the work: beat 7/8
// in a measure of 3/4 becomes 7 and 6 over 8, which leaves 1/8.
prim::Rational<long> positionInMeasure(const prim::Rational<long>& beat, const prim::Rational<long>& measureLength)
{
  using R = prim::Rational<long>;
  if (beat.IsEmpty() || measureLength.IsEmpty())
    return R();
  const long c = beat.Denominator();
  const long f = measureLength.Denominator();
  const long g = prim::lcm(c, f);
  long scaledBeat, scaledLength;
  // The length is scaled before its sign is tested, and 0 must be refused here because it is the
  // divisor of the remainder below.
  if (g == 0 || __builtin_mul_overflow(g / c, beat.Numerator(), &scaledBeat) ||
      __builtin_mul_overflow(g / f, measureLength.Numerator(), &scaledLength) || scaledLength <= 0)
    return R();
  // The remainder takes the sign of the beat, so -1/4 in a measure of one whole note stays -1/4
  // and does not wrap to 3/4.
  return R(scaledBeat % scaledLength, g);
}

// Tests run from the strongest class to the weakest and the first match wins. In three-four, beat
// 5/4 reduces to 1/2 and gives 3, 7/8 reduces to 1/8 and gives 2, and 1/16 gives 1.
int metricStress(int meter, const prim::Rational<long>& beat)
{
  if (meter < 1 || meter > 26)
    return 3;
  const prim::Rational<long> p =
      positionInMeasure(beat, prim::Rational<long>(menc::getMeterBeats(meter), menc::getMeterBeatUnit(meter)));
  if (p.IsEmpty())
    return 3;
  if (p == 0)
    return 5;
  const StressRow& row = stressRows[meter];
  if (listed(row.four, p))
    return 4;
  // Must precede the denominator test below: in six-four, 3/4 is listed here, yet its denominator
  // 4 also appears among those that give 2.
  if (listed(row.three, p) || p.Denominator() == row.threeDenominator)
    return 3;
  for (long denominator : row.twoDenominators)
    if (denominator != 0 && p.Denominator() == denominator)
      return 2;
  return 1;
}

// The list and the table are held by reference and pointer, so both must outlive the parser.
SonorityParser::SonorityParser(SonorityList& sonorities, int mode, const ChordTable* table)
    : sonorities(sonorities), table(table), mode(mode)
{
}

// The sonority list is not cleared, so numbering and linking continue from whatever it already
// holds.
void SonorityParser::begin(const juce::Array<int>& voiceList, bool voiced)
{
  clock = 0;
  key = pendingKey = meter = firstMeter = firstKey = 0;
  voicedTexture = voiced;
  fermatas.clear();
  voices = voiceList;
  if (voicedTexture)
    fermatas.insertMultiple(0, false, voices.size());
}

void SonorityParser::advanceClock(const prim::Rational<long>& duration)
{
  if (duration.IsNotEmpty())
    clock += duration;
}

// Fills the list in three steps: notes starting now, notes held from the previous sonority, then a
// rest for each listed voice still without an entry.
void SonorityParser::collectVoiced(const juce::Array<menc::ScoreData*>& records, const Sonority* previous,
                                   const prim::Rational<long>& duration, int count,
                                   juce::Array<Sonority::NoteInfo*>& list)
{
  for (const menc::ScoreData* record : records)
    if (const auto* note = dynamic_cast<const menc::NoteData*>(record))
      list.add(new Sonority::NoteInfo(note->getNote(), clock, note->getDuration(), note->getVoice(), note->getNode()));
  // The comparison is strict, so a note that ends exactly at the clock is not carried over.
  if (previous != nullptr)
    for (Sonority::NoteInfo* held : previous->notes)
      if (held != nullptr && held->getEnd() > clock)
        list.add(held);
  // Runs after the held notes are in, or a voice that is merely sustaining would also receive a
  // rest.
  for (int voice : voices)
  {
    const bool present = std::any_of(list.begin(), list.end(), [voice](const Sonority::NoteInfo* info) {
      return info != nullptr && info->voice == voice;
    });
    if (!present)
      list.add(new Sonority::NoteInfo(menc::Note::rest(), clock, duration, voice, nullptr));
  }
  // Only reports; the list is used as it stands. A voice with two notes, or a note whose voice is
  // not listed, leads here.
  if (list.size() != voices.size())
    prim::console << "Error: in sonority " << count << " the monophonic analysis has " << voices.size()
                  << " voices but " << list.size() << " notes\n";
  std::sort(list.begin(), list.end(),
            [](const Sonority::NoteInfo* a, const Sonority::NoteInfo* b) { return a->voice > b->voice; });
}

void SonorityParser::parse(const prim::Rational<long>& duration, const juce::Array<menc::ScoreData*>& records,
                           graph::Island* island)
{
  const int count = sonorities.size();
  Sonority* previous = sonorities.getLast();
  prim::Rational<long> beat(0);

  // Within one instant the first meter, the first key and the first note's beat count; later ones
  // are ignored.
  bool seenNote = false, seenMeter = false, seenKey = false;
  for (const menc::ScoreData* record : records)
  {
    if (const auto* note = dynamic_cast<const menc::NoteData*>(record))
    {
      if (voicedTexture)
      {
        const int position = voices.indexOf(note->getVoice());
        // A flag lasts until its voice has another note record, so a held note keeps its fermata
        // across instants.
        if (position >= 0)
          fermatas.set(position, note->hasMark(FermataMark));
      }
      if (!seenNote)
      {
        beat = note->beat;
        // While the list is empty the clock is taken from the note's own beat, so a walk need not
        // start at 0.
        if (count == 0)
          clock = beat;
        seenNote = true;
      }
    }
    else if (const auto* meterRecord = dynamic_cast<const menc::MeterData*>(record))
    {
      if (!seenMeter)
      {
        meter = meterRecord->getType();
        if (firstMeter == 0)
          firstMeter = meter;
        seenMeter = true;
      }
    }
    else if (const auto* keyRecord = dynamic_cast<const menc::KeyData*>(record))
    {
      if (!seenKey)
      {
        if (firstKey == 0)
          firstKey = keyRecord->getType();
        key = pendingKey = keyRecord->getType();
        seenKey = true;
      }
    }
  }
  if (!seenNote)
  {
    advanceClock(duration);
    return;
  }

  juce::Array<Sonority::NoteInfo*> list;
  bool phraseEnd = false;
  if (voicedTexture)
  {
    collectVoiced(records, previous, duration, count, list);
    // A phrase ends only when the latest note of every listed voice carries a fermata.
    phraseEnd = std::all_of(fermatas.begin(), fermatas.end(), [](bool flag) { return flag; });
  }
  else
  {
    for (const menc::ScoreData* record : records)
      if (const auto* note = dynamic_cast<const menc::NoteData*>(record))
        if (!note->getNote().isRest())
          list.add(new Sonority::NoteInfo(note->getNote(), clock, note->getDuration(), note->getVoice(),
                                          note->getNode()));
    if (previous != nullptr)
      for (Sonority::NoteInfo* held : previous->notes)
        if (held != nullptr && held->getEnd() > clock)
          list.add(held);
    // Nothing sounds, so no sonority is added, but time must still pass for later notes to start
    // correctly.
    if (list.isEmpty())
    {
      advanceClock(duration);
      return;
    }
    std::sort(list.begin(), list.end(),
              [](const Sonority::NoteInfo* a, const Sonority::NoteInfo* b) { return a->note < b->note; });
  }

  auto* sonority = new Sonority(count, clock, list, phraseEnd, island);
  if (previous != nullptr)
    sonority->linkAfter(*previous);
  // Evaluated after the whole record pass, so a meter change counts even if its record follows the
  // notes.
  sonority->metricStress = metricStress(meter, beat);

  if (mode == ChordIdentificationMode)
  {
    juce::Array<menc::Note> notes, normalized;
    sonority->getNotes(notes);
    normalizeCloseChord(notes, normalized);
    if (normalized.isEmpty())
      sonority->rest = true;
    else if (table != nullptr)
      sonority->assignChord(*table, normalized, menc::ChordType());
  }
  else if (mode == IntervalMode || mode == NoteAndDegreeMode || mode == BlankMode)
  {
    // Chordal texture dropped its new rests above, so this mainly concerns voiced texture, where
    // every voice may be resting.
    sonority->rest = std::all_of(list.begin(), list.end(),
                                 [](const Sonority::NoteInfo* info) { return info->note.isRest(); });
  }

  // Only the first sonority after a key record receives the key; a pending key survives instants
  // that build none.
  if (pendingKey != 0)
  {
    sonority->key = pendingKey;
    pendingKey = 0;
  }
  sonorities.add(sonority);
  advanceClock(duration);
}
} // namespace norv
