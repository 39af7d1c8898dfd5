/*
 * Runs the harmonic analysis on short scores written as text and compares what it leaves in the
 * context: printed reports, metric stresses, changed notes, chords, tonal centres and gaps. The
 * shared helper parses the score, sets its title and number and runs the analysis in its
 * constructor, so tests using it start from a finished run. Others build a bare context and fill
 * just the fields that one function reads. The reports go to standard output, so it has to be
 * captured around the calls that print.
 */
#include "checker/AnalysisContext.h"

#include "graph/MusicNode.h"
#include "score/Music.h"
#include "tests/support/Pitches.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

using namespace norv;
using R = prim::Rational<long>;

namespace
{
struct Analysis
{
  std::unique_ptr<menc::Music> music;
  // Declared after the score, so it is destroyed before the score it analysed.
  AnalysisContext context{AnalysisSettings()};

  explicit Analysis(const char* text, const char* title = "", const char* number = "")
      : music(snvtest::scoreFromText(text))
  {
    // Title and number must be set before the run, which carries them into the context; the number
    // is text in the score and an integer there.
    music->scoreInfo.title = title;
    music->scoreInfo.number = number;
    context.run(*music, 0);
  }

  // What the two reports print.
  std::string report()
  {
    // googletest allows one capture of standard output at a time, so this must not be called while
    // a test is capturing for itself.
    testing::internal::CaptureStdout();
    context.printScore();
    context.printSonorities();
    return testing::internal::GetCapturedStdout();
  }

  juce::String stresses() const
  {
    juce::StringArray values;
    for (const Sonority* s : context.sonorities)
      values.add(juce::String(s->metricStress));
    return values.joinIntoString(" ");
  }
};
} // namespace

TEST(AnalysisContext, WalkIntoSonoritiesAndReport)
{
  Analysis a("grand 4/4 key:0 | C3 G3 E4 C5 | F2 F3 A4 C5 | G2 D4 B4 G5 | C3^ E4^ G4^ C5^", "Chorale", "3");
  // The report counts sonorities from 1 while getSonority counts from 0: the line numbered 3, at
  // 1/2, is getSonority(2). The fermatas on the last chord give the EOP at its end.
  EXPECT_EQ(a.report(), "Score: \"Chorale\" 3\n"
                        "1: 0/1 5 C3 G3 E4 C5 M 1 5 3 1\n"
                        "2: 1/4 3 F2 F3 A4 C5 M 1 1 3 5\n"
                        "3: 1/2 4 G2 D4 B4 G5 M 1 5 3 1\n"
                        "4: 3/4 3 C3 E4 G4 C5 M 1 3 5 1 EOP\n");
  const AnalysisContext& c = a.context;
  EXPECT_EQ(c.title, "Chorale");
  EXPECT_EQ(c.number, 3);
  EXPECT_TRUE(c.voicedTexture);
  EXPECT_TRUE(c.settings.classifyNonHarmonicTones);
  EXPECT_EQ(c.presetKey, 0x18);
  EXPECT_EQ(c.presetMeter, 8);
  EXPECT_EQ(c.voiceNumbers, juce::Array<int>({2, 1, 4, 3}));
  EXPECT_EQ(c.getSonority(2)->island, c.getSonority(1)->getNext()->island);
  // Without this the comparison above would also hold if both islands were null.
  EXPECT_NE(c.getSonority(2)->island, nullptr);
  EXPECT_EQ(c.getSonority(2)->getNoteInfo(0)->node->getChordToken()->beat, R(1, 2));

  // A second run starts afresh.
  a.context.run(*a.music, 2);
  // Still four and not eight: the sonorities of the first run are dropped, not added to.
  EXPECT_EQ(a.context.getNumSonorities(), 4);
  EXPECT_EQ(a.context.assessmentType, 2);
}

TEST(AnalysisContext, ChordsOfTheSonorities)
{
  // Chordal texture: the notes of each chord are sorted by pitch; the engine
  // does not classify non-harmonic tones here whatever the setting says.
  Analysis a("chordal 3/4 | C3 E4 G4 C5 | F2 G3 B3 D4 | E3 G4 C5 | C4 D4 | R");
  // The second chord is read from its root G although F is lowest, so its members from the bass up
  // are 7 1 3 5. Two notes a second apart give an empty chord but keep their line, while the
  // closing rest gets no line.
  EXPECT_EQ(a.report(), "Score: \"\" \n"
                        "1: 0/1 5 C3 E4 G4 C5 M 1 3 5 1\n"
                        "2: 1/4 3 F2 G3 B3 D4 Mm42 7 1 3 5\n"
                        "3: 1/2 3 E3 G4 C5 M6 3 5 1\n"
                        "4: 3/4 5 C4 D4 empty\n");
  EXPECT_FALSE(a.context.voicedTexture);
  EXPECT_FALSE(a.context.settings.classifyNonHarmonicTones);
  EXPECT_EQ(a.context.getSonority(1)->getRootSpelling(), menc::makeSpellingIndex(menc::LetterG, menc::Natural));
}

TEST(AnalysisContext, MetricStressInSixEight)
{
  Analysis a("6/8 | C4:1/8 | D4:1/8 | E4:1/8 | F4:1/8 | G4:1/8 | A4:1/16 | B4:1/16 | C5:1/8");
  // The eighths fall at 0/8 to 5/8. The bar line gets 5, the second dotted beat at 3/8 gets 3 and
  // the other eighths 2. The sixteenth at 11/16 gets 1, and the last note opens the next bar with
  // 5 again.
  EXPECT_EQ(a.stresses(), "5 2 2 3 2 2 1 5");
}

TEST(AnalysisContext, EmptyScore)
{
  menc::Music empty;
  AnalysisContext context{AnalysisSettings()};
  context.run(empty, 0);
  testing::internal::CaptureStdout();
  context.printScore();
  context.printSonorities();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Score: \"\" \n");
  EXPECT_EQ(context.getNumSonorities(), 0);
  // An index past the end gives null, so callers can ask without checking the count first.
  EXPECT_EQ(context.getSonority(0), nullptr);
}

TEST(AnalysisContext, TitleQuotes)
{
  struct Case
  {
    const char* title;
    const char* number;
    const char* line;
  };
  // A quotation mark already at either end of the title is not doubled, and a title of one mark
  // prints as an empty pair. The number is printed when positive; 0 and -4 leave just the space
  // after the title.
  const Case cases[] = {
      {"Chorale", "0", "Score: \"Chorale\" \n"},
      {"\"Quoted\"", "-4", "Score: \"Quoted\" \n"},
      {"Ends\"", "12", "Score: \"Ends\" 12\n"},
      {"\"", "", "Score: \"\" \n"},
  };
  for (const Case& c : cases)
  {
    AnalysisContext context{AnalysisSettings()};
    context.title = c.title;
    // An empty text converts to 0 and so prints like a score without a number.
    context.number = juce::String(c.number).getIntValue();
    testing::internal::CaptureStdout();
    context.printScore();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.title;
  }
}

TEST(AnalysisContext, VoiceCollisionIsReportedAndLaterReadsAreSafe)
{
  // The capture has to start before the helper is built, because its constructor runs the analysis
  // and the message is printed there.
  testing::internal::CaptureStdout();
  Analysis a("4/4 | C3 E4@1 C5 | D3 F4 D5 | E3 - E5");
  const std::string walkOutput = testing::internal::GetCapturedStdout();
  EXPECT_EQ(walkOutput, "Error: in sonority 0 the monophonic analysis has 3 voices but 4 notes\n");
  const AnalysisContext& c = a.context;
  ASSERT_EQ(c.getNumSonorities(), 3);
  EXPECT_EQ(c.getSonority(0)->getVoiceCount(), 4);
  EXPECT_EQ(c.getSonority(1)->getVoiceCount(), 3);

  // Every later reader may go by any sonority's voice count.
  for (const Sonority* s : c.sonorities)
    for (int v = 0; v < 4; ++v)
    {
      // Voice 3 exists in the first sonority, which has four notes, but lies past the end of the
      // second, which has three. The results are ignored: the calls only have to return.
      s->findNext(NewPitchInVoice, v);
      s->findPrevious(NewNoteInVoice, v);
      juce::Array<Sonority::NoteInfo*> changed;
      c.collectChangedNotes(*s, changed, true);
      c.collectChangedNotes(*s, changed, false);
      s->getNote(v);
    }
  testing::internal::CaptureStdout();
  c.printSonorities();
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

TEST(AnalysisContext, ChangedNotes)
{
  Analysis voiced("| C3 E4 G4 | - E4 A4 | C3 F4 A4 | R F4 B4");
  auto changed = [](const AnalysisContext& c, int index, bool strict) {
    juce::Array<Sonority::NoteInfo*> list;
    const bool any = c.collectChangedNotes(*c.getSonority(index), list, strict);
    juce::Array<menc::Note> notes;
    for (auto* info : list)
      notes.add(info->note);
    // The returned flag must agree with the list, so each call below checks both.
    EXPECT_EQ(any, !list.isEmpty());
    return snvtest::pitchesText(notes);
  };
  const AnalysisContext& c = voiced.context;
  // The first sonority has nothing before it, so its notes all count as changed.
  EXPECT_EQ(changed(c, 0, false), "C3 E4 G4");
  EXPECT_EQ(changed(c, 1, false), "E4 A4"); // the held bass is not struck again
  EXPECT_EQ(changed(c, 1, true), "A4");     // nor is E4, which sounded in the voice before
  // The bass struck again after being held counts even in strict mode; the repeated A4 does not.
  EXPECT_EQ(changed(c, 2, true), "C3 F4");
  EXPECT_EQ(changed(c, 3, false), "F4 B4"); // a rest is never among them
  EXPECT_EQ(changed(c, 3, true), "B4");

  // Chordal texture: strict leaves out pitches the previous sonority had in
  // any voice.
  Analysis chordal("chordal | C3 E4 G4 | E3 G4 C5");
  // G4 is left out although it moves from the top of one chord to the middle of the next. E3
  // stays, since the E before it was in another octave.
  EXPECT_EQ(changed(chordal.context, 1, true), "E3 C5");
  EXPECT_EQ(changed(chordal.context, 1, false), "E3 G4 C5");
}

TEST(AnalysisContext, IdentifyFromNotesAndIncompleteChords)
{
  Analysis a("| C3 E4 Bb4");
  juce::Array<menc::Note> normalized;
  const menc::ChordType type = a.context.identifyFromNotes(a.context.getSonority(0)->notes, normalized);
  EXPECT_EQ(type.getWord(), menc::ChordType(0xA23, 1, 4).getWord());
  // The upper notes are brought down to within an octave of the bass: E4 becomes E3 and Bb4
  // becomes Bb3.
  EXPECT_EQ(snvtest::pitchesText(normalized), "C3 E3 Bb3");

  ChordTable incomplete;
  buildIncompleteChordTable(incomplete);
  ASSERT_EQ(incomplete.size(), 4);
  struct Case
  {
    const char* notes;
    int kind, inversion; // 0: no entry
  };
  // Thirds and sixths have entries, fifths, fourths and full triads have none. A sixth is the same
  // chord as its inverted third: C4 E4 is inversion 1 and E3 C4 is inversion 2 of one kind.
  const Case cases[] = {{"C4 E4", 0x603, 1}, {"A3 C4", 0x602, 1}, {"E3 C4", 0x603, 2}, {"C4 A4", 0x602, 2},
                        {"C4 G4", 0, 0},     {"G3 C4", 0, 0},     {"C4 E4 G4", 0, 0}};
  for (const Case& c : cases)
  {
    const ChordTableEntry* entry = findChordTableEntryByIntervals(incomplete, snvtest::pitches(c.notes));
    // A missing entry is compared as 0, so a case of kind 0 fails if any entry is found.
    EXPECT_EQ(entry ? entry->chordType.getWord() : 0u,
              c.kind ? menc::ChordType(c.kind, c.inversion, 4).getWord() : 0u)
        << c.notes;
  }

  EXPECT_EQ(notesToText(snvtest::pitches("C4 R F#3 Bb2")), "C4 R F#3 Bb2");
  EXPECT_EQ(notesToText({}), "");
}

TEST(AnalysisContext, TonalCentres)
{
  Analysis a("| C4 | D4 | E4");
  AnalysisContext& c = a.context;
  const int C = 2, G = 34;
  // The helpers on lists the passes have not filled.
  c.confirmations.clear();
  // Confirmations point at tonal centres, so emptying this list alone would leave them pointing at
  // centres no longer listed.
  c.tonalCenters.clear();
  EXPECT_EQ(c.getHomeTonalCenter(), nullptr);
  TonalCenter* home = c.getOrAddTonalCenter(C);
  EXPECT_EQ(c.getOrAddTonalCenter(C), home);
  EXPECT_EQ(c.tonalCenters.size(), 1);
  // A new centre has no place until numberTonalCenters runs.
  EXPECT_EQ(home->index, -1);
  EXPECT_EQ(c.findTonalCenterByKey(C, 0), home);
  EXPECT_EQ(home->mode, 0);
  // The lookup is not a plain read: it finds the centre by key and also sets its mode, here from 0
  // to 1.
  EXPECT_EQ(c.findTonalCenterByKey(C, 1), home);
  EXPECT_EQ(home->mode, 1);
  EXPECT_EQ(c.findTonalCenterByKey(C, 6), nullptr);
  EXPECT_EQ(c.getOrAddTonalCenter(C), home); // whatever its mode

  // No centre exists for this key yet, so the first call adds one; the second finds it and raises
  // its count to 2.
  c.addConfirmation(G, c.getSonority(0), c.getSonority(1));
  c.addConfirmation(G, c.getSonority(1), c.getSonority(2));
  TonalCenter* dominant = c.findTonalCenter(G);
  ASSERT_NE(dominant, nullptr);
  EXPECT_EQ(dominant->confirmations, 2);
  ASSERT_EQ(c.confirmations.size(), 2);
  EXPECT_EQ(c.confirmations[1]->earlier, c.getSonority(1));
  EXPECT_EQ(c.confirmations[1]->later, c.getSonority(2));
  EXPECT_EQ(c.confirmations[1]->center, dominant);
  c.numberTonalCenters();
  EXPECT_EQ(dominant->index, 1);
  EXPECT_EQ(c.getTonalCenter(1), dominant);
  EXPECT_EQ(c.getTonalCenter(2), nullptr);
  // An unnumbered centre has index -1, so looking one up by its index gives null and not a wrong
  // centre.
  EXPECT_EQ(c.getTonalCenter(-1), nullptr);

  c.reset();
  EXPECT_TRUE(c.tonalCenters.isEmpty());
  EXPECT_TRUE(c.confirmations.isEmpty());
  EXPECT_EQ(c.getNumSonorities(), 0);
}

TEST(AnalysisContext, Gaps)
{
  AnalysisContext c{AnalysisSettings()};
  auto gaps = [&c](std::initializer_list<int> regions) {
    // The entries are replaced but the context is kept, so findGaps must also drop the gaps of the
    // call before.
    c.entries.clear();
    for (int region : regions)
      c.entries.add(new menc::TheoryLineEntry())->setKeyRegion1(region);
    c.findGaps();
    juce::StringArray values;
    for (int g : c.gaps)
      values.add(juce::String(g));
    return values.joinIntoString(" ");
  };
  EXPECT_EQ(gaps({}), "");
  EXPECT_EQ(gaps({-1, -1, -1}), "0 2");
  // The list holds pairs of first and last index, both inclusive, one pair for each run of -1.
  // Here the runs cover entries 1 to 2 and entry 5 alone, which gives 1 2 and 5 5; a run reaching
  // the last entry is closed there.
  EXPECT_EQ(gaps({0, -1, -1, 0, 1, -1}), "1 2 5 5");
  EXPECT_EQ(gaps({-1, 0, 0}), "0 0");
}
