#pragma once
// The analyses besides the harmonic engine: chord symbols (analysis type 2),
// intervals (3), notes (5), scale degrees (6) and the blank answer line (4).
// Each walks the score into sonorities with a sonority parser in its own
// mode and turns them into one theory-line entry per sonority, the answers
// that the analysis tokens store and that students are graded against.
//
// A run: construct the context, the parser on the score and the context,
// walk, the context's makeEntries (and, for chord symbols, the findings),
// store the entries; the parser goes before the context.
#include "score/Music.h"
#include "theory/ChordTables.h"
#include "theory/GraphWalk.h"
#include "theory/Sonority.h"
#include "theory/SonorityParser.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

namespace norv
{
// What every simple analysis holds for one run: the score header (only its
// key is read), the sonorities and one entry per sonority, in parallel.
struct SimpleAnalysisContext
{
  menc::ScoreInfo header;
  juce::OwnedArray<menc::TheoryLineEntry> entries;
  SonorityList sonorities; // destroyed first, front to back

  SimpleAnalysisContext() = default;
  SimpleAnalysisContext(const SimpleAnalysisContext&) = delete;
  SimpleAnalysisContext& operator=(const SimpleAnalysisContext&) = delete;

protected:
  // A new entry for the sonority with its index, and its silent flag.
  menc::TheoryLineEntry& addEntry(const Sonority& sonority);
};

struct ChordSymbolAnalysisContext : SimpleAnalysisContext
{
  // Complete chords only, among them the augmented triad with major seventh
  // (55 entries): each sonority's own notes must spell one exactly.
  ChordTable chordTypeTable;

  ChordSymbolAnalysisContext();
  // Chord type and root of each sonority, its key change, metric stress and
  // its figured bass in the key of the last key signature met.
  void makeEntries();
  // The "Unidentified Chord" finding on every sounding sonority without a
  // chord, once per sonority.
  void addUnidentifiedChordErrors();
};

struct IntervalAnalysisContext : SimpleAnalysisContext
{
  // The interval from the lowest to the highest sounding note; a sonority
  // with fewer than two sounding notes is unanalyzable.
  void makeEntries();
};

struct NoteAndDegreeAnalysisContext : SimpleAnalysisContext
{
  bool degreeMode; // scale degrees (type 6) rather than notes (type 5)

  explicit NoteAndDegreeAnalysisContext(bool degreeMode) : degreeMode(degreeMode) {}
  // The single sounding note of each sonority with its scale degree in the
  // key in force (natural minor for minor keys); any other count of sounding
  // notes is unanalyzable. In degree mode a note that is no diatonic, raised
  // or lowered degree gets the "Incorrect Scale Degree" finding. A key
  // signature is taken up at the first sonority after it, a silent one too.
  void makeEntries();
  void analyzeSonority(menc::TheoryLineEntry& entry, const Sonority& sonority, int keyCode,
                       const juce::Array<int>& scale) const;
};

struct BlankAnalysisContext : SimpleAnalysisContext
{
  // Index, silent flag and island; nothing else, not even the stress.
  void makeEntries();
};

// The walk of a score into a simple analysis's sonorities. Unlike the
// harmonic engine's walk it keeps tied notes whole.
class SimpleAnalysisParser : public menc::GraphToScoreDataHandler
{
public:
  SimpleAnalysisParser(menc::Music& music, SimpleAnalysisContext& context, int mode, const ChordTable* table);

  void begin(const prim::String& title, int number, int partCount, const juce::Array<prim::String>& partNames) override;
  void parseSonority(const prim::Rational<long>& start, const prim::Rational<long>& duration,
                     const juce::Array<menc::ScoreData*>& records, graph::Island* island) override;
  void end() override {}

private:
  SonorityParser parser;
};

class GraphToChordSymbolAnalysisParser : public SimpleAnalysisParser
{
public:
  GraphToChordSymbolAnalysisParser(menc::Music& music, ChordSymbolAnalysisContext& context)
      : SimpleAnalysisParser(music, context, ChordIdentificationMode, &context.chordTypeTable)
  {
  }
};

class GraphToIntervalAnalysisParser : public SimpleAnalysisParser
{
public:
  GraphToIntervalAnalysisParser(menc::Music& music, IntervalAnalysisContext& context)
      : SimpleAnalysisParser(music, context, IntervalMode, nullptr)
  {
  }
};

class GraphToNoteAndDegreeAnalysisParser : public SimpleAnalysisParser
{
public:
  GraphToNoteAndDegreeAnalysisParser(menc::Music& music, NoteAndDegreeAnalysisContext& context)
      : SimpleAnalysisParser(music, context, NoteAndDegreeMode, nullptr)
  {
  }
};

class GraphToBlankAnalysisParser : public SimpleAnalysisParser
{
public:
  GraphToBlankAnalysisParser(menc::Music& music, BlankAnalysisContext& context)
      : SimpleAnalysisParser(music, context, BlankMode, nullptr)
  {
  }
};

// The answers of each type, computed after the walk.
void storeChordSymbolAnswers(ChordSymbolAnalysisContext& context);
void storeIntervalAnswers(IntervalAnalysisContext& context);
void storeNoteAndDegreeAnswers(NoteAndDegreeAnalysisContext& context);
void storeBlankAnswers(BlankAnalysisContext& context);

// The intervals above the tonic of the scale of a key mode (1 major ..
// 7 locrian), degrees 1 to 7. Minor: variant 1 the ascending melodic, 2 the
// harmonic, any other the natural scale. Empty for any other mode.
juce::Array<menc::Interval> scaleIntervals(int mode, int variant);
// The spellings of the key's scale from degree 1 to 7; nothing for a key
// without a mode.
void collectScaleSpellings(int keyCode, int variant, juce::Array<int>& spellings);
// The scale-degree code (degree * 16 + alteration: 1 lowered, 2 diatonic,
// 3 raised) of a spelling in the scale; 0 when its letter is not in the scale
// or it lies two or more steps off.
int scaleDegreeOfSpelling(const juce::Array<int>& scale, int spelling);
} // namespace norv
