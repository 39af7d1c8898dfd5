/*
 * Turns lists of allowed clefs, key signatures, intervals, chord types or scale codes into
 * one-part exercise scores, one drawn item to a measure. Shuffle bags choose among the allowed
 * values, a starting pitch is found that suits the clef, and clefs, notes and barlines are
 * collected as records in score order. makePianoScore then builds the score from the finished list
 * and setGeneratedScoreInfo labels it. Each bag takes its generator from the seeded sequence when
 * it is made, and placeScaleTonic draws from that same sequence, so reordering bags or draws
 * changes what a test seed produces.
 */
#include "generators/Generators.h"

#include "analysis/SimpleAnalyses.h"
#include "generators/Random.h"
#include "generators/ScoreAssembly.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "theory/ChordTables.h"
#include "tonal/KeyCode.h"

namespace
{
using Rational = prim::Rational<long>;
using Records = juce::Array<menc::ScoreData*>;

// Codes as the key and meter records and the score header take them, not counts: 8 is the code for
// four-four and 5 the one for four-two.
constexpr int cMajor = 24;
constexpr int fourFour = 8;
constexpr int fourTwo = 5;

// Beat and duration are fractions of a whole note within the measure, so beat 0/1 with duration
// 1/1 fills a four-four measure. The chord flag is false for the first note at a beat and true for
// those that join it.
void addNote(Records& records, const Rational& beat, const Rational& duration, const menc::Note& note, bool chord,
             int staff, int voice)
{
  records.add(new menc::NoteData(beat, duration, note, {}, {}, {}, chord, 1, staff, voice));
}

// The last item gets type 8, the others type 1. A single item is also the last, so it gets 8.
void addBarline(Records& records, int item, int numItems)
{
  records.add(new menc::BarlineData(item == numItems - 1 ? 8 : 1, 1, 1));
}

juce::String clefList(const juce::Array<short>& clefs)
{
  juce::StringArray names;
  for (short clef : clefs)
    names.add(menc::ClefTypeToString(clef).juceString());
  return names.joinIntoString(", ");
}
} // namespace

std::unique_ptr<menc::Score> generatePitchScore(int numStaffs, int numItems, int accidentals,
                                                const juce::Array<short>& clefVals, bool clefsEachMeasure)
{
  // The bag hands out positions in clefVals, not clef codes. For an empty list it gives 0, which
  // the array reads as a default value instead of failing.
  ShuffleBag clefBag(clefVals.size());
  Records records;
  int clef = 0;
  const menc::Interval unison(0x61);
  for (int k = 0; k < numItems; ++k)
  {
    // Without a new clef each measure, the one drawn for item 0 stays in force. Key and meter
    // never change here, so they are written once.
    if (k == 0 || clefsEachMeasure)
    {
      clef = clefVals[pickFromShuffleBag(clefBag, true)];
      records.add(new menc::ClefData(clef, 1, 1));
      if (k == 0)
      {
        records.add(new menc::KeyData(cMajor, 1, 1));
        records.add(new menc::MeterData(fourFour, 1, 1));
      }
    }
    juce::Array<menc::Note> notes{pickPitchInClefRange(clef, clef, unison)};
    applyAccidentals(accidentals, notes);
    addNote(records, Rational(0, 1), Rational(1, 1), notes.getFirst(), false, 1, 1);
    addBarline(records, k, numItems);
  }
  auto score = makePianoScore(records, {1}, {1});
  setGeneratedScoreInfo(*score, "Pitches", numStaffs, cMajor, fourFour, 120, 5);
  return score;
}

std::unique_ptr<menc::Score> generateIntervalScore(int numStaffs, int numItems, int accidentals,
                                                   const juce::Array<short>& clefVals, bool clefsEachMeasure,
                                                   const juce::Array<menc::Interval>& intVals)
{
  const bool twoStaves = numStaffs == 2;
  ShuffleBag clefBag(clefVals.size());
  ShuffleBag intervalBag(intVals.size());
  Records records;
  int upperClef = 0, lowerClef = 0;
  for (int k = 0; k < numItems; ++k)
  {
    if (k == 0 || clefsEachMeasure)
    {
      if (twoStaves)
      {
        // With several different clefs the two draws differ, as the bag avoids repeats even across
        // passes; with a single clef both staves get it. The order of the draws says nothing about
        // height, so the middle lines decide which clef goes on the upper staff.
        const int first = clefVals[pickFromShuffleBag(clefBag, true)];
        const int second = clefVals[pickFromShuffleBag(clefBag, true)];
        const auto middle = [](int clef) { return menc::PitchFromStep(clef, 0, menc::Natural); };
        // Equal middle lines keep the first draw below.
        const bool secondLower = isWrittenBelow(middle(second), middle(first));
        lowerClef = secondLower ? second : first;
        upperClef = secondLower ? first : second;
      }
      else
        upperClef = lowerClef = clefVals[pickFromShuffleBag(clefBag, true)];
      records.add(new menc::ClefData(upperClef, 1, 1));
      if (twoStaves)
        records.add(new menc::ClefData(lowerClef, 1, 2));
      if (k == 0)
      {
        records.add(new menc::KeyData(cMajor, 1, 1));
        records.add(new menc::MeterData(fourFour, 1, 1));
      }
    }
    const menc::Interval interval = intVals[pickFromShuffleBag(intervalBag, true)];
    // The lower note is placed with the interval taken into account and the upper one is derived
    // from it. Both then go through applyAccidentals together, so index 0 must stay the lower note
    // and index 1 the upper.
    const menc::Note lower = pickPitchInClefRange(upperClef, lowerClef, interval);
    juce::Array<menc::Note> notes{lower, lower.transpose(interval)};
    applyAccidentals(accidentals, notes);
    // The upper note is voice 1 and the lower voice 2 even when they share a staff, so neither is
    // flagged as a chord note.
    addNote(records, Rational(0, 1), Rational(1, 1), notes[1], false, 1, 1);
    addNote(records, Rational(0, 1), Rational(1, 1), notes[0], false, twoStaves ? 2 : 1, 2);
    addBarline(records, k, numItems);
  }
  auto score = makePianoScore(records, twoStaves ? juce::Array<int>{1, 2} : juce::Array<int>{1}, {1, 2});
  setGeneratedScoreInfo(*score, "Intervals", numStaffs, cMajor, fourFour, 120, 3);
  return score;
}

std::unique_ptr<menc::Score> generateChordScore(int numStaffs, int numItems, int accidentals,
                                                const juce::Array<short>& clefVals, bool clefsEachMeasure,
                                                const juce::Array<menc::ChordType>& chordVals)
{
  juce::StringArray chordTexts;
  for (const menc::ChordType& chordType : chordVals)
    chordTexts.add(chordType.getChordSymbolText(-1, false).juceString());
  const juce::String emptyChordText = menc::ChordType().getChordSymbolText(-1, false).juceString();
  // The trace goes out in one write at the end: a write per line would cost
  // more than making the chords.
  juce::String trace;
  trace << "======= Chord Generator =======\n"
        << "staffs: " << numStaffs << " items: " << numItems << "accis: " << accidentals << "\n"
        << "clefs: [" << clefList(clefVals) << "]\n"
        << "chords: [" << chordTexts.joinIntoString(", ") << "]\n";
  // An estimate of 32 bytes a line: the fixed words and the line end take 23, leaving 9 for the
  // chord text. The clamp keeps a negative count from turning into an enormous size_t.
  trace.preallocateBytes(size_t(trace.getNumBytesAsUTF8()) + size_t(juce::jlimit(0, 100000, numItems)) * 32);

  ShuffleBag clefBag(clefVals.size());
  ShuffleBag chordBag(chordVals.size());
  const norv::ChordTable& table = sharedChordTypeTable();
  Records records;
  records.ensureStorageAllocated(juce::jlimit(0, 100000, numItems) * 6 + 3);
  int clef = 0;
  for (int k = 0; k < numItems; ++k)
  {
    if (k == 0 || clefsEachMeasure)
    {
      clef = clefVals[pickFromShuffleBag(clefBag, true)];
      records.add(new menc::ClefData(clef, 1, 1));
      if (k == 0)
      {
        records.add(new menc::KeyData(cMajor, 1, 1));
        records.add(new menc::MeterData(fourFour, 1, 1));
      }
    }
    const int drawn = pickFromShuffleBag(chordBag, true);
    const menc::ChordType chordType = chordVals[drawn];
    // The index lies past the texts only when chordVals is empty: the bag then gives 0 and
    // chordVals[0] is a default chord type, whose text was made beforehand.
    trace << "selected chord type = " << (drawn < chordTexts.size() ? chordTexts[drawn] : emptyChordText) << "\n";
    const norv::ChordTableEntry* entry = norv::findChordTableEntry(table, chordType);
    // A type the table does not hold adds neither notes nor a barline, so the score gets fewer
    // measures than numItems.
    if (entry == nullptr)
    {
      trace << unexpectedText("M IS NULL!").juceString();
      continue;
    }
    const menc::Note bass = pickPitchInClefRange(clef, clef, getChordSpan(*entry));
    juce::Array<menc::Note> notes;
    buildChordNotes(*entry, bass, notes);
    applyAccidentals(accidentals, notes);
    for (int i = 0; i < notes.size(); ++i)
      addNote(records, Rational(0, 1), Rational(1, 1), notes[i], i > 0, 1, 1);
    addBarline(records, k, numItems);
  }
  prim::console << prim::TextFromUTF8(trace);
  auto score = makePianoScore(records, {1}, {1});
  setGeneratedScoreInfo(*score, "Chords", numStaffs, cMajor, fourFour, 120, 2);
  return score;
}

int scaleTypeToMode(int code)
{
  if (code < 0x100 || code > 0x7FF)
    return 0;
  // Indexed by the high byte: 0x201 gives modes[2], which is 6 (minor), and 0x301 gives modes[3],
  // which is 2 (dorian). The range check above keeps the index within 1 .. 7.
  static const int modes[8] = {0, 1, 6, 2, 3, 4, 5, 7};
  return modes[code >> 8];
}

juce::Array<menc::Note> buildScalePitches(const juce::Array<menc::Interval>& intervals, const menc::Note& tonic)
{
  juce::Array<menc::Note> notes;
  // Each interval is measured from the tonic, not from the note before it.
  for (const menc::Interval& interval : intervals)
    notes.add(tonic.transpose(interval));
  return notes;
}

menc::Note placeScaleTonic(int clef, int tonicSpelling, const menc::Interval& lastInterval)
{
  const menc::Note bottom = menc::PitchFromStep(clef, -8, menc::Natural);
  // Letter steps from the bottom pitch up to the tonic, wrapped into 0 .. 6. With bottom letter 5
  // and tonic letter 0, -5 becomes 2 and the tonic starts at staff step -6.
  int e = menc::spellingLetter(tonicSpelling) - bottom.getLetter();
  if (e < 0)
    e += 7;
  int t = -8 + e;
  // Whole octaves the scale can still rise with its last note at or below step 8. From t = -6 with
  // a last interval numbered 7, (8 - 7 + 1 + 6) / 7 is 1, so the tonic lands on -6 or 1. No random
  // number is used when there is no room.
  const int room = (8 - getCompoundNumber(lastInterval) + 1 - t) / 7;
  if (room > 0)
    t += 7 * getGeneratorSystemRandom().nextInt(room + 1);
  return menc::PitchFromStep(clef, t, menc::spellingAccidental(tonicSpelling));
}

std::unique_ptr<menc::Score> generateScaleScore(int numStaffs, int numItems, bool clefsEachMeasure,
                                                bool includeOctaves, bool hideKeySignatures, int forms,
                                                const juce::Array<short>& clefVals, const juce::Array<int>& sigVals,
                                                const juce::Array<short>& scaleVals)
{
  juce::StringArray scaleTexts, sigTexts;
  for (short code : scaleVals)
    scaleTexts.add(juce::String((code >> 8) & 0xFF) + juce::String(code & 0xFF));
  for (int sig : sigVals)
    sigTexts.add(juce::String(sig));
  prim::console << "======= Scale Generator =======\n"
                << "staffs: " << numStaffs << ", items: " << numItems << ", reclef: " << (clefsEachMeasure ? 1 : 0)
                << "\n"
                << "clefs: [" << clefList(clefVals) << "]\n"
                << "scales: [" << scaleTexts.joinIntoString(", ") << "]\n"
                << "includeOctaves: " << (includeOctaves ? 1 : 0) << ", hideKeysigs: " << (hideKeySignatures ? 1 : 0)
                << ", forms: " << forms << "\n"
                << "b#: [" << sigTexts.joinIntoString(", ") << "]\n";

  ShuffleBag clefBag(clefVals.size());
  ShuffleBag scaleBag(scaleVals.size());
  ShuffleBag sigBag(sigVals.size());
  Records records;
  int clef = 0;
  int firstKey = 0;
  for (int k = 0; k < numItems; ++k)
  {
    if (k == 0 || clefsEachMeasure)
      clef = clefVals[pickFromShuffleBag(clefBag, true)];
    const int code = scaleVals[pickFromShuffleBag(scaleBag, true)];
    const int mode = scaleTypeToMode(code);
    const int variant = code & 0xFF;
    const int signature = sigVals[pickFromShuffleBag(sigBag, true)];
    // Signed counts -7 .. 7 become signature indexes 1 .. 15, with 8 for no accidentals.
    int key = menc::KeyCode::make(signature + 8, mode);
    const juce::Array<menc::Interval> intervals = norv::scaleIntervals(mode, variant);
    // The tonic comes from the drawn key even when the signature is hidden,
    // so the notes carry the key's accidentals themselves.
    const int tonic = menc::KeyCode::getTonic(key);
    if (hideKeySignatures)
      key = cMajor;
    // The score header takes the key of the first measure; 0 means that none has been kept yet.
    if (firstKey == 0)
      firstKey = key;
    if (k == 0 || clefsEachMeasure)
      records.add(new menc::ClefData(clef, 1, 1));
    records.add(new menc::KeyData(key, 1, 1));
    if (k == 0)
      records.add(new menc::MeterData(fourTwo, 1, 1));

    juce::Array<menc::Note> notes;
    // Without intervals or a usable tonic the measure stays empty but still gets its key and
    // barline.
    if (!intervals.isEmpty() && tonic >= 0)
    {
      notes = buildScalePitches(intervals, placeScaleTonic(clef, tonic, intervals.getLast()));
      if (includeOctaves)
        notes.add(notes.getFirst().transpose(menc::Interval(0x68)));
    }
    // Form 1 leaves every scale ascending, form 2 turns each one round, and other values turn
    // every second item. Code 0x201 stays ascending in all forms, yet still counts as a turn in
    // the alternation because k numbers the items.
    if (forms != 1 && code != 0x201 && (forms == 2 || k % 2 == 1))
      std::reverse(notes.begin(), notes.end());
    // Both layouts fill the eight quarters of a four-two measure. Eight notes are all quarters;
    // with seven the first is a half note, so note 1 starts at 2/4 and note 6 at 7/4.
    const bool eight = notes.size() == 8;
    for (int i = 0; i < notes.size(); ++i)
    {
      Rational beat, duration(1, 4);
      if (eight)
        beat = Rational(i, 4);
      else
      {
        beat = i == 0 ? Rational(0, 1) : Rational(i + 1, 4);
        if (i == 0)
          duration = Rational(1, 2);
      }
      addNote(records, beat, duration, notes[i], false, 1, 1);
    }
    addBarline(records, k, numItems);
  }
  auto score = makePianoScore(records, {1}, {1});
  setGeneratedScoreInfo(*score, "Pitches", numStaffs, firstKey, fourTwo, 120, 5);
  return score;
}
