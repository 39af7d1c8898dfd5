// MusicXML reading against xmllint, measured in the same run on the same files:
// - ours: parse, validate against the built-in part-wise grammar and read into
//   an imported score (voices separated), every file in this process;
// - peer: `xmllint --nonet --noout --dtdvalid partwise.dtd FILES...`, one
//   process validating every file against the same DTD (validation alone).
// Goal: ours within 3x of xmllint.
//
// The files are four-part chorales and two-staff piano pieces of several
// lengths that the benchmark writes itself into a private temporary folder,
// together with the ten DTD files, which it takes from the program.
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

  std::vector<std::string> files;
  long long bytes = 0;
  auto add = [&](const std::string& name, const std::string& xml) {
    const juce::File f = folder.getChildFile(name);
    f.replaceWithText(juce::String(xml));
    files.push_back(f.getFullPathName().toStdString());
    bytes += static_cast<long long>(xml.size());
  };
  for (int measures : {8, 32, 128, 512})
  {
    add("chorale" + std::to_string(measures) + ".xml", chorale(measures));
    add("piano" + std::to_string(measures) + ".xml", piano(measures));
  }

  // Every file must read cleanly, or the comparison means nothing.
  for (const auto& f : files)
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

  const double ours = best(7, [&] {
    for (const auto& f : files)
    {
      menc::MusicXmlDocument doc;
      if (doc.parse(prim::String(f.c_str()), true))
        delete doc.createScore();
    }
  });

  juce::StringArray command{"xmllint", "--nonet", "--noout", "--dtdvalid",
                            folder.getChildFile("partwise.dtd").getFullPathName()};
  for (const auto& f : files)
    command.add(f);
  bool peerOk = true;
  const double peer = best(7, [&] {
    juce::ChildProcess xmllint;
    if (!xmllint.start(command, juce::ChildProcess::wantStdErr))
    {
      peerOk = false;
      return;
    }
    xmllint.readAllProcessOutput();
    peerOk = peerOk && xmllint.getExitCode() == 0;
  });
  if (!peerOk)
  {
    std::printf("Error: xmllint is missing or rejected the files (run scripts/setup)\n");
    return 1;
  }

  std::printf("MusicXML, %zu files, %.1f KiB: parse+validate+read %.2f ms  xmllint --dtdvalid %.2f ms  "
              "ratio %.2f (goal <= 3)\n",
              files.size(), double(bytes) / 1024.0, ours * 1e3, peer * 1e3, ours / peer);
  return 0;
}
