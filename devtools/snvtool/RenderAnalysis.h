#pragma once
// What the render command adds for analysed scores: the analysis run before
// the layout and the dump lines of the theory line.
#include "devtools/snvtool/Command.h"
#include "engraving/Piece.h"

#include <string>

namespace snvtool
{
// The render options of the theory line, taken out of the arguments:
// "--analyze N", "--cad64-as-v" and "--neapolitan-as-n".
struct RenderAnalysis
{
  std::string analyzeText;
  int analysisType = 0;
  bool cadentialSixFourAsV = false;
  bool neapolitanAsN = false;
};
// False (an error line said why) for an analysis type that is not a number.
bool takeRenderAnalysis(Args& args, RenderAnalysis& options);

// The theory line's display style the notation flow starts an analysis type
// with: Roman numerals for the Roman and the harmonic-function analyses, and
// the type's own notation for the others; 0 for an unknown type.
int defaultDisplayStyle(int analysisType);

// Hands the piece the score's key and the two label flags, and analyses the
// score when asked; keepStyle leaves a display style given on the command
// line in force.
void prepareRenderAnalysis(modern::Piece& piece, const RenderAnalysis& options, bool keepStyle);

// After the layout: one line per analysis token, "token INSTANT style S
// graphics N colour R,G,B,A" (N counts the drawn graphics of its stamp), and
// one per sonority number drawn, "sonority INSTANT number N".
std::string dumpTheoryLine(modern::Piece& piece);
} // namespace snvtool
