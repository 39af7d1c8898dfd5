#pragma once
// Names of scale degrees and harmonic functions, as the theory line, the
// grade report and the engine's reports print them.
#include "primitives/String.h"

namespace menc
{
// Harmonic function codes of a theory-line entry.
enum HarmonicFunction
{
  NoFunction = 0,
  TonicFunction = 1,
  PredominantFunction = 4,
  DominantFunction = 5
};

// A scale-degree code (degree * 16 + alteration) by the style's low four
// bits: 4 words ("raised leading tone", "subtonic" for the lowered seventh;
// empty for a degree outside 1..7), 5 the number after "-" or "+", any other
// value the number after "b" or "#". Code 0 gives the empty text.
prim::String scaleDegreeName(int code, int style);

// "T", "PD", "D" (or "tonic", "predominant", "dominant" when the style is
// exactly 4); empty for any other code.
prim::String harmonicFunctionText(int code, int style);
} // namespace menc
