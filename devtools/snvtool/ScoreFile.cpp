#include "devtools/snvtool/ScoreFile.h"

#include "devtools/snvtool/Arguments.h"
#include "graph/NodeArchive.h"
#include "primitives/String.h"

namespace snvtool
{
std::unique_ptr<menc::Music> loadScoreFile(const std::string& path)
{
  const std::unique_ptr<juce::FileInputStream> in = openFileArgument(path);
  if (in == nullptr)
    return nullptr;
  // After a failed load the score's members may still point at objects the
  // archive made and frees when it goes, so the score goes first.
  Archive archive(*in);
  auto music = std::make_unique<menc::Music>();
  if (!archive.Load(*music))
  {
    music.reset();
    prim::console.Line("Error: not a score file: ") << path.c_str();
    return nullptr;
  }
  return music;
}
} // namespace snvtool
