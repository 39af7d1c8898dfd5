#pragma once
// What each assessment type asks of the student, in the interface language.
#include <juce_core/juce_core.h>

// The translated help text of a type code; "(no text avaliable)" for the
// multiple-choice and fill-in-the-blank types and any code that names no
// type.
juce::String getAssessmentTypeHelp(int code);
// The help key of a type code; empty when it has none.
const char* getAssessmentTypeHelpKey(int code);
