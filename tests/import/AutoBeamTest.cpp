/*
 * Checks which beams addBeams gives chords and how many beams beamCount finds for a note value.
 * Most tests build a small graph by hand: columns of islands joined part-wise, with meter, chord
 * and barline tokens hung from them. They run addBeams on the whole graph, then turn the beam
 * codes left on the chords into letters and compare them with an expected string. The builder
 * keeps pointers to its chords in written order, so results are read without walking the graph
 * again.
 */
#include "graph/Graph.h"
#include "graph/MusicNode.h"
#include "import/AutoBeam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Rational = prim::Rational<long>;

// A chord of one note (or a rest) hung from an island.
graph::ChordToken* addChord(graph::Island* island, const Rational& duration, const Rational& beat, int voice,
                            bool rest = false)
{
  auto* chord = new graph::ChordToken;
  chord->duration = duration;
  chord->beat = beat;
  chord->cachedVoiceID = voice;
  auto* note = new graph::NoteNode;
  // Sounding notes all share one value, so the expected beams depend on rhythm, meter, voice and
  // style alone.
  note->raw = rest ? menc::Note::rest() : menc::Note(2, 0);
  chord->connect(note, graph::NoteLink, graph::Forward);
  island->connect(chord, graph::TokenLink, graph::Forward);
  return chord;
}

// One staff of one voice: a meter column, a column per chord, a barline.
// A chord is written as its duration ("1/8"), "r" in front for a rest, a
// trailing "t" for the first chord of a triplet and "T" for its last one;
// durations in thirds are triplet notes (3 in the time of 2).
struct Staff
{
  graph::MusicGraph graph;
  std::vector<graph::ChordToken*> chords;

  // With closed false the measure gets no barline, which leaves its chords after the last barline.
  // A meter of 0 still places a meter token, one that stands for no meter.
  Staff(int meter, const std::vector<std::string>& rhythm, bool closed = true)
  {
    graph::Island* previous = nullptr;
    // Captures previous by reference, so successive calls chain: the first island becomes the
    // graph's top and each later one hangs part-wise from the island before it. Columns must
    // therefore be made in time order.
    auto column = [&]() {
      auto* island = new graph::Island;
      if (previous == nullptr)
        graph.setTop(island);
      else
        previous->connect(island, graph::PartWiseLink, graph::Forward);
      previous = island;
      return island;
    };
    auto* meterToken = new graph::MeterToken;
    meterToken->meter = short(meter);
    column()->connect(meterToken, graph::TokenLink, graph::Forward);
    Rational beat(0);
    // Taken by value because the rest prefix and the tuplet suffix are cut off before the fraction
    // is parsed: "1/12t" leaves "1/12".
    for (std::string r : rhythm)
    {
      const bool rest = r[0] == 'r';
      if (rest)
        r = r.substr(1);
      const char tuplet = r.back() == 't' || r.back() == 'T' ? r.back() : 0;
      if (tuplet != 0)
        r.pop_back();
      // The slash is required. Without it npos + 1 wraps to 0 and the same number is read as both
      // numerator and denominator.
      const size_t slash = r.find('/');
      const Rational duration(std::stol(r.substr(0, slash)), std::stol(r.substr(slash + 1)));
      graph::ChordToken* chord = addChord(column(), duration, beat, 1, rest);
      chord->startTuplet = tuplet == 't';
      chord->endTuplet = tuplet == 'T';
      // A triplet eighth sounds 1/12 but is written 1/8, since 1/12 times 3/2 is 1/8; the 3 and 2
      // stored here carry that ratio. Chords of other lengths keep the token's initial numbers.
      if (duration.Denominator() % 3 == 0)
      {
        chord->tupletNum1 = 3;
        chord->tupletNum2a = 2;
      }
      // The beat is the running sum from the start of the only measure: "3/16", "1/16", "1/4"
      // start at 0, 3/16 and 1/4.
      beat += duration;
      chords.push_back(chord);
    }
    if (closed)
      column()->connect(new graph::BarlineToken, graph::TokenLink, graph::Forward);
  }

  // Each chord's beams as letters by level (B begin, C continue, E end,
  // F partial-forward, K partial-backward), "-" for none, chords apart by a
  // blank.
  std::string beams(bool stored = true) const
  {
    std::string text;
    for (const graph::ChordToken* c : chords)
    {
      if (!text.empty())
        text += ' ';
      // The two lists are read apart so that a test can tell beams written to the chord's own list
      // from those put in autoBeams.
      const auto& entries = stored ? c->beams : c->autoBeams;
      if (entries.isEmpty())
        text += '-';
      for (int level = 0; level < entries.size(); level++)
      {
        const int entry = entries[level];
        // An entry holds 128 plus its level in the high byte and its shape in the low byte. 0x8011
        // is level 0 with shape 17, a B. A wrong level is reported here, since the letters alone
        // would not show it.
        EXPECT_EQ(entry >> 8, 128 + level) << "level byte";
        switch (entry & 0xFF)
        {
        case 17: text += 'B'; break;
        case 18: text += 'C'; break;
        case 19: text += 'E'; break;
        case 33: text += 'F'; break;
        case 35: text += 'K'; break;
        default: text += '?';
        }
      }
    }
    return text;
  }
};

// The meter is a code, not a fraction; the names in the table tell which signature each code
// means, such as 8 for 4/4 and 6 for 2/4.
struct Case
{
  const char* name;
  int meter;
  int style;
  std::vector<std::string> rhythm;
  const char* beams;
};

TEST(AutoBeam, GroupsByMeterAndStyle)
{
  // One word of the expected text is one chord, and its letters run from the outermost level
  // inward. In "B EK" the dotted eighth begins level 0; the sixteenth ends it and, having no
  // neighbour with a second beam, gets a partial one pointing back.
  const Case cases[] = {
      {"4/4 default: two groups of four", 8, 3, {"1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8"},
       "B C C E B C C E"},
      {"4/4 chorale: by beat", 8, 2, {"1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8"},
       "B E B E B E B E"},
      {"common time as 4/4", 1, 3, {"1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8", "1/8"}, "B C C E B C C E"},
      {"3/4: by beat", 7, 3, {"1/8", "1/8", "1/8", "1/8", "1/8", "1/8"}, "B E B E B E"},
      {"2/4: one group of four", 6, 3, {"1/8", "1/8", "1/8", "1/8"}, "B C C E"},
      {"3/8: one group", 16, 3, {"1/8", "1/8", "1/8"}, "B C E"},
      {"6/8: groups of three", 12, 3, {"1/8", "1/8", "1/8", "1/8", "1/8", "1/8"}, "B C E B C E"},
      {"12/8: groups of three", 14, 3, std::vector<std::string>(12, "1/8"), "B C E B C E B C E B C E"},
      {"6/8: six sixteenths then three eighths", 12, 3,
       {"1/16", "1/16", "1/16", "1/16", "1/16", "1/16", "1/8", "1/8", "1/8"}, "BB CC CC CC CC EE B C E"},
      {"2/4: eight sixteenths as 4 + 4", 6, 3, std::vector<std::string>(8, "1/16"), "BB CC CC EE BB CC CC EE"},
      {"dotted eighth and sixteenth", 8, 3, {"3/16", "1/16", "1/4", "1/4", "1/4"}, "B EK - - -"},
      {"eighth, two sixteenths, quarters, eighths", 8, 3, {"1/8", "1/16", "1/16", "1/4", "1/4", "1/8", "1/8"},
       "B CB EE - - B E"},
      {"a rest breaks the beam", 6, 3, {"r1/8", "1/8", "1/8", "1/8"}, "- B C E"},
      {"an eighth between quarters", 8, 3, {"1/4", "1/8", "1/4", "1/4", "1/8"}, "- - - - -"},
      {"triplet then two eighths", 6, 3, {"1/12t", "1/12", "1/12T", "1/8", "1/8"}, "B C E B E"},
      {"a sixteenth alone keeps no beam", 8, 3, {"1/16", "1/4", "1/4", "1/4", "3/16"}, "- - - - -"},
  };
  for (const Case& c : cases)
  {
    Staff staff(c.meter, c.rhythm);
    menc::addBeams(staff.graph, c.style);
    EXPECT_EQ(staff.beams(), c.beams) << c.name;
  }
}

TEST(AutoBeam, MusicXmlStyleAndOpenMeasuresKeepTheirBeams)
{
  // A begin on both chords is a pattern that beaming would not produce, as two eighths would
  // become "B E". Finding "B B" afterwards shows that the entries were left alone.
  const juce::Array<prim::uint16> imported{0x8011};
  for (const int style : {1, 3})
  {
    Staff open(8, {"1/8", "1/8"}, false);
    for (graph::ChordToken* c : open.chords)
      c->beams = imported;
    menc::addBeams(open.graph, style);
    EXPECT_EQ(open.beams(), "B B") << "chords after the last barline, style " << style;
  }
  Staff closed(8, {"1/8", "1/8"});
  for (graph::ChordToken* c : closed.chords)
    c->beams = imported;
  menc::addBeams(closed.graph, 1);
  EXPECT_EQ(closed.beams(), "B B") << "style 1 changes nothing";

  Staff noMeter(0, {"1/8", "1/8"});
  for (graph::ChordToken* c : noMeter.chords)
    c->beams = imported;
  menc::addBeams(noMeter.graph, 3);
  EXPECT_EQ(noMeter.beams(), "B B") << "a measure without a meter keeps its beams";
}

TEST(AutoBeam, UnsavedListWhenNotReplacing)
{
  Staff staff(6, {"1/8", "1/8", "1/8", "1/8"});
  // With the last argument false the result goes to autoBeams and the stored list stays empty.
  menc::addBeams(staff.graph, 3, false);
  EXPECT_EQ(staff.beams(false), "B C C E");
  EXPECT_EQ(staff.beams(true), "- - - -");
}

TEST(AutoBeam, VoicesAndStavesAreBeamedApart)
{
  // Two staves, each with an upper voice of eighths and a lower voice of
  // quarters; the meter token sits on the first staff only and carries over.
  graph::MusicGraph g;
  std::vector<graph::ChordToken*> eighths;
  // The first island of the staff above. It outlives the loop pass, while previous starts anew for
  // each staff.
  graph::Island* above = nullptr;
  for (int staff = 0; staff < 2; staff++)
  {
    graph::Island* previous = nullptr;
    auto column = [&]() {
      auto* island = new graph::Island;
      if (previous == nullptr)
      {
        // Only the first columns are joined across staves, by InstantWiseLink; later columns are
        // reached part-wise along their own staff.
        if (above == nullptr)
          g.setTop(island);
        else
          above->connect(island, graph::InstantWiseLink, graph::Forward);
        above = island;
      }
      else
      {
        previous->connect(island, graph::PartWiseLink, graph::Forward);
      }
      previous = island;
      return island;
    };
    graph::Island* first = column();
    if (staff == 0)
    {
      auto* meter = new graph::MeterToken;
      meter->meter = 6;
      first->connect(meter, graph::TokenLink, graph::Forward);
    }
    for (int i = 0; i < 4; i++)
    {
      graph::Island* island = column();
      // Staff 0 gets voices 1 and 2, staff 1 gets voices 3 and 4. The quarters share islands with
      // the first and third eighths, so beaming by island instead of by voice would break the
      // group.
      eighths.push_back(addChord(island, Rational(1, 8), Rational(i, 8), 2 * staff + 1));
      if (i % 2 == 0)
        addChord(island, Rational(1, 4), Rational(i, 8), 2 * staff + 2);
    }
    column()->connect(new graph::BarlineToken, graph::TokenLink, graph::Forward);
  }
  menc::addBeams(g, 3);
  const int begin = 0x8011, cont = 0x8012, end = 0x8013;
  const int expected[] = {begin, cont, cont, end};
  // Eight eighths were collected, four per staff, so the pattern repeats: eighth 5 is the second
  // of the lower staff and must continue its beam.
  for (size_t i = 0; i < eighths.size(); i++)
    EXPECT_EQ(eighths[i]->beams, juce::Array<prim::uint16>{prim::uint16(expected[i % 4])}) << "eighth " << i;
}

TEST(AutoBeam, BeamCountFollowsTheWrittenValue)
{
  struct Count
  {
    Rational duration;
    int actual, normal;
    int beams;
  };
  // Tuplet durations are scaled back first: 1/24 times 3/2 is 1/16, hence two beams. A dot adds
  // none, so 3/16 counts as an eighth. Zero gives none, and the tiny last value, which would need
  // 38, stops at 16.
  const Count counts[] = {
      {Rational(1, 8), 0, 0, 1},  {Rational(3, 16), 0, 0, 1}, {Rational(1, 16), 0, 0, 2},
      {Rational(1, 32), 0, 0, 3}, {Rational(1, 4), 0, 0, 0},  {Rational(1, 1), 0, 0, 0},
      {Rational(1, 12), 3, 2, 1}, {Rational(1, 24), 3, 2, 2}, {Rational(0), 0, 0, 0},
      {Rational(1, 1L << 40), 0, 0, 16},
  };
  for (const Count& c : counts)
  {
    graph::ChordToken chord;
    chord.duration = c.duration;
    chord.tupletNum1 = c.actual;
    chord.tupletNum2a = c.normal;
    auto* note = new graph::NoteNode;
    note->raw = menc::Note(2, 0);
    chord.connect(note, graph::NoteLink, graph::Forward);
    EXPECT_EQ(menc::beamCount(chord), c.beams) << c.duration.Numerator() << "/" << c.duration.Denominator();
    // The same chord and duration now hold a rest, so the count must come from the note as well as
    // from the length.
    note->raw = menc::Note::rest();
    EXPECT_EQ(menc::beamCount(chord), 0) << "a rest";
    delete note;
  }
}
} // namespace
