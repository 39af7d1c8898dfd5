// snvtool sonorities FILE.mgf: the harmonic engine's walk of a score file into
// sonorities, printed as the engine's score line and one line per sonority:
// number, start, metric stress, the notes from the bass up, the chord label
// and the chord-tone labels of the voices ("3: 1/2 4 G2 D4 B4 G5 M 1 5 3 1").
#include "checker/AnalysisContext.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "score/Music.h"
#include "primitives/String.h"

namespace
{
int sonorities(const snvtool::Args& args)
{
  if (args.size() != 1)
  {
    prim::console.Line("Error: usage: snvtool sonorities FILE.mgf");
    return 2;
  }
  const std::unique_ptr<menc::Music> music = snvtool::loadScoreFile(args[0]);
  if (music == nullptr)
    return 1;

  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(*music, 0);
  context.printScore();
  context.printSonorities();
  return 0;
}
} // namespace

SNVTOOL_COMMAND("sonorities", "FILE.mgf - the engine's walk of a score file into sonorities", sonorities);
