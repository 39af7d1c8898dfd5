// The example scores, imported at build time from MusicXML, go straight into
// the harmonic analysis and the part-writing checks: the engine reads the
// Roman numerals the music was written with and finds no fault in it.
#include "checker/AnalysisContext.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Expected
{
  const char* name;
  const char* numerals;
};

TEST(ExampleAnalysis, ImportedScoresAnalyseAsWritten)
{
  const Expected scores[] = {
      {"tulm/001.mgf", "G:I V6 I IV ii6 V I vi vi IV I6 V vi V7 I"},
      {"tulm/002.mgf", "a:i V6 i i iv6 V i iv iio6 V i"},
      {"tulm/217.mgf", "D:I I vi vi IV V V42 I6 ii6 V I IV I6 ii6 V vi vi ii6 V7 I"},
      {"exercises/simple_part_writing.mgf", "G:I IV V I vi ii6 V I IV V7 I"},
      {"exercises/modulation_phrase.mgf", "C:I IV V I vi=G:ii V6 I IV ii6 V7 I"},
      {"exercises/aug6_part_writing.mgf", "a:i iv6 It6 V i iv V7 i"},
      {"piano/vadrel_prelude_op28_no20.mgf",
       "c:i iv V V7 i VI N6 V V7 i III VI V7/III V7/III III i iv6 V V7 i iv i64 V I"},
  };
  const auto archive = menc::openExampleScoreArchive();
  for (const Expected& e : scores)
  {
    auto music = menc::loadLibraryScore(*archive, e.name);
    ASSERT_NE(music, nullptr) << e.name;
    norv::AnalysisContext context{norv::AnalysisSettings()};
    context.run(*music, 1);
    testing::internal::CaptureStdout();
    context.printRomanNumerals(true);
    context.printAnnotations(false);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find(std::string(e.numerals) + "\n"), std::string::npos) << e.name << ":\n" << report;
    EXPECT_NE(report.find("Annotations: None."), std::string::npos) << e.name << ":\n" << report;
  }
}
} // namespace
