/*
 * Proves progression templates on the scores made from them. checkTemplateEntry reads an entry
 * into a model, tests ranges and reachable keys, has the written-key score made and read by
 * checker and analysis, then sorts the findings and grades each numeral read against the one
 * written. Numerals that differ come back apart from the errors, in the type that
 * parseRomanExceptions also fills. compareReadings holds two readings against each other. Chords
 * count from 0 in the data and from 1 in messages.
 */
#include "generators/TemplateChecks.h"

#include "analysis/AnalysisDispatch.h"
#include "assessment/AnswerChecks.h"
#include "checker/AnalysisContext.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "import/MusicBuilder.h"
#include "rubric/PointDistribution.h"
#include "score/Music.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"
#include "tonal/KeyCode.h"

// A chord that is not secondary gets 0 as its second degree. The key is in each tuple, so one
// progression in two keys can give different lists.
std::vector<std::tuple<int, int, int, int, int>> ProgressionReading::degrees() const
{
  std::vector<std::tuple<int, int, int, int, int>> out;
  for (const menc::TheoryLineEntry& e : numerals)
    out.emplace_back(int(e.getScaleDegree()), e.isSecondary() ? int(e.getScaleDegree2()) : 0,
                     e.getChordType().getKind(), e.getChordType().getInversion(), int(e.getKey()));
  return out;
}

ProgressionReading readProgression(const menc::Score& score)
{
  ProgressionReading reading;
  {
    menc::Music music;
    // A score that cannot be built gives an empty reading, which checkTemplateEntry notices when
    // the numerals fall short of the chords.
    if (!menc::buildFromScore(music, score))
      return reading;
    // The checker as an assessment sees it, which grades some findings more
    // severely than a plain check.
    norv::AnalysisContext context{norv::AnalysisSettings()};
    context.run(music, 1);
    for (int i = 0; i < context.getNumEntries(); ++i)
      for (const menc::TheoryAnnotation& a : context.getEntry(i)->getAnnotations())
        reading.findings.insert({int(a.code), int(a.level), i});
  }
  // The analysis gets a music of its own, built afresh, so nothing the checker did to the first
  // can affect it.
  menc::Music music;
  if (!menc::buildFromScore(music, score))
    return reading;
  const modern::House house;
  norv::analyzeMusic(music, 1, house, norv::AnalysisSettings(), 0);
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(music.getTop(), tokens);
  // Tokens without notes are skipped, because the numerals are matched to chords by position.
  for (prim::count i = 0; i < tokens.n(); ++i)
    if (tokens[i]->noteNodes.n() > 0)
      reading.numerals.push_back(tokens[i]->automaticAnalysis);
  return reading;
}

std::unique_ptr<menc::Score> generateWrittenKeyScore(const FourPartGen& model)
{
  // Works on a copy whose only key becomes the written one and whose only interval runs from a
  // note to itself, a unison, so the model's own lists stay as they are.
  FourPartGen written = model;
  written.keys.clearQuick();
  written.intervals.clearQuick();
  written.keys.add(model.key);
  written.intervals.add(menc::Interval::between(model.voices[0].isEmpty() ? menc::Note() : model.voices[0][0],
                                                model.voices[0].isEmpty() ? menc::Note() : model.voices[0][0]));
  return generateScore(written, 0);
}

// The reason is left out, so that a mismatch from checkTemplateEntry, which has none, can equal a
// listed exception.
bool RomanException::operator==(const RomanException& other) const
{
  return group == other.group && entry == other.entry && chord == other.chord && intended == other.intended &&
         reading == other.reading;
}

bool parseRomanExceptions(const juce::String& text, std::vector<RomanException>& out, int& badLine)
{
  juce::StringArray lines;
  lines.addLines(text);
  for (int i = 0; i < lines.size(); ++i)
  {
    const juce::String line = lines[i].trim();
    if (line.isEmpty() || line.startsWith("#"))
      continue;
    juce::StringArray fields;
    // Every bar character splits and quotes protect nothing, so a reason containing a bar makes
    // seven fields and the line is refused.
    fields.addTokens(line, "|", "");
    fields.trim();
    RomanException e;
    const auto isNumber = [](const juce::String& s) { return s.isNotEmpty() && s.length() < 6 && s.containsOnly("0123456789"); };
    if (fields.size() != 6 || fields[0].isEmpty() || !isNumber(fields[1]) || !isNumber(fields[2]) ||
        fields[3].isEmpty() || fields[4].isEmpty() || fields[5].isEmpty())
    {
      // Lines count from 1, skipped ones included. Exceptions read before the bad line stay in the
      // output.
      badLine = i + 1;
      return false;
    }
    e.group = fields[0];
    e.entry = fields[1].getIntValue();
    e.chord = fields[2].getIntValue();
    e.intended = fields[3];
    e.reading = fields[4];
    e.reason = fields[5];
    out.push_back(e);
  }
  return true;
}

bool allowsRomanExceptions(const juce::String& category)
{
  // The trailing slash of an archive key is dropped, so "Romans/" and "Romans" both give false;
  // names outside these four give true.
  const juce::String name = category.trimCharactersAtEnd("/");
  return name != "Basic Progressions" && name != "Cadential Motions" && name != "Romans" && name != "Sketch Scores";
}

bool isRefusedFinding(int code, int level)
{
  return level >= 4 || code == 970 || code == 971;
}

// This text is also stored as a mismatch's reading, so changing its format would stop listed
// exceptions from matching.
juce::String numeralText(const menc::TheoryLineEntry& entry)
{
  return TheoryLineEntryToString(entry, false).juceString();
}

namespace
{
bool withinRange(const FourPartGen& model)
{
  // The default ranges are set on a copy, so the caller's model keeps its own. Both ends of a
  // range are allowed, and an empty lowest or highest note passes.
  FourPartGen ranged = model;
  ranged.setDefaultVoiceRanges();
  for (int v = 0; v < 4; ++v)
  {
    const menc::Note low = FourPartGen::getLowestNote(model.voices[v]);
    const menc::Note high = FourPartGen::getHighestNote(model.voices[v]);
    const juce::Array<menc::Note>& range = ranged.ranges[v];
    if (range.size() < 2)
      return false;
    if (!low.isEmpty() && low < range[0])
      return false;
    if (!high.isEmpty() && range[1] < high)
      return false;
  }
  return true;
}
} // namespace

TemplateEntryCheck checkTemplateEntry(const juce::var& entry)
{
  TemplateEntryCheck result;
  FourPartGen model;
  if (!model.readTemplate(entry))
  {
    result.errors.add("the entry does not read");
    return result;
  }
  result.chords = model.voices[0].size();
  result.inRange = withinRange(model);
  if (!result.inRange)
    result.errors.add("a voice leaves its default range");
  const juce::Array<short> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  FourPartGen moved = model;
  if (moved.getTranspositionLimits(all))
    for (short k : moved.keys)
      result.reachesOtherKey = result.reachesOtherKey || k != model.key;

  const std::unique_ptr<menc::Score> score = generateWrittenKeyScore(model);
  const ProgressionReading reading = readProgression(*score);
  for (const auto& [code, level, sonority] : reading.findings)
  {
    // The refusal test comes first: code 970 at level 3 is an error, not a warning.
    if (isRefusedFinding(code, level))
      result.errors.add(juce::String(code) + " level " + juce::String(level) + " at chord " +
                        juce::String(sonority + 1));
    else if (level == 3)
      ++result.warnings;
    else
      ++result.remarks;
  }

  juce::StringArray romans;
  romans.addTokens(entry["romans"].toString(), " ", "");
  romans.removeEmptyStrings();
  // The loop below indexes both lists by chord, so a wrong count ends the check before any numeral
  // is compared.
  if (romans.size() != result.chords || int(reading.numerals.size()) != result.chords)
  {
    result.errors.add("romans: " + juce::String(romans.size()) + " numerals, " + juce::String(result.chords) +
                      " chords, " + juce::String(int(reading.numerals.size())) + " read");
    return result;
  }
  for (int i = 0; i < result.chords; ++i)
  {
    menc::TheoryLineEntry authority;
    prim::String message;
    // The first chord opens the key's region, as a teacher's answer names
    // the key there.
    const juce::String numeral =
        i == 0 && !romans[i].containsChar(':') ? (menc::KeyCode::isMinorKey(model.key) ? "c:" : "C:") + romans[i]
                                               : romans[i];
    if (!menc::SymbolParsers::parseRomanNumeral(authority, prim::String(numeral), menc::OverrideLayerOptions,
                                                model.key, message))
    {
      result.errors.add("romans: " + romans[i] + " does not parse: " + message.juceString());
      continue;
    }
    menc::TheoryLineEntry gradee = reading.numerals[size_t(i)];
    // The analysis's own annotations are removed from the copy, so that those counted afterwards
    // come from the grading alone.
    gradee.clearAnnotations();
    PointDistribution points;
    points.setDefaultPointsAndErrors(0x111);
    checkRomanNumeralAnswer(gradee, authority, points, false);
    if (gradee.getNumAnnotations() > 0)
    {
      // Group and entry index keep their defaults, as only the entry's content is known here; they
      // must be set before a comparison with the exceptions list. The intended numeral stays as
      // written, without the key prefix added above.
      RomanException m;
      m.chord = i;
      m.intended = romans[i];
      m.reading = numeralText(reading.numerals[size_t(i)]);

      result.mismatches.push_back(m);
    }
  }
  return result;
}

juce::String compareReadings(const ProgressionReading& home, const ProgressionReading& moved)
{
  if (home.findings != moved.findings)
  {
    // Counts are compared, so a finding made once at home and twice when moved is reported too.
    // After this loop only findings absent from the moved reading can still differ.
    for (const auto& f : moved.findings)
      if (home.findings.count(f) != moved.findings.count(f))
        return "finding " + juce::String(std::get<0>(f)) + " level " + juce::String(std::get<1>(f)) + " at chord " +
               juce::String(std::get<2>(f) + 1) + " only when transposed";
    for (const auto& f : home.findings)
      if (home.findings.count(f) != moved.findings.count(f))
        return "finding " + juce::String(std::get<0>(f)) + " level " + juce::String(std::get<1>(f)) + " at chord " +
               juce::String(std::get<2>(f) + 1) + " only in the written key";
  }
  if (home.numerals.size() != moved.numerals.size())
    return "analysis: " + juce::String(int(home.numerals.size())) + " chords read, " +
           juce::String(int(moved.numerals.size())) + " when transposed";
  for (size_t i = 0; i < home.numerals.size(); ++i)
  {
    const menc::TheoryLineEntry& a = home.numerals[i];
    const menc::TheoryLineEntry& b = moved.numerals[i];
    // The key is not compared, as transposition changes it. Second degrees are compared only once
    // both chords are known to be secondary.
    if (a.getScaleDegree() != b.getScaleDegree() || a.isSecondary() != b.isSecondary() ||
        (a.isSecondary() && a.getScaleDegree2() != b.getScaleDegree2()) ||
        a.getChordType().getKind() != b.getChordType().getKind() ||
        a.getChordType().getInversion() != b.getChordType().getInversion())
      return "analysis at chord " + juce::String(int(i) + 1) + ": " + numeralText(a) + " in the written key, " +
             numeralText(b) + " transposed";
  }
  return {};
}
