// Fuzz target over what reads a loaded score file: fuzz/run score [SECONDS].
// Each input that loads as a score file (as the archive target makes its
// files: the first byte chooses a whole file or a body to be wrapped) is
// walked by the analysis engine as the checks and an assessment see it,
// played into a MIDI sequence, analysed and stored by every analysis type,
// and saved; the saved file must load again.
#include "analysis/AnalysisDispatch.h"
#include "checker/AnalysisContext.h"
#include "engraving/House.h"
#include "graph/NodeArchive.h"
#include "media/MidiSequence.h"
#include "score/Music.h"

#include "fuzz/ArchiveInput.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<menc::Music> load(const void* data, std::size_t size)
{
  auto music = std::make_unique<menc::Music>();
  juce::MemoryInputStream in(data, size, false);
  Archive archive(in);
  if (!archive.Load(*music))
    return nullptr;
  return music;
}

void readScore(const std::string& file)
{
  std::unique_ptr<menc::Music> music = load(file.data(), file.size());
  if (music == nullptr)
    return;
  for (int assessment : {0, 1})
  {
    norv::AnalysisContext context{norv::AnalysisSettings()};
    context.run(*music, assessment);
  }
  {
    juce::MidiMessageSequence sequence;
    graph::Node* walk = music->getTop();
    double beat = 0;
    buildMidiSequence(sequence, walk, beat);
  }
  const modern::House house;
  for (int type = norv::RomanAnalysis; type <= norv::ScaleDegreeAnalysis; ++type)
    norv::analyzeMusic(*music, type, house, norv::AnalysisSettings(), 0);
  // A score that loaded saves into a file that loads again.
  juce::MemoryOutputStream out;
  {
    Archive archive(out);
    if (!archive.Save(*music))
      return;
  }
  if (load(out.getData(), out.getDataSize()) == nullptr)
    __builtin_trap();
}
} // namespace

// Under libFuzzer only: the engine's and the loader's lines would drown the
// fuzzer's own report.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  readScore(archiveFileFor(data, size, true));
  return 0;
}
