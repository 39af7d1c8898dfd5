// Generated exercises answered with their own answer key through the
// document's grading: inserted as the pages insert them, made an assessment,
// the key typed into the student's layer, and graded as a submission is.
#include "assessment/NotationFlow.h"
#include "assessment/NotationServices.h"
#include "document/Document.h"
#include "generators/FourPartGen.h"
#include "generators/FourPartScore.h"
#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "generators/Random.h"
#include "generators/RomanGenerator.h"
#include "generators/ScoreAssembly.h"
#include "generators/Templates.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "services/Globals.h"
#include "tests/engraving/PieceFixture.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RomanGrid.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"
#include "theory/ChordTables.h"
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
template <typename F>
void quietly(F&& f)
{
  std::cout.flush();
  std::fflush(stdout);
  const int saved = dup(fileno(stdout));
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return f();
  f();
  std::cout.flush();
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
}

struct Graded
{
  double possible = 0, achieved = 0;
  juce::String report;
};

class GradedAnswersTest : public testing::Test
{
protected:
  GradedAnswersTest()
  {
    snvtest::addBoxFaces(globals.typefaces);
    services = std::make_unique<NotationServices>(globals);
    globals.shell = &shell;
    globals.assessments = services.get();
  }
  ~GradedAnswersTest() override
  {
    clearGeneratorTestSeed();
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  // The score inserted into a fresh document as an assessment of the code,
  // the texts typed in order into the positions that hold notes (a missing
  // text leaves the position empty; an analysis reads them as the kind of
  // symbol it asks for), and graded.
  Graded grade(const menc::Score& score, int code, const juce::StringArray& answers,
               const char* kind = "roman")
  {
    Graded result;
    Document* document = new Document(globals);
    NotationFlow* flow = nullptr;
    quietly([&] { flow = insertGeneratedScore(globals, *document, score); });
    if (flow == nullptr)
    {
      ADD_FAILURE() << "no flow";
      return result;
    }
    quietly([&] { flow->setAssessmentType(code); });
    DocumentTestAccess::setStudentRole(*document, true);
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow->getMusic()->getTop(), tokens);
    int next = 0;
    for (prim::count i = 0; i < tokens.n(); ++i)
    {
      graph::AnalysisToken& token = *tokens[i];
      if (token.noteNodes.n() == 0)
        continue;
      // A position the assessment gives (a repeated chord) takes no answer.
      const juce::String text = answers[next++];
      if (token.isAnalysisLocked() || code % 16 != 1)
        continue;
      menc::TheoryLineEntry entry;
      prim::String message;
      const juce::String k(kind);
      bool parsed = false;
      if (k == "roman")
        parsed = menc::SymbolParsers::parseRomanNumeral(entry, prim::String(text), menc::StudentLayerOptions,
                                                        flow->getKey(), message);
      else if (k == "chord")
        parsed = menc::SymbolParsers::parseChordSymbol(entry, prim::String(text), true, menc::StudentLayerOptions,
                                                       message);
      else if (k == "interval")
        parsed = menc::SymbolParsers::parseInterval(entry, prim::String(text), menc::StudentLayerOptions, message);
      else if (k == "pitch")
        parsed = menc::SymbolParsers::parsePitch(entry, prim::String(text), true, menc::StudentLayerOptions, message);
      EXPECT_TRUE(parsed || text.isEmpty()) << text << ": " << message.juceString();
      token.studentAnalysis = entry;
    }
    juce::XmlElement report("gradereport");
    report.createNewChildElement("assessments");
    quietly([&] { flow->GradeFlow(&report, result.possible, result.achieved); });
    result.report = report.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    quietly([&] { document->clear(true); });
    return result;
  }

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  HeadlessShell shell;
  ScriptedMessageBoxes boxes;
  std::unique_ptr<NotationServices> services;
};

// "C#", "eb": the key as a student names it before the first numeral.
juce::String keyPrefix(int key)
{
  const int tonic = menc::KeyCode::getTonic(key);
  juce::String text = menc::letterName(menc::spellingLetter(tonic)).juceString();
  const int accidental = menc::spellingAccidental(tonic);
  text << (accidental == menc::Sharp ? "#" : accidental == menc::Flat ? "b" : "");
  return menc::KeyCode::isMinorKey(key) ? text.toLowerCase() : text;
}

// The clefs the pages offer.
const juce::Array<short> offeredClefs{1, 2, 9, 11, 12, 8, 7};

// Every choice of the Roman page's grid in every key signature, on the
// offered clefs in turn: the numeral
// the choice names, typed with its key, earns the whole point, and the same
// chord named a degree higher does not.
TEST_F(GradedAnswersTest, RomanChoicesInEveryKey)
{
  const juce::Array<RomanChoice> choices = snvtest::allRomanGridChoices();
  const norv::ChordTable& table = sharedChordTypeTable();
  int failures = 0;
  for (int sig = 1; sig <= 15; ++sig)
    for (int c = 0; c < choices.size(); ++c)
    {
      const RomanChoice& choice = choices.getReference(c);
      const int key = choice.getKeyCode(sig);
      const auto* entry = norv::findChordTableEntry(table, choice.chordType);
      ASSERT_NE(entry, nullptr);
      setGeneratorTestSeed(sig * 1000 + c);
      const short clef = offeredClefs[(sig + c) % offeredClefs.size()];
      const menc::Note bass = findRomanBassNote(clef, key, choice.rootCode, *entry);
      ASSERT_TRUE(bass.isValid());
      juce::Array<menc::Note> notes;
      buildChordNotes(*entry, bass, notes);
      const auto score = generateRomanScore(clef, key, 8, prim::Rational<long>(1, 1), notes);
      const juce::String numeral = choice.chordType.getRomanNumeralText(choice.rootCode, key).juceString();
      // The German sixth of a major key is written with the raised second
      // (the Swiss form), which the theory line shows as the German sixth
      // in brackets after the key.
      const bool swiss = choice.chordType.getKind() == 0xB17;
      const juce::String answer = keyPrefix(key) + ":" + (swiss ? "[" + numeral + "]" : numeral);
      const Graded right = grade(*score, 0x111, {answer});
      if (right.possible != 1 || right.achieved != 1)
        if (++failures < 20)
          ADD_FAILURE() << answer << " " << right.report;

      // A wrong degree loses the point on every chord, i7 included, whose
      // analysis once named no degree and so took any degree typed for it.
      const bool sixth = (choice.chordType.getKind() & 0x100) != 0;
      const menc::ChordType wrongType = sixth ? menc::ChordType(0x603, 1, 0) : choice.chordType;
      const int wrongRoot = (choice.rootCode >> 4) % 7 * 16 + 16 + 2;
      const juce::String wrong = keyPrefix(key) + ":" + wrongType.getRomanNumeralText(wrongRoot, key).juceString();
      const Graded w = grade(*score, 0x111, {wrong});
      if (w.possible != 1 || w.achieved >= 1)
        if (++failures < 20)
          ADD_FAILURE() << wrong << " for " << answer << " " << w.report;
    }
  EXPECT_EQ(failures, 0);
}

// Every entry of the template archive in every key it reaches with all
// fifteen signatures: as an analysis, its numerals (the first with the
// key) earn every point and a wrong first numeral does not; as a composition, its own notes earn every point, the checker finding
// nothing to deduct.
TEST_F(GradedAnswersTest, FourPartProgressionsInEveryKeyTheyReach)
{
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer build grades each entry in the first key it reaches: all
  // the keys there take longer than the whole of the rest of its tests.
  constexpr bool everyKey = false;
#else
  constexpr bool everyKey = true;
#endif
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  juce::ZipFile& zip = getTemplateArchive();
  int failures = 0, graded = 0;
  const auto expect = [&](bool ok, const juce::String& where, const Graded& g) {
    ++graded;
    if (!ok && ++failures < 20)
      ADD_FAILURE() << where << " " << g.report;
  };
  for (const TemplateCategory& category : getArchiveCategories(zip))
  {
    juce::Array<juce::var> groups;
    quietly([&] { loadGenGroupsFromZip(zip, category.key, groups); });
    for (const juce::var& group : groups)
    {
      const juce::Array<juce::var>& gens = *group["gens"].getArray();
      for (int e = 0; e < gens.size(); ++e)
      {
        FourPartGen model(gens.getReference(e));
        model.getTranspositionLimits(all);
        juce::StringArray romans;
        romans.addTokens(gens.getReference(e)["romans"].toString(), " ", "");
        romans.removeEmptyStrings();
        ASSERT_GT(romans.size(), 0);
        for (int k = 0; k < model.keys.size() && (everyKey || k == 0); ++k)
        {
          std::unique_ptr<menc::Score> score;
          quietly([&] { score = generateScore(model, k); });
          const juce::String where = group["gengroup"].toString() + " entry " + juce::String(e) + " in " +
                                     keyPrefix(model.keys[k]);
          juce::StringArray answers = romans;
          answers.set(0, keyPrefix(model.keys[k]) + ":" + answers[0]);
          const Graded analysis = grade(*score, 0x111, answers);
          expect(analysis.possible > 0 && analysis.achieved == analysis.possible, where + " analysis", analysis);
          answers.set(0, keyPrefix(model.keys[k]) + (romans[0] == "ii" ? ":V" : ":ii"));
          const Graded wrong = grade(*score, 0x111, answers);
          expect(wrong.achieved < wrong.possible, where + " wrong " + answers[0], wrong);
          const Graded composition = grade(*score, 0x112, {});
          expect(composition.possible > 0 && composition.achieved == composition.possible, where + " composition",
                 composition);
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(graded, everyKey ? 30000 : 3000);
}

// "M3", "d8", "A12": what a student types for an interval.
juce::String intervalAnswer(const menc::Interval& interval)
{
  const int q = interval.getQuality();
  const char* letter = q == menc::Perfect ? "P" : q == menc::Major ? "M" : q == menc::Minor ? "m"
                       : q == menc::Augmented ? "A" : q == menc::Diminished ? "d" : "?";
  return letter + juce::String(interval.getNumber() + 7 * interval.getOctaves());
}

juce::String noteAnswer(const menc::Note& note)
{
  return menc::Note::toString(note, menc::SymbolsStyle).juceString();
}

TEST_F(GradedAnswersTest, SingleScoreExercisesOverSeedsModesAndClefs)
{
  const juce::Array<short>& clefs = offeredClefs;
  juce::Array<menc::Interval> intervals;
  for (int number : {1, 4, 5, 8, 11, 12})
    for (int quality : {menc::Diminished, menc::Perfect, menc::Augmented})
      if (!(number == 1 && quality == menc::Diminished))
        intervals.add(menc::Interval(quality, number == 1 || number == 8 ? number : (number - 1) % 7 + 1,
                                     number > 8 ? (number - 2) / 7 : 0, true));
  for (int number : {2, 3, 6, 7, 9, 10})
    for (int quality : {menc::Diminished, menc::Minor, menc::Major, menc::Augmented})
      intervals.add(menc::Interval(quality, (number - 1) % 7 + 1, number > 8 ? (number - 2) / 7 : 0, true));
  juce::Array<menc::ChordType> chords;
  for (int kind : {0x601, 0x602, 0x603, 0x604, 0xA11, 0xA21, 0xA22, 0xA23, 0xA33, 0x505, 0x915, 0xB26, 0xB17})
    for (int inversion = 1; inversion <= 4; ++inversion)
      if (norv::findChordTableEntry(sharedChordTypeTable(), menc::ChordType(kind, inversion, 0)) != nullptr)
        chords.add(menc::ChordType(kind, inversion, 0));
  int failures = 0;
  // The answers earn every point; the same answers one item late lose some,
  // unless they happen to stay the same.
  const auto report = [&](const juce::String& what, const menc::Score& score, int code,
                          const juce::StringArray& answers, const char* kind) {
    const Graded g = grade(score, code, answers, kind);
    if (g.possible == 0 || g.achieved != g.possible)
      if (++failures < 20)
        ADD_FAILURE() << what << " " << answers.joinIntoString(" ") << " " << g.report;
    juce::StringArray late = answers;
    late.move(late.size() - 1, 0);
    const Graded w = grade(score, code, late, kind);
    if (late != answers && w.achieved >= w.possible)
      if (++failures < 20)
        ADD_FAILURE() << what << " late " << late.joinIntoString(" ") << " " << w.report;
  };
  for (int seed = 1; seed <= 12; ++seed)
    for (int mode : {0, 1, 2})
    {
      setGeneratorTestSeed(seed * 10 + mode);
      std::unique_ptr<menc::Score> pitches, twoNotes, chordScore, scales;
      quietly([&] {
        pitches = generatePitchScore(1, 20, mode, clefs, true);
        twoNotes = generateIntervalScore(seed % 2 + 1, 20, mode, clefs, true, intervals);
        chordScore = generateChordScore(1, 20, mode, clefs, true, chords);
        scales = generateScaleScore(1, 4, true, mode == 1, mode == 2, 3, clefs, {-7, -6, -1, 0, 1, 6, 7},
                                    {0x100, 0x200, 0x201, 0x202, 0x300, 0x400, 0x500, 0x600, 0x700});
      });
      juce::StringArray answers;
      for (const auto& measure : snvtest::measureNotes(*pitches))
        for (const auto& placed : measure)
          answers.add(noteAnswer(placed.note));
      report("pitches", *pitches, 0x561, answers, "pitch");

      answers.clear();
      for (const auto& measure : snvtest::measureNotes(*twoNotes))
        answers.add(intervalAnswer(menc::Interval::between(measure[1].note, measure[0].note)));
      report("intervals", *twoNotes, 0x351, answers, "interval");

      answers.clear();
      for (const auto& measure : snvtest::measureNotes(*chordScore))
      {
        juce::Array<menc::Note> notes;
        for (const auto& placed : measure)
          notes.add(placed.note);
        const auto* entry = norv::findChordTableEntryByIntervals(sharedChordTypeTable(), notes);
        if (entry == nullptr)
        {
          answers.add("");
          continue;
        }
        const int inversion = entry->chordType.getInversion();
        const menc::Note root = notes[(notes.size() - (inversion - 1)) % notes.size()];
        answers.add(entry->chordType.getChordSymbolText(root.getSpelling(), false).juceString());
      }
      report("chords", *chordScore, 0x221, answers, "chord");

      answers.clear();
      for (const auto& measure : snvtest::measureNotes(*scales, 2.0))
        for (const auto& placed : measure)
          answers.add(noteAnswer(placed.note));
      report("scales", *scales, 0x561, answers, "pitch");
    }
  EXPECT_EQ(failures, 0);
}
} // namespace
