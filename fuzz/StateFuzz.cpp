// Fuzz target over the files of the support directory: fuzz/run state [SECONDS].
//
// The first input byte chooses. With its top bit set, the rest is the
// settings file: it opens, saves, and what it saved opens and saves again to
// the same bytes. Otherwise it is the state file, read from memory: as in
// the archive target, an even byte takes the rest as a whole state file as it
// is; an odd one as an archive body that gets a correct digest and zlib
// stream first, so mutations reach the structure.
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

namespace
{
std::string settingsText(const Globals& g)
{
  const juce::File file = g.getSettingsFile();
  if (!file.existsAsFile())
    __builtin_trap();
  return file.loadFileAsString().toStdString();
}

void openAndSaveSettings(const std::uint8_t* data, std::size_t size)
{
  Globals& g = globals();
  const juce::File folder = g.supportDirectory;
  for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
    f.deleteFile();
  if (!g.getSettingsFile().replaceWithData(data, size))
    __builtin_trap();
  g.openSettings();
  if (!g.saveSettings())
    __builtin_trap();
  const std::string saved = settingsText(g);
  // What this program saved reads back whole: moved aside as damaged, or
  // saved differently, a setting would be lost at the next start.
  g.openSettings();
  if (!g.saveSettings() || settingsText(g) != saved)
    __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 0 && (data[0] & 0x80) != 0)
  {
    openAndSaveSettings(data + 1, size - 1);
    return 0;
  }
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
