#include "ReaderTestUtil.h"

#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "graph/ScoreNames.h"
#include "import/MusicBuilder.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace readertest;
using Rational = prim::Rational<long>;

graph::Island* next(graph::Node* node, int kind)
{
  return dynamic_cast<graph::Island*>(node != nullptr ? node->next(kind, graph::Forward) : nullptr);
}

// rows[staff][column] of the island grid, the analysis row last.
std::vector<std::vector<graph::Island*>> grid(const graph::Graph& g)
{
  std::vector<std::vector<graph::Island*>> rows;
  for (auto* first = dynamic_cast<graph::Island*>(g.getTop()); first != nullptr;
       first = next(first, graph::InstantWiseLink))
  {
    rows.emplace_back();
    for (graph::Island* i = first; i != nullptr; i = next(i, graph::PartWiseLink))
      rows.back().push_back(i);
  }
  return rows;
}

template <class T>
std::vector<T*> tokens(graph::Node* island)
{
  prim::Array<T*> found;
  graph::Node::collectLinked<T>(island, found, graph::TokenLink, graph::Forward, false);
  return std::vector<T*>(found.begin(), found.end());
}

template <class T>
bool linked(graph::Node* from, graph::Node* to, int kind)
{
  for (prim::int64 i = 0; i < from->getLinkCount(); i++)
  {
    const graph::Link link = from->getLink(i);
    if (link.kind == kind && link.source == from && link.target == to)
      return true;
  }
  return false;
}

menc::NoteData* noteRecord(const Rational& beat, const Rational& duration, const char* pitch, int staff, int voice,
                           bool chord = false)
{
  return new menc::NoteData(beat, duration, menc::pitchFromText(pitch), {}, {}, {}, chord, 1, staff, voice);
}

// A one-part score whose voices hold exactly the given records.
std::unique_ptr<menc::Score> handMade(const std::vector<int>& staves, const std::vector<std::vector<menc::ScoreData*>>& voices)
{
  auto score = std::make_unique<menc::Score>();
  juce::Array<int> staffNumbers, voiceNumbers;
  for (int s : staves)
    staffNumbers.add(s);
  for (size_t v = 0; v < voices.size(); v++)
    voiceNumbers.add(int(v + 1));
  auto* part = new menc::Part(1, "P", 64, staffNumbers, voiceNumbers);
  for (size_t v = 0; v < voices.size(); v++)
  {
    menc::Voice* voice = part->addVoice(int(v + 1));
    for (menc::ScoreData* r : voices[v])
      voice->add(r);
  }
  score->addPart(part);
  return score;
}

TEST(MusicBuilder, FourQuartersMakeFiveColumnsAndAnAnalysisRow)
{
  std::vector<menc::ScoreData*> quarters;
  for (int i = 0; i < 4; i++)
    quarters.push_back(noteRecord(Rational(i, 4), Rational(1, 4), "C5", 1, 1));
  auto score = handMade({1}, {quarters});
  score->beamStyle = 3;
  score->info.title = "Four";
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *score));

  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 2u) << "one staff and the analysis row";
  ASSERT_EQ(rows[0].size(), 5u);
  ASSERT_EQ(rows[1].size(), 5u);
  ASSERT_EQ(tokens<graph::BarlineToken>(rows[0][0]).size(), 1u);
  EXPECT_EQ(tokens<graph::BarlineToken>(rows[0][0])[0]->barline, 1);
  std::vector<graph::ChordToken*> chords;
  for (size_t c = 1; c < 5; c++)
  {
    const auto found = tokens<graph::ChordToken>(rows[0][c]);
    ASSERT_EQ(found.size(), 1u);
    chords.push_back(found[0]);
    EXPECT_EQ(found[0]->measure, 1);
    EXPECT_EQ(found[0]->staffIndexID, 1);
    EXPECT_EQ(found[0]->cachedVoiceID, 1);
    EXPECT_EQ(found[0]->beat, Rational(int(c - 1), 4));
    EXPECT_EQ(found[0]->instantDuration, Rational(1, 4));
    EXPECT_EQ(found[0]->tupletNum1, 1);
    EXPECT_EQ(found[0]->tupletNum2a, 1);
  }
  for (size_t c = 1; c < chords.size(); c++)
  {
    EXPECT_TRUE(linked<graph::ChordToken>(chords[c - 1], chords[c], graph::ContinuityLink)) << c;
    EXPECT_TRUE(linked<graph::ChordToken>(chords[c - 1], chords[c], graph::VoiceLink)) << c;
  }
  for (graph::Island* analysisIsland : rows[1])
    EXPECT_EQ(tokens<graph::AnalysisToken>(analysisIsland).size(), 1u);
  EXPECT_EQ(music.beamStyle, 3);
  EXPECT_EQ(music.scoreInfo.title, juce::String("Four"));
  EXPECT_EQ(music.voiceDirections, juce::Array<int>({0, 0}));

  music.removeAnalysisTokens();
  const auto cleared = grid(music);
  ASSERT_EQ(cleared.size(), 2u) << "the analysis row stays, empty";
  ASSERT_EQ(cleared[1].size(), 5u);
  for (graph::Island* analysisIsland : cleared[1])
    EXPECT_TRUE(tokens<graph::AnalysisToken>(analysisIsland).empty());
}

TEST(MusicBuilder, ChordsTiesAndVoiceLinks)
{
  // Voice 1: a chord of two tones, a half note, then a note tied to nothing
  // of its pitch; voice 2 (same staff): quarters, the second tied.
  auto tieEnd = [](menc::NoteData* n) {
    n->slurs.add(18);
    return n;
  };
  std::vector<menc::ScoreData*> upper{noteRecord(Rational(0), Rational(1, 4), "E5", 1, 1),
                                      noteRecord(Rational(0), Rational(1, 2), "G5", 1, 1, true),
                                      noteRecord(Rational(1, 4), Rational(1, 2), "G5", 1, 1),
                                      tieEnd(noteRecord(Rational(3, 4), Rational(1, 4), "A5", 1, 1))};
  std::vector<menc::ScoreData*> lower{noteRecord(Rational(0), Rational(1, 4), "C4", 1, 2),
                                      tieEnd(noteRecord(Rational(1, 4), Rational(1, 4), "C4", 1, 2)),
                                      noteRecord(Rational(1, 2), Rational(1, 4), "D4", 1, 2),
                                      noteRecord(Rational(3, 4), Rational(1, 4), "E4", 1, 2)};
  for (auto* r : upper)
    static_cast<menc::NoteData*>(r)->marks.add(769); // a fermata
  auto score = handMade({1}, {upper, lower});
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *score));
  const auto rows = grid(music);
  ASSERT_EQ(rows[0].size(), 5u);

  auto chordOf = [&](size_t column, int voice) -> graph::ChordToken* {
    for (graph::ChordToken* c : tokens<graph::ChordToken>(rows[0][column]))
      if (c->cachedVoiceID == voice)
        return c;
    return nullptr;
  };
  graph::ChordToken* first = chordOf(1, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->countNotes(), 2);
  EXPECT_EQ(first->duration, Rational(1, 4)) << "the chord keeps its first record's duration";
  graph::ArticulationMarking* marking = nullptr;
  EXPECT_TRUE(graph::Node::findLinked(first, marking, graph::MarkingLink, graph::Forward));
  EXPECT_EQ(marking->mark, 769);

  graph::ChordToken* half = chordOf(2, 1);
  graph::ChordToken* late = chordOf(4, 1);
  ASSERT_NE(half, nullptr);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(chordOf(3, 1), nullptr);
  EXPECT_TRUE(linked<graph::ChordToken>(half, late, graph::VoiceLink));
  EXPECT_FALSE(linked<graph::ChordToken>(half, late, graph::ContinuityLink)) << "voice 1 sat out a moment";
  graph::TieSpan* span = nullptr;
  graph::NoteNode* lateNote = nullptr;
  graph::Node::findLinked(late, lateNote, graph::NoteLink, graph::Forward);
  EXPECT_FALSE(graph::Node::findLinked(lateNote, span, graph::FloatLink, graph::Forward))
      << "the voice's note before has another pitch";

  graph::NoteNode* tiedFrom = nullptr;
  graph::NoteNode* tiedTo = nullptr;
  graph::Node::findLinked(chordOf(1, 2), tiedFrom, graph::NoteLink, graph::Forward);
  graph::Node::findLinked(chordOf(2, 2), tiedTo, graph::NoteLink, graph::Forward);
  EXPECT_EQ(tiedTo->getTiedFromNote(), tiedFrom);

  // Two voices on one staff: the lower one stems down and its rests go low.
  EXPECT_EQ(music.voiceDirections, juce::Array<int>({0, 1, -1}));
  ASSERT_EQ(music.orderedVoicesPerStaff.size(), 2);
  EXPECT_EQ(music.orderedVoicesPerStaff[1], juce::Array<int>({2, 1}));
  graph::NoteNode* lowNote = nullptr;
  graph::Node::findLinked(chordOf(1, 2), lowNote, graph::NoteLink, graph::Forward);
  EXPECT_EQ(lowNote->restPosition, -4);
}

TEST(MusicBuilder, MomentsThatMakeNoColumnAndTokensPerStaff)
{
  // A two-staff part, driven moment by moment.
  auto score = handMade({1, 2}, {{noteRecord(Rational(0), Rational(1), "C5", 1, 1)}});
  menc::Music music;
  menc::MusicBuilder builder(music);
  builder.scoreWalkerBegin(*score);

  menc::TempoData tempo("Lento", 1, 1, 60);
  menc::NoteData early(Rational(0), Rational(1, 4), menc::pitchFromText("C5"), {}, {}, {}, false, 1, 1, 1);
  builder.scoreWalkerMoment(*score, Rational(0), {&tempo, &early});
  menc::ClefData staffless(1, 1, 0);
  builder.scoreWalkerMoment(*score, Rational(0), {&staffless});
  EXPECT_EQ(grid(music)[0].size(), 1u) << "a tempo moment and a staff-0 moment make no column";

  menc::KeyData key(24, 1, 1);
  menc::MeterData meter(8, 1, 1);
  builder.scoreWalkerMoment(*score, Rational(0), {&key, &meter});
  menc::BarlineData barline(8, 1, 1);
  builder.scoreWalkerMoment(*score, Rational(0), {&barline});
  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 2u);
  for (int s = 0; s < 2; s++)
  {
    ASSERT_EQ(tokens<graph::KeySignatureToken>(rows[size_t(s)][1]).size(), 1u) << "one key per staff of the part";
    EXPECT_EQ(tokens<graph::KeySignatureToken>(rows[size_t(s)][1])[0]->key, 24);
    EXPECT_TRUE(tokens<graph::MeterToken>(rows[size_t(s)][1]).empty()) << "a later record of the same part";
    EXPECT_EQ(tokens<graph::BarlineToken>(rows[size_t(s)][2])[0]->barline, 8);
  }
}

TEST(MusicBuilder, ClefRunsMergeIntoTheirFirstMoment)
{
  menc::Music music;
  menc::MusicBuilder builder(music);
  menc::Score score;
  juce::Array<Rational> durations{Rational(0), Rational(0), Rational(0), Rational(1, 4), Rational(0),
                                  Rational(0)};
  std::vector<menc::ScoreWalker::Records> moments(6);
  moments[0].add(new menc::ClefData(1, 2, 2));
  moments[1].add(new menc::ClefData(4, 1, 1));
  moments[2].add(new menc::ClefData(2, 1, 3));
  moments[3].add(noteRecord(Rational(0), Rational(1, 4), "C5", 1, 1));
  moments[4].add(new menc::BarlineData(1, 1, 1));
  moments[5].add(new menc::ClefData(4, 1, 1));
  builder.scoreWalkerMomentsCollected(score, durations, moments);
  ASSERT_EQ(moments.size(), 4u) << "the two emptied clef moments are gone";
  ASSERT_EQ(durations.size(), 4);
  ASSERT_EQ(moments[0].size(), 3);
  EXPECT_EQ(moments[0][0]->getStaff(), 1) << "sorted by part, then staff";
  EXPECT_EQ(moments[0][1]->getStaff(), 3);
  EXPECT_EQ(moments[0][2]->getStaff(), 2);
  EXPECT_NE(dynamic_cast<menc::ClefData*>(moments[2][0]), nullptr) << "a clef after a barline moves before it";
  EXPECT_NE(dynamic_cast<menc::BarlineData*>(moments[3][0]), nullptr);
  EXPECT_EQ(durations[1], Rational(1, 4));
  for (auto& m : moments)
    menc::deleteScoreData(m);
}

TEST(MusicBuilder, StemDirectionsByStaff)
{
  // One staff with three voices (lowest, middle, highest), one staff with
  // one voice, and a voice that also appears on the second staff.
  std::vector<menc::ScoreData*> low{noteRecord(Rational(0), Rational(1, 4), "C4", 1, 1)};
  std::vector<menc::ScoreData*> middle{noteRecord(Rational(0), Rational(1, 4), "G4", 1, 2)};
  std::vector<menc::ScoreData*> high{noteRecord(Rational(0), Rational(1, 4), "E5", 1, 3)};
  std::vector<menc::ScoreData*> alone{noteRecord(Rational(0), Rational(1, 4), "C3", 2, 4)};
  auto score = handMade({1, 2}, {low, middle, high, alone});
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *score));
  EXPECT_EQ(music.voiceDirections, juce::Array<int>({0, -1, 0, 1, 0}));
  ASSERT_EQ(music.orderedVoicesPerStaff.size(), 3);
  EXPECT_EQ(music.orderedVoicesPerStaff[1], juce::Array<int>({1, 2, 3}));
  EXPECT_EQ(music.orderedVoicesPerStaff[2], juce::Array<int>({4}));


  menc::Score empty;
  menc::Music none;
  testing::internal::CaptureStdout();
  menc::buildFromScore(none, empty);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: could not get music node top."), std::string::npos);
  EXPECT_EQ(none.voiceDirections, juce::Array<int>({0}));
  EXPECT_EQ(none.orderedVoicesPerStaff.size(), 1);
}

// Rests have no height: an upper voice that rests while the lower one sounds
// is still the upper voice. Its rests counted as the lowest notes, so it was
// voted below and the voices' stems and rests were swapped. A voice that only
// ever sounds in unison with another was left out of its staff's voices.
TEST(MusicBuilder, RestsCastNoVoteOnTheOrderOfVoices)
{
  struct Case
  {
    const char* what;
    std::vector<const char*> upper, lower; // quarters of voices 1 and 2 on staff 1
    juce::Array<int> directions, ordered;
  };
  const Case cases[] = {
      {"the upper voice rests first", {"R", "R", "G5"}, {"C5", "C5", "C5"}, {0, 1, -1}, {2, 1}},
      {"the lower voice rests first", {"G5", "G5", "G5"}, {"R", "R", "C5"}, {0, 1, -1}, {2, 1}},
      // A voice that only rests on the staff is still listed there.
      {"one voice rests throughout", {"G5", "A5"}, {"R", "R"}, {0, 1, -1}, {2, 1}},
      // Voices heard only in unison cast no vote either, yet both are the
      // staff's voices (a unison interval; two parts sharing their notes).
      {"the voices sound only in unison", {"E4"}, {"E4"}, {0, 1, -1}, {2, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<menc::ScoreData*> upper, lower;
    for (size_t i = 0; i < c.upper.size(); i++)
      upper.push_back(noteRecord(Rational(long(i), 4), Rational(1, 4), c.upper[i], 1, 1));
    for (size_t i = 0; i < c.lower.size(); i++)
      lower.push_back(noteRecord(Rational(long(i), 4), Rational(1, 4), c.lower[i], 1, 2));
    auto score = handMade({1}, {upper, lower});
    menc::Music music;
    ASSERT_TRUE(menc::buildFromScore(music, *score));
    EXPECT_EQ(music.voiceDirections, c.directions);
    ASSERT_EQ(music.orderedVoicesPerStaff.size(), 2);
    EXPECT_EQ(music.orderedVoicesPerStaff[1], c.ordered);
  }

  // A unison under a third voice silences the vote of all three.
  std::vector<menc::ScoreData*> top{noteRecord(Rational(0), Rational(1, 4), "E5", 1, 1)};
  std::vector<menc::ScoreData*> second{noteRecord(Rational(0), Rational(1, 4), "C4", 1, 2)};
  std::vector<menc::ScoreData*> third{noteRecord(Rational(0), Rational(1, 4), "C4", 1, 3)};
  auto score = handMade({1}, {top, second, third});
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *score));
  ASSERT_EQ(music.orderedVoicesPerStaff.size(), 2);
  EXPECT_EQ(music.orderedVoicesPerStaff[1], juce::Array<int>({3, 2, 1}));
}

TEST(MusicBuilder, FailedWalkLeavesTheFirstColumn)
{
  auto score = handMade({1, 2}, {{noteRecord(Rational(0), Rational(1, 4), "C5", 1, 1)},
                                 {new menc::KeyData(24, 2, 2), noteRecord(Rational(0), Rational(1, 4), "C4", 2, 2)}});
  menc::Music music;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(menc::buildFromScore(music, *score));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Graph failed from scoreWalkerFinalize"), std::string::npos);
  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 2u) << "no analysis row";
  EXPECT_EQ(rows[0].size(), 1u);
  EXPECT_EQ(tokens<graph::BarlineToken>(rows[1][0]).size(), 1u);
}

TEST(MusicBuilder, ChoraleFromMusicXml)
{
  // Four parts on four staves: clef, key and meter columns, the notes, the
  // final barline and the analysis row.
  auto part = [](const char* pitch, const char* clef) {
    std::string attrs = attributes(1, "4", "4", 1, "major");
    if (std::string(clef) == "F")
      attrs.replace(attrs.find("<sign>G</sign><line>2</line>"), 28, "<sign>F</sign><line>4</line>");
    return measure(attrs + note(pitch, 2, "half") + note(pitch, 1, "quarter") +
                   note(pitch, 1, "quarter", 1, "<notations><fermata/></notations>"));
  };
  const Reading r = readText(document({{"Soprano", part("D5", "G")},
                                       {"Alto", part("B4", "G")},
                                       {"Tenor", part("G3", "F")},
                                       {"Bass", part("G2", "F")}}));
  ASSERT_NE(r.score, nullptr);
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *r.score));
  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 5u);
  ASSERT_EQ(rows[0].size(), 8u) << "start, clef, key, meter, three notes, barline";
  for (size_t s = 0; s < 4; s++)
  {
    EXPECT_EQ(tokens<graph::ClefToken>(rows[s][1])[0]->clef, s < 2 ? 1 : 2) << s;
    EXPECT_EQ(tokens<graph::KeySignatureToken>(rows[s][2])[0]->key, 25) << s;
    EXPECT_EQ(tokens<graph::MeterToken>(rows[s][3])[0]->meter, 8) << s;
    EXPECT_EQ(tokens<graph::ChordToken>(rows[s][4])[0]->duration, Rational(1, 2)) << s;
  }
  EXPECT_EQ(music.voiceDirections, juce::Array<int>({0, 0, 0, 0, 0}));
  graph::NoteNode* soprano = nullptr;
  graph::Node::findLinked(tokens<graph::ChordToken>(rows[0][4])[0], soprano, graph::NoteLink, graph::Forward);
  EXPECT_EQ(menc::MakePitch(soprano->raw, 1).getPitchKey(), menc::pitchFromText("D5").getPitchKey());
  graph::MarkFloat* fermata = nullptr;
  EXPECT_FALSE(graph::Node::findLinked(tokens<graph::ChordToken>(rows[0][6])[0], fermata, graph::FloatLink,
                                       graph::Forward));
  graph::ArticulationMarking* articulation = nullptr;
  EXPECT_TRUE(graph::Node::findLinked(tokens<graph::ChordToken>(rows[0][6])[0], articulation, graph::MarkingLink,
                                      graph::Forward))
      << "a fermata is an articulation mark";
}

// A fermata holds its whole chord, whichever of the chord's notes the file
// writes it on: programs write it on the first note, the top one or every
// one. The chord takes its marks from its first note, so one written on
// another note was lost from the score.
TEST(MusicBuilder, AFermataOnAnyNoteOfAChordHoldsTheChord)
{
  const std::string fermata = "<notations><fermata/></notations>";
  struct Case
  {
    bool onTone[3]; // C4, E4, G4: the written order of the chord's notes
    int fermatas;   // the chord's fermata marks in the graph
  };
  const Case cases[] = {
      {{true, false, false}, 1}, {{false, true, false}, 1}, {{false, false, true}, 1},
      {{true, true, true}, 1},   {{false, false, false}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.onTone[0]) + std::to_string(c.onTone[1]) + std::to_string(c.onTone[2]));
    const char* pitches[] = {"C4", "E4", "G4"};
    std::string chord;
    for (int i = 0; i < 3; i++)
      chord += note(pitches[i], 4, "whole", 1, c.onTone[i] ? fermata : "", i > 0);
    // The second voice's chord, after a backup, is found another way.
    const std::string lower = "<backup><duration>4</duration></backup>" + note("C3", 4, "whole", 2) +
                              note("G3", 4, "whole", 2, c.onTone[2] ? fermata : "", true);
    const Reading r = readText(document(measure(attributes() + chord + lower)));
    ASSERT_NE(r.score, nullptr);
    menc::Music music;
    ASSERT_TRUE(menc::buildFromScore(music, *r.score));
    const auto rows = grid(music);
    ASSERT_EQ(rows[0].size(), 6u) << "start, clef, key, meter, the chords, barline";
    const auto chords = tokens<graph::ChordToken>(rows[0][4]);
    ASSERT_EQ(chords.size(), 2u);
    for (graph::ChordToken* chordToken : chords)
    {
      prim::Array<graph::ArticulationMarking*> marks;
      graph::Node::collectLinked<graph::ArticulationMarking>(chordToken, marks, graph::MarkingLink, graph::Forward,
                                                             false);
      const int expected = chordToken->cachedVoiceID == 1 ? c.fermatas : (c.onTone[2] ? 1 : 0);
      EXPECT_EQ(marks.n(), expected) << "voice " << chordToken->cachedVoiceID;
    }
  }
}
} // namespace

namespace
{
// The staff-2 cells of the grid that hold a token of type T, by column.
template <class T>
std::vector<size_t> columnsWith(const std::vector<graph::Island*>& row)
{
  std::vector<size_t> columns;
  for (size_t c = 0; c < row.size(); c++)
    if (!tokens<T>(row[c]).empty())
      columns.push_back(c);
  return columns;
}

TEST(MusicBuilder, ClefChangedAfterBackupStandsAtItsTimeOnItsStaff)
{
  // A piano's left hand changes clef halfway through a measure while the
  // right hand holds a whole note, and changes back in the next. In the
  // third it changes in one of its two voices while the other holds a half
  // note across the change. Each clef stands before the note written after
  // it, and the notes after it are read in it.
  const Reading r = readFixture("exported/left-hand-clef-change.xml");
  ASSERT_NE(r.score, nullptr);
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *r.score));
  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<graph::Island*>& lower = rows[1];
  std::vector<std::pair<Rational, int>> clefsAndNotes; // the beat of a note, or the clef code with beat -1
  for (graph::Island* island : lower)
  {
    for (graph::ClefToken* clef : tokens<graph::ClefToken>(island))
      clefsAndNotes.push_back({Rational(-1), clef->clef});
    for (graph::ChordToken* chord : tokens<graph::ChordToken>(island))
    {
      graph::NoteNode* note = nullptr;
      ASSERT_TRUE(graph::Node::findLinked(chord, note, graph::NoteLink, graph::Forward));
      short clef = 0;
      for (auto it = clefsAndNotes.rbegin(); it != clefsAndNotes.rend() && clef == 0; ++it)
        if (it->first == Rational(-1))
          clef = short(it->second);
      // The note's position read back through the clef before it gives the
      // pitch it was written with.
      clefsAndNotes.push_back({chord->beat, menc::MakePitch(note->raw, clef).getMIDIKey()});
    }
  }
  const std::vector<std::pair<Rational, int>> expected = {
      {Rational(-1), 2},  {Rational(0), 48},    {Rational(1, 4), 52}, {Rational(-1), 1}, {Rational(1, 2), 60},
      {Rational(3, 4), 64}, {Rational(0), 67}, {Rational(-1), 2},    {Rational(1, 2), 55}, {Rational(0), 48},
      {Rational(0), 40},    {Rational(1, 2), 50}, {Rational(-1), 1},  {Rational(3, 4), 60}};
  EXPECT_EQ(clefsAndNotes, expected);
  // The upper staff's whole notes are not split by the lower staff's clefs.
  EXPECT_EQ(columnsWith<graph::ChordToken>(rows[0]).size(), 3u);
}
} // namespace

namespace
{
TEST(MusicBuilder, TenorVoiceNotesStandAnOctaveUpOnTheStaffAtTheirPitch)
{
  // A tenor's middle C, written C4 under the treble clef with the 8 below,
  // stands in the third space as the treble clef's C5 does, and reads back as
  // C4.
  const std::string attrs = attributes(1, "4", "4", 0, "major");
  const std::string tenor = std::string(attrs).replace(
      attrs.find("<sign>G</sign><line>2</line>"), 28,
      "<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>");
  const Reading r = readText(document({{"Tenor", measure(tenor + note("C4", 4, "whole"))}}));
  ASSERT_NE(r.score, nullptr);
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *r.score));
  const auto rows = grid(music);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(tokens<graph::ClefToken>(rows[0][1]).size(), 1u);
  EXPECT_EQ(tokens<graph::ClefToken>(rows[0][1])[0]->clef, 10);
  graph::NoteNode* note = nullptr;
  ASSERT_TRUE(graph::Node::findLinked(tokens<graph::ChordToken>(rows[0][4])[0], note, graph::NoteLink,
                                      graph::Forward));
  EXPECT_EQ(note->raw.getStaffPosition(), menc::Note(1, menc::pitchFromText("C5")).getStaffPosition());
  EXPECT_EQ(menc::MakePitch(note->raw, 10).getMIDIKey(), 60);
}
} // namespace

namespace
{
// Each chord of the graph as its first note's pitch (read in the treble
// clef) and the time its column starts, counted through the columns' instant durations as the theory walk
// and playback count it.
std::vector<std::string> onsets(const menc::Music& music)
{
  const auto rows = grid(music);
  std::vector<std::string> found;
  Rational time(0);
  for (size_t c = 0; !rows.empty() && c < rows[0].size(); c++)
  {
    Rational duration(0);
    for (size_t s = 0; s + 1 < rows.size(); s++)
      for (graph::ChordToken* chord : tokens<graph::ChordToken>(rows[s][c]))
      {
        graph::NoteNode* note = nullptr;
        if (graph::Node::findLinked(chord, note, graph::NoteLink, graph::Forward))
          found.push_back(std::string(menc::Note::toString(menc::MakePitch(note->raw, 1), 1).utf8()) + "@" +
                          menc::RationalToString(time).utf8());
        if (duration == Rational(0))
          duration = chord->instantDuration;
      }
    time += duration;
  }
  return found;
}
} // namespace

// A voice that rests while every other voice holds its note (a forward, or a
// hidden rest, in the second voice) keeps its time: the note after the rest,
// and everything after it, starts when it is written to.
TEST(MusicBuilder, ARestNoOtherVoiceMovesAgainstKeepsItsTime)
{
  struct Case
  {
    const char* what;
    std::string silence;
  };
  const Case cases[] = {
      {"forward", "<forward><duration>2</duration></forward>"},
      {"hidden rest", "<note print-object=\"no\"><rest/><duration>2</duration><voice>2</voice><type>half</type></note>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(measure(attributes(1) + note("A5", 4, "whole", 1) +
                                                "<backup><duration>4</duration></backup>" +
                                                note("C5", 1, "quarter", 2) + c.silence +
                                                note("B4", 1, "quarter", 2)) +
                                        measure(note("G5", 4, "whole", 1))));
    ASSERT_NE(r.score, nullptr);
    menc::Music music;
    ASSERT_TRUE(menc::buildFromScore(music, *r.score));
    EXPECT_EQ(onsets(music), (std::vector<std::string>{"A5@0/1", "C5@0/1", "B4@3/4", "G5@1/1"}));
  }
}

// A piano chord whose lower tone is written on the left hand's staff stands
// on its first note's staff at the pitches written.
TEST(MusicBuilder, AChordToneOnTheOtherStaffKeepsItsPitch)
{
  const std::string piano = "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
                            "<beats>4</beats><beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\">"
                            "<sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line>"
                            "</clef></attributes>";
  const Reading r = readText(document(measure(piano + note("E5", 4, "whole", 1, "<staff>1</staff>") +
                                              note("G3", 4, "whole", 1, "<staff>2</staff>", true) +
                                              "<backup><duration>4</duration></backup>" +
                                              note("C3", 4, "whole", 5, "<staff>2</staff>"))));
  ASSERT_NE(r.score, nullptr);
  menc::Music music;
  ASSERT_TRUE(menc::buildFromScore(music, *r.score));
  const auto rows = grid(music);
  std::vector<int> keys;
  for (graph::Island* island : rows[0])
    for (graph::ChordToken* chord : tokens<graph::ChordToken>(island))
    {
      prim::Array<graph::NoteNode*> notes;
      graph::Node::collectLinked<graph::NoteNode>(chord, notes, graph::NoteLink, graph::Forward, false);
      for (graph::NoteNode* n : notes)
        keys.push_back(menc::MakePitch(n->raw, 1).getMIDIKey());
    }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{55, 76}));
}

// A voice of one piano staff that crosses to the other for a few notes (no
// backup between) belongs to its own staff: it is listed there alone, so the
// analysis counts it once, and the votes of its visit decide no stems. Listed
// on both staves, every sonority's walk counted one voice too many, and the
// voice and the voices of the staff it visited took their stems from the
// visit.
TEST(MusicBuilder, AVoiceCrossingToTheOtherStaffBelongsToItsOwnStaff)
{
  const std::string piano = "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
                            "<beats>4</beats><beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\">"
                            "<sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line>"
                            "</clef></attributes>";
  const std::string upper = "<staff>1</staff>", lower = "<staff>2</staff>", back = "<backup><duration>4</duration></backup>";
  const std::string leftHand = back + note("C3", 2, "half", 5, lower) + note("G2", 2, "half", 5, lower);
  struct Case
  {
    const char* what;
    std::string measures;
    std::vector<int> directions; // by voice number from 0
    std::vector<std::vector<int>> perStaff;
  };
  const Case cases[] = {
      {"the right hand's one voice goes down for two notes",
       measure(piano + note("E5", 1, "quarter", 1, upper) + note("D5", 1, "quarter", 1, upper) +
               note("C4", 1, "quarter", 1, lower) + note("B3", 1, "quarter", 1, lower) + leftHand) +
           measure(note("C5", 4, "whole", 1, upper) + back + note("C3", 4, "whole", 5, lower)),
       {0, 0, 0},
       {{}, {1}, {2}}},
      {"the lower of two right-hand voices goes down",
       measure(piano + note("E5", 4, "whole", 1, upper) + back + note("G4", 2, "half", 2, upper) +
               note("E4", 1, "quarter", 2, lower) + note("D4", 1, "quarter", 2, lower) + leftHand) +
           measure(note("E5", 4, "whole", 1, upper) + back + note("C5", 4, "whole", 2, upper) + back +
                   note("C3", 4, "whole", 5, lower)),
       {0, 1, -1, 0},
       {{}, {2, 1}, {3}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.measures));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    menc::Music music;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(menc::buildFromScore(music, *r.score));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR"), std::string::npos);
    EXPECT_EQ(std::vector<int>(music.voiceDirections.begin(), music.voiceDirections.end()), c.directions);
    std::vector<std::vector<int>> perStaff;
    for (const juce::Array<int>& voices : music.orderedVoicesPerStaff)
      perStaff.emplace_back(voices.begin(), voices.end());
    EXPECT_EQ(perStaff, c.perStaff);
    // The visit still stands on the lower staff.
    const auto rows = grid(music);
    int lowerStaffChordsOfTheRightHand = 0;
    for (graph::Island* island : rows[1])
      for (graph::ChordToken* chord : tokens<graph::ChordToken>(island))
        lowerStaffChordsOfTheRightHand += chord->cachedVoiceID != c.perStaff[2][0] ? 1 : 0;
    EXPECT_EQ(lowerStaffChordsOfTheRightHand, 2);
  }
}
