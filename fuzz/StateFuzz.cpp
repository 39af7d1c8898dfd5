// Fuzz target over Globals::readState from memory: fuzz/run state [SECONDS].
//
// As in the archive target, the first input byte chooses: even, the rest is
// a whole state file as it is; odd, the rest is an archive body that gets a
// correct digest and zlib stream first, so mutations reach the structure.
#include "services/Globals.h"
#include "graph/Archive.h"
#include "primitives/TemporaryFolder.h"

#include "fuzz/ArchiveInput.h"

#include <cstdio>
#include <string>

namespace
{
Globals& globals()
{
  static prim::TemporaryFolder support;
  static Globals instance;
  instance.supportDirectory = juce::File(support.path());
  instance.getUploadFolder().createDirectory();
  return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string file = archiveFileFor(data, size, false);
  Globals& g = globals();
  juce::MemoryInputStream input(file.data(), file.size(), false);
  g.readState(input);
  // Whatever was read must save again.
  juce::MemoryOutputStream bytes;
  {
    Archive archive(bytes);
    struct Root
    {
      Globals& globals;
      void serialize(Archive& a) { globals.serializeState(a); }
    } root{g};
    archive.Save(root);
  }
  g.queuedMetadata.clear();
  g.queuedFiles.clear();
  g.queuedFilesToUpload.clear();
  g.machineUserIds.clear();
  return 0;
}
