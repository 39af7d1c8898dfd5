// snvtool analyze: the harmonic engine's analysis of score files (".mgf")
// and its reports.
//   analyze FILE... [--roman] [--functions] [--centers] [--gaps] [--stats]
//           [--repeat N]
// Each file is loaded and analysed; the score line and the reports asked for
// are printed per file (all of them when none is asked for). --stats prints
// the statistics over every file after the last one; --repeat analyses each
// loaded score N times (1..100000), so that the rate of small scores can be
// measured.
#include "checker/AnalysisContext.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "score/Music.h"
#include "primitives/String.h"

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

int milliseconds(Clock::duration d)
{
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

int analyze(const snvtool::Args& args)
{
  bool roman = false, functions = false, centers = false, gaps = false, stats = false;
  int repeat = 1;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    if (a == "--roman")
      roman = true;
    else if (a == "--functions")
      functions = true;
    else if (a == "--centers")
      centers = true;
    else if (a == "--gaps")
      gaps = true;
    else if (a == "--stats")
      stats = true;
    else if (a == "--repeat" && i + 1 < args.size())
    {
      char* end = nullptr;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      if (end == nullptr || *end != 0 || n < 1 || n > 100000)
      {
        prim::console.Line("Error: --repeat takes a number from 1 to 100000");
        return 2;
      }
      repeat = int(n);
    }
    else if (a.rfind("--", 0) == 0)
    {
      prim::console.Line("Error: unknown option ") << a.c_str();
      return 2;
    }
    else
      files.push_back(a);
  }
  if (files.empty())
  {
    prim::console.Line("Error: usage: snvtool analyze FILE... [--roman] [--functions] [--centers] [--gaps] "
                       "[--stats] [--repeat N]");
    return 2;
  }
  if (!roman && !functions && !centers && !gaps && !stats)
    roman = functions = centers = gaps = stats = true;

  int scores = 0, sonorities = 0;
  Clock::duration loading{}, analysis{};
  for (const std::string& path : files)
  {
    const Clock::time_point loadStart = Clock::now();
    const std::unique_ptr<menc::Music> score = snvtool::loadScoreFile(path);
    if (score == nullptr)
      return 1;
    menc::Music& music = *score;
    loading += Clock::now() - loadStart;

    norv::AnalysisContext context{norv::AnalysisSettings()};
    for (int r = 0; r < repeat; ++r)
    {
      const Clock::time_point start = Clock::now();
      context.run(music, 0);
      analysis += Clock::now() - start;
      ++scores;
      sonorities += context.getNumSonorities();
    }
    context.printScore();
    if (roman)
      context.printRomanNumerals(true);
    if (functions)
      context.printRomanNumerals(false);
    if (centers)
      context.printTonalCenters(40);
    if (gaps)
      context.printGaps();
  }
  if (stats)
  {
    norv::AnalysisContext::printStatistics(scores, sonorities, milliseconds(loading), milliseconds(analysis), 0);
    // Without a measurable analysis time the rate line has no value and is
    // left open; close it.
    if (sonorities > 0 && milliseconds(analysis) <= 0)
      prim::console << "\n";
  }
  return 0;
}
} // namespace

SNVTOOL_COMMAND("analyze",
                "FILE... [--roman] [--functions] [--centers] [--gaps] [--stats] [--repeat N] - harmonic analysis "
                "of score files and the engine's reports",
                analyze);
