// What an assessment type code assesses, strictly and loosely.
#include "rubric/AssessmentTypes.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
TEST(AssessmentTypes, StrictAndLooseKinds)
{
  struct Case
  {
    int code;
    // The loose value is expected from the call with false as its second argument, the strict one
    // from the call with true.
    bool analysis, analysisStrict, composition, compositionStrict, both;
  };
  // 0x113 counts loosely as both analysis and composition but strictly as neither, so its two
  // strict columns are false while the last one is true.
  const Case cases[] = {{0x111, true, true, false, false, false},
                        {0x112, false, false, true, true, false},
                        {0x113, true, false, true, false, true},
                        {0x0B0, false, false, false, false, false},
                        {0x0C0, false, false, false, false, false},
                        {0x1B1, true, true, false, false, false}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(isAnalysisAssessmentType(c.code, false), c.analysis) << c.code;
    EXPECT_EQ(isAnalysisAssessmentType(c.code, true), c.analysisStrict) << c.code;
    EXPECT_EQ(isCompositionAssessmentType(c.code, false), c.composition) << c.code;
    EXPECT_EQ(isCompositionAssessmentType(c.code, true), c.compositionStrict) << c.code;
    // isCompositionTypeCode takes no strict flag, so it is held to the strict answer, which is
    // false for 0x113.
    EXPECT_EQ(isCompositionTypeCode(c.code), c.compositionStrict) << c.code;
    EXPECT_EQ(isBothAssessmentType(c.code), c.both) << c.code;
  }
}
} // namespace

namespace
{
TEST(AssessmentTypes, DisplayNames)
{
  // The last three codes have no name and must give an empty string; a null pointer would fail
  // EXPECT_STREQ.
  const std::pair<int, const char*> cases[] = {
      {0x0B0, "Multiple Choice"},         {0x0C0, "Fill In The Blank"},     {0x111, "Roman Analysis"},
      {0x113, "Figured Bass"},            {0x222, "Chord Symbols Composition"},
      {0x682, "Scale Degree Composition"}, {0, ""},                        {0x114, ""},
      {-0x10, ""}};
  for (const auto& [code, name] : cases)
    EXPECT_STREQ(getAssessmentTypeName(code), name) << code;
}
} // namespace
