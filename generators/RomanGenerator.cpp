/*
 * Builds one-measure scores that each show a block chord for a Roman numeral in a drawn key and
 * clef. generateBlockRomanScores draws the three parts from separate bags, looks the chord type up
 * in the shared table, has findRomanBassNote place the bass and stacks the chord on it before
 * generateRomanScore writes the records. Numerals are stored relative to C and carried into the
 * drawn key by interval. The bags are seeded in the order they are made, so that order matters to
 * a seeded run.
 */
#include "generators/RomanGenerator.h"

#include "generators/Random.h"
#include "generators/ScoreAssembly.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "tonal/KeyCode.h"
#include "tonal/ScaleDegree.h"
#include "tonal/TextStyle.h"

namespace
{
constexpr int cNatural = menc::makeSpellingIndex(menc::LetterC, menc::Natural);

menc::Interval downward(menc::Interval interval)
{
  interval.setAscending(false);
  return interval;
}
} // namespace

short RomanChoice::getKeyCode(int signature) const
{
  return menc::KeyCode::make(signature, mode);
}

// The numeral is spelled against a key on C in the choice's mode, because rootCode is relative to
// C and no signature has been drawn yet.
juce::String romanChoiceToString(const RomanChoice& choice)
{
  const int key = menc::KeyCode::fromTonic(cNatural, choice.mode);
  return menc::KeyCode::modeName(choice.mode, menc::LettersStyle).juceString() + ":" +
         choice.chordType.getRomanNumeralText(choice.rootCode, key).juceString();
}

juce::String getKeySignatureIdentifier(int code)
{
  static const char* const names[15] = {"SevenFlats", "SixFlats",  "FiveFlats",   "FourFlats",  "ThreeFlats",
                                        "TwoFlats",   "OneFlat",   "NoAccidentals", "OneSharp", "TwoSharps",
                                        "ThreeSharps", "FourSharps", "FiveSharps", "SixSharps", "SevenSharps"};
  return code >= 1 && code <= 15 ? juce::String(names[code - 1]) : juce::String();
}

menc::Note getBassFromRoot(const norv::ChordTableEntry& entry, const menc::Note& root)
{
  const int n = entry.intervals.size();
  const int inversion = entry.chordType.getInversion() - 1; // 0 root position
  // The intervals run from the bass upwards, so an inverted chord has its root above the bass and
  // the intervals below the root are undone from the top down. With two intervals, an inversion
  // value of 2 gives undone = 2 - 1 + 1 = 2, and a value of 3 gives 1. Root position, or an
  // inversion the entry is too short for, returns the root itself.
  const int undone = inversion <= 0 || inversion > n ? 0 : n - inversion + 1;
  menc::Note bass = root;
  for (int i = undone - 1; i >= 0; --i)
    bass = bass.transpose(downward(entry.intervals[i]));
  return bass;
}

menc::Note findRomanBassNote(int clef, int key, int rootCode, const norv::ChordTableEntry& entry)
{
  const auto [low, high] = getClefPitchBounds(clef, -9, 9, 2);
  const int tonic = menc::KeyCode::getTonic(key);
  const int rootSpelling = menc::scaleDegreeSpelling(rootCode);
  if (tonic < 0 || tonic == menc::AnySpelling || rootSpelling < 0)
    return menc::Note::invalid();
  // Moves the tonic by the distance from C to the numeral's root. Octave 4 is only a starting
  // point, since the bass gets its octave from the clef below.
  const menc::Note root =
      menc::Note(tonic, 4).transpose(menc::Interval::betweenSpellings(cNatural, rootSpelling));
  menc::Note bass = getBassFromRoot(entry, root);
  if (!bass.isValid() || !low.isValid() || !high.isValid())
    return menc::Note::invalid();
  // Finds the lowest octave in which the bass is not written below the limit; one step up is
  // enough after starting in the limit's own octave.
  bass.setOctave(low.getOctave());
  if (isWrittenBelow(bass, low))
    bass.setOctave(bass.getOctave() + 1);
  const menc::Interval span = getChordSpan(entry);
  const menc::Interval octave(0x68);
  juce::Array<menc::Note> candidates;
  menc::Note top = bass.transpose(span);
  // Collects each octave in which the top note also stays within the upper limit. The cap of 16
  // bounds the loop.
  while (bass.isValid() && top.isValid() && !isWrittenBelow(high, top) && candidates.size() < 16)
  {
    candidates.add(bass);
    bass = bass.transpose(octave);
    top = top.transpose(octave);
  }
  if (candidates.isEmpty())
    return menc::Note::invalid();
  if (candidates.size() == 1)
    return candidates.getFirst();
  // Two places get an even chance. drawFavouringMiddle(2) would give index 0 three times out of
  // four, as only the pair 1, 1 yields 1.
  if (candidates.size() == 2)
    return candidates[getGeneratorSystemRandom().nextInt(2)];
  return candidates[drawFavouringMiddle(candidates.size())];
}

std::unique_ptr<menc::Score> generateRomanScore(int clef, int key, int meter, const prim::Rational<long>& duration,
                                                const juce::Array<menc::Note>& notes)
{
  juce::Array<menc::ScoreData*> records;
  records.add(new menc::ClefData(clef, 1, 1));
  records.add(new menc::KeyData(key, 1, 1));
  records.add(new menc::MeterData(meter, 1, 1));
  // All notes start at beat 0; those after the bass carry the chord flag that joins them to it.
  for (int i = 0; i < notes.size(); ++i)
    records.add(new menc::NoteData(prim::Rational<long>(0, 1), duration, notes[i], {}, {}, {}, i > 0, 1, 1, 1));
  records.add(new menc::BarlineData(8, 1, 1));
  auto score = makePianoScore(records, {1}, {1});
  setGeneratedScoreInfo(*score, "Romans", 1, key, meter, 120, 1);
  return score;
}

juce::OwnedArray<menc::Score>& generateBlockRomanScores(juce::OwnedArray<menc::Score>& scores, int numScores,
                                                        const juce::Array<short>& clefVals,
                                                        const juce::Array<short>& sigVals,
                                                        const juce::Array<RomanChoice>& romans,
                                                        juce::Array<RomanChoice>* drawn)
{
  juce::StringArray clefNames, sigNames, romanTexts;
  for (short clef : clefVals)
    clefNames.add(menc::ClefTypeToString(clef).juceString());
  for (short sig : sigVals)
    sigNames.add(getKeySignatureIdentifier(sig));
  for (const RomanChoice& choice : romans)
    romanTexts.add(romanChoiceToString(choice));
  prim::console << "======= Block Roman Generator =======\n"
                << "numScores: " << numScores << ", allowable clefs: " << clefNames.joinIntoString(", ") << "\n"
                << "allowable sigs: " << sigNames.joinIntoString(", ") << "\n"
                << "romans: " << romanTexts.joinIntoString(", ") << "\n";

  ShuffleBag clefBag(clefVals.size());
  ShuffleBag sigBag(sigVals.size());
  ShuffleBag romanBag(romans.size());
  const norv::ChordTable& table = sharedChordTypeTable();
  scores.clear();
  if (drawn != nullptr)
    drawn->clearQuick();
  for (int l = 0; l < numScores; ++l)
  {
    const int clef = clefVals[pickFromShuffleBag(clefBag, true)];
    const RomanChoice choice = romans[pickFromShuffleBag(romanBag, true)];
    const int signature = sigVals[pickFromShuffleBag(sigBag, true)];
    const int key = choice.getKeyCode(signature);
    // A choice without a table entry or a bass that fits is reported and skipped, not redrawn, so
    // there can be fewer scores than numScores.
    const norv::ChordTableEntry* entry = norv::findChordTableEntry(table, choice.chordType);
    if (entry == nullptr)
    {
      reportUnexpected("Chord model is null!");
      continue;
    }
    const menc::Note bass = findRomanBassNote(clef, key, choice.rootCode, *entry);
    if (!bass.isValid())
    {
      reportUnexpected("No bass note!");
      continue;
    }
    juce::Array<menc::Note> notes;
    buildChordNotes(*entry, bass, notes);
    juce::StringArray noteNames;
    for (const menc::Note& note : notes)
      noteNames.add(menc::Note::toString(note, menc::SymbolsStyle).juceString());
    const int cKey = menc::KeyCode::fromTonic(cNatural, choice.mode);
    prim::console << l << ") clef=" << menc::ClefTypeToString(clef) << ", roman="
                  << menc::KeyCode::toString(key, menc::LettersStyle) << ":"
                  << choice.chordType.getRomanNumeralText(choice.rootCode, cKey) << ", chord=["
                  << noteNames.joinIntoString(", ") << "]\n";
    // Recorded only when a score follows, so drawn[i] belongs to scores[i] even after skipped
    // items.
    if (drawn != nullptr)
      drawn->add(choice);
    // The array owns the released score and deletes it when cleared.
    scores.add(generateRomanScore(clef, key, 8, prim::Rational<long>(1, 1), notes).release());
  }
  return scores;
}
