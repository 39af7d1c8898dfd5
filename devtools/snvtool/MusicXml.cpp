// snvtool musicxml dump FILE.xml: parses and validates a MusicXML file, reads
// it into an imported score and prints the header, each voice's records and
// then the import's messages. Exit code 0 when a score was read, 1 when the
// import failed, 2 on a usage error.
#include "devtools/snvtool/Command.h"
#include "graph/ScoreNames.h"
#include "import/MusicXmlDocument.h"
#include "import/XercesPlatform.h"
#include "primitives/String.h"
#include "tonal/KeyCode.h"

#include <memory>

namespace
{
using prim::String;

// Writes the numbers as a bracketed, comma-separated list, such as [1,2,3]; an empty array gives
// [].
String numberList(const juce::Array<int>& numbers)
{
  String text = "[";
  for (int i = 0; i < numbers.size(); i++)
  {
    if (i > 0)
      text << ",";
    text << numbers[i];
  }
  return text << "]";
}

// Appends to the caller's string instead of printing, so dump can add the import's messages to the
// same text and send it out in one go.
void printScore(const menc::Score& score, String& out)
{
  const menc::ScoreInfo& info = score.info;
  out.Line("title: ") << info.title;
  out.Line("number: ") << info.number;
  out.Line("composer: ") << info.composer;
  out.Line("copyright: ") << info.copyright;
  // Key and meter each appear twice, as text and as the raw code in brackets, so that two codes
  // with the same text can still be told apart.
  out.Line("key: ") << menc::KeyCode::toString(info.key, 4) << " (" << int(info.key) << ")";
  out.Line("meter: ") << menc::MeterTypeToString(info.meter, 4) << " (" << int(info.meter) << ")";
  out.Line("tempo: ") << info.tempo;
  out.Line("analyses: ") << numberList(info.analyses);
  for (int p = 0; p < score.getNumParts(); p++)
  {
    const menc::Part* part = score.getPart(p);
    out.Line("part ") << part->getNumber() << ": " << part->getName() << " instrument: " << part->getInstrument()
                      << " staves: " << numberList(part->getStaves()) << " voices: "
                      << numberList(part->getVoices());
    // Voices are listed under the part that holds them, one line for each item in stored order.
    for (int v = 0; v < part->getNumVoiceList(); v++)
    {
      const menc::Voice* voice = part->getVoice(v);
      out.Line("voice ") << voice->getNumber() << ":";
      for (int i = 0; i < voice->size(); i++)
        out.Line("  ") << voice->getItem(i)->toString();
    }
  }
}

int dump(const snvtool::Args& args)
{
  if (args.size() != 2 || args[0] != "dump")
  {
    prim::console.Line("usage: snvtool musicxml dump FILE.xml");
    return 2;
  }
  // Declared before the document and the score, so it is destroyed after both of them.
  menc::XercesPlatform platform;
  if (!platform.isReady())
    return 1;
  menc::MusicXmlDocument document;
  std::unique_ptr<menc::Score> score;
  // createScore runs only after a successful parse. The unique_ptr takes ownership of its result,
  // and a null result counts as a failed import below.
  if (document.parse(String(args[1].c_str()), true))
    score.reset(document.createScore());

  String out;
  if (score != nullptr)
    printScore(*score, out);
  // Messages are printed whether or not there is a score, since after a failed import they are all
  // the output there is.
  if (document.getNumMessages() > 0)
    out.Line("messages:");
  for (int i = 0; i < document.getNumMessages(); i++)
    out.Line(document.getMessage(i));
  out << "\n";
  prim::console.Line(out);
  return score != nullptr ? 0 : 1;
}
} // namespace

SNVTOOL_COMMAND("musicxml", "dump FILE.xml  read a MusicXML file and print its header, voices and messages", dump);
