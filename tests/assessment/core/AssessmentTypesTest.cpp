// What an assessment type code assesses, strictly and loosely.
#include "assessment/core/AssessmentTypes.h"

#include <gtest/gtest.h>

namespace
{
// Runs a table of codes through the analysis and composition predicates, loose and strict, and
// holds the one-argument predicates to the same rows.
TEST(AssessmentTypes, StrictAndLooseKinds)
{
  struct Case
  {
    int code;
    bool analysis, analysisStrict, composition, compositionStrict, both;
  };
  // Only 0x113 separates the modes: loosely it counts as analysis and as composition, strictly as
  // neither, and it alone is "both".
  const Case cases[] = {{0x111, true, true, false, false, false},
                        {0x112, false, false, true, true, false},
                        {0x113, true, false, true, false, true},
                        {0x0B0, false, false, false, false, false},
                        {0x0C0, false, false, false, false, false},
                        {0x1B1, true, true, false, false, false}};
  for (const Case& c : cases)
  {
    // A failure prints the code in decimal, so 0x113 shows as 275.
    EXPECT_EQ(isAnalysisAssessmentType(c.code, false), c.analysis) << c.code;
    EXPECT_EQ(isAnalysisAssessmentType(c.code, true), c.analysisStrict) << c.code;
    EXPECT_EQ(isCompositionAssessmentType(c.code, false), c.composition) << c.code;
    EXPECT_EQ(isCompositionAssessmentType(c.code, true), c.compositionStrict) << c.code;
    // Shares the strict column, so 0x113 must give false here.
    EXPECT_EQ(isCompositionTypeCode(c.code), c.compositionStrict) << c.code;
    EXPECT_EQ(isBothAssessmentType(c.code), c.both) << c.code;
  }
}
} // namespace
