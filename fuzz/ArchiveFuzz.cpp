// Fuzz target over Archive::Load from memory: fuzz/run archive [SECONDS].
// Each input is loaded as the test model and as a score file (menc::Music,
// every node class of the music graph).
//
// A file's body sits behind a digest and a zlib stream, so mutated files
// almost never get past those two. The first input byte therefore chooses:
// even: the rest is a whole file, loaded as it is; odd: the rest is an
// archive body, which is deflated and given a correct digest first (bit 1
// picks the version), so the fuzzer works on the structure itself.
#include "graph/NodeArchive.h"
#include "score/Music.h"
#include "tests/graph/ArchiveTestModel.h"

#include "fuzz/ArchiveInput.h"

#include <cstdio>
#include <string>

namespace
{
void load(const std::string& file)
{
  {
    juce::MemoryInputStream in(file.data(), file.size(), false);
    Archive archive(in);
    archive_model::Model model;
    archive.Load(model);
  }
  {
    // The score goes before the archive, which frees what it made last.
    juce::MemoryInputStream in(file.data(), file.size(), false);
    Archive archive(in);
    menc::Music music;
    archive.Load(music);
  }
  {
    juce::MemoryInputStream in(file.data(), file.size(), false);
    graph::qvm::Body body;
    std::string error;
    if (graph::qvm::Read(in, body, error))
      graph::qvm::CheckStructure(body, error);
  }
}

} // namespace

// Under libFuzzer only: every rejected input prints its "Error: ..." line to
// standard output, which would drown the fuzzer's own report (on standard
// error) and slow it down.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  load(archiveFileFor(data, size, true));
  return 0;
}
