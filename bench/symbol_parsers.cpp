// Theory-line parsers over 100k typical entries, as typed one keystroke at a
// time: Roman numerals (with keys, figures, applied and pivot chords, a few
// typos), chord symbols, intervals, pitches and scale degrees.
//
// Figures: the median and 99th percentile time per entry (each entry parsed
// eight times in a row, the mean taken), and entries per second over the
// whole list (best of five passes). Peer, measured in the same run over the
// same list: std::regex_match with one ECMAScript pattern per kind that only
// recognises the same grammar (no fields, no messages).
#include "bench/Timing.h"
#include "theory/SymbolParsers.h"
#include "tonal/KeyCode.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace menc;
using Clock = std::chrono::steady_clock;

// Selects both the parser in parse and the pattern in Peer::match, so a new kind needs a case in
// each.
enum Kind
{
  Roman,
  Chord,
  IntervalKind,
  Pitch,
  Degree
};

// Holds the same text in the string type of each side, so that neither pays for a conversion while
// it is timed.
struct Item
{
  Kind kind;
  prim::String text;
  std::string bytes;
};

// A small deterministic generator, so every run parses the same list.
struct Lcg
{
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  unsigned next(unsigned n)
  {
    // Unsigned arithmetic wraps modulo 2^64, which serves as the generator's modulus.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the upper 31 bits are used.
    // n must not be zero.
    return unsigned((state >> 33) % n);
  }
  template <std::size_t N>
  const char* pick(const char* const (&list)[N])
  {
    return list[next(unsigned(N))];
  }
};

// Every draw advances the one generator, so adding, removing or reordering a draw, or changing the
// length of a list, changes the entries that follow.
std::vector<Item> typicalEntries(int count)
{
  static const char* const numerals[] = {"I",    "ii",   "iii",    "IV",  "V",     "vi",   "viio", "V7",
                                         "ii65", "V65",  "V43",    "V42", "I64",   "Cad64", "IV6", "viio7",
                                         "vii/o7", "N6", "Ger65",  "It6", "Fr43",  "bVI",  "iv6",  "ii6"};
  static const char* const keys[] = {"C:", "G:", "a:", "Eb:", "f#:", "D:", "c:"};
  static const char* const applied[] = {"V7/V", "viio7/ii", "V/IV", "V65/vi", "vii/o7/V"};
  static const char* const pivots[] = {"C:I=G:IV", "G:vi=C:ii6", "a:i=C:vi", "C:IV=F:I"};
  static const char* const typos[] = {"V9", "Gerx", "Cbb:I", "V/V/V", "Q", "III+"};
  static const char* const roots[] = {"C", "G", "D", "Bb", "F#", "Eb", "A", "Ab"};
  static const char* const qualities[] = {"M", "m", "Mm7", "mm7", "o7", "/o7", "MM7", "m64", "Mm65", "+"};
  static const char* const intervals[] = {"M3", "m6", "P5", "P4", "A4", "d5", "M10", "m7-", "P8+", "M2"};
  static const char* const pitches[] = {"C4", "F#3", "Bb2", "Eb5", "G4", "c#4", "A3"};
  static const char* const degrees[] = {"1", "5", "+4", "-6", "3", "-7", "2"};

  Lcg random;
  std::vector<Item> items;
  items.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i)
  {
    // The thresholds are cumulative: about 60% Roman numerals, 15% chord symbols, 10% intervals,
    // 10% pitches and 5% scale degrees.
    const unsigned roll = random.next(100);
    Kind kind;
    std::string text;
    if (roll < 60)
    {
      kind = Roman;
      // A second roll splits the numerals 65/15/10/6/4 into plain, with key, applied, pivot and
      // typo. Typos are thus about 4% of 60%, or 2.4% of the whole list.
      const unsigned form = random.next(100);
      if (form < 65)
        text = random.pick(numerals);
      else if (form < 80)
        text = std::string(random.pick(keys)) + random.pick(numerals);
      else if (form < 90)
        text = random.pick(applied);
      else if (form < 96)
        text = random.pick(pivots);
      else
        text = random.pick(typos);
    }
    else if (roll < 75)
    {
      kind = Chord;
      text = std::string(random.pick(roots)) + random.pick(qualities);
    }
    else if (roll < 85)
    {
      kind = IntervalKind;
      text = random.pick(intervals);
    }
    else if (roll < 95)
    {
      kind = Pitch;
      text = random.pick(pitches);
    }
    else
    {
      kind = Degree;
      text = random.pick(degrees);
    }
    items.push_back({kind, prim::String(text.c_str()), text});
  }
  return items;
}

// Made once, outside the timed calls; the Roman numeral parser is the one that receives it.
const int cMajor = KeyCode::make(8, KeyCode::Ionian);

// Writes into an entry and a message owned by the caller, which are reused from call to call.
bool parse(const Item& item, TheoryLineEntry& entry, prim::String& message)
{
  switch (item.kind)
  {
    case Roman: return SymbolParsers::parseRomanNumeral(entry, item.text, 0, cMajor, message);
    case Chord: return SymbolParsers::parseChordSymbol(entry, item.text, true, 0, message);
    case IntervalKind: return SymbolParsers::parseInterval(entry, item.text, 0, message);
    case Pitch: return SymbolParsers::parsePitch(entry, item.text, true, 0, message);
    case Degree: return SymbolParsers::parseScaleDegree(entry, item.text, 0, message);
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return false;
}

struct Peer
{
  std::regex roman, chord, interval, pitch, degree;

  // Compiling the patterns is slow, so it happens once here and stays out of the measured times.
  Peer()
  {
    // The whole key prefix with its colon is optional, so "V7" and "C:V7" both fit.
    const std::string key = "([A-Ga-g][b#]?(m|M|dor|phr|lyd|mix|loc)?:)?";
    // "vii/o7" divides into the numeral "vii", the quality "/o" and the figure 7. Figures are
    // limited to the digits 2 to 7, so "V9" does not match.
    const std::string numeral = "(b|#)?(VII|VI|V|IV|III|II|I|vii|vi|v|iv|iii|ii|i|N|It|Ger|Fr|Sw|Cad)(o|/o)?([2-7]{1,3})?";
    const std::string symbol = key + numeral;
    // One optional second symbol after "/" or "=" covers applied chords such as "V7/V" and pivots
    // such as "C:I=G:IV". "V/V/V" fails, because a third symbol has no place.
    roman = std::regex("^" + symbol + "([/=]" + symbol + ")?$");
    chord = std::regex("^[A-G](bb|b|##|#|ss|s|ff|f|n)?(oo|o|dd|d|/o|/|mm|mM|m|Mm|MM|M|\\+|A|It|Ger|Fr|Sw)[0-9]*$");
    // The sign after the number is separate from the quality: "P8+" is "P", 8 and "+".
    interval = std::regex("^(P|p|M|m|o{1,5}|[dD]{1,5}|\\+{1,5}|[aA]{1,5})[0-9]+[+-]?$");
    pitch = std::regex("^[A-Ga-g](bb|b|##|#|ss|s|ff|f|n)?[0-9]?$");
    // Both parts are optional, so an empty text would match as well; the generated list holds
    // none.
    degree = std::regex("^[+-]?[1-7]?$");
  }

  bool match(const Item& item) const
  {
    switch (item.kind)
    {
      case Roman: return std::regex_match(item.bytes, roman);
      case Chord: return std::regex_match(item.bytes, chord);
      case IntervalKind: return std::regex_match(item.bytes, interval);
      case Pitch: return std::regex_match(item.bytes, pitch);
      case Degree: return std::regex_match(item.bytes, degree);
    }
    return false;
  }
};

struct Figures
{
  // Median and p99 are seconds per call; perSecond is entries per second over a whole pass.
  double median, p99, perSecond;
  long valid;
};

// Works in two stages: single entries are timed for the percentiles, then whole passes without
// clock reads in between for the throughput. The items must not be empty, since the percentiles
// index into the sorted times.
template <class F>
Figures measure(const std::vector<Item>& items, int repeats, F&& once)
{
  std::vector<double> perEntry;
  perEntry.reserve(items.size());
  long valid = 0;
  for (const Item& item : items)
  {
    const auto start = Clock::now();
    bool ok = false;
    // Repeating the call spreads the cost of the two clock reads over several calls. The last
    // result decides whether the entry counts as valid, so an entry counts once however many
    // repeats there are.
    for (int r = 0; r < repeats; ++r)
      ok = once(item);
    const std::chrono::duration<double> took = Clock::now() - start;
    perEntry.push_back(took.count() / repeats);
    valid += ok ? 1 : 0;
  }
  std::sort(perEntry.begin(), perEntry.end());
  const double pass = bench::best(5, [&] {
    long passed = 0;
    for (const Item& item : items)
      passed += once(item) ? 1 : 0;
    // Storing the count gives the calls a visible result, so the compiler cannot drop them as
    // unused work.
    bench::sink = passed;
  });
  // With 100,000 entries these are the sorted times at positions 50,000 and 99,000; with the
  // minimum of 100 entries, the 99th percentile is the slowest one.
  return {perEntry[perEntry.size() / 2], perEntry[perEntry.size() * 99 / 100], double(items.size()) / pass, valid};
}
} // namespace

// An optional argument sets the number of entries (for instruction counts
// under callgrind, a few thousand are enough).
int main(int argc, char** argv)
{
  // atoi answers 0 for text that is not a number, and the lower bound raises that to 100, which
  // keeps the list from being empty.
  const int count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
  const std::vector<Item> items = typicalEntries(count);

  TheoryLineEntry entry;
  prim::String message;
  const Figures ours = measure(items, 8, [&](const Item& item) {
    // Cleared before each parse, so a message from an earlier typo does not carry over. The
    // clearing is part of the measured time.
    message = prim::String();
    return parse(item, entry, message);
  });
  const Peer peer;
  // Two repeats rather than eight; measure divides by the repeats, so the times per entry stay
  // comparable.
  const Figures regex = measure(items, 2, [&](const Item& item) { return peer.match(item); });

  std::printf("Theory-line parsers over %zu typical entries (%ld valid):\n", items.size(), ours.valid);
  std::printf("  median %.0f ns per entry, 99th percentile %.0f ns, %.2f million entries per second\n",
              ours.median * 1e9, ours.p99 * 1e9, ours.perSecond / 1e6);
  std::printf("Peer std::regex_match, recognising the same kinds (%ld match):\n", regex.valid);
  std::printf("  median %.0f ns per entry, 99th percentile %.0f ns, %.2f million entries per second\n",
              regex.median * 1e9, regex.p99 * 1e9, regex.perSecond / 1e6);
  // The throughput ratio is turned round, peer over parsers, so that below 1 means the same for
  // both: 4 million entries per second against the peer's 1 million gives 0.25.
  std::printf("Ratio parsers / peer: median %.2f, throughput %.2f (below 1: the parsers are faster)\n",
              ours.median / regex.median, regex.perSecond / ours.perSecond);
  return 0;
}
