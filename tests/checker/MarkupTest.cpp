// Markings built from an entry's findings: which note nodes each names, in
// which order, and which markings are shown.
#include "checker/ErrorCodes.h"
#include "checker/Markup.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"
#include "tests/checker/Checked.h"

#include <gtest/gtest.h>

namespace
{
using snvtest::Checked;

// An analysis token hung from the sonority's island, so the graph frees it
// with whatever is linked to it.
graph::AnalysisToken& tokenFor(const norv::Sonority& s)
{
  auto* token = new graph::AnalysisToken;
  s.island->connect(token, graph::TokenLink, graph::Forward);
  return *token;
}

// The search from the token along its forward token links fills the out pointer. It starts null,
// so a null result means that no container hangs from this token, which is how the tests see that
// one was deleted or moved away.
graph::MarkupTokenContainer* containerOf(graph::AnalysisToken& token)
{
  graph::MarkupTokenContainer* container = nullptr;
  graph::findMarkupTokenContainer(&token, container, graph::TokenLink, graph::Forward);
  return container;
}

// Both indices count from 0, and voice 0 is the first note written in a chord. The note info is
// dereferenced unchecked, so ask only for a voice that has a note in that sonority.
graph::NoteNode* node(const Checked& k, int sonority, int voice)
{
  return k.sonority(sonority).getNoteInfo(voice)->node;
}

// What the two data values mean depends on the code: findings on a voice pair carry both voices,
// while a melodic one such as AugmentedInterval carries its voice in the first.
menc::TheoryAnnotation finding(int code, int level, int data1, int data2)
{
  menc::TheoryAnnotation a;
  a.set(prim::uint16(code), prim::uint16(level), data1, data2);
  return a;
}

// Default flags. Later tests switch off single flags from this same default, which shows warnings
// and remarks.
const norv::MarkupVisibility everything;

TEST(Markup, VoicePairFindingNamesBothVoicesHereAndAtTheirNextNotes)
{
  // Voices 0 and 1 move C3-G3 to D3-A3, a fifth to a fifth, and voices 0 and 3 move C3-C5 to
  // D3-D5, an octave to an octave. That gives the two findings expected below.
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  graph::AnalysisToken& token = tokenFor(k.sonority(0));
  // Passing null for the container makes the call create one and link it to the token.
  norv::buildMarkupTokens(nullptr, &everything, k.entry(0), &k.sonority(0), token);

  graph::MarkupTokenContainer* container = containerOf(token);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->parentAnalysisToken, &token);
  ASSERT_EQ(container->markupTokens.size(), 2);
  EXPECT_EQ(container->markupTokens[0]->annotation.code, norv::ParallelOctaves);
  const graph::MarkupToken& fifths = *container->markupTokens[1];
  EXPECT_EQ(fifths.annotation.code, norv::ParallelFifths);
  EXPECT_EQ(fifths.annotation.explanation, k.entry(0).getAnnotation(1).explanation);
  // The order is voice by voice, not chord by chord: C3, D3, then G3, A3.
  const juce::Array<graph::NoteNode*> expected{node(k, 0, 0), node(k, 1, 0), node(k, 0, 1), node(k, 1, 1)};
  EXPECT_EQ(fifths.notes, expected);
  EXPECT_EQ(fifths.mirrorSelectionNodes.size(), 4);
  EXPECT_EQ(fifths.parentContainer, container);
  EXPECT_EQ(fifths.parentAnalysisToken, &token);
  // These are positions in markupTokens, not codes or levels; the displayed index is one of them.
  EXPECT_EQ(container->validIndecies, juce::Array<prim::int32>({0, 1}));
  EXPECT_EQ(container->indexToDisplay, 0);

  // Rebuilding reuses the container; an entry without findings deletes it.
  container->indexToDisplay = 1;
  norv::buildMarkupTokens(container, &everything, k.entry(0), &k.sonority(0), token);
  EXPECT_EQ(containerOf(token), container);
  EXPECT_EQ(container->markupTokens.size(), 2);
  EXPECT_EQ(container->indexToDisplay, 1);
  // The container pointer dangles after this call, so only a fresh search from the token may be
  // used to check the result.
  norv::buildMarkupTokens(container, &everything, menc::TheoryLineEntry(), &k.sonority(0), token);
  EXPECT_EQ(containerOf(token), nullptr);
}

TEST(Markup, NotesByKindOfFinding)
{
  // Three chords give the middle one both a previous and a next sonority, which the overlap and
  // the melodic finding need.
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5 | E3 B3 G#4 E5");
  const norv::Sonority& s1 = k.sonority(1);
  graph::AnalysisToken& token = tokenFor(s1);
  // MissingThird names no notes of its own, yet its marking is expected to mirror four nodes, as
  // many as are put on the token here.
  for (int v = 0; v < 4; ++v)
    token.noteNodes.Add() = node(k, 1, v);

  menc::TheoryLineEntry entry;
  entry.addAnnotation(finding(norv::AugmentedInterval, 4, 2, 0));
  entry.addAnnotation(finding(norv::VoiceOverlap, 4, 1, 2));
  entry.addAnnotation(finding(norv::VoiceCrossing, 4, 2, 3));
  entry.addAnnotation(finding(norv::MissingThird, 2, 0, 0));
  entry.addAnnotation(finding(norv::AugmentedSixthMotion, 4, -1, 0));
  // Voices 0 and 1 both exist and have next notes, so only the ignored flag can keep this finding
  // from getting a marking.
  menc::TheoryAnnotation ignored = finding(norv::ParallelFifths, 4, 0, 1);
  ignored.ignored = true;
  entry.addAnnotation(ignored);
  norv::buildMarkupTokens(nullptr, &everything, entry, &s1, token);

  graph::MarkupTokenContainer* container = containerOf(token);
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->markupTokens.size(), 5) << "the ignored finding gets no marking";
  // Looks a marking up by code, which works because each code occurs once among the markings. A
  // missing code aborts the whole test program, as there is no marking to return a reference to.
  auto marking = [&](int code) -> const graph::MarkupToken& {
    for (const graph::MarkupToken* m : container->markupTokens)
      if (m->annotation.code == code)
        return *m;
    std::abort();
  };

  const graph::MarkupToken& melodic = marking(norv::AugmentedInterval);
  // Voice 2 here and at its next note, F4 then G#4.
  EXPECT_EQ(melodic.notes, juce::Array<graph::NoteNode*>({node(k, 1, 2), node(k, 2, 2)}));
  EXPECT_EQ(melodic.intervalString, menc::intervalToText(menc::Interval(0x82), menc::SymbolsStyle).juceString());

  // Overlap: voice A at voice B's previous note and here, then voice B.
  const graph::MarkupToken& overlap = marking(norv::VoiceOverlap);
  EXPECT_EQ(overlap.notes, juce::Array<graph::NoteNode*>({node(k, 0, 1), node(k, 1, 1), node(k, 0, 2), node(k, 1, 2)}));
  // Only the two notes that the overlap compares are mirrored: voice 1 here, A3, and voice 2
  // before, E4.
  EXPECT_EQ(overlap.mirrorSelectionNodes, juce::Array<graph::MusicNode*>({node(k, 1, 1), node(k, 0, 2)}));

  // A crossing happens within one chord, so neither neighbour is named.
  EXPECT_EQ(marking(norv::VoiceCrossing).notes, juce::Array<graph::NoteNode*>({node(k, 1, 2), node(k, 1, 3)}));
  EXPECT_TRUE(marking(norv::MissingThird).notes.isEmpty());
  EXPECT_EQ(marking(norv::MissingThird).mirrorSelectionNodes.size(), 4);
  EXPECT_TRUE(marking(norv::AugmentedSixthMotion).notes.isEmpty());
  EXPECT_TRUE(marking(norv::AugmentedSixthMotion).mirrorSelectionNodes.isEmpty());
}

TEST(Markup, MissingNeighboursAndBadVoicesNameNoNotes)
{
  Checked k("4/4 | C3 G3 E4:1/2 C5 | D3 A3 - D5");
  graph::AnalysisToken& first = tokenFor(k.sonority(0));
  menc::TheoryLineEntry entry;
  // The alto is held to the end: no next note.
  entry.addAnnotation(finding(norv::ParallelFifths, 4, 0, 2));
  entry.addAnnotation(finding(norv::VoiceOverlap, 4, 1, 2)); // first sonority: S itself is P
  // Voices run from 0 to 3 here, so -1 and 9, like the 7 below, lie outside on either side. Each
  // such finding still gets a marking, only without notes.
  entry.addAnnotation(finding(norv::VoiceCrossing, 4, -1, 9));
  entry.addAnnotation(finding(norv::AugmentedInterval, 4, 7, 0));
  norv::buildMarkupTokens(nullptr, &everything, entry, &k.sonority(0), first);
  graph::MarkupTokenContainer* container = containerOf(first);
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->markupTokens.size(), 4);
  for (const graph::MarkupToken* m : container->markupTokens)
  {
    if (m->annotation.code == norv::VoiceOverlap)
    {
      // With no earlier sonority, the previous note is the present one, so each voice's node
      // appears twice: G3, G3, E4, E4.
      EXPECT_EQ(m->notes,
                juce::Array<graph::NoteNode*>({node(k, 0, 1), node(k, 0, 1), node(k, 0, 2), node(k, 0, 2)}));
      EXPECT_EQ(m->mirrorSelectionNodes.size(), 2);
    }
    else
      EXPECT_TRUE(m->notes.isEmpty()) << m->annotation.code;
  }

  // Without a marking, container or sonority nothing is added.
  graph::MarkupToken loose;
  EXPECT_FALSE(norv::InitializeMarkupToken(&loose, container, nullptr, entry.getAnnotation(0)));
  EXPECT_FALSE(norv::InitializeMarkupToken(nullptr, container, &k.sonority(0), entry.getAnnotation(0)));
  EXPECT_EQ(container->markupTokens.size(), 4);
  // Without a visibility nothing happens at all.
  norv::buildMarkupTokens(container, nullptr, menc::TheoryLineEntry(), &k.sonority(0), first);
  // The same empty entry with a visibility would have deleted the container, so its survival shows
  // that the null visibility stopped the call first.
  EXPECT_EQ(containerOf(first), container);
}

TEST(Markup, ShownMarkingsFollowTheVisibility)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  graph::AnalysisToken& token = tokenFor(k.sonority(0));
  menc::TheoryLineEntry entry;
  // Index 0 is a warning, level 3, and indices 1 and 2 are remarks, level 2.
  entry.addAnnotation(finding(norv::VoiceSpacing, 3, 1, 2));
  entry.addAnnotation(finding(norv::MissingRoot, 2, 0, 0));
  entry.addAnnotation(finding(norv::MissingSeventh, 2, 0, 0));

  norv::MarkupVisibility noRemarks;
  noRemarks.showRemarks = false;
  norv::buildMarkupTokens(nullptr, &noRemarks, entry, &k.sonority(0), token);
  graph::MarkupTokenContainer* container = containerOf(token);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->validIndecies, juce::Array<prim::int32>({0}));
  EXPECT_EQ(container->indexToDisplay, 0);

  // The displayed marking moves to the first shown one not below it.
  norv::MarkupVisibility remarksOnly;
  remarksOnly.showWarnings = false;
  container->indexToDisplay = 0;
  norv::buildMarkupTokens(container, &remarksOnly, entry, &k.sonority(0), token);
  EXPECT_EQ(container->validIndecies, juce::Array<prim::int32>({1, 2}));
  EXPECT_EQ(container->indexToDisplay, 1);

  // Hiding every finding keeps the container, unlike an entry without findings; the index -1 then
  // means that nothing is displayed.
  norv::MarkupVisibility nothing{false, false, false, false};
  norv::buildMarkupTokens(container, &nothing, entry, &k.sonority(0), token);
  EXPECT_TRUE(container->validIndecies.isEmpty());
  EXPECT_EQ(container->indexToDisplay, -1);
}

TEST(Markup, DisplayChoiceKeepsMovesOnOrWrapsToTheShownMarkings)
{
  // Levels 1 comment, 2 remark, 3 warning, 4 error: with errors shown the
  // shown markings are 1 and 3.
  const int levels[] = {2, 4, 1, 4, 3, 2};
  struct Case
  {
    bool errors;
    prim::int32 current, chosen;
  };
  // With 1 and 3 shown, 3 stays, 2 moves on to 3, 5 lies past the last and wraps to 1, and -1
  // starts at 1. With errors hidden nothing is shown, so 3 becomes -1.
  const Case cases[] = {{true, 3, 3}, {true, 2, 3}, {true, 5, 1}, {true, -1, 1}, {false, 3, -1}};
  for (const Case& c : cases)
  {
    // Refreshing overwrites indexToDisplay, so each of the two routes needs its own container with
    // the same starting state.
    graph::MarkupTokenContainer direct, viaChecker;
    for (graph::MarkupTokenContainer* container : {&direct, &viaChecker})
    {
      for (int level : levels)
      {
        auto* marking = new graph::MarkupToken;
        marking->annotation = finding(norv::VoiceSpacing, level, 0, 0);
        container->markupTokens.add(marking);
      }
      container->indexToDisplay = c.current;
    }
    EXPECT_EQ(direct.refreshDisplayChoice(c.errors, false, false, false), c.chosen) << c.current;
    EXPECT_EQ(direct.indexToDisplay, c.chosen);
    norv::refreshShownMarkings(viaChecker, norv::MarkupVisibility{c.errors, false, false, false});
    EXPECT_EQ(viaChecker.indexToDisplay, c.chosen) << c.current;
    EXPECT_EQ(viaChecker.validIndecies, direct.validIndecies);
  }
}

TEST(Markup, ContainerMovesToAnotherToken)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  graph::AnalysisToken& first = tokenFor(k.sonority(0));
  graph::AnalysisToken& second = tokenFor(k.sonority(1));
  norv::buildMarkupTokens(nullptr, &everything, k.entry(0), &k.sonority(0), first);
  graph::MarkupTokenContainer* container = containerOf(first);
  ASSERT_NE(container, nullptr);
  // The sonority and entry stay the same and only the token differs, so it is the token argument
  // that decides where the container hangs.
  norv::buildMarkupTokens(container, &everything, k.entry(0), &k.sonority(0), second);
  EXPECT_EQ(containerOf(first), nullptr);
  EXPECT_EQ(containerOf(second), container);
  EXPECT_EQ(container->parentAnalysisToken, &second);
  // The markings hold their own pointer to the token, which must change together with the
  // container's.
  EXPECT_EQ(container->markupTokens[0]->parentAnalysisToken, &second);
}
} // namespace
