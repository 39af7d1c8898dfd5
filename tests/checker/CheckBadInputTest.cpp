// The checks, explanations and markings on input they were not made for:
// voices out of range, sonorities with different voice counts, chordal
// scores, the last sonority, scores of rests. Nothing may read outside a
// list (the sanitizer build runs these too) and nothing may crash.
#include "checker/ErrorCodes.h"
#include "checker/Markup.h"
#include "graph/AnalysisToken.h"
#include "tests/checker/Checked.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using snvtest::Checked;

const int everyCode[] = {357, 358, 359, 360, 513, 514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524,
                         525, 526, 527, 969, 970, 971, 972, 973, 974, 975, 976, 977, 978, 979, 1325, 1340};

TEST(CheckBadInput, ExplanationsAndMarkingsOfVoicesOutOfRange)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  auto* token = new graph::AnalysisToken;
  k.sonority(1).island->connect(token, graph::TokenLink, graph::Forward);
  const norv::MarkupVisibility visibility;
  for (int code : everyCode)
    for (int voice : {-1, 4, 1000})
      for (int sonority : {0, 1})
      {
        menc::TheoryAnnotation a;
        a.set(prim::uint16(code), 4, voice, voice == -1 ? 0 : -1);
        a.label = norv::errorCodeName(code, false);
        EXPECT_TRUE(norv::errorCodeExplanation(k.context, a, k.sonority(sonority)).isNotEmpty());
        menc::TheoryLineEntry entry;
        entry.addAnnotation(a);
        norv::buildMarkupTokens(nullptr, &visibility, entry, &k.sonority(sonority), *token);
        graph::MarkupTokenContainer* container = nullptr;
        ASSERT_TRUE(graph::findMarkupTokenContainer(token, container, graph::TokenLink, graph::Forward));
        EXPECT_FALSE(container->markupTokens[0]->notes.contains(nullptr));
        delete container;
      }
  // A voice the sonority lacks is named from the score's voice numbers.
  EXPECT_EQ(k.context.getVoiceName(k.sonority(0), 4), "4");
  EXPECT_EQ(k.context.getVoiceName(k.sonority(0), -1), "-1");
}

TEST(CheckBadInput, SonorityHelpersOutOfRange)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  const norv::Sonority& s = k.sonority(1);
  EXPECT_FALSE(s.isToneDoubled(-1));
  EXPECT_FALSE(s.isToneDoubled(4));
  EXPECT_TRUE(s.intervalToNeighbour(-1, true).isUnset());
  EXPECT_TRUE(s.intervalToNeighbour(0, true).isUnset()) << "the last sonority";
  EXPECT_EQ(s.intervalToNeighbour(0, false).getValue(), menc::Interval(-0x72).getValue());
  EXPECT_EQ(s.findVoiceWithToneCode(0x99), -1);
  EXPECT_EQ(s.getVoiceOf(nullptr), -1);
  EXPECT_EQ(s.getVoiceOf(k.sonority(0).getNoteInfo(0)), -1);
  juce::Array<menc::Interval> intervals;
  s.getMelodicIntervals(s, intervals);
  EXPECT_EQ(intervals.size(), 4);
}

TEST(CheckBadInput, UnevenVoiceCountsGetNoVoiceLeadingFindings)
{
  // A voice that occurs twice in an instant gives that sonority five notes.
  for (const char* score : {"4/4 | C3 G3 E4 C5 | D3 A3 F4@3 D5 | E3 B3 G4 E5",
                            "4/4 | C3 G3 E4@3 C5 | D3 A3 F4 D5 | E3 B3 G4 E5"})
  {
    Checked k(score);
    ASSERT_NE(k.sonority(0).getVoiceCount(), k.sonority(1).getVoiceCount());
    for (int i = 0; i < 2; ++i)
    {
      if (k.sonority(i).getVoiceCount() == k.sonority(i + 1).getVoiceCount())
        continue;
      for (const menc::TheoryAnnotation& a : k.entry(i).getAnnotations())
        EXPECT_NE(a.getGroup(), 0x200) << score << " finding " << a.code;
    }

    // The single checks called straight on the uneven pair.
    const norv::Sonority& p = k.sonority(0);
    const norv::Sonority& s = k.sonority(1);
    juce::Array<menc::Interval> intervals;
    p.getMelodicIntervals(s, intervals);
    k.context.checkParallelMotion(p, s, intervals);
    k.context.checkParallelMotion(s, p, intervals);
    k.context.checkAugmentedMelodicInterval(p, intervals);
    k.context.checkVoiceOverlap(s, p);
    k.context.checkVoiceOverlap(p, s);
    k.context.checkAugmentedSixth(s, p);
    k.context.checkAugmentedSixth(p, s);
  }
}

TEST(CheckBadInput, MissingEntriesRecordNothing)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  k.context.entries.removeLast();
  k.context.addError(k.sonority(1), norv::VoiceCrossing, 4, 0, 1);
  k.context.entries.clear();
  k.context.checkPartWriting();
  EXPECT_EQ(k.context.getNumEntries(), 0);
}

// Short random scores, voiced and chordal, with rests, held notes, repeated
// voice numbers and fermatas: every check and every explanation runs over
// them without reading outside a list.
TEST(CheckBadInput, RandomScores)
{
  std::mt19937 random(14);
  const char* pitches[] = {"C3", "G3", "E4", "C5", "D3", "A3", "F4", "D5", "B2", "G#4", "Bb3", "F#4",
                           "Db4", "Ab2", "C#5", "E3", "R"};
  for (int round = 0; round < 150; ++round)
  {
    const int voices = 1 + int(random() % 5);
    juce::String text(round % 3 == 0 ? "3/4 chordal" : round % 3 == 1 ? "4/4" : "6/8 grand");
    const int instants = 1 + int(random() % 6);
    for (int i = 0; i < instants; ++i)
    {
      text << " |";
      for (int v = 0; v < voices; ++v)
      {
        const int pick = int(random() % (std::size(pitches) + 1));
        if (pick == int(std::size(pitches)) && i > 0)
        {
          text << " -";
          continue;
        }
        text << " " << pitches[pick % std::size(pitches)];
        if (random() % 4 == 0)
          text << ":1/8";
        if (random() % 9 == 0)
          text << "^";
        if (random() % 11 == 0)
          text << "@" << int(1 + random() % voices);
      }
    }
    juce::String error;
    auto music = snvtest::scoreFromText(text, error);
    if (music == nullptr)
      continue;
    norv::AnalysisContext context{norv::AnalysisSettings()};
    context.run(*music, int(round % 2));
    ASSERT_EQ(context.getNumEntries(), context.getNumSonorities());
    for (int i = 0; i < context.getNumEntries() && !context.voicedTexture; ++i)
    {
      for (const menc::TheoryAnnotation& a : context.getEntry(i)->getAnnotations())
        EXPECT_TRUE(a.getGroup() != 0x200 || a.code == norv::NeapolitanMotion ||
                    a.code == norv::AugmentedSixthMotion)
            << text << " finding " << a.code;
    }
    // The single checks on every neighbouring pair, whatever the texture.
    for (int i = 0; i + 1 < context.getNumSonorities(); ++i)
    {
      const norv::Sonority& s = *context.getSonority(i);
      const norv::Sonority& next = *context.getSonority(i + 1);
      juce::Array<menc::Interval> intervals;
      s.getMelodicIntervals(next, intervals);
      context.checkParallelMotion(s, next, intervals);
      context.checkVoiceOverlap(next, s);
      context.checkAugmentedSixth(s, next);
    }
  }
}
} // namespace
