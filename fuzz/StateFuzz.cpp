// Fuzz target over Globals::readState from memory: fuzz/run state [SECONDS].
//
// As in the archive target, the first input byte chooses: even, the rest is
// a whole state file as it is; odd, the rest is an archive body that gets a
// correct digest and zlib stream first, so mutations reach the structure.
#include "app/core/Globals.h"
#include "graph/Archive.h"
#include "primitives/TemporaryFolder.h"

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace
{
std::string fileFor(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return {};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0)
    return rest;
  uLongf n = compressBound(uLong(rest.size()));
  std::string compressed(n, '\0');
  compress2(reinterpret_cast<Bytef*>(&compressed[0]), &n, reinterpret_cast<const Bytef*>(rest.data()),
            uLong(rest.size()), 1);
  compressed.resize(n);
  const juce::MemoryBlock digest = juce::MD5(compressed.data(), compressed.size()).getRawChecksumData();
  return std::string("Qvm2") + std::string(static_cast<const char*>(digest.getData()), 16) + compressed;
}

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
  const std::string file = fileFor(data, size);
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
