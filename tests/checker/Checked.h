#pragma once
// A score written as text (tests/support/ScoreText.h) after a full harmonic
// run with its part-writing checks, and its findings as short text.
#include "checker/AnalysisContext.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace snvtest
{
struct Checked
{
  std::unique_ptr<menc::Music> music;
  norv::AnalysisContext context;

  explicit Checked(const char* text, int assessmentType = 1, const norv::AnalysisSettings& settings = {})
      : music(scoreFromText(text)), context(settings)
  {
    context.run(*music, assessmentType);
  }

  const norv::Sonority& sonority(int index) const
  {
    const norv::Sonority* s = context.getSonority(index);
    if (s == nullptr)
      std::abort();
    return *s;
  }

  const menc::TheoryLineEntry& entry(int index) const
  {
    const menc::TheoryLineEntry* e = context.getEntry(index);
    if (e == nullptr)
      std::abort();
    return *e;
  }

  // The findings of one sonority in the entry's order: "514(4;0,1) 513(4;0,3)".
  juce::String findings(int index) const
  {
    juce::StringArray parts;
    for (const menc::TheoryAnnotation& a : entry(index).getAnnotations())
      parts.add(juce::String(a.code) + "(" + juce::String(a.level) + ";" + juce::String(a.data1) + "," +
                juce::String(a.data2) + ")");
    return parts.joinIntoString(" ");
  }

  // The codes of every sonority's findings, sonorities joined by " | ".
  juce::String codes() const
  {
    juce::StringArray lines;
    for (int i = 0; i < context.getNumEntries(); ++i)
    {
      juce::StringArray parts;
      for (const menc::TheoryAnnotation& a : entry(i).getAnnotations())
        parts.add(juce::String(a.code));
      lines.add(parts.joinIntoString(" "));
    }
    return lines.joinIntoString(" | ");
  }

  // The explanation of the first finding of the sonority with the code.
  juce::String explanation(int index, int code) const
  {
    for (const menc::TheoryAnnotation& a : entry(index).getAnnotations())
      if (a.code == code)
        return a.explanation.juceString();
    return "(no finding " + juce::String(code) + ")";
  }
};

// One sonority's findings after a run, as Checked::findings writes them.
struct FindingCase
{
  const char* score;
  int sonority;
  const char* findings; // code(level;data1,data2), in the entry's order
};

template <size_t N>
void expectFindings(const FindingCase (&cases)[N], int assessmentType = 1,
                    const norv::AnalysisSettings& settings = {})
{
  for (const FindingCase& c : cases)
  {
    Checked k(c.score, assessmentType, settings);
    EXPECT_EQ(k.findings(c.sonority), c.findings) << c.score;
  }
}
} // namespace snvtest
