// Fuzz target over the unpacking of compressed MusicXML: fuzz/run
// compressed_musicxml [SECONDS]. Each input is an archive opened as an .mxl
// file is: its container followed, its entries searched for the score, and the
// score written to the temporary folder.
//
// The first input byte chooses: even: the rest is the whole archive, as it
// is; odd: the rest is the container of a fixed archive that also holds a
// score, a folder, a decoy and an entry whose name climbs out of the archive,
// so the fuzzer works on the container search itself.
#include "import/MusicXmlImport.h"
#include "import/XercesXmlDocument.h"
#include "primitives/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
const char* const score = "<?xml version=\"1.0\"?><score-partwise version=\"3.0\"><part-list/></score-partwise>";

void add(juce::ZipFile::Builder& builder, const std::string& name, const std::string& bytes)
{
  builder.addEntry(new juce::MemoryInputStream(bytes.data(), bytes.size(), true), 0, name, juce::Time(2024, 0, 1, 0, 0));
}

std::string archiveFor(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return {};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0)
    return rest;
  juce::ZipFile::Builder builder;
  add(builder, "notes.xml", "<notes><!-- <score-partwise> --></notes>");
  add(builder, "../outside.xml", score);
  add(builder, "Scores/", "");
  add(builder, "META-INF/container.xml", rest);
  add(builder, "Scores/song.musicxml", score);
  juce::MemoryOutputStream out;
  builder.writeToStream(out, nullptr);
  return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

struct Folders
{
  prim::TemporaryFolder temporary;
  juce::File input = juce::File::createTempFile("mxl-fuzz").withFileExtension(".mxl");
  ~Folders() { input.deleteFile(); }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Folders folders;
  const std::string archive = archiveFor(data, size);
  if (!folders.input.replaceWithData(archive.data(), archive.size()))
    return 0;
  menc::MusicXmlImport import(folders.temporary);
  menc::XercesXmlDocument report;
  const juce::File unpacked = import.unpackCompressedMusicXml(folders.input, &report);
  // Whatever the archive names, the score is written into the temporary
  // folder and nowhere else.
  if (unpacked != juce::File() &&
      unpacked.getParentDirectory() != juce::File(juce::String(folders.temporary.path())))
    __builtin_trap();
  return 0;
}
