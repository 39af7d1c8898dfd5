/*
 * Turns a path into a score in two steps, opening a stream and reading the score from it; the
 * caller owns the result.
 */
#include "devtools/snvtool/ScoreFile.h"

#include "devtools/snvtool/Arguments.h"
#include "import/ScoreLibrary.h"
#include "primitives/String.h"

namespace snvtool
{
std::unique_ptr<menc::Music> loadScoreFile(const std::string& path)
{
  const std::unique_ptr<juce::FileInputStream> in = openFileArgument(path);
  if (in == nullptr)
    return nullptr;
  std::unique_ptr<menc::Music> music = menc::readScoreFile(*in);
  if (music == nullptr)
    prim::console.Line("Error: not a score file: ") << path.c_str();
  return music;
}
} // namespace snvtool
