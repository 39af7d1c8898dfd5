// The built-in template archive on its music: its shape against the category
// list, every entry through the part-writing checker and the Roman-numeral
// analysis in its written key, and progressions drawn into other keys.
#include "generators/Random.h"
#include "generators/TemplateChecks.h"
#include "generators/Templates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <unistd.h>

namespace
{
// Runs f with standard output sent to /dev/null: reading templates and
// drawing keys write console lines that would flood the test log.
template <typename F>
void quietly(F&& f)
{
  // Text already buffered has to go out first, or it would end up in /dev/null with f's own
  // output.
  std::fflush(stdout);
  const int saved = dup(fileno(stdout));
  if (std::freopen("/dev/null", "w", stdout) == nullptr)
    return f();
  f();
  // Pushes f's remaining text into /dev/null; left in the buffer, it would show up once the old
  // output is back.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  // The duplicate has done its work after dup2. The tests call this helper for each archive entry
  // and twice for each seed, so a descriptor kept open each time would soon exhaust the process's
  // supply.
  close(saved);
}

// What the archive should hold for one category: the number of group files and the number of
// entries summed over those files.
struct Folder
{
  const char* name;
  int files, entries;
};

// Joins every base with every suffix, keeping all suffixes of one base together: "bIII" and "bVI"
// with "_53" and "_63" give bIII_53, bIII_63, bVI_53, bVI_63. The order matters because the names
// are compared with the archive as a sequence. An empty suffix yields the base itself.
std::vector<std::string> suffixed(std::vector<std::string> bases, std::vector<std::string> suffixes)
{
  std::vector<std::string> out;
  for (const auto& b : bases)
    for (const auto& s : suffixes)
      out.push_back(b + s);
  return out;
}

// The expected archive: one row per category with its counts and its group names, both in archive
// order. The entry counts add up to the 1244 that the checker test expects, so a change in the
// templates has to be carried into both places.
std::vector<std::pair<Folder, std::vector<std::string>>> categoryList()
{
  // Returns its argument unchanged; it turns a braced list into a vector, so that written-out rows
  // and rows built by suffixed have the same form.
  const auto plain = [](std::vector<std::string> names) { return names; };
  return {
      {{"Augmented Sixths", 10, 84},
       plain({"Fr43", "Fr43_V", "Fr43_V64-53", "Ger65", "Ger65_V64-53", "It6", "It6_V", "It6_V64-53", "Sw43",
              "Sw43_V64-53"})},
      {{"Basic Progressions", 10, 66},
       plain({"EPM1", "EPM2", "EPM3", "I-ii-V65/V-V64", "I-ii6-V-I", "I-IV-V-I", "I-Pd-V6453-I", "I-Pd-V8675-I",
              "I-vi-ii6-V-I", "I-vi-IV-V-I"})},
      {{"Cadential Motions", 10, 109},
       plain({"ii6-V (HC)", "ii65-V (HC)", "IV-I (PL)", "IV-V (HC)", "IV6-V (HC)", "V-I (IAC)", "V-I (PAC)",
              "V-VI (DC)", "V7-I (IAC)", "V7-I (PAC)"})},
      {{"Contrapuntal Expansions", 11, 84},
       plain({"I6_CL", "IV6_PARP", "V42_PN", "V43_PN", "V65_NCL", "V6_CL", "V6_IN", "vii43_PN", "vii65_PN",
              "vii6_PN", "vii7_N"})},
      {{"Modal Mixtures", 18, 172}, suffixed({"bIII", "bVI", "i-I", "iio-ii", "iv-IV", "v-V"}, {"_53", "_63", "_64"})},
      {{"Neapolitans", 9, 64},
       plain({"I-N6-V64-V-I", "I-N6-V7-I", "I-N6-VofV-V-I", "I-N6-VofV-V64-V-I", "N53", "N6-V", "N6-V64-V", "N6",
              "N64"})},
      {{"Romans", 42, 470},
       suffixed({"I", "II", "III", "IV", "V", "VI", "VII"}, {"", "43", "6", "64", "65", "7"})},
      {{"Secondary Tonicizations", 5, 105}, plain({"V/ii", "V/III", "V/IV", "V/V", "V/VI"})},
      {{"Six-Four Chords", 7, 60},
       plain({"Arp64", "Pass64", "PdV6453-I", "PdV8675-I", "Ped64", "V6453-I", "V65/V-V64"})},
      {{"Sketch Scores", 15, 30},
       plain({"H+", "HH", "HQ", "HQQ", "QH", "QQH", "Qx3", "Qx3|H+", "Qx3|Qx3", "Qx4", "Qx4|HH", "Qx4|QQH",
              "Qx4|Qx4", "Qx4|W", "W"})},
  };
}

// Every group of the archive with its category, in archive order.
struct LoadedGroup
{
  juce::String category;
  juce::var group;
};

// Reads all categories into one flat list, category by category, so the order of the result is the
// archive's own. The loading runs under quietly because it may print.
std::vector<LoadedGroup> loadArchive()
{
  std::vector<LoadedGroup> out;
  juce::ZipFile& zip = getTemplateArchive();
  quietly([&] {
    for (const TemplateCategory& category : getArchiveCategories(zip))
    {
      juce::Array<juce::var> groups;
      // The folder is looked up by the category's key; the name is what the tests compare and use
      // in messages.
      loadGenGroupsFromZip(zip, category.key, groups);
      for (const juce::var& group : groups)
        out.push_back({category.name, group});
    }
  });
  return out;
}

// Returns the first group of that name, or a void var if there is none. Callers dereference the
// "gens" array of the result directly, so they must ask for names the archive holds.
juce::var findGroup(const std::vector<LoadedGroup>& all, const juce::String& name)
{
  for (const LoadedGroup& g : all)
    if (g.group["gengroup"].toString() == name)
      return g.group;
  return {};
}

// Reads the list of accepted differences between written numerals and the analysis. A line that
// doesn't parse is recorded as a test failure with its number, and the caller still gets whatever
// was read.
std::vector<RomanException> listedExceptions()
{
  const juce::File file(juce::String(SNV_TEST_DATA_DIR) + "/../../tools/templates/analysis-exceptions.txt");
  std::vector<RomanException> listed;
  int bad = 0;
  EXPECT_TRUE(parseRomanExceptions(file.loadFileAsString(), listed, bad)) << "bad line " << bad;
  return listed;
}

TEST(TemplateArchive, ShapeFollowsTheCategoryList)
{
  const std::vector<LoadedGroup> all = loadArchive();
  const auto list = categoryList();
  std::vector<juce::String> expectedCategories, expectedGroups;
  for (const auto& [folder, groups] : list)
  {
    expectedCategories.push_back(folder.name);
    int entries = 0, files = 0;
    for (const LoadedGroup& g : all)
      if (g.category == folder.name)
      {
        ++files;
        entries += g.group["gens"].size();
      }
    EXPECT_EQ(files, folder.files) << folder.name;
    EXPECT_EQ(entries, folder.entries) << folder.name;
    // Guards the table itself: the file count and the list of names in a row have to agree.
    EXPECT_EQ(files, int(groups.size())) << folder.name;
    for (const std::string& name : groups)
      expectedGroups.push_back(juce::String(name));
  }
  std::vector<juce::String> categories, groups;
  for (const TemplateCategory& c : getArchiveCategories(getTemplateArchive()))
    categories.push_back(c.name);
  for (const LoadedGroup& g : all)
    groups.push_back(g.group["gengroup"].toString());
  // Both comparisons are of ordered lists, so a category or group in another place fails just as
  // an absent one does.
  EXPECT_EQ(categories, expectedCategories);
  EXPECT_EQ(groups, expectedGroups);

  // Only the written forms the format names: capital letter, "#" or "b",
  // one octave digit; no rests; the three meters; C major or C minor.
  const std::regex note("[A-G][#b]?[0-9]");
  for (const LoadedGroup& g : all)
  {
    EXPECT_TRUE(g.group["doc"].toString().isNotEmpty());
    for (const juce::var& entry : *g.group["gens"].getArray())
    {
      const juce::String where = g.group["gengroup"].toString();
      EXPECT_EQ(entry["gentype"].toString(), "FourPart") << where;
      EXPECT_TRUE(entry["key"].toString() == "CMajor" || entry["key"].toString() == "CMinor") << where;
      const juce::String meter = entry["meter"].toString();
      EXPECT_TRUE(meter == "4/4" || meter == "3/4" || meter == "2/4") << where;
      for (int v = 0; v < 4; ++v)
      {
        juce::StringArray tokens;
        // The text is split at each single space, so a doubled space gives an empty token, which
        // the pattern refuses.
        tokens.addTokens(entry["satb"][v].toString(), " ", "");
        for (const juce::String& t : tokens)
          EXPECT_TRUE(std::regex_match(t.toStdString(), note)) << where << ": " << t;
      }
      EXPECT_TRUE(entry["romans"].toString().isNotEmpty()) << where;
    }
  }

  // The entries the category list fixes.
  const juce::var epm1 = findGroup(all, "EPM1");
  // The fixed example is searched for among the entries, so its position in the group is free to
  // change.
  bool example = false;
  for (const juce::var& e : *epm1["gens"].getArray())
    example = example || (e["key"] == "CMajor" && e["meter"] == "4/4" && e["satb"][0] == "C5 D5 D5 C5 C5 B4 C5" &&
                          e["satb"][1] == "G4 A4 G4 G4 A4 G4 G4" && e["satb"][2] == "E4 F4 F4 E4 F4 D4 E4" &&
                          e["satb"][3] == "C3 C3 B2 C3 F3 G3 C3" && e["rhythm"] == "1/4 1/4 1/4 1/4 1/4 1/4 1/2");
  EXPECT_TRUE(example);
  // The leading -1/2 isn't a note length: it marks where in the measure the first chord enters,
  // which is why three notes stand against four rhythm values.
  bool pickup = false;
  for (const juce::var& e : *findGroup(all, "N6-V64-V")["gens"].getArray())
    pickup = pickup || (e["satb"][0] == "Db4 C4 B3" && e["rhythm"] == "-1/2 1/2 1/2 1/2" && e["meter"] == "4/4");
  EXPECT_TRUE(pickup);
  const juce::var ger = findGroup(all, "Ger65");
  ASSERT_EQ(ger["gens"].size(), 6);
  for (const juce::var& e : *ger["gens"].getArray())
    EXPECT_EQ(e["key"].toString(), "CMinor");
  for (const LoadedGroup& g : all)
  {
    if (g.category != "Sketch Scores")
      continue;
    const juce::Array<juce::var>& gens = *g.group["gens"].getArray();
    // Stops the test here if the count is off, since the next line indexes both entries. As keys
    // are limited to C major and C minor, two differing keys mean one entry in each.
    ASSERT_EQ(gens.size(), 2);
    EXPECT_NE(gens[0]["key"].toString(), gens[1]["key"].toString());
    for (const juce::var& e : gens)
      for (int v = 0; v < 4; ++v)
      {
        juce::StringArray tokens;
        tokens.addTokens(e["satb"][v].toString(), " ", "");
        for (const juce::String& t : tokens)
          EXPECT_EQ(t, tokens[0]) << g.group["gengroup"].toString() << " holds one chord";
      }
  }
}

// The harness itself must see faults: a succession with parallel fifths, a
// numeral that names another chord and a voice above its range.
TEST(TemplateArchive, EntryCheckSeesCheckerFindingsWrongNumeralsAndRange)
{
  // Builds a two-chord entry in C major, each chord a half note, from the four voices and the
  // numerals.
  const auto entry = [](const char* soprano, const char* alto, const char* tenor, const char* bass,
                        const char* romans) {
    // The returned var holds a reference to the object, so the object lives as long as the var and
    // is freed with it.
    auto* o = new juce::DynamicObject;
    o->setProperty("key", "CMajor");
    o->setProperty("meter", "4/4");
    o->setProperty("satb", juce::Array<juce::var>{soprano, alto, tenor, bass});
    o->setProperty("rhythm", "1/2 1/2");
    o->setProperty("romans", romans);
    return juce::var(o);
  };
  TemplateEntryCheck good, fifths, numerals, high;
  quietly([&] {
    // The first entry is the sound one, and numerals repeats its notes but calls the F major chord
    // V. In fifths the alto G3 A3 moves a fifth above the bass C3 D3. In high the soprano climbs
    // to A5, a tone past its top note G5.
    good = checkTemplateEntry(entry("E4 F4", "C4 C4", "G3 A3", "C3 F2", "I IV"));
    fifths = checkTemplateEntry(entry("E4 F4", "G3 A3", "C3 D3", "C3 D3", "I ii"));
    numerals = checkTemplateEntry(entry("E4 F4", "C4 C4", "G3 A3", "C3 F2", "I V"));
    high = checkTemplateEntry(entry("E5 A5", "C5 C5", "G4 F4", "C4 F3", "I IV"));
  });
  EXPECT_TRUE(good.errors.isEmpty()) << good.errors.joinIntoString("; ");
  EXPECT_TRUE(good.mismatches.empty());
  EXPECT_TRUE(good.inRange);
  EXPECT_TRUE(fifths.errors.joinIntoString(";").contains("514 level 4")) << fifths.errors.joinIntoString("; ");
  ASSERT_EQ(numerals.mismatches.size(), 1u);
  // Chords are counted from zero, so 1 is the second chord.
  EXPECT_EQ(numerals.mismatches[0].chord, 1);
  EXPECT_EQ(numerals.mismatches[0].intended, "V");
  EXPECT_FALSE(high.inRange);
}

TEST(TemplateArchive, ExceptionLinesParseOrNameTheLineThatDoesNot)
{
  std::vector<RomanException> listed;
  int bad = 0;
  // Comment lines and blank lines are passed over; a real line has six fields parted by bars, and
  // the blanks around the fields are trimmed.
  ASSERT_TRUE(parseRomanExceptions("# group | entry | chord | intended | reading | why\n\n"
                                   "It6 | 2 | 3 | It6 | V43/V | an augmented sixth read as an applied chord\n",
                                   listed, bad));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].group, "It6");
  EXPECT_EQ(listed[0].entry, 2);
  EXPECT_EQ(listed[0].chord, 3);
  EXPECT_EQ(listed[0].reading, "V43/V");
  // Three ways to fail: five fields instead of six, an entry that isn't a number, and an empty
  // intended numeral. The second text opens with two blank lines, which still count, so the line
  // reported is 3.
  for (const char* text : {"It6 | 2 | 3 | It6 | V43/V\n", "\n\nIt6 | two | 3 | It6 | V43/V | why\n",
                           "It6 | 2 | 3 |  | V43/V | why\n"})
  {
    listed.clear();
    bad = 0;
    EXPECT_FALSE(parseRomanExceptions(text, listed, bad)) << text;
    EXPECT_EQ(bad, juce::String(text).startsWith("\n\n") ? 3 : 1) << text;
  }
}

// Compares findings and exception list in both directions: each mismatch has to be listed, and
// each listed line has to be found. An exception whose entry has since been corrected therefore
// fails the test until it is removed.
TEST(TemplateArchive, EveryEntryPassesTheCheckerAndReadsAsItsNumerals)
{
  const std::vector<LoadedGroup> all = loadArchive();
  const std::vector<RomanException> listed = listedExceptions();
  EXPECT_LE(int(listed.size()), maxRomanExceptions);
  // Runs parallel to listed; a flag is set once some mismatch has matched that line.
  std::vector<bool> used(listed.size(), false);
  int entries = 0;
  for (const LoadedGroup& g : all)
  {
    const juce::String name = g.group["gengroup"].toString();
    const juce::Array<juce::var>& gens = *g.group["gens"].getArray();
    bool reaches = false;
    for (int e = 0; e < gens.size(); ++e)
    {
      TemplateEntryCheck result;
      quietly([&] { result = checkTemplateEntry(gens.getReference(e)); });
      ++entries;
      reaches = reaches || result.reachesOtherKey;
      // A copy, so that the range message can be taken out below while result stays as the checker
      // gave it.
      juce::StringArray errors = result.errors;
      // The pickup example lies below the soprano's range: it is only ever
      // offered in higher keys, so it must reach one.
      if (!result.inRange)
      {
        EXPECT_TRUE(result.reachesOtherKey) << name << " entry " << e;
        // The text has to equal the checker's message exactly; if the wording changes there, the
        // pickup entries fail here.
        errors.removeString("a voice leaves its default range");
      }
      EXPECT_TRUE(errors.isEmpty()) << name << " entry " << e << ": " << errors.joinIntoString("; ");
      // Taken by value because the checker sees a lone entry: the group name and entry index are
      // filled in here, before the comparison with the list.
      for (RomanException m : result.mismatches)
      {
        m.group = name;
        m.entry = e;
        const auto found = std::find(listed.begin(), listed.end(), m);
        // Being listed isn't enough; the category must also be one that allows exceptions.
        EXPECT_TRUE(found != listed.end() && allowsRomanExceptions(g.category))
            << name << " entry " << e << " chord " << m.chord << ": " << m.intended << " reads as " << m.reading;
        if (found != listed.end())
          used[size_t(found - listed.begin())] = true;
      }
    }
    // Asked of the group as a whole: one entry that can move to another key suffices.
    EXPECT_TRUE(reaches) << name << " reaches no key but its own";
  }
  EXPECT_EQ(entries, 1244);
  for (size_t i = 0; i < listed.size(); ++i)
    EXPECT_TRUE(used[i]) << "listed but not found: " << listed[i].group << " " << listed[i].entry;
}

// Draws a progression for each of 1000 seeds and analyses it twice, once in the key it was written
// in and once in the key drawn. Transposing must not change the reading.
TEST(TemplateArchive, DrawnProgressionsReadAsTheirWrittenKeyScore)
{
  std::vector<TemplateGroupRow> rows;
  for (const LoadedGroup& g : loadArchive())
    rows.push_back({g.group, 1, true, true});
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Holds one slot for each distinct key, so its size counts keys and not draws.
  std::map<int, int> keysReached;
  const TemplateGroupSet set(rows, all);
  for (int seed = 1; seed <= 1000; ++seed)
  {
    std::vector<GeneratedProgression> made;
    // Declared beside made, outside the quiet block, so that whatever generate places in it stays
    // alive while the progressions and their models are read.
    std::vector<std::unique_ptr<ScoreGenGroup>> holder;
    quietly([&] {
      setGeneratorTestSeed(seed);
      made = set.generate(1, holder);
      clearGeneratorTestSeed();
    });
    ASSERT_EQ(made.size(), 1u) << "seed " << seed;
    const GeneratedProgression& p = made[0];
    ProgressionReading home, moved;
    quietly([&] {
      // Both scores come from the same progression: this one is rebuilt from its model in the
      // written key, the other is the score as generated.
      home = readProgression(*generateWrittenKeyScore(*p.model));
      moved = readProgression(*p.score);
    });
    const juce::String where = "seed " + juce::String(seed) + ": " + rows[size_t(p.row)].group["gengroup"].toString() +
                               " entry " + juce::String(p.templateIndex);
    // An empty text means that the two readings agree; otherwise it ends up in the failure
    // message.
    EXPECT_EQ(compareReadings(home, moved), juce::String()) << where;
    // The readings are compared across two keys, so the key itself needs its own check: each
    // numeral has to be read in the key the score declares.
    for (const menc::TheoryLineEntry& e : moved.numerals)
      EXPECT_EQ(e.getKey(), p.score->info.key) << where;
    ++keysReached[p.score->info.key];
  }
  // The draws spread over the keys rather than staying at home.
  EXPECT_GT(keysReached.size(), 15u);
}
} // namespace
