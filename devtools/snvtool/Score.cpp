// snvtool score: score files (".mgf").
//   score make-sample FILE  saves the demonstration score of graph-demo, with a
//                           filled-in header, as a score file
//   score print FILE        loads a score file and prints its header and its
//                           graph as graph-demo prints a graph
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/SampleScore.h"
#include "graph/NodeArchive.h"
#include "import/ScoreLibrary.h"
#include "primitives/String.h"

namespace
{
using prim::String;

// Returns 2 for a wrong argument count, 1 when the file cannot be saved and 0 on success; print
// below uses the same codes.
int makeSample(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool score make-sample FILE");
    return 2;
  }
  menc::Music music;
  snvtool::buildSampleScore(music);
  menc::ScoreInfo& info = music.scoreInfo;
  // The header is filled in after the graph is built, because buildSampleScore sets a title of its
  // own that this one replaces.
  info.title = "Sample score";
  info.number = "1";
  info.composer = "Sonavert";
  info.copyright = "Public domain";
  info.key = 0x17; // G major
  info.meter = 6;  // 2/4
  info.tempo = 120;
  // Two parts and two instruments are added, matching the two staves of the graph.
  info.parts.add("Upper");
  info.parts.add("Lower");
  info.instruments.add(0);
  info.instruments.add(32);
  info.analyses.add(1);
  music.voiceDirections.addArray({0, 1, -1});
  return Archive::SaveFile(snvtool::fileArgument(args[0]), music) ? 0 : 1;
}

// Works for any container with an int-like size() and an index operator whose values String can
// take. The separator goes before each value but the first, so 0, 1, -1 gives "0, 1, -1" and an
// empty container gives empty text.
template <class Array>
String joined(const Array& values)
{
  String text;
  for (int i = 0; i < values.size(); i++)
    text << (i > 0 ? ", " : "") << values[i];
  return text;
}

void printHeader(const menc::Music& music)
{
  const menc::ScoreInfo& info = music.scoreInfo;
  String out;
  out.Line("title: ") << info.title;
  out.Line("number: ") << info.number;
  out.Line("composer: ") << info.composer;
  out.Line("copyright: ") << info.copyright;
  out.Line("key: ") << info.key << ", meter: " << info.meter << ", tempo: " << info.tempo;
  out.Line("parts: ") << joined(info.parts);
  out.Line("instruments: ") << joined(info.instruments);
  out.Line("analyses: ") << joined(info.analyses);
  out.Line("stem directions: ") << joined(info.stemDirectionByVoiceIndex);
  out.Line("beam style: ") << music.beamStyle;
  out.Line("voice directions: ") << joined(music.voiceDirections);
  out.Line("voices per staff:");
  // The brackets keep an empty list visible: the demonstration score prints " [] [1] [2]", where
  // the first pair is the unused index 0.
  for (const juce::Array<int>& voices : music.orderedVoicesPerStaff)
    out << " [" << joined(voices) << "]";
  out.Line("");
  prim::console << out;
}

int print(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool score print FILE");
    return 2;
  }
  // The stream is a local of this function, so it stays open while readScoreFile reads from it.
  const std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(args[0]);
  if (in == nullptr)
    return 1;
  const std::unique_ptr<menc::Music> music = menc::readScoreFile(*in);
  if (music == nullptr)
    return 1;
  printHeader(*music);
  snvtool::printScoreGraph(*music);
  return 0;
}

// Picks the subcommand by the first word and passes on just the words after it, so makeSample and
// print see the file as args[0].
int score(const snvtool::Args& args)
{
  // With no arguments both ends of the range are end(), which gives an empty list instead of
  // stepping past the end of an empty one.
  const snvtool::Args rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  if (!args.empty() && args[0] == "make-sample")
    return makeSample(rest);
  if (!args.empty() && args[0] == "print")
    return print(rest);
  prim::console.Line("Error: usage: snvtool score make-sample FILE | score print FILE");
  return 2;
}
} // namespace

SNVTOOL_COMMAND("score", "make-sample FILE | print FILE - save the demonstration score; print a score file", score);
