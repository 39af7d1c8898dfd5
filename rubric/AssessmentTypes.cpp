/*
 * Answers questions about assessment type codes from bit tests and fixed tables, without any
 * state. The low digit gives the kind of task, and the strict analysis test also decides which
 * codes a blank score accepts.
 */
#include "rubric/AssessmentTypes.h"

bool isAnalysisAssessmentType(int code, bool strict)
{
  // With 0x113 the low digit is 3, so the loose test passes and the strict one fails; 0x111 passes
  // both.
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

// The names are string literals: the result is never null and must not be freed.
const char* getAssessmentTypeName(int code)
{
  switch (code)
  {
    case 0x0B0: return "Multiple Choice";
    case 0x0C0: return "Fill In The Blank";
    case 0x111: return "Roman Analysis";
    case 0x112: return "Roman Composition";
    case 0x113: return "Figured Bass";
    case 0x221: return "Chord Symbol Analysis";
    case 0x222: return "Chord Symbols Composition";
    case 0x231: return "Chord Type Analysis";
    case 0x232: return "Chord Type Composition";
    case 0x351: return "Interval Analysis";
    case 0x352: return "Interval Composition";
    case 0x561: return "Pitch Analysis";
    case 0x562: return "Pitch Composition";
    case 0x571: return "Pitch Class Analysis";
    case 0x572: return "Pitch Class Composition";
    case 0x681: return "Scale Degree Analysis";
    case 0x682: return "Scale Degree Composition";
    default: return "";
  }
}

bool isAssessmentTypeAvailable(int analysisType, int code)
{
  switch (analysisType)
  {
    // Just the low digit counts here, so 0x111 and 0x351 pass while 0x112 and 0x113 do not.
    case 4: return isAnalysisAssessmentType(code, true);
    // This list is the one for type 2 plus the three codes 0x111 to 0x113.
    case 1:
      return code == 0x111 || code == 0x112 || code == 0x113 || code == 0x221 || code == 0x222 || code == 0x231 ||
             code == 0x232;
    case 2: return code == 0x221 || code == 0x222 || code == 0x231 || code == 0x232;
    case 3: return code == 0x351 || code == 0x352;
    case 5: return code == 0x561 || code == 0x562 || code == 0x571 || code == 0x572;
    case 6: return code == 0x681 || code == 0x682;
    default: return false;
  }
}
