#include "score/Instant.h"

#include "graph/MusicNode.h"
#include "tests/support/Pitches.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

using namespace menc;
using R = prim::Rational<long>;

namespace
{
// The islands of the top staff, one per instant.
juce::Array<graph::Island*> instants(Music& music)
{
  juce::Array<graph::Island*> result;
  for (graph::Node* node = music.getTop(); node != nullptr; node = node->next(graph::PartWiseLink, graph::Forward))
    result.add(dynamic_cast<graph::Island*>(node));
  return result;
}

struct Records
{
  juce::Array<ScoreData*> list;
  Records() = default;
  Records(const Records&) = delete;
  ~Records() { deleteScoreData(list); }

  // "C4 1/2" per note record, "clef 2", "key 24", "meter 8" for the others.
  juce::String text() const
  {
    juce::StringArray texts;
    for (const ScoreData* record : list)
      if (auto* note = dynamic_cast<const NoteData*>(record))
        texts.add(snvtest::pitchesText({note->getNote()}) + " " + juce::String(note->duration.Numerator()) + "/" +
                  juce::String(note->duration.Denominator()) + (note->hasMark(0x301) ? "^" : ""));
      else if (auto* clef = dynamic_cast<const ClefData*>(record))
        texts.add("clef " + juce::String(clef->getType()));
      else if (auto* key = dynamic_cast<const KeyData*>(record))
        texts.add("key " + juce::String(key->getType()));
      else if (auto* meter = dynamic_cast<const MeterData*>(record))
        texts.add("meter " + juce::String(meter->getType()));
    return texts.joinIntoString(", ");
  }
};

// The records of every instant, one line each.
juce::StringArray walk(Music& music, const MomentRules& rules)
{
  juce::StringArray lines;
  StaffClefList clefs;
  for (graph::Island* island : instants(music))
  {
    Records records;
    const int kind = collectMoment(island, clefs, records.list, rules);
    lines.add(juce::String(kind) + ": " + records.text());
  }
  return lines;
}
} // namespace

TEST(Instant, KindStartAndDuration)
{
  auto music = snvtest::scoreFromText("3/4 key:-2 | C4:1/2 E4 | bar | - G4:1/8 | R:1/4 R:1/4");
  const auto islands = instants(*music);
  ASSERT_EQ(islands.size(), 7);
  struct Expected
  {
    int kind;
    R start;
    R duration;
  };
  const Expected expected[] = {
      {ClefInstant, R(), 0},        {KeySignatureInstant, R(), 0}, {MeterInstant, R(), 0},
      {ChordInstant, 0, R(1, 4)},   {BarlineInstant, R(), 0},      {ChordInstant, R(1, 4), R(1, 8)},
      {ChordInstant, R(3, 8), R(1, 4)},
  };
  for (int i = 0; i < islands.size(); ++i)
  {
    EXPECT_EQ(instantKind(islands[i]), expected[i].kind) << i;
    EXPECT_EQ(instantStart(islands[i]), expected[i].start) << i;
    EXPECT_EQ(instantDuration(islands[i]), expected[i].duration) << i;
    // Any island of the column stands for its instant.
    graph::Node* lower = islands[i]->next(graph::InstantWiseLink, graph::Forward);
    EXPECT_EQ(instantKind(lower), expected[i].kind) << i;
  }
  EXPECT_EQ(instantKind(nullptr), NoInstantKind);
  EXPECT_TRUE(instantStart(nullptr).IsEmpty());
  EXPECT_EQ(instantDuration(nullptr), R(0));

  // A first chord whose instant duration is 0/1 hands over to the next one.
  auto* first = dynamic_cast<graph::ChordToken*>(
      islands[3]->next(graph::TokenLink, graph::Forward));
  ASSERT_NE(first, nullptr);
  first->instantDuration = R(0);
  auto* lower = dynamic_cast<graph::ChordToken*>(
      islands[3]->next(graph::InstantWiseLink, graph::Forward)->next(graph::TokenLink, graph::Forward));
  lower->instantDuration = R(3, 8);
  EXPECT_EQ(instantDuration(islands[3]), R(3, 8));
}

TEST(Instant, RecordsOfEveryKind)
{
  auto music = snvtest::scoreFromText("6/8 key:1 | C3 E4^ | clef:alto | D3 F4");
  const juce::StringArray lines = walk(*music, MomentRules::forWalk(true));
  // The upper voice is on staff 1, so its records come first.
  const juce::StringArray expected = {
      "3: clef 1, clef 2", "4: key 25, key 25", "5: meter 12, meter 12", "2: E4 1/4^, C3 1/4",
      "3: clef 9, clef 9", "2: F4 1/4, D3 1/4",
  };
  EXPECT_EQ(lines.joinIntoString("\n"), expected.joinIntoString("\n"));

  StaffClefList clefs;
  Records none;
  EXPECT_EQ(collectMoment(nullptr, clefs, none.list, MomentRules::forWalk(true)), NoInstantKind);
  EXPECT_TRUE(none.list.isEmpty());
  EXPECT_EQ(clefs.size(), 0);
}

TEST(Instant, TiesMergedOrNot)
{
  // A whole note tied to a half note with a fermata.
  auto music = snvtest::scoreFromText("4/4 | C4:1~ | C4:1/2^");
  EXPECT_EQ(walk(*music, MomentRules::forWalk(false)).joinIntoString("\n"),
            "3: clef 1\n5: meter 8\n2: C4 1/1\n2: C4 1/2^");
  EXPECT_EQ(walk(*music, MomentRules::forWalk(true)).joinIntoString("\n"),
            "3: clef 1\n5: meter 8\n2: C4 3/2^\n2: ");
}

TEST(Instant, TieEndInAChordWalkAndPlayback)
{
  // The middle note of the second chord continues a tie: the walk and
  // playback leave out only that note.
  auto music = snvtest::scoreFromText("chordal | C4 E4~ G4 | C4 E4 G4");
  const auto walkLines = walk(*music, MomentRules::forWalk(true));
  const auto playbackLines = walk(*music, MomentRules::forPlayback());
  EXPECT_EQ(walkLines[1], "2: C4 1/4, E4 1/2, G4 1/4");
  EXPECT_EQ(walkLines[2], "2: C4 1/4, G4 1/4");
  EXPECT_EQ(playbackLines[1], "2: C4 1/4, E4 1/2, G4 1/4");
  EXPECT_EQ(playbackLines[2], "2: C4 1/4, G4 1/4");
}

TEST(Instant, WhichClefTokensSetTheStaffClef)
{
  // A clef hung after the meter on the meter's island: the walk takes it,
  // playback only takes clefs that open their island.
  auto music = snvtest::scoreFromText("4/4 | C4 | D4");
  const auto islands = instants(*music);
  auto* clef = new graph::ClefToken;
  clef->clef = 2;
  islands[1]->connect(clef, graph::TokenLink, graph::Forward);

  const auto walkLines = walk(*music, MomentRules::forWalk(true));
  const auto playbackLines = walk(*music, MomentRules::forPlayback());
  EXPECT_EQ(walkLines[1], "5: meter 8, clef 2");
  EXPECT_EQ(walkLines[2], "2: E2 1/4");
  EXPECT_EQ(playbackLines[1], "5: meter 8, clef 2");
  EXPECT_EQ(playbackLines[2], "2: C4 1/4");

  StaffClefList clefs;
  updateInstantClefs(islands[1], clefs);
  EXPECT_EQ(clefs.size(), 1);
  EXPECT_EQ(clefs.get(0), 0);
  updateInstantClefs(islands[0], clefs);
  EXPECT_EQ(clefs.get(0), 1);
  EXPECT_EQ(clefs.get(5), 0);
}
