/*
 * Classifies a type code by its low bits, 1 for analysis and 2 for composition; 3 passes both
 * loose tests but neither strict one.
 */
#include "assessment/core/AssessmentTypes.h"

bool isAnalysisAssessmentType(int code, bool strict)
{
  return strict ? (code & 0xF) == 1 : (code & 1) != 0;
}

bool isCompositionAssessmentType(int code, bool strict)
{
  return strict ? (code & 0xF) == 2 : (code & 2) != 0;
}

bool isBothAssessmentType(int code)
{
  return (code & 0xF) == 3;
}

bool isCompositionTypeCode(int code)
{
  return isCompositionAssessmentType(code, true);
}
