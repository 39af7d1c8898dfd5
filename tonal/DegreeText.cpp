/*
 * Converts scale-degree and harmonic-function codes to display text. A degree code is split into
 * number and alteration, then written as words or as a sign and digit. The two functions are
 * independent and return empty text for codes they reject.
 */
#include "tonal/DegreeText.h"

#include "tonal/ScaleDegree.h"
#include "tonal/TextStyle.h"

namespace menc
{
prim::String scaleDegreeName(int code, int style)
{
  if (code == NoScaleDegree)
    return {};
  const int degree = scaleDegreeNumber(code);
  const int alteration = scaleDegreeAlteration(code);
  const int form = style & TextFormMask;
  prim::String text;
  if (form == WordsStyle)
  {
    static const char* const words[8] = {"",         "tonic",      "supertonic", "mediant",
                                         "subdominant", "dominant", "submediant", "leading tone"};
    // Keeps the index inside the table and off its blank slot 0.
    if (degree < 1 || degree > 7)
      return {};
    // Must precede the prefixes, or 0x71 would read "lowered leading tone"; 0x61 does become
    // "lowered submediant".
    if (degree == 7 && alteration == 1)
      return prim::String("subtonic");
    if (alteration == 1)
      text << "lowered ";
    else if (alteration == 3)
      text << "raised ";
    return text << words[degree];
  }
  if (alteration == 1)
    text << (form == 5 ? "-" : "b");
  else if (alteration == 3)
    text << (form == 5 ? "+" : "#");
  return text << degree;
}

prim::String harmonicFunctionText(int code, int style)
{
  // Compares the whole style, unmasked, so an added flag selects the letters.
  const bool words = style == WordsStyle;
  switch (code)
  {
  case TonicFunction:
    return prim::String(words ? "tonic" : "T");
  case PredominantFunction:
    return prim::String(words ? "predominant" : "PD");
  case DominantFunction:
    return prim::String(words ? "dominant" : "D");
  default:
    return {};
  }
}
} // namespace menc
