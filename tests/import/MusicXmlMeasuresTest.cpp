#include "ReaderTestUtil.h"

#include "graph/ScoreNames.h"
#include "import/ScoreWalker.h"
#include "score/BarlineData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace readertest;

std::string backup(int duration)
{
  return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}

std::string forward(int duration)
{
  return "<forward><duration>" + std::to_string(duration) + "</duration></forward>";
}

std::string rightBarline(const std::string& content)
{
  return "<barline location=\"right\">" + content + "</barline>";
}

std::string leftBarline(const std::string& content)
{
  return "<barline location=\"left\">" + content + "</barline>";
}

// The records of every voice of the first part, in voice order.
Strings allVoices(const Reading& r)
{
  Strings texts;
  for (int v = 0; r.score != nullptr && v < r.score->getPart(0)->getNumVoiceList(); v++)
  {
    texts.push_back("voice " + std::to_string(v + 1));
    for (const auto& t : r.voice(0, v))
      texts.push_back(t);
  }
  return texts;
}

TEST(MusicXmlMeasures, TwoVoicesWrittenWithBackupInterleaveByOnset)
{
  const Reading r = readText(document(measure(attributes(2) + note("E5", 2, "quarter", 1) + note("F5", 2, "quarter", 1) +
                                              note("G5", 4, "half", 1) + backup(8) + note("C4", 4, "half", 2) +
                                              note("D4", 3, "quarter", 2, "<dot/>") + note("E4", 1, "eighth", 2))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(allVoices(r), (Strings{
                              "voice 1",
                              clef,
                              cMajor,
                              fourFour,
                              "<Note beat: 0/1 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/2 dur: 1/2 note: G5 part: 1 staff: 1 voice: 1>",
                              barline,
                              "voice 2",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 1/2 dur: 3/8 note: D4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 7/8 dur: 1/8 note: E4 part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                          }));
}

// A note written after a backup never leaves its measure: when no note of the
// measure starts early enough it goes before the measure's first note, after
// the clef, key and meter that lead it, and never into the measure before.
TEST(MusicXmlMeasures, BackupInsertionStaysInsideTheMeasure)
{
  const std::string first = measure(attributes(1) + forward(2) + note("G4", 2, "half", 1) + backup(4) +
                                    note("C4", 2, "half", 2) + note("D4", 2, "half", 2));
  const std::string second = measure(forward(1) + note("A4", 3, "half", 1, "<dot/>") + backup(4) +
                                     note("E4", 4, "whole", 2));
  const Reading r = readText(document(first + second));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(allVoices(r), (Strings{
                              "voice 1",
                              clef,
                              cMajor,
                              fourFour,
                              "<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 0 voice: 1>",
                              "<Note beat: 1/2 dur: 1/2 note: G4 part: 1 staff: 1 voice: 1>",
                              barline,
                              "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 0 voice: 1>",
                              "<Note beat: 1/4 dur: 3/4 note: A4 part: 1 staff: 1 voice: 1>",
                              barline,
                              "voice 2",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 1/2 dur: 1/2 note: D4 part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/1 note: E4 part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                          }));
}

// A measure is short (a pickup, moved to end at its barline) only when no
// voice reaches its end: a full measure whose last-written voice stops early
// stays where it is.
TEST(MusicXmlMeasures, ShortMeasuresAreJudgedByTheFurthestVoice)
{
  struct Case
  {
    const char* what;
    std::string content;
    Strings notes;
  };
  const Case cases[] = {
      {"pickup", note("G4", 1, "quarter"), {"<Note beat: 1/2 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>"}},
      {"pickup closed by a light-heavy barline",
       note("G4", 1, "quarter") + rightBarline("<bar-style>light-heavy</bar-style>"),
       {"<Note beat: 0/1 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>"}},
      {"full measure, second voice shorter",
       note("G4", 3, "half", 1, "<dot/>") + backup(3) + note("C4", 1, "quarter", 2),
       {"<Note beat: 0/1 dur: 3/4 note: G4 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/4 note: C4 part: 1 staff: 1 voice: 2>"}},
      {"two-voice pickup", note("G4", 1, "quarter", 1) + backup(1) + note("C4", 1, "quarter", 2),
       {"<Note beat: 1/2 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/4 note: C4 part: 1 staff: 1 voice: 2>"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(measure(attributes(1, "3") + c.content)));
    ASSERT_NE(r.score, nullptr);
    Strings notes;
    for (int v = 0; v < r.score->getPart(0)->getNumVoiceList(); v++)
      for (const auto& t : r.voice(0, v))
        if (t.rfind("<Note", 0) == 0 && t.find("note: R") == std::string::npos)
          notes.push_back(t);
    EXPECT_EQ(notes, c.notes);
  }
}

// The short last measure that completes a pickup starts on its downbeat,
// whatever barline closes it; only the first measure is moved to its end.
// A measure split in two writes its second piece as an implicit measure (it
// does not count): the first piece starts on the downbeat and the second
// ends at the barline. Pushed to the end like a pickup, the first piece's
// notes stood a beat late. A section that ends short before the next one's
// pickup, behind a start repeat, is such a split too.
TEST(MusicXmlMeasures, AMeasureSplitBeforeAnImplicitMeasureStartsOnTheDownbeat)
{
  const auto implicitMeasure = [](const std::string& content) {
    return "<measure number=\"X1\" implicit=\"yes\">" + content + "</measure>\n";
  };
  const std::string repeat = leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>");
  struct Case
  {
    const char* what;
    std::string second, third;
  };
  const Case cases[] = {
      {"an invisible barline between the pieces",
       note("D5", 2, "half") + note("E5", 1, "quarter") + rightBarline("<bar-style>none</bar-style>"),
       note("F5", 1, "quarter")},
      {"the next section's pickup behind a start repeat", note("D5", 2, "half") + note("E5", 1, "quarter"),
       repeat + note("F5", 1, "quarter")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(measure(attributes() + note("C5", 4, "whole")) + measure(c.second) +
                                        implicitMeasure(c.third) + measure(note("G5", 4, "whole"))));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(notesOf(r), (Strings{"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/2 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 3/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 0/1 dur: 1/1 note: G5 part: 1 staff: 1 voice: 1>"}));
  }
}

// A measure split by an invisible barline (across a line or a section's
// start) is one measure: the piece after the barline goes on where the piece
// before it ended, and no barline stands between them. Read as two measures,
// the split drew a barline and the piece counted one measure more.
TEST(MusicXmlMeasures, AnInvisibleBarlineJoinsTheMeasureToTheNext)
{
  const std::string none = rightBarline("<bar-style>none</bar-style>");
  const auto implicitMeasure = [](const std::string& content) {
    return "<measure number=\"X1\" implicit=\"yes\">" + content + "</measure>\n";
  };
  auto records = [](const Reading& r) {
    Strings texts;
    for (const auto& t : r.voice(0, 0))
      if (t.rfind("<Clef", 0) != 0 && t.rfind("<Key", 0) != 0 && t.rfind("<Meter", 0) != 0)
        texts.push_back(t);
    return texts;
  };
  const std::string c5 = "<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>";
  const std::string g5 = "<Note beat: 0/1 dur: 1/1 note: G5 part: 1 staff: 1 voice: 1>";
  struct Case
  {
    const char* what;
    std::string first, second; // the measure elements after the opening whole note
    Strings records;           // of voice 1 without its clef, key and meter
  };
  const Case cases[] = {
      {"split before an implicit measure", measure(note("D5", 2, "half") + note("E5", 1, "quarter") + none),
       implicitMeasure(note("F5", 1, "quarter")),
       {c5, barline, "<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 3/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>", barline, g5, barline}},
      // The second piece's own backup goes back to its start, not to the
      // measure's.
      {"a second piece in two voices", measure(note("D5", 2, "half") + none),
       measure(note("E5", 2, "half") + backup(2) + note("C4", 2, "half", 2)),
       {c5, barline, "<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>", barline, g5, barline}},
      // A start repeat opening the next piece is a barline that is drawn.
      {"a start repeat after it", measure(note("D5", 3, "half", 1, "<dot/>") + none),
       implicitMeasure(leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>") +
                       note("F5", 1, "quarter")),
       {c5, barline, "<Note beat: 0/1 dur: 3/4 note: D5 part: 1 staff: 1 voice: 1>",
        "<Barline type: begin-repeat-barline part: 1 staff: 1>",
        "<Note beat: 3/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>", barline, g5, barline}},
      // An invisible end repeat still repeats.
      {"an invisible end repeat", measure(note("D5", 4, "whole") +
                                          rightBarline("<bar-style>none</bar-style><repeat direction=\"backward\"/>")),
       "",
       {c5, barline, "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>",
        "<Barline type: end-repeat-barline part: 1 staff: 1>", g5, barline}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(measure(attributes() + note("C5", 4, "whole")) + c.first + c.second +
                                        measure(note("G5", 4, "whole"))));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(records(r), c.records);
  }

  // The last measure has nothing to go on in: it keeps its barline.
  const Reading last = readText(document(measure(attributes() + note("C5", 4, "whole") + none)));
  ASSERT_NE(last.score, nullptr);
  EXPECT_EQ(records(last), (Strings{c5, barline}));

  // A backup beyond the second piece's start goes back to that start, as
  // one beyond a measure's start goes back to the measure's.
  const std::string second = measure(note("D5", 2, "half") + backup(3) + note("E4", 2, "half", 2));
  const Reading beyond = readText(document(measure(attributes() + note("C5", 2, "half") + none) + second));
  ASSERT_NE(beyond.score, nullptr);
  ASSERT_EQ(beyond.messages.size(), 1u);
  EXPECT_NE(beyond.messages[0].find("Backup element rhythm 3/4 is larger than 1/2"), std::string::npos)
      << beyond.messages[0];
  EXPECT_EQ(notesOf(beyond, 1), (Strings{"<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 0 voice: 2>",
                                         "<Note beat: 1/2 dur: 1/2 note: E4 part: 1 staff: 1 voice: 2>"}));
}

// Some programs write a measure's attributes in several elements. Their
// records stand as one element's would, clefs before keys before meters:
// read in element order, a key before the clef was drawn before it, and the
// walk found the key beside another part's clef.
TEST(MusicXmlMeasures, SeveralAttributesElementsKeepTheOrderOfOne)
{
  const std::string divisions = "<attributes><divisions>1</divisions></attributes>";
  const std::string key = "<attributes><key><fifths>2</fifths><mode>major</mode></key></attributes>";
  const std::string time = "<attributes><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
  const std::string treble = "<attributes><clef><sign>G</sign><line>2</line></clef></attributes>";
  const std::string dMajor = "<Key type: D-major part: 1 staff: 1>";
  const std::string d5 = "<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>";
  struct Case
  {
    const char* what;
    std::string content;
    Strings records; // of the first part's voice
  };
  const Case cases[] = {
      {"key, then meter and clef", divisions + key + time + treble + note("D5", 2, "half") + note("D3", 2, "half"),
       {clef, dMajor, fourFour, d5, "<Note beat: 1/2 dur: 1/2 note: D3 part: 1 staff: 1 voice: 1>", barline}},
      {"meter, then clef, then key", divisions + time + treble + key + note("D5", 2, "half") + note("D3", 2, "half"),
       {clef, dMajor, fourFour, d5, "<Note beat: 1/2 dur: 1/2 note: D3 part: 1 staff: 1 voice: 1>", barline}},
  };
  const std::string other = measure(attributes(1, "4", "4", 2) + note("D4", 4, "whole"));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    menc::MusicXmlDocument doc;
    ASSERT_TRUE(doc.parse(prim::String(document({{"A", measure(c.content)}, {"B", other}}).c_str()), false));
    std::unique_ptr<menc::Score> score(doc.createScore());
    ASSERT_NE(score, nullptr);
    Strings records;
    const menc::Voice* voice = score->getPart(0)->getVoice(0);
    for (int i = 0; i < voice->size(); i++)
      records.push_back(voice->getItem(i)->toString().utf8());
    EXPECT_EQ(records, c.records);
    menc::MusicXmlMomentWalker walker(doc);
    EXPECT_TRUE(walker.walk(*score, false));
    EXPECT_EQ(doc.getNumMessages(), 0) << doc.getMessage(0);
  }
}

// A silent part written as measures without notes rests through each of
// them: its barlines stood beside the other part's notes, and the walk
// refused the whole score as misaligned.
TEST(MusicXmlMeasures, AMeasureWithoutNotesRestsThroughout)
{
  struct Case
  {
    const char* what;
    std::string silent; // the second part's measures
    Strings notes;
    std::string sounding; // the first part's measures, when not the two full ones
  };
  const std::string wholeRest = "<Note beat: 0/1 dur: 3/4 note: R part: 2 staff: 2 voice: 2>";
  // A measure the other parts write short (a pickup, or the last measure
  // that completes it) rests for as long as they last: resting for the
  // meter's length, it stood against their barline and the score was refused
  // as misaligned.
  const std::string empty = measure(attributes(1, "3")) + measure("");
  const Case cases[] = {
      {"empty measures", empty, {wholeRest, wholeRest}},
      {"a direction only", measure(attributes(1, "3") + "<direction><direction-type><words>tacet</words>"
                                                        "</direction-type></direction>") + measure(""),
       {wholeRest, wholeRest}},
      {"an empty pickup",
       empty,
       {"<Note beat: 1/2 dur: 1/4 note: R part: 2 staff: 2 voice: 2>", wholeRest},
       measure(attributes(1, "3") + note("G4", 1, "quarter")) + measure(note("C5", 3, "half", 1, "<dot/>"))},
      {"an empty last measure",
       empty,
       {wholeRest, "<Note beat: 0/1 dur: 1/2 note: R part: 2 staff: 2 voice: 2>"},
       measure(attributes(1, "3") + note("C5", 3, "half", 1, "<dot/>")) + measure(note("D5", 2, "half"))},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string sounding =
        !c.sounding.empty() ? c.sounding
                            : measure(attributes(1, "3") + note("C5", 3, "half", 1, "<dot/>")) +
                                  measure(note("D5", 1, "quarter") + note("E5", 2, "half"));
    menc::MusicXmlDocument doc;
    ASSERT_TRUE(doc.parse(prim::String(document({{"A", sounding}, {"B", c.silent}}).c_str()), false));
    std::unique_ptr<menc::Score> score(doc.createScore());
    ASSERT_NE(score, nullptr);
    Strings notes;
    const menc::Voice* voice = score->getPart(1)->getVoice(0);
    for (int i = 0; i < voice->size(); i++)
      if (dynamic_cast<const menc::NoteData*>(voice->getItem(i)) != nullptr)
        notes.push_back(voice->getItem(i)->toString().utf8());
    EXPECT_EQ(notes, c.notes);
    menc::MusicXmlMomentWalker walker(doc);
    EXPECT_TRUE(walker.walk(*score, false));
    EXPECT_EQ(doc.getNumMessages(), 0) << doc.getMessage(0);
  }
}

TEST(MusicXmlMeasures, AShortLastMeasureStartsOnTheDownbeat)
{
  const Reading r = readText(document(measure(attributes(1, "3") + note("G4", 1, "quarter")) +
                                      measure(note("C5", 3, "half", 1, "<dot/>")) +
                                      measure(note("B4", 2, "half"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(notesOf(r), (Strings{"<Note beat: 1/2 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 3/4 note: C5 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 1/2 note: B4 part: 1 staff: 1 voice: 1>"}));
}

// Parts that write a short measure at different lengths (one pickup a
// quarter, another a half) last as long as the longest: the shorter part
// rests for the difference where its notes leave room, before a pickup's and
// after a last measure's. Left short, the part stood at its barline while
// the other still sounded, and the score was refused as misaligned.
TEST(MusicXmlMeasures, ShortMeasuresOfDifferentLengthsInTwoPartsLineUp)
{
  struct Case
  {
    const char* what;
    std::string shorter, longer; // the first measure of each part, after the attributes
    Strings notes;               // every voice of the shorter part: beat, length and note
    std::string last = measure(note("C5", 3, "half", 1, "<dot/>")); // the second measure of each part
  };
  const std::string halfPickup = note("G3", 2, "half");
  const std::string triplet =
      "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
  const Case cases[] = {
      {"a quarter pickup beside a half", note("G4", 1, "quarter"), halfPickup,
       {"beat: 1/4 dur: 1/4 note: R", "beat: 1/2 dur: 1/4 note: G4", "beat: 0/1 dur: 3/4 note: C5"}},
      {"a two-voice quarter pickup beside a half",
       note("G4", 1, "quarter", 1) + backup(1) + note("E4", 1, "quarter", 2), halfPickup,
       {"beat: 1/4 dur: 1/4 note: R", "beat: 1/2 dur: 1/4 note: G4", "beat: 0/1 dur: 3/4 note: C5", "|",
        "beat: 1/4 dur: 1/4 note: R", "beat: 1/2 dur: 1/4 note: E4", "beat: 0/1 dur: 3/4 note: R"}},
      {"a pickup beside a whole measure's rest", note("G4", 1, "quarter"), note("R", 3, "half", 1, "<dot/>"),
       {"beat: 0/1 dur: 1/2 note: R", "beat: 1/2 dur: 1/4 note: G4", "beat: 0/1 dur: 3/4 note: C5"}},
      {"a last measure of a half beside a dotted half", note("C5", 3, "half", 1, "<dot/>"),
       note("C3", 3, "half", 1, "<dot/>"),
       {"beat: 0/1 dur: 3/4 note: C5", "beat: 0/1 dur: 1/2 note: D5", "beat: 1/2 dur: 1/4 note: R"},
       measure(note("D5", 2, "half"))},
      // The triplet's durations are rounded up to a division each: it lasts
      // a quarter, not the three quarters its durations count.
      {"a quarter pickup beside a triplet of rounded durations", note("G4", 1, "quarter"),
       note("G3", 1, "eighth", 1, triplet) + note("A3", 1, "eighth", 1, triplet) +
           note("B3", 1, "eighth", 1, triplet),
       {"beat: 1/2 dur: 1/4 note: G4", "beat: 0/1 dur: 3/4 note: C5"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The longer part's second measure is always full.
    const std::string shorter = measure(attributes(1, "3") + c.shorter) + c.last;
    const std::string longer = measure(attributes(1, "3") + c.longer) + measure(note("C3", 3, "half", 1, "<dot/>"));
    for (const bool shorterFirst : {true, false})
    {
      SCOPED_TRACE(shorterFirst ? "the shorter part first" : "the shorter part second");
      menc::MusicXmlDocument doc;
      ASSERT_TRUE(doc.parse(prim::String(document(shorterFirst ? std::vector<PartXml>{{"A", shorter}, {"B", longer}}
                                                                : std::vector<PartXml>{{"B", longer}, {"A", shorter}})
                                             .c_str()),
                            false));
      std::unique_ptr<menc::Score> score(doc.createScore());
      ASSERT_NE(score, nullptr);
      menc::MusicXmlMomentWalker walker(doc);
      EXPECT_TRUE(walker.walk(*score, false)) << walker.message.utf8();
      EXPECT_EQ(doc.getNumMessages(), 0) << doc.getMessage(0);
      const menc::Part* part = score->getPart(shorterFirst ? 0 : 1);
      Strings notes;
      for (int v = 0; v < part->getNumVoiceList(); v++)
      {
        if (v > 0)
          notes.push_back("|");
        for (int i = 0; i < part->getVoice(v)->size(); i++)
          if (dynamic_cast<const menc::NoteData*>(part->getVoice(v)->getItem(i)) != nullptr)
          {
            const std::string text = part->getVoice(v)->getItem(i)->toString().utf8();
            notes.push_back(text.substr(6, text.find(" part:") - 6));
          }
      }
      EXPECT_EQ(notes, c.notes);
    }
  }
}

// A measure whose last sound is a hidden rest (or hidden note) still lasts
// to its end: the voice rests there as it does for a forward. Without the
// rest the part stood at its barline while the other part still sounded, and
// the score was refused as misaligned.
TEST(MusicXmlMeasures, AMeasureEndingInHiddenNotesRestsToItsEnd)
{
  const std::string hiddenRest = "<note print-object=\"no\"><rest/><duration>1</duration><voice>1</voice>"
                                 "<type>quarter</type></note>";
  const std::string hiddenNote = "<note print-object=\"no\"><pitch><step>A</step><octave>4</octave></pitch>"
                                 "<duration>2</duration><voice>1</voice><type>half</type></note>";
  struct Case
  {
    const char* what;
    std::string upper, lower; // the first measure of each part, after the attributes, in 3/4
    Strings notes;            // the upper part's first voice: beat, length and note
  };
  const Case cases[] = {
      {"a full measure", note("G4", 2, "half") + hiddenRest, note("C3", 3, "half", 1, "<dot/>"),
       {"beat: 0/1 dur: 1/2 note: G4", "beat: 1/2 dur: 1/4 note: R"}},
      {"a pickup", note("G4", 1, "quarter") + hiddenRest, note("C3", 2, "half"),
       {"beat: 1/4 dur: 1/4 note: G4", "beat: 1/2 dur: 1/4 note: R"}},
      {"a pickup the other part writes longer", note("G4", 1, "quarter") + hiddenRest,
       note("C3", 3, "half", 1, "<dot/>"),
       {"beat: 0/1 dur: 1/4 note: R", "beat: 1/4 dur: 1/4 note: G4", "beat: 1/2 dur: 1/4 note: R"}},
      {"a hidden note", note("G4", 1, "quarter") + hiddenNote,
       note("C3", 3, "half", 1, "<dot/>"),
       {"beat: 0/1 dur: 1/4 note: G4", "beat: 1/4 dur: 1/2 note: R"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string last = measure(note("C5", 3, "half", 1, "<dot/>"));
    menc::MusicXmlDocument doc;
    ASSERT_TRUE(doc.parse(prim::String(document({{"A", measure(attributes(1, "3") + c.upper) + last},
                                                 {"B", measure(attributes(1, "3") + c.lower) + last}})
                                           .c_str()),
                          false));
    std::unique_ptr<menc::Score> score(doc.createScore());
    ASSERT_NE(score, nullptr);
    menc::MusicXmlMomentWalker walker(doc);
    EXPECT_TRUE(walker.walk(*score, false)) << walker.message.utf8();
    EXPECT_EQ(doc.getNumMessages(), 0) << doc.getMessage(0);
    Strings notes;
    const menc::Voice* voice = score->getPart(0)->getVoice(0);
    // The first measure's notes, up to its barline.
    for (int i = 0; i < voice->size() && dynamic_cast<const menc::BarlineData*>(voice->getItem(i)) == nullptr; i++)
      if (auto* n = dynamic_cast<const menc::NoteData*>(voice->getItem(i)))
      {
        const std::string text = n->toString().utf8();
        notes.push_back(text.substr(6, text.find(" part:") - 6));
      }
    EXPECT_EQ(notes, c.notes);
  }
}

TEST(MusicXmlMeasures, BarlineKinds)
{
  struct Case
  {
    const char* what;
    std::string first, second; // the contents after the notes of two measures
    Strings barlines;
    Strings messages;
  };
  const Case cases[] = {
      {"standard", "", "", {"standard-barline", "standard-barline"}, {}},
      {"end repeat then begin repeat", rightBarline("<bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"),
       leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"),
       {"begin-and-end-repeat-barline", "standard-barline"},
       {}},
      {"left double bar", "", leftBarline("<bar-style>light-light</bar-style>"),
       {"interior-double-barline", "standard-barline"},
       {}},
      // A repeat of the piece's first section opens with a start repeat on
      // the first measure: the start is where the repeat goes back to anyway.
      {"start repeat at the beginning",
       leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"),
       rightBarline("<bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"),
       {"standard-barline", "end-repeat-barline"},
       {"Warning: MusicXML in part S measure 1: The start repeat at the beginning of the part is left out: a repeat "
        "goes back to the beginning without it."}},
      {"final", "", rightBarline("<bar-style>light-heavy</bar-style>"), {"standard-barline", "final-double-barline"}, {}},
      // A double or final bar before a repeated section: the start repeat
      // stands for both.
      {"double bar then start repeat", rightBarline("<bar-style>light-light</bar-style>"),
       leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"),
       {"begin-repeat-barline", "standard-barline"},
       {}},
      {"final bar then start repeat", rightBarline("<bar-style>light-heavy</bar-style>"),
       leftBarline("<bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"),
       {"begin-repeat-barline", "standard-barline"},
       {}},
      // A left barline that is plain, or the one already closing the measure
      // before, changes nothing.
      {"end repeat then a plain left barline",
       rightBarline("<bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"),
       leftBarline("<bar-style>regular</bar-style>"),
       {"end-repeat-barline", "standard-barline"},
       {}},
      {"double bar written on both sides", rightBarline("<bar-style>light-light</bar-style>"),
       leftBarline("<bar-style>light-light</bar-style>"),
       {"interior-double-barline", "standard-barline"},
       {}},
      // A barline inside a measure divides no time; the measure reads as one.
      {"middle barline", "<barline location=\"middle\"><bar-style>light-light</bar-style></barline>", "",
       {"standard-barline", "standard-barline"},
       {"Warning: MusicXML in part S measure 1: Barlines inside measures (middle) are not supported; the barline "
        "is left out."}},
      {"ending", rightBarline("<ending number=\"1\" type=\"stop\">First</ending>"), "",
       {"standard-barline", "standard-barline"},
       {"Warning: MusicXML in part S measure 1: Failed to parse barline ending First."}},
      // The bracket is left out; the repeat that closes a first ending is not.
      {"first and second ending",
       leftBarline("<ending number=\"1\" type=\"start\"/>") +
           rightBarline("<bar-style>light-heavy</bar-style><ending number=\"1\" type=\"stop\"/>"
                        "<repeat direction=\"backward\"/>"),
       leftBarline("<ending number=\"2\" type=\"start\"/>") +
           rightBarline("<bar-style>light-heavy</bar-style><ending number=\"2\" type=\"stop\"/>"),
       {"end-repeat-barline", "final-double-barline"},
       {"Warning: MusicXML in part S measure 1: Failed to parse barline ending .",
        "Warning: MusicXML in part S measure 1: Failed to parse barline ending .",
        "Warning: MusicXML in part S measure 2: Failed to parse barline ending .",
        "Warning: MusicXML in part S measure 2: Failed to parse barline ending ."}},
      {"dashed", rightBarline("<bar-style>dashed</bar-style>"), "", {"standard-barline", "standard-barline"},
       {"Warning: MusicXML in part S measure 1: Failed to parse barstyle dashed."}},
      // A barline that only carries a fermata, segno or coda keeps the measure's barline.
      {"fermata only", rightBarline("<fermata/>"), leftBarline("<segno/>"),
       {"standard-barline", "standard-barline"},
       {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(
        document(measure(attributes() + note("C5", 4, "whole") + c.first) + measure(note("D5", 4, "whole") + c.second)));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    Strings kinds;
    for (const auto& t : r.voice(0, 0))
      if (t.rfind("<Barline type: ", 0) == 0)
        kinds.push_back(t.substr(15, t.find(' ', 15) - 15));
    EXPECT_EQ(kinds, c.barlines);
    EXPECT_EQ(r.messages, c.messages);
  }
}

// Some programs write a backup longer than the measure holds so far: the
// meter's length in a pickup, or the whole measure after a voice they left
// incomplete. It goes back to the measure's start, with a warning; refused,
// the whole file was lost.
TEST(MusicXmlMeasures, ABackupPastTheMeasureStartGoesBackToIt)
{
  struct Case
  {
    const char* what;
    std::string content; // the first measure after its attributes, in 4/4
    Strings notes;       // every voice of the part, voices apart by "|"
  };
  const Case cases[] = {
      {"a pickup backed up by the meter's length",
       note("G4", 1, "quarter") + backup(4) + note("E4", 1, "quarter", 2),
       {"<Note beat: 3/4 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>", "|",
        "<Note beat: 3/4 dur: 1/4 note: E4 part: 1 staff: 1 voice: 2>"}},
      {"a full measure after an incomplete voice",
       note("C5", 2, "half") + backup(4) + note("E4", 4, "whole", 2),
       {"<Note beat: 0/1 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 0 voice: 1>", "|",
        "<Note beat: 0/1 dur: 1/1 note: E4 part: 1 staff: 1 voice: 2>"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(measure(attributes() + c.content) + measure(note("C5", 4, "whole"))));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].rfind("Warning: MusicXML in part S measure 1: Backup element rhythm 1/1 is larger than ", 0),
              0u)
        << r.messages[0];
    Strings notes;
    for (int v = 0; v < r.score->getPart(0)->getNumVoiceList(); v++)
    {
      if (v > 0)
        notes.push_back("|");
      for (const std::string& t : r.voice(0, v))
        if (t.rfind("<Note", 0) == 0 && t.find("beat: 0/1 dur: 1/1 note: C5") == std::string::npos &&
            t.find("dur: 1/1 note: R") == std::string::npos)
          notes.push_back(t);
    }
    EXPECT_EQ(notes, c.notes);
  }
}

TEST(MusicXmlMeasures, RefusedMeasures)
{
  struct Case
  {
    const char* what;
    std::string first, second;
    std::string message;
  };
  const std::string whole = note("C5", 4, "whole");
  const Case cases[] = {
      {"zero forward", note("C5", 2, "half") + forward(0), "",
       "Error: MusicXML in part S measure 1: Invalid duration inside a backup or forward element 0."},
      {"left barline in the first measure", leftBarline("<bar-style>heavy-light</bar-style>") + whole, "",
       "Error: MusicXML in part S measure 1: Explicit left-side barlines in first measures are unsupported."},
      {"an end repeat then a left double bar",
       whole + rightBarline("<bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"),
       leftBarline("<bar-style>light-light</bar-style>"),
       "Error: MusicXML in part S measure 2: Unknown adjacent barline combination encountered."},
      // Counts a reader cannot hold are refused, never cut to the largest
      // one it holds.
      {"divisions beyond the int range", "<attributes><divisions>4294967297</divisions></attributes>" + whole, "",
       "Error: MusicXML in part S measure 1: Unrecognized divisions value 4294967297."},
      {"forward beyond 64 bits", "<forward><duration>99999999999999999999999</duration></forward>", "",
       "Error: MusicXML in part S measure 1: Invalid duration inside a backup or forward element "
       "99999999999999999999999."},
      // A step at each of two fine divisions whose product no 64-bit fraction
      // holds.
      {"times beyond exact fractions",
       "<attributes><divisions>2147483647</divisions></attributes>" + forward(1) +
           "<attributes><divisions>2147483629</divisions></attributes>" + forward(1) + whole,
       "",
       "Error: MusicXML in part S measure 1: The times of this measure cannot be represented: its durations are "
       "too fine."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string measures = measure(attributes() + c.first);
    if (!c.second.empty())
      measures += measure(c.second + note("D5", 4, "whole"));
    const Reading r = readText(document(measures));
    EXPECT_EQ(r.score, nullptr);
    EXPECT_EQ(r.messages, Strings{c.message});
  }
}

// At 10^9 divisions a whole note lasts 4 * 10^9, beyond the int range: the
// backup over it, a note without a type and a measure rest keep their time.
TEST(MusicXmlMeasures, DurationsBeyondTheIntRangeKeepTheirTime)
{
  const std::string billion = "<attributes><divisions>1000000000</divisions></attributes>";
  auto pitched = [](const char* step, const char* duration, const char* type, int voice) {
    return std::string("<note><pitch><step>") + step + "</step><octave>4</octave></pitch><duration>" + duration +
           "</duration><voice>" + std::to_string(voice) + "</voice>" +
           (*type != 0 ? std::string("<type>") + type + "</type>" : "") + "</note>";
  };
  const Reading r = readText(document(
      measure(attributes() + billion + pitched("C", "4000000000", "whole", 1) +
              "<backup><duration>4000000000</duration></backup>" + pitched("E", "2000000000", "half", 2) +
              pitched("G", "2000000000", "half", 2)) +
      measure(pitched("A", "4000000000", "", 1)) +
      measure("<note><rest measure=\"yes\"/><duration>4000000000</duration><voice>1</voice></note>")));
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.messages, Strings{});
  EXPECT_EQ(allVoices(r), (Strings{
                              "voice 1",
                              clef,
                              cMajor,
                              fourFour,
                              "<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 1>",
                              barline,
                              "<Note beat: 0/1 dur: 1/1 note: A4 part: 1 staff: 1 voice: 1>",
                              barline,
                              "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 1 voice: 1>",
                              barline,
                              "voice 2",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/2 note: E4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 1/2 dur: 1/2 note: G4 part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                          }));
}

TEST(MusicXmlMeasures, TempoMarksInvisibleNotesAndForward)
{
  const std::string direction = "<direction placement=\"above\"><direction-type><words>Allegro</words></direction-type>"
                                "<direction-type><words>ma non troppo</words></direction-type>"
                                "<sound tempo=\"96.5\"/></direction>";
  const std::string wordsOnly = "<direction><direction-type><words>dolce</words></direction-type></direction>";
  const std::string invisible = "<note print-object=\"no\"><pitch><step>C</step><octave>5</octave></pitch>"
                                "<duration>1</duration><voice>1</voice><type>quarter</type></note>";
  const Reading r = readText(document(measure(attributes() + "<sound tempo=\"0\"/>" + direction + wordsOnly +
                                              invisible + note("D5", 1, "quarter") + forward(1) +
                                              "<sound tempo=\"60\"/>" + note("E5", 1, "quarter"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               cMajor,
                               fourFour,
                               "<Tempo type: 96.0 marking: 'Allegro ma non troppo' part: 1 staff: 1>",
                               // The hidden note's and the forward's time are
                               // kept by rests, so the voice keeps its time.
                               "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/4 dur: 1/4 note: D5 part: 1 staff: 1 voice: 1>",
                               "<Tempo type: 60.0 marking: '' part: 1 staff: 1>",
                               "<Note beat: 1/2 dur: 1/4 note: R part: 1 staff: 0 voice: 1>",
                               "<Note beat: 3/4 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
                               barline,
                           }));
  EXPECT_EQ(r.score->info.tempo, 96);
}

// A chord whose first note is hidden sounds its visible tones at the hidden
// note's time: its first visible tone stands for the hidden note. They were
// added to the voice's note before, sounding a beat early.
TEST(MusicXmlMeasures, VisibleTonesOfAChordWithAHiddenFirstNoteKeepTheirTime)
{
  const auto hidden = [](const std::string& xml) { return "<note print-object=\"no\">" + xml.substr(6); };
  const Reading r = readText(document(measure(
      attributes() + note("C5", 1, "quarter") + hidden(note("E5", 1, "quarter")) +
      note("G5", 1, "quarter", 1, "", true) + note("B5", 1, "quarter", 1, "", true) + note("D5", 2, "half") +
      backup(4) + note("C4", 2, "half", 2) + hidden(note("E4", 2, "half", 2)) +
      note("G4", 2, "half", 2, "", true))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(allVoices(r), (Strings{
                              "voice 1",
                              clef,
                              cMajor,
                              fourFour,
                              "<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/4 dur: 1/4 note: G5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/4 dur: 1/4 chord: B5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/2 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>",
                              barline,
                              "voice 2",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 1/2 dur: 1/2 note: G4 part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                          }));
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
}

TEST(MusicXmlMeasures, ChordTonesFollowTheirNote)
{
  const Reading r = readText(document(measure(
      attributes() + note("C4", 2, "half") + note("E4", 2, "half", 1, "", true) + note("G4", 2, "half", 1, "", true) +
      note("D4", 2, "half") + note("F4", 2, "half", 1, "", true))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               cMajor,
                               fourFour,
                               "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 0/1 dur: 1/2 chord: E4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 0/1 dur: 1/2 chord: G4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/2 dur: 1/2 note: D4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/2 dur: 1/2 chord: F4 part: 1 staff: 1 voice: 1>",
                               barline,
                           }));
  EXPECT_TRUE(r.score->getPart(0)->hasChordTones());
}

// A rest written as a chord tone sounds nothing beside its chord's notes and
// is left out; a note written as the chord tone of a rest is what sounds
// there and takes the rest's place. Kept, each made a chord holding a rest,
// drawn beside the noteheads.
TEST(MusicXmlMeasures, RestsInChordsGiveWayToTheirNotes)
{
  const std::string tied = "<notations><tied type=\"start\"/></notations>";
  const Reading r = readText(document(measure(
      attributes() + note("C5", 1, "quarter") + note("R", 1, "quarter", 1, "", true) + note("R", 1, "quarter") +
      note("E4", 1, "quarter", 1, tied, true) + note("G4", 1, "quarter", 1, "", true) + note("R", 1, "quarter") +
      note("R", 1, "quarter", 1, "", true) + note("E5", 1, "quarter"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               cMajor,
                               fourFour,
                               "<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
                               // The tie written on the note stays.
                               "<Note beat: 1/4 dur: 1/4 note: E4 slurs: [tie-begin] part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/4 dur: 1/4 chord: G4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/2 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                               "<Note beat: 3/4 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
                               barline,
                           }));
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
}

// A chord of very many tones is read in time proportional to its tones, and
// a tone after a backup still finds the note of its own voice.
TEST(MusicXmlMeasures, ChordsOfManyTonesAndChordsAfterABackup)
{
  const int tones = 60000;
  std::string chord = note("C4", 2, "half");
  for (int i = 0; i < tones; i++)
    chord += note("E4", 2, "half", 1, "", true);
  const Reading r = readText(document(
      measure(attributes() + chord + note("D4", 2, "half") + note("F4", 2, "half", 1, "", true)) +
      measure(note("C4", 4, "whole") + note("E4", 4, "whole", 1, "", true) + "<backup><duration>4</duration></backup>" +
              note("G3", 4, "whole", 2) + note("B3", 4, "whole", 2, "", true) + note("D4", 4, "whole", 2, "", true))));
  ASSERT_NE(r.score, nullptr);
  const Strings first = r.voice(0, 0);
  ASSERT_EQ(first.size(), size_t(3 + 1 + tones + 2 + 1 + 2 + 1));
  const std::string tone = "<Note beat: 0/1 dur: 1/2 chord: E4 part: 1 staff: 1 voice: 1>";
  for (int i = 0; i < tones; i++)
    ASSERT_EQ(first[size_t(4 + i)], tone) << i;
  EXPECT_EQ(Strings(first.begin() + 4 + tones, first.end()),
            (Strings{"<Note beat: 1/2 dur: 1/2 note: D4 part: 1 staff: 1 voice: 1>",
                     "<Note beat: 1/2 dur: 1/2 chord: F4 part: 1 staff: 1 voice: 1>", barline,
                     "<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 1>",
                     "<Note beat: 0/1 dur: 1/1 chord: E4 part: 1 staff: 1 voice: 1>", barline}));
  // The second voice's chord keeps both of its tones.
  const Strings second = r.voice(0, 1);
  ASSERT_GE(second.size(), size_t(4));
  EXPECT_EQ(Strings(second.end() - 4, second.end() - 1),
            (Strings{"<Note beat: 0/1 dur: 1/1 note: G3 part: 1 staff: 1 voice: 2>",
                     "<Note beat: 0/1 dur: 1/1 chord: B3 part: 1 staff: 1 voice: 2>",
                     "<Note beat: 0/1 dur: 1/1 chord: D4 part: 1 staff: 1 voice: 2>"}));
}

// A chord's tones sound as long as the note they sound with: the voice moves
// on after that note, and a tone written shorter made the score's walk leave
// the voice's next note early, out of line with the other part.
TEST(MusicXmlMeasures, ChordTonesOfAnotherLengthTakeTheirNotesLength)
{
  const std::string upper =
      measure(attributes() + note("C4", 2, "half") + note("E4", 1, "quarter", 1, "", true) +
              note("G4", 4, "whole", 1, "", true) + note("D4", 2, "half"));
  const std::string lower = measure(attributes() + note("C3", 2, "half") + note("B2", 2, "half"));
  const Reading r = readText(document({{"Upper", upper}, {"Lower", lower}}));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               cMajor,
                               fourFour,
                               "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 0/1 dur: 1/2 chord: E4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 0/1 dur: 1/2 chord: G4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/2 dur: 1/2 note: D4 part: 1 staff: 1 voice: 1>",
                               barline,
                           }));
  EXPECT_EQ(r.messages, Strings{"Warning: MusicXML in part Upper measure 1: Chord tone E4 lasts 1/4 where the note "
                                "it sounds with lasts 1/2; it is read with that note's length."});
  menc::XercesXmlDocument checked;
  menc::MusicXmlMomentWalker walker(checked);
  EXPECT_TRUE(walker.walk(*r.score, false)) << walker.message.utf8();
}

TEST(MusicXmlMeasures, ChordToneWithoutStartingNoteIsDropped)
{
  const Reading r = readText(
      document(measure(attributes() + note("E4", 4, "whole", 1, "", true) + note("C4", 4, "whole"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.messages, Strings{"Warning: MusicXML in part S measure 1: Can't find starting note for chord tone E4(voice "
                                "1 note <Note beat: 0/1 dur: 1/1 chord: E4 part: 1 staff: 1 voice: 1>)"});
  EXPECT_FALSE(r.score->getPart(0)->hasChordTones());
}

TEST(MusicXmlMeasures, ChordToneNeverJoinsANoteOfAnEarlierMeasure)
{
  // The chord's own note is hidden, so the chord tone sounds in its place;
  // the last note of the measure before is not the note it sounds with.
  const std::string spacer = "<note print-object=\"no\"><pitch><step>C</step><octave>4</octave></pitch>"
                             "<duration>4</duration><voice>1</voice><type>whole</type></note>";
  const Reading r = readText(document(measure(attributes() + note("G4", 4, "whole")) +
                                      measure(spacer + note("E4", 4, "whole", 1, "", true))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               cMajor,
                               fourFour,
                               "<Note beat: 0/1 dur: 1/1 note: G4 part: 1 staff: 1 voice: 1>",
                               barline,
                               "<Note beat: 0/1 dur: 1/1 note: E4 part: 1 staff: 1 voice: 1>",
                               barline,
                           }));
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_FALSE(r.score->getPart(0)->hasChordTones());
}
} // namespace

namespace
{
// Some programs number the voices of each staff from 1, so one voice number
// stands for two lines sounding together: each staff's line becomes a voice
// of its own. A voice that only moves to the other staff for a while (no
// backup between) stays one voice.
TEST(MusicXmlMeasures, AVoiceNumberOnTwoStavesAtOnceIsOneVoicePerStaff)
{
  const std::string piano = "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key>"
                            "<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                            "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                            "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
  const std::string upper = "<staff>1</staff>", lower = "<staff>2</staff>";
  struct Case
  {
    const char* what;
    std::string measures;
    Strings notes; // the note records of each voice, voices separated by "|"
  };
  const Case cases[] = {
      {"voice 1 on both staves",
       measure(piano + note("C5", 4, "whole", 1, upper) + backup(4) + note("C3", 1, "quarter", 1, lower) +
               note("D3", 1, "quarter", 1, lower) + note("E3", 2, "half", 1, lower)) +
           measure(note("D5", 2, "half", 1, upper) + note("E5", 2, "half", 1, upper) + backup(4) +
                   note("G2", 4, "whole", 1, lower)),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>", "|",
        "<Note beat: 0/1 dur: 1/4 note: C3 part: 1 staff: 2 voice: 2>",
        "<Note beat: 1/4 dur: 1/4 note: D3 part: 1 staff: 2 voice: 2>",
        "<Note beat: 1/2 dur: 1/2 note: E3 part: 1 staff: 2 voice: 2>",
        "<Note beat: 0/1 dur: 1/1 note: G2 part: 1 staff: 2 voice: 2>"}},
      {"voice 1 crossing to the lower staff",
       measure(piano + note("C5", 2, "half", 1, upper) + note("C4", 2, "half", 1, lower) + backup(4) +
               note("C3", 4, "whole", 2, lower)),
       {"<Note beat: 0/1 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: C4 part: 1 staff: 2 voice: 1>", "|",
        "<Note beat: 0/1 dur: 1/1 note: C3 part: 1 staff: 2 voice: 2>"}},
      // Staff 1 stays the top staff when the part's first note is on the
      // lower one: read in order of appearance, the bass staff stood on top.
      {"voice 1 beginning on the lower staff and crossing up",
       measure(piano + note("C3", 1, "quarter", 1, lower) + note("E4", 1, "quarter", 1, upper) +
               note("C5", 2, "half", 1, upper) + backup(4) + note("C2", 4, "whole", 2, lower)),
       {"<Note beat: 0/1 dur: 1/4 note: C3 part: 1 staff: 2 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: E4 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>", "|",
        "<Note beat: 0/1 dur: 1/1 note: C2 part: 1 staff: 2 voice: 2>"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.measures));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    Strings notes;
    for (int v = 0; v < r.score->getPart(0)->getNumVoiceList(); v++)
    {
      if (v > 0)
        notes.push_back("|");
      for (const std::string& t : r.voice(0, v))
        if (t.rfind("<Note", 0) == 0)
          notes.push_back(t);
    }
    EXPECT_EQ(notes, c.notes);
    EXPECT_FALSE(r.score->getPart(0)->hasChordTones());
  }
}

// A voice is named by any text; voices named by words are voices of their
// own, as numbered ones are, and a forward names them the same way. Read as
// numbers they all were voice 0, so two lines sounding together became one
// voice holding the notes of both at the same beats.
TEST(MusicXmlMeasures, VoicesNamedByWordsStayApart)
{
  const auto named = [](std::string xml, const std::string& name) {
    const std::string number = "<voice>1</voice>";
    return xml.replace(xml.find(number), number.size(), "<voice>" + name + "</voice>");
  };
  const std::string forward = "<forward><duration>2</duration><voice>alto</voice></forward>";
  const Reading r = readText(document(measure(
      attributes() + named(note("C5", 1, "quarter"), "soprano") + named(note("D5", 1, "quarter"), "soprano") +
      named(note("E5", 2, "half"), "soprano") + backup(4) + named(note("A4", 2, "half"), "alto") + forward +
      backup(4) + note("C4", 4, "whole", 1))));
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.score->getPart(0)->getVoices(), (juce::Array<int>{1, 2, 3}));
  EXPECT_EQ(allVoices(r), (Strings{
                              "voice 1",
                              clef,
                              cMajor,
                              fourFour,
                              "<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/4 dur: 1/4 note: D5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>",
                              barline,
                              "voice 2",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/2 note: A4 part: 1 staff: 1 voice: 2>",
                              "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 1 voice: 2>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                              "voice 3",
                              "<Clef type: treble-clef part: 1 staff: 0>",
                              "<Key type: C-major part: 1 staff: 0>",
                              "<Meter type: 4/4 part: 1 staff: 0>",
                              "<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 3>",
                              "<Barline type: standard-barline part: 1 staff: 0>",
                          }));
  EXPECT_FALSE(r.score->getPart(0)->hasChordTones());
}
} // namespace

namespace
{
// Parts that add up to the same measure lengths are read as such: a voice
// that ends a measure with a forward rests there, and a rest that names no
// type takes its length from its duration alone, dots or not.
TEST(MusicXmlMeasures, ForwardsAtTheEndAndRestsWithoutTypeKeepTheMeasure)
{
  const readertest::Reading forward = readertest::readFixture("forward-ends-measure.xml");
  ASSERT_NE(forward.score, nullptr);
  const readertest::Strings soprano = forward.voice(0, 0);
  EXPECT_NE(std::find(soprano.begin(), soprano.end(),
                      "<Note beat: 1/4 dur: 3/4 note: R part: 1 staff: 1 voice: 1>"),
            soprano.end())
      << ::testing::PrintToString(soprano);

  const readertest::Reading rest = readertest::readFixture("rest-without-type.xml");
  ASSERT_NE(rest.score, nullptr);
  const readertest::Strings upper = rest.voice(0, 1);
  EXPECT_NE(std::find(upper.begin(), upper.end(), "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 1 voice: 2>"),
            upper.end())
      << ::testing::PrintToString(upper);
}
} // namespace

namespace
{
// A staff that the first measure gives no clef reads in the treble clef, next
// to the clefs it does give, and the user is told; a clef given anywhere in
// that measure is kept as it is.
TEST(MusicXmlMeasures, AStaffWithoutAClefReadsInTheTrebleClef)
{
  auto piano = [](const std::string& clefs) {
    return "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key>"
           "<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>" +
           clefs + "</attributes>";
  };
  const std::string treble1 = "<clef number=\"1\"><sign>G</sign><line>2</line></clef>";
  const std::string bass2 = "<clef number=\"2\"><sign>F</sign><line>4</line></clef>";
  auto twoStaves = [&](const std::string& attributes, const std::string& later = "") {
    return measure(attributes + note("E5", 4, "whole", 1, "<staff>1</staff>") + backup(4) + later +
                   note("C4", 4, "whole", 2, "<staff>2</staff>")) +
           measure(note("D5", 4, "whole", 1, "<staff>1</staff>") + backup(4) +
                   note("G3", 4, "whole", 2, "<staff>2</staff>"));
  };
  const std::string assumed = "Staff 2 has no clef; the treble clef is assumed.";
  struct Case
  {
    const char* what;
    std::string measures;
    Strings leading; // the first voice's records before its first note
    bool warned;
  };
  const Case cases[] = {
      {"no clef for staff 2",
       twoStaves(piano(treble1)),
       {clef, "<Clef type: treble-clef part: 1 staff: 2>", cMajor, fourFour},
       true},
      {"both clefs",
       twoStaves(piano(treble1 + bass2)),
       {clef, "<Clef type: bass-clef part: 1 staff: 2>", cMajor, fourFour},
       false},
      {"staff 2's clef later in the first measure",
       twoStaves(piano(treble1), "<attributes>" + bass2 + "</attributes>"),
       {clef, "<Clef type: bass-clef part: 1 staff: 2>", cMajor, fourFour},
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.measures));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    Strings leading;
    for (const std::string& t : r.voice(0, 0))
    {
      if (t.rfind("<Note", 0) == 0)
        break;
      leading.push_back(t);
    }
    EXPECT_EQ(leading, c.leading);
    const bool warned = std::any_of(r.messages.begin(), r.messages.end(), [&](const std::string& m) {
      return m.find(assumed) != std::string::npos;
    });
    EXPECT_EQ(warned, c.warned);
  }
}

// A part's staves are those its notes stand on. A staff it declares and
// shows no note on (a hand that rests throughout, written with forwards or
// hidden rests) is left out with its clef, key and meter, and the user is
// told: numbered as the part's first staff, its bass clef stood beside that
// staff's treble clef and the treble staff's notes were drawn in the bass
// clef; with hidden rests it stood without its lines.
TEST(MusicXmlMeasures, AStaffWithoutNotesIsLeftOutWithItsSignatures)
{
  const std::string numbered = "<attributes><divisions>1</divisions><key number=\"1\"><fifths>0</fifths><mode>major"
                               "</mode></key><key number=\"2\"><fifths>0</fifths><mode>major</mode></key><time "
                               "number=\"1\"><beats>4</beats><beat-type>4</beat-type></time><time number=\"2\"><beats>"
                               "4</beats><beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G"
                               "</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>"
                               "</attributes>";
  const std::string rest2 = backup(4) + "<forward><duration>4</duration><voice>2</voice><staff>2</staff></forward>";
  const std::string rest1 = "<forward><duration>4</duration><voice>1</voice><staff>1</staff></forward>" + backup(4);
  const std::string hidden2 = backup(4) + "<note print-object=\"no\"><rest/><duration>4</duration><voice>2</voice>"
                                          "<type>whole</type><staff>2</staff></note>";
  const std::string bass = "<Clef type: bass-clef part: 1 staff: 1>";
  const std::string left = "Warning: MusicXML in part S measure 1: Staff ";
  const std::string leftOut = " shows no notes; it is left out with its clef, key and meter.";
  struct Case
  {
    const char* what;
    std::string measures;
    Strings voice; // the records of the part's one voice
    Strings messages;
  };
  const Case cases[] = {
      {"the lower staff rests throughout",
       measure(numbered + note("E5", 4, "whole", 1, "<staff>1</staff>") + rest2) +
           measure(note("D5", 4, "whole", 1, "<staff>1</staff>") + rest2),
       {clef, cMajor, fourFour, "<Note beat: 0/1 dur: 1/1 note: E5 part: 1 staff: 1 voice: 1>", barline,
        "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>", barline},
       {left + "2" + leftOut}},
      {"the lower staff's rests are all hidden",
       measure(numbered + note("E5", 4, "whole", 1, "<staff>1</staff>") + hidden2) +
           measure(note("D5", 4, "whole", 1, "<staff>1</staff>") + hidden2),
       {clef, cMajor, fourFour, "<Note beat: 0/1 dur: 1/1 note: E5 part: 1 staff: 1 voice: 1>", barline,
        "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>", barline},
       {left + "2" + leftOut}},
      {"the upper staff rests throughout",
       measure(numbered + rest1 + note("C3", 4, "whole", 2, "<staff>2</staff>")),
       {bass, cMajor, fourFour, "<Note beat: 0/1 dur: 1/1 note: C3 part: 1 staff: 1 voice: 1>", barline},
       {left + "1" + leftOut}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.measures));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_EQ(r.score->getPart(0)->getNumStaves(), 1);
    EXPECT_EQ(r.voice(0, 0), c.voice);
    EXPECT_EQ(r.messages, c.messages);
  }

  // A staff whose notes begin later keeps its place and its signatures.
  const Reading later = readText(document(measure(numbered + note("E5", 4, "whole", 1, "<staff>1</staff>") + hidden2) +
                                          measure(note("D5", 4, "whole", 1, "<staff>1</staff>") + backup(4) +
                                                  note("C3", 4, "whole", 2, "<staff>2</staff>"))));
  ASSERT_NE(later.score, nullptr);
  EXPECT_EQ(later.score->getPart(0)->getNumStaves(), 2);
  EXPECT_EQ(later.voice(0, 0)[1], "<Clef type: bass-clef part: 1 staff: 2>");
  EXPECT_EQ(later.messages, Strings{});
}
} // namespace

namespace
{
// The part's records in reading order: a note as its pitch and onset, any
// other record by its kind.
Strings flatRecords(const std::string& measures)
{
  menc::MusicXmlDocument doc;
  if (!doc.parse(prim::String(document(measures).c_str()), false))
    return {"unparsed"};
  juce::Array<menc::XmlElement*> parts;
  juce::StringArray names;
  juce::Array<int> instruments;
  juce::Array<menc::ScoreData*> records;
  Strings texts;
  if (!doc.readPartList(doc.getRootElement(), parts, names, instruments) ||
      !doc.readPart(parts[0], 1, records, {1, 0}, {1, 1, 2, 3}))
    texts.push_back("refused");
  for (menc::ScoreData* record : records)
  {
    const std::string text = record->toString().utf8();
    if (auto* note = dynamic_cast<menc::NoteData*>(record))
      texts.push_back(std::string(menc::Note::toString(note->getNote(), 1).utf8()) + " " +
                      menc::RationalToString(note->getBeat()).utf8());
    else
      texts.push_back(text.substr(1, text.find(' ') - 1));
  }
  menc::deleteScoreData(records);
  return texts;
}

// Notes written voice by voice stand in the part's list in order of onset,
// equal onsets in reading order, whatever comes between them: a chord tone,
// a tempo mark, a forward, a second backup, a new measure.
TEST(MusicXmlMeasures, NotesAfterBackupsStandInOrderOfOnset)
{
  const std::string first =
      measure(attributes(2) + note("C5", 2, "quarter", 1) + note("D5", 2, "quarter", 1) + note("E5", 4, "half", 1) +
              backup(8) + note("C4", 1, "eighth", 2) + note("D4", 1, "eighth", 2) + "<sound tempo=\"90\"/>" +
              note("E4", 2, "quarter", 2) + note("G4", 2, "quarter", 2, "", true) + note("F4", 4, "half", 2) +
              backup(8) + note("A3", 4, "half", 3) + forward(2) + note("B3", 2, "quarter", 3));
  const std::string second =
      measure(note("C5", 8, "whole", 1) + backup(8) + note("D4", 4, "half", 2) + note("E4", 4, "half", 2));
  EXPECT_EQ(flatRecords(first + second),
            (Strings{"Clef", "Key", "Meter", "C5 0/1", "C4 0/1", "A3 0/1", "D4 1/8", "Tempo", "D5 1/4", "E4 1/4",
                     "G4 1/4", "E5 1/2", "F4 1/2", "B3 3/4", "Barline", "C5 0/1", "D4 0/1", "E4 1/2", "Barline"}));
}
} // namespace

namespace
{
using namespace readertest;

// A two-part score read and walked as the import does: the first part's
// records, and whether the walk lined the parts up without a finding.
struct Walked
{
  Strings first; // the first part's first voice
  bool aligned = false;
  Strings messages;
  int key = 0, meter = 0; // the score's, as the import page offers them
};

Walked readAndWalk(const std::string& first, const std::string& second)
{
  Walked w;
  menc::MusicXmlDocument doc;
  if (!doc.parse(prim::String(document({{"A", first}, {"B", second}}).c_str()), false))
    return w;
  std::unique_ptr<menc::Score> score(doc.createScore());
  if (score != nullptr)
  {
    const menc::Voice* voice = score->getPart(0)->getVoice(0);
    for (int i = 0; i < voice->size(); i++)
      w.first.push_back(voice->getItem(i)->toString().utf8());
    menc::MusicXmlMomentWalker walker(doc);
    w.aligned = walker.walk(*score, false);
    w.key = score->info.key;
    w.meter = score->info.meter;
  }
  for (int i = 0; i < doc.getNumMessages(); i++)
    w.messages.push_back(doc.getMessage(i).utf8());
  return w;
}

std::string forwardOf(int duration, const std::string& voice = "")
{
  return "<forward><duration>" + std::to_string(duration) + "</duration>" +
         (voice.empty() ? "" : "<voice>" + voice + "</voice>") + "</forward>";
}

// A forward that runs on past the measure's end rests only up to the
// barline: the measure was over-full, and beside another part the score was
// refused as misaligned.
TEST(MusicXmlMeasures, AForwardPastTheMeasureEndStopsAtTheBarline)
{
  struct Case
  {
    const char* what;
    std::string measureOne; // after the attributes
    Strings notes;          // of the first voice in measure 1
    std::string secondPiece = ""; // a measure element that goes on with measure 1
  };
  const std::string c5 = "<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>";
  const std::string halfC5 = "<Note beat: 0/1 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>";
  const std::string invisible = "<barline location=\"right\"><bar-style>none</bar-style></barline>";
  const Case cases[] = {
      {"after the last note", note("C5", 4, "whole") + forwardOf(2), {c5}},
      {"from inside the last note's time", note("C5", 2, "half") + forwardOf(4),
       {halfC5, "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 1 voice: 1>"}},
      {"of a second voice", note("C5", 4, "whole") + "<backup><duration>4</duration></backup>" +
                                note("E4", 2, "half", 2) + forwardOf(4, "2"),
       {c5}},
      // The first piece of a measure split by an invisible barline, filled
      // by a forward as though it were the whole measure: the second piece
      // goes on where the first piece's notes end.
      {"in the first piece of a split measure",
       note("C5", 2, "half") + "<backup><duration>2</duration></backup>" + forwardOf(4, "2") + invisible,
       {halfC5, "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>"}, measure(note("E5", 2, "half"))},
      {"to the meter's length in the first piece", note("C5", 1, "quarter") + forwardOf(3) + invisible,
       {"<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 3/4 note: E5 part: 1 staff: 1 voice: 1>"},
       measure(note("E5", 3, "half", 1, "<dot/>"))},
      // A forward inside the meter's length is a rest of the first piece.
      {"short of the meter's length in the first piece", note("C5", 1, "quarter") + forwardOf(1) + invisible,
       {"<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: R part: 1 staff: 0 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>"},
       measure(note("E5", 2, "half"))},
  };
  // The second part splits its first measure at the middle too.
  const std::string second = measure(attributes() + note("C4", 4, "whole")) + measure(note("D4", 4, "whole"));
  const std::string secondSplit = measure(attributes() + note("C4", 2, "half") + invisible) +
                                  measure(note("C4", 2, "half")) + measure(note("D4", 4, "whole"));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Walked w = readAndWalk(measure(attributes() + c.measureOne) + c.secondPiece + measure(note("D5", 4, "whole")),
                                 c.secondPiece.empty() ? second : secondSplit);
    Strings notes;
    for (const std::string& r : w.first)
      if (r.rfind("<Barline", 0) == 0)
        break;
      else if (r.rfind("<Note", 0) == 0)
        notes.push_back(r);
    EXPECT_EQ(notes, c.notes);
    EXPECT_TRUE(w.aligned) << ::testing::PrintToString(w.messages);
    EXPECT_TRUE(w.messages.empty()) << ::testing::PrintToString(w.messages);
  }
}

// A key that restates the key in force adds no key record: written in one
// part only (a courtesy signature, or the key a transposing instrument
// writes again when it changes), it stood against the other part's notes
// and the score was refused as misaligned. A real change is kept.
TEST(MusicXmlMeasures, AKeyRestatedInOnePartIsNoChange)
{
  const auto keyElement = [](int fifths, const std::string& mode) {
    return "<attributes><key><fifths>" + std::to_string(fifths) + "</fifths>" +
           (mode.empty() ? "" : "<mode>" + mode + "</mode>") + "</key></attributes>";
  };
  const std::string bFlat = "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  const std::string inA = "<transpose><diatonic>-2</diatonic><chromatic>-3</chromatic></transpose>";
  struct Case
  {
    const char* what;
    std::string first; // the first part's measures
    int fifths;        // of the key both parts are in
    std::string mode;
    int keys; // key records in the first part's first voice
  };
  const Case cases[] = {
      {"mid-measure", measure(attributes() + note("C5", 2, "half") + keyElement(0, "major") + note("D5", 2, "half")) +
                          measure(note("E5", 4, "whole")),
       0, "major", 1},
      {"at a measure's start", measure(attributes() + note("C5", 4, "whole")) +
                                   measure(keyElement(0, "major") + note("E5", 4, "whole")),
       0, "major", 1},
      {"without its mode", measure(attributes(1, "4", "4", -3, "minor") + note("C5", 4, "whole")) +
                               measure(keyElement(-3, "") + note("E5", 4, "whole")),
       -3, "minor", 1},
      {"by a transposing instrument's change",
       measure("<attributes><divisions>1</divisions><key><fifths>2</fifths><mode>major</mode></key><time><beats>4"
               "</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>" +
               bFlat + "</attributes>" + note("D5", 4, "whole")) +
           measure("<attributes><key><fifths>-3</fifths><mode>major</mode></key>" + inA + "</attributes>" +
                   note("E5", 4, "whole")),
       0, "major", 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string second =
        measure(attributes(1, "4", "4", c.fifths, c.mode) + note("C4", 4, "whole")) + measure(note("D4", 4, "whole"));
    const Walked w = readAndWalk(c.first, second);
    EXPECT_EQ(std::count_if(w.first.begin(), w.first.end(), [](const std::string& r) { return r.rfind("<Key", 0) == 0; }),
              c.keys)
        << ::testing::PrintToString(w.first);
    EXPECT_TRUE(w.aligned) << ::testing::PrintToString(w.messages);
    EXPECT_TRUE(w.messages.empty()) << ::testing::PrintToString(w.messages);
  }

  // A change of key in all parts is still a change.
  const std::string toD = keyElement(2, "major");
  const Walked changed = readAndWalk(measure(attributes() + note("C5", 4, "whole")) + measure(toD + note("D5", 4, "whole")),
                                     measure(attributes() + note("C4", 4, "whole")) + measure(toD + note("D4", 4, "whole")));
  EXPECT_TRUE(changed.aligned);
  EXPECT_NE(std::find(changed.first.begin(), changed.first.end(), "<Key type: D-major part: 1 staff: 1>"),
            changed.first.end())
      << ::testing::PrintToString(changed.first);
}
} // namespace

namespace
{
// A key or meter written after the last notes of a measure (as some programs
// write a change that starts with the next measure) starts the next measure:
// it became the score's key or meter from the first measure on, and beside a
// part that writes the change at the next measure's start the score was
// refused.
TEST(MusicXmlMeasures, AKeyOrMeterAfterTheLastNotesStartsTheNextMeasure)
{
  const std::string toD = "<attributes><key><fifths>2</fifths><mode>major</mode></key></attributes>";
  const std::string toThree = "<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>";
  const std::string toBass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
  const std::string dottedHalf = note("D5", 3, "half", 1, "<dot/>");
  struct Case
  {
    const char* what;
    std::string first, second; // the two parts' measures
    Strings firstVoice;        // the first part's records after its clef, key and meter
    int key, meter;
  };
  const Case cases[] = {
      {"a key at the end of the first measure, the other part's at the next",
       measure(attributes() + note("C5", 4, "whole") + toD) + measure(note("D5", 4, "whole")),
       measure(attributes() + note("C4", 4, "whole")) + measure(toD + note("D4", 4, "whole")),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>", barline,
        "<Key type: D-major part: 1 staff: 1>", "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>",
        barline},
       24, 8},
      {"a meter at the end of the first measure in both parts",
       measure(attributes() + note("C5", 4, "whole") + toThree) + measure(dottedHalf),
       measure(attributes() + note("C4", 4, "whole") + toThree) + measure(note("D4", 3, "half", 1, "<dot/>")),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>", barline,
        "<Meter type: 3/4 part: 1 staff: 1>", "<Note beat: 0/1 dur: 3/4 note: D5 part: 1 staff: 1 voice: 1>",
        barline},
       24, 8},
      // Written again where the next measure starts, it is still one change.
      {"a meter at the end of the first measure and again at the next",
       measure(attributes() + note("C5", 4, "whole") + toThree) + measure(toThree + dottedHalf),
       measure(attributes() + note("C4", 4, "whole")) + measure(toThree + note("D4", 3, "half", 1, "<dot/>")),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>", barline,
        "<Meter type: 3/4 part: 1 staff: 1>", "<Note beat: 0/1 dur: 3/4 note: D5 part: 1 staff: 1 voice: 1>",
        barline},
       24, 8},
      // A clef changes before the barline, where it is written.
      {"a clef at the end of a measure",
       measure(attributes() + note("C5", 4, "whole") + toBass) + measure(note("D3", 4, "whole")),
       measure(attributes() + note("C4", 4, "whole")) + measure(note("D4", 4, "whole")),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>", "<Clef type: bass-clef part: 1 staff: 1>",
        barline, "<Note beat: 0/1 dur: 1/1 note: D3 part: 1 staff: 1 voice: 1>", barline},
       24, 8},
      // With no measure after it there is nothing to carry it to.
      {"a key after the last notes of the piece",
       measure(attributes() + note("C5", 4, "whole")) + measure(note("D5", 4, "whole") + toD),
       measure(attributes() + note("C4", 4, "whole")) + measure(note("D4", 4, "whole") + toD),
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>", barline,
        "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>", "<Key type: D-major part: 1 staff: 1>",
        barline},
       24, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Walked w = readAndWalk(c.first, c.second);
    EXPECT_TRUE(w.aligned) << ::testing::PrintToString(w.messages);
    EXPECT_TRUE(w.messages.empty()) << ::testing::PrintToString(w.messages);
    EXPECT_EQ(w.key, c.key);
    EXPECT_EQ(w.meter, c.meter);
    const Strings after(w.first.begin() + std::min<size_t>(3, w.first.size()), w.first.end());
    EXPECT_EQ(after, c.firstVoice);
  }
}
} // namespace

namespace
{
// A tuplet whose durations are rounded to whole divisions (a triplet of
// eighths at two divisions to the quarter, written 1, 1, 1) lasts what its
// types say, while the file counts its backups and forwards by the rounded
// durations: they go to the point the file counted. A backup over the
// triplet went back an eighth too far or, to the measure's start, was
// reported as too long; a forward over it stopped an eighth late.
TEST(MusicXmlMeasures, BackupsAndForwardsOverRoundedTupletsGoWhereTheFileCounts)
{
  const std::string triplet =
      "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
  const std::string upper = note("C5", 2, "quarter") + note("D5", 1, "eighth", 1, triplet) +
                            note("E5", 1, "eighth", 1, triplet) + note("F5", 1, "eighth", 1, triplet) +
                            note("G5", 4, "half");
  const Strings upperNotes = {"<Note beat: 0/1 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/4 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/3 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 5/12 dur: 1/12 note: F5 part: 1 staff: 1 voice: 1>",
                              "<Note beat: 1/2 dur: 1/2 note: G5 part: 1 staff: 1 voice: 1>"};
  struct Case
  {
    const char* what;
    std::string lower; // written after the upper voice
    Strings notes;     // of the lower voice
    int divisions = 2;
    std::string upperVoice = "";
  };
  const Case cases[] = {
      {"a backup to the measure's start", backup(9) + note("C4", 8, "whole", 2),
       {"<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 2>"}},
      {"a backup to the triplet", backup(7) + note("C4", 4, "half", 2) + note("D4", 2, "quarter", 2),
       {"<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 0 voice: 2>",
        "<Note beat: 1/4 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
        "<Note beat: 3/4 dur: 1/4 note: D4 part: 1 staff: 1 voice: 2>"}},
      {"a forward over the triplet", backup(9) + "<forward><duration>5</duration><voice>2</voice></forward>" +
                                          note("C4", 4, "half", 2),
       {"<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 0 voice: 2>",
        "<Note beat: 1/2 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>"}},
      // At one division to the quarter the triplet's durations, rounded as
      // its notes' places are, read 0, 1, 0: the triplet's start is the
      // first point its count reaches, not the place after its first note.
      {"a backup to a triplet that begins with nothing", backup(3) + note("C4", 2, "half", 2) + note("D4", 1, "quarter", 2),
       {"<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 0 voice: 2>",
        "<Note beat: 1/4 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
        "<Note beat: 3/4 dur: 1/4 note: D4 part: 1 staff: 1 voice: 2>"},
       1,
       note("C5", 1, "quarter") + note("D5", 0, "eighth", 1, triplet) + note("E5", 1, "eighth", 1, triplet) +
           note("F5", 0, "eighth", 1, triplet) + note("G5", 2, "half")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r =
        readText(document(measure(attributes(c.divisions) + (c.upperVoice.empty() ? upper : c.upperVoice) + c.lower)));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages.back());
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    EXPECT_EQ(notesOf(r, 0), upperNotes);
    EXPECT_EQ(notesOf(r, 1), c.notes);
  }
}
} // namespace
