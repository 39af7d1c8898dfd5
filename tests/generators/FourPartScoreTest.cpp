// Four-part scores from templates: layout and barlines, the draws of
// templates and keys, the groups, and the music itself: a progression reads
// the same, finding for finding and numeral for numeral, in every key it is
// transposed to.
#include "checker/AnalysisContext.h"
#include "generators/FourPartScore.h"
#include "generators/Random.h"
#include "generators/ScoreAssembly.h"
#include "generators/Templates.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "tests/support/ReadBack.h"
#include "tonal/KeyCode.h"

#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Fills four-voice models from literal strings or archive entries and compares the scores
// generated from them with expected text, with a second score assembled record by record, or with
// what the checker and the numeral analysis read back. A model is filled first, then given its
// allowed signatures, and only then generated, since the entry passed to generateScore is an index
// into the model's parallel lists of intervals and keys. Group tests go one level up and check
// which row, template and key are drawn. The fixture fixes the random seed around each of its
// tests; the last test stands outside it and seeds every run itself.
template <typename F>
std::string console(F&& f)
{
  // Google Test allows one stdout capture at a time, so f must not start its own.
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

class FourPartScoreTest : public testing::Test
{
protected:
  void SetUp() override { setGeneratorTestSeed(21); }
  void TearDown() override { clearGeneratorTestSeed(); }
};

// Per chord, "beat/duration", and "|" or "||" for the barlines that follow;
// read from the soprano voice and the first voice's barline records.
juce::String layout(const menc::Score& score)
{
  const menc::Part* part = score.getPart(0);
  const menc::Voice* voice = part->getVoice(0);
  juce::StringArray items;
  for (int i = 0; i < voice->size(); ++i)
  {
    const menc::ScoreData* item = voice->getItem(i);
    if (const auto* note = dynamic_cast<const menc::NoteData*>(item))
    {
      // Only the beat is written, as a fraction of a whole note such as 3/4. A soprano rest adds
      // nothing, so the text can show fewer positions than the progression has chords.
      if (!note->getNote().isRest())
        items.add(menc::RationalToString(note->getBeat()).juceString());
    }
    else if (const auto* barline = dynamic_cast<const menc::BarlineData*>(item))
      items.add(barline->getKind() == 8 ? "||" : "|");
  }
  return items.joinIntoString(" ");
}

FourPartGen filled(const char* meter, const char* key, const char* s, const char* a, const char* t, const char* b,
                   const char* rhythm)
{
  FourPartGen model;
  EXPECT_TRUE(model.fill(meter, key, s, a, t, b, rhythm));
  // Each index is the signature plus 8: 1 is seven flats, 8 is no accidentals, 15 is seven sharps.
  // All fifteen are allowed here, so only the voices' ranges and the key's mode can limit the
  // entries.
  model.getTranspositionLimits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  return model;
}

// Finds the entry that leaves the notes as written. The quality is tested as well because an
// augmented unison also has number 1. A result of -1 is the value that makes generateScore draw an
// entry itself, so a caller that depends on the written key has to check for it.
int unisonEntry(const FourPartGen& model)
{
  for (int i = 0; i < model.intervals.size(); ++i)
    if (model.intervals[i].getNumber() == 1 && model.intervals[i].getQuality() == menc::Perfect)
      return i;
  return -1;
}

TEST_F(FourPartScoreTest, BarlinesFallWhereMeasuresEnd)
{
  struct Case
  {
    const char* meter;
    const char* rhythm;
    int chords;
    const char* layout;
    const char* console;
  };
  // A leading negative value belongs to no chord: with -1/2 in 4/4 the first chord stands at beat
  // 1/2 and its half note completes the measure. In the last case 3/4 + 1/2 passes 1/1 without
  // meeting it, so no barline falls there, the third chord stands at 5/4 and the message is
  // printed once.
  const Case cases[] = {
      {"4/4", "1/4 1/4 1/4 1/4", 4, "0/1 1/4 1/2 3/4 ||", ""},
      {"4/4", "1/4 1/4 1/4 1/4 1/4 1/4 1/2", 7, "0/1 1/4 1/2 3/4 | 0/1 1/4 1/2 ||", ""},
      {"4/4", "-1/2 1/2 1/2 1/2", 3, "1/2 | 0/1 1/2 ||", ""},
      // A pickup of no length, or of a whole measure, is no pickup.
      {"4/4", "-0 1/4 1/4 1/4 1/4", 4, "0/1 1/4 1/2 3/4 ||", ""},
      {"4/4", "-1 1/4 1/4 1/4 1/4", 4, "0/1 1/4 1/2 3/4 ||", ""},
      {"3/4", "3/4", 1, "0/1 ||", ""},
      {"4/4", "3/4 1/2 1/4", 3, "0/1 3/4 5/4 ||", "generateScore: shouldn't happen: beat 5/4 > measure dur 1/1\n"},
  };
  for (const Case& c : cases)
  {
    juce::String s, a, t, b;
    for (int i = 0; i < c.chords; ++i)
    {
      s << "C5 ";
      a << "G4 ";
      t << "E4 ";
      b << "C3 ";
    }
    // The trimmed strings are temporaries that live until this statement ends, so the raw pointers
    // are good for the call and no longer.
    FourPartGen model = filled(c.meter, "C", s.trimEnd().toRawUTF8(), a.trimEnd().toRawUTF8(),
                               t.trimEnd().toRawUTF8(), b.trimEnd().toRawUTF8(), c.rhythm);
    std::unique_ptr<menc::Score> score;
    // The printed text is part of the expectation: an empty string asserts that a rhythm which
    // fits its measures prints nothing.
    EXPECT_EQ(console([&] { score = generateScore(model, unisonEntry(model)); }), c.console) << c.rhythm;
    EXPECT_EQ(layout(*score), c.layout) << c.rhythm;
  }
}

// The score's voices hold what separating the flat record list of the same
// progression into voices gives: the records of the whole part in every
// voice, each note in its own, and no rest added, also across a pickup, an
// overlong measure, rests and a chord of no length.
TEST_F(FourPartScoreTest, VoicesHoldWhatTheSeparatedRecordListGives)
{
  // Each row holds meter, rhythm, soprano, alto, tenor, bass, while filled takes the rhythm last;
  // the call below reorders them.
  const char* cases[][6] = {
      {"4/4", "1/4 1/4 1/4 1/4 1/4 1/4 1/2", "C5 D5 D5 C5 C5 B4 C5", "G4 A4 G4 G4 A4 G4 G4", "E4 F4 F4 E4 F4 D4 E4",
       "C3 C3 B2 C3 F3 G3 C3"},
      {"4/4", "-1/2 1/2 1/2 1/2", "Db4 C4 B3", "Ab3 G3 G3", "F3 Eb3 D3", "Db3 C3 G2"},
      {"4/4", "3/4 1/2 1/4", "C5 r C5", "G4 G4 r", "E4 F4 E4", "C3 B2 C3"},
      {"2/4", "1/4 0 1/4 1/2", "E5 D5 C5 C5", "G4 G4 G4 G4", "C4 B3 C4 E4", "C3 G2 C3 C3"},
  };
  for (const auto& c : cases)
  {
    FourPartGen model = filled(c[0], "C", c[2], c[3], c[4], c[5], c[1]);
    for (int entry = 0; entry < model.keys.size(); entry += 5)
    {
      std::unique_ptr<menc::Score> score;
      // The output is dropped because the overlong measure of the third case prints its message.
      console([&] { score = generateScore(model, entry); });
      juce::Array<menc::ScoreData*> records;
      const int key = model.keys[entry];
      // Clefs for both staves come first, then keys, then meters. The voices are compared item by
      // item, so this order has to match the one generateScore produces. The clef type equals the
      // staff number here.
      for (int staff = 1; staff <= 2; ++staff)
        records.add(new menc::ClefData(staff, 1, staff));
      for (int staff = 1; staff <= 2; ++staff)
        records.add(new menc::KeyData(key, 1, staff));
      for (int staff = 1; staff <= 2; ++staff)
        records.add(new menc::MeterData(model.meter, 1, staff));
      // Starting at zero would shift every beat of the pickup case and put its barlines elsewhere.
      prim::Rational<long> position = model.startOffset;
      for (int i = 0; i < model.rhythm.size(); ++i)
      {
        for (int v = 0; v < 4; ++v)
        {
          // Rests go in untransposed. Voices 1 and 2 sit on staff 1, voices 3 and 4 on staff 2.
          const menc::Note n = model.voices[v][i];
          records.add(new menc::NoteData(position, model.rhythm[i], n.isRest() ? n : n.transpose(model.intervals[entry]),
                                         {}, {}, {}, false, 1, v < 2 ? 1 : 2, v + 1));
        }
        position += model.rhythm[i];
        const bool last = i == model.rhythm.size() - 1;
        // The test is for equality, not for reaching the end: 3/4 + 1/2 in 4/4 runs past the
        // measure and gets its barline only after the last chord. A chord of length 0 leaves the
        // position alone, so in the 2/4 case the second and third chords share beat 1/4 and the
        // barline follows the third.
        if (position == menc::getMeterDuration(model.meter) || last)
        {
          records.add(new menc::BarlineData(last ? 8 : 1, 1, 1));
          position = prim::Rational<long>(0, 1);
        }
      }
      const auto separated = makePianoScore(records, {1, 2}, {1, 2, 3, 4});
      // Each voice is headed by its number, so a record that lands in the wrong voice shows up
      // even when the overall sequence of records is unchanged.
      const auto voicesOf = [](const menc::Score& s) {
        juce::StringArray out;
        const menc::Part* part = s.getPart(0);
        for (int v = 0; v < part->getNumVoiceList(); ++v)
        {
          out.add("voice " + juce::String(part->getVoice(v)->getNumber()));
          for (int i = 0; i < part->getVoice(v)->size(); ++i)
            out.add(part->getVoice(v)->getItem(i)->toString().juceString());
        }
        return out;
      };
      EXPECT_EQ(voicesOf(*score), voicesOf(*separated)) << c[1] << " entry " << entry;
      EXPECT_EQ(score->getPart(0)->getName(), separated->getPart(0)->getName());
    }
  }
}

TEST_F(FourPartScoreTest, VoicesStavesKeysAndHeader)
{
  FourPartGen model = filled("3/4", "c", "C5 B4", "G4 G4", "Eb4 D4", "C3 G2", "1/2 1/4");
  // The same key can be reached by moving up or down, and the expected pitches below are those of
  // the upward move. The code 7, 6 is a signature of one flat (-1 + 8) and the minor mode.
  int dMinor = -1;
  for (int i = 0; i < model.keys.size(); ++i)
    if (model.keys[i] == menc::KeyCode::make(7, 6) && model.intervals[i].isAscending())
      dMinor = i;
  // This has to stop the test, since passing -1 on would draw a random entry instead.
  ASSERT_GE(dMinor, 0);
  const auto score = generateScore(model, dMinor);
  EXPECT_EQ(score->info.title, "Exercise");
  EXPECT_EQ(score->info.key, menc::KeyCode::make(7, 6));
  EXPECT_EQ(score->info.meter, menc::getMeterType(prim::String("3/4")));
  EXPECT_EQ(score->info.analyses, juce::Array<juce::int32>{1});
  EXPECT_EQ(score->info.stemDirectionByVoiceIndex, (juce::Array<juce::int32>{0, 0, 0}));
  const menc::Part* part = score->getPart(0);
  EXPECT_EQ(part->getStaves(), (juce::Array<int>{1, 2}));
  EXPECT_EQ(part->getVoices(), (juce::Array<int>{1, 2, 3, 4}));
  juce::StringArray notes;
  for (int v = 0; v < part->getNumVoiceList(); ++v)
    for (int i = 0; i < part->getVoice(v)->size(); ++i)
      if (const auto* note = dynamic_cast<const menc::NoteData*>(part->getVoice(v)->getItem(i)))
        notes.add(menc::Note::toString(note->getNote(), menc::SymbolsStyle).juceString() + "/" +
                  juce::String(note->staff));
  // Notes are listed voice by voice. Up a major second, C5 B4 becomes D5 C#5, so the raised
  // leading tone stays raised, and Eb4 D4 becomes F4 E4.
  EXPECT_EQ(notes.joinIntoString(" "), "D5/1 C#5/1 A4/1 A4/1 F4/2 E4/2 D3/2 A2/2");
}

TEST_F(FourPartScoreTest, KeyDrawsNeverRepeatAcrossAReshuffle)
{
  FourPartGen model;
  ASSERT_TRUE(model.fill("4/4", "C", "C5", "G4", "E4", "C3", "1"));
  model.getTranspositionLimits({8, 9});
  // With a single entry a repeat could not be avoided.
  ASSERT_GE(model.keys.size(), 2);
  int previous = -1;
  // Two signatures give few entries, so 60 draws empty the bag many times. The risky moment is the
  // refill, when the entry just used could come up first in the new order.
  for (int i = 0; i < 60; ++i)
  {
    const auto score = generateScore(model, -1);
    const int index = model.keyBag.last;
    EXPECT_NE(index, previous);
    previous = index;
    EXPECT_EQ(score->info.key, model.keys[index]);
  }
}

juce::var templateGroup(const char* json)
{
  return parseGenGroupText(juce::String::fromUTF8(json));
}

TEST_F(FourPartScoreTest, ModeFilterComparesOnlyTheFullKeyNames)
{
  const juce::var group = templateGroup(R"({"gengroup": "g", "gens": [
      {"key": "C", "meter": "4/4", "satb": ["C5","G4","E4","C3"], "rhythm": "1"},
      {"key": "c", "meter": "4/4", "satb": ["C5","G4","Eb4","C3"], "rhythm": "1"},
      {"key": "CMinor", "meter": "4/4", "satb": ["C5","G4","Eb4","C3"], "rhythm": "1"},
      {"key": "cmajor", "meter": "4/4", "satb": ["C5","G4","E4","C3"], "rhythm": "1"}]})");
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Major only drops "CMinor", and minor only drops "cmajor", whatever the case of its letters.
  // The short names "C" and "c" pass either filter, which leaves three of four both times.
  EXPECT_EQ(makeScoreGenGroup(group, 1, true, false, all)->templates.size(), 3);
  EXPECT_EQ(makeScoreGenGroup(group, 1, false, true, all)->templates.size(), 3);
  EXPECT_EQ(makeScoreGenGroup(group, 1, true, true, all)->templates.size(), 4);
  // A count of zero makes no group at all, not a group without templates.
  EXPECT_EQ(makeScoreGenGroup(group, 0, true, true, all), nullptr);
  // Minor templates never reach six flats.
  // Six flats alone: only the major entry that the minor filter keeps ("C").
  EXPECT_EQ(makeScoreGenGroup(group, 1, false, true, {2})->templates.size(), 1);
  const juce::var minorOnly = templateGroup(R"({"gengroup": "g", "gens": [
      {"key": "CMinor", "meter": "4/4", "satb": ["C5","G4","Eb4","C3"], "rhythm": "1"}]})");
  // When neither the mode filter nor the key limits leave a template, the result is null, so
  // callers must test for it.
  EXPECT_EQ(makeScoreGenGroup(minorOnly, 1, false, true, {2}), nullptr);
}

TEST_F(FourPartScoreTest, SelectedGroupsAlternateInShuffledOrder)
{
  const juce::var a = templateGroup(R"({"gengroup": "a", "gens": [
      {"key": "C", "meter": "4/4", "satb": ["C5","G4","E4","C3"], "rhythm": "1"}]})");
  const juce::var b = templateGroup(R"({"gengroup": "b", "gens": [
      {"key": "c", "meter": "4/4", "satb": ["C5","G4","Eb4","C3"], "rhythm": "1"}]})");
  std::vector<std::unique_ptr<ScoreGenGroup>> groups;
  // Each row has count 1, so every pass through the shuffled rows holds both once. As the row that
  // ended a pass may not open the next, four scores must alternate strictly.
  const auto made = generateFromGroups({{a, 1, true, true}, {b, 1, true, true}}, {8, 9, 10}, 4, groups);
  ASSERT_EQ(made.size(), 4u);
  EXPECT_NE(made[0].row, made[1].row);
  EXPECT_NE(made[1].row, made[2].row);
  EXPECT_NE(made[2].row, made[3].row);
  std::vector<std::unique_ptr<ScoreGenGroup>> none;
  // The only row has count 0, which leaves nothing to draw from: the result is empty although four
  // scores were asked for.
  EXPECT_TRUE(generateFromGroups({{a, 0, true, true}}, {8}, 4, none).empty());
}

TEST_F(FourPartScoreTest, AllowedKeySignaturesFromTheToggles)
{
  bool toggles[15] = {};
  toggles[0] = toggles[3] = toggles[8] = toggles[14] = true; // none, three sharps, one flat, seven flats
  // Toggles 1 to 7 stand for sharps and 8 to 14 for one to seven flats, yet the result runs from
  // flats to sharps. The index list is the same list plus 8: -7, -1, 0, 3 become 1, 7, 8, 11.
  EXPECT_EQ(getAllowedKeySignatures(toggles), (juce::Array<int>{-7, -1, 0, 3}));
  EXPECT_EQ(getAllowedKeySignatureIndexes(toggles), (juce::Array<short>{1, 7, 8, 11}));
}

// What the checker finds in a score: per sonority, code, level and sonority
// number; and what the Roman-numeral analysis reads: degree, kind and
// inversion, with the key it reads them in.
struct Reading
{
  // A multiset, so the order in which findings are reported does not matter but a finding that
  // occurs twice still counts twice.
  std::multiset<std::tuple<int, int, int>> findings;
  std::vector<std::tuple<int, int, int>> numerals;
  // Kept apart from the numerals because the keys change with a transposition while the numerals
  // must not.
  std::vector<int> keys;
};

Reading readScore(const menc::Score& score)
{
  // The two halves are independent: findings come from a graph built here and run through the
  // checker with default settings, numerals and keys from the read-back of the score itself.
  Reading reading;
  menc::Music music;
  menc::buildFromScore(music, score);
  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(music, 1);
  for (int i = 0; i < context.getNumEntries(); ++i)
    for (const menc::TheoryAnnotation& a : context.getEntry(i)->getAnnotations())
      reading.findings.insert({int(a.code), int(a.level), i});
  for (const menc::TheoryLineEntry& e : snvtest::readBack(score, 1))
  {
    reading.numerals.push_back({int(e.getScaleDegree()), e.getChordType().getKind(), e.getChordType().getInversion()});
    reading.keys.push_back(e.getKey());
  }
  return reading;
}

TEST_F(FourPartScoreTest, ProgressionsReadTheSameInEveryKeyTheyReach)
{
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  juce::ZipFile& zip = getTemplateArchive();
  int checked = 0;
  for (const TemplateCategory& category : getArchiveCategories(zip))
  {
    juce::Array<juce::var> groups;
    loadGenGroupsFromZip(zip, category.key, groups);
    // The first entry of every group in every key it reaches; the archive's
    // own tests draw progressions across all entries.
    for (const juce::var& group : groups)
      for (const juce::var& entry : {group["gens"][0]})
      {
        FourPartGen model(entry);
        ASSERT_TRUE(model.getTranspositionLimits(all)) << group["gengroup"].toString();
        const int written = unisonEntry(model);
        ASSERT_GE(written, 0);
        std::unique_ptr<menc::Score> score;
        console([&] { score = generateScore(model, written); });
        const Reading home = readScore(*score);
        // The analysis must first agree with the key the template declares; otherwise the
        // comparison below could pass with the same misreading in every key.
        for (int k : home.keys)
          EXPECT_EQ(k, model.key) << group["gengroup"].toString();
        // The written entry is among these, so one round compares the progression with itself and
        // the others carry the test.
        for (int i = 0; i < model.keys.size(); ++i)
        {
          console([&] { score = generateScore(model, i); });
          const Reading moved = readScore(*score);
          const juce::String where = group["gengroup"].toString() + " to " +
                                     menc::KeyCode::toString(model.keys[i], menc::SymbolsStyle).juceString();
          EXPECT_EQ(moved.findings, home.findings) << where;
          EXPECT_EQ(moved.numerals, home.numerals) << where;
          for (int k : moved.keys)
            EXPECT_EQ(k, model.keys[i]) << where;
          ++checked;
        }
      }
  }
  // With an empty archive the loops above would run no check and the test would pass, so a minimum
  // is required.
  EXPECT_GT(checked, 100);
}
} // namespace

// A seeded generation must repeat exactly, whatever way the groups are made:
// the draws of row, template and key for a few seeds, and where the seeded
// sequence stands afterwards, over rows that are left out, filtered by mode,
// hold entries that reach no allowed key, or make no group at all.
TEST(FourPartDraws, SeededGenerationRepeatsItsDraws)
{
  // The third entry reaches none of the allowed keys. Row d holds nothing else, so row 3 never
  // appears in the expected draws.
  const char* entries[] = {
      R"({"key": "CMajor", "meter": "4/4", "satb": ["E5 D5","G4 G4","C4 B3","C3 G2"], "rhythm": "1/2 1/2"})",
      R"({"key": "CMinor", "meter": "3/4", "satb": ["C5","G4","Eb4","C3"], "rhythm": "3/4"})",
      R"({"key": "CMajor", "meter": "2/4", "satb": ["G5","C5","C3","E2"], "rhythm": "1/2"})",
      R"({"key": "CMinor", "meter": "4/4", "satb": ["G4 Ab4","C4 C4","Eb3 F3","C3 F2"], "rhythm": "1/2 1/2"})"};
  const auto group = [&](const char* name, std::initializer_list<int> which) {
    juce::String text = juce::String("{\"gengroup\": \"") + name + "\", \"gens\": [";
    for (int i : which)
      text << (text.endsWithChar('[') ? "" : ", ") << entries[i];
    return templateGroup((text + "]}").toRawUTF8());
  };
  // The number after each group is how often its row comes up per pass. With b at 0 and d making
  // no group, a pass is a, a, c, e in some order: the first seed draws rows 0 0 2 4, then 2 0 0.
  const std::vector<TemplateGroupRow> rows{{group("a", {0, 1, 3}), 2, true, true},
                                           {group("b", {0, 1}), 0, true, true},
                                           {group("c", {0, 2, 3, 1}), 1, false, true},
                                           {group("d", {2}), 3, true, true},
                                           {group("e", {1, 0}), 1, true, false}};
  // Four and three flats, then one, two and four sharps. C major itself is missing, so the major
  // templates are always transposed, while C minor may stay as written.
  const juce::Array<short> allowed{4, 5, 9, 10, 12};
  const auto runs = [&](auto&& generate) {
    juce::StringArray out;
    for (int seed = 1; seed <= 4; ++seed)
    {
      setGeneratorTestSeed(seed);
      std::vector<std::unique_ptr<ScoreGenGroup>> holder;
      juce::String run;
      // "014 108" is row 0, template 1, entry 4 and key 6 * 16 + 12, a minor key with four sharps.
      // Templates are numbered after filtering: row 4 lists its minor entry first, yet its major
      // one is template 0, as in "400 26".
      for (const GeneratedProgression& p : generate(holder))
        run << p.row << p.templateIndex << p.entryIndex << " " << p.score->info.key << ", ";
      // One more draw reveals how many numbers the generation consumed, so an extra or missing
      // draw is noticed even when the scores agree.
      run << getGeneratorSystemRandom().nextInt(1000);
      clearGeneratorTestSeed();
      out.add(run);
    }
    return out;
  };
  // Row, template and entry, then the target key; the last number is the
  // sequence's next draw after the generation.
  const juce::StringArray expected({"014 108, 023 105, 201 101, 400 26, 210 105, 000 26, 011 100, 358",
                                     "025 106, 211 100, 000 26, 400 26, 200 106, 401 21, 013 101, 99",
                                     "401 21, 001 21, 215 105, 010 105, 021 101, 203 105, 400 26, 841",
                                     "021 101, 205 106, 401 21, 014 108, 400 26, 213 101, 001 21, 582"});
  EXPECT_EQ(runs([&](auto& holder) { return generateFromGroups(rows, allowed, 7, holder); }), expected);
  // Groups made once, unseeded, then generated from under each seed.
  const TemplateGroupSet set(rows, allowed);
  EXPECT_EQ(runs([&](auto& holder) { return set.generate(7, holder); }), expected);
  // The second round over the same set shows that generating leaves nothing in it, such as a bag
  // position, that would change later draws.
  EXPECT_EQ(runs([&](auto& holder) { return set.generate(7, holder); }), expected);
}
