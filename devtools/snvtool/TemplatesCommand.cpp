// snvtool templates: the progression templates of the four-part page.
//   templates list [--user DIR]
//       the category list with item numbers: the archive's folders, then
//       "----" and the user folder's categories when it has any
//   templates check [--user DIR] [CATEGORY]
//       every group of every category (or of one) as "NAME N entries, valid",
//       and the console lines of the invalid ones; exit 1 when one is invalid
//   templates keys FILE.json ENTRY --sigs 6,8,9
//       the transposition entries of one entry (counted from 0) with the
//       allowed signature indexes: "G major -P4"
//   templates generate CATEGORY GROUP... --count N --sigs CODES [--major|--minor]
//                      [--seed N] --out DIR
//       N progressions drawn from the groups as the four-part page draws them,
//       written as DIR/progression-001.mgf ...
//   templates verify [--seeds FROM-TO]
//       every built-in entry on its music: the checker's findings and the
//       Roman-numeral reading in its written key against its "romans" (with
//       the listed exceptions), then progressions drawn with the seeds
//       (1-1000 unless given) from every group into all fifteen signatures,
//       each read as its entry's written-key score; exit 1 on any fault
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "generators/FourPartScore.h"
#include "generators/Random.h"
#include "generators/TemplateChecks.h"
#include "generators/Templates.h"
#include "graph/Archive.h"
#include "import/MusicBuilder.h"
#include "score/Music.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

#include <optional>

namespace
{
const char* const usage = "Error: usage: snvtool templates list|check|keys|generate ...";

// Returns 2, the code for a wrong command line; the subcommands return 1 when the command line was
// fine but the work failed.
int usageError()
{
  prim::console << usage << "\n";
  return 2;
}

// The archive's categories come first and the user folder's after them. The function list relies
// on this order to place its divider, and an empty user name leaves the archive's alone.
juce::Array<TemplateCategory> allCategories(const juce::String& user)
{
  juce::Array<TemplateCategory> categories = getArchiveCategories(getTemplateArchive());
  if (user.isNotEmpty())
    categories.addArray(getUserCategories(snvtool::fileArgument(user.toStdString())));
  return categories;
}

// The first category with the exact name wins, so an archive category hides a user category of the
// same name. The result is a copy, which outlives the temporary array searched here.
std::optional<TemplateCategory> findCategory(const juce::String& user, const juce::String& name)
{
  for (const TemplateCategory& category : allCategories(user))
    if (category.name == name)
      return category;
  prim::console << "Error: no such category: " << name << "\n";
  return std::nullopt;
}

int list(const juce::String& user)
{
  const int archived = getArchiveCategories(getTemplateArchive()).size();
  const juce::Array<TemplateCategory> categories = allCategories(user);
  for (int i = 0; i < categories.size(); ++i)
  {
    // The index equals the archive's count at the first user category, and is never reached when
    // there is none. With 12 archive categories the divider comes before number 13, and the
    // numbering runs on across it.
    if (i == archived)
      prim::console << "----\n";
    prim::console << (i + 1) << " " << categories[i].name << "\n";
  }
  return 0;
}

// The number of group files a category holds: its ".json" entries or files.
int countGroupFiles(const TemplateCategory& category)
{
  // A key that starts with "/" is a folder on disk, searched with its subfolders; any other key is
  // the name of a folder entry in the archive.
  if (category.key.startsWith("/"))
    return juce::File(category.key)
        .findChildFiles(juce::File::findFiles, true, "*.json", juce::File::FollowSymlinks::noCycles)
        .size();
  juce::ZipFile& zip = getTemplateArchive();
  int count = 0;
  bool inside = false;
  for (int i = 0; i < zip.getNumEntries(); ++i)
  {
    const juce::String name = zip.getEntry(i)->filename;
    // Counting begins after the folder entry whose name equals the key and stops at the next
    // folder entry. This needs the archive to list a folder's files directly after the folder, and
    // files in a nested folder are not counted.
    if (name.endsWith("/"))
    {
      if (inside)
        break;
      inside = name == category.key;
    }
    else if (inside && name.endsWith(".json"))
      ++count;
  }
  return count;
}

// Judges validity by comparing two counts: the groups that loadTemplateCategory delivered and the
// group files that countGroupFiles finds. A file that yields no group makes the counts differ, and
// the exit code becomes 1.
int check(const juce::String& user, const juce::String& only)
{
  juce::Array<TemplateCategory> categories;
  if (only.isNotEmpty())
  {
    const auto found = findCategory(user, only);
    if (!found)
      return 1;
    categories.add(*found);
  }
  else
    categories = allCategories(user);
  bool allValid = true;
  for (const TemplateCategory& category : categories)
  {
    juce::Array<juce::var> groups;
    loadTemplateCategory(getTemplateArchive(), category.key, groups);
    for (const juce::var& group : groups)
      prim::console << group["gengroup"].toString() << " " << group["gens"].size() << " entries, valid\n";
    // Once one category has failed, the files of later ones are no longer counted, but their
    // groups are still loaded and printed because that happens above.
    allValid = allValid && groups.size() == countGroupFiles(category);
  }
  return allValid ? 0 : 1;
}

// Joins the tonic and the mode as in "G major"; keyText below leaves the whole text to
// KeyCode::toString instead.
juce::String keyName(int code)
{
  return menc::Note::spellingToString(menc::KeyCode::getTonic(code), menc::SymbolsStyle).juceString() + " " +
         menc::KeyCode::modeName(menc::KeyCode::getMode(code), menc::WordsStyle).juceString();
}

// Writes sign, quality and size, as in "-P4" for a descending perfect fourth.
juce::String intervalName(const menc::Interval& interval)
{
  const int q = interval.getQuality();
  const juce::String quality = q == menc::Perfect ? "P" : q == menc::Major ? "M" : q == menc::Minor ? "m"
                               : q == menc::Augmented ? "A" : q == menc::Diminished ? "d" : "?";
  // Each whole octave adds seven to the number, so a third with one octave becomes 10.
  const int number = interval.getNumber() + 7 * interval.getOctaves();
  // A perfect unison has no direction and is written "P1" without a sign.
  const juce::String sign = number == 1 && q == menc::Perfect ? "" : interval.isAscending() ? "+" : "-";
  return sign + quality + juce::String(number);
}

// Signature indexes or codes: "6,8,9", "1-15".
std::optional<juce::Array<short>> signatures(const juce::String& text)
{
  juce::Array<short> values;
  juce::StringArray parts;
  parts.addTokens(text, ",", "");
  for (const juce::String& part : parts)
  {
    // Text without a dash comes back whole from upToFirstOccurrenceOf, so "6" is handled as the
    // range 6 to 6, while "3-5" adds 3, 4 and 5.
    const juce::String from = part.upToFirstOccurrenceOf("-", false, false);
    const juce::String to = part.containsChar('-') ? part.fromFirstOccurrenceOf("-", false, false) : from;
    // The empty tests are needed because containsOnly accepts an empty string; they refuse "-5"
    // and "5-". Text such as "1-2-3" fails on the dash left in its second half, and two digits at
    // most keep the loop below short.
    if (from.isEmpty() || to.isEmpty() || !from.containsOnly("0123456789") || !to.containsOnly("0123456789") ||
        from.length() > 2 || to.length() > 2)
      return std::nullopt;
    for (int v = from.getIntValue(); v <= to.getIntValue(); ++v)
    {
      if (v < 1 || v > 15)
        return std::nullopt;
      // Overlapping parts do not repeat a value: "1-3,2" gives 1, 2, 3 in the order of first
      // appearance.
      values.addIfNotAlreadyThere(short(v));
    }
  }
  // A reversed range such as "9-6" adds nothing, so on its own it ends here and is refused like
  // empty text.
  if (values.isEmpty())
    return std::nullopt;
  return values;
}

int keys(const snvtool::Args& args)
{
  // The words have fixed places, keys FILE ENTRY --sigs CODES, which makes five with the
  // subcommand itself.
  if (args.size() != 5 || args[3] != "--sigs")
    return usageError();
  int entryIndex = 0;
  const auto allowed = signatures(args[4]);
  if (!snvtool::numberArgument(args[2], entryIndex) || !allowed)
    return usageError();
  const juce::File file = snvtool::fileArgument(args[1]);
  juce::MemoryBlock bytes;
  // The size is tested before loading, so an oversized file is never read into memory. A missing
  // file has size 0, passes that test and is caught by the failed load.
  if (file.getSize() > maxTemplateFileBytes || !file.loadFileAsData(bytes))
  {
    prim::console << "Error: cannot open " << args[1].c_str() << "\n";
    return 1;
  }
  const juce::var group = parseGenGroupText(prim::TextFromUTF8(bytes.getData(), prim::count(bytes.getSize())));
  // The pointer is null when the text gave no group or its "gens" is not an array; that case
  // shares the error message with an index past the last entry.
  const juce::Array<juce::var>* gens = group["gens"].getArray();
  if (gens == nullptr || entryIndex >= gens->size())
  {
    prim::console << "Error: no entry " << entryIndex << " in " << args[1].c_str() << "\n";
    return 1;
  }
  FourPartGen model;
  if (!model.readTemplate(gens->getReference(entryIndex)))
    return 1;
  // The limits are worked out from the template read just above. The keys and intervals printed
  // below are parallel arrays, one interval for each key.
  model.getTranspositionLimits(*allowed);
  for (int i = 0; i < model.keys.size(); ++i)
    prim::console << keyName(model.keys[i]) << " " << intervalName(model.intervals[i]) << "\n";
  return 0;
}

int generate(const snvtool::Args& args)
{
  juce::String category, out;
  juce::StringArray groupNames;
  int count = 0;
  std::optional<juce::Array<short>> allowed;
  // Each mode option switches the other mode off, so giving neither allows both, and giving both
  // leaves no mode and is refused after the loop.
  bool major = true, minor = true, seeded = false;
  juce::int64 seed = 0;
  for (size_t i = 1; i < args.size(); ++i)
  {
    const juce::String arg = juce::String::fromUTF8(args[i].c_str());
    // An option that needs a value but stands last matches none of its branches and falls through
    // to the "--" test, which reports the usage.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--major")
      minor = false;
    else if (arg == "--minor")
      major = false;
    else if (arg == "--count" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], count) || count > 100000)
        return usageError();
    }
    else if (arg == "--sigs" && hasValue)
      allowed = signatures(juce::String::fromUTF8(args[++i].c_str()));
    else if (arg == "--seed" && hasValue)
    {
      const juce::String value = juce::String::fromUTF8(args[++i].c_str());
      // Eighteen digits always fit a signed 64-bit integer, so the conversion cannot overflow.
      if (value.isEmpty() || value.length() > 18 || !value.containsOnly("0123456789"))
        return usageError();
      seed = value.getLargeIntValue();
      seeded = true;
    }
    else if (arg == "--out" && hasValue)
      out = juce::String::fromUTF8(args[++i].c_str());
    else if (arg.startsWith("--"))
      return usageError();
    else if (category.isEmpty())
      category = arg;
    else
      groupNames.add(arg);
  }
  // A malformed --sigs value is noticed here, because signatures then returned nothing, just as
  // when the option was not given.
  if (category.isEmpty() || groupNames.isEmpty() || count < 1 || !allowed || out.isEmpty() || (!major && !minor))
    return usageError();
  // The empty user name limits the search to the built-in archive.
  const auto found = findCategory({}, category);
  if (!found)
    return 1;
  juce::Array<juce::var> groups;
  loadTemplateCategory(getTemplateArchive(), found->key, groups);
  std::vector<TemplateGroupRow> rows;
  for (const juce::String& name : groupNames)
  {
    // Names have to match exactly, and the first name not found ends the command before anything
    // is generated or written.
    const juce::var* group = std::find_if(groups.begin(), groups.end(),
                                          [&name](const juce::var& g) { return g["gengroup"].toString() == name; });
    if (group == groups.end())
    {
      prim::console << "Error: no such group: " << name << "\n";
      return 1;
    }
    rows.push_back({*group, 1, major, minor});
  }
  // The seed is set just before the drawing and cleared right after it, so it governs this one
  // call. Without --seed the draw is left as it is.
  if (seeded)
    setGeneratorTestSeed(seed);
  std::vector<std::unique_ptr<ScoreGenGroup>> holder;
  const auto made = generateFromGroups(rows, *allowed, count, holder);
  clearGeneratorTestSeed();
  if (made.empty())
  {
    prim::console << "Error: the groups cannot be transposed to the chosen keys\n";
    return 1;
  }
  const juce::File folder = snvtool::fileArgument(out.toStdString());
  // createDirectory returns a Result that converts to false on failure, so an existing folder is
  // used as it stands and a new one is made when needed.
  if (!folder.isDirectory() && !folder.createDirectory())
  {
    prim::console << "Error: cannot write " << folder.getFullPathName() << "\n";
    return 1;
  }
  for (size_t i = 0; i < made.size(); ++i)
  {
    menc::Music music;
    menc::buildFromScore(music, *made[i].score);
    // Numbers are padded to three digits, as in "progression-007.mgf"; from 1000 on the names
    // simply grow longer.
    const juce::File file = folder.getChildFile("progression-" + juce::String(int(i + 1)).paddedLeft('0', 3) + ".mgf");
    // A failed save stops the run, and the files written before it stay in the folder.
    if (!Archive::SaveFile(file, music))
    {
      prim::console << "Error: cannot write " << file.getFullPathName() << "\n";
      return 1;
    }
    // The row stored with each progression is an index into rows, which is why rows keeps the
    // order of the names on the command line.
    prim::console << file.getFileName() << " " << rows[size_t(made[i].row)].group["gengroup"].toString() << " entry "
                  << made[i].templateIndex << " in " << keyName(made[i].score->info.key) << "\n";
  }
  return 0;
}

juce::String keyText(int code)
{
  return menc::KeyCode::toString(short(code), menc::SymbolsStyle).juceString();
}

// Works in two passes: the first checks the entries of the archive's groups as written, the second
// draws transposed progressions and compares each with its written key. Faults are printed and
// remembered in failed instead of ending the run, so one run reports them together; just a bad
// command line or a bad exception list returns early.
int verify(const snvtool::Args& args)
{
  int firstSeed = 1, lastSeed = 1000;
  for (size_t i = 1; i < args.size(); ++i)
  {
    if (args[i] == "--seeds" && i + 1 < args.size())
    {
      const juce::String range = juce::String::fromUTF8(args[++i].c_str());
      const juce::String from = range.upToFirstOccurrenceOf("-", false, false);
      const juce::String to = range.fromFirstOccurrenceOf("-", false, false);
      // Both ends are required: without a dash the second half is empty and is refused, so a
      // single seed is written "7-7". Six digits at most keep the values within an int.
      if (!from.containsOnly("0123456789") || !to.containsOnly("0123456789") || from.isEmpty() || to.isEmpty() ||
          from.length() > 6 || to.length() > 6 || from.getIntValue() > to.getIntValue())
        return usageError();
      firstSeed = from.getIntValue();
      lastSeed = to.getIntValue();
    }
    else
      return usageError();
  }
  std::vector<RomanException> listed;
  {
    const juce::File file(SNV_TEMPLATE_EXCEPTIONS);
    int bad = 0;
    // A file that does not exist is no error; the list then stays empty, and each mismatch counts
    // as unlisted.
    if (file.existsAsFile() && !parseRomanExceptions(file.loadFileAsString(), listed, bad))
    {
      prim::console << "Error: " << file.getFileName() << ":" << bad << ": not an exception line\n";
      return 1;
    }
  }
  bool failed = false;
  // Runs parallel to listed and marks the exceptions that were met, so that the leftovers can be
  // reported after the first pass.
  std::vector<bool> used(listed.size(), false);
  int totalGroups = 0, totalEntries = 0, withErrors = 0, unlisted = 0, chords = 0, outside = 0;
  std::vector<TemplateGroupRow> rows;
  juce::ZipFile& zip = getTemplateArchive();
  for (const TemplateCategory& category : getArchiveCategories(zip))
  {
    juce::Array<juce::var> groups;
    loadGenGroupsFromZip(zip, category.key, groups);
    int entries = 0, errors = 0, categoryUnlisted = 0, categoryListed = 0;
    for (const juce::var& group : groups)
    {
      const juce::String name = group["gengroup"].toString();
      // Groups of all categories are gathered here in one list; the second pass draws from it and
      // uses its indexes to name a group.
      rows.push_back({group, 1, true, true});
      // Becomes true as soon as one entry of the group can be moved to another key. A group where
      // this never happens adds an error of its own after its entries.
      bool reaches = false;
      const juce::Array<juce::var>& gens = *group["gens"].getArray();
      for (int e = 0; e < gens.size(); ++e)
      {
        const TemplateEntryCheck result = checkTemplateEntry(gens.getReference(e));
        // Builds the start of a message, such as "NAME entry 3 in c: ", with the small letter for
        // minor and entries counted from 0.
        const juce::String where = name + " entry " + juce::String(e) + " in " +
                                   (gens.getReference(e)["key"].toString() == "CMinor" ? "c" : "C") + ": ";
        reaches = reaches || result.reachesOtherKey;
        chords += result.chords;
        if (!result.inRange)
          ++outside;
        // A voice outside its range only keeps the entry from its own key;
        // it is counted, not refused, as long as the entry reaches others.
        juce::StringArray errorsOf = result.errors;
        if (!result.inRange && result.reachesOtherKey)
          errorsOf.removeString("a voice leaves its default range");
        for (const juce::String& error : errorsOf)
          prim::console << where << error << "\n";
        // Counts the entry once, however many messages it printed.
        if (!errorsOf.isEmpty())
          ++errors;
        // The mismatch is taken by value because its group and entry are filled in here, before
        // the search; checkTemplateEntry was given just the entry's data and not its place.
        for (RomanException m : result.mismatches)
        {
          m.group = name;
          m.entry = e;
          const auto found = std::find(listed.begin(), listed.end(), m);
          // A listed mismatch is accepted just in categories that allow exceptions. Elsewhere it
          // is reported as unlisted, and its line is not marked as used, so it can show up again
          // among the leftovers.
          if (found != listed.end() && allowsRomanExceptions(category.key))
          {
            used[size_t(found - listed.begin())] = true;
            ++categoryListed;
          }
          else
          {
            prim::console << where << "chord " << (m.chord + 1) << " " << m.intended << " reads as " << m.reading
                          << "\n";
            ++categoryUnlisted;
          }
        }
      }
      if (!reaches)
      {
        prim::console << name << ": no entry reaches a key other than its own\n";
        ++errors;
      }
      entries += gens.size();
    }
    prim::console << category.name << " " << groups.size() << " groups " << entries << " entries: errors " << errors
                  << ", romans " << categoryUnlisted << " unlisted, " << categoryListed << " listed\n";
    totalGroups += groups.size();
    totalEntries += entries;
    withErrors += errors;
    unlisted += categoryUnlisted;
    // Either kind of fault in one category settles the exit code, though the remaining categories
    // are still checked.
    failed = failed || errors > 0 || categoryUnlisted > 0;
  }
  // An exception that matched nothing fails the run too, so a line has to leave the list once its
  // entry reads as intended.
  for (size_t i = 0; i < listed.size(); ++i)
    if (!used[i])
    {
      prim::console << "listed but not found: " << listed[i].group << " " << listed[i].entry << " "
                    << listed[i].chord << " " << listed[i].intended << " as " << listed[i].reading << "\n";
      failed = true;
    }
  // The cap applies to the length of the list itself, whether or not its lines were used.
  if (int(listed.size()) > maxRomanExceptions)
  {
    prim::console << "more than " << maxRomanExceptions << " exceptions listed\n";
    failed = true;
  }

  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  int same = 0;
  // Each seed draws as the page's generation does, from groups made once.
  const TemplateGroupSet set(rows, all);
  for (int seed = firstSeed; seed <= lastSeed; ++seed)
  {
    // The seed is set anew for each progression and cleared before the readings, so a seed named
    // in a message can be tried alone, for example with --seeds 41-41.
    setGeneratorTestSeed(seed);
    std::vector<std::unique_ptr<ScoreGenGroup>> holder;
    const auto made = set.generate(1, holder);
    clearGeneratorTestSeed();
    if (made.empty() || made[0].score == nullptr || made[0].model == nullptr)
    {
      prim::console << "seed " << seed << ": nothing generated\n";
      // Skipping leaves same behind the number of seeds, so a seed that generates nothing makes
      // the run fail below.
      continue;
    }
    const GeneratedProgression& p = made[0];
    // The drawn model is written out once more in its own key and read as the reference; the
    // transposed score has to give the same reading.
    const ProgressionReading home = readProgression(*generateWrittenKeyScore(*p.model));
    const ProgressionReading moved = readProgression(*p.score);
    juce::String difference = compareReadings(home, moved);
    // Equal readings are not enough: each numeral also has to be read in the key the score was
    // generated in. The test for empty text keeps the first difference found.
    for (const menc::TheoryLineEntry& e : moved.numerals)
      if (difference.isEmpty() && e.getKey() != p.score->info.key)
        difference = "analysis read in " + keyText(e.getKey());
    if (difference.isEmpty())
      ++same;
    else
      prim::console << "seed " << seed << ": " << rows[size_t(p.row)].group["gengroup"].toString() << " entry "
                    << p.templateIndex << " in " << keyText(p.score->info.key) << ": " << difference << "\n";
  }
  // Both ends count, so 1-1000 makes 1000 seeds.
  const int seeds = lastSeed - firstSeed + 1;
  failed = failed || same != seeds;
  prim::console << totalGroups << " groups, " << totalEntries << " entries, " << withErrors << " with errors; romans "
                << unlisted << " unlisted, " << int(listed.size()) << " listed of " << chords << " chords; transposed "
                << same << "/" << seeds << " same\n";
  // This line is for information; the count itself does not change the exit code.
  if (outside > 0)
    prim::console << outside << " entries leave the default ranges and are offered in other keys only\n";
  return failed ? 1 : 0;
}

// The subcommands keys, generate and verify parse their own words and get the full list, with
// their name still at args[0]. The simpler list and check share the parsing below.
int templates(const snvtool::Args& args)
{
  if (args.empty())
    return usageError();
  const std::string& what = args[0];
  if (what == "keys")
    return keys(args);
  if (what == "generate")
    return generate(args);
  if (what == "verify")
    return verify(args);
  // A bare word is accepted once and just for check, where it names the category. A second one, a
  // word given to list, or an option other than --user with its value reports the usage.
  juce::String user, only;
  for (size_t i = 1; i < args.size(); ++i)
  {
    if (args[i] == "--user" && i + 1 < args.size())
      user = juce::String::fromUTF8(args[++i].c_str());
    else if (what == "check" && only.isEmpty() && args[i].rfind("--", 0) != 0)
      only = juce::String::fromUTF8(args[i].c_str());
    else
      return usageError();
  }
  if (what == "list")
    return list(user);
  if (what == "check")
    return check(user, only);
  // Reached by an unknown subcommand whose remaining words, if it had any, were valid --user
  // options.
  return usageError();
}
} // namespace

SNVTOOL_COMMAND("templates", "list|check|keys|generate|verify ... - the progression templates of the four-part page",
                templates);
