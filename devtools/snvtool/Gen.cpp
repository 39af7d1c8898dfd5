// snvtool gen: runs one exercise generator with its settings given as
// options, writes the score file(s), and with --check reads every item back
// through the analysis the score asks for.
//   gen pitch|interval|chord|scale|roman [--seed N] [options] --out PATH [--check]
// Options: --items N --staves N --accidentals N --clefs 1,2,9 --each-measure
// --intervals P8,m3 --chords 0xA23:1 --scales 0x100,0x202 --sigs -3,0,3
// (roman: key-signature codes, ranges such as 1-15) --octave --hide-keys
// --forms N --romans M:V7,m:iv|all. Roman writes PATH/roman-001.mgf ...
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "generators/Generators.h"
#include "generators/Random.h"
#include "generators/RomanGenerator.h"
#include "generators/ScoreAssembly.h"
#include "graph/Archive.h"
#include "import/MusicBuilder.h"
#include "score/Music.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RomanGrid.h"
#include "theory/ChordTables.h"
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryLineEntry.h"

#include <algorithm>
#include <optional>

namespace
{
constexpr int maxItems = 100000;
// Tested after each comma part. One range adds at most 199 values, from -99 to 99, so a list can
// pass the limit by less than that before it is refused.
constexpr int maxListValues = 1000;

const char* const usage =
    "Error: usage: snvtool gen pitch|interval|chord|scale|roman [--seed N] [--items N] [--staves N] "
    "[--accidentals N] [--clefs LIST] [--each-measure] [--intervals LIST] [--chords LIST] [--scales LIST] "
    "[--sigs LIST] [--octave] [--hide-keys] [--forms N] [--romans LIST|all] --out PATH [--check]";

struct Failure
{
  juce::String message;
};

// Returns the exit code for bad settings, so gen can report and leave in one statement.
int fail(const juce::String& message)
{
  prim::console << message << "\n";
  return 2;
}

// A signed decimal number within limits.
std::optional<int> integer(const juce::String& text, int low, int high)
{
  // Only one leading minus is removed before the digit test, so "-" and "--5" both fail. Seven
  // digits fit an int, which lets the conversion run before the limits are checked.
  const juce::String digits = text.startsWithChar('-') ? text.substring(1) : text;
  if (digits.isEmpty() || digits.length() > 7 || !digits.containsOnly("0123456789"))
    return std::nullopt;
  const int value = text.getIntValue();
  if (value < low || value > high)
    return std::nullopt;
  return value;
}

// Splits a comma list, expanding "A-B" ranges when asked; the message names
// the first bad item.
bool listArgument(const juce::String& text, bool ranges, juce::StringArray& items)
{
  juce::StringArray parts;
  parts.addTokens(text, ",", "");
  for (const juce::String& part : parts)
  {
    // The search starts at the second character, so a leading minus is not taken for a range. "-3"
    // stays a single value, while "-3--1" splits at the second dash into -3 and -1 and expands to
    // -3, -2, -1.
    const int dash = part.indexOfChar(1, '-');
    if (ranges && dash > 0)
    {
      const auto from = integer(part.substring(0, dash), -99, 99), to = integer(part.substring(dash + 1), -99, 99);
      if (!from || !to || *to < *from)
      {
        items.add(part + "!");
        return false;
      }
      for (int v = *from; v <= *to; ++v)
        items.add(juce::String(v));
    }
    else
      items.add(part);
    // The overfull list stays in items, which is how readSettings tells too many values from a
    // malformed list.
    if (items.size() > maxListValues)
      return false;
  }
  return !items.isEmpty();
}

// "P8", "m3", "A4", "d5", "M10": quality letter and a number up to 22.
std::optional<menc::Interval> intervalArgument(const juce::String& text)
{
  if (text.length() < 2)
    return std::nullopt;
  const auto number = integer(text.substring(1), 1, 22);
  if (!number)
    return std::nullopt;
  const int compound = *number;
  // Numbers up to 8 stay simple, so an octave is 8 with no extra octaves. Above that whole octaves
  // come off: 10 becomes 3 plus one octave, 15 becomes 8 plus one, and 22 becomes 8 plus two.
  const int octaves = compound > 8 ? (compound - 2) / 7 : 0;
  const int simple = compound - 7 * octaves;
  // Decides which quality letters are allowed: P only for perfect numbers, M and m only for the
  // others. "M5" and "P3" are therefore refused.
  const bool perfect = menc::Interval::isPerfectNumber(simple);
  int quality;
  switch (text[0])
  {
    case 'P': quality = perfect ? menc::Perfect : -1; break;
    case 'M': quality = perfect ? -1 : menc::Major; break;
    case 'm': quality = perfect ? -1 : menc::Minor; break;
    case 'A': quality = menc::Augmented; break;
    // A unison cannot be made smaller, so "d1" is refused; "d8" is accepted because 8 stays a
    // simple number of its own.
    case 'd': quality = simple == 1 && octaves == 0 ? -1 : menc::Diminished; break;
    default: quality = -1;
  }
  if (quality < 0)
    return std::nullopt;
  return menc::Interval(quality, simple, octaves, true);
}

// The reverse of intervalArgument: number 3 with one octave gives 10 again. The check also
// compares intervals through this text, so only what is printed here counts as a difference.
juce::String intervalText(const menc::Interval& interval)
{
  const int q = interval.getQuality();
  const char* letter = q == menc::Perfect ? "P" : q == menc::Major ? "M" : q == menc::Minor ? "m"
                       : q == menc::Augmented ? "A" : q == menc::Diminished ? "d" : "?";
  return letter + juce::String(interval.getNumber() + 7 * interval.getOctaves());
}

// Built on the first call and kept for the whole run, so entries found in it stay valid between
// calls.
const norv::ChordTable& chordTable()
{
  static norv::ChordTable table;
  if (table.isEmpty())
    norv::buildChordTypeTable(table);
  return table;
}

// "0xA23:1": kind in hexadecimal, inversion 1 .. 4, and an entry in the table.
std::optional<menc::ChordType> chordArgument(const juce::String& text)
{
  // A colon before position 3 would leave no digit after "0x", and a text without a colon gives
  // -1, so one test refuses both. In "0xA23:1" the colon is at 5, the kind is A23 and the
  // inversion 1.
  const int colon = text.indexOfChar(':');
  if (!text.startsWithIgnoreCase("0x") || colon < 3)
    return std::nullopt;
  const juce::String hex = text.substring(2, colon);
  const auto inversion = integer(text.substring(colon + 1), 1, 4);
  if (hex.isEmpty() || hex.length() > 3 || !hex.containsOnly("0123456789abcdefABCDEF") || !inversion)
    return std::nullopt;
  const menc::ChordType type(hex.getHexValue32(), *inversion, 0);
  // A well-formed code is not enough: the kind and inversion must also exist in the table, or the
  // generators would be offered a chord that the table cannot describe.
  if (norv::findChordTableEntry(chordTable(), type) == nullptr)
    return std::nullopt;
  return type;
}

// Accepts only the codes listed here. A bare "0x" passes the digit test, reads as 0 and is then
// refused because 0 is not in the list.
std::optional<short> scaleArgument(const juce::String& text)
{
  static const int codes[] = {0x100, 0x200, 0x201, 0x202, 0x300, 0x400, 0x500, 0x600, 0x700};
  if (!text.startsWithIgnoreCase("0x") || text.length() > 5 || !text.substring(2).containsOnly("0123456789abcdefABCDEF"))
    return std::nullopt;
  const int value = text.substring(2).getHexValue32();
  for (int code : codes)
    if (code == value)
      return short(code);
  return std::nullopt;
}

// "M:V7" or "m:iv6": the numeral read in C major or C minor.
std::optional<RomanChoice> romanArgument(const juce::String& text)
{
  const bool major = text.startsWith("M:");
  if (!major && !text.startsWith("m:"))
    return std::nullopt;
  RomanChoice choice;
  choice.mode = major ? 1 : 6;
  // Signature codes run from 1 to 15 with 8 for no accidentals, so 8 gives C major and 5, three
  // flats, gives C minor.
  const int key = menc::KeyCode::make(major ? 8 : 5, choice.mode);
  menc::TheoryLineEntry entry;
  prim::String message;
  // A choice keeps only a mode, a root and a chord type, so a secondary numeral, or one without a
  // scale degree, could not be represented and is refused.
  if (!menc::SymbolParsers::parseRomanNumeral(entry, prim::String(text.substring(2)), 0, key, message) ||
      entry.isSecondary() || entry.getScaleDegree() == 0)
    return std::nullopt;
  choice.rootCode = short(entry.getScaleDegree());
  choice.chordType = menc::ChordType(entry.getChordType().getKind(), entry.getChordType().getInversion(), 0);
  if (norv::findChordTableEntry(chordTable(), choice.chordType) == nullptr)
    return std::nullopt;
  return choice;
}

juce::String noteText(const menc::Note& note)
{
  return menc::Note::toString(note, menc::SymbolsStyle).juceString();
}

// The score is first converted to the music graph, because that is what the archive writes. The
// score itself is not changed and can still be read back afterwards.
bool saveScore(const menc::Score& score, const juce::File& file)
{
  menc::Music music;
  menc::buildFromScore(music, score);
  if (!Archive::SaveFile(file, music))
  {
    prim::console << "Error: cannot write " << file.getFullPathName() << "\n";
    return false;
  }
  return true;
}

// Clefs and scales start with a usable value that an option replaces. The other lists start empty
// and are filled at the end of readSettings if no option did so, which lets the default signatures
// depend on the kind.
struct Settings
{
  juce::String kind;
  juce::int64 seed = 0;
  bool seeded = false;
  int items = 10, staves = 1, accidentals = 0, forms = 3;
  bool eachMeasure = false, octave = false, hideKeys = false, check = false;
  juce::Array<short> clefs{1};
  juce::Array<menc::Interval> intervals;
  juce::Array<menc::ChordType> chords;
  juce::Array<short> scales{0x100};
  juce::Array<int> sigs;
  juce::Array<RomanChoice> romans;
  juce::String out;
};

// Reads the options; an empty result is success, else the line to print.
juce::String readSettings(const snvtool::Args& args, Settings& s)
{
  if (args.empty())
    return usage;
  s.kind = args[0];
  // The kind is settled before any option is read, because the range of signatures allowed further
  // down depends on it.
  if (!juce::StringArray{"pitch", "interval", "chord", "scale", "roman"}.contains(s.kind))
    return usage;
  bool sigsGiven = false;
  // Options without a value are tried first; everything after them takes one, so a single test for
  // a following argument covers them all.
  for (size_t i = 1; i < args.size(); ++i)
  {
    const juce::String option(args[i]);
    if (option == "--each-measure")
      s.eachMeasure = true;
    else if (option == "--octave")
      s.octave = true;
    else if (option == "--hide-keys")
      s.hideKeys = true;
    else if (option == "--check")
      s.check = true;
    else if (i + 1 >= args.size())
      return usage;
    else
    {
      const juce::String value = juce::String::fromUTF8(args[++i].c_str());
      juce::StringArray items;
      if (option == "--seed")
      {
        // Eighteen digits fit a signed 64-bit integer. A minus sign is refused, so seeds are zero
        // or positive.
        if (!value.containsOnly("0123456789") || value.isEmpty() || value.length() > 18)
          return usage;
        s.seed = value.getLargeIntValue();
        // Kept apart from the number because 0 is a valid seed.
        s.seeded = true;
      }
      else if (option == "--out")
        s.out = value;
      else if (option == "--items" || option == "--staves" || option == "--accidentals" || option == "--forms")
      {
        // Only the accidentals may be negative, down to -9. Items may reach 100000, and the other
        // three stop at 9.
        const auto number = integer(value, option == "--accidentals" ? -9 : 0, option == "--items" ? maxItems : 9);
        if (!number)
          return usage;
        (option == "--items" ? s.items : option == "--staves" ? s.staves : option == "--accidentals" ? s.accidentals
                                                                                                        : s.forms) =
            *number;
      }
      else if (!listArgument(value, option == "--sigs", items))
        return items.size() > maxListValues ? juce::String("Error: too many values: ") + option : juce::String(usage);
      else if (option == "--clefs")
      {
        // Drops the default, and also the values of an earlier clef option, so the last one wins.
        // Intervals, chords and signatures instead add up when their option is repeated.
        s.clefs.clear();
        for (const juce::String& item : items)
        {
          const auto clef = integer(item, 1, 16);
          if (!clef)
            return "Error: not a clef code: " + item;
          s.clefs.add(short(*clef));
        }
      }
      else if (option == "--intervals")
        for (const juce::String& item : items)
        {
          const auto interval = intervalArgument(item);
          if (!interval)
            return "Error: not an interval: " + item;
          s.intervals.add(*interval);
        }
      else if (option == "--chords")
        for (const juce::String& item : items)
        {
          const auto chord = chordArgument(item);
          if (!chord)
            return "Error: not a chord type: " + item;
          s.chords.add(*chord);
        }
      else if (option == "--scales")
      {
        s.scales.clear();
        for (const juce::String& item : items)
        {
          const auto code = scaleArgument(item);
          if (!code)
            return "Error: not a scale code: " + item;
          s.scales.add(*code);
        }
      }
      else if (option == "--sigs")
      {
        sigsGiven = true;
        for (const juce::String& item : items)
        {
          const bool roman = s.kind == "roman";
          // Roman scores take signature codes from 1 to 15, the other kinds a signed count of
          // accidentals from -7 to 7.
          const auto sig = integer(item, roman ? 1 : -7, roman ? 15 : 7);
          if (!sig)
            return "Error: not a key signature: " + item;
          s.sigs.add(*sig);
        }
      }
      else if (option == "--romans")
      {
        // The word has already passed through listArgument as a list of one item. It replaces
        // earlier choices, while a list of numerals adds to them.
        if (value == "all")
          s.romans = snvtest::allRomanGridChoices();
        else
          for (const juce::String& item : items)
          {
            const auto choice = romanArgument(item);
            if (!choice)
              return "Error: not a Roman choice: " + item;
            s.romans.add(*choice);
          }
      }
      else
        return usage;
    }
  }
  if (s.out.isEmpty())
    return usage;
  if (s.intervals.isEmpty())
    for (int code : {0x52, 0x72, 0x53, 0x73, 0x64, 0x84, 0x45, 0x65, 0x56, 0x76, 0x57, 0x77, 0x68})
      s.intervals.add(menc::Interval(code));
  if (s.chords.isEmpty())
    for (int kind : {0x601, 0x602, 0x603, 0x604})
      s.chords.add(menc::ChordType(kind, 1, 0));
  // Covers the same fifteen signatures in the numbering of the kind: 1 to 15 for Roman scores and
  // -7 to 7 for the rest.
  if (!sigsGiven)
    for (int v = 1; v <= 15; ++v)
      s.sigs.add(s.kind == "roman" ? v : v - 8);
  if (s.romans.isEmpty())
    s.romans = snvtest::allRomanGridChoices();
  return {};
}

// The read-back line of one item: what the score holds and what the
// analysis stored; true when they agree.
struct ItemCheck
{
  // The two texts are what gets printed; same is set separately, because for some kinds agreement
  // is not plain equality of the texts.
  juce::String drawn, read;
  bool same = false;
};

// Walks the notes of the score and the analysis entries side by side and makes one check per note
// for pitches and scales, or one per measure for intervals and chords. Both sides come from the
// finished score, so the check does not depend on what the generator meant to draw.
std::vector<ItemCheck> checkSingleScore(const Settings& s, const menc::Score& score)
{
  std::vector<ItemCheck> checks;
  const int type = score.info.analyses[0];
  const auto entries = snvtest::readBack(score, type);
  const auto measures = snvtest::measureNotes(score, s.kind == "scale" ? 2.0 : 1.0);
  // Position of the next unused entry, which ties entries to notes by order alone. If the entries
  // run out, the remaining checks have nothing to compare with and fail.
  size_t e = 0;
  norv::ChordTable offered, symbols;
  // Holds only the chords chosen in the settings, copied so that the shared table keeps its own
  // entries.
  for (const menc::ChordType& chord : s.chords)
    if (const auto* entry = norv::findChordTableEntry(chordTable(), chord))
      offered.add(new norv::ChordTableEntry(*entry));
  norv::buildChordSymbolTable(symbols);
  for (const auto& measure : measures)
  {
    if (s.kind == "pitch" || s.kind == "scale")
      for (const auto& placed : measure)
      {
        ItemCheck c;
        c.drawn = noteText(placed.note);
        if (e < entries.size())
        {
          const auto& entry = entries[e++];
          c.read = menc::Note::toString(menc::Note(entry.getPitch(), entry.getOctave()), menc::SymbolsStyle).juceString();
        }
        c.same = c.drawn == c.read;
        checks.push_back(c);
      }
    else
    {
      ItemCheck c;
      // An entry is used up for every measure, even an interval measure that does not hold two
      // notes. That keeps later measures in step, and the odd measure itself counts as a mismatch.
      const menc::TheoryLineEntry* entry = e < entries.size() ? &entries[e++] : nullptr;
      if (s.kind == "interval" && measure.size() == 2)
      {
        const menc::Interval drawn = menc::Interval::between(measure[1].note, measure[0].note);
        c.drawn = noteText(measure[1].note) + " " + noteText(measure[0].note) + " " + intervalText(drawn);
        c.read = entry != nullptr ? intervalText(entry->getInterval()) : "-";
        // With accidentals in play the interval must also be one of those asked for; without them
        // it is enough that the analysis read what was drawn.
        c.same = entry != nullptr && intervalText(entry->getInterval()) == intervalText(drawn) &&
                 (s.accidentals == 0 || std::any_of(s.intervals.begin(), s.intervals.end(), [&](const menc::Interval& i) {
                   return intervalText(i) == intervalText(drawn);
                 }));
      }
      else if (s.kind == "chord")
      {
        juce::Array<menc::Note> notes;
        for (const auto& placed : measure)
        {
          notes.add(placed.note);
          c.drawn << noteText(placed.note) << " ";
        }
        // Names the chord from its notes. Without accidentals it is looked up in the chord symbol
        // table, otherwise only among the chords on offer, so a chord outside the selection is not
        // recognised.
        const auto* drawn = norv::findChordTableEntryByIntervals(s.accidentals == 0 ? symbols : offered, notes);
        const menc::ChordType drawnType = drawn != nullptr ? drawn->chordType : menc::ChordType();
        c.drawn << juce::String::toHexString(drawnType.getKind()) << ":" << drawnType.getInversion();
        const menc::ChordType read = entry != nullptr ? entry->getChordType() : menc::ChordType();
        c.read = juce::String::toHexString(read.getKind()) + ":" + juce::String(read.getInversion());
        // When the drawn kind is 0 the inversion is not compared, so two chords without a name
        // agree.
        c.same = read.getKind() == drawnType.getKind() &&
                 (drawnType.getKind() == 0 || read.getInversion() == drawnType.getInversion());
      }
      checks.push_back(c);
    }
  }
  return checks;
}

// Generates and saves one score, then compares it if asked. The last branch can only be a scale,
// since readSettings refuses unknown kinds and gen sends Roman scores elsewhere.
int runSingle(const Settings& s)
{
  std::unique_ptr<menc::Score> score;
  if (s.kind == "pitch")
    score = generatePitchScore(s.staves, s.items, s.accidentals, s.clefs, s.eachMeasure);
  else if (s.kind == "interval")
    score = generateIntervalScore(s.staves, s.items, s.accidentals, s.clefs, s.eachMeasure, s.intervals);
  else if (s.kind == "chord")
    score = generateChordScore(s.staves, s.items, s.accidentals, s.clefs, s.eachMeasure, s.chords);
  else
    score = generateScaleScore(s.staves, s.items, s.eachMeasure, s.octave, s.hideKeys, s.forms, s.clefs, s.sigs,
                               s.scales);
  // Saved before the check, so a mismatch leaves the score on disk to look at.
  if (!saveScore(*score, snvtool::fileArgument(s.out.toStdString())))
    return 1;
  if (!s.check)
    return 0;
  const auto checks = checkSingleScore(s, *score);
  int same = 0;
  for (size_t i = 0; i < checks.size(); ++i)
  {
    prim::console << int(i + 1) << ": drawn " << checks[i].drawn << " read " << checks[i].read
                  << (checks[i].same ? "" : "  MISMATCH") << "\n";
    same += checks[i].same ? 1 : 0;
  }
  prim::console << "read back " << same << "/" << int(checks.size()) << "\n";
  // Success means that no item differs; a score without items reads back 0/0 and also succeeds.
  return same == int(checks.size()) ? 0 : 1;
}

// Writes one file per generated score into a folder, then reads each back and compares it with the
// choice recorded for it.
int runRoman(const Settings& s)
{
  // The settings hold ints and the generator takes shorts; the accepted codes, 1 to 15, fit both.
  juce::Array<short> sigs;
  for (int sig : s.sigs)
    sigs.add(short(sig));
  juce::OwnedArray<menc::Score> scores;
  // Filled by the generator with one choice per score in the same order, which is why the check
  // below can use one index for both.
  juce::Array<RomanChoice> drawn;
  generateBlockRomanScores(scores, s.items, s.clefs, sigs, s.romans, &drawn);
  const juce::File folder = snvtool::fileArgument(s.out.toStdString());
  if (!folder.isDirectory() && !folder.createDirectory())
  {
    prim::console << "Error: cannot write " << folder.getFullPathName() << "\n";
    return 1;
  }
  // File numbers start at 1 and are padded to three digits, so the first is roman-001 and the
  // thousandth simply roman-1000. The first failed write stops the run, and files already written
  // stay.
  for (int i = 0; i < scores.size(); ++i)
    if (!saveScore(*scores[i], folder.getChildFile("roman-" + juce::String(i + 1).paddedLeft('0', 3) + ".mgf")))
      return 1;
  if (!s.check)
    return 0;
  int same = 0;
  for (int i = 0; i < scores.size(); ++i)
  {
    const RomanChoice& choice = drawn.getReference(i);
    const menc::Score& score = *scores[i];
    const auto entries = snvtest::readBack(score, 1);
    const auto measures = snvtest::measureNotes(score);
    juce::String notes;
    // Ends up as the clef of the last note; it and the note names are printed only for a mismatch.
    int clef = 0;
    for (const auto& measure : measures)
      for (const auto& placed : measure)
      {
        notes << noteText(placed.note) << " ";
        clef = placed.clef;
      }
    const juce::String key = menc::KeyCode::toString(score.info.key, menc::SymbolsStyle).juceString();
    juce::String read = "-";
    bool ok = false;
    // Each score holds a single chord, so any other number of entries leaves the reading as "-"
    // and counts as a mismatch.
    if (entries.size() == 1)
    {
      const menc::TheoryLineEntry& e = entries[0];
      const menc::ChordType type = e.getChordType();
      read = menc::KeyCode::toString(e.getKey(), menc::SymbolsStyle).juceString() + ":" +
             juce::String::toHexString(e.getScaleDegree()) + " " + juce::String::toHexString(type.getKind()) + ":" +
             juce::String(type.getInversion()) + " (" + e.getRomanNumeralText().juceString() + ")";
      // Key, kind, inversion and root must all agree. The numeral in brackets is there for the
      // reader and takes no part in the comparison.
      ok = e.getKey() == score.info.key && type.getKind() == choice.chordType.getKind() &&
           type.getInversion() == choice.chordType.getInversion() &&
           e.getScaleDegree() == choice.rootCode;
    }
    // Built in the same layout as the reading, key, root, kind, inversion and numeral, so the two
    // can be compared by eye.
    const juce::String drawnText = key + ":" + juce::String::toHexString(choice.rootCode) + " " +
                                   juce::String::toHexString(choice.chordType.getKind()) + ":" +
                                   juce::String(choice.chordType.getInversion()) + " (" +
                                   romanChoiceToString(choice) + ")";
    prim::console << int(i + 1) << ": drawn " << drawnText << " read " << read;
    if (!ok)
      prim::console << "  MISMATCH key " << key << " clef " << clef << " notes " << notes;
    prim::console << "\n";
    same += ok ? 1 : 0;
  }
  // Skipped is the number requested minus the number generated. It does not affect the exit code:
  // 10 requested and 8 made, all read back, print 8/8 with 2 skipped and succeed.
  prim::console << "read back " << same << "/" << scores.size() << " (skipped: " << s.items - scores.size() << ")\n";
  return same == scores.size() ? 0 : 1;
}

// Nothing is generated or written until all settings have been accepted, and a settings error
// returns 2.
int gen(const snvtool::Args& args)
{
  Settings settings;
  const juce::String problem = readSettings(args, settings);
  if (problem.isNotEmpty())
    return fail(problem);
  // Must come before the generators run, as they draw their random numbers from it.
  if (settings.seeded)
    setGeneratorTestSeed(settings.seed);
  const int result = settings.kind == "roman" ? runRoman(settings) : runSingle(settings);
  // Runs whatever the result, so a fixed seed does not outlast this command.
  clearGeneratorTestSeed();
  return result;
}
} // namespace

SNVTOOL_COMMAND("gen", "pitch|interval|chord|scale|roman [--seed N] [options] --out PATH [--check] - generate an exercise score and read it back", gen);
