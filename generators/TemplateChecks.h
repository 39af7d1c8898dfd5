#pragma once
// The built-in progression templates proved on their music: every entry's
// score in its written key must pass the part-writing checker and read, chord
// by chord, as the numerals the entry names; and a progression drawn into
// another key must read exactly as its written-key score does.
#include "generators/FourPartScore.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

// What the checker finds in a progression (per finding its code, level and
// sonority) and what the Roman-numeral analysis reads, one entry per chord.
struct ProgressionReading
{
  std::multiset<std::tuple<int, int, int>> findings;
  std::vector<menc::TheoryLineEntry> numerals;

  // The analysis degree for degree: scale degree, secondary degree, kind
  // and inversion of every chord, and the key each is read in.
  std::vector<std::tuple<int, int, int, int, int>> degrees() const;
};

ProgressionReading readProgression(const menc::Score& score);

// The template's score in its written key and octave, also for a template
// whose voices leave the default ranges (which therefore has no unison
// transposition of its own).
std::unique_ptr<menc::Score> generateWrittenKeyScore(const FourPartGen& model);

// A chord the analysis reads otherwise than the entry's numeral says, and
// that the exceptions list allows: group, entry index, chord index (from
// 0), the intended numeral and the reading, and why.
struct RomanException
{
  juce::String group;
  int entry = -1;
  int chord = -1;
  juce::String intended, reading, reason;
  bool operator==(const RomanException& other) const;
};

// Reads the exceptions list: one exception a line, its six fields
// separated by " | "; blank lines and lines starting with "#" are skipped.
// False, with the number of the first line that does not parse, on a bad
// line.
bool parseRomanExceptions(const juce::String& text, std::vector<RomanException>& out, int& badLine);

// The folders whose numerals must read as written without exception.
bool allowsRomanExceptions(const juce::String& category);
constexpr int maxRomanExceptions = 50;

// One entry of the archive checked in its written key.
struct TemplateEntryCheck
{
  juce::StringArray errors;               // each a finding or fault in words
  std::vector<RomanException> mismatches; // chords read otherwise (reason empty)
  int chords = 0;
  int remarks = 0, warnings = 0; // findings below the error level
  bool inRange = false;          // every voice in its default range
  bool reachesOtherKey = false;  // with all fifteen signatures
};

// The findings that refuse an entry: any at the error level, and a missing
// root or third at any level.
bool isRefusedFinding(int code, int level);

TemplateEntryCheck checkTemplateEntry(const juce::var& entry);

// The readings of a written-key reading and a transposed one differ: a line
// in words naming the first difference, or empty when they agree.
juce::String compareReadings(const ProgressionReading& home, const ProgressionReading& moved);

// The text a numeral reading is shown as, for messages.
juce::String numeralText(const menc::TheoryLineEntry& entry);
