/*
 * Walks scores of several voices in step and checks the moments that come out, where a moment is
 * the set of records starting together and the time until the next set. Most scores are read from
 * small MusicXML texts; those the reader would not produce are built by hand from records. A
 * recording walker turns each callback into text or a count, so that the direct walk and the
 * deferred one, which collects the moments before replaying them, can be held to the same list.
 * Further tests cover voices that drift apart, the walker that reports disagreeing attributes, and
 * the cursors that group a voice's records.
 */
#include "ReaderTestUtil.h"

#include "graph/ScoreNames.h"
#include "import/ScoreWalker.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace readertest;
using Rational = prim::Rational<long>;

// Records every moment as "duration: record kinds" (C clef, K key, M meter,
// B barline, or the note's pitch and duration).
class Recorder : public menc::ScoreWalker
{
public:
  std::vector<std::string> moments;
  // Counts of the callbacks, so a test can see that each walk begins and finalizes once. A
  // recorder is not reset between walks; the tests make a new one for each mode.
  int begun = 0, finalized = 0, collected = 0;
  bool failedFlag = false;

  void scoreWalkerBegin(const menc::Score&) override { begun++; }
  // Also called when the walk fails, with failed set.
  void scoreWalkerFinalize(const menc::Score&, bool failed) override
  {
    finalized++;
    failedFlag = failed;
  }
  // Belongs to the deferred mode alone, and comes only when all moments could be collected. The
  // two lists run in parallel: entry i of each describes the same moment.
  void scoreWalkerMomentsCollected(const menc::Score&, juce::Array<Rational>& durations,
                                   std::vector<Records>& lists) override
  {
    collected++;
    EXPECT_EQ(size_t(durations.size()), lists.size());
  }
  void scoreWalkerMoment(const menc::Score&, const Rational& d, const Records& records) override
  {
    std::string text = menc::RationalToString(d).utf8() + std::string(":");
    // Records come in the order of the parts, so "C5/1/2 C4/1/4" names the upper part's note
    // first. A tempo mark is written as T and anything else, a null record included, as ?.
    for (const menc::ScoreData* r : records)
    {
      text += ' ';
      if (auto* n = dynamic_cast<const menc::NoteData*>(r))
        text += std::string(menc::Note::toString(n->getNote(), 2).utf8()) + "/" +
                menc::RationalToString(n->getDuration()).utf8();
      else if (dynamic_cast<const menc::ClefData*>(r))
        text += 'C';
      else if (dynamic_cast<const menc::KeyData*>(r))
        text += 'K';
      else if (dynamic_cast<const menc::MeterData*>(r))
        text += 'M';
      else if (dynamic_cast<const menc::BarlineData*>(r))
        text += 'B';
      else if (dynamic_cast<const menc::TempoData*>(r))
        text += 'T';
      else
        text += '?';
    }
    moments.push_back(text);
  }
};

std::string twoParts(const std::string& upper, const std::string& lower)
{
  return document({{"Upper", upper}, {"Lower", lower}});
}

TEST(ScoreWalker, MomentsOfTwoPartsInBothModes)
{
  // A half note over two quarters, then a chord whose tone is written longer
  // than its note (and read with the note's length).
  const std::string upper = measure(attributes() + note("C5", 2, "half") + note("E5", 1, "quarter") +
                                    note("G5", 1, "quarter") + note("C6", 2, "half", 1, "", true));
  const std::string lower = measure(attributes() + note("C4", 1, "quarter") + note("D4", 1, "quarter") +
                                    note("E4", 2, "half"));
  const Reading r = readText(twoParts(upper, lower));
  ASSERT_NE(r.score, nullptr);
  // A moment lasts until the next record is due. C5 has 1/2 and C4 1/4, so the first moment takes
  // 1/4; D4 then stands alone, since C5 is listed only where it starts. C6 is written as a half
  // but read with G5's 1/4. Attributes and barlines take no time.
  const std::vector<std::string> expected = {
      "0/1: C C", "0/1: K K", "0/1: M M", "1/4: C5/1/2 C4/1/4", "1/4: D4/1/4",
      "1/4: E5/1/4 E4/1/2", "1/4: G5/1/4 C6/1/4", "0/1: B B",
  };
  for (const bool deferred : {false, true})
  {
    Recorder walker;
    EXPECT_TRUE(walker.walk(*r.score, deferred));
    EXPECT_EQ(walker.moments, expected) << (deferred ? "deferred" : "direct");
    EXPECT_EQ(walker.begun, 1);
    EXPECT_EQ(walker.finalized, 1);
    // The direct walk hands out moments as it finds them and has no collecting step to report.
    EXPECT_EQ(walker.collected, deferred ? 1 : 0);
    EXPECT_FALSE(walker.failedFlag);
    EXPECT_TRUE(walker.message.isEmpty());
  }
}

TEST(ScoreWalker, TempoMarksAndClefsOfOnePartStandAlone)
{
  // Only the upper part has tempo marks, only the lower changes its clef; the
  // other part goes on with its notes meanwhile.
  const auto tempo = [](int bpm) {
    return "<direction><direction-type><words>T</words></direction-type><sound tempo=\"" + std::to_string(bpm) +
           "\"/></direction>";
  };
  // Attributes with nothing but a clef, so that a clef change can stand between two notes.
  const std::string bass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
  const std::string upper =
      measure(attributes() + tempo(96) + note("C5", 2, "half") + tempo(80) + note("E5", 2, "half"));
  const std::string lower =
      measure(attributes() + note("C4", 1, "quarter") + bass + note("D4", 1, "quarter") + note("E4", 2, "half")) +
      measure(note("F4", 4, "whole") + bass);
  const Reading r = readText(twoParts(upper + measure(note("G5", 4, "whole")), lower));
  ASSERT_NE(r.score, nullptr);
  // Each mark or clef is a moment of length 0 with a single record. The bass clef comes at 1/4
  // while C5 still has 1/4 to sound, which D4 then uses up; the next tempo mark comes at 1/2,
  // before both parts go on.
  const std::vector<std::string> expected = {
      "0/1: C C", "0/1: K K", "0/1: M M", "0/1: T", "1/4: C5/1/2 C4/1/4", "0/1: C", "1/4: D4/1/4", "0/1: T",
      "1/2: E5/1/2 E4/1/2", "0/1: B B", "1/1: G5/1/1 F4/1/1", "0/1: C", "0/1: B B",
  };
  for (const bool deferred : {false, true})
  {
    Recorder walker;
    EXPECT_TRUE(walker.walk(*r.score, deferred)) << walker.message.utf8();
    EXPECT_EQ(walker.moments, expected) << (deferred ? "deferred" : "direct");
  }
  // The checking walk finds nothing to report.
  menc::XercesXmlDocument document;
  // This walker writes its findings into the document's messages, so an empty message list means
  // the parts agree.
  menc::MusicXmlMomentWalker checker(document);
  EXPECT_TRUE(checker.walk(*r.score, false));
  EXPECT_EQ(document.getNumMessages(), 0) << document.getMessage(0).utf8();
}

TEST(ScoreWalker, MisalignedMeasureStopsTheWalk)
{
  const std::string four = note("C5", 1, "quarter") + note("D5", 1, "quarter") + note("E5", 1, "quarter") +
                           note("F5", 1, "quarter");
  // The upper part has five quarters in measure 2 and the lower four. At 1/1 a note therefore
  // meets a barline, and the two cannot form a moment.
  const std::string upper = measure(attributes() + four) + measure(four + note("G5", 1, "quarter"));
  const std::string lower = measure(attributes() + four) + measure(four);
  const Reading r = readText(twoParts(upper, lower));
  ASSERT_NE(r.score, nullptr);
  for (const bool deferred : {false, true})
  {
    Recorder walker;
    EXPECT_FALSE(walker.walk(*r.score, deferred));
    EXPECT_TRUE(walker.failedFlag);
    EXPECT_EQ(walker.collected, 0) << "no replay after a failure";
    // Directly, 12 moments pass before the failure: clef, key, meter, four quarters and a barline
    // in measure 1, then four quarters in measure 2. The deferred walk fails while collecting and
    // hands out none.
    EXPECT_EQ(walker.moments.size(), deferred ? 0u : 12u);
    const std::string message = walker.message.utf8();
    // rfind() with position 0 can match only at the start, so this checks a prefix. The beat 1/1
    // belongs to the fifth quarter.
    EXPECT_EQ(message.rfind("Misaligned score data: In measure 2:\n  Voice 1:\n  <Note beat: 1/1", 0), 0u)
        << message;
    EXPECT_NE(message.find("  Voice 2:\n  <Barline type: standard-barline part: 2 staff: 2>\n"), std::string::npos)
        << message;
  }
}

TEST(ScoreWalker, CheckingWalkerReportsAttributesThatDisagree)
{
  // Hand-made voices: the reader never lets parts disagree like this.
  menc::Score score;
  // One number serves as part, staff and voice. The records are given away: the voice takes them,
  // the part has the voice and the score the part.
  auto addPart = [&score](int number, std::vector<menc::ScoreData*> records) {
    auto* part = new menc::Part(number, "P", 64, {number}, {number});
    menc::Voice* voice = part->addVoice(number);
    for (menc::ScoreData* r : records)
      voice->add(r);
    score.addPart(part);
  };
  // The beat is 0 in both measures, as each holds a single quarter.
  auto quarter = [](int part) {
    return new menc::NoteData(Rational(0), Rational(1, 4), menc::Note(0, 2, 4), {}, {}, {}, false, part, part, part);
  };
  // Both lists have seven records so that the walk pairs them by position: clef with meter, key 24
  // with 25, meter 8 with 7, barline 1 with 12. The quarters and the last barlines, 8 in both,
  // agree and give no message.
  addPart(1, {new menc::ClefData(1, 1, 1), new menc::KeyData(24, 1, 1), new menc::MeterData(8, 1, 1), quarter(1),
              new menc::BarlineData(1, 1, 1), quarter(1), new menc::BarlineData(8, 1, 1)});
  addPart(2, {new menc::MeterData(8, 2, 2), new menc::KeyData(25, 2, 2), new menc::MeterData(7, 2, 2), quarter(2),
              new menc::BarlineData(12, 2, 2), quarter(2), new menc::BarlineData(8, 2, 2)});

  menc::XercesXmlDocument document;
  menc::MusicXmlMomentWalker walker(document);
  // The measure number is -1 outside a walk, before it as well as after it.
  EXPECT_EQ(walker.getMeasure(), -1);
  EXPECT_TRUE(walker.walk(score, false)) << "disagreements do not stop the walk";
  EXPECT_EQ(walker.getMeasure(), -1);
  std::vector<std::string> messages;
  for (int i = 0; i < document.getNumMessages(); i++)
    messages.push_back(document.getMessage(i).utf8());
  // Each message names the first part's record and then the second's. The barline still counts as
  // part of the measure it closes, hence measure 1.
  const std::vector<std::string> expected = {
      "Error: Xml Score Walker: In measure 1: Clef treble-clef is aligned with non-clef data.",
      "Error: Xml Score Walker: In measure 1: Key C-major is aligned with the different key G-major.",
      "Error: Xml Score Walker: In measure 1: Meter 4/4 is aligned with the different meter 3/4.",
      "Error: Xml Score Walker: In measure 1: Barline standard-barline is aligned with the different barline "
      "end-repeat-barline.",
  };
  EXPECT_EQ(messages, expected);
  EXPECT_TRUE(document.hasError());
}

TEST(ScoreWalker, CursorsAndCopies)
{
  // Positions used below: 0 and 1 clefs, 2 key, 3 and 4 a chord, 5 a single note, 6 the barline.
  menc::Voice voice(3);
  voice.add(new menc::ClefData(1, 1, 1));
  voice.add(new menc::ClefData(4, 1, 2));
  voice.add(new menc::KeyData(24, 1, 1));
  auto* chordRoot = new menc::NoteData(Rational(0), Rational(1, 2), menc::Note(0, 2, 4), {}, {}, {}, false, 1, 1, 3);
  auto* chordTone = new menc::NoteData(Rational(0), Rational(1, 4), menc::Note(2, 2, 4), {}, {}, {}, true, 1, 1, 3);
  voice.add(chordRoot);
  voice.add(chordTone);
  voice.add(new menc::NoteData(Rational(1, 4), Rational(1, 4), menc::Note(4, 2, 4), {}, {}, {}, false, 1, 1, 3));
  voice.add(new menc::BarlineData(1, 1, 1));

  // The run ends at the key, the first record of another type; the clefs' different staves don't
  // split it. Kind 2 marks records without duration, kind 1 notes.
  auto clefs = menc::ScoreWalker::makeCursor(&voice, 0);
  EXPECT_EQ(clefs->kind, 2);
  EXPECT_EQ(clefs->items.size(), 2) << "a run of clefs is one cursor";
  // The cursor takes the note at 3 and the chord tone at 4, and stops at 5, which doesn't have the
  // chord flag. The remaining time is the smaller of 1/2 and 1/4.
  auto chord = menc::ScoreWalker::makeCursor(&voice, 3);
  EXPECT_EQ(chord->kind, 1);
  EXPECT_EQ(chord->items.size(), 2);
  EXPECT_EQ(chord->remaining, Rational(1, 4)) << "a chord lasts as long as its shortest tone";
  // A position past the end still gives a cursor, holding one null item, so code that reads its
  // items has to expect null.
  auto outside = menc::ScoreWalker::makeCursor(&voice, 99);
  EXPECT_EQ(outside->kind, 2);
  EXPECT_EQ(outside->items.size(), 1);
  EXPECT_EQ(outside->items[0], nullptr);

  EXPECT_EQ(menc::ScoreWalker::describeCursor(chord.get()).utf8(),
            std::string("Voice 3:\n  ") + chordRoot->toString().utf8() + "\n  " + chordTone->toString().utf8() +
                "\n");
  EXPECT_EQ(menc::ScoreWalker::describeCursor(nullptr).utf8(), std::string("0\n"));
  EXPECT_EQ(menc::ScoreWalker::measureOfRecord(voice, voice.getItem(6)), 1);
  EXPECT_EQ(menc::ScoreWalker::measureOfRecord(voice, chordRoot), 1);
  // Equal in content to the voice's key but a different object: the search goes by address, and 0
  // means not found.
  menc::KeyData stranger(24, 1, 1);
  EXPECT_EQ(menc::ScoreWalker::measureOfRecord(voice, &stranger), 0);

  // The null in the middle checks that copying keeps positions: copy i always belongs to record i.
  menc::ScoreWalker::Records records{voice.getItem(0), nullptr, chordRoot, voice.getItem(6)};
  menc::ScoreWalker::Records copies = menc::ScoreWalker::copyMomentData(records);
  ASSERT_EQ(copies.size(), 4);
  EXPECT_EQ(copies[1], nullptr);
  for (int i : {0, 2, 3})
  {
    EXPECT_NE(copies[i], records[i]);
    EXPECT_EQ(copies[i]->toString(), records[i]->toString());
  }
  // The copies belong to the caller and are freed here. The originals must not be, because the
  // voice still owns them.
  menc::deleteScoreData(copies);
}
} // namespace
