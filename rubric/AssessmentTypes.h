#pragma once
// What an assessment type code assesses: its low hexadecimal digit is 1 for
// analysis, 2 for composition and 3 for both. Loosely, bit 0 says analysis
// and bit 1 composition, so a code of both kinds counts as either.

bool isAnalysisAssessmentType(int code, bool strict);
bool isCompositionAssessmentType(int code, bool strict);
bool isBothAssessmentType(int code);
// The strict composition test under the name the notation flow uses.
bool isCompositionTypeCode(int code);
// The display name of a type code; "" for a code that names no type.
const char* getAssessmentTypeName(int code);
// Whether a score of the analysis type (1 Roman numerals, 2 chord symbols,
// 3 intervals, 4 blank, 5 notes, 6 scale degrees) converts to the type
// code: blank scores to every analysis type, the others to the types that
// assess what their analysis reads.
bool isAssessmentTypeAvailable(int analysisType, int code);
