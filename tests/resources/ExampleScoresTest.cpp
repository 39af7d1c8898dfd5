/*
 * Loads the bundled example scores and checks their index tables, staff structure, voices and
 * beams. Scores are walked as a grid of islands: part-wise links lead from column to column,
 * instant-wise links lead down the rows of one column, and token links lead from an island to its
 * chords. The helpers below() and chordsOf() wrap the last two steps, and the tests combine them
 * to reach a given staff. Each load opens the archive afresh, so the tests share no state.
 */
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "import/AutoBeam.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The archive closes when this returns, while the caller owns the music and keeps it. A test must
// check for null before using the result.
std::unique_ptr<menc::Music> load(const char* name)
{
  const auto archive = menc::openExampleScoreArchive();
  return menc::loadLibraryScore(*archive, name);
}

// Zero steps give the island itself, and stepping past the last row gives null.
graph::Node* below(graph::Node* island, int steps)
{
  for (int i = 0; i < steps && island != nullptr; i++)
    island = island->next(graph::InstantWiseLink, graph::Forward);
  return island;
}

// The chords come in the order of their links, which says nothing about pitch; callers that need
// upper and lower compare height().
std::vector<graph::ChordToken*> chordsOf(graph::Node* island)
{
  prim::Array<graph::ChordToken*> found;
  graph::Node::collectLinked<graph::ChordToken>(island, found, graph::TokenLink, graph::Forward, false);
  return std::vector<graph::ChordToken*>(found.begin(), found.end());
}

// The staff rows of the first instant that holds a chord: the column's
// islands, top to bottom.
graph::Node* firstChordColumn(menc::Music& music)
{
  for (graph::Node* island = music.getTop(); island != nullptr;
       island = island->next(graph::PartWiseLink, graph::Forward))
    if (!chordsOf(island).empty())
      return island;
  return nullptr;
}

int height(graph::ChordToken* chord)
{
  prim::Array<graph::NoteNode*> notes;
  chord->getNotes(notes);
  // Starting from the first note rather than 0 keeps the result right when all the notes have
  // negative fields. A chord without notes gives 0.
  int h = notes.n() > 0 ? notes[0]->getSignedField() : 0;
  for (graph::NoteNode* n : notes)
    h = std::max(h, n->getSignedField());
  return h;
}

TEST(ExampleScores, EveryIndexRowHasItsScoreFile)
{
  const auto archive = menc::openExampleScoreArchive();
  const juce::StringArray names = archive->getEntryNames();
  // Counts the rows of all three tables together.
  int rows = 0;
  for (const char* index : {"tulm/index.xml", "piano/index.xml", "exercises/index.xml"})
  {
    const auto table = menc::readLibraryIndex(*archive, index);
    ASSERT_NE(table, nullptr) << index;
    EXPECT_FALSE(table->hasAttribute("directory"));
    const juce::XmlElement* list = table->getChildByName("xmlrows");
    ASSERT_NE(list, nullptr) << index;
    for (const auto* row : list->getChildIterator())
    {
      const juce::String file = row->getStringAttribute("file");
      EXPECT_TRUE(names.contains(file)) << file;
      EXPECT_NE(menc::loadLibraryScore(*archive, prim::String(file)), nullptr) << file;
      rows++;
    }
  }
  EXPECT_EQ(rows, 7);

  const auto chorales = menc::readLibraryIndex(*archive, "tulm/index.xml");
  std::vector<std::string> columns;
  // A column without a "visible" attribute counts as "yes", so only an explicit "no" shows up as
  // hidden.
  for (const auto* column : chorales->getChildByName("xmlcolumns")->getChildIterator())
    columns.push_back((column->getStringAttribute("name") + ":" + column->getStringAttribute("visible", "yes"))
                          .toStdString());
  EXPECT_EQ(columns, std::vector<std::string>({"number:yes", "title:yes", "key:yes", "meter:yes", "file:no"}));
  // Child elements count from 0, so this is the third row.
  EXPECT_EQ(chorales->getChildByName("xmlrows")->getChildElement(2)->getStringAttribute("key"),
            juce::String("D Major"));
}

TEST(ExampleScores, TheTutorialsFindTheirScores)
{
  struct Entry
  {
    const char* name;
    int beamStyle;
    int staves;
  };
  const Entry entries[] = {{"tulm/217.mgf", 2, 2},
                           {"piano/vadrel_prelude_op28_no20.mgf", 3, 2},
                           {"exercises/modulation_phrase.mgf", 2, 2},
                           {"exercises/simple_part_writing.mgf", 2, 2},
                           {"exercises/aug6_part_writing.mgf", 2, 2}};
  for (const Entry& e : entries)
  {
    const auto music = load(e.name);
    ASSERT_NE(music, nullptr) << e.name;
    EXPECT_EQ(music->beamStyle, e.beamStyle) << e.name;
    EXPECT_EQ(music->scoreInfo.analyses, juce::Array<juce::int32>({1})) << e.name;
    int rows = 0;
    // Walks down the first column one row at a time until below() runs out.
    for (graph::Node* island = music->getTop(); island != nullptr; island = below(island, 1))
      rows++;
    EXPECT_EQ(rows, e.staves + 1) << e.name << ": the staves and the analysis row";
    graph::AnalysisToken* token = nullptr;
    // With two staves, two steps down from the top reach the third row, the one for the analysis.
    EXPECT_FALSE(graph::Node::findLinked(below(music->getTop(), e.staves), token, graph::TokenLink, graph::Forward))
        << e.name << ": score files carry no analysis tokens";
  }
}

TEST(ExampleScores, FourPartExercisesHaveTwoVoicesPerStaff)
{
  for (const char* name : {"exercises/aug6_part_writing.mgf", "exercises/simple_part_writing.mgf",
                           "exercises/modulation_phrase.mgf", "tulm/217.mgf"})
  {
    const auto music = load(name);
    ASSERT_NE(music, nullptr);
    // Entry 0 is 0 and entries 1 to 4 alternate between 1 and -1. The voice IDs checked below run
    // from 1 to 4 as well.
    EXPECT_EQ(music->voiceDirections, juce::Array<int>({0, 1, -1, 1, -1})) << name;
    graph::Node* column = firstChordColumn(*music);
    ASSERT_NE(column, nullptr);
    for (int staff = 0; staff < 2; staff++)
    {
      // Both staves are read from the same column, so the four chords belong to one instant.
      const auto chords = chordsOf(below(column, staff));
      ASSERT_EQ(chords.size(), 2u) << name << " staff " << staff;
      // The upper chord is voice 0 of the staff, the lower one voice 1.
      graph::ChordToken* upper = height(chords[0]) >= height(chords[1]) ? chords[0] : chords[1];
      graph::ChordToken* lower = upper == chords[0] ? chords[1] : chords[0];
      // Staff 0 gives voices 1 and 2, staff 1 gives 3 and 4.
      EXPECT_EQ(upper->cachedVoiceID, 2 * staff + 1) << name << (staff == 0 ? ": soprano" : ": tenor");
      EXPECT_EQ(lower->cachedVoiceID, 2 * staff + 2) << name << (staff == 0 ? ": alto" : ": bass");
    }
  }
}

TEST(ExampleScores, PianoPreludeIsChordalWithDottedFigures)
{
  const auto music = load("piano/vadrel_prelude_op28_no20.mgf");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->scoreInfo.key, 0x65) << "C minor";
  // Style 3 is the one this score is loaded with. The beams compared at the end are read after
  // this call.
  menc::addBeams(*music, 3);
  // Gathers the chords of the top row alone, from left to right.
  std::vector<graph::ChordToken*> upper;
  for (graph::Node* island = music->getTop(); island != nullptr;
       island = island->next(graph::PartWiseLink, graph::Forward))
    for (graph::ChordToken* c : chordsOf(island))
      upper.push_back(c);
  // Stops here if the row is too short for the indexing below.
  ASSERT_GT(upper.size(), 10u);
  EXPECT_EQ(upper[0]->countNotes(), 3) << "right-hand chords";
  EXPECT_EQ(upper[2]->duration, prim::Rational<long>(3, 16));
  EXPECT_EQ(upper[2]->beams, juce::Array<prim::uint16>({0x8011}));
  EXPECT_EQ(upper[3]->beams, juce::Array<prim::uint16>({0x8013, 0x8123}));
}
} // namespace
