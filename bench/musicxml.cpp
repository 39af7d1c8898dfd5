// MusicXML reading against xmllint, measured in the same run on the same files:
// - ours: parse, validate against the built-in part-wise grammar and read into
//   an imported score (voices separated), every file in this process;
// - peer: `xmllint --nonet --noout --dtdvalid partwise.dtd FILES...`, one
//   process validating every file against the same DTD (validation alone).
// Goal: ours within 3x of xmllint.
//
// The files are four-part chorales and two-staff piano pieces of several
// lengths, and, compared on a line of their own, scores of many short parts
// (250 to 4000), that the benchmark writes itself into a private temporary
// folder, together with the ten DTD files, which it takes from the program.
#include "bench/MusicXmlFiles.h"
#include "bench/Timing.h"
#include "import/EmbeddedDtd.h"
#include "import/MusicXmlDocument.h"
#include "import/XercesPlatform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
using bench::best;
using bench::musicxml::chorale;
using bench::musicxml::manyParts;
using bench::musicxml::piano;
} // namespace

int main()
{
  menc::XercesPlatform platform;
  if (!platform.isReady())
    return 1;

  char folderName[] = "/tmp/snv-bench-musicxml-XXXXXX";
  if (mkdtemp(folderName) == nullptr)
  {
    std::printf("Error: cannot create a temporary folder\n");
    return 1;
  }
  const juce::File folder(folderName);
  struct Cleanup
  {
    juce::File folder;
    ~Cleanup() { folder.deleteRecursively(); }
  } cleanup{folder};

  for (int i = 0; i < menc::numEmbeddedDtdFiles; i++)
    folder.getChildFile(menc::embeddedDtdFiles[i].name)
        .replaceWithData(menc::embeddedDtdFiles[i].data, menc::embeddedDtdFiles[i].size);

  auto add = [&](std::vector<std::string>& files, long long& bytes, const std::string& name, const std::string& xml) {
    const juce::File f = folder.getChildFile(name);
    f.replaceWithText(juce::String(xml));
    files.push_back(f.getFullPathName().toStdString());
    bytes += static_cast<long long>(xml.size());
  };
  std::vector<std::string> files, wideFiles;
  long long bytes = 0, wideBytes = 0;
  for (int measures : {8, 32, 128, 512})
  {
    add(files, bytes, "chorale" + std::to_string(measures) + ".xml", chorale(measures));
    add(files, bytes, "piano" + std::to_string(measures) + ".xml", piano(measures));
  }
  // Scores of many parts: the same work per part at every width, so what
  // grows faster than the parts shows against the peer's even pace.
  for (int parts : {250, 1000, 4000})
    add(wideFiles, wideBytes, "parts" + std::to_string(parts) + ".xml", manyParts(parts, 2));

  // Every file must read cleanly, or the comparison means nothing.
  for (const auto* list : {&files, &wideFiles})
    for (const auto& f : *list)
    {
      menc::MusicXmlDocument doc;
      std::unique_ptr<menc::Score> score;
      if (doc.parse(prim::String(f.c_str()), true))
        score.reset(doc.createScore());
      if (score == nullptr)
      {
        std::printf("Error: %s did not read: %s\n", f.c_str(), doc.getMessage(0).utf8());
        return 1;
      }
    }

  // Ours and the peer over one set of files, or a negative ratio when the
  // peer failed.
  auto compare = [&](const std::vector<std::string>& set, double& oursTime, double& peerTime) {
    oursTime = best(7, [&] {
      for (const auto& f : set)
      {
        menc::MusicXmlDocument doc;
        if (doc.parse(prim::String(f.c_str()), true))
          delete doc.createScore();
      }
    });
    juce::StringArray command{"xmllint", "--nonet", "--noout", "--dtdvalid",
                              folder.getChildFile("partwise.dtd").getFullPathName()};
    for (const auto& f : set)
      command.add(f);
    bool peerOk = true;
    peerTime = best(7, [&] {
      juce::ChildProcess xmllint;
      if (!xmllint.start(command, juce::ChildProcess::wantStdErr))
      {
        peerOk = false;
        return;
      }
      xmllint.readAllProcessOutput();
      peerOk = peerOk && xmllint.getExitCode() == 0;
    });
    return peerOk;
  };
  double ours = 0, peer = 0, wideOurs = 0, widePeer = 0;
  if (!compare(files, ours, peer) || !compare(wideFiles, wideOurs, widePeer))
  {
    std::printf("Error: xmllint is missing or rejected the files (run scripts/setup)\n");
    return 1;
  }

  std::printf("MusicXML, %zu files, %.1f KiB: parse+validate+read %.2f ms  xmllint --dtdvalid %.2f ms  "
              "ratio %.2f (goal <= 3)\n",
              files.size(), double(bytes) / 1024.0, ours * 1e3, peer * 1e3, ours / peer);
  std::printf("MusicXML of 250 to 4000 parts, %zu files, %.1f KiB: parse+validate+read %.2f ms  "
              "xmllint --dtdvalid %.2f ms  ratio %.2f (goal <= 3)\n",
              wideFiles.size(), double(wideBytes) / 1024.0, wideOurs * 1e3, widePeer * 1e3, wideOurs / widePeer);
  return 0;
}
