/*
 * Checks a walk over a score graph by recording each callback as a line of text and comparing the
 * lines with expected ones. The recorder is handed a score, walk() drives its begin, parseSonority
 * and end overrides, and the tests then read the collected calls. Ties, an empty score and a
 * looping staff get walks of their own. The last tests call two free functions directly, one
 * looking for multi-note chords and one reading a leading integer.
 */
#include "theory/GraphWalk.h"

#include "graph/MusicNode.h"
#include "score/Music.h"
#include "tests/support/ScoreText.h"

#include <gtest/gtest.h>

#include <climits>

using namespace menc;
using R = prim::Rational<long>;

namespace
{
// Writes down what the walk hands over.
class Recorder : public GraphToScoreDataHandler
{
public:
  juce::StringArray calls;
  // Grows only in parseSonority, while calls also takes the begin and end lines, so islands[i]
  // belongs to calls[i + 1].
  juce::Array<graph::Island*> islands;

  Recorder(Music& music, bool merge) : GraphToScoreDataHandler(music) { mergeTies = merge; }

  void begin(const prim::String& title, int number, int partCount, const juce::Array<prim::String>& names) override
  {
    juce::StringArray parts;
    for (const auto& name : names)
      parts.add(name.juceString());
    calls.add("begin \"" + title.juceString() + "\" " + juce::String(number) + " " + juce::String(partCount) + " " +
              parts.joinIntoString(","));
  }

  // An instant without a start time is written "-", and a record that is not a note becomes "x",
  // so clefs and meters show up without their details.
  void parseSonority(const R& start, const R& duration, const juce::Array<ScoreData*>& records,
                     graph::Island* island) override
  {
    juce::String line = start.IsEmpty() ? juce::String("-") : juce::String(start.Numerator()) + "/" +
                                                                  juce::String(start.Denominator());
    line << " " << duration.Numerator() << "/" << duration.Denominator() << ":";
    for (const ScoreData* record : records)
      if (auto* note = dynamic_cast<const NoteData*>(record))
        line << " v" << note->getVoice() << "=" << note->duration.Numerator() << "/" << note->duration.Denominator();
      else
        line << " x";
    calls.add(line);
    islands.add(island);
  }

  void end() override { calls.add("end"); }
};
} // namespace

TEST(GraphWalk, BeginInstantsEnd)
{
  auto music = snvtest::scoreFromText("grand 3/4 | C3 G3 E4 C5 | D3:1/2 - F4 D5:1/8 | - B3 G4 - | clef:bass | bar");
  // The number is text: " 12b" reaches begin as 12, with the leading blank and the trailing letter
  // dropped.
  music->scoreInfo.title = "Chorale";
  music->scoreInfo.number = " 12b";
  music->scoreInfo.parts.add("Soprano, Alto");
  music->scoreInfo.parts.add("Tenor, Bass");
  Recorder recorder(*music, true);
  recorder.walk();
  // The second instant lasts 1/8, its shortest note, so the third starts at 1/4 + 1/8 = 3/8.
  const juce::StringArray expected = {
      "begin \"Chorale\" 12 2 Soprano, Alto,Tenor, Bass",
      "- 0/1: x x",   // clefs
      "- 0/1: x x",   // meter
      // each staff's records bass first, as its chords hang from the island
      "0/1 1/4: v2=1/4 v1=1/4 v4=1/4 v3=1/4",
      "1/4 1/8: v2=1/4 v1=1/8 v4=1/2",
      "3/8 1/4: v2=1/4 v3=1/4",
      "- 0/1: x x",
      "- 0/1:",
      "end",
  };
  EXPECT_EQ(recorder.calls.joinIntoString("\n"), expected.joinIntoString("\n"));
  // Two voices on each staff, listed from the last to the first per staff.
  EXPECT_EQ(recorder.getVoices(), juce::Array<int>({2, 1, 4, 3}));
  EXPECT_EQ(recorder.islands.getFirst(), music->getTop());
}

TEST(GraphWalk, TiesReachTheHandlerMergedOrNot)
{
  auto music = snvtest::scoreFromText("4/4 | C4:1~ | C4:1/2");
  Recorder engine(*music, false), chordSymbols(*music, true);
  engine.walk();
  chordSymbols.walk();
  // Index 3 is the first sounding instant, after begin, clef and meter. Merged, the tied note
  // carries 1 + 1/2 = 3/2 and the second instant still arrives, but with no records.
  EXPECT_EQ(engine.calls[3], "0/1 1/1: v1=1/1");
  EXPECT_EQ(engine.calls[4], "1/1 1/2: v1=1/2");
  EXPECT_EQ(chordSymbols.calls[3], "0/1 1/1: v1=3/2");
  EXPECT_EQ(chordSymbols.calls[4], "1/1 1/2:");
}

TEST(GraphWalk, EmptyScoreBeginsAndEnds)
{
  Music empty;
  Recorder recorder(empty, true);
  recorder.walk();
  // The blank before the bar is the separator written ahead of an empty list of part names.
  EXPECT_EQ(recorder.calls.joinIntoString("|"), "begin \"\" 0 0 |end");
  EXPECT_TRUE(recorder.getVoices().isEmpty());
}

TEST(GraphWalk, LoopingStaffEnds)
{
  // A damaged score whose top staff runs back into itself: the walk notices
  // the loop within a few rounds and ends.
  auto music = snvtest::scoreFromText("| C4 | D4");
  graph::Node* last = music->getTop();
  // The last node has to be found before the link below closes the ring, or this search would
  // never end.
  while (graph::Node* next = last->next(graph::PartWiseLink, graph::Forward))
    last = next;
  last->connect(music->getTop(), graph::PartWiseLink, graph::Forward);
  Recorder recorder(*music, true);
  recorder.walk();
  EXPECT_EQ(recorder.calls[recorder.calls.size() - 1], "end");
  EXPECT_LT(recorder.calls.size(), 20);
  // The chord search has to come to an end on the ring too.
  EXPECT_FALSE(hasMultiNoteChord(music->getTop()));
}

TEST(GraphWalk, Texture)
{
  EXPECT_FALSE(hasMultiNoteChord(snvtest::scoreFromText("| C3 G3 E4 C5 | D3 A3 F4 D5")->getTop()));
  EXPECT_FALSE(hasMultiNoteChord(snvtest::scoreFromText("grand | C3 G3 E4 C5")->getTop()));
  EXPECT_TRUE(hasMultiNoteChord(snvtest::scoreFromText("chordal | C3 | E3 G3")->getTop()));
  EXPECT_FALSE(hasMultiNoteChord(nullptr));
}

TEST(GraphWalk, LeadingInteger)
{
  struct Case
  {
    const char* text;
    int value;
  };
  // Values beyond the range of int stop at its nearest limit, and text that does not start with a
  // number gives 0.
  const Case cases[] = {
      {"42", 42},
      {"  -7 and more", -7},
      {"+3", 3},
      {"12b", 12},
      {"", 0},
      {"no. 5", 0},
      {"2147483647", INT_MAX},
      {"99999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leadingInteger(c.text), c.value) << c.text;
}
