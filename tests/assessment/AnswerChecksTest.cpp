// Answer checking: the findings, deductions and worded feedback of one
// student entry against its answer, for each answer kind.
#include "assessment/AnswerChecks.h"
#include "rubric/PointDistribution.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using menc::ChordType;
using menc::TheoryLineEntry;

// The values go straight to GradeAnalysis and setDefaultPointsAndErrors as their int type code.
// The enum is unscoped so that this conversion needs no cast; tests that need a code outside this
// list, such as 0x112, pass a plain number.
enum Kind
{
  Roman = 0x111,
  ChordSymbol = 0x221,
  ChordTypeKind = 0x231,
  IntervalKind = 0x351,
  Pitch = 0x561,
  PitchClass = 0x571,
  Degree = 0x681
};

// An entry typed on the theory line: a teacher's (options 0) or a
// student's; a student's text that does not parse is kept as text, as the
// token editor keeps it.
TheoryLineEntry typed(Kind kind, const char* text, bool student, int key = menc::parseKeyText("C"))
{
  TheoryLineEntry entry;
  const int options = student ? menc::StudentLayerOptions : menc::OverrideLayerOptions;
  prim::String message;
  bool valid = false;
  switch (kind)
  {
  case Roman:
    valid = menc::SymbolParsers::parseRomanNumeral(entry, text, options, key, message);
    break;
  // One parser serves both chord kinds, and the flag kind == ChordSymbol is the only thing that
  // tells it which of the two is being read. A text parsed as one kind can therefore give a
  // different entry as the other.
  case ChordSymbol:
  case ChordTypeKind:
    valid = menc::SymbolParsers::parseChordSymbol(entry, text, kind == ChordSymbol, options, message);
    break;
  case IntervalKind:
    valid = menc::SymbolParsers::parseInterval(entry, text, options, message);
    break;
  case Pitch:
  case PitchClass:
    valid = menc::SymbolParsers::parsePitch(entry, text, kind == Pitch, options, message);
    break;
  case Degree:
    valid = menc::SymbolParsers::parseScaleDegree(entry, text, options, message);
    break;
  }
  // A failed parse is normal for a student but a mistake in the test for a teacher's answer, so
  // EXPECT_TRUE(student) fails there. It is not fatal: the function still returns a text-only
  // entry and the remaining cases run.
  if (!valid)
  {
    EXPECT_TRUE(student) << "the answer '" << text << "' does not parse: " << message.utf8();
    // Clearing comes before setText, so that whatever a failed parse may have written is gone and
    // the typed text is what the checks have to go on.
    entry.clear();
    entry.setText(text);
  }
  return entry;
}

// Takes an int, not a Kind, because the composition tests ask for the defaults of 0x112, 0x222 and
// 0x352, which the enum does not hold.
PointDistribution defaults(int type)
{
  PointDistribution points;
  points.setDefaultPointsAndErrors(type);
  return points;
}

// Reads the slots back from the entry itself, because the checks write their deductions into the
// gradee and not into the distribution they were given. The values used here, such as -0.5 and -1,
// are exact in binary, so whole vectors can be compared with ==.
std::vector<double> slots(const TheoryLineEntry& entry)
{
  std::vector<double> result;
  for (int i = 0; i < PointDistribution::Slots; ++i)
    result.push_back(entry.getPoints().getPointsAndErrors(i));
  return result;
}

// Slot 0 the points and every other slot 0 but the ones given.
std::vector<double> slotsWith(std::initializer_list<std::pair<int, double>> set, double points = 1)
{
  std::vector<double> result(PointDistribution::Slots, 0.0);
  result[0] = points;
  // slotsWith({{2, -0.5}}) gives 1, 0, -0.5 and then zeros. The pairs are written after slot 0, so
  // a pair naming slot 0 would replace the points.
  for (auto [slot, value] : set)
    result[std::size_t(slot)] = value;
  return result;
}

// Builds the slots of an entry that loses the whole item: allDeducted(2) is 2 in slot 0 and -2 in
// the 15 others. Slot 0 has to be restored after the fill, which covers it too.
std::vector<double> allDeducted(double points = 1)
{
  std::vector<double> result(PointDistribution::Slots, -points);
  result[0] = points;
  return result;
}

// "1327 Error: ..." for each annotation, in the entry's order.
std::vector<std::string> findings(const TheoryLineEntry& entry)
{
  // The explanation already begins with "Error: ", so the code is the one thing put in front. An
  // entry without annotations gives an empty vector, which is how the tests state that nothing was
  // found.
  std::vector<std::string> result;
  for (const menc::TheoryAnnotation& a : entry.getAnnotations())
    result.push_back(std::to_string(a.code) + " " + a.explanation.utf8());
  return result;
}

// What one call of GradeAnalysis produced: its return value, which is false when incremental
// grading passes over an unanswered position, and the student's entry with the annotations and
// slots written into it.
struct Graded
{
  bool counts;
  TheoryLineEntry gradee;
};

// The gradee is taken by value because GradeAnalysis writes its findings and slots into the entry
// it is given. The caller's entry stays ungraded, so a test can grade the same one twice, for
// instance with and without composing.
Graded grade(Kind kind, const TheoryLineEntry& answer, TheoryLineEntry gradee, const PointDistribution& points,
             bool composing = false, bool incremental = false)
{
  const bool counts = GradeAnalysis(gradee, answer, kind, points, composing, incremental);
  return {counts, gradee};
}

// Shorthand for the plain case: both texts are read in the default key of C, the points are the
// defaults of the kind, and neither composing nor incremental grading is on.
Graded grade(Kind kind, const char* answer, const char* gradee)
{
  return grade(kind, typed(kind, answer, false), typed(kind, gradee, true), defaults(kind));
}

// One check of a typed pair: the one finding it makes (or none) and the
// gradee's slots.
struct TypedCase
{
  Kind kind;
  const char* answer;
  const char* gradee;
  std::vector<std::string> findings;
  std::vector<double> slots;
};

// Compares findings and slots separately, since either can go wrong alone: a finding may be worded
// rightly and deduct from the wrong slot. The checks are non-fatal, so one bad row does not hide
// the rows after it, and the printed pair of texts tells which row failed.
void expectCases(const std::vector<TypedCase>& cases)
{
  for (const TypedCase& c : cases)
  {
    const Graded g = grade(c.kind, c.answer, c.gradee);
    EXPECT_TRUE(g.counts);
    EXPECT_EQ(findings(g.gradee), c.findings) << c.answer << " / " << c.gradee;
    EXPECT_EQ(slots(g.gradee), c.slots) << c.answer << " / " << c.gradee;
  }
}

// The explanation is put together from the label and the sentence: "Incorrect\nInversion" has its
// line break turned into a space, "Error: " goes in front, and the sentence follows after a full
// stop.
TEST(AnswerChecks, GradingAnnotationCarriesTheCodesNameLabelAndSentence)
{
  const menc::TheoryAnnotation a = makeGradingAnnotation(1327, "Expected x but y.");
  EXPECT_EQ(a.code, 1327);
  EXPECT_EQ(a.level, 4);
  EXPECT_EQ(a.data1, 0);
  EXPECT_EQ(a.data2, 0);
  EXPECT_FALSE(a.ignored);
  EXPECT_EQ(a.label, "Incorrect\nInversion");
  EXPECT_EQ(a.abbreviation, "Inv");
  EXPECT_EQ(a.explanation, "Error: Incorrect Inversion. Expected x but y.");
}

// Ties each finding to the slot it deducts from by default: 1326 to slot 1, 1327 to slot 2 and
// 1328 to slot 3 at -0.5, and 1325 to slot 4 at -1. A key named by one side and not by the other
// is as wrong as a different key.
TEST(AnswerChecks, RomanNumeralFieldsEachReportTheirFinding)
{
  const auto key = [](const char* m) { return std::vector<std::string>{std::string("1325 Error: Incorrect Key. ") + m}; };
  expectCases({
      {Roman, "V", "V", {}, slotsWith({})},
      {Roman, "V", "V6", {"1327 Error: Incorrect Inversion. Expected root position but the entry is first inversion."},
       slotsWith({{2, -0.5}})},
      {Roman, "V", "IV", {"1328 Error: Incorrect Root. Expected dominant but the entry is subdominant."},
       slotsWith({{3, -0.5}})},
      {Roman, "V", "v", {"1326 Error: Incorrect Chord Quality. Expected major triad but the entry is minor triad."},
       slotsWith({{1, -0.5}})},
      {Roman, "C:V", "G:V", key("Expected C-major but the entry is G-major."), slotsWith({{4, -1}})},
      {Roman, "C:V", "V", key("Expected C-major but the entry does not contain a valid key."), slotsWith({{4, -1}})},
      {Roman, "V", "C:V", key("no key is expected."), slotsWith({{4, -1}})},
      // Quality, inversion and degree all wrong: three findings, each
      // category deducted.
      {Roman, "V", "ii6",
       {"1326 Error: Incorrect Chord Quality. Expected major triad but the entry is minor triad.",
        "1327 Error: Incorrect Inversion. Expected root position but the entry is first inversion.",
        "1328 Error: Incorrect Root. Expected dominant but the entry is supertonic."},
       slotsWith({{1, -0.5}, {2, -0.5}, {3, -0.5}})},
  });
}

// Every augmented-sixth and Neapolitan label the program shows for a chord,
// typed back by a student in the same key, is graded as that chord: the
// label the theory line draws and the text it offers for typing over.
TEST(AnswerChecks, ShownAugmentedSixthAndNeapolitanLabelsGradeRightTypedBack)
{
  // One chord as the engine would store it, with the labels that are drawn for it. Degree, kind
  // and inversion are raw field values: 0x21, drawn as bII, has the step 2 in its upper hex digit.
  struct Shown
  {
    int degree, kind, inversion;
    std::vector<const char*> drawn;
  };
  // The table has 12 chords and 14 drawn labels, since the two Neapolitan rows have two each. With
  // one more text per chord from getRomanNumeralText that makes 26 labels in a key, and 52 checks
  // over both keys.
  const Shown chords[] = {
      {0x43, menc::ItalianSixth, 2, {"It6"}},    {0x43, menc::ItalianSixth, 1, {"It53"}},
      {0x43, menc::GermanSixth, 1, {"Ger7"}},    {0x43, menc::GermanSixth, 2, {"Ger65"}},
      {0x43, menc::GermanSixth, 3, {"Ger43"}},   {0x43, menc::GermanSixth, 4, {"Ger42"}},
      {0x22, menc::FrenchSixth, 3, {"Fr43"}},    {0x22, menc::FrenchSixth, 2, {"Fr65"}},
      // The Swiss sixth is drawn as the German sixth in brackets.
      {0x23, menc::SwissSixth, 3, {"[Ger43]"}},  {0x23, menc::SwissSixth, 1, {"[Ger7]"}},
      {0x21, menc::MajorTriad, 2, {"N6", "bII6"}}, {0x21, menc::MajorTriad, 1, {"N", "bII"}},
  };
  // Both modes are run because the labels are read relative to the key, and the same text must
  // come back as the same chord in C major and in C minor.
  for (const char* keyText : {"C", "c"})
  {
    const int key = menc::parseKeyText(keyText);
    for (const Shown& c : chords)
    {
      // The answer is set field by field and not parsed. If it were typed as well, a misreading by
      // the parser would appear on both sides and cancel out.
      TheoryLineEntry engine;
      engine.setScaleDegree(prim::uint16(c.degree));
      engine.setChordType(ChordType(c.kind, c.inversion, 0));
      std::vector<std::string> labels(c.drawn.begin(), c.drawn.end());
      // This text depends on the key, so it is asked for inside the key loop and joins the drawn
      // labels. The student's label must then be parsed with the same key.
      labels.push_back(engine.getRomanNumeralText(key).utf8());
      for (const std::string& label : labels)
      {
        const Graded g = grade(Roman, engine, typed(Roman, label.c_str(), true, key), defaults(Roman));
        EXPECT_EQ(findings(g.gradee), std::vector<std::string>()) << label << " in " << keyText;
      }
    }
  }
}

// A teacher's answer and a student's entry typed as text on the theory
// line, in one key: the codes of the findings. A text that means the same
// chord must cost nothing, and a different inversion or quality must cost
// its point.
TEST(AnswerChecks, TypedAnswersMeanTheSameChordOnBothLayers)
{
  const int c = menc::parseKeyText("C"), cm = menc::parseKeyText("c");
  // The expected codes by name: nothing found, wrong inversion, wrong chord quality, and wrong
  // target of an applied chord or pivot. These lists are in ascending order, as the comparison
  // below needs.
  const std::vector<int> none, inversion{1327}, quality{1326}, target{1329};
  // The key is given to the parser for both texts. Rows with key 0 have none from outside: most of
  // them name their key in the text, and the Cad64 row shows what the capital means without one.
  struct Case
  {
    const char *answer, *gradee;
    int key;
    std::vector<int> codes;
  };
  // The row Ger6 against Sw6 expects three codes because the two chords differ in three fields.
  // Ger6 is the German sixth on degree 0x43 in inversion 2, Sw6 the Swiss sixth on 0x23 in
  // inversion 3, as the engine table further down spells out. So quality, inversion and root are
  // each reported.
  const Case cases[] = {
      // Augmented sixths named by their sixth are in their usual position.
      {"Ger6", "Ger6", c, none},
      {"Ger6", "Ger65", cm, none},
      {"Ger65", "Ger6", cm, none},
      {"Ger", "Ger+6", c, none},
      {"Fr6", "Fr6", c, none},
      {"Fr6", "Fr43", cm, none},
      {"Sw6", "Sw43", c, none},
      {"It6", "It", cm, none},
      {"Ger6", "Ger7", c, inversion},
      {"Ger6", "Ger43", cm, inversion},
      {"Fr6", "Fr65", c, inversion},
      {"Ger6", "Sw6", c, {1326, 1327, 1328}},
      // A seventh chord's figures that leave the position open mean the
      // same on both layers, and no complete figure.
      {"vii/o6", "vii/o6", c, none},
      {"vii/o6", "vii/o65", c, inversion},
      {"vii/o65", "vii/o6", c, inversion},
      // Signs and stacked figures as printed analyses write them.
      {"viio7", "#viio7", cm, none},
      {"#viio7", "viio7", cm, none},
      {"vii/o7", "#viio7", cm, quality},
      {"bVI", "\u266dVI", cm, none},
      {"N6", "\u266dII6", c, none},
      {"N6", "\u266dII", c, inversion},
      {"#ivo7", "\u266fiv\u00b07", c, none},
      {"#ivo7", "#iv/o7", c, quality},
      {"V42", "V4/2", c, none},
      {"V7/V", "V7/V", c, none},
      {"V7/V", "V65/V", c, inversion},
      {"I64", "I6/4", c, none},
      // The cadential label is a word: in a key its six-four is that key's
      // tonic, whatever its capital; without a key the case tells.
      {"Cad64", "cad64", c, none},
      {"cad64", "Cad64", cm, none},
      {"cad64", "Cad 6/4", cm, none},
      {"Cad64", "cad64", 0, quality},
      {"C:V7", "C:V7", 0, none},
      {"f#:V", "f\u266f:V", 0, none},
      {"Bb:V", "B\u266d:V", 0, none},
      {"Bb:V", "Eb:V", 0, {1325}},
      {"vi=ii", "vi=ii", c, none},
      {"C:vi=G:ii", "C:vi=G:ii", 0, none},
      {"C:vi=G:ii", "C:vi=G:ii6", 0, target},
      // The applied chord's target is the chord it tonicizes: its quality
      // counts even where the applied chord's notes are the same.
      {"viio7/V", "viio7/v", c, target},
      {"V7/iv", "V7/IV", cm, target},
      {"viio7/V", "viio7/V", c, none},
  };
  for (const Case& k : cases)
  {
    const Graded g = grade(Roman, typed(Roman, k.answer, false, k.key), typed(Roman, k.gradee, true, k.key),
                           defaults(Roman));
    std::vector<int> codes;
    for (const menc::TheoryAnnotation& a : g.gradee.getAnnotations())
      codes.push_back(a.code);
    // Sorting makes the comparison independent of the order in which the checks report. Repeated
    // codes are kept, so a finding made twice still fails the row.
    std::sort(codes.begin(), codes.end());
    // The failure message shows the first finding as a hint. The test for an empty list has to
    // come first, because front() on an empty vector is undefined.
    EXPECT_EQ(codes, k.codes) << k.answer << " / " << k.gradee << ": "
                              << (findings(g.gradee).empty() ? "" : findings(g.gradee).front());
  }

  // The engine's own reading of the notes of each augmented sixth in its
  // usual position takes the student's text named by its sixth.
  struct Engine
  {
    // The stored form of the chord on the left and the short text a student types for it on the
    // right. The inversion is 2 for the German and Italian sixths and 3 for the French and Swiss,
    // so "6" does not stand for one fixed inversion number.
    int degree, kind, inversion;
    const char* typedText;
  };
  const Engine engine[] = {{0x43, menc::GermanSixth, 2, "Ger6"},
                           {0x22, menc::FrenchSixth, 3, "Fr6"},
                           {0x23, menc::SwissSixth, 3, "Sw6"},
                           {0x43, menc::ItalianSixth, 2, "It6"}};
  for (int key : {c, cm})
    for (const Engine& e : engine)
    {
      // Here the answer has no text and was not read by the parser, so the short name has to
      // resolve to the same stored fields and not merely to the same reading of the same text.
      TheoryLineEntry answer;
      answer.setScaleDegree(prim::uint16(e.degree));
      answer.setChordType(ChordType(e.kind, e.inversion, 0));
      const Graded g = grade(Roman, answer, typed(Roman, e.typedText, true, key), defaults(Roman));
      EXPECT_EQ(findings(g.gradee), std::vector<std::string>()) << e.typedText;
    }

  // Refused on the teacher's side, a cadential six-four with a seventh is
  // unreadable on the student's and costs the whole item.
  for (const char* text : {"Cad7", "Cad65"})
  {
    // The answer itself is a valid Cad64. The student's text is kept as text by typed(), so the
    // check finds no numeral to compare and deducts in every slot instead of reporting the
    // inversion or quality alone.
    const Graded g = grade(Roman, typed(Roman, "Cad64", false), typed(Roman, text, true), defaults(Roman));
    EXPECT_EQ(slots(g.gradee), allDeducted()) << text;
  }
}

TEST(AnswerChecks, EntriesMayNotAddWhatTheAnswerLeavesOut)
{
  // The answer sets no seventh: a seventh is a wrong quality. An answer
  // without inversion accepts none but an inversion typed.
  expectCases({
      {Roman, "V", "V7",
       {"1326 Error: Incorrect Chord Quality. Expected major triad but the entry is major-minor seventh."},
       slotsWith({{1, -0.5}})},
  });
  // A typed V has root position as its inversion, so the inversion is overwritten with 0
  // afterwards to get an answer that holds none. The student's V6 then draws "No inversion is
  // expected" in place of "Expected root position".
  TheoryLineEntry answer = typed(Roman, "V", false);
  answer.setChordType(ChordType(menc::MajorTriad, 0, 0));
  const Graded g = grade(Roman, answer, typed(Roman, "V6", true), defaults(Roman));
  EXPECT_EQ(findings(g.gradee), std::vector<std::string>{"1327 Error: Incorrect Inversion. No inversion is expected "
                                                         "but the entry is first inversion."});
  // Each flag stands for a part the answer lacks. The triad without inversion, seventh or second
  // chord gives three of them, and an empty entry adds 0x40. V7/V has a triad, a seventh, an
  // inversion and a target and gives 0; it names no key, so a missing key sets no flag here.
  EXPECT_EQ(answerIgnoreFlags(answer), 0x100 | 0x80 | 0x1000);
  EXPECT_EQ(answerIgnoreFlags(TheoryLineEntry()), 0x40 | 0x80 | 0x100 | 0x1000);
  EXPECT_EQ(answerIgnoreFlags(typed(Roman, "V7/V", false)), 0);
}

// Applied chords and pivots share code 1329, and the slot tells them apart: 5 for a secondary
// target, 6 for a pivot. The expected slots are therefore as much a part of each row as the
// sentence.
TEST(AnswerChecks, SecondaryAndPivotCases)
{
  const auto ton = [](const char* m) { return std::string("1329 Error: Incorrect Tonicization. ") + m; };
  expectCases({
      {Roman, "V/V", "V", {ton("Expected secondary chord V/V but the entry does not contain a secondary target.")},
       slotsWith({{5, -0.5}})},
      {Roman, "V", "V/V", {ton("a secondary chord is not expected.")}, slotsWith({{5, -0.5}})},
      {Roman, "V/V", "V/IV", {ton("Expected secondary chord's target to be dominant but the entry is subdominant.")},
       slotsWith({{5, -0.5}})},
      {Roman, "V/V", "V/v",
       {ton("Expected secondary chord's target to be major triad but the entry is minor triad.")},
       slotsWith({{5, -0.5}})},
      {Roman, "C:I=G:IV", "C:I=D:IV",
       {ton("Expected pivot's right-side key to be G-major but the entry is D-major.")}, slotsWith({{6, -0.5}})},
      // Two findings of one category deduct once.
      {Roman, "C:I=G:IV", "C:I=G:ii",
       {ton("Expected pivot's right-side roman degree to be subdominant but the entry is supertonic."),
        ton("Expected pivot's right-side chord to be major triad but the entry is minor triad.")},
       slotsWith({{6, -0.5}})},
      {Roman, "C:I=G:IV", "C:I=G:IV6",
       {ton("Expected pivot's right-side inversion to be root position but the entry is first inversion.")},
       slotsWith({{6, -0.5}})},
      {Roman, "C:I=G:IV", "C:I", {ton("Expected pivot chord C:I=G:IV but the entry does not contain a pivot.")},
       slotsWith({{6, -0.5}})},
      {Roman, "C:I", "C:I=G:IV", {ton("a pivot chord is not expected.")}, slotsWith({{6, -0.5}})},
  });

  // The target inversion, and a gradee whose text did not make a pivot or
  // a target.
  TheoryLineEntry answer = typed(Roman, "V/V", false);
  // The target's inversion is set by hand on both sides, since a typed applied chord comes without
  // one. The answer gets 1, root position, and the gradee 9, which no inversion name covers and
  // which is reported as "invalid".
  answer.setChordType2(ChordType(menc::MajorTriad, 1, 0));
  TheoryLineEntry gradee = typed(Roman, "V/V", true);
  gradee.setChordType2(ChordType(menc::MajorTriad, 9, 0));
  EXPECT_EQ(findings(grade(Roman, answer, gradee, defaults(Roman)).gradee),
            std::vector<std::string>{ton("Expected secondary chord's target inversion to be root position but the "
                                         "entry is invalid.")});
  gradee = typed(Roman, "V", true);
  // The chord is a readable V, but the entry still has the text "V/". That remaining text changes
  // the wording from "does not contain a secondary target" to "does not contain a valid secondary
  // target", because the student evidently tried to give one.
  gradee.setText("V/");
  EXPECT_EQ(findings(grade(Roman, answer, gradee, defaults(Roman)).gradee),
            std::vector<std::string>{ton("Expected secondary chord V/V but the entry does not contain a valid "
                                         "secondary target.")});
  TheoryLineEntry pivotAnswer = typed(Roman, "C:I=G:IV", false);
  gradee = typed(Roman, "C:I", true);
  gradee.setText("C:I=");
  EXPECT_EQ(findings(grade(Roman, pivotAnswer, gradee, defaults(Roman)).gradee),
            std::vector<std::string>{ton("Expected pivot chord C:I=G:IV but the entry does not contain a valid "
                                         "pivot chord.")});
  gradee = typed(Roman, "C:I=G:IV", true);
  // Inversion 11 has the name "underspecified", yet on the right side of a pivot it is reported as
  // "invalid" like the 9 above. The finer wording belongs to the inversion of the main chord.
  gradee.setChordType2(ChordType(menc::MajorTriad, 11, 0));
  EXPECT_EQ(findings(grade(Roman, pivotAnswer, gradee, defaults(Roman)).gradee),
            std::vector<std::string>{ton("Expected pivot's right-side inversion to be root position but the entry "
                                         "is invalid.")});
}

// A text that reads leaves no text behind, so the message names the part
// the entry lacks instead of calling it empty, and no message leaves a
// blank where a name belongs.
TEST(AnswerChecks, MessagesNameWhatAnEntryThatReadLacks)
{
  // Puts one prefix before several sentences, so that rows with the same code need not repeat it.
  // It returns the vector that a TypedCase expects for its findings.
  const auto with = [](const char* prefix, std::initializer_list<const char*> messages) {
    std::vector<std::string> result;
    for (const char* m : messages)
      result.push_back(std::string(prefix) + m);
    return result;
  };
  const char* ton = "1329 Error: Incorrect Tonicization. ";
  // The row "V" against "C:" shows that slots are filled independently of the points possible:
  // three times -0.5 and one -1 make -2.5 on an item worth 1. The key counts as an unexpected one,
  // while the three chord fields are reported as lacking a valid value.
  expectCases({
      // An applied chord or a pivot typed without its target or its chord.
      {Roman, "V/V", "V/", with(ton, {"Expected secondary chord V/V but the entry does not contain a valid secondary "
                                      "target."}),
       slotsWith({{5, -0.5}})},
      {Roman, "C:I=G:IV", "C:I=G:", with(ton, {"Expected pivot chord C:I=G:IV but the entry does not contain a valid "
                                               "pivot chord."}),
       slotsWith({{6, -0.5}})},
      // A key alone, where a numeral is expected.
      {Roman, "V", "C:",
       {"1325 Error: Incorrect Key. no key is expected.",
        "1326 Error: Incorrect Chord Quality. Expected major triad but the entry does not contain a valid chord "
        "quality.",
        "1327 Error: Incorrect Inversion. Expected root position but the entry does not contain a valid inversion.",
        "1328 Error: Incorrect Root. Expected dominant but the entry does not contain a valid scale degree."},
       slotsWith({{1, -0.5}, {2, -0.5}, {3, -0.5}, {4, -1}})},
      // An answer that names a key alone: a chord is more than it asks for.
      {Roman, "D:", "D:I",
       {"1326 Error: Incorrect Chord Quality. No chord quality is expected but the entry is major triad."},
       slotsWith({{1, -0.5}})},
      // The answer's own key is named; a numeral typed without one names none.
      {Roman, "a:V7", "",
       {"969 Error: Unidentified Chord. Expected a direct tonicization of a major-minor seventh on the dominant "
        "degree of A-minor but the entry is empty."},
       allDeducted()},
      {Roman, "V7/V", "V7/?",
       {"969 Error: Unidentified Chord. Expected a secondary tonicization of a major-minor seventh on the dominant "
        "degree but the entry does not contain a valid roman numeral."},
       allDeducted()},
  });
}

// Checks the wording for inversion numbers that no typed text needs to produce. The same number
// can be worded by the kind of chord it sits on: 10 on a seventh chord and 11 on a triad are both
// "underspecified", each naming its own chord family.
TEST(AnswerChecks, InversionReportNamesWhatTheEntryHolds)
{
  struct Case
  {
    int kind, inversion;
    const char* text;
    const char* entryPart;
  };
  const Case cases[] = {
      {menc::MajorTriad, 3, "", "is second inversion"},
      {menc::DominantSeventh, 4, "", "is third inversion"},
      {menc::DominantSeventh, 10, "", "is underspecified for a seventh chord"},
      {menc::MajorTriad, 11, "", "is underspecified for a triad"},
      {menc::GermanSixth, 7, "", "is incompatible for an augmented sixth"},
      {menc::MajorTriad, 6, "", "is incompatible for a triad"},
      {menc::MajorTriad, 14, "", "is incompatible for a triad"},
      {menc::MajorTriad, 0, "", "does not contain a valid inversion"},
      {menc::MajorTriad, 0, "V?", "does not contain a valid inversion"},
  };
  const TheoryLineEntry answer = typed(Roman, "V", false);
  for (const Case& c : cases)
  {
    // Starting from a copy of the answer leaves the degree and the other fields equal, and only
    // the chord type and the text are then replaced.
    TheoryLineEntry gradee = answer;
    gradee.setChordType(ChordType(c.kind, c.inversion, 0));
    gradee.setText(c.text);
    // Makes sure that the count of 1 below can come from nothing but the report being tested.
    gradee.clearAnnotations();
    // Called directly and not through GradeAnalysis. Several rows also change the chord kind, for
    // instance to DominantSeventh, and a full check would add a finding about the quality.
    reportInversion(gradee, answer, defaults(Roman));
    // Fatal on purpose: the next line reads annotation 0, which must exist.
    ASSERT_EQ(gradee.getNumAnnotations(), 1);
    EXPECT_EQ(gradee.getAnnotation(0).explanation,
              prim::String("Error: Incorrect Inversion. Expected root position but the entry ") << c.entryPart << ".")
        << c.inversion;
  }
}

TEST(AnswerChecks, ChordUsageIsGradedOnlyWhenItsSlotDeducts)
{
  // By default slot 8 is 0: a wrong usage costs nothing and says nothing.
  expectCases({{Roman, "I64", "Cad64", {}, slotsWith({})}});

  // A negative value in slot 8 is what turns the check on. Nothing else differs from the default
  // distribution, under which the same pair of texts gave no finding.
  PointDistribution points = defaults(Roman);
  points.setPointsAndErrors(8, -0.5);
  const auto use = [](const char* m) { return std::vector<std::string>{std::string("1332 Error: Incorrect Chord Usage. ") + m}; };
  struct Case
  {
    const char *answer, *gradee;
    std::vector<std::string> findings;
  };
  // The two wrong rows are worded differently. An unexpected usage is named, while a missing one
  // is described as not being the expected usage, since the entry has no usage of its own to name.
  const Case cases[] = {
      {"I64", "Cad64", use("No chord usage is expected but the entry is cadential six-four.")},
      {"Cad64", "I64", use("Expected cadential six-four but the entry is not cadential six-four.")},
      {"Cad64", "Cad64", {}},
  };
  for (const Case& c : cases)
  {
    const Graded g = grade(Roman, typed(Roman, c.answer, false), typed(Roman, c.gradee, true), points);
    EXPECT_EQ(findings(g.gradee), c.findings) << c.answer << " / " << c.gradee;
  }
}

TEST(AnswerChecks, BlankAndUnreadableEntriesAreWorthNothing)
{
  // The start shared by the blank and the unreadable numeral. The part after it separates the two:
  // "is empty" when there is no text, and a remark on the missing valid numeral when there is one.
  const char* v = "969 Error: Unidentified Chord. Expected a major triad on the dominant degree but the entry ";
  // An entry that cannot be read gets one finding in place of one for each field, and loses the
  // whole item. The code follows the kind of answer: 969 for numerals, chord symbols and chord
  // types, 1335 for intervals.
  expectCases({
      {Roman, "V", "", {std::string(v) + "is empty."}, allDeducted()},
      {Roman, "V", "xyz", {std::string(v) + "does not contain a valid roman numeral."}, allDeducted()},
      {ChordSymbol, "GMm7", "", {"969 Error: Unidentified Chord. Expected GMm7 but the entry is empty."}, allDeducted()},
      {ChordTypeKind, "Mm7", "q", {"969 Error: Unidentified Chord. Expected Mm7 but the entry does not contain a valid "
                                   "chord type."},
       allDeducted()},
      {IntervalKind, "M3", "", {"1335 Error: Unidentified Interval. Expected major third (M3) but the entry is empty."},
       allDeducted()},
      {IntervalKind, "M3", "Q9",
       {"1335 Error: Unidentified Interval. Expected major third (M3) but the entry does not contain a valid "
        "interval."},
       allDeducted()},
  });

  // The points possible follow the flow: two points, every slot at -2.
  PointDistribution points = defaults(Roman);
  // Slot 0 is the points possible. With it raised to 2 the unreadable entry has to lose 2 in the
  // other slots, so the deduction is taken from this slot and not from the -0.5 and -1 of the
  // categories.
  points.setPointsAndErrors(0, 2);
  const Graded g = grade(Roman, typed(Roman, "V", false), TheoryLineEntry(), points);
  EXPECT_EQ(slots(g.gradee), allDeducted(2));
}

TEST(AnswerChecks, DescribeRomanAnswer)
{
  struct Case
  {
    const char* text;
    // A pitch is stored as step * 8 plus an accidental, counted from C = 0 with 2 for a natural. G
    // is therefore 4 * 8 + 2 = 34 and B is 6 * 8 + 2 = 50; -1 means that no root is known, and the
    // text then has no name in brackets.
    int root;
    const char* expected;
  };
  // The pivot row has a root of C and a second chord in first inversion, but its text mentions
  // neither. It describes the chord on the right side, IV in G, and the stored root belongs to the
  // left side.
  const Case cases[] = {
      {"V", -1, "a major triad on the dominant degree"},
      {"V6", 4 * 8 + 2, "a major triad in first inversion on the dominant degree (G)"},
      {"C:V7", -1, "a direct tonicization of a major-minor seventh on the dominant degree of C-major"},
      {"a:V7", -1, "a direct tonicization of a major-minor seventh on the dominant degree of A-minor"},
      {"V/V", -1, "a secondary tonicization of a major triad on the dominant degree"},
      {"C:I=G:IV6", 0 * 8 + 2,
       "a direct tonicization of a major triad on the subdominant degree of G-major"},
      {"viio42", 6 * 8 + 2, "a fully-diminished seventh in third inversion on the leading tone degree (B)"},
  };
  for (const Case& c : cases)
  {
    TheoryLineEntry entry = typed(Roman, c.text, false);
    // A typed numeral is described with a root only if one is set here, so the root is written
    // after parsing, and -1 is written just as deliberately in the rows that expect none.
    entry.setPitch(prim::int16(c.root));
    EXPECT_EQ(describeRomanAnswer(entry), c.expected) << c.text;
  }
  // A pivot that is not direct, with a second key: " of " the second key.
  TheoryLineEntry pivot = typed(Roman, "C:I=G:IV", false);
  // A typed pivot is marked as direct as well, which is why the table row above reads "a direct
  // tonicization". Replacing the flags with Pivot alone removes that mark and leads to the wording
  // "a pivot to".
  pivot.setTonicization(menc::TheoryLineEntry::Pivot);
  EXPECT_EQ(describeRomanAnswer(pivot), "a pivot to a major triad on the subdominant degree of G-major");
}

TEST(AnswerChecks, WildcardsInTheAnswerAcceptAnySetValue)
{
  struct Case
  {
    const char* what;
    ChordType chord;
    int degree;
    const char* accepted;
  };
  // Each row opens one part of the answer and types a numeral that differs from V in just that
  // part: v for the triad, V7 for the seventh, V64 for the inversion, IV for the degree. The
  // fourth row opens three at once and is answered with V65.
  const Case cases[] = {
      {"triad", ChordType(0x60F, 1, 0), 0x52, "v"},
      {"seventh", ChordType(0xAF3, 1, 0), 0x52, "V7"},
      {"inversion", ChordType(menc::MajorTriad, 15, 0), 0x52, "V64"},
      {"all three", ChordType(0xAFF, 15, 0), 0x52, "V65"},
      {"degree", ChordType(menc::MajorTriad, 1, 0), 0x83, "IV"},
  };
  for (const Case& c : cases)
  {
    // The answer is typed as a plain V first, so that the fields a row does not replace have
    // ordinary values.
    TheoryLineEntry answer = typed(Roman, "V", false);
    answer.setChordType(c.chord);
    answer.setScaleDegree(prim::uint16(c.degree));
    EXPECT_EQ(findings(grade(Roman, answer, typed(Roman, c.accepted, true), defaults(Roman)).gradee),
              std::vector<std::string>{})
        << c.what;
  }

  // A wild seventh asks for some seventh.
  TheoryLineEntry seventh = typed(Roman, "V", false);
  // The student's V is right in degree, triad and inversion, so the one finding expected can only
  // be about the absent seventh. A wildcard accepts whatever is there, but not nothing.
  seventh.setChordType(ChordType(0xAF3, 1, 0));
  EXPECT_EQ(findings(grade(Roman, seventh, typed(Roman, "V", true), defaults(Roman)).gradee).size(), 1u);

  // A wild degree rejects an entry without one, and the feedback names the
  // open degree instead of leaving a gap where its name would stand.
  struct WildDegree
  {
    const char* answer;
    // Chooses which degree is opened, and also cleared if clearDegree is set: the second degree,
    // that of the applied chord's target, or the first.
    bool target;
    const char* gradee;
    bool clearDegree;
    std::string finding;
  };
  // In the third row just the target's degree is opened, and the description changes from "the
  // dominant degree" to "any degree". So for an applied chord the described degree is the
  // target's, while the described chord type is that of the chord before the slash.
  const WildDegree wild[] = {
      {"V", false, "V", true, "1328 Error: Incorrect Root. Expected any degree but the entry does not contain a valid "
                              "scale degree."},
      {"V", false, "", false, "969 Error: Unidentified Chord. Expected a major triad on any degree but the entry is "
                              "empty."},
      {"V7/V", true, "", false, "969 Error: Unidentified Chord. Expected a secondary tonicization of a major-minor "
                                "seventh on any degree but the entry is empty."},
      {"V/V", true, "V/V", true, "1329 Error: Incorrect Tonicization. Expected secondary chord's target to be any "
                                 "degree but the entry does not contain a valid second degree."},
  };
  for (const WildDegree& c : wild)
  {
    TheoryLineEntry answer = typed(Roman, c.answer, false);
    TheoryLineEntry gradee = typed(Roman, c.gradee, true);
    if (c.target)
      answer.setScaleDegree2(0x83);
    else
      answer.setScaleDegree(0x83);
    // The degree is removed after typing and not by leaving it out of the text, since a numeral
    // without a degree would reach the check as unreadable text and give finding 969 instead. The
    // blank rows have clearDegree off, as they hold no degree to clear.
    if (c.clearDegree && c.target)
      gradee.setScaleDegree2(0);
    else if (c.clearDegree)
      gradee.setScaleDegree(0);
    EXPECT_EQ(findings(grade(Roman, answer, gradee, defaults(Roman)).gradee), std::vector<std::string>{c.finding})
        << c.answer << " / " << c.gradee;
  }
  TheoryLineEntry answer;

  // A wild key (tonic 63, mode 8) takes any key; a wild chord root any root.
  answer = typed(Roman, "C:V", false);
  // Tonic and mode are opened together, because the student's f# differs from the answer's C in
  // both. With one of them left as typed, the key would still have to match in that half.
  answer.setKeyTonic(63);
  answer.setKeyMode(8);
  EXPECT_EQ(findings(grade(Roman, answer, typed(Roman, "f#:V", true), defaults(Roman)).gradee).size(), 0u);
  answer = typed(ChordSymbol, "GM", false);
  answer.setPitch(63);
  EXPECT_EQ(findings(grade(ChordSymbol, answer, typed(ChordSymbol, "DM", true), defaults(ChordSymbol)).gradee).size(),
            0u);
  TheoryLineEntry rootless = typed(ChordSymbol, "DM", true);
  // A wild root asks for some root, just as a wild degree asks for some degree. The message shows
  // the wildcard as "*", because there is no note name to print.
  rootless.setPitch(-1);
  EXPECT_EQ(findings(grade(ChordSymbol, answer, rootless, defaults(ChordSymbol)).gradee),
            std::vector<std::string>{"1330 Error: Incorrect Root. Expected * but the entry does not contain a valid chord root."});
}

TEST(AnswerChecks, ChordSymbolsAndChordTypes)
{
  // A wrong root has code 1330 here and 1328 for numerals, but both deduct from slot 3. GM against
  // GMm7 is one finding about quality: an added seventh is not reported separately from the triad.
  expectCases({
      {ChordSymbol, "GMm7", "GMm7", {}, slotsWith({})},
      {ChordSymbol, "GMm7", "DMm7", {"1330 Error: Incorrect Root. Expected G but the entry is D."},
       slotsWith({{3, -0.5}})},
      {ChordSymbol, "GMm7", "Gmm7",
       {"1326 Error: Incorrect Chord Quality. Expected major-minor seventh but the entry is minor-minor seventh."},
       slotsWith({{1, -0.5}})},
      {ChordSymbol, "GM", "GMm7",
       {"1326 Error: Incorrect Chord Quality. Expected major triad but the entry is major-minor seventh."},
       slotsWith({{1, -0.5}})},
      {ChordTypeKind, "Mm7", "Mm7", {}, slotsWith({})},
      {ChordTypeKind, "Mm7", "Mm65",
       {"1327 Error: Incorrect Inversion. Expected root position but the entry is first inversion."},
       slotsWith({{2, -0.5}})},
  });
  // A chord type that names a root.
  const Graded g = grade(ChordTypeKind, typed(ChordTypeKind, "Mm7", false), typed(ChordSymbol, "GMm7", true),
                         defaults(ChordSymbol));
  // The student's text was typed as a chord symbol, so its entry has the root G, but it is graded
  // as a chord type, whose answer has none. The quality Mm7 agrees on both sides, which leaves the
  // unexpected root as the single finding.
  EXPECT_EQ(findings(g.gradee),
            std::vector<std::string>{"1330 Error: Incorrect Root. no chord root is expected but the entry contains G."});
}

TEST(AnswerChecks, IntervalsCompareQualityAndDistance)
{
  // The start of the finding for an interval that is wrong in quality and in distance. That case
  // has its own code, 1337, and costs the whole item, where one wrong part costs 0.5 in slot 1 or
  // 2.
  const char* all = "1337 Error: Incorrect Interval. Expected major third (M3) but the entry is ";
  // The comparison is not symmetric. An answer of M10 takes M3 and M17, which lie an octave, seven
  // steps, below and above it. An answer of M3 does not take M10, so a simple interval has to be
  // given as such.
  expectCases({
      {IntervalKind, "M10", "M3", {}, slotsWith({})},
      {IntervalKind, "M10", "M17", {}, slotsWith({})},
      {IntervalKind, "M3", "M10",
       {"1334 Error: Incorrect Interval Distance. Expected major third (M3) but the entry is compound major third "
        "(M10)."},
       slotsWith({{2, -0.5}})},
      {IntervalKind, "M3", "m3",
       {"1333 Error: Incorrect Interval Quality. Expected major third (M3) but the entry is minor third (m3)."},
       slotsWith({{1, -0.5}})},
      {IntervalKind, "M3", "m6", {std::string(all) + "minor sixth (m6)."}, allDeducted()},
      // The direction is not compared.
      {IntervalKind, "M3", "M3-", {}, slotsWith({})},
  });

  // Hand-made entries: a quality that cannot go with its number, a number
  // without a quality and a quality without a number.
  struct Case
  {
    menc::Interval interval;
    std::string finding;
  };
  const std::string expected = "Expected major third (M3) but ";
  // These rows fix the order in which the parts are judged. Interval(6, 3, ...) has a readable
  // quality, perfect, and a readable number, third, but the two do not go together, and that is
  // reported as an unidentified interval, not as a wrong quality.
  const Case cases[] = {
      {menc::Interval(6, 3, 0, true), "1335 Error: Unidentified Interval. " + expected +
                                          "the quality perfect is incompatible with the distance."},
      // Both parts unreadable: texts with empty parts.
      {menc::Interval(13, 0, 0, true), "1337 Error: Incorrect Interval. " + expected + "the entry is   ()."},
      {menc::Interval(13, 3, 0, true), "1335 Error: Unidentified Interval. " + expected +
                                           "the quality  is incompatible with the distance."},
      {menc::Interval(15, 3, 0, true),
       "1333 Error: Incorrect Interval Quality. " + expected + "the entry does not contain a valid interval quality."},
      {menc::Interval(7, 0, 0, true),
       "1334 Error: Incorrect Interval Distance. " + expected + "the entry does not contain a valid interval distance."},
  };
  for (const Case& c : cases)
  {
    TheoryLineEntry gradee;
    // The interval is stored directly, since a text with such a combination would be kept as text
    // and end in the message for an unreadable interval.
    gradee.setInterval(c.interval);
    const Graded g = grade(IntervalKind, typed(IntervalKind, "M3", false), gradee, defaults(IntervalKind));
    EXPECT_EQ(findings(g.gradee), std::vector<std::string>{c.finding}) << c.interval.getQuality();
  }
}

TEST(AnswerChecks, PitchesPitchClassesAndScaleDegreesCostTheWholeItem)
{
  // These three kinds have no partial credit: a wrong octave costs as much as a wrong note, and a
  // missing sign on a degree as much as a wrong step. The sentence is what tells the student which
  // part was wrong.
  expectCases({
      {Pitch, "C4", "C4", {}, slotsWith({})},
      {Pitch, "C4", "D4", {"1338 Error: Incorrect Note. Expected C4 but the entry is D4."}, allDeducted()},
      {Pitch, "C4", "C5", {"1338 Error: Incorrect Note. Expected C4 but the entry is C5."}, allDeducted()},
      {Pitch, "C4", "C", {"1338 Error: Incorrect Note. Expected C4 but the entry is missing an octave."},
       allDeducted()},
      {Pitch, "C4", "", {"1338 Error: Incorrect Note. Expected C4 but the entry is empty."}, allDeducted()},
      {PitchClass, "C", "Db", {"1339 Error: Incorrect Pitch Class. Expected C but the entry is Db."}, allDeducted()},
      // A pitch class typed with its octave is rejected by the parser and
      // kept as text, which reads as a note.
      {PitchClass, "C", "C4",
       {"1339 Error: Incorrect Pitch Class. Expected C but the entry does not contain a valid pitch class (C4 is a "
        "note)."},
       allDeducted()},
      {Degree, "5", "5", {}, slotsWith({})},
      {Degree, "5", "4", {"1340 Error: Incorrect Scale Degree. Expected 5 but the entry is 4."}, allDeducted()},
      {Degree, "+4", "4", {"1340 Error: Incorrect Scale Degree. Expected +4 but the entry is 4."}, allDeducted()},
      {Degree, "5", "+", {"1340 Error: Incorrect Scale Degree. Expected 5 but the scale degree number is missing."},
       allDeducted()},
      {Degree, "5", "9", {"1340 Error: Incorrect Scale Degree. Expected 5 but the entry does not contain a valid "
                          "scale degree."},
       allDeducted()},
  });

  // A pitch class that holds an octave (the engine's reading of notes):
  // wrong in an analysis, accepted in a composition.
  TheoryLineEntry withOctave = typed(Pitch, "C4", true);
  // The same C4 entry is graded twice against this answer, with composing as the only difference.
  // The first grading leaves no mark on it, because grade() works on a copy.
  const TheoryLineEntry answer = typed(PitchClass, "C", false);
  EXPECT_EQ(findings(grade(PitchClass, answer, withOctave, defaults(PitchClass)).gradee),
            std::vector<std::string>{"1339 Error: Incorrect Pitch Class. Expected C but the entry includes an "
                                     "octave."});
  EXPECT_EQ(findings(grade(PitchClass, answer, withOctave, defaults(PitchClass), true).gradee).size(), 0u);

  // Steps outside 1..7 in a degree from a document.
  for (int code : {0x83, 0x93, 0xC82})
  {
    TheoryLineEntry gradee;
    // 0x52 is the fifth degree, with the step in the upper hex digit, so 0x83 and 0x93 hold the
    // steps 8 and 9. An answer may use 0x83 to accept any degree, but from a student it is not a
    // degree and is refused.
    gradee.setScaleDegree(prim::uint16(code));
    EXPECT_EQ(findings(grade(Degree, typed(Degree, "5", false), gradee, defaults(Degree)).gradee),
              std::vector<std::string>{"1340 Error: Incorrect Scale Degree. Expected 5 but does not contain a valid "
                                       "step."})
        << code;
  }
}

TEST(AnswerChecks, IncrementalGradingSkipsUnansweredPositionsBeforeChecking)
{
  struct Case
  {
    Kind kind;
    const char* answer;
    // Two entries for the same position: one that incremental grading must pass over, and one that
    // it must grade. The second need not be correct, it only has to hold something that counts as
    // an attempt for this kind.
    TheoryLineEntry unanswered, answered;
  };
  TheoryLineEntry rootOnly;
  rootOnly.setPitch(prim::int16(4 * 8 + 2));
  TheoryLineEntry octaveOnly;
  octaveOnly.setOctave(4);
  TheoryLineEntry textOnly;
  textOnly.setText("?");
  // The octave alone shows why the test depends on the kind. It is an attempt at a Pitch, where
  // the octave is part of the answer, but leaves a PitchClass unanswered. An unreadable "?" counts
  // as an attempt for a numeral, an interval or a degree.
  const Case cases[] = {
      {Roman, "V", TheoryLineEntry(), textOnly},
      {ChordSymbol, "G", TheoryLineEntry(), rootOnly},
      {ChordTypeKind, "M", TheoryLineEntry(), rootOnly},
      {IntervalKind, "M3", TheoryLineEntry(), textOnly},
      {Pitch, "C4", TheoryLineEntry(), octaveOnly},
      {PitchClass, "C", octaveOnly, rootOnly},
      {Degree, "5", TheoryLineEntry(), textOnly},
  };
  for (const Case& c : cases)
  {
    const TheoryLineEntry answer = typed(c.kind, c.answer, false);
    const Graded skipped = grade(c.kind, answer, c.unanswered, defaults(c.kind), false, true);
    EXPECT_FALSE(skipped.counts) << c.kind;
    // Slot 0 is 0 as well: a skipped position does not even receive its points possible, so it
    // adds nothing to either side of a total.
    EXPECT_EQ(slots(skipped.gradee), std::vector<double>(16, 0.0)) << c.kind;
    EXPECT_EQ(skipped.gradee.getNumAnnotations(), 0) << c.kind;
    // The answered entries are mostly wrong, and a wrong entry still has to count. The return
    // value speaks of whether the position was graded, not of whether it was right.
    EXPECT_TRUE(grade(c.kind, answer, c.answered, defaults(c.kind), false, true).counts) << c.kind;
    // Without incremental grading the unanswered position counts.
    EXPECT_TRUE(grade(c.kind, answer, c.unanswered, defaults(c.kind)).counts) << c.kind;
  }
}

TEST(AnswerChecks, CompositionKeepsWhatTheEngineAlreadyFound)
{
  const TheoryLineEntry answer = typed(Roman, "V", false);
  for (int code : {969, 1335, 1336})
  {
    // The entry is empty apart from the annotation. Without that annotation an empty entry could
    // be reported as blank, so the count of 1 below shows that the earlier finding stops the
    // comparison.
    TheoryLineEntry gradee;
    gradee.addAnnotation(menc::TheoryAnnotation(prim::uint16(code), 4, "", "", ""));
    const Graded g = grade(Roman, answer, gradee, defaults(0x112), true);
    EXPECT_TRUE(g.counts) << code;
    EXPECT_EQ(g.gradee.getNumAnnotations(), 1) << code;
    // No points are written here, not even slot 0. In a composition that is left to
    // compositionDeductions, which the next test calls by itself.
    EXPECT_EQ(slots(g.gradee), std::vector<double>(16, 0.0)) << code;
  }
  // A composition is judged on its chords: a key or a secondary that the
  // engine reads differently is not compared.
  const Graded g = grade(Roman, typed(Roman, "V/V", false), typed(Roman, "G:V", true), defaults(0x112), true);
  // The two entries agree in chord, a V in root position, and differ in the key and the applied
  // target, which would give findings 1325 and 1329 in an analysis.
  EXPECT_EQ(g.gradee.getNumAnnotations(), 0);

  // An answer kind without a check counts, uncompared.
  TheoryLineEntry gradee;
  // Called without grade(), whose parameter is a Kind and has no value for this type. The gradee
  // is blank, and still nothing is reported, so an unknown type is not treated as an unanswered
  // one.
  EXPECT_TRUE(GradeAnalysis(gradee, answer, 0x0B0, defaults(Roman), false, false));
  EXPECT_EQ(gradee.getNumAnnotations(), 0);
}

TEST(AnswerChecks, CompositionDeductionsByCategory)
{
  // The defaults of the composition type give values to slots that numeral analysis leaves at 0,
  // such as 9 to 15, so this test cannot use defaults(Roman).
  const PointDistribution points = defaults(0x112);
  struct Case
  {
    std::vector<int> codes;
    std::vector<double> slots;
  };
  // A code may deduct from more than one slot, and several codes may share one: 974 takes 1 from
  // slots 14 and 15, while 513 and 515 both belong to slot 9. A code without a category, 1000,
  // costs nothing, and 969 overrides the categories and takes the whole item, whatever else was
  // found.
  const Case cases[] = {
      // Two parallel fifths and a parallel octave: slot 9 once.
      {{513, 513, 515}, slotsWith({{9, -1}})},
      {{974}, slotsWith({{14, -1}, {15, -1}})},
      {{523}, slotsWith({{11, -0.5}, {15, -1}})},
      {{516, 360, 357}, slotsWith({{10, -0.5}, {12, -1}, {13, -1}})},
      {{1000}, slotsWith({})},
      {{969, 513}, allDeducted()},
  };
  for (const Case& c : cases)
  {
    TheoryLineEntry gradee;
    for (int code : c.codes)
      gradee.addAnnotation(menc::TheoryAnnotation(prim::uint16(code), 4, "", "", "", 1, 2));
    // Reads the codes already on the entry and writes its slots, adding no annotations. The answer
    // is left empty, since the annotations alone decide these deductions.
    compositionDeductions(gradee, TheoryLineEntry(), points);
    EXPECT_EQ(slots(gradee), c.slots) << c.codes[0];
    // The engine's annotations stay as they were.
    EXPECT_EQ(gradee.getNumAnnotations(), int(c.codes.size()));
  }

  // A slot of 0 copies 0.
  PointDistribution off = points;
  // Annotation 513 still points to slot 9, but the distribution has 0 there. The deduction is a
  // copy of the teacher's value and not a fixed amount, so nothing is lost.
  off.setPointsAndErrors(9, 0);
  TheoryLineEntry gradee;
  gradee.addAnnotation(menc::TheoryAnnotation(513, 4, "", "", ""));
  compositionDeductions(gradee, TheoryLineEntry(), off);
  EXPECT_EQ(slots(gradee), slotsWith({}));

  // Chords and intervals: only their unidentified finding deducts.
  TheoryLineEntry chord, interval;
  chord.addAnnotation(menc::TheoryAnnotation(969, 4, "", "", ""));
  interval.addAnnotation(menc::TheoryAnnotation(969, 4, "", "", ""));
  // The same annotation, 969, is put on both entries to separate the two functions: it costs the
  // chord the whole item and the interval nothing, which keeps 1 in slot 0 and zeros after it.
  chordCompositionDeductions(chord, TheoryLineEntry(), defaults(0x222));
  intervalCompositionDeductions(interval, TheoryLineEntry(), defaults(0x352));
  EXPECT_EQ(slots(chord), allDeducted());
  EXPECT_EQ(slots(interval), slotsWith({}));
  // Adding 1335 to the entry that was just worth full points and running the function again shows
  // that the slots are written anew from the annotations, and that the 969 beside it does not get
  // in the way.
  interval.addAnnotation(menc::TheoryAnnotation(1335, 4, "", "", ""));
  intervalCompositionDeductions(interval, TheoryLineEntry(), defaults(0x352));
  EXPECT_EQ(slots(interval), allDeducted());
}

TEST(AnswerChecks, SwitchedOffCategoriesSayNothing)
{
  // A teacher's 0 (or a positive or undefined value) silences the category.
  for (double value : {0.0, 0.5, std::numeric_limits<double>::quiet_NaN()})
  {
    PointDistribution points = defaults(Roman);
    // Keeps whatever setPointsAndErrors prints about an unusual value out of the test log. The
    // capture is closed right after the call, because GoogleTest allows one stdout capture at a
    // time and the next turn of the loop opens another.
    testing::internal::CaptureStdout();
    points.setPointsAndErrors(2, value);
    testing::internal::GetCapturedStdout();
    const Graded g = grade(Roman, typed(Roman, "V", false), typed(Roman, "V6", true), points);
    EXPECT_EQ(g.gradee.getNumAnnotations(), 0) << value;
    // The gradee must have a plain 0, whichever value was set. This also catches a NaN that is
    // passed on, since NaN compares unequal to 0.0 and to itself.
    EXPECT_EQ(g.gradee.getPoints().getPointsAndErrors(2), 0.0) << value;
  }
}

TEST(AnswerChecks, NamesOfInversionsAndUsages)
{
  // The index is the stored inversion number, which starts at 1 for root position; 0 means none.
  // There are 17 entries, 0 to 16, and the loop below relies on both tables having that length,
  // with the last entry just past the wildcard 15.
  const char* longNames[] = {"", "root position", "first inversion", "second inversion", "third inversion",
                             "illegal", "illegal", "illegal", "illegal", "illegal", "underspecified",
                             "underspecified", "", "", "", "wild inversion", ""};
  const char* shortNames[] = {"", "Root", "1st", "2nd", "3rd", "illegal", "illegal", "illegal", "illegal", "illegal",
                              "underspecified", "underspecified", "", "", "", "*", ""};
  for (int i = 0; i <= 16; ++i)
  {
    EXPECT_EQ(inversionName(i, true), longNames[i]) << i;
    EXPECT_EQ(inversionName(i, false), shortNames[i]) << i;
  }
  // Numbers below the range give an empty name like those above it, so an inversion read from a
  // document can be looked up without checking it first.
  EXPECT_EQ(inversionName(-1, true), "");
  // Each pair is the long and the short name, indexed by the stored usage number. The loop runs
  // from 0, no usage, to 7, the first number past the last name, and both ends must give empty
  // names.
  const char* usages[][2] = {{"", ""},
                             {"cadential six-four", "Cad64"},
                             {"pedal six-four", "Ped64"},
                             {"neighbor six-four", "N64"},
                             {"neighbor", "N"},
                             {"incomplete neighbor", "IN"},
                             {"arpeggiation", "Arp"},
                             {"", ""}};
  for (int i = 0; i <= 7; ++i)
  {
    EXPECT_EQ(chordUsageName(i, true), usages[i][0]) << i;
    EXPECT_EQ(chordUsageName(i, false), usages[i][1]) << i;
  }
  EXPECT_EQ(chordUsageName(40, true), "");
}

TEST(AnswerChecks, EntryToStringListsTheSetFieldsInOrder)
{
  // The flag decides whether the typed text is listed even when it is empty. An entry without
  // fields is "Empty" only if that leaves nothing at all to list.
  EXPECT_EQ(TheoryLineEntryToString(TheoryLineEntry(), false), "Empty");
  EXPECT_EQ(TheoryLineEntryToString(TheoryLineEntry(), true), "inputText: ''");

  TheoryLineEntry e = typed(Roman, "C:I=G:IV6", false);
  e.setChordFunction(4);
  e.setMetricStress(3);
  // A parsed entry has no text, so one is added by hand. It then appears although the flag is
  // false, as that flag matters for an empty text only.
  e.setText("typed");
  EXPECT_EQ(TheoryLineEntryToString(e, false),
            "key: C-major, degree: tonic, triad: M, inversion: Root, direct=true, pivot=reinterpreted, key2: G-major, "
            "degree2: subdominant, triad2: M, inversion2: 1st, function: PD, stress: 3, inputText: 'typed'");
  // Unset fields are left out instead of being shown as blanks: this entry names no key, no root
  // and no inversion for its target, and none of them is listed.
  EXPECT_EQ(TheoryLineEntryToString(typed(Roman, "V7/V", false), false),
            "degree: dominant, triad: M, seventh: m, inversion: Root, secondary=true, degree2: dominant, triad2: M");

  // An entry with half of each key: a tonic without mode, and a second mode without tonic. They
  // are listed as "tonic" and "mode2", where a complete pair is joined into one "key" or "key2".
  TheoryLineEntry halves;
  halves.setKeyTonic(2);
  halves.setKeyMode2(6);
  halves.setTonicization(menc::TheoryLineEntry::Pivot);
  // 3 * 8 + 3 = 27: step 3 is F, and an accidental of 3 is a sharp, one above the natural's 2.
  halves.setPitch(prim::int16(3 * 8 + 3));
  halves.setOctave(5);
  halves.setChordUsage(1);
  // The parts come in the function's own order and not in the order they were set: the pitch is
  // listed before the second mode, which was set earlier. A pivot without the direct mark reads
  // "true" here, not "reinterpreted" as in the pivot typed above.
  EXPECT_EQ(TheoryLineEntryToString(halves, true),
            "tonic: C, pitch: F#, octave: 5, pivot=true, mode2: minor, usage: Cad64, inputText: ''");
}

TEST(AnswerChecks, HostileEntriesGiveTextsAndNoCrash)
{
  // Fields no parser writes, as crafted documents may hold them.
  std::vector<TheoryLineEntry> entries;
  const std::string longText(100000, 'x');
  for (int i = 0; i < 6; ++i)
  {
    TheoryLineEntry e;
    // Going through getWord and fromWord stores the chord as its packed word would carry it. The
    // kinds grow from 0x7FF to 0x2FFA and the inversions run from 9 to 14, so values too large for
    // their field take part as well.
    e.setChordType(ChordType::fromWord(ChordType(0x7FF * (i + 1), 9 + i, 15).getWord()));
    e.setChordType2(ChordType(0xFFF, 14, 0));
    e.setTonicization(prim::int16(i == 0 ? -1 : 0x7FFF >> i));
    e.setKeyTonic(prim::int16(i % 2 == 0 ? 200 : -7));
    e.setKeyMode(prim::int16(i % 3 == 0 ? 0 : i % 3 == 1 ? 9 : 15));
    e.setKeyTonic2(prim::int16(200 - i));
    e.setKeyMode2(0);
    e.setInterval(menc::Interval(13, i * 3, 15, i % 2 == 0));
    // The degrees alternate between 0x7F, 200 and 131. The last is 0x83, the wild degree, so the
    // wildcard also meets malformed neighbours, as the wild root 63 does in the pitch below.
    e.setScaleDegree(prim::uint16(i % 3 == 0 ? 0x7F : i % 3 == 1 ? 200 : 131));
    e.setScaleDegree2(prim::uint16(0xFFFF));
    e.setPitch(prim::int16(i % 2 == 0 ? 63 : 200));
    e.setOctave(99);
    e.setChordUsage(40);
    e.setChordFunction(prim::int16(-3));
    // Only the last entry has the very long text. The others have none, so messages for entries
    // with and without text both come up.
    if (i == 5)
      e.setText(prim::String(longText.c_str()));
    entries.push_back(e);
  }
  // An ordinary empty entry joins the six malformed ones, so that each side is also blank at
  // times. That makes seven entries.
  entries.push_back(TheoryLineEntry());

  const double inf = std::numeric_limits<double>::infinity();
  std::vector<PointDistribution> distributions;
  // Each turn fills every slot, the points possible included, with one value that is not a proper
  // deduction. Together with the default distribution added after the loop there are five
  // distributions to choose from.
  for (double value : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.5})
  {
    PointDistribution points;
    testing::internal::CaptureStdout();
    for (int slot = 0; slot < PointDistribution::Slots; ++slot)
      points.setPointsAndErrors(slot, value);
    testing::internal::GetCapturedStdout();
    distributions.push_back(points);
  }
  distributions.push_back(defaults(Roman));

  // Opened after the captures above have been closed, and kept open for the whole loop. Failure
  // messages printed to the console meanwhile are captured and dropped too, although the test
  // still fails.
  testing::internal::CaptureStdout();
  // Nine types, seven answers, seven students and both modes make 882 gradings. The last two
  // types, 0x491 and 0xF1, are not in Kind, so types without an entry there are covered too.
  for (int type : {0x111, 0x221, 0x231, 0x351, 0x561, 0x571, 0x681, 0x491, 0xF1})
    for (const TheoryLineEntry& answer : entries)
      for (const TheoryLineEntry& student : entries)
        for (bool composing : {false, true})
        {
          // Picks a distribution by arithmetic instead of adding another loop. For type 0x111,
          // which is 273, the index is 273 % 5 = 3 in an analysis, the 0.5 one, and 4 in a
          // composition, the defaults.
          const PointDistribution& points = distributions[std::size_t(type + composing) % distributions.size()];
          TheoryLineEntry gradee = student;
          // With incremental grading off no position may be skipped, so the result must be true
          // even for a blank student entry or an unknown type.
          EXPECT_TRUE(GradeAnalysis(gradee, answer, type, points, composing, false));
          for (const menc::TheoryAnnotation& a : gradee.getAnnotations())
            EXPECT_TRUE(a.explanation.StartsWith("Error: ")) << type;
          // The results of these calls are not looked at; what is tested is that they return for
          // such fields. compositionDeductions comes last because it writes new slots into the
          // entry just graded.
          TheoryLineEntryToString(gradee, true);
          describeRomanAnswer(answer);
          compositionDeductions(gradee, answer, points);
        }
  testing::internal::GetCapturedStdout();
}
} // namespace
