// snvtool score-text TEXT FILE: writes the small score that a line of score
// text describes (the test fixtures' notation, tests/support/ScoreText.h) as
// a score file, so that tests and benchmarks can make ".mgf" inputs.
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "graph/NodeArchive.h"
#include "score/Music.h"
#include "primitives/String.h"
#include "tests/support/ScoreText.h"

namespace
{
int scoreText(const snvtool::Args& args)
{
  if (args.size() != 2)
  {
    prim::console.Line("Error: usage: snvtool score-text TEXT FILE");
    return 2;
  }
  juce::String error;
  const std::unique_ptr<menc::Music> music = snvtest::scoreFromText(prim::TextFromUTF8(args[0].c_str()), error);
  if (music == nullptr)
  {
    prim::console.Line("Error: ") << error;
    return 1;
  }
  return Archive::SaveFile(snvtool::fileArgument(args[1]), *music) ? 0 : 1;
}
} // namespace

SNVTOOL_COMMAND("score-text", "TEXT FILE - write a score described in score text as a score file", scoreText);
