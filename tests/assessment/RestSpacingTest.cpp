// Rest spacing among the notes of the other voices, and the conversions of
// chords, sonorities, voices and the whole score into rests and back.
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/assessment/ScoreNotes.h"

#include "assessment/RestSpacing.h"

namespace
{
using snvtest::chordAt;
using snvtest::noteAt;
using snvtest::voiceRests;

PositionIntervals intervals(std::vector<std::pair<int, int>> list)
{
  PositionIntervals result;
  for (const auto& interval : list)
    result.add(interval);
  return result;
}

// Voices are numbered from the top, and a test score lists each staff's
// voices from the top: voice 1 is the upper staff's first voice.
TEST_F(NotationFlowTest, RestsAreSpacedByVoiceBandAndNeighbours)
{
  struct Case
  {
    const char* score;
    std::vector<std::pair<int, int>> offsets; // voice, offset
  };
  const Case cases[] = {
      // One voice on the staff: the middle line; a whole rest one lower.
      {"4/4 key:0 grand | C3 R", {{1, 0}}},
      {"4/4 key:0 grand | C3 R:1", {{1, -1}}},
      // Two voices resting: the first in the lower band, the second in the
      // upper; half rests keep the same places.
      {"4/4 key:0 grand | C3 G3 R R", {{1, -4}, {2, 4}}},
      {"4/4 key:0 grand | C3 G3 R:1/2 R:1/2", {{1, -4}, {2, 4}}},
      // The second voice's note at 2 leaves the first voice's band clear.
      {"4/4 key:0 grand | C3 G3 D5 R", {{1, -4}}},
      // A note at -6 reaches into it: the rest goes below the note's reach.
      {"4/4 key:0 grand | C3 G3 C4 R", {{1, -9}}},
      {"4/4 key:0 grand | C3 G3 C4 R:1/2", {{1, -8}}},
      // The last voice above the first voice's note at 4.
      {"4/4 key:0 grand | C3 G3 R F5", {{2, 7}}},
      // Three voices on a staff: bands of five from -7, rests centred.
      {"4/4 key:0 grand | R R R R R R", {{1, -4}, {2, 0}, {3, 5}}},
      // A centred rest whose place is taken tries o - 3, then o + 3, o - 6.
      {"4/4 key:0 grand | R R R R R C5", {{2, -2}}},
      {"4/4 key:0 grand | R R R G4 R C5", {{2, -5}}},
  };
  for (const Case& c : cases)
  {
    auto flow = makeFlow(c.score);
    ASSERT_EQ(flow->graph->orderedVoicesPerStaff[1][0], 1) << "the upper staff's first voice";
    // Offsets that the spacing must overwrite.
    for (const auto& [voice, offset] : c.offsets)
      noteAt(*flow, 0, voice)->restPosition = 99;
    spaceRestsAmongNotes(*flow, chordAt(*flow, 0, 1));
    for (const auto& [voice, offset] : c.offsets)
      EXPECT_EQ(noteAt(*flow, 0, voice)->restPosition, offset) << c.score << " voice " << voice;
  }
}

// A voice that crosses to the other staff for a few notes is listed by its
// own staff alone. Its rests there stand beyond the visited staff's voices,
// on the side its own staff lies, and nothing is reported: the voice number
// was taken for a damaged graph and an error printed on the console.
TEST_F(NotationFlowTest, RestsOfAVoiceVisitingTheOtherStaff)
{
  struct Case
  {
    const char* what;
    const char* score;
    juce::Array<int> upper, lower; // the staves' voice lists
    int staff, voice, offset;      // the visiting rest
  };
  const Case cases[] = {
      {"the upper staff's voice below", "4/4 key:0 grand | C3 R R C5", {1, 3}, {4}, 2, 3, 8},
      {"the lower staff's voice above", "4/4 key:0 grand | C3 G3 R C5", {1}, {2, 3, 4}, 1, 2, -8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto flow = makeFlow(c.score);
    flow->graph->orderedVoicesPerStaff.getReference(1) = c.upper;
    flow->graph->orderedVoicesPerStaff.getReference(2) = c.lower;
    noteAt(*flow, 0, c.voice)->restPosition = 99;
    testing::internal::CaptureStdout();
    spaceRestsAmongNotes(*flow, chordAt(*flow, 0, c.voice));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(noteAt(*flow, 0, c.voice)->restPosition, c.offset);
  }
}

TEST_F(NotationFlowTest, RestSpacingOfDamagedScores)
{
  auto flow = makeFlow("4/4 key:0 grand | C3 G3 R R");
  graph::ChordToken loose;
  for (graph::Node* node : {static_cast<graph::Node*>(&loose), static_cast<graph::Node*>(nullptr),
                            static_cast<graph::Node*>(noteAt(*flow, 0, 1))})
  {
    testing::internal::CaptureStdout();
    spaceRestsAmongNotes(*flow, node);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: invalid node passed into spaceRestsAmongNotes.\n");
  }

  // A voice missing from its staff's list is placed one band below the
  // first voice's.
  flow->graph->orderedVoicesPerStaff.getReference(1) = {1};
  testing::internal::CaptureStdout();
  spaceRestsAmongNotes(*flow, chordAt(*flow, 0, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Voice number incorrectly cached in the graph.\n");
  EXPECT_EQ(noteAt(*flow, 0, 1)->restPosition, 0);
  EXPECT_EQ(noteAt(*flow, 0, 2)->restPosition, -8);

  // Lists of no voices, of forty, and staff numbers outside the table.
  juce::Array<int> forty;
  for (int v = 40; v >= 1; --v)
    forty.add(v);
  for (const juce::Array<int>& voices : {juce::Array<int>(), forty})
  {
    flow->graph->orderedVoicesPerStaff.getReference(1) = voices;
    testing::internal::CaptureStdout();
    spaceRestsAmongNotes(*flow, chordAt(*flow, 0, 1));
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(noteAt(*flow, 0, 2)->restPosition, -100 + 38 * 5 + 2) << "voice 2 is 39th of forty";
  chordAt(*flow, 0, 1)->staffIndexID = 1000;
  testing::internal::CaptureStdout();
  spaceRestsAmongNotes(*flow, chordAt(*flow, 0, 1));
  testing::internal::GetCapturedStdout();
}

TEST_F(NotationFlowTest, IntervalsOfOccupiedPositions)
{
  auto flow = makeFlow("4/4 key:0 grand | C3 G3 F4 C5");
  PositionIntervals mine, others;
  juce::Array<graph::ChordToken*> chords = {chordAt(*flow, 0, 1), chordAt(*flow, 0, 2)};
  collectOccupiedIntervals(chords[0], chords, 3, mine, others);
  EXPECT_EQ(mine, intervals({{-2, 4}}));   // C5 at 1
  EXPECT_EQ(others, intervals({{-6, 0}})); // F4 at -3
  // Positions within reach merge; a rest holds none.
  collectOccupiedIntervals(chords[0], chords, 2, mine, others);
  EXPECT_EQ(others, intervals({{-5, -1}}));
  noteAt(*flow, 0, 2)->raw.setFlag();
  collectOccupiedIntervals(chords[0], chords, 2, mine, others);
  EXPECT_TRUE(others.isEmpty());
  EXPECT_FALSE(isFreePosition(intervals({{-2, 4}}), -2));
  EXPECT_FALSE(isFreePosition(intervals({{-2, 4}}), 4));
  EXPECT_TRUE(isFreePosition(intervals({{-2, 4}}), 4.5));
}

TEST_F(NotationFlowTest, ConversionsWithAndWithoutRespacing)
{
  auto flow = makeFlow("4/4 key:0 grand | C3 G3 E4 C5 | D3 G3 F4 B4 | E3 G3 G4 C5");
  // A chord without respacing keeps the offsets it had.
  flow->chordToRests(chordAt(*flow, 0, 2), false);
  EXPECT_TRUE(noteAt(*flow, 0, 2)->raw.isRest());
  EXPECT_EQ(noteAt(*flow, 0, 2)->restPosition, 0);
  flow->chordToNotes(chordAt(*flow, 0, 2), false);
  EXPECT_FALSE(noteAt(*flow, 0, 2)->raw.isRest());
  // With respacing the alto's rest goes above the soprano's C5 (1 + 3).
  flow->noteChordToRests(noteAt(*flow, 0, 2), true);
  EXPECT_EQ(noteAt(*flow, 0, 2)->restPosition, 4);
  flow->toggleChordRests(noteAt(*flow, 0, 2), false);
  EXPECT_FALSE(noteAt(*flow, 0, 2)->raw.isRest());

  // A sonority: every chord of every staff, by the given note's flag.
  flow->toggleSonorityRests(noteAt(*flow, 1, 4), true);
  for (int voice = 1; voice <= 4; ++voice)
    EXPECT_TRUE(noteAt(*flow, 1, voice)->raw.isRest()) << voice;
  EXPECT_EQ(noteAt(*flow, 1, 1)->restPosition, -4);
  flow->toggleSonorityRests(noteAt(*flow, 1, 1), false);
  EXPECT_FALSE(noteAt(*flow, 1, 3)->raw.isRest());

  // A voice from any of its chords; the toggle follows the note.
  flow->voiceToRests(chordAt(*flow, 1, 3), true);
  EXPECT_EQ(voiceRests(*flow, 3), std::vector<bool>(3, true));
  flow->noteVoiceToNotes(noteAt(*flow, 2, 3), false);
  EXPECT_EQ(voiceRests(*flow, 3), std::vector<bool>(3, false));
  flow->toggleVoiceRests(noteAt(*flow, 0, 3), false);
  EXPECT_EQ(voiceRests(*flow, 3), std::vector<bool>(3, true));
  flow->noteVoiceToRests(nullptr, true);
  flow->voiceToNotes(nullptr, true);

  // Locks of a whole voice.
  flow->setVoiceLockFlags(noteAt(*flow, 1, 4), true);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(noteAt(*flow, i, 4)->locked);
  EXPECT_FALSE(noteAt(*flow, 0, 1)->locked);
}

TEST_F(NotationFlowTest, ToggleAllRestsRemembersItsDirection)
{
  auto flow = makeFlow("4/4 key:0 grand | C3 G3 E4 C5 | D3 G3 F4 B4");
  // A note decides by its own flag, and that becomes the direction used.
  flow->toggleAllRests(noteAt(*flow, 0, 1));
  for (int voice = 1; voice <= 4; ++voice)
    EXPECT_EQ(voiceRests(*flow, voice), std::vector<bool>(2, true)) << voice;
  EXPECT_EQ(noteAt(*flow, 1, 1)->restPosition, -4) << "always respaced";
  // Without a note: the opposite of the last direction, each time.
  flow->toggleAllRests(nullptr);
  EXPECT_EQ(voiceRests(*flow, 2), std::vector<bool>(2, false));
  flow->toggleAllRests(nullptr);
  EXPECT_EQ(voiceRests(*flow, 2), std::vector<bool>(2, true));

  // A score without chords is left as it is.
  auto empty = makeFlow("");
  empty->toggleAllRests(nullptr);
}
} // namespace
