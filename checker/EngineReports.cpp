// The engine's console reports after a run: findings, statistics, gaps, the
// Roman-numeral or function line, figured bass and the tonal-centre table.
// Their formats stay fixed so that outputs of two runs can be compared.
#include "checker/AnalysisContext.h"
#include "tonal/DegreeText.h"
#include "tonal/Note.h"
#include "tonal/TextStyle.h"

#include <cstdint>

namespace norv
{
namespace
{
// Pads on the left, so text ends up right-aligned: "7" at width 3 with "_" becomes "__7". Text
// longer than the width is appended whole and pushes the later columns along.
void appendPadded(prim::String& line, const prim::String& text, int width, const char* pad)
{
  for (prim::count i = text.length(); i < width; ++i)
    line << pad;
  line << text;
}
} // namespace

prim::String tonalCenterName(const TonalCenter& center)
{
  // Modes 2 and 6 are shown by a lower-case name, and mode 0 by a question mark after it.
  prim::String name = menc::Note::spellingToString(center.tonic, menc::SymbolsStyle);
  if (center.mode == 2 || center.mode == 6)
    name = name.ToLower();
  if (center.mode == 0)
    name << "?";
  return name;
}

void AnalysisContext::printPadded(const prim::String& text, int width, const char* pad)
{
  prim::String line;
  appendPadded(line, text, width, pad);
  prim::console << line;
}

void AnalysisContext::printAnnotations(bool explanations) const
{
  prim::String out("Annotations:");
  bool printed = false;
  for (int i = 0; i < entries.size(); ++i)
  {
    // Reset for every entry, so that the sonority heading comes once before its annotations;
    // printed spans all entries and decides whether "None" is written.
    bool first = true;
    for (const menc::TheoryAnnotation& annotation : entries[i]->getAnnotations())
    {
      if (annotation.ignored)
        break;
      if (first)
        out << "\n  Sonority " << (i + 1) << ": ";
      else
        out << ", ";
      first = false;
      printed = true;
      out << " ";
      if (explanations)
        out << annotation.explanation << "\n";
      else
        out << annotation.getName(false);
    }
  }
  if (!printed)
    out << " None.\n";
  prim::console << out;
}

void AnalysisContext::printStatistics(int scores, int sonorityCount, int loadingMs, int analysisMs, int graphMs)
{
  prim::String out("Statistics:\n");
  out << "  Processed " << scores << (scores == 1 ? " score" : " scores") << " / " << sonorityCount
      << " sonorities.\n";
  out << "  Total loading time: " << loadingMs << " msec.\n";
  if (graphMs > 0)
    out << "  Total graph time: " << graphMs << " msec.\n";
  out << "  Total analysis time: " << analysisMs << " msec.\n";
  out << "  Analysis rate (sonorities per sec.): ";
  // Zero sonorities are handled first because the count is a divisor below. For example, 500
  // sonorities in 250 msec take 0.5 msec each, which gives 2000 Hz.
  if (sonorityCount == 0)
    out << " 0 Hz\n";
  else if (analysisMs > 0)
    out << std::int64_t(1000.0 / (double(analysisMs) / double(sonorityCount))) << " Hz\n";
  prim::console << out;
}

void AnalysisContext::printGaps()
{
  // Refills gaps, a flat list in which each two numbers are the first and last index of one gap,
  // both inclusive.
  findGaps();
  prim::String out("Gaps:");
  const int pairs = gaps.size() / 2;
  bool matter = false;
  for (int g = 0; g + 1 < pairs && !matter; ++g)
    for (int i = gaps[2 * g]; i <= gaps[2 * g + 1] && !matter; ++i)
      matter = sonorities[i] != nullptr && sonorities[i]->hasChord();
  if (!matter)
  {
    prim::console << out << " None.\n";
    return;
  }
  int positions = 0, longest = 0;
  // The pairs 3, 5 and 9, 9 print as "3-5, 9-9 (total 2, positions 4, longest 3)". These are
  // zero-based indices, unlike the sonority numbers in the other reports, which start at 1.
  for (int g = 0; g < pairs; ++g)
  {
    const int first = gaps[2 * g], last = gaps[2 * g + 1];
    out << (g > 0 ? "," : "") << " " << first << "-" << last;
    positions += last - first + 1;
    longest = juce::jmax(longest, last - first + 1);
  }
  out << " (total " << pairs << ", positions " << positions << ", longest " << longest << ")\n";
  prim::console << out;
}

void AnalysisContext::printRomanNumerals(bool numerals) const
{
  prim::String out;
  for (int i = 0; i < entries.size(); ++i)
  {
    const menc::TheoryLineEntry& e = *entries[i];
    if (i > 0)
      out << " ";
    // Every entry yields exactly one token, so positions in the line match the sonorities: a dot
    // without a chord type, a question mark when the key or both degrees are unset.
    if (!e.hasChordType())
      out << ".";
    else if (e.getKeyTonic() == -1 || (e.getScaleDegree() == 0 && e.getScaleDegree2() == 0))
      out << "?";
    else if (numerals)
      out << e.getRomanNumeralText();
    else
      out << menc::harmonicFunctionText(e.getChordFunction(), 1);
  }
  prim::console << out << "\n";
}

void AnalysisContext::printFiguredBass() const
{
  prim::String out;
  for (int i = 0; i < entries.size(); ++i)
  {
    const menc::TheoryLineEntry& e = *entries[i];
    // Redundancy 2 is the mark for a repeated chord, whose figures are left out.
    if (e.getFiguredBass().isEmpty() || e.getRedundant() == 2)
      continue;
    prim::String figures = e.getFiguredBass();
    // Stacked figures are joined by commas to keep one line per sonority: 6 over 4 becomes "6,4".
    figures.Replace("\n", ",");
    out << (i + 1) << "\t" << figures << "\n";
  }
  prim::console << out;
}

void AnalysisContext::printTonalCenters(int columns) const
{
  // At least one column is needed, since the block loop below advances by this number and would
  // not end with zero.
  columns = juce::jmax(1, columns);
  prim::String out("Tonal centers:\n");
  for (int k = 0; k < tonalCenters.size(); ++k)
  {
    const TonalCenter* center = tonalCenters[k];
    out << "  " << (k + 1) << ": " << tonalCenterName(*center) << " " << center->confirmations
        << (center->confirmations == 1 ? " confirmation" : " confirmations") << " at ";
    bool first = true;
    // Walks the shared confirmation list from its end and picks out this centre's own by pointer.
    for (int c = confirmations.size(); --c >= 0;)
      if (confirmations[c]->center == center)
      {
        out << (first ? "" : ", ") << (confirmations[c]->later->index + 1);
        first = false;
      }
    out << "\n";
  }

  out << "Tonal theory:\n";
  const int count = sonorities.size();
  for (int start = 0; start < count; start += columns)
  {
    const int end = juce::jmin(count, start + columns);
    if (start > 0)
      out << "\n";
    out << "     ";
    // Only the last two digits are shown to fit the three-character cell, so sonority 101 appears
    // as "__1".
    for (int i = start; i < end; ++i)
      appendPadded(out, prim::String((i + 1) % 100), 3, "_");
    out << "\n";
    for (const TonalCenter* center : tonalCenters)
    {
      // The label width of 5 equals the blank indent of the header and bottom rows; change them
      // together or the columns shift.
      appendPadded(out, tonalCenterName(*center) + ":", 5, " ");
      for (int i = start; i < end; ++i)
      {
        // A centre may have fewer readings than there are sonorities; the cells beyond them stay
        // dots.
        const TonalCenter::Reading* reading = i < center->readings.size() ? &center->readings.getReference(i) : nullptr;
        prim::String cell(".");
        // A degree in the key wins over a tonicized one, which shows only as a slash.
        if (reading != nullptr && reading->degree != 0)
          cell = menc::scaleDegreeName(reading->degree, 1);
        else if (reading != nullptr && reading->tonicizedDegree != 0)
          cell = "/";
        appendPadded(out, cell, 3, " ");
      }
      out << "\n";
    }
    out << "     ";
    for (int i = start; i < end; ++i)
    {
      // The bottom row gives the key region chosen for each sonority, raised by one to match the
      // numbering of the centres above. P marks a pivot, a dot no chord type, and a question mark
      // a chord without a region.
      const menc::TheoryLineEntry* e = entries[i];
      prim::String cell("?");
      if (e == nullptr || !e->hasChordType())
        cell = ".";
      else if (e->isPivot())
        cell = "P";
      else if (e->getKeyRegion1() >= 0)
        cell = prim::String(e->getKeyRegion1() + 1);
      appendPadded(out, cell, 3, " ");
    }
    out << "\n";
  }
  prim::console << out;
}
} // namespace norv
