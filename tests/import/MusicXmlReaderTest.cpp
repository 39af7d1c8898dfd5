#include "ReaderTestUtil.h"

#include "graph/ScoreNames.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace readertest;

bool contains(const Strings& list, const std::string& text)
{
  for (const auto& s : list)
    if (s.find(text) != std::string::npos)
      return true;
  return false;
}

// Tuplets, dots, beams, ties, a fermata and notes that have only a duration
// element, read into one voice with exact durations.
TEST(MusicXmlReader, RhythmFixture)
{
  const Reading r = readFixture("rhythm.xml");
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.voice(0, 0),
            (Strings{
                clef,
                "<Key type: C-minor part: 1 staff: 1>",
                fourFour,
                "<Note beat: 0/1 dur: 1/12 note: Ef5 beams: [8th-begin] part: 1 staff: 1 voice: 1>",
                "<Note beat: 1/12 dur: 1/12 note: D5 beams: [8th-continue] part: 1 staff: 1 voice: 1>",
                "<Note beat: 1/6 dur: 1/12 note: C5 beams: [8th-end] part: 1 staff: 1 voice: 1>",
                "<Note beat: 1/4 dur: 1/8 note: Bf4 beams: [8th-begin] part: 1 staff: 1 voice: 1>",
                "<Note beat: 3/8 dur: 1/24 note: Af4 beams: [8th-continue,16th-partial-backward] part: 1 staff: 1 "
                "voice: 1>",
                "<Note beat: 5/12 dur: 1/12 note: G4 beams: [8th-end] part: 1 staff: 1 voice: 1>",
                "<Note beat: 1/2 dur: 1/2 note: F4 marks: [fermata] slurs: [tie-begin] part: 1 staff: 1 voice: 1>",
                barline,
                "<Note beat: 0/1 dur: 1/3 note: F4 slurs: [tie-end] part: 1 staff: 1 voice: 1>",
                "<Note beat: 1/3 dur: 2/3 note: R part: 1 staff: 1 voice: 1>",
                "<Barline type: final-double-barline part: 1 staff: 1>",
            }));
  const auto* first = static_cast<const menc::NoteData*>(r.score->getPart(0)->getVoice(0)->getItem(3));
  EXPECT_EQ(first->beams[0], 32785);
  EXPECT_TRUE(first->rhythm.tupletStart);
  EXPECT_EQ(first->rhythm.actualNotes, 3);
  EXPECT_EQ(first->rhythm.normalNotes, 2);
  EXPECT_EQ(first->rhythm.divisions, 6);
  EXPECT_EQ(first->rhythm.type, "eighth");
  EXPECT_EQ(r.score->info.title, "Rhythm");
  EXPECT_EQ(r.score->info.key, 5 + 16 * 6); // three flats, minor
  EXPECT_EQ(r.score->info.meter, 8);
  EXPECT_EQ(r.score->info.instruments, juce::Array<int>{32});
  EXPECT_EQ(r.score->beamStyle, 1);
}

TEST(MusicXmlReader, PartsWithDifferentMetersAreRefused)
{
  const Reading r = readFixture("meters-differ.xml");
  EXPECT_EQ(r.score, nullptr);
  EXPECT_EQ(r.messages, Strings{"Error: MusicXML in part Lower measure 1: Found non-identical meters three-four and "
                                "six-eight. Sonavert only imports scores with the same meter in all parts."});
}

TEST(MusicXmlReader, HeaderWithoutTitle)
{
  const Reading r = readFixture("no-title.xml");
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.messages, Strings{"Warning: MusicXML: Title is empty. Did not find a work-title or movement-title "
                                "element. Titles should be provided using the work-title or movement-title elements "
                                "before importing the score into Sonavert."});
  const menc::ScoreInfo& info = r.score->info;
  EXPECT_EQ(info.title, "");
  EXPECT_EQ(info.composer, "A. Composer");
  EXPECT_EQ(info.copyright, "Public domain");
  EXPECT_EQ(info.analyses, (juce::Array<int>{1, 6}));
  EXPECT_EQ(info.key, 8 + 16 * 6);
  EXPECT_EQ(info.meter, 6);
  EXPECT_EQ(info.parts, juce::StringArray("Bass"));
  EXPECT_EQ(info.instruments, juce::Array<int>{7});
}

TEST(MusicXmlReader, TitleSources)
{
  const std::string m = measure(attributes() + note("C5", 4, "whole"));
  struct Case
  {
    std::string header;
    std::string title;
    Strings messages;
  };
  const std::string advice = " Titles should be provided using the work-title or movement-title elements before "
                             "importing the score into Sonavert.";
  const Case cases[] = {
      {"<work><work-title>Work</work-title></work><movement-title>Movement</movement-title>", "Movement", {}},
      {"<work><work-title>Work</work-title></work>", "Work", {}},
      {"<work><work-title></work-title></work>", "", {}},
      {"<credit page=\"1\"><credit-words>Credited</credit-words></credit>",
       "Credited",
       {"Warning: MusicXML: Used first credit-word element as the title." + advice}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.header);
    const Reading r = readText(document({{"S", m}}, c.header));
    ASSERT_NE(r.score, nullptr);
    EXPECT_EQ(r.score->info.title, juce::String(c.title));
    EXPECT_EQ(r.messages, c.messages);
  }
}

TEST(MusicXmlReader, PartNamesInstrumentsAndGlobalNumbers)
{
  const std::string m = measure(attributes() + note("C5", 4, "whole"));
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise><work><work-title>T</work-title></work>"
      "<part-list>"
      "<score-part id=\"P1\"><part-name>Violin</part-name></score-part>"
      "<score-part id=\"P2\"><part-name></part-name></score-part>"
      "<score-part id=\"P3\"><part-name>Organ</part-name></score-part>"
      "<score-part id=\"P4\"><part-name>Keys</part-name><score-instrument id=\"I1\"><instrument-name>bf "
      "clarinet</instrument-name></score-instrument></score-part>"
      "</part-list>"
      "<part id=\"P1\">" +
      m +
      "</part><part id=\"P2\">" +
      measure(attributes() + note("C5", 2, "half", 3, "<staff>2</staff>") + "<backup><duration>2</duration></backup>" +
              note("C4", 4, "whole", 1, "<staff>1</staff>")) +
      "</part><part id=\"P3\"><measure number=\"1\">" + attributes() + "</measure></part><part id=\"P4\">" + m +
      "</part></score-partwise>";
  const Reading r = readText(xml);
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.score->info.parts, juce::StringArray({"Violin", "P2", "Organ", "Keys"}));
  EXPECT_EQ(r.score->info.instruments, juce::Array<int>({16, 64, 64, 34}));

  // Staves are numbered through the score in the part's staff order and
  // voices in order of first mention; a part without notes still has one
  // staff and one voice.
  struct Numbers
  {
    juce::Array<int> staves, voices;
  };
  const Numbers expected[] = {{{1}, {1}}, {{2, 3}, {2, 3}}, {{4}, {4}}, {{5}, {5}}};
  for (int p = 0; p < 4; p++)
  {
    EXPECT_EQ(r.score->getPart(p)->getStaves(), expected[p].staves) << p;
    EXPECT_EQ(r.score->getPart(p)->getVoices(), expected[p].voices) << p;
  }
  // Voice 3 was mentioned first, so it became the part's first voice; staff
  // 2, mentioned first too, stays below staff 1. The notes follow a clef for
  // each staff, the key and the meter.
  EXPECT_EQ(r.voice(1, 0)[4], "<Note beat: 0/1 dur: 1/2 note: C5 part: 2 staff: 3 voice: 2>");
  EXPECT_EQ(r.voice(1, 1)[4], "<Note beat: 0/1 dur: 1/1 note: C4 part: 2 staff: 2 voice: 3>");
}

// Parts named as notation programs name them: with a player's number, the
// long form of an instrument or the key it is written in, and choir parts
// whose score-instrument names a sound the table lacks. Each is the listed
// instrument, not a piano; a name that is none of them still reads as one.
TEST(MusicXmlReader, InstrumentsOfPartsNamedWithNumbersLongFormsAndKeys)
{
  struct Case
  {
    const char* partName;
    const char* instrumentName; // null: no score-instrument
    int code;
  };
  const Case cases[] = {
      {"Violin 1", nullptr, 16},
      {"Violin II", nullptr, 16},
      {"Violin\n  III", nullptr, 16},
      {"Viola 2.", nullptr, 17},
      {"Violoncello", nullptr, 18},
      {"Double Bass", nullptr, 19},
      {"Flute 2", "Flute", 32},
      {"Clarinet in B♭ 1", "Clarinet in B♭", 34},
      {"Clarinet in B-flat", nullptr, 34},
      {"Horn in F 3", "Horn in F", 49},
      {"Trumpet in C", nullptr, 48},
      {"Trombone", nullptr, 50},
      {"Soprano", "Choir Aahs", 1},
      {"Bass", "Voice", 7},
      {"Tenor", "Tenor", 5},
      // Still pianos: an instrument the table lacks, another key of a listed
      // one, a bare "Clarinet", and a number that is part of no player's name.
      {"Harp", nullptr, 64},
      {"Trumpet in B♭", nullptr, 64},
      {"Clarinet 2", "Clarinet", 64},
      {"Clarinet in A", nullptr, 64},
      {"Violin 1st", nullptr, 64},
  };
  std::string list, parts;
  juce::Array<int> expected;
  int id = 1;
  for (const Case& c : cases)
  {
    const std::string p = "P" + std::to_string(id++);
    list += "<score-part id=\"" + p + "\"><part-name>" + c.partName + "</part-name>";
    if (c.instrumentName != nullptr)
      list += "<score-instrument id=\"" + p + "-I1\"><instrument-name>" + c.instrumentName +
              "</instrument-name></score-instrument>";
    list += "</score-part>";
    parts += "<part id=\"" + p + "\">" + measure(attributes() + note("C5", 4, "whole")) + "</part>";
    expected.add(c.code);
  }
  const Reading r = readText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise><work><work-title>T</work-title>"
                             "</work><part-list>" +
                             list + "</part-list>" + parts + "</score-partwise>");
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  ASSERT_EQ(r.score->info.instruments.size(), expected.size());
  for (int i = 0; i < expected.size(); i++)
    EXPECT_EQ(r.score->info.instruments[i], expected[i]) << cases[i].partName;
}

// A part name printed over two lines beside its staff (written with a line
// break in the file, or its character reference), and a title, number,
// composer or copyright written over several lines, is one text on one line:
// kept with its break, a part name split each message that names the part,
// and the import page's one-line fields showed a header text's first line
// with the second cut in half.
TEST(MusicXmlReader, NamesAndHeaderTextsWrittenOverSeveralLinesAreOneLine)
{
  const std::string noMode = measure(attributes(1, "4", "4", 0, "") + note("C5", 4, "whole"));
  const std::string plain = measure(attributes() + note("E5", 4, "whole"));
  const std::string header = "<work><work-number>Op. 2\nNo. 1</work-number><work-title>Sonata\n  in C</work-title>"
                             "</work><identification><creator type=\"composer\">J. Smith&#10;(1700-1750)</creator>"
                             "<rights>© 2020\r\nAll rights reserved</rights></identification>";
  const Reading r = readText(document(
      {{"Clarinet in B♭\n   1", noMode}, {"Violin&#10;I", plain}, {" Flute\t 2 ", plain}, {"Horn\r\nin F", plain}},
      header));
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_EQ(r.score->info.title, juce::String("Sonata in C"));
  EXPECT_EQ(r.score->info.number, juce::String("Op. 2 No. 1"));
  EXPECT_EQ(r.score->info.composer, juce::String("J. Smith (1700-1750)"));
  EXPECT_EQ(r.score->info.copyright.toStdString(), "© 2020 All rights reserved");
  EXPECT_EQ(r.score->info.parts.joinIntoString("|").toStdString(), "Clarinet in B♭ 1|Violin I|Flute 2|Horn in F");
  EXPECT_EQ(r.score->getPart(0)->getName(), prim::String("Clarinet in B♭ 1"));
  EXPECT_EQ(r.score->info.instruments, juce::Array<int>({34, 16, 32, 49}));
  EXPECT_EQ(r.messages, Strings{"Warning: MusicXML in part Clarinet in B♭ 1 measure 1: A key-signature element with no "
                                "accidentals does not have a mode. You must assign modes to all key-signature "
                                "elements."});
}

// A note without a staff element stands on the part's first staff, as the
// format has it: a part that begins with one staff and writes staff elements
// only once it has two (or writes them on some notes only) has no staff of
// its own for the notes without one. Counted as a staff 0, those notes stood
// on a staff above the part's first, and the part had a staff too many.
// Likewise a note without a voice element (a measure's rest, as some
// programs write it) is in voice 1: counted as a voice 0, it made a second
// voice that rested through every other measure.
TEST(MusicXmlReader, NotesWithoutAStaffOrVoiceElementStandOnTheFirst)
{
  const std::string twoStaves = "<attributes><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
  const std::string staff1 = "<staff>1</staff>", staff2 = "<staff>2</staff>";
  struct Case
  {
    const char* what;
    std::string measures;
    juce::Array<int> staves;
    Strings notes; // of the first voice
    int voices = 1;
  };
  const Case cases[] = {
      {"a second staff added later",
       measure(attributes() + note("C5", 4, "whole")) +
           measure(twoStaves + note("D5", 4, "whole", 1, staff1) + "<backup><duration>4</duration></backup>" +
                   note("D3", 4, "whole", 2, staff2)),
       {1, 2},
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>"},
       2},
      {"staff elements on some notes only",
       measure(attributes() + note("C5", 2, "half") + note("D5", 2, "half", 1, staff1)),
       {1},
       {"<Note beat: 0/1 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>"}},
      {"a measure's rest without a voice element",
       measure(attributes() + note("C5", 4, "whole")) +
           measure("<note><rest measure=\"yes\"/><duration>4</duration></note>"),
       {1},
       {"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 1 voice: 1>"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.measures));
    ASSERT_NE(r.score, nullptr) << ::testing::PrintToString(r.messages);
    EXPECT_EQ(r.score->getPart(0)->getStaves(), c.staves);
    EXPECT_EQ(r.score->getPart(0)->getNumVoices(), c.voices);
    EXPECT_EQ(notesOf(r), c.notes);
  }
}

TEST(MusicXmlReader, PartsWithTooManyVoicesOrStavesAreRefused)
{
  // Each voice copies every barline of its part: thousands of voice numbers
  // in a small file would make millions of records.
  const auto part = [](int voices, int staves) {
    std::string notes;
    for (int i = 1; i <= std::max(voices, staves); i++)
      notes += note("C5", 4, "whole", std::min(i, voices), "<staff>" + std::to_string(std::min(i, staves)) + "</staff>") +
               "<backup><duration>4</duration></backup>";
    return measure(attributes() + notes + "<forward><duration>4</duration></forward>");
  };
  const Reading most = readText(document({{"A", part(64, 64)}}));
  ASSERT_NE(most.score, nullptr) << (most.messages.empty() ? "" : most.messages[0]);
  EXPECT_EQ(most.score->getPart(0)->getNumVoices(), 64);
  EXPECT_EQ(most.score->getPart(0)->getNumStaves(), 64);

  const Reading voices = readText(document({{"A", part(1, 1)}, {"B", part(65, 1)}}));
  EXPECT_EQ(voices.score, nullptr);
  EXPECT_EQ(voices.messages, Strings{"Error: MusicXML in part B measure 1: Found 65 voices in one part. Sonavert will "
                                     "not import parts with more than 64 voices."});
  const Reading staves = readText(document({{"A", part(1, 65)}}));
  EXPECT_EQ(staves.score, nullptr);
  EXPECT_EQ(staves.messages, Strings{"Error: MusicXML in part A measure 1: Found 65 staves in one part. Sonavert will "
                                     "not import parts with more than 64 staves."});
}

// No layout draws more than 64 staves: a score of more is refused at the
// part that passes the bound, however its staves are shared among parts.
TEST(MusicXmlReader, ScoresOfMoreStavesThanALayoutDrawsAreRefused)
{
  const auto parts = [](int count, int staves) {
    std::string notes;
    for (int s = 1; s <= staves; s++)
      notes += note("C5", 4, "whole", s, "<staff>" + std::to_string(s) + "</staff>") +
               "<backup><duration>4</duration></backup>";
    std::vector<PartXml> list;
    for (int i = 0; i < count; i++)
      list.push_back({"S" + std::to_string(i + 1), measure(attributes() + notes + "<forward><duration>4</duration></forward>")});
    return document(list);
  };
  struct Case
  {
    const char* what;
    int parts, stavesEach;
    bool read;
  };
  const Case cases[] = {{"64 parts of one staff", 64, 1, true},
                        {"65 parts of one staff", 65, 1, false},
                        {"two parts of 32 staves", 2, 32, true},
                        {"one staff after two parts of 32", 3, 32, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(parts(c.parts, c.stavesEach));
    if (c.read)
    {
      ASSERT_NE(r.score, nullptr) << ::testing::PrintToString(r.messages);
      EXPECT_EQ(r.score->getNumParts(), c.parts);
    }
    else
    {
      EXPECT_EQ(r.score, nullptr);
      EXPECT_TRUE(contains(r.messages, "Error: MusicXML: The score has more than 64 staves. Sonavert will not import "
                                       "scores with more than 64 staves."))
          << ::testing::PrintToString(r.messages);
    }
  }
}

// A part that names a new voice at every note is refused for its voices; the
// scan that counts them must not take time that grows with the voices times
// the notes (20,000 voices took 8 s where their parse takes half a second). The read is
// timed against the parse of the same text, so a slow machine or a sanitizer
// build slows both.
TEST(MusicXmlReader, PartsOfTensOfThousandsOfVoicesAreRefusedInTimeOfTheirParse)
{
  const int n = 20000;
  struct Case
  {
    const char* what;
    std::string measures;
  };
  std::string everyNote, crossing;
  for (int v = 1; v <= n; v++)
  {
    const std::string backup = "<backup><duration>4</duration></backup>";
    everyNote += note("C5", 4, "whole", v) + backup;
    // Each voice comes back on the other staff after a backup: a voice of
    // both staves.
    crossing += note("C5", 4, "whole", v, "<staff>1</staff>") + backup + note("C3", 4, "whole", v, "<staff>2</staff>") +
                backup;
  }
  const std::string twoStaves = "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key>"
                                "<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
  const std::vector<Case> cases = {
      {"a new voice at every note", measure(attributes() + everyNote)},
      {"every voice on both staves", measure(twoStaves + crossing)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string xml = document(c.measures);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    {
      menc::MusicXmlDocument parsed;
      ASSERT_TRUE(parsed.parse(prim::String(xml.c_str()), false));
    }
    const auto parsed = Clock::now();
    const Reading r = readText(xml);
    const auto read = Clock::now();
    EXPECT_EQ(r.score, nullptr);
    EXPECT_TRUE(contains(r.messages, "Sonavert will not import parts with more than 64 voices."))
        << ::testing::PrintToString(r.messages);
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    EXPECT_LT(ms(read - parsed), 3 * ms(parsed - start) + 1000);
  }
}

// The bounds per part leave the product of parts, voices and measures open:
// a few megabytes of empty measures under parts of many voices made
// gigabytes of barline copies. The bound holds for the score as a whole.
TEST(MusicXmlReader, ScoresWhoseVoicesWouldHoldTooManyMeasureRecordsAreRefused)
{
  // 64 voices over a clef, a key, a meter and this many barlines each come
  // to just over half the bound: one such part is read, two are not.
  const int measures = int(menc::MaxVoiceMeasureRecords / 2 / 64);
  std::string notes;
  for (int v = 1; v <= 64; v++)
    notes += note("C5", 4, "whole", v) + "<backup><duration>4</duration></backup>";
  std::string part = measure(attributes() + notes + "<forward><duration>4</duration></forward>");
  for (int m = 1; m < measures; m++)
    part += "<measure number=\"" + std::to_string(m + 1) + "\"/>";

  const Reading one = readText(document({{"A", part}}));
  ASSERT_NE(one.score, nullptr) << (one.messages.empty() ? "" : one.messages[0]);
  // Each voice: a clef, a key, a meter, the whole note, the barlines, and
  // the rest of each empty measure.
  EXPECT_EQ(one.score->getPart(0)->getVoice(63)->size(), measures + 4 + (measures - 1));

  const Reading two = readText(document({{"A", part}, {"B", part}}));
  EXPECT_EQ(two.score, nullptr);
  EXPECT_EQ(two.messages, Strings{"Error: MusicXML: The score is too large: its voices would hold more than 2000000 "
                                  "clefs, keys, meters, tempo marks and barlines (each voice holds its own copy of "
                                  "its part's). Import the score in sections, or with fewer parts or voices."});
}

// Parts of different lengths still import, with a warning for each part that
// ends before the longest, at the first measure it lacks.
TEST(MusicXmlReader, PartsWithFewerMeasuresAreWarnedOf)
{
  const std::string one = measure(attributes() + note("C5", 4, "whole"));
  const std::string more = measure(note("D5", 4, "whole"));
  const Reading r = readText(document({{"A", one + more}, {"B", one}, {"C", one + more + more}, {"D", one + more + more}}));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(r.messages, (Strings{"Warning: MusicXML in part A measure 3: The part has 2 measures where part C has 3. "
                                 "Measures must line up across all parts: the part is silent in the measures it "
                                 "lacks.",
                                 "Warning: MusicXML in part B measure 2: The part has 1 measure where part C has 3. "
                                 "Measures must line up across all parts: the part is silent in the measures it "
                                 "lacks."}));
  EXPECT_EQ(readText(document({{"A", one + more}, {"B", one + more}})).messages, Strings{});
}

TEST(MusicXmlReader, PartListErrorsEndTheImport)
{
  const std::string noPart =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise><movement-title>T</movement-title><part-list>"
      "<score-part id=\"P1\"><part-name>A</part-name></score-part>"
      "<score-part id=\"P2\"><part-name>B</part-name></score-part></part-list>"
      "<part id=\"P1\"><measure number=\"1\"/></part><part id=\"P1\"><measure number=\"1\"/></part>"
      "</score-partwise>";
  const Reading r = readText(noPart);
  EXPECT_EQ(r.score, nullptr);
  EXPECT_EQ(r.messages, Strings{"Error: MusicXML: No part element found for part id P2. This should not happen!"});
}

TEST(MusicXmlReader, FirstMeasureChecksAndKeyAgreement)
{
  struct Case
  {
    const char* what;
    std::vector<PartXml> parts;
    std::string error;
  };
  const std::string n = note("C5", 4, "whole");
  const Case cases[] = {
      {"no clef",
       {{"A", measure("<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
                      "<beats>4</beats><beat-type>4</beat-type></time></attributes>" +
                      n)}},
       "Error: MusicXML in part A measure 1: First measure does not provide a clef element."},
      {"no key",
       {{"A", measure("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                      "<clef><sign>G</sign><line>2</line></clef></attributes>" +
                      n)}},
       "Error: MusicXML in part A measure 1: First measure does not provide a key-signature with mode element."},
      {"different keys",
       {{"A", measure(attributes(1, "4", "4", 2) + n)}, {"B", measure(attributes(1, "4", "4", -1, "minor") + n)}},
       "Error: MusicXML in part B measure 1: Parts use different key signatures D-major and D-minor. Sonavert will "
       "only import scores with the same key signature in all parts."},
      {"no meter",
       {{"A", measure("<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key>"
                      "<clef><sign>G</sign><line>2</line></clef></attributes>" +
                      n)}},
       "Error: MusicXML in part A measure 1: First measure does not provide a meter element."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Reading r = readText(document(c.parts));
    EXPECT_EQ(r.score, nullptr);
    EXPECT_TRUE(contains(r.messages, c.error)) << (r.messages.empty() ? "no message" : r.messages[0]);
  }
}

TEST(MusicXmlReader, AttributeValues)
{
  struct Case
  {
    std::string attributes;
    std::string record; // expected record text, or empty when refused
    std::string message;
  };
  const auto attrs = [](const std::string& key, const std::string& time, const std::string& clefXml) {
    return "<attributes><divisions>1</divisions>" + key + time + clefXml + "</attributes>";
  };
  const std::string key0 = "<key><fifths>0</fifths><mode>major</mode></key>";
  const std::string time44 = "<time><beats>4</beats><beat-type>4</beat-type></time>";
  const std::string treble = "<clef><sign>G</sign><line>2</line></clef>";
  const Case cases[] = {
      // Modes, including the church names of major and minor.
      {attrs("<key><fifths>3</fifths><mode>aeolian</mode></key>", time44, treble),
       "<Key type: F#-minor part: 1 staff: 1>", ""},
      {attrs("<key><fifths>-2</fifths><mode>Ionian</mode></key>", time44, treble),
       "<Key type: Bb-major part: 1 staff: 1>", ""},
      {attrs("<key><fifths>0</fifths><mode>dorian</mode></key>", time44, treble),
       "<Key type: D-dorian part: 1 staff: 1>", ""},
      {attrs("<key><fifths>-7</fifths><mode>major</mode></key>", time44, treble),
       "<Key type: Cb-major part: 1 staff: 1>", ""},
      {attrs("<key><fifths>2</fifths></key>", time44, treble), "<Key type: D-major part: 1 staff: 1>",
       "Warning: MusicXML in part S measure 1: A key-signature element with 2 sharps does not have a mode. You "
       "must assign modes to all key-signature elements."},
      {attrs("<key><fifths>-1</fifths></key>", time44, treble), "<Key type: F-major part: 1 staff: 1>",
       "Warning: MusicXML in part S measure 1: A key-signature element with 1 flat does not have a mode. You "
       "must assign modes to all key-signature elements."},
      // Fifths beyond seven would spill into the mode of the key code.
      {attrs("<key><fifths>8</fifths><mode>major</mode></key>", time44, treble), "",
       "Error: MusicXML in part S measure 1: Unrecognized key signature fifths 8."},
      {attrs("<key><fifths>-9</fifths></key>", time44, treble), "",
       "Error: MusicXML in part S measure 1: Unrecognized key signature fifths -9."},
      // The naturals of a key change come first and are passed over.
      {attrs("<key><cancel>2</cancel><fifths>0</fifths><mode>major</mode></key>", time44, treble), cMajor, ""},
      {attrs("<key><cancel location=\"left\">-3</cancel><fifths>-2</fifths><mode>minor</mode></key>", time44,
             treble),
       "<Key type: G-minor part: 1 staff: 1>", ""},
      // A mode of none names no mode.
      {attrs("<key><fifths>0</fifths><mode>none</mode></key>", time44, treble), cMajor,
       "Warning: MusicXML in part S measure 1: A key-signature element with no accidentals does not have a mode. "
       "You must assign modes to all key-signature elements."},
      {attrs("<key><fifths>-3</fifths><mode>None</mode></key>", time44, treble),
       "<Key type: Eb-major part: 1 staff: 1>",
       "Warning: MusicXML in part S measure 1: A key-signature element with 3 flats does not have a mode. "
       "You must assign modes to all key-signature elements."},
      {attrs("<key><fifths>0</fifths><mode>blues</mode></key>", time44, treble), "",
       "Error: MusicXML in part S measure 1: Unrecognized key signature mode blues."},
      {attrs("<key><key-step>B</key-step><key-alter>-1</key-alter><key-step>E</key-step><key-alter>-1</key-alter>"
             "</key>",
             time44, treble),
       "",
       "Error: MusicXML in part S measure 1: Unsupported key signature: only key signatures given by their number "
       "of fifths are read."},
      // Meters are read from the numbers, not the symbol.
      {attrs(key0, "<time symbol=\"common\"><beats>4</beats><beat-type>4</beat-type></time>", treble), fourFour, ""},
      {attrs(key0, "<time><beats>12</beats><beat-type>8</beat-type></time>", treble),
       "<Meter type: 12/8 part: 1 staff: 1>", ""},
      {attrs(key0, "<time><beats>5</beats><beat-type>4</beat-type></time>", treble), "",
       "Error: MusicXML in part S measure 1: Failed to import meter element 5/4."},
      {attrs(key0, "<time><senza-misura/></time>", treble), "",
       "Error: MusicXML in part S measure 1: Failed to import meter element senza-misura."},
      // A composite or additive signature is no meter of the table, not its
      // first fraction.
      {attrs(key0, "<time><beats>2</beats><beat-type>4</beat-type><beats>3</beats><beat-type>8</beat-type></time>",
             treble),
       "", "Error: MusicXML in part S measure 1: Failed to import meter element 2/4+3/8."},
      {attrs(key0, "<time><beats>3+2</beats><beat-type>8</beat-type></time>", treble), "",
       "Error: MusicXML in part S measure 1: Failed to import meter element 3+2/8."},
      {attrs(key0,
             "<time><beats>6</beats><beat-type>8</beat-type><interchangeable><time-relation>equals</time-relation>"
             "<beats>2</beats><beat-type>4</beat-type></interchangeable></time>",
             treble),
       "<Meter type: 6/8 part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>C</sign><line>4</line></clef>"), "<Clef type: tenor-clef part: 1 staff: 1>",
       ""},
      {attrs(key0, time44, "<clef><sign>F</sign><line>5</line></clef>"),
       "<Clef type: subbass-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>G</sign><line>1</line></clef>"),
       "<Clef type: french-violin-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>G</sign><line>3</line></clef>"), "",
       "Error: MusicXML in part S measure 1: Failed to import G clef element on staff line 3"},
      // Clefs are read by name: an octave change is not the line, and a
      // sign without a line stands on its usual one. The treble clef an
      // octave down is the tenor voice's; other octave changes read as their
      // plain clef.
      {attrs(key0, time44, "<clef><sign>G</sign><clef-octave-change>-1</clef-octave-change></clef>"),
       "<Clef type: tenor-voice-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>"),
       "<Clef type: tenor-voice-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>G</sign><line>2</line><clef-octave-change>1</clef-octave-change></clef>"),
       "<Clef type: treble-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change></clef>"),
       "<Clef type: bass-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>C</sign></clef>"), "<Clef type: alto-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>F</sign></clef>"), "<Clef type: bass-clef part: 1 staff: 1>", ""},
      {attrs(key0, time44, "<clef><sign>percussion</sign></clef>"), "",
       "Error: MusicXML in part S measure 1: Failed to import clef element sign percussion"},
      {"<attributes><divisions>0</divisions>" + key0 + time44 + treble + "</attributes>", "",
       "Error: MusicXML in part S measure 1: Unrecognized divisions value 0."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    const Reading r = readText(document({{"S", measure(c.attributes + note("C5", 4, "whole"))}}));
    if (c.record.empty())
    {
      EXPECT_EQ(r.score, nullptr);
      EXPECT_EQ(r.messages, Strings{c.message});
      continue;
    }
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    EXPECT_TRUE(contains(r.voice(0, 0), c.record));
    EXPECT_EQ(r.messages, c.message.empty() ? Strings{} : Strings{c.message});
  }
}
} // namespace

namespace
{
// A transposing instrument writes its notes and keys as it reads them; the
// score holds them as they sound, so a clarinet in B flat written in D major
// plays with a piano in C major.
TEST(MusicXmlReader, TransposingPartsAreReadAtTheirSoundingPitch)
{
  const auto part = [](int fifths, const std::string& transpose, const std::string& notes) {
    return measure("<attributes><divisions>1</divisions><key><fifths>" + std::to_string(fifths) +
                   "</fifths><mode>major</mode></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                   "<clef><sign>G</sign><line>2</line></clef>" +
                   transpose + "</attributes>" + notes);
  };
  const std::string piano = part(0, "", note("C5", 4, "whole"));
  const std::string clarinet = "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  struct Case
  {
    const char* what;
    std::string part;
    Strings records; // of the transposing part's voice, from its key on
    Strings messages;
  };
  const Case cases[] = {
      {"a clarinet in B flat", part(2, clarinet, note("D5", 2, "half") + note("F#5", 2, "half")),
       {"<Key type: C-major part: 1 staff: 1>", fourFour,
        "<Note beat: 0/1 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/2 dur: 1/2 note: E5 part: 1 staff: 1 voice: 1>"},
       {}},
      {"the same without its letter step",
       part(2, "<transpose><chromatic>-2</chromatic></transpose>", note("E5", 4, "whole")),
       {"<Key type: C-major part: 1 staff: 1>", fourFour, "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>"},
       {}},
      {"an instrument sounding an octave lower",
       part(0, "<transpose><diatonic>0</diatonic><chromatic>0</chromatic><octave-change>-1</octave-change></transpose>",
            note("Bb4", 4, "whole")),
       {cMajor, fourFour, "<Note beat: 0/1 dur: 1/1 note: Bf3 part: 1 staff: 1 voice: 1>"},
       {}},
      {"a note that would need a triple sharp",
       part(4, "<transpose><diatonic>1</diatonic><chromatic>2</chromatic></transpose>",
            "<note><pitch><step>B</step><alter>2</alter><octave>4</octave></pitch><duration>4</duration><voice>1</voice>"
            "<type>whole</type></note>"),
       {"<Key type: F#-major part: 1 staff: 1>", fourFour, "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 1 voice: 1>"},
       {"Warning: MusicXML in part T measure 1: Cannot transpose note Bss4 to the pitch it sounds."}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const bool alone = c.messages.size() == 1;
    const Reading r = readText(alone ? document({{"T", c.part}}) : document({{"T", c.part}, {"P", piano}}));
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
    Strings records = r.voice(0, 0);
    records.erase(records.begin()); // the clef
    records.pop_back();             // the barline
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(r.messages, c.messages);
  }

  // A score written at concert pitch (as a newer version may say among its
  // layout) holds the sounding notes already.
  std::string concertXml = document({{"T", part(0, clarinet, note("C5", 4, "whole"))}, {"P", piano}},
                                    "<work><work-title>T</work-title></work><defaults><concert-score/></defaults>");
  concertXml.replace(concertXml.find("version=\"3.0\""), 13, "version=\"4.0\"");
  const Reading concert = readText(concertXml);
  ASSERT_NE(concert.score, nullptr) << (concert.messages.empty() ? "" : concert.messages[0]);
  EXPECT_EQ(concert.voice(0, 0)[3], "<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>");

  // Numbers at the ends of the integers neither overflow nor transpose: the
  // key is refused for its fifths.
  const Reading extreme = readText(document(measure(
      "<attributes><divisions>1</divisions><key><fifths>2147483647</fifths><mode>major</mode></key>"
      "<time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
      "<transpose><diatonic>-2147483648</diatonic><chromatic>-2147483648</chromatic>"
      "<octave-change>2147483647</octave-change></transpose></attributes>" +
      note("C5", 4, "whole"))));
  EXPECT_EQ(extreme.score, nullptr);
  EXPECT_EQ(extreme.messages, Strings{"Error: MusicXML in part S measure 1: Unrecognized key signature fifths 2147483647."});

  // A horn in F written without a key signature sounds in F major, which is
  // not the piano's key.
  const Reading horn = readText(document(
      {{"P", piano},
       {"H", part(0, "<transpose><diatonic>-4</diatonic><chromatic>-7</chromatic></transpose>", note("G4", 4, "whole"))}}));
  EXPECT_EQ(horn.score, nullptr);
  EXPECT_EQ(horn.messages, Strings{"Error: MusicXML in part H measure 1: Parts use different key signatures C-major and "
                                   "F-major. Sonavert will only import scores with the same key signature in all parts."});
}
} // namespace

namespace
{
// A file laid out with Windows line ends and tabs, indented inside its
// elements, with comments and processing instructions between and inside
// them: the values read as they would written tight. The meter, clef sign,
// step, type and bar style were matched with their blanks, and the part was
// refused or its notes became rests.
TEST(MusicXmlReader, BlanksLineEndsCommentsAndInstructionsAroundValues)
{
  const std::string value = "\r\n\t\t";
  const auto v = [&](const std::string& text) { return value + text + value; };
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\r\n<?editor cursor=\"1\"?>\r\n"
      "<score-partwise version=\"3.0\">\r\n\t<!-- exported -->\r\n"
      "\t<work><work-title>" + v("Air") + "</work-title></work>\r\n"
      "\t<identification><creator type=\"composer\">" + v("Ann Example") + "</creator></identification>\r\n"
      "\t<part-list><score-part id=\"P1\"><part-name>" + v("Violin") + "</part-name></score-part></part-list>\r\n"
      "\t<part id=\"P1\"><?layout x?>\r\n\t\t<measure number=\"1\">\r\n"
      "\t\t\t<attributes><divisions>" + v("2") + "</divisions><key><fifths>" + v("-1") + "</fifths><mode>" +
      v("minor") + "</mode></key><time><beats>" + v("3") + "</beats><beat-type>" + v("4") +
      "</beat-type></time><clef><sign>" + v("G") + "</sign><line>" + v("2") + "</line></clef></attributes>\r\n"
      "\t\t\t<note><pitch><step>" + v("B") + "</step><alter>" + v("-1") + "</alter><octave>" + v("4") +
      "</octave></pitch><duration>" + v("2") + "</duration><voice>" + v("1") + "</voice><type>" + v("quarter") +
      "</type></note>\r\n"
      "\t\t\t<!-- a comment between notes --><note><pitch><!-- s --><step>C<!-- c --></step><?p?><alter>1</alter>"
      "<!-- o --><octave>5<?q?></octave></pitch><duration>4</duration><voice>1</voice><type>half</type></note>\r\n"
      "\t\t\t<barline location=\"right\"><bar-style>" + v("light-heavy") + "</bar-style></barline>\r\n"
      "\t\t</measure>\r\n\t</part>\r\n</score-partwise>\r\n";
  const Reading r = readText(xml);
  ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages[0]);
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_EQ(r.score->info.title, juce::String("Air"));
  EXPECT_EQ(r.score->info.composer, juce::String("Ann Example"));
  EXPECT_EQ(r.score->info.parts, juce::StringArray({"Violin"}));
  EXPECT_EQ(r.score->info.instruments, juce::Array<int>({16}));
  EXPECT_EQ(r.voice(0, 0), (Strings{
                               clef,
                               "<Key type: D-minor part: 1 staff: 1>",
                               "<Meter type: 3/4 part: 1 staff: 1>",
                               "<Note beat: 0/1 dur: 1/4 note: Bf4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/4 dur: 1/2 note: Cs5 part: 1 staff: 1 voice: 1>",
                               "<Barline type: final-double-barline part: 1 staff: 1>",
                           }));
}
} // namespace
