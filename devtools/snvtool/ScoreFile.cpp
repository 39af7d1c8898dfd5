#include "devtools/snvtool/ScoreFile.h"

#include "graph/NodeArchive.h"
#include "primitives/String.h"

namespace snvtool
{
std::unique_ptr<menc::Music> loadScoreFile(const std::string& path)
{
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
  juce::FileInputStream in(file);
  if (!in.openedOk() || file.isDirectory())
  {
    prim::console.Line("Error: cannot open ") << path.c_str();
    return nullptr;
  }
  // After a failed load the score's members may still point at objects the
  // archive made and frees when it goes, so the score goes first.
  Archive archive(in);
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
