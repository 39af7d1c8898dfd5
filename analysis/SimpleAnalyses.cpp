/*
 * Turns the sonorities of a walked score into one answer entry each, and spells the scales that
 * scale degrees are read from. The parser's constructor puts the score header into the context,
 * its callbacks feed the sonority parser that works on the context's list, and the store functions
 * run makeEntries once the walk is over. Entries are appended in list order, so one index names
 * the same sonority in both lists. makeEntries does not clear first and is meant for one call per
 * context.
 */
#include "analysis/SimpleAnalyses.h"

#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "graph/MusicNode.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

namespace norv
{
menc::TheoryLineEntry& SimpleAnalysisContext::addEntry(const Sonority& sonority)
{
  // The array owns the entry, so the returned reference is good for as long as the context keeps
  // its entries.
  auto* entry = entries.add(new menc::TheoryLineEntry);
  entry->setSonorityNumber(sonority.index);
  entry->setInactive(sonority.isRest() ? menc::TheoryLineEntry::Silent : 0);
  // storeAnalysis finds the token through this island, and an entry with a null island ends its
  // loop.
  entry->setIsland(sonority.getIsland());
  return *entry;
}

//------------------------------------------------------------------------------
// Chord symbols

ChordSymbolAnalysisContext::ChordSymbolAnalysisContext()
{
  // The parser receives the address of this table, so it is filled here, before a parser can be
  // built on the context.
  buildChordSymbolTable(chordTypeTable);
}

void ChordSymbolAnalysisContext::makeEntries()
{
  // A sonority's key is 0 unless it brings a change, so the key in force is carried along. With
  // keys 0, K, 0 the figured bass is read in the header's key, K and K, while the entries store 0,
  // K, 0.
  int runningKey = header.key;
  for (const Sonority* sonority : sonorities)
  {
    menc::TheoryLineEntry& entry = addEntry(*sonority);
    entry.setChordType(sonority->chordType);
    entry.setPitch(prim::int16(sonority->getRootSpelling()));
    entry.setMetricStress(prim::int16(sonority->getMetricStress()));
    // Updated before the figured bass is computed, so the sonority that brings a new key is
    // already read in it.
    if (sonority->key != 0)
      runningKey = sonority->key;
    entry.setKey(prim::int16(sonority->key));
    entry.setFiguredBass(AnalysisContext::analyzeFiguredBass(*sonority, runningKey));
  }
}

void ChordSymbolAnalysisContext::addUnidentifiedChordErrors()
{
  // Entries are matched by index and must exist already; before makeEntries the list is empty and
  // no finding would be made.
  for (int i = 0; i < sonorities.size() && i < entries.size(); ++i)
  {
    const Sonority& sonority = *sonorities[i];
    if (sonority.isRest() || sonority.hasChord())
      continue;
    menc::TheoryAnnotation finding(UnidentifiedChord, ErrorLevel, errorCodeName(UnidentifiedChord, false), "",
                                   errorCodeLabel(UnidentifiedChord));
    // Filled in after construction because explainChord takes the finding itself as an argument,
    // and before the finding is added to the entry.
    finding.explanation = explainChord(finding, sonority);
    entries[i]->addAnnotation(finding);
  }
}

//------------------------------------------------------------------------------
// Intervals

void IntervalAnalysisContext::makeEntries()
{
  for (const Sonority* sonority : sonorities)
  {
    menc::TheoryLineEntry& entry = addEntry(*sonority);
    // A silent sonority gets neither an interval nor the unanalyzable mark, just its stress and
    // key like the others.
    if (!sonority->isRest())
    {
      // Both outer notes are tested for null because the interval is taken from them directly;
      // notes between them play no part.
      if (sonority->countSoundingNotes() < 2 || sonority->bassNote == nullptr || sonority->topNote == nullptr)
        entry.setUnanalyzable(true);
      else
        entry.setInterval(menc::Interval::between(sonority->bassNote->note, sonority->topNote->note));
    }
    entry.setMetricStress(prim::int16(sonority->getMetricStress()));
    entry.setKey(prim::int16(sonority->key));
  }
}

//------------------------------------------------------------------------------
// Notes and scale degrees

void NoteAndDegreeAnalysisContext::makeEntries()
{
  int keyCode = header.key;
  juce::Array<int> scale;
  // Variant 0 selects the natural form for minor keys. The scale is kept between sonorities and
  // rebuilt only when a key arrives.
  collectScaleSpellings(keyCode, 0, scale);
  for (const Sonority* sonority : sonorities)
  {
    menc::TheoryLineEntry& entry = addEntry(*sonority);
    // A key signature whose first sonority is silent still changes the key
    // the following notes are measured in.
    if (sonority->key != 0)
    {
      keyCode = sonority->key;
      // collectScaleSpellings appends, so without this the old key's seven degrees would stay in
      // front and be matched first.
      scale.clearQuick();
      collectScaleSpellings(keyCode, 0, scale);
    }
    // Stores the sonority's own key, 0 where nothing changes, and not the carried keyCode.
    entry.setKey(prim::int16(sonority->key));
    if (!sonority->isRest())
      analyzeSonority(entry, *sonority, keyCode, scale);
    entry.setMetricStress(prim::int16(sonority->getMetricStress()));
  }
}

void NoteAndDegreeAnalysisContext::analyzeSonority(menc::TheoryLineEntry& entry, const Sonority& sonority,
                                                   int keyCode, const juce::Array<int>& scale) const
{
  const Sonority::NoteInfo* top = sonority.getTopNote();
  if (sonority.countSoundingNotes() != 1 || top == nullptr)
  {
    entry.setUnanalyzable(true);
    return;
  }
  entry.setPitch(top->note);
  const int degree = scaleDegreeOfSpelling(scale, top->note.getSpelling());
  // Pitch and degree are stored in both modes, a degree of 0 included; the modes part at the next
  // test.
  entry.setScaleDegree(prim::uint16(degree));
  if (!degreeMode || degree != 0)
    return;
  prim::String explanation = errorCodeName(IncorrectScaleDegree, false);
  explanation << ". The note " << menc::Note::toString(top->note, menc::SymbolsStyle)
              << " is not a diatonic, raised or lowered scale degree in the key of "
              << menc::KeyCode::toString(keyCode, menc::WordsStyle) << ".";
  entry.addAnnotation(menc::TheoryAnnotation(IncorrectScaleDegree, ErrorLevel, errorCodeName(IncorrectScaleDegree, true),
                                             explanation, errorCodeLabel(IncorrectScaleDegree)));
}

//------------------------------------------------------------------------------
// Blank

void BlankAnalysisContext::makeEntries()
{
  for (const Sonority* sonority : sonorities)
    addEntry(*sonority);
}

//------------------------------------------------------------------------------
// Parsers and answers

SimpleAnalysisParser::SimpleAnalysisParser(menc::Music& music, SimpleAnalysisContext& context, int mode,
                                           const ChordTable* table)
    : GraphToScoreDataHandler(music), parser(context.sonorities, mode, table)
{
  // makeEntries starts from this header's key, so it has to be in place before the answers are
  // computed.
  context.header = music.scoreInfo;
}

void SimpleAnalysisParser::begin(const prim::String&, int, int, const juce::Array<prim::String>&)
{
  // Looks through the score for multi-note chords up front, as the sonority parser is told the
  // result before its first sonority.
  parser.begin(voices, !menc::hasMultiNoteChord(music.getTop()));
}

void SimpleAnalysisParser::parseSonority(const prim::Rational<long>&, const prim::Rational<long>& duration,
                                         const juce::Array<menc::ScoreData*>& records, graph::Island* island)
{
  // The start time is not handed on; the sonority parser gets durations, so it depends on the
  // calls coming in the order of the walk.
  parser.parse(duration, records, island);
}

void storeChordSymbolAnswers(ChordSymbolAnalysisContext& context)
{
  // Has to come first: the findings are attached to the entries made here.
  context.makeEntries();
  context.addUnidentifiedChordErrors();
}

void storeIntervalAnswers(IntervalAnalysisContext& context)
{
  context.makeEntries();
}

void storeNoteAndDegreeAnswers(NoteAndDegreeAnalysisContext& context)
{
  context.makeEntries();
}

void storeBlankAnswers(BlankAnalysisContext& context)
{
  context.makeEntries();
}

//------------------------------------------------------------------------------
// Scales

juce::Array<menc::Interval> scaleIntervals(int mode, int variant)
{
  // Interval codes quality * 16 + number, degrees 1 to 7.
  static const int scales[][7] = {
      {0x61, 0x72, 0x73, 0x64, 0x65, 0x76, 0x77}, // major
      {0x61, 0x72, 0x53, 0x64, 0x65, 0x76, 0x57}, // dorian
      {0x61, 0x52, 0x53, 0x64, 0x65, 0x56, 0x57}, // phrygian
      {0x61, 0x72, 0x73, 0x84, 0x65, 0x76, 0x77}, // lydian
      {0x61, 0x72, 0x73, 0x64, 0x65, 0x76, 0x57}, // mixolydian
      {0x61, 0x72, 0x53, 0x64, 0x65, 0x56, 0x57}, // natural minor
      {0x61, 0x52, 0x53, 0x64, 0x45, 0x56, 0x57}, // locrian
      {0x61, 0x72, 0x53, 0x64, 0x65, 0x76, 0x77}, // ascending melodic minor
      {0x61, 0x72, 0x53, 0x64, 0x65, 0x56, 0x77}, // harmonic minor
  };
  juce::Array<menc::Interval> intervals;
  if (mode < menc::KeyCode::Ionian || mode > menc::KeyCode::Locrian)
    return intervals;
  int row = mode - 1;
  // Rows 0 to 6 follow the modes 1 to 7, and the two extra minor scales come after them: variant 1
  // gives row 7, variant 2 row 8, any other stays on row 5. Other modes ignore the variant.
  if (mode == menc::KeyCode::Aeolian && (variant == 1 || variant == 2))
    row = 6 + variant;
  for (int code : scales[row])
    intervals.add(menc::Interval(code));
  return intervals;
}

void collectScaleSpellings(int keyCode, int variant, juce::Array<int>& spellings)
{
  const int tonic = menc::KeyCode::getTonic(keyCode);
  // Nothing is appended, so a list that came in empty stays empty and every note measured against
  // it gets degree 0.
  if (tonic < 0 || tonic == 63)
    return;
  // Only spellings are collected, so the octave 4 does not appear in the result.
  const menc::Note tonicNote(tonic, 4);
  for (const menc::Interval& interval : scaleIntervals(menc::KeyCode::getMode(keyCode), variant))
  {
    const menc::Note note = tonicNote.transpose(interval);
    // A degree that cannot be spelt keeps its place and matches no letter.
    spellings.add(note.isValid() ? note.getSpelling() : -1);
  }
}

int scaleDegreeOfSpelling(const juce::Array<int>& scale, int spelling)
{
  if (spelling < 0)
    return 0;
  const int letter = menc::spellingLetter(spelling);
  for (int position = 0; position < scale.size(); ++position)
  {
    const int degreeSpelling = scale[position];
    // Matching is by letter alone, accidentals being compared afterwards, so an altered note still
    // finds its degree.
    if (degreeSpelling < 0 || menc::spellingLetter(degreeSpelling) != letter)
      continue;
    // Positive when the note lies below the scale's degree. In G major, whose seventh degree is F
    // sharp, F natural gives 1 and is lowered, F sharp 0 and diatonic, F double sharp -1 and
    // raised.
    const int difference = menc::spellingAccidental(degreeSpelling) - menc::spellingAccidental(spelling);
    const int alteration = difference == 0 ? 2 : difference == 1 ? 1 : difference == -1 ? 3 : 0;
    // No later position needs trying, since the seven degrees of a scale each have a letter of
    // their own.
    if (alteration == 0)
      return 0;
    // Position 6 with a lowered note gives 7 * 16 + 1 = 113. The mask leaves degrees 1 to 7
    // unchanged, as 7 * 16 = 112 still fits in seven bits.
    return (((position + 1) * 16) & 0x7F) | alteration;
  }
  // Reached when the scale is empty or the degree with this letter could not be spelt and holds
  // -1.
  return 0;
}
} // namespace norv
