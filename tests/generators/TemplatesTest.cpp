// Template files: the group and entry checks, the voice and rhythm texts,
// the archive's layout and the user folder's categories.
#include "generators/FourPartGen.h"
#include "generators/Templates.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"

#include "tonal/TextStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
juce::var parse(const char* json)
{
  return parseGenGroupText(juce::String::fromUTF8(json));
}

// The console lines of f.
template <typename F>
std::string console(F&& f)
{
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// A valid entry of two half-note chords, used wherever a test needs a group that loads.
const char* const goodEntry =
    R"({"gentype": "FourPart", "key": "CMajor", "meter": "4/4", "satb": ["C5 B4", "G4 G4", "E4 D4", "C3 G2"],
        "rhythm": "1/2 1/2"})";

// Wraps a text as the "gens" value of a group. It is inserted as it stands, so a caller can pass
// something that isn't an array, such as 5, to build a faulty group.
juce::String group(const juce::String& gens)
{
  return R"({"gengroup": "G", "doc": "d", "gens": )" + gens + "}";
}

// Checks validity on whole groups. An entry with four empty voices and an empty rhythm passes,
// since all its lengths agree at zero, while a group without entries does not. Three voices, or a
// number in place of a voice, refuse the entry.
TEST(TemplateGroups, ValidityOfGroupsAndEntries)
{
  const std::string good = goodEntry;
  struct Case
  {
    std::string json;
    bool valid;
  };
  const Case cases[] = {
      {group("[" + juce::String(goodEntry) + "]").toStdString(), true},
      {group("[]").toStdString(), false},
      {group("5").toStdString(), false},
      {R"({"gengroup": 3, "gens": [)" + good + "]}", false},
      {"not json", false},
      {group(R"([{"key": "C", "meter": "4/4", "satb": ["", "", "", ""], "rhythm": ""}])").toStdString(), true},
      {group(R"([{"key": "C", "meter": "4/4", "satb": ["C5", "G4", "E4"], "rhythm": "1"}])").toStdString(), false},
      {group(R"([{"key": "C", "meter": "4/4", "satb": ["C5", "G4", "E4", 3], "rhythm": "1"}])").toStdString(), false},
      {group(R"([7])").toStdString(), false},
  };
  for (const Case& c : cases)
  {
    bool valid = false;
    // Text that doesn't parse goes through the same call, so isValidGenGroup also has to refuse
    // what parsing returns then.
    console([&] { valid = isValidGenGroup(parse(c.json.c_str())); });
    EXPECT_EQ(valid, c.valid) << c.json;
  }
}

TEST(TemplateGroups, OneBadEntryRefusesTheGroupWithOnlyItsMessage)
{
  // The second entry has a bad key and the third a bad meter. Only the key message may appear,
  // which shows that checking ends at the first bad entry.
  const juce::String json = group("[" + juce::String(goodEntry) +
                                  R"(, {"key": "GMajor", "meter": "4/4", "satb": ["C5","G4","E4","C3"], "rhythm": "1"},
                                     {"key": "C", "meter": "5/4", "satb": ["C5","G4","E4","C3"], "rhythm": "1"}])");
  // Starts as true, so the expectation below holds only if the check really returned false.
  bool valid = true;
  const std::string out = console([&] { valid = isValidGenGroup(parseGenGroupText(json)); });
  EXPECT_FALSE(valid);
  EXPECT_EQ(out, "FourPartGen::fill: key is not C Major or C Minor.\n");
}

TEST(TemplateGroups, DeepNestingIsRefusedBeforeParsing)
{
  // 100000 nested arrays, deep enough to exhaust the stack of a recursive parser, so the depth has
  // to be judged from the text beforehand.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(parse(deep.c_str()).isVoid());
  const std::string quoted = group("[" + juce::String(goodEntry) + "]").toStdString();
  EXPECT_FALSE(parse(quoted.c_str()).isVoid());
  // Brackets inside texts do not count.
  EXPECT_FALSE(parse((R"({"doc": ")" + std::string(100, '[') + R"("})").c_str()).isVoid());
  // A text in single quotes ends at its own quote: a double quote inside it
  // starts no text that would hide the nesting after it.
  EXPECT_TRUE(parse(("['\"', " + deep + "]").c_str()).isVoid());
  // The same quoting with a number instead of nesting: the 40 digits after the single-quoted text
  // must still be noticed.
  EXPECT_TRUE(parse(("['\"', [" + std::string(40, '1') + "]]").c_str()).isVoid());
  EXPECT_FALSE(parse((R"({"doc": ')" + std::string(100, '[') + R"('})").c_str()).isVoid());
  // Numbers whose digits the parser's accumulators cannot hold are refused,
  // in the whole part and in the exponent; the same digits inside a text are
  // not a number.
  EXPECT_TRUE(parse(("[" + std::string(40, '1') + "]").c_str()).isVoid());
  EXPECT_TRUE(parse(("[1e" + std::string(13, '6') + "]").c_str()).isVoid());
  // Nine digits are within bounds, so the refusals above come from the length and not from numbers
  // as such.
  EXPECT_FALSE(parse(("[1, " + std::string(9, '9') + "]").c_str()).isVoid());
  EXPECT_FALSE(parse(("[\"" + std::string(40, '1') + "\"]").c_str()).isVoid());
}

// Group files are read as the framework's parser reads them, whether they
// take the reader of plain files or not: every file of the archive, and
// texts at and past the edges of the plain kind.
TEST(TemplateGroups, FilesReadAsTheFrameworkReadsThem)
{
  // Reads a text both ways and compares the results as JSON text, which shows the order of
  // properties as well as their values. For a text that is to be refused, the reference is a void
  // value and the framework's parser isn't asked.
  const auto same = [](const juce::String& text, bool refused) {
    const juce::var read = parseGenGroupText(text);
    const juce::var reference = refused ? juce::var() : juce::JSON::parse(text);
    EXPECT_EQ(juce::JSON::toString(read, true), juce::JSON::toString(reference, true)) << text;
    EXPECT_EQ(read.isVoid(), reference.isVoid()) << text;
  };
  juce::ZipFile& zip = getTemplateArchive();
  int files = 0;
  for (int i = 0; i < zip.getNumEntries(); ++i)
    if (zip.getEntry(i)->filename.endsWith(".json"))
    {
      const std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
      same(in->readEntireStreamAsString(), false);
      ++files;
    }
  // Keeps the loop from passing emptily: if no archive file matched, no comparison would have run.
  EXPECT_GT(files, 100);

  // 64 levels are still read. The object around the same brackets in tooDeep adds one more, which
  // makes 65 and is refused.
  const std::string deepest = std::string(64, '[') + std::string(64, ']');
  const std::string tooDeep = "{\"a\": " + std::string(64, '[') + std::string(64, ']') + "}";
  // Malformed texts belong here too: the expected result is whatever the framework makes of them,
  // failure included.
  const char* texts[] = {
      R"({"a": true, "b": false, "c": null, "d": [], "e": {}, "f": ["x", ["y"]]})",
      R"({"a": ["x",], "b": "y",})",         // commas before the closing marks
      R"({"a": "1", "b": "2", "a": "3"})",   // a repeated name keeps its place
      R"({"a": "x\"y\u00e9\n"})",            // an escaped quote
      R"({"a": "x\ty\\"})",                  // escapes inside a text
      "{\"a\": \"\xc3\xa9\"}",               // beyond ASCII
      "{\"a\":\f\"b\"}",                     // another blank
      R"({"a": 12, "b": -1.5, "c": [1e3]})", // numbers
      R"({"a": "b"} and more)",              // text after the value
      R"(["a", "b"])",
      R"({'a': 'b'})",
      R"({"a": truex})",
      R"({"a": "b")",
      R"({"": "x"})",
      R"({"a" "b"})",
      R"("a")",
      "",
      " \n\t ",
      "{\"a\": \"x\ty\"}",                 // a tab inside a text
      deepest.c_str(),
  };
  for (const char* text : texts)
    same(juce::String::fromUTF8(text), false);
  same(tooDeep, true);
}

// Each case gives the text, the return value, the number of notes left in the array and the exact
// console output. Notes read before a bad token stay in the array.
TEST(TemplateVoices, VoiceTokens)
{
  struct Case
  {
    const char* text;
    bool ok;
    int count;
    const char* message;
  };
  // Voices are split at each single space, so "C4  E4" has an empty token at index 1, after one
  // good note. An octave of two digits is refused, and an empty text is a voice without notes.
  const Case cases[] = {
      {"C4  E4", false, 1, "FourPartGen::parseVoice: bad note at index 1 in 'C4  E4'\n"},
      {" C4", false, 0, "FourPartGen::parseVoice: bad note at index 0 in ' C4'\n"},
      {"C10", false, 0, "FourPartGen::parseVoice: bad note at index 0 in 'C10'\n"},
      {"C", true, 1, ""},
      {"r", true, 1, ""},
      {"Bb4 bb4 BFlat4", true, 3, ""},
      {"", true, 0, ""},
  };
  for (const Case& c : cases)
  {
    juce::Array<menc::Note> notes;
    bool ok = false;
    EXPECT_EQ(console([&] { ok = FourPartGen::parseVoice(notes, c.text); }), c.message) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(notes.size(), c.count) << c.text;
  }
  juce::Array<menc::Note> notes;
  console([&] { FourPartGen::parseVoice(notes, "C r Bb4 bb4 BFlat4"); });
  // A letter without an octave is read as octave 4.
  EXPECT_EQ(menc::Note::toString(notes[0], menc::SymbolsStyle), "C4");
  EXPECT_TRUE(notes[1].isRest());
  // The three spellings, "Bb4", "bb4" and "BFlat4", must come out as the same note.
  for (int i = 2; i < 5; ++i)
    EXPECT_EQ(menc::Note::toString(notes[i], menc::SymbolsStyle), "Bb4");
}

TEST(TemplateVoices, RhythmTokens)
{
  struct Case
  {
    const char* text;
    long numerator, denominator;
  };
  // 0/0 marks a text that can't be read, including a zero denominator and digits too long to hold.
  // A minus without digits is accepted as zero, written 0/1.
  const Case cases[] = {{"1/4", 1, 4},  {"1", 1, 1},   {"3/4", 3, 4},   {"-1/2", -1, 2}, {"-", 0, 1},
                        {"-/4", 0, 1},  {"1/0", 0, 0}, {"1.5", 0, 0},   {"/4", 0, 0},    {"4/", 0, 0},
                        {"1/2/3", 0, 0}, {"", 0, 0},   {"1234567890123456789012345678901234567890", 0, 0}};
  for (const Case& c : cases)
  {
    const prim::Rational<long> value = parseRational(c.text);
    // The two parts are compared one by one, so that the failure value 0/0 is told apart from a
    // real zero, 0/1.
    EXPECT_EQ(value.Numerator(), c.numerator) << c.text;
    EXPECT_EQ(value.Denominator(), c.denominator) << c.text;
  }
  juce::Array<prim::Rational<long>> rhythm;
  EXPECT_TRUE(FourPartGen::parseRhythm(rhythm, "1/4 1/4 1/2"));
  // The index in the message counts from zero, so the second value is reported as 1.
  EXPECT_EQ(console([&] { FourPartGen::parseRhythm(rhythm, "1/4 1/0"); }),
            "FourPartGen::parseRhythm: bad rhythm at index 1 in '1/4 1/0'\n");
}

// One model serves all the cases, and clear is called between fills so that voices from an earlier
// case don't carry over into the next successful one.
TEST(TemplateVoices, FillChecksKeyMeterLengthsAndPickup)
{
  FourPartGen model;
  for (const char* key : {"C", "c", "CMinor", "CMajor"})
  {
    EXPECT_TRUE(model.fill("4/4", key, "C5", "G4", "E4", "C3", "1")) << key;
    model.clear();
  }
  // "x" is no note in any voice, yet the key message is all that appears: the key is checked
  // before the voices are parsed. The next case shows the same for the meter.
  std::string out = console([&] { EXPECT_FALSE(model.fill("4/4", "GMajor", "x", "x", "x", "x", "1")); });
  EXPECT_EQ(out, "FourPartGen::fill: key is not C Major or C Minor.\n");
  out = console([&] { EXPECT_FALSE(model.fill("five-four", "C", "x", "x", "x", "x", "1")); });
  EXPECT_EQ(out, "FourPartGen::fill: invalid meter: five-four\n");
  model.clear();
  out = console([&] {
    // The bass has three notes against four in the other voices, and the message gives each length
    // so the odd one can be found.
    EXPECT_FALSE(model.fill("4/4", "C", "C5 C5 C5 C5", "G4 G4 G4 G4", "E4 E4 E4 E4", "C3 C3 C3", "1/4 1/4 1/4 1/4"));
  });
  EXPECT_EQ(out, "FourPartGen::fill: voice data has differing lengths: S=4 A=4 T=4 B=3 Rhy=4\n");
  model.clear();
  // The first value is taken out of the rhythm and kept as a positive start offset: four values
  // leave three durations and an offset of 1/2, so the first chord enters halfway through the 4/4
  // measure.
  EXPECT_TRUE(model.fill("4/4", "c", "Db4 C4 B3", "Ab3 G3 G3", "F3 Eb3 D3", "F2 G2 G2", "-1/2 1/2 1/2 1/2"));
  EXPECT_EQ(model.rhythm.size(), 3);
  EXPECT_EQ(model.startOffset, prim::Rational<long>(1, 2));
  EXPECT_EQ(model.key, 101);
  model.clear();
  // A 4/4 measure lasts 1, so a pickup offset of 2 can't lie inside it.
  out = console([&] { EXPECT_FALSE(model.fill("4/4", "C", "C5", "G4", "E4", "C3", "-2 1")); });
  EXPECT_EQ(out, "FourPartGen::fill: pickup longer than the measure: -2 1\n");
  // The voices are numbered 0 to 3, which makes 4 the first number out of range.
  out = console([&] { model.getVoiceRange(4); });
  EXPECT_EQ(out, "FourPartGen::getVoiceRange: voice 4 out of range!\n");
}

// Writes each possible transposition as key, direction, quality and size. The arrays keys and
// intervals run parallel, one entry of each per transposition.
juce::StringArray transpositions(FourPartGen& model)
{
  juce::StringArray texts;
  for (int i = 0; i < model.keys.size(); ++i)
  {
    const menc::Interval interval = model.intervals[i];
    // The octaves are folded into the size: a third plus one octave is printed as 3 + 7 = 10, a
    // tenth.
    texts.add(juce::String(model.keys[i]) + (interval.isAscending() ? " +" : " -") +
              juce::String(interval.getQuality()) + "/" + juce::String(interval.getNumber() + 7 * interval.getOctaves()));
  }
  return texts;
}

TEST(TemplateVoices, TranspositionsFollowTheRoomOfTheVoices)
{
  // Room from the alto's G3..C5 range and the soprano's top: shifts -5 .. +7.
  FourPartGen model;
  // The alto's C4 can fall 5 semitones to G3, and the soprano's C5 can rise 7 to G5. G major fits
  // at both ends, at -5 and at +7, and so is listed twice.
  ASSERT_TRUE(model.fill("4/4", "C", "C5 C5", "E4 C4", "G3 F3", "C3 A2", "1/2 1/2"));
  ASSERT_TRUE(model.getTranspositionLimits({6, 8, 9}));
  // G major down a fourth, B flat major down a second, C major, G major up a fifth.
  EXPECT_EQ(transpositions(model), juce::StringArray({"25 -6/4", "22 -7/2", "24 +6/1", "25 +6/5"}));

  FourPartGen minor;
  ASSERT_TRUE(minor.fill("4/4", "c", "C5", "G4", "Eb4", "C3", "1"));
  // False tells the caller that none of the chosen keys can be used for this entry.
  EXPECT_FALSE(minor.getTranspositionLimits({2}));

  FourPartGen top;
  // The soprano's G5 and the alto's C5 are already the top notes of their ranges, so nothing may
  // move up; staying in place shows as an interval of number 1.
  ASSERT_TRUE(top.fill("4/4", "C", "G5", "C5", "E4", "C3", "1"));
  top.getTranspositionLimits({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  for (const menc::Interval& interval : top.intervals)
    EXPECT_TRUE(interval.isDescending() || interval.getNumber() == 1) << interval.getNumber();

  // Rests limit nothing and stay rests.
  FourPartGen rests;
  // Only the bass has a note here, so it alone decides how far the entry can move.
  ASSERT_TRUE(rests.fill("4/4", "C", "R", "R", "R", "C3", "1"));
  EXPECT_TRUE(rests.getTranspositionLimits({8}));
}

// Voices written far from their ranges leave rooms of more than two octaves;
// each entry's interval still spans its own shift, so the entries rise a
// semitone at a time (two keys may share one) from the lowest shift to the
// highest.
TEST(TemplateVoices, TranspositionsSpanTheirWholeShiftBeyondTwoOctaves)
{
  // lowest and highest are the expected shifts in semitones of the first and last transposition.
  struct Case
  {
    const char *key, *soprano, *alto, *tenor, *bass;
    int lowest, highest;
  };
  // In the first case the tenor's C2 can rise 31 semitones to G4 (two octaves and a fifth), while
  // nothing can go lower, so the shifts run from 0 to 31. In the last, the bass C3 can fall 8 to
  // E2 and the tenor E4 can rise 3 to G4.
  const Case cases[] = {
      {"C", "C2", "C2", "C2", "C1", 0, 31},   // tenor C2 up to G4
      {"c", "C2", "C2", "C2", "C1", 0, 31},
      {"C", "C7", "C7", "C7", "C6", -36, 0},  // soprano C7 down to C4
      {"C", "C5", "G4", "E4", "C3", -8, 3},
  };
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const Case& c : cases)
  {
    FourPartGen model;
    ASSERT_TRUE(model.fill("4/4", c.key, c.soprano, c.alto, c.tenor, c.bass, "1"));
    ASSERT_TRUE(model.getTranspositionLimits(all));
    const juce::String context = juce::String(c.key) + " " + c.soprano;
    EXPECT_EQ(model.intervals.getFirst().getSemitones(), c.lowest) << context;
    EXPECT_EQ(model.intervals.getLast().getSemitones(), c.highest) << context;
    for (int i = 1; i < model.intervals.size(); ++i)
    {
      // A step of 0 comes from two spellings of one pitch, such as C sharp and D flat major, which
      // need the same shift.
      const int step = model.intervals[i].getSemitones() - model.intervals[i - 1].getSemitones();
      EXPECT_TRUE(step == 0 || step == 1) << context << " entry " << i << " " << transpositions(model)[i];
    }
  }
}

TEST(TemplateArchive, FoldersComeInArchiveOrderEachFollowedByItsFiles)
{
  juce::ZipFile& zip = getTemplateArchive();
  const auto categories = getArchiveCategories(zip);
  juce::StringArray names;
  for (const auto& c : categories)
    names.add(c.name);
  EXPECT_EQ(names, juce::StringArray({"Augmented Sixths", "Basic Progressions", "Cadential Motions",
                                      "Contrapuntal Expansions", "Modal Mixtures", "Neapolitans", "Romans",
                                      "Secondary Tonicizations", "Six-Four Chords", "Sketch Scores"}));
  for (const auto& c : categories)
  {
    juce::Array<juce::var> groups;
    const std::string out = console([&] { loadGenGroupsFromZip(zip, c.key, groups); });
    // Loading reports the groups it refuses, so an empty output means that all of the built-in
    // ones are valid.
    EXPECT_EQ(out, "") << c.name;
    EXPECT_FALSE(groups.isEmpty()) << c.name;
  }
  juce::Array<juce::var> none;
  loadGenGroupsFromZip(zip, "Augmented Sixths", none); // without its "/"
  EXPECT_TRUE(none.isEmpty());
}

// Builds a small archive in memory with two folders, a file of another type and a JSON file that
// is no group, then loads just the first folder.
TEST(TemplateArchive, ZipLoadingSkipsOtherFilesAndStopsAtTheNextFolder)
{
  juce::MemoryOutputStream bytes;
  {
    juce::ZipFile::Builder builder;
    auto add = [&builder](const char* name, const juce::String& text) {
      // The stream copies the text, because the builder reads its entries when the archive is
      // written, after the String passed to add is gone. The builder owns the stream and deletes
      // it.
      builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, name,
                       juce::Time(2024, 0, 1, 0, 0));
    };
    const juce::String good = group("[" + juce::String(goodEntry) + "]");
    add("A/", "");
    add("A/one.json", good);
    add("A/readme.txt", "not a template");
    add("A/bad.json", "{}");
    add("B/", "");
    add("B/two.json", good);
    builder.writeToStream(bytes, nullptr);
  }
  // The data isn't copied here, and the zip reads through this stream, so bytes has to outlive in,
  // and in has to outlive zip.
  juce::MemoryInputStream in(bytes.getData(), bytes.getDataSize(), false);
  juce::ZipFile zip(in);
  juce::Array<juce::var> groups;
  const std::string out = console([&] { loadGenGroupsFromZip(zip, "A/", groups); });
  // One group from A/: readme.txt is passed over without a message, bad.json is named in the
  // output, and two.json belongs to the next folder.
  EXPECT_EQ(groups.size(), 1);
  EXPECT_EQ(out, "Invalid gengroup in zipfile: A/bad.json\n");
}

TEST(TemplateArchive, UserFoldersOfferOnlySubfoldersHoldingTemplatesDirectly)
{
  const prim::TemporaryFolder temporary;
  ASSERT_TRUE(temporary.isValid());
  const juce::File root(juce::String(temporary.path()));
  const juce::String good = group("[" + juce::String(goodEntry) + "]");
  // Mine holds a template directly and is offered as a category. Deep has one only inside a
  // subfolder, so it isn't.
  root.getChildFile("Mine/a.json").create();
  root.getChildFile("Mine/a.json").replaceWithText(good);
  root.getChildFile("Mine/sub/b.json").create();
  // Broken on purpose: the message about this file below shows that loading a category goes down
  // into its subfolders, although they don't count when categories are offered.
  root.getChildFile("Mine/sub/b.json").replaceWithText("[");
  root.getChildFile("Deep/x/c.json").create();
  root.getChildFile("Deep/x/c.json").replaceWithText(good);
  // A link back to the folder itself must not be walked round and round.
  root.getChildFile("Mine/sub/loop").createSymbolicLink(root.getChildFile("Mine"), true);
  const auto categories = getUserCategories(root);
  ASSERT_EQ(categories.size(), 1);
  EXPECT_EQ(categories[0].name, "Mine");
  juce::Array<juce::var> groups;
  const std::string out = console([&] { loadTemplateCategory(getTemplateArchive(), categories[0].key, groups); });
  // The link leads back to a.json, yet the group is loaded just once.
  EXPECT_EQ(groups.size(), 1);
  EXPECT_NE(out.find("Invalid gengroup in file: " + root.getChildFile("Mine/sub/b.json").getFullPathName().toStdString()),
            std::string::npos);
}
} // namespace
