#include "checker/ErrorCodes.h"
#include "graph/MusicNode.h"
#include "tests/support/Pitches.h"
#include "tests/support/ScoreText.h"
#include "tests/theory/EntryDescription.h"
#include "tonal/KeyCode.h"
#include "analysis/SimpleAnalyses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace norv;
using menc::testing::describe;

// One run of a simple analysis over a score written as text: walk, answers.
template <class Context, class Parser>
struct Run
{
  std::unique_ptr<menc::Music> music;
  Context context;

  template <class... ContextArgs>
  Run(const char* text, void (*answer)(Context&), ContextArgs... args)
      : music(snvtest::scoreFromText(text)), context(args...)
  {
    Parser parser(*music, context);
    parser.walk();
    answer(context);
  }

  const menc::TheoryLineEntry& entry(int i) const
  {
    if (i >= context.entries.size())
      std::abort();
    return *context.entries[i];
  }
  // The entries as described by the fields they set, with "rest" and "x"
  // (unanalyzable) flags and the codes of their findings.
  std::vector<std::string> described() const
  {
    std::vector<std::string> out;
    for (const menc::TheoryLineEntry* e : context.entries)
    {
      std::string text = describe(*e);
      auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
      if (e->getInactive() & menc::TheoryLineEntry::Silent)
        add("rest");
      if (e->isUnanalyzable())
        add("x");
      for (const menc::TheoryAnnotation& a : e->getAnnotations())
        add("!" + std::to_string(a.code));
      out.push_back(text);
    }
    return out;
  }
};

struct ChordSymbols : Run<ChordSymbolAnalysisContext, GraphToChordSymbolAnalysisParser>
{
  explicit ChordSymbols(const char* text) : Run(text, storeChordSymbolAnswers) {}
};
struct Intervals : Run<IntervalAnalysisContext, GraphToIntervalAnalysisParser>
{
  explicit Intervals(const char* text) : Run(text, storeIntervalAnswers) {}
};
struct Notes : Run<NoteAndDegreeAnalysisContext, GraphToNoteAndDegreeAnalysisParser>
{
  Notes(const char* text, bool degrees) : Run(text, storeNoteAndDegreeAnswers, degrees) {}
};
struct Blank : Run<BlankAnalysisContext, GraphToBlankAnalysisParser>
{
  explicit Blank(const char* text) : Run(text, storeBlankAnswers) {}
};

using Lines = std::vector<std::string>;

TEST(ChordSymbolAnalysis, EachSonorityIsAChordOfItsOwnNotesOrAFinding)
{
  struct Case
  {
    const char* score;
    Lines entries;
  };
  const Case cases[] = {
      {"| C3 G3 E4 C5 | E3 G3 C4 C5", {"ct=603/1 pitch=C", "ct=603/2 pitch=C"}},
      {"chordal | G3 C4 E4", {"ct=603/3 pitch=C"}},
      // In this analysis's table, not in the engine's.
      {"chordal | C4 E4 G#4 B4", {"ct=A34/1 pitch=C"}},
      // Two notes, or a passing tone, make no chord here.
      {"| C4 E4 | R R | C4 E4", {"!969", "rest", "!969"}},
      {"| C3 E4 G4 | D3 F4 G4", {"ct=603/1 pitch=C", "!969"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChordSymbols(c.score).described(), c.entries) << c.score;
}

TEST(ChordSymbolAnalysis, TheFindingExplainsTheNotes)
{
  const ChordSymbols run("| C4 E4");
  ASSERT_EQ(run.entry(0).getNumAnnotations(), 1);
  const menc::TheoryAnnotation a = run.entry(0).getAnnotation(0);
  EXPECT_EQ(a.level, ErrorLevel);
  EXPECT_EQ(a.label, "Unidentified Chord");
  EXPECT_EQ(a.abbreviation, errorCodeLabel(UnidentifiedChord));
  EXPECT_EQ(a.explanation, "Unidentified Chord. The notes C4 E4 are not recognized as a chord.");
}

TEST(ChordSymbolAnalysis, KeyOnlyWhereASignatureStandsAndFiguresInTheKeyInForce)
{
  // Two sharps after the first chord: the entry after the signature names D
  // major, the next one no key, and the figures of both are written in D
  // major, where the F sharp of the chord needs no accidental.
  const ChordSymbols run("key:0 | D3 A3 F#4 | key:2 | D3 A3 F#4 | D3 A3 F#4");
  EXPECT_EQ(run.entry(0).getKey(), menc::KeyCode::make(8, menc::KeyCode::Ionian));
  EXPECT_EQ(run.entry(1).getKey(), menc::KeyCode::make(10, menc::KeyCode::Ionian));
  EXPECT_EQ(run.entry(2).getKey(), 0);
  EXPECT_EQ(run.entry(2).getFiguredBass(), run.entry(1).getFiguredBass());
  EXPECT_NE(run.entry(0).getFiguredBass(), run.entry(1).getFiguredBass());
}

TEST(IntervalAnalysis, FromTheLowestToTheHighestSoundingNote)
{
  struct Case
  {
    const char* score;
    Lines entries;
  };
  const Case cases[] = {
      {"| C3 E4", {"int=7/3/1+"}},                       // a major tenth
      {"| E4 E4", {"int=6/1/0+"}},                       // unison
      {"| C3 G4 E4", {"int=6/5/1+"}},                    // the voices between do not count
      {"| C3 R | R R | R E4", {"x", "rest", "x"}},       // one sounding note is not an interval
      {"key:2 | D3 F#3", {"key=DM int=7/3/0+"}},          // the key of the signature, as found
  };
  for (const Case& c : cases)
    EXPECT_EQ(Intervals(c.score).described(), c.entries) << c.score;
}

TEST(NoteAndDegreeAnalysis, OneSoundingNoteWithItsDegree)
{
  struct Case
  {
    const char* score;
    bool degrees;
    Lines entries;
  };
  const Case cases[] = {
      {"key:0 | Bb3", false, {"key=CM deg=71 pitch=Bb oct=3"}},
      {"key:0 | Bb3", true, {"key=CM deg=71 pitch=Bb oct=3"}},
      {"key:0 | C4 E4 G4", true, {"key=CM x"}},
      {"key:0 | E##4", false, {"key=CM pitch=E## oct=4"}},
      {"key:0 | E##4", true, {"key=CM pitch=E## oct=4 !1340"}},
      // Natural minor: B and A natural raised, E natural raised.
      {"key:-3m | B3 | A3 | E4 | Bb3", false,
       {"key=Cm deg=73 pitch=B oct=3", "deg=63 pitch=A oct=3", "deg=33 pitch=E oct=4", "deg=72 pitch=Bb oct=3"}},
      // No key: no scale, every note a finding.
      {"| G4", true, {"pitch=G oct=4 !1340"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Notes(c.score, c.degrees).described(), c.entries) << c.score << (c.degrees ? " degrees" : " notes");
}

TEST(NoteAndDegreeAnalysis, TheFindingNamesTheNoteAndTheKey)
{
  const Notes run("key:0 | E##4", true);
  const menc::TheoryAnnotation a = run.entry(0).getAnnotation(0);
  EXPECT_EQ(a.level, ErrorLevel);
  EXPECT_EQ(a.label, errorCodeName(IncorrectScaleDegree, true));
  EXPECT_EQ(a.explanation, "Incorrect Scale Degree. The note E##4 is not a diatonic, raised or lowered scale degree "
                           "in the key of C-major.");
  const Notes keyless("| G4", true);
  EXPECT_TRUE(keyless.entry(0).getAnnotation(0).explanation.EndsWith(" in the key of ."));
}

TEST(NoteAndDegreeAnalysis, AKeySignatureBeforeARestIsTakenUp)
{
  // The signature's first sonority is silent; F sharp after it is the third
  // of D major, not a raised fourth of C major.
  const Notes run("key:0 | C4 | key:2 | R | F#4", true);
  EXPECT_EQ(run.described(), (Lines{"key=CM deg=12 pitch=C oct=4", "key=DM rest", "deg=32 pitch=F# oct=4"}));
}

TEST(BlankAnalysis, OnlyIndexSilenceAndIsland)
{
  const Blank run("3/4 | C4 | R | E4");
  ASSERT_EQ(run.context.entries.size(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(run.entry(i).getSonorityNumber(), i);
    EXPECT_EQ(run.entry(i).getMetricStress(), 0);
    EXPECT_EQ(run.entry(i).getIsland(), static_cast<graph::Node*>(run.context.sonorities[i]->getIsland()));
    EXPECT_NE(run.entry(i).getIsland(), nullptr);
  }
  EXPECT_EQ(run.described(), (Lines{"", "rest", ""}));
}

TEST(Scales, DegreesOfSpellingsInAScale)
{
  juce::Array<int> dMajor;
  collectScaleSpellings(menc::KeyCode::make(10, menc::KeyCode::Ionian), 0, dMajor);
  ASSERT_EQ(dMajor.size(), 7);
  struct Case
  {
    const char* note;
    int degree;
  };
  for (const Case& c : {Case{"F#4", 0x32}, Case{"F4", 0x31}, Case{"C4", 0x71}, Case{"G#4", 0x43}, Case{"E#4", 0x23},
                        Case{"F##4", 0x33}, Case{"Fb4", 0}, Case{"Fbb4", 0}, Case{"D4", 0x12}, Case{"C#4", 0x72}})
    EXPECT_EQ(scaleDegreeOfSpelling(dMajor, snvtest::pitch(c.note).getSpelling()), c.degree) << c.note;

  juce::Array<int> none;
  collectScaleSpellings(0, 0, none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(scaleDegreeOfSpelling(none, snvtest::pitch("C4").getSpelling()), 0);

  // The minor variants of the scale exercises.
  juce::Array<int> aMinor;
  for (int variant : {1, 2, 0})
  {
    aMinor.clearQuick();
    collectScaleSpellings(menc::KeyCode::make(8, menc::KeyCode::Aeolian), variant, aMinor);
    const int sixth = scaleDegreeOfSpelling(aMinor, snvtest::pitch("F#4").getSpelling());
    const int seventh = scaleDegreeOfSpelling(aMinor, snvtest::pitch("G#4").getSpelling());
    EXPECT_EQ(sixth, variant == 1 ? 0x62 : 0x63) << variant;
    EXPECT_EQ(seventh, variant == 0 ? 0x73 : 0x72) << variant;
  }
  EXPECT_TRUE(scaleIntervals(0, 0).isEmpty());
  EXPECT_TRUE(scaleIntervals(8, 0).isEmpty());
}
} // namespace
