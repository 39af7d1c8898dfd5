// Scores written the way notation programs export them: several parts,
// tempo marks in one part, directions with offsets, print and sound elements,
// multi-voice parts with backup and forward, grace and cue notes, pickups,
// changing divisions, clef and key changes. Each is loaded through the whole
// import and its voices are checked where the fault showed.
#include "ReaderTestUtil.h"

#include "import/MusicXmlImport.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace readertest;

struct Loaded
{
  bool ok = false;
  std::string summary;
  Strings messages; // without the leading "File:" line
  Strings voice0;   // the first voice of the first part
  Strings voiceN;   // the last voice of the last part
  int tempo = 0;
};

Loaded load(const char* name)
{
  prim::TemporaryFolder temporary;
  menc::MusicXmlImport import(temporary);
  Loaded l;
  l.ok = import.loadFile(juce::File(SNV_TEST_DATA_DIR "/fixtures/exported/" + juce::String(name)));
  l.summary = import.getSummary().utf8();
  const juce::StringArray& messages = import.getMessages();
  for (int i = 1; i < messages.size(); i++)
    l.messages.push_back(messages[i].toStdString());
  if (const menc::Score* score = import.getScore())
  {
    auto texts = [](const menc::Voice* v) {
      Strings out;
      for (int i = 0; v != nullptr && i < v->size(); i++)
        out.push_back(v->getItem(i)->toString().utf8());
      return out;
    };
    const menc::Part* first = score->getPart(0);
    const menc::Part* last = score->getPart(score->getNumParts() - 1);
    l.voice0 = texts(first->getVoice(0));
    l.voiceN = texts(last->getVoice(last->getNumVoiceList() - 1));
    l.tempo = score->info.tempo;
  }
  return l;
}

bool contains(const Strings& texts, const std::string& text)
{
  for (const std::string& t : texts)
    if (t == text)
      return true;
  return false;
}
} // namespace

namespace
{
TEST(ExportedScores, LoadWithTheirVoicesInTime)
{
  struct Case
  {
    const char* fixture;
    const char* summary;
    Strings messages;
    Strings inFirstVoice; // records the first voice of the first part holds
    Strings inLastVoice;  // records the last voice of the last part holds
    int tempo;
  };
  const std::string noMode = "does not have a mode. You must assign modes to all key-signature elements.";
  const Case cases[] = {
      // The tempo marks (metronome with sound, and words with sound in the
      // middle of a measure) are in the first part only; a words direction
      // with an offset adds nothing.
      {"tempo-first-part.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {},
       {"<Tempo type: 96.0 marking: '' part: 1 staff: 1>", "<Tempo type: 80.0 marking: 'a tempo' part: 1 staff: 1>"},
       {"<Note beat: 0/1 dur: 1/1 note: D4 part: 2 staff: 2 voice: 2>"},
       96},
      // A two-staff part in three voices: an implicit pickup, a grace note,
      // a chord, backup and forward, a cue note, divisions changing in the
      // second measure, and a clef change of the lower staff after a backup.
      {"piano-voices.xml",
       "Score is non-monophonic with 1 part, 3 voices and 2 staffs.",
       {},
       {"<Note beat: 1/2 dur: 1/4 note: A4 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/8 note: D5 beams: [8th-begin] part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/2 chord: A5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 3/4 note: D5 part: 1 staff: 1 voice: 1>"},
       // The cue note keeps its quarter as a rest.
       {"<Note beat: 0/1 dur: 3/4 note: A4 part: 1 staff: 1 voice: 3>",
        "<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 1 voice: 3>",
        "<Note beat: 1/4 dur: 1/2 note: R part: 1 staff: 1 voice: 3>"},
       72},
      // The lower part changes its clef in the middle of a measure, at the
      // start of one and before a barline.
      {"clef-change-one-part.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {},
       {"<Note beat: 0/1 dur: 1/2 note: D5 part: 1 staff: 1 voice: 1>"},
       {"<Clef type: tenor-clef part: 2 staff: 2>", "<Note beat: 1/4 dur: 1/4 note: G3 part: 2 staff: 2 voice: 2>"},
       0},
      // Whole-measure rests in 3/4, typed whole or not typed at all.
      {"measure-rests.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {},
       {"<Note beat: 0/1 dur: 3/4 note: R part: 1 staff: 1 voice: 1>"},
       {"<Note beat: 0/1 dur: 3/4 note: R part: 2 staff: 2 voice: 2>"},
       0},
      // Hidden rests (a whole measure, and the start of one), a whole rest in
      // 3/4 and a pickup's measure rest without a type.
      {"hidden-and-whole-rests.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {},
       {"<Note beat: 1/2 dur: 1/4 note: E5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 3/4 note: R part: 1 staff: 1 voice: 1>"},
       {"<Note beat: 1/2 dur: 1/4 note: R part: 2 staff: 2 voice: 2>",
        "<Note beat: 0/1 dur: 3/4 note: R part: 2 staff: 2 voice: 2>",
        "<Note beat: 0/1 dur: 1/4 note: R part: 2 staff: 2 voice: 2>",
        "<Note beat: 1/4 dur: 1/2 note: C5 part: 2 staff: 2 voice: 2>"},
       0},
      // No DOCTYPE: read against the built-in part-wise grammar all the same.
      {"no-doctype.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {},
       {"<Note beat: 0/1 dur: 3/4 note: A5 part: 1 staff: 1 voice: 1>"},
       {"<Note beat: 1/2 dur: 1/4 note: Fs5 part: 2 staff: 2 voice: 2>"},
       0},
      // Keys with the mode none, and a key change that cancels the sharps.
      {"key-changes.xml",
       "Score is monophonic with 2 parts, 2 voices and 2 staffs.",
       {"Warning: MusicXML in part Soprano measure 1: A key-signature element with 3 sharps " + noMode,
        "Warning: MusicXML in part Soprano measure 2: A key-signature element with 1 flat " + noMode,
        "Warning: MusicXML in part Bass measure 1: A key-signature element with 3 sharps " + noMode,
        "Warning: MusicXML in part Bass measure 2: A key-signature element with 1 flat " + noMode},
       {"<Key type: A-major part: 1 staff: 1>", "<Key type: F-major part: 1 staff: 1>"},
       {"<Key type: F-major part: 2 staff: 2>"},
       0},
      // A song with piano as a notation program writes it, declared as a
      // newer MusicXML: layout, credits, a part group, lyrics, dynamics and
      // harmony (all passed over), a pickup numbered 0, a written-out
      // triplet, a tie over the barline, a repeat and a multi-measure rest.
      {"song-with-piano.xml",
       "Score is non-monophonic with 2 parts, 4 voices and 3 staffs.",
       {},
       {"<Tempo type: 88.0 marking: 'Gently' part: 1 staff: 1>",
        "<Note beat: 1/2 dur: 1/4 note: C5 part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/12 dur: 1/12 note: Bf4 beams: [8th-continue] part: 1 staff: 1 voice: 1>",
        "<Note beat: 1/4 dur: 1/2 note: G4 slurs: [tie-begin] part: 1 staff: 1 voice: 1>",
        "<Note beat: 0/1 dur: 1/2 note: G4 slurs: [tie-end] part: 1 staff: 1 voice: 1>",
        "<Barline type: end-repeat-barline part: 1 staff: 1>",
        "<Note beat: 0/1 dur: 3/4 note: R part: 1 staff: 1 voice: 1>"},
       {"<Note beat: 0/1 dur: 3/4 note: F2 part: 2 staff: 3 voice: 4>"},
       88},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fixture);
    const Loaded l = load(c.fixture);
    ASSERT_TRUE(l.ok) << (l.messages.empty() ? "" : l.messages[0]);
    EXPECT_EQ(l.summary, "Load successful.\n" + std::string(c.summary) + "\n");
    EXPECT_EQ(l.messages, c.messages);
    for (const std::string& record : c.inFirstVoice)
      EXPECT_TRUE(contains(l.voice0, record)) << record;
    for (const std::string& record : c.inLastVoice)
      EXPECT_TRUE(contains(l.voiceN, record)) << record;
    EXPECT_EQ(l.tempo, c.tempo);
  }
}
} // namespace
