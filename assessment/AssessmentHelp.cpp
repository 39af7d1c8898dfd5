/*
 * Maps an assessment type code to a fixed help key with one switch and translates that key for
 * display, falling back to a fixed text for codes without a key.
 */
#include "assessment/AssessmentHelp.h"

#include "services/Translation.h"

// In the listed codes the last hex digit follows the key's ending: 1 for analysis, 2 for
// composition, 3 for mixed, so 0x222 gives the chord symbol composition key. The default returns
// an empty string rather than null, which the emptiness test in getAssessmentTypeHelp relies on.
const char* getAssessmentTypeHelpKey(int code)
{
  switch (code)
  {
    case 0x111: return "InfoHelpRomanAnalysis";
    case 0x112: return "InfoHelpRomanComposition";
    case 0x113: return "InfoHelpRomanMixed";
    case 0x221: return "InfoHelpChordSymbolAnalysis";
    case 0x222: return "InfoHelpChordSymbolComposition";
    case 0x231: return "InfoHelpChordTypeAnalysis";
    case 0x232: return "InfoHelpChordTypeComposition";
    case 0x351: return "InfoHelpIntervalAnalysis";
    case 0x352: return "InfoHelpIntervalComposition";
    case 0x561: return "InfoHelpNoteAnalysisAssessment";
    case 0x562: return "InfoHelpNoteCompositionAssessment";
    case 0x571: return "InfoHelpPitchAnalysisAssessment";
    case 0x572: return "InfoHelpPitchCompositionAssessment";
    case 0x681: return "InfoHelpDegreeAnalysisAssessment";
    case 0x682: return "InfoHelpDegreeCompositionAssessment";
    default: return "";
  }
}

juce::String getAssessmentTypeHelp(int code)
{
  const juce::String key = getAssessmentTypeHelpKey(code);
  // The spelling is the one every release has shown.
  return key.isEmpty() ? juce::String("(no text avaliable)") : translateKey(key);
}
