// Ties from MusicXML through the music graph and the score file: every tie
// whose two notes have the same pitch in one voice is kept, however many
// barlines, moments of other voices, tempo marks and clefs lie between them.
#include "graph/MusicNode.h"
#include "import/MusicBuilder.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The ties of a graph, each as "staff S voice V: PITCH at COLUMN -> PITCH at
// COLUMN" (columns counted along the staff's row from its first island),
// in row and column order of their later note.
Strings tiesOf(graph::Graph& music)
{
  Strings found;
  std::map<graph::Node*, std::pair<int, std::string>> placeOfNote; // column and pitch
  int staff = 0;
  for (graph::Node* row = music.getTop(); row != nullptr; row = row->next(graph::InstantWiseLink, graph::Forward))
  {
    ++staff;
    int clef = 0, column = 0;
    for (graph::Node* island = row; island != nullptr; island = island->next(graph::PartWiseLink, graph::Forward))
    {
      prim::Array<graph::Token*> tokens;
      graph::Node::collectLinked<graph::Token>(island, tokens, graph::TokenLink, graph::Forward, false);
      for (graph::Token* token : tokens)
      {
        if (auto* c = dynamic_cast<graph::ClefToken*>(token))
          clef = c->clef;
        auto* chord = dynamic_cast<graph::ChordToken*>(token);
        if (chord == nullptr)
          continue;
        prim::Array<graph::NoteNode*> notes;
        chord->getNotes(notes);
        for (graph::NoteNode* note : notes)
        {
          const std::string pitch = menc::Note::toString(menc::MakePitch(note->raw, clef), 1).utf8();
          placeOfNote[note] = {column, pitch};
          if (graph::NoteNode* from = note->getTiedFromNote())
          {
            const auto earlier = placeOfNote.find(from);
            found.push_back("staff " + std::to_string(staff) + " voice " + std::to_string(chord->cachedVoiceID) +
                            ": " + (earlier != placeOfNote.end() ? earlier->second.second + " at " +
                                                                       std::to_string(earlier->second.first)
                                                                 : std::string("?")) +
                            " -> " + pitch + " at " + std::to_string(column));
          }
        }
      }
      ++column;
    }
  }
  return found;
}

struct Imported
{
  bool loaded = false;
  std::string messages;
  Strings ties;
};

// Loads the file as the import does, writes its score file, reads that back
// and lists its ties.
Imported importThroughScoreFile(const juce::File& file)
{
  prim::TemporaryFolder temporary;
  menc::MusicXmlImport import(temporary);
  Imported result;
  result.loaded = import.loadFile(file);
  result.messages = import.getMessages().joinIntoString("\n").toStdString();
  if (!result.loaded || import.getScore() == nullptr)
    return result;
  const juce::File scoreFile = juce::File(temporary.path()).getChildFile("score.mgf");
  if (!menc::saveScoreFile(*import.getScore(), scoreFile))
  {
    result.loaded = false;
    return result;
  }
  juce::FileInputStream in(scoreFile);
  std::unique_ptr<menc::Music> music = menc::readScoreFile(in);
  if (music == nullptr)
  {
    result.loaded = false;
    return result;
  }
  result.ties = tiesOf(*music);
  return result;
}

juce::File fixture(const std::string& name)
{
  return juce::File(SNV_TEST_DATA_DIR "/fixtures/ties/" + name);
}

TEST(Ties, EveryTieOfAVoiceReachesTheScoreFile)
{
  struct Case
  {
    const char* fixture;
    Strings ties;
  };
  // Columns: 0 the start, then the clef, key and meter columns, then one per
  // moment with notes or a barline.
  const Case cases[] = {
      // The soprano holds over two barlines while the alto moves in eighths
      // beside it; the bass holds inside a measure while the tenor moves.
      {"across-barline.xml",
       {"staff 1 voice 1: C5 at 9 -> C5 at 12", "staff 1 voice 1: A4 at 16 -> A4 at 18",
        "staff 2 voice 4: G2 at 7 -> G2 at 9"}},
      // A tempo mark and a clef stand at the barline the tie crosses.
      {"barline-and-tempo.xml", {"staff 1 voice 1: E5 at 6 -> E5 at 9", "staff 1 voice 1: G5 at 11 -> G5 at 13"}},
      // One tone of a chord held into the next chord, one over a barline,
      // two tones of a chord held together.
      {"chord-to-chord.xml",
       {"staff 1 voice 1: C4 at 4 -> C4 at 5", "staff 1 voice 1: A4 at 5 -> A4 at 7",
        "staff 1 voice 1: E4 at 10 -> E4 at 11", "staff 1 voice 1: G4 at 10 -> G4 at 11"}},
      // Two ties in a row, then a note held through two barlines.
      {"ties-in-a-row.xml",
       {"staff 1 voice 1: D5 at 5 -> D5 at 6", "staff 1 voice 1: D5 at 6 -> D5 at 8",
        "staff 1 voice 1: A4 at 10 -> A4 at 11", "staff 1 voice 1: A4 at 11 -> A4 at 13",
        "staff 1 voice 1: A4 at 13 -> A4 at 15"}},
      // A pickup's note tied into the first full measure.
      {"pickup.xml", {"staff 1 voice 1: G4 at 4 -> G4 at 6", "staff 1 voice 1: C5 at 9 -> C5 at 11"}},
      // A tie written only as the sounding tie, and one written only as the
      // drawn one, continued over a barline.
      {"tie-or-tied.xml",
       {"staff 1 voice 1: C5 at 5 -> C5 at 7", "staff 1 voice 1: D5 at 8 -> D5 at 10",
        "staff 1 voice 1: D5 at 10 -> D5 at 11"}},
      // A tie-end after another pitch, after a rest or after time the voice
      // skips, and a tie-begin that nothing ends, are no ties.
      {"unmatched.xml", {}},
  };
  for (const Case& c : cases)
  {
    const Imported imported = importThroughScoreFile(fixture(c.fixture));
    ASSERT_TRUE(imported.loaded) << c.fixture << "\n" << imported.messages;
    EXPECT_EQ(imported.ties, c.ties) << c.fixture;
  }
}

// The tie pairs a MusicXML file writes, counted without the import: per part
// and voice, a note that stops a tie ends the tie that a note of the same
// written pitch in the voice's chord (or note) just before started. Grace
// notes take no part; a rest or a forward of the voice between the two
// breaks the tie.
int countTiePairs(const juce::File& file)
{
  const std::unique_ptr<juce::XmlElement> root = juce::XmlDocument::parse(file);
  if (root == nullptr)
    return -1;
  int pairs = 0;
  for (const juce::XmlElement* part : root->getChildWithTagNameIterator("part"))
  {
    // Per voice: the pitches the chord before started ties on, and those the
    // current chord starts.
    std::map<std::string, std::multiset<std::string>> open, starting;
    for (const juce::XmlElement* measure : part->getChildWithTagNameIterator("measure"))
      for (const juce::XmlElement* note : measure->getChildIterator())
      {
        const bool forward = note->hasTagName("forward");
        if (!(note->hasTagName("note") || forward) || note->getChildByName("grace") != nullptr)
          continue;
        const std::string voice = note->getChildElementAllSubText("voice", "1").trim().toStdString();
        if (note->getChildByName("chord") == nullptr)
        {
          open[voice] = forward ? std::multiset<std::string>() : starting[voice];
          starting[voice].clear();
        }
        const juce::XmlElement* pitch = note->getChildByName("pitch");
        if (pitch == nullptr)
          continue;
        const std::string key = (pitch->getChildElementAllSubText("step", {}) + " " +
                                 juce::String(pitch->getChildElementAllSubText("alter", "0").getIntValue()) + " " +
                                 pitch->getChildElementAllSubText("octave", {}))
                                    .toStdString();
        bool starts = false, stops = false;
        const auto read = [&starts, &stops](const juce::XmlElement* tie) {
          const juce::String type = tie->getStringAttribute("type");
          starts = starts || type == "start" || type == "continue";
          stops = stops || type == "stop" || type == "continue";
        };
        for (const juce::XmlElement* tie : note->getChildWithTagNameIterator("tie"))
          read(tie);
        if (const juce::XmlElement* notations = note->getChildByName("notations"))
          for (const juce::XmlElement* tied : notations->getChildWithTagNameIterator("tied"))
            read(tied);
        std::multiset<std::string>& started = open[voice];
        if (stops)
        {
          const auto found = started.find(key);
          if (found != started.end())
          {
            ++pairs;
            started.erase(found);
          }
        }
        if (starts)
          starting[voice].insert(key);
      }
  }
  return pairs;
}

// Every MusicXML file the project holds (the tests' fixtures and the
// example scores) keeps in its score file exactly the ties it writes.
TEST(Ties, TheProjectsMusicXmlFilesKeepTheirTies)
{
  juce::Array<juce::File> files;
  for (const char* folder : {SNV_SOURCE_DIR "/tests", SNV_SOURCE_DIR "/resources/examples"})
    for (const juce::File& f : juce::File(folder).findChildFiles(juce::File::findFiles, true, "*.xml;*.musicxml"))
      if (f.loadFileAsString().contains("<score-partwise"))
        files.add(f);
  int imported = 0, withTies = 0;
  for (const juce::File& file : files)
  {
    const Imported result = importThroughScoreFile(file);
    if (!result.loaded)
      continue; // the fixtures of refused files
    ++imported;
    const int pairs = countTiePairs(file);
    withTies += pairs > 0 ? 1 : 0;
    EXPECT_EQ(int(result.ties.size()), pairs) << file.getFullPathName();
  }
  EXPECT_GE(imported, 10);
  EXPECT_GE(withTies, 6) << "the tie fixtures and the exported scores with ties";
}
} // namespace
