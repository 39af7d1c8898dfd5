/*
 * Checks how MusicXML note elements become notes, rests, tuplet marks and messages. Some tests
 * call single menc functions directly, with rhythm values, type names or texts. The others build a
 * small document from the helpers of readertest, read it with readText, and compare the resulting
 * Reading: the score is null when the import is refused, notesOf lists one voice as text, and
 * messages holds warnings and errors. Because whole lists are compared, an additional note, a
 * shifted beat or an unexpected warning also fails a test. The tests share no state, so their
 * order does not matter.
 */
#include "ReaderTestUtil.h"

#include "graph/ScoreNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace readertest;
using Rational = prim::Rational<long>;

// Puts the given children between the pitch tags and appends the rest of the note after them. The
// default rest is one division long and typed as a quarter, which agree at one division per
// quarter; at other divisions the type and the duration differ. Elements that must come before the
// pitch, such as grace, cue or chord, cannot be written with it, so the tests for those spell out
// the note.
std::string pitched(const std::string& pitchXml, const std::string& rest = "<duration>1</duration><voice>1</voice>"
                                                                          "<type>quarter</type>")
{
  return "<note><pitch>" + pitchXml + "</pitch>" + rest + "</note>";
}

// Lengths are fractions of a whole note. With a type, the length is the type times its dots times
// normal over actual notes; without one, it is the duration divided by four times the divisions.
TEST(MusicXmlNotes, DurationFromTypeDotsAndTuplets)
{
  struct Case
  {
    const char* what;
    menc::NoteData::Marks rhythm;
    Rational duration;
  };
  // Zero for both actual and normal means a note without a time modification, and an empty type
  // means a note whose length must come from its duration. Fields without a parameter here are set
  // on the returned value afterwards.
  const auto marks = [](int divisions, int duration, const char* type, int dots = 0, int actual = 0, int normal = 0) {
    menc::NoteData::Marks m;
    m.divisions = divisions;
    m.duration = duration;
    m.type = type;
    m.dots = dots;
    m.actualNotes = actual;
    m.normalNotes = normal;
    return m;
  };
  // The ratio may also come from the tuplet notation while the time modification stays at zero:
  // 1/16 times 4/5 is 1/20, the same as in the case with a time modification.
  auto tupletNotation = marks(4, 1, "16th");
  tupletNotation.tupletActualNumber = 5;
  tupletNotation.tupletNormalNumber = 4;
  // The normal type names the unit the ratio counts in, here three eighths in the time of two. A
  // quarter under that ratio is still scaled by 2/3, so 1/4 becomes 1/6.
  auto quarterInEighths = marks(2, 2, "quarter", 0, 3, 2);
  quarterInEighths.normalType = "eighth";
  // Some cases worked out: a double-dotted half is 1/2 + 1/4 + 1/8 = 7/8; a dotted eighth in 3:2
  // is 3/16 times 2/3 = 1/8; 5 of 7 divisions is 5 over 4 times 7, or 5/28. In the last case 2 of
  // 3 divisions is 2/12 = 1/6, and applying the dot or the ratio again would give a wrong length.
  const Case cases[] = {
      {"eighth in 3:2", marks(3, 1, "eighth", 0, 3, 2), Rational(1, 12)},
      {"dotted eighth in 3:2", marks(6, 3, "eighth", 1, 3, 2), Rational(1, 8)},
      {"dotted quarter", marks(2, 3, "quarter", 1), Rational(3, 8)},
      {"double-dotted half", marks(1, 1, "half", 2), Rational(7, 8)},
      {"sixteenth in 5:4 (time modification)", marks(4, 1, "16th", 0, 5, 4), Rational(1, 20)},
      {"sixteenth in 5:4 (tuplet notation)", tupletNotation, Rational(1, 20)},
      {"quarter in 3 eighths for 2", quarterInEighths, Rational(1, 6)},
      {"the duration element does not count with a type", marks(1, 7, "whole"), Rational(1, 1)},
      {"no type: 4 of 3 divisions", marks(3, 4, ""), Rational(1, 3)},
      {"no type: 5 of 7 divisions", marks(7, 5, ""), Rational(5, 28)},
      {"no type: 10 of 12 divisions", marks(12, 10, ""), Rational(5, 24)},
      // As the file counts it, however fine its divisions.
      {"no type: 95 of 96 divisions", marks(96, 95, ""), Rational(95, 384)},
      {"no type: 1 of 96 divisions", marks(96, 1, ""), Rational(1, 384)},
      {"no type: 1 of 32 divisions", marks(32, 1, ""), Rational(1, 128)},
      // The duration element already holds the dot and the tuplet ratio.
      {"no type, dotted, in 3:2", marks(3, 2, "", 1, 3, 2), Rational(1, 6)},
  };
  // The length is computed a second time for the failure text, so that a failing case shows it in
  // readable form next to its label.
  for (const Case& c : cases)
    EXPECT_EQ(menc::getNoteDuration(c.rhythm), c.duration)
        << c.what << ": " << menc::RationalToString(menc::getNoteDuration(c.rhythm)).utf8();
}

// Type names are matched without regard to case, and an unknown or empty name gives the empty
// rational. Callers must therefore test IsEmpty before they calculate with the result.
TEST(MusicXmlNotes, NoteTypesAndApproximation)
{
  EXPECT_EQ(menc::getNoteTypeDuration("long"), Rational(4, 1));
  EXPECT_EQ(menc::getNoteTypeDuration("Breve"), Rational(2, 1));
  EXPECT_EQ(menc::getNoteTypeDuration("32nd"), Rational(1, 32));
  EXPECT_EQ(menc::getNoteTypeDuration("256TH"), Rational(1, 256));
  EXPECT_TRUE(menc::getNoteTypeDuration("512th").IsEmpty());
  EXPECT_TRUE(menc::getNoteTypeDuration("").IsEmpty());

  // With the last argument true the result lies below x but need not be the nearest such fraction:
  // 0.3 gives 1/4, although 2/7 is closer. Code that needs the best match has to pass false, which
  // gives 3/10.
  EXPECT_EQ(menc::approximateRational(1.0 / 3.0, 31, false), Rational(1, 3));
  EXPECT_EQ(menc::approximateRational(0.3, 31, false), Rational(3, 10));
  EXPECT_EQ(menc::approximateRational(0.3, 31, true), Rational(1, 4)); // fractions below x only
  EXPECT_EQ(menc::approximateRational(2.0, 31, false), Rational(2, 1));
  // The division yields infinity, which no fraction can stand for, so the empty rational comes
  // back.
  EXPECT_TRUE(menc::approximateRational(1.0 / 0.0, 31, false).IsEmpty());
}

// The text is a step, an optional accidental in short or long form, and an optional one-digit
// octave that defaults to 4. The whole text has to match: a trailing space, a second octave digit
// or an unknown accidental gives the empty pitch, not a partly read one.
TEST(MusicXmlNotes, PitchFromText)
{
  struct Case
  {
    const char* text;
    const char* pitch; // its text with octave, "" for the empty pitch
  };
  // The cases pin the normal form as well: "DSharp5" comes back as Ds5, "Ebb3" as Eff3, and the
  // natural in "Fn2" disappears. R in either case is a rest, which differs from the empty pitch of
  // an empty text.
  const Case cases[] = {
      {"C4", "C4"},     {"Cs4", "Cs4"},    {"c#4", "Cs4"},    {"DSharp5", "Ds5"},  {"Ebb3", "Eff3"},
      {"Bff0", "Bff0"}, {"AFlat9", "Af9"}, {"Fn2", "F2"},     {"GNatural", "G4"},  {"Gdoublesharp1", "Gss1"},
      {"R", "R"},       {"r", "R"},        {"", ""},          {"H4", ""},          {"C10", ""},
      {"Cx4", ""},      {"4", ""},         {"Cs", "Cs4"},     {"C4 ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(menc::Note::toString(menc::pitchFromText(c.text), 1).utf8()), c.pitch) << c.text;
  // The loop compares text only, so the empty pitch is also asked for directly here.
  EXPECT_TRUE(menc::pitchFromText("H4").isEmpty());
}

// A quarter-tone alter keeps its whole semitones (0.5 a plain note, -1.5 a
// flat), and the user is told the note was rounded; a whole alter written
// with a zero fraction is no quarter tone.
TEST(MusicXmlNotes, AltersAndPitches)
{
  // The fraction of an alter is cut towards zero: 0.5 becomes 0 and leaves C4, while -1.5 in the
  // next measure becomes -1 and gives Ef4. The lower-case step b is accepted, and 2.0 counts as a
  // plain double sharp.
  const std::string notes = pitched("<step>C</step><alter>1</alter><octave>4</octave>") +
                            pitched("<step>C</step><alter>0.5</alter><octave>4</octave>") +
                            pitched("<step>b</step><alter>-2</alter><octave>3</octave>") +
                            pitched("<step>F</step><alter>2.0</alter><octave>6</octave>");
  // The second measure carries no attributes, so it relies on the divisions of the first still
  // being in force. Its last note is a dotted half of 3 divisions, hence 3/4.
  const Reading r = readText(document(measure(attributes() + notes) +
                                      measure(pitched("<step>E</step><alter>-1.5</alter><octave>4</octave>") +
                                              pitched("<step>G</step><alter>0</alter><octave>4</octave>",
                                                      "<duration>3</duration><voice>1</voice><type>half</type>"
                                                      "<dot/>"))));
  // ASSERT ends the test when the import failed, because the checks below need a score to read.
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(notesOf(r), (Strings{
                            "<Note beat: 0/1 dur: 1/4 note: Cs4 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/4 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/2 dur: 1/4 note: Bff3 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 3/4 dur: 1/4 note: Fss6 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 1/4 note: Ef4 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/4 dur: 3/4 note: G4 part: 1 staff: 1 voice: 1>",
                        }));
  // Exactly two warnings are expected, in reading order and each with its own measure. One for the
  // alter written 2.0 would fail the comparison.
  EXPECT_EQ(r.messages, (Strings{
                            "Warning: MusicXML in part S measure 1: Rounded note alter element 0.5 to whole "
                            "semitones: the note was read as C4.",
                            "Warning: MusicXML in part S measure 2: Rounded note alter element -1.5 to whole "
                            "semitones: the note was read as Ef4.",
                        }));
}

// Notes the grammar accepts but this reader cannot use are reported and
// replaced by a rest of their written length, so that the rest of the voice
// stays in time.
TEST(MusicXmlNotes, UnreadableNotesBecomeRestsOfTheirLength)
{
  // Each case holds one note that cannot be used, the warning text without its common prefix, and
  // the rest that has to stand in its place.
  struct Case
  {
    const char* what;
    std::string note;
    std::string warning;
    std::string rest;
  };
  // Valid up to its end, so that the beam added to it is the one thing the reader can object to.
  // At the two divisions used below, a duration of 1 is an eighth.
  const std::string beamEighth = "<duration>1</duration><voice>1</voice><type>eighth</type>";
  // The rest takes its length from type, dots and ratio. The default of pitched writes one
  // division, an eighth at two divisions, yet the rest is 1/4 as its type says; the dotted quarter
  // gives 3/8, and the quarter in 3:2 gives 1/4 times 2/3 = 1/6. A beam that cannot be read costs
  // the whole note, even though its pitch is fine.
  const Case cases[] = {
      {"alter beyond a double sharp", pitched("<step>C</step><alter>3</alter><octave>4</octave>"),
       "Failed to parse note alter element 3.", "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 1>"},
      {"octave 10", pitched("<step>C</step><octave>10</octave>"), "Unrecognized note name C10.",
       "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 1>"},
      {"unknown step", pitched("<step>H</step><octave>4</octave>", "<duration>3</duration><voice>1</voice><type>"
                                                                   "quarter</type><dot/>"),
       "Unrecognized note name H4.", "<Note beat: 0/1 dur: 3/8 note: R part: 1 staff: 1 voice: 1>"},
      {"beam number 7", pitched("<step>C</step><octave>4</octave>", beamEighth + "<beam number=\"7\">begin</beam>"),
       "Unrecognized beam number 7.", "<Note beat: 0/1 dur: 1/8 note: R part: 1 staff: 1 voice: 1>"},
      {"unknown beam text", pitched("<step>C</step><octave>4</octave>", beamEighth + "<beam number=\"1\">up</beam>"),
       "Failed to parse beam style up.", "<Note beat: 0/1 dur: 1/8 note: R part: 1 staff: 1 voice: 1>"},
      {"triplet", pitched("<step>C</step><alter>5</alter><octave>4</octave>",
                          "<duration>1</duration><voice>1</voice><type>quarter</type><time-modification><actual-"
                          "notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>"),
       "Failed to parse note alter element 5.", "<Note beat: 0/1 dur: 1/6 note: R part: 1 staff: 1 voice: 1>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A readable G4 follows each unreadable note, so that its beat shows how much time the rest
    // took.
    const Reading r = readText(document(measure(attributes(2) + c.note + note("G4", 2, "quarter") +
                                                "<barline><bar-style>light-heavy</bar-style></barline>")));
    ASSERT_NE(r.score, nullptr);
    // Comparing the whole list also makes sure that the replacement is reported just once.
    EXPECT_EQ(r.messages, Strings{"Warning: MusicXML in part S measure 1: " + c.warning});
    const Strings notes = notesOf(r);
    // Guards the two indexed reads below; further entries after G4 are tolerated and not compared.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], c.rest);
    // The next note starts where the unreadable one ended.
    const size_t from = c.rest.find("dur: ") + 5;
    // Takes the text between "dur: " and the next space, for example 3/8. Since the rest starts at
    // beat 0/1, its length is also the beat of the note after it.
    const std::string length = c.rest.substr(from, c.rest.find(' ', from) - from);
    EXPECT_EQ(notes[1], "<Note beat: " + length + " dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>");
  }
}

// Without a type and without a usable duration element nothing tells the
// length, and a note of very many dots has a length no fraction of the score
// holds: the note is only reported and left out. A note whose duration
// element gives it no time takes none, whatever its type: the file counts
// its time (and its backups) without it.
TEST(MusicXmlNotes, UnreadableNoteOfUnknownLengthIsLeftOut)
{
  // Each dot halves the last addition, so a quarter with n dots is 1/4 times (2 - 1/2^n). With 70
  // dots the denominator is 2^72, more than a long can hold.
  std::string dots;
  for (int i = 0; i < 70; i++)
    dots += "<dot/>";
  // The half with a duration of 0 would be 2 divisions long by its type, so the zero cannot be a
  // rounded-down share of a division. Compare the tuplet notes further down, which are shorter
  // than one division and keep the length of their type in spite of a zero.
  const struct
  {
    std::string note, warning;
  } cases[] = {
      {pitched("<step>C</step><octave>4</octave>", "<duration>-1</duration><voice>1</voice>"),
       "Unrecognized note duration element -1."},
      {pitched("<step>C</step><octave>4</octave>", "<duration>0</duration><voice>1</voice><type>half</type>"),
       "Unrecognized note duration element 0."},
      {pitched("<step>C</step><octave>4</octave>", "<duration>1</duration><voice>1</voice><type>quarter</type>" + dots),
       "The length of a note cannot be represented; the note is left out."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.warning);
    // G4 and A4 fill the 2/4 measure by themselves. G4 therefore has to start at 0/1, with no gap
    // and no rest left behind by the dropped note.
    const Reading r =
        readText(document(measure(attributes(1, "2") + c.note + note("G4", 1, "quarter") + note("A4", 1, "quarter"))));
    ASSERT_NE(r.score, nullptr);
    EXPECT_EQ(r.messages, Strings{"Warning: MusicXML in part S measure 1: " + c.warning});
    EXPECT_EQ(notesOf(r), (Strings{"<Note beat: 0/1 dur: 1/4 note: G4 part: 1 staff: 1 voice: 1>",
                                   "<Note beat: 1/4 dur: 1/4 note: A4 part: 1 staff: 1 voice: 1>"}));
  }
}

// Unlike the unreadable notes above, which cost a warning and perhaps a rest, these refuse the
// whole import: the score is null and the one message is an error.
TEST(MusicXmlNotes, RefusedNotesFailTheImport)
{
  struct Case
  {
    const char* what;
    std::string note;
    std::string error;
  };
  const std::string c4 = "<step>C</step><octave>4</octave>";
  // A valid start of a note without its type, so that each case can add its own type and the
  // element that causes the refusal.
  const std::string q = "<duration>1</duration><voice>1</voice>";
  // Nesting is counted by tuplets open at once in a voice. It is reported both when a second start
  // comes before any stop, on a later note with another number, and when one note holds two starts
  // without numbers.
  const Case cases[] = {
      {"unknown type", pitched(c4, q + "<type>quaver</type>"), "Unrecognized note type element quaver."},
      {"dotted normal type",
       pitched(c4, q + "<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-"
                       "notes><normal-type>eighth</normal-type><normal-dot/></time-modification>"),
       "Found normal-dot element. Sonavert will not import scores tuplets with dotted types."},
      {"tuplet dot",
       pitched(c4, q + "<type>eighth</type><notations><tuplet type=\"start\"><tuplet-actual><tuplet-number>3</tuplet-"
                       "number><tuplet-dot/></tuplet-actual></tuplet></notations>"),
       "Found tuplet-dot element. Sonavert will not import scores tuplets with dotted types."},
      {"tuplet started inside another of its voice",
       pitched(c4, q + "<type>eighth</type><notations><tuplet type=\"start\" number=\"1\"/></notations>") +
           pitched(c4, q + "<type>eighth</type><notations><tuplet type=\"start\" number=\"2\"/></notations>"),
       "Found 2 levels of tuplet elements. Sonavert will not import scores that include nested tuplets."},
      {"two tuplets",
       pitched(c4, q + "<type>eighth</type><notations><tuplet type=\"start\"/><tuplet type=\"start\"/></notations>"),
       "Found 2 levels of tuplet elements. Sonavert will not import scores that include nested tuplets."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The measure is not filled up, but the refusal is still expected to be the only message.
    const Reading r = readText(document(measure(attributes() + c.note)));
    EXPECT_EQ(r.score, nullptr);
    EXPECT_EQ(r.messages, Strings{"Error: MusicXML in part S measure 1: " + c.error});
  }
}

// Tuplet numbers tell apart tuplets that sound at once: two voices of one
// staff in triplets numbered 1 and 2 are no nesting, nor is a voice that
// numbers its tuplets one after the other.
TEST(MusicXmlNotes, TupletsOfOtherVoicesAreNotNested)
{
  const std::string ratio = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                            "</time-modification>";
  // Writes three eighths of 2 divisions each: at 6 divisions a plain eighth has 3, and 2/3 of that
  // is 2. Start and stop carry the same number, so the tuplet is closed before the voice opens its
  // next one.
  auto triplet = [&](const char* first, const char* second, const char* third, int voice, int number) {
    const std::string n = std::to_string(number);
    return note(first, 2, "eighth", voice,
                ratio + "<notations><tuplet type=\"start\" number=\"" + n + "\"/></notations>") +
           note(second, 2, "eighth", voice, ratio) +
           note(third, 2, "eighth", voice, ratio + "<notations><tuplet type=\"stop\" number=\"" + n + "\"/></notations>");
  };
  // Voice 1 takes 6 + 6 + 12 = 24 divisions, the backup returns by 24, and voice 2 takes 6 + 18 =
  // 24. Number 2 is used in both voices, so a reader that tracked open tuplets by number alone, or
  // across voices, could mix them up.
  const Reading r = readText(document(measure(attributes(6) + triplet("C5", "D5", "E5", 1, 1) +
                                              triplet("F5", "E5", "D5", 1, 2) + note("C5", 12, "half", 1) +
                                              "<backup><duration>24</duration></backup>" +
                                              triplet("E4", "F4", "G4", 2, 2) + note("A4", 18, "half", 2, "<dot/>"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_TRUE(r.messages.empty());
  // The second argument picks the voice by its index, so 1 selects the lower voice, which the file
  // numbers 2.
  EXPECT_EQ(notesOf(r, 1), (Strings{"<Note beat: 0/1 dur: 1/12 note: E4 part: 1 staff: 1 voice: 2>",
                     "<Note beat: 1/12 dur: 1/12 note: F4 part: 1 staff: 1 voice: 2>",
                     "<Note beat: 1/6 dur: 1/12 note: G4 part: 1 staff: 1 voice: 2>",
                     "<Note beat: 1/4 dur: 3/4 note: A4 part: 1 staff: 1 voice: 2>"}));
  // Voice 1 has two triplets and the half, 3 + 3 + 1 = 7. Without an index notesOf lists the first
  // voice, so the four notes of the other do not count.
  EXPECT_EQ(notesOf(r).size(), 7u);
}

// Grace notes take no time and are dropped; cue and unpitched notes keep
// their time as rests, so the notes after them stay in place.
TEST(MusicXmlNotes, TiesFermatasAndSilentNotes)
{
  // A grace note has no duration element; it must leave neither a note nor a rest, and the cue
  // after it starts at 0/1.
  const std::string grace = "<note><grace/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice><type>"
                            "eighth</type></note>";
  const std::string cue = "<note><cue/><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration>"
                          "<voice>1</voice><type>quarter</type></note>";
  // A chord note sounds with the note before it and takes no time of its own. The two cue notes
  // must therefore give a single rest of 1/4, not two.
  const std::string cueChord = "<note><cue/><chord/><pitch><step>F</step><octave>5</octave></pitch><duration>1</duration>"
                               "<voice>1</voice><type>quarter</type></note>";
  const std::string unpitched = "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave>"
                                "</unpitched><duration>1</duration><voice>1</voice><type>quarter</type></note>";
  // The continue and the start together have to give one tie-end and one tie-begin, without a
  // doubled tie-begin.
  const std::string tied = pitched("<step>E</step><octave>5</octave>",
                                   "<duration>2</duration><voice>1</voice><type>half</type><notations><tied type="
                                   "\"continue\"/><tied type=\"start\"/><fermata/></notations>");
  // The cue, the unpitched note and the tied half take 1 + 1 + 2 divisions, so E5 lands on 1/2
  // only if both silent notes keep their time.
  const Reading r = readText(
      document(measure(attributes() + grace + cue + cueChord + unpitched + tied)));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(notesOf(r), (Strings{
                            "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/4 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/2 dur: 1/2 note: E5 marks: [fermata] slurs: [tie-end,tie-begin] part: 1 "
                            "staff: 1 voice: 1>",
                        }));
  EXPECT_TRUE(r.messages.empty());
}
} // namespace

namespace
{
using namespace readertest;

// Rhythm slashes (a slash notehead, or a measure style that shows every note
// as a slash until it stops) tell when to play, not what: they keep their
// time as rests. Their pitch, which only places the slash on the staff, was
// read as a melody for the analysis to judge.
TEST(MusicXmlNotes, RhythmSlashesAreRests)
{
  // Belongs to the one note that carries it: the C5 after the two slashes in the first measure
  // stays a pitched note.
  const std::string slashHead = "<notehead>slash</notehead>";
  // Builds the element that switches the slashes on with "start" and off with "stop". Without a
  // staff number it is not limited to one staff.
  const auto style = [](const char* type) {
    return std::string("<attributes><measure-style><slash type=\"") + type + "\"/></measure-style></attributes>";
  };
  // The third measure has no style of its own, so its whole note becomes a rest only if the start
  // in the second measure carries over the barline. The stop comes before D5 and makes notes
  // readable again.
  const Reading r = readText(document(
      measure(attributes() + note("B4", 1, "quarter", 1, slashHead) + note("B4", 1, "quarter", 1, slashHead) +
              note("C5", 2, "half")) +
      measure(style("start") + note("B4", 2, "half") + note("B4", 2, "half")) + measure(note("B4", 4, "whole")) +
      measure(style("stop") + note("D5", 4, "whole"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_EQ(notesOf(r), (Strings{
                            "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/4 dur: 1/4 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/2 dur: 1/2 note: C5 part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 1 voice: 1>",
                            "<Note beat: 0/1 dur: 1/1 note: D5 part: 1 staff: 1 voice: 1>",
                        }));
  EXPECT_TRUE(r.messages.empty());

  // A style for one staff of a piano part leaves the other staff's notes.
  const std::string slashBass = "<attributes><measure-style number=\"2\"><slash type=\"start\"/></measure-style>"
                                "</attributes>";
  // The backup of 4 divisions takes the second voice back to the start of the measure, where its
  // D3 on staff 2 has to become a rest while C5 on staff 1 keeps its pitch.
  const Reading piano = readText(document(measure(
      attributes() + slashBass + note("C5", 4, "whole", 1, "<staff>1</staff>") + "<backup><duration>4</duration></backup>" +
      note("D3", 4, "whole", 2, "<staff>2</staff>"))));
  ASSERT_NE(piano.score, nullptr);
  EXPECT_EQ(notesOf(piano, 0), Strings{"<Note beat: 0/1 dur: 1/1 note: C5 part: 1 staff: 1 voice: 1>"});
  EXPECT_EQ(notesOf(piano, 1), Strings{"<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 2 voice: 2>"});
}

// A grace note that leads into a tuplet may carry the tuplet's start: the
// grace note is left out and the note after it starts the tuplet. The start
// was lost with the grace note, and the tuplet was drawn without its bracket
// and number.
TEST(MusicXmlNotes, ATupletStartedOnAGraceNoteStartsOnTheNextNote)
{
  const std::string ratio = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                            "</time-modification>";
  // The grace note holds the only tuplet start of the measure, while the stop stands on E5.
  // Dropping the note together with its notations would leave a stop without a start.
  const std::string grace = "<note><grace slash=\"yes\"/><pitch><step>B</step><octave>4</octave></pitch><voice>1"
                            "</voice><type>eighth</type>" +
                            ratio + "<notations><tuplet type=\"start\" bracket=\"yes\"/></notations></note>";
  // At 2 divisions a triplet eighth is 2/3 of a division, written here as 1. The durations add up
  // to 5 divisions in a measure of 4, but the types give 3/12 + 2/8 = 1/2 and fill it, so no
  // message is expected.
  const Reading r = readText(document(measure(
      attributes(2, "2") + grace + note("C5", 1, "eighth", 1, ratio) + note("D5", 1, "eighth", 1, ratio) +
      note("E5", 1, "eighth", 1, ratio + "<notations><tuplet type=\"stop\"/></notations>") +
      note("F5", 1, "eighth") + note("G5", 1, "eighth"))));
  ASSERT_NE(r.score, nullptr);
  EXPECT_TRUE(r.messages.empty()) << ::testing::PrintToString(r.messages);
  std::vector<std::pair<bool, bool>> flags; // start, stop of each note
  const menc::Voice* voice = r.score->getPart(0)->getVoice(0);
  // A voice can hold items other than notes; the cast gives null for those and they are skipped,
  // so the flags line up with the notes alone.
  for (int i = 0; i < voice->size(); i++)
    if (const auto* n = dynamic_cast<const menc::NoteData*>(voice->getItem(i)))
      flags.emplace_back(n->rhythm.tupletStart, n->rhythm.tupletStop);
  // Five entries show that the grace note is gone, and the first one that its start moved to C5.
  EXPECT_EQ(flags, (std::vector<std::pair<bool, bool>>{
                       {true, false}, {false, false}, {false, true}, {false, false}, {false, false}}));
}
} // namespace

namespace
{
// Duration elements may hold decimals: a short one is read as written, a
// long one as the simplest fraction its digits round (or cut) to.
TEST(MusicXmlNotes, DivisionCountsWithAFractionPart)
{
  // The result is false both for whole counts, even when written 2.0, and for text that is no
  // plain decimal, such as 1e3. Cut and rounded digits lead to the same fraction: 0.6666 and
  // 0.6667 are both 2/3. Short decimals with an exact simple value stay exact, as 0.03125 is 1/32.
  // Space around the number is ignored and a sign is kept.
  const struct
  {
    const char* text;
    bool fractional;
    Rational value;
  } cases[] = {
      {"0.5", true, Rational(1, 2)},        {"1.5", true, Rational(3, 2)},       {"0.2", true, Rational(1, 5)},
      {"0.03125", true, Rational(1, 32)},   {"0.3333", true, Rational(1, 3)},    {"0.6666", true, Rational(2, 3)},
      {"0.6667", true, Rational(2, 3)},     {"0.33", true, Rational(1, 3)},      {"1.3333333", true, Rational(4, 3)},
      {"0.142857", true, Rational(1, 7)},   {" 0.25\n", true, Rational(1, 4)},   {"-0.5", true, Rational(-1, 2)},
      {"2.0", false, Rational()},           {"3", false, Rational()},            {"abc", false, Rational()},
      {"1e3", false, Rational()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    Rational value;
    EXPECT_EQ(menc::readFractionalCount(c.text, value), c.fractional);
    // The value is compared only after a true result; what it holds after a false one is left
    // open, and callers should not use it.
    if (c.fractional)
    {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Notes, backups and forwards whose duration elements count shares of a
// division keep their time: the notes were left out as of no length, the
// backup went back a whole division and the part was refused.
TEST(MusicXmlNotes, DecimalDurationsKeepTheirTime)
{
  const std::string triplet =
      "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
  // The note helper is given a duration of 0, which is then swapped for the decimal text. The 11
  // characters replaced are the opening tag and that zero; if the helper wrote the duration
  // differently, find would fail and replace would throw.
  const auto decimal = [](const std::string& pitch, const std::string& duration, const std::string& type,
                          int voice = 1, const std::string& after = "") {
    std::string xml = note(pitch, 0, type, voice, after);
    return xml.replace(xml.find("<duration>0"), 11, "<duration>" + duration);
  };
  // The upper durations add up to 0.3333 + 0.3333 + 0.3334 + 1 = 2 divisions, a full 2/4 measure.
  // Going back 1.3333, read as 4/3, leaves 2/3 of a division, which is beat 1/6, and G4 then lasts
  // 4/3 divisions, or 1/3. The third note's 0.3334 is no rounding of 1/3, but its type still gives
  // 1/12.
  const std::string first = decimal("C5", "0.3333", "eighth", 1, triplet) +
                            decimal("D5", "0.3333", "eighth", 1, triplet) +
                            decimal("E5", "0.3334", "eighth", 1, triplet) + note("F5", 1, "quarter") +
                            "<backup><duration>1.3333</duration></backup>" + decimal("G4", "1.3333", "", 2);
  // Here 1.5 + 0.5 divisions fill the measure and the backup is a whole count written with a zero
  // fraction. C4 has no type, so 0.5 of a division gives 1/8, and the forward of 1.5 becomes a
  // rest of 3/8.
  const std::string second = decimal("A4", "1.5", "quarter", 1, "<dot/>") + decimal("B4", "0.5", "eighth") +
                             "<backup><duration>2.0</duration></backup>" + decimal("C4", "0.5", "", 2) +
                             "<forward><duration>1.5</duration></forward>";
  const Reading r = readText(document(measure(attributes(1, "2") + first) + measure(second)));
  ASSERT_NE(r.score, nullptr);
  // The streamed part is evaluated only when the check fails, and then there is at least one
  // message, so the index is valid.
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_EQ(notesOf(r, 0), (Strings{
                               "<Note beat: 0/1 dur: 1/12 note: C5 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/12 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/6 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 0/1 dur: 3/8 note: A4 part: 1 staff: 1 voice: 1>",
                               "<Note beat: 3/8 dur: 1/8 note: B4 part: 1 staff: 1 voice: 1>",
                           }));
  // The time skipped before G4 appears as a rest with staff 0, while the rest made by the forward
  // has staff 1.
  EXPECT_EQ(notesOf(r, 1), (Strings{
                               "<Note beat: 0/1 dur: 1/6 note: R part: 1 staff: 0 voice: 2>",
                               "<Note beat: 1/6 dur: 1/3 note: G4 part: 1 staff: 1 voice: 2>",
                               "<Note beat: 0/1 dur: 1/8 note: C4 part: 1 staff: 1 voice: 2>",
                               "<Note beat: 1/8 dur: 3/8 note: R part: 1 staff: 1 voice: 2>",
                           }));
}

// The file counts its time by its duration elements: a type a division or
// more away from its duration (a dotted quarter without its dot, a triplet
// without its time modification) is a slip of the writing, and the duration
// holds where the durations fill the measure and the types do not. A type
// that its duration only rounds (a tuplet at coarse divisions) still gives
// the exact length.
TEST(MusicXmlNotes, ADurationThatOverrulesItsTypeKeepsTheVoicesInTime)
{
  // Returns the bare time modification without tuplet start or stop, as the lengths here depend on
  // the ratio alone.
  const auto tuplet = [](int actual, int normal) {
    return "<time-modification><actual-notes>" + std::to_string(actual) + "</actual-notes><normal-notes>" +
           std::to_string(normal) + "</normal-notes></time-modification>";
  };
  struct Case
  {
    const char* what;
    // Divisions of a quarter note, so a duration of 9 at 6 divisions is 9/24 = 3/8 of a whole
    // note.
    int divisions;
    std::string upper; // a 2/4 measure's upper voice; the lower holds a half note
    Strings notes;
    // The complete list. The three notes of the unmarked triplet are all overruled, yet a single
    // warning is expected, naming the first of them.
    Strings messages;
  };
  // A 2/4 measure holds 12 divisions at 6 per quarter. In the first case the durations give 9 + 3
  // = 12 while the types give only 3/8, so the durations win. In the slipped case they give 3
  // times 3 + 6 = 15 while the types fill the half, so the types win. In the rounded triplet an
  // exact share is 4/3 of a division, written 1, 1, 2: each is off by less than a division, so the
  // type's 1/12 stands and nothing is reported.
  const Case cases[] = {
      {"dotted quarter without its dot", 6, note("C5", 9, "quarter") + note("D5", 3, "eighth"),
       {"<Note beat: 0/1 dur: 3/8 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 3/8 dur: 1/8 note: D5 part: 1 staff: 1 voice: 1>"},
       {"Warning: MusicXML in part S measure 1: Note C5 written as quarter lasts 3/8 by its duration element, not "
        "1/4; it is read with the length of its duration."}},
      {"triplet without its time modification", 6,
       note("C5", 2, "eighth") + note("D5", 2, "eighth") + note("E5", 2, "eighth") + note("F5", 6, "quarter"),
       {"<Note beat: 0/1 dur: 1/12 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/12 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/6 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>"},
       {"Warning: MusicXML in part S measure 1: Note C5 written as eighth lasts 1/12 by its duration element, not "
        "1/8; it is read with the length of its duration."}},
      // A writer that counts its time by the types, backups included, and
      // slips in the durations: the types fill the measure, and hold.
      {"durations slipped where the types fill the measure", 6,
       note("C5", 3, "eighth", 1, tuplet(3, 2)) + note("D5", 3, "eighth", 1, tuplet(3, 2)) +
           note("E5", 3, "eighth", 1, tuplet(3, 2)) + note("F5", 6, "quarter"),
       {"<Note beat: 0/1 dur: 1/12 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/12 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/6 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>"},
       {}},
      {"triplet rounded in its durations", 4,
       note("C5", 1, "eighth", 1, tuplet(3, 2)) + note("D5", 1, "eighth", 1, tuplet(3, 2)) +
           note("E5", 2, "eighth", 1, tuplet(3, 2)) + note("F5", 4, "quarter"),
       {"<Note beat: 0/1 dur: 1/12 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/12 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/6 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>"},
       {}},
      {"quintuplet rounded in its durations", 6,
       note("C5", 1, "16th", 1, tuplet(5, 4)) + note("D5", 1, "16th", 1, tuplet(5, 4)) +
           note("E5", 1, "16th", 1, tuplet(5, 4)) + note("F5", 1, "16th", 1, tuplet(5, 4)) +
           note("G5", 2, "16th", 1, tuplet(5, 4)) + note("A5", 6, "quarter"),
       {"<Note beat: 0/1 dur: 1/20 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/20 dur: 1/20 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/10 dur: 1/20 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 3/20 dur: 1/20 note: F5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/5 dur: 1/20 note: G5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: A5 part: 1 staff: 1 voice: 1>"},
       {}},
      // A share of less than a division rounded down to nothing: the type
      // still tells the note's length.
      {"triplet rounded down to nothing", 2,
       note("C5", 1, "eighth", 1, tuplet(3, 2)) + note("D5", 0, "eighth", 1, tuplet(3, 2)) +
           note("E5", 1, "eighth", 1, tuplet(3, 2)) + note("F5", 2, "quarter"),
       {"<Note beat: 0/1 dur: 1/12 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/12 dur: 1/12 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/6 dur: 1/12 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: F5 part: 1 staff: 1 voice: 1>"},
       {}},
      {"quintuplet rounded down to nothing", 4,
       note("C5", 1, "16th", 1, tuplet(5, 4)) + note("D5", 1, "16th", 1, tuplet(5, 4)) +
           note("E5", 1, "16th", 1, tuplet(5, 4)) + note("F5", 1, "16th", 1, tuplet(5, 4)) +
           note("R", 0, "16th", 1, tuplet(5, 4)) + note("A5", 4, "quarter"),
       {"<Note beat: 0/1 dur: 1/20 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/20 dur: 1/20 note: D5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/10 dur: 1/20 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 3/20 dur: 1/20 note: F5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/5 dur: 1/20 note: R part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/4 note: A5 part: 1 staff: 1 voice: 1>"},
       {}},
  };
  // The zero durations in the last two cases are shares of 2/3 and 4/5 of a division. Both the
  // note and the rest written that way must keep the length of their type, or everything after
  // them would start too early.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const int half = 2 * c.divisions;
    // The backup is a full half note in every case, even where the upper durations add up to 15
    // divisions instead of 12. The lower voice must still begin at 0/1, which shows that the
    // position before the backup follows the lengths that were chosen, not the raw durations.
    const Reading r = readText(document(measure(attributes(c.divisions, "2") + c.upper + "<backup><duration>" +
                                                std::to_string(half) + "</duration></backup>" +
                                                note("C4", half, "half", 2))));
    // The last message usually tells why the import was refused; the test for an empty list keeps
    // back() from being called without an element.
    ASSERT_NE(r.score, nullptr) << (r.messages.empty() ? "" : r.messages.back());
    EXPECT_EQ(notesOf(r, 0), c.notes);
    EXPECT_EQ(notesOf(r, 1), Strings{"<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>"});
    EXPECT_EQ(r.messages, c.messages);
  }
}
} // namespace
