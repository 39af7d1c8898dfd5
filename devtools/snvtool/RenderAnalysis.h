#pragma once
// What the render command adds for analysed scores: the analysis run before
// the layout and the dump lines of the theory line.
#include "devtools/snvtool/Command.h"
#include "engraving/Piece.h"

#include <string>

namespace snvtool
{
// The render options of the theory line and its markup, taken out of the
// arguments: "--analyze N", "--cad64-as-v", "--neapolitan-as-n",
// "--show-marking K" and "--markup-flags G,C,A,S".
struct RenderAnalysis
{
  std::string analyzeText;
  int analysisType = 0;
  bool cadentialSixFourAsV = false;
  bool neapolitanAsN = false;
  std::string showMarkingText;
  int showMarking = 0;
  std::string markupFlagsText;
};
// False (an error line said why) for an analysis type or marking index that
// is not a number, or markup flags other than four 0s and 1s.
bool takeRenderAnalysis(Args& args, RenderAnalysis& options);

// The theory line's display style the notation flow starts an analysis type
// with: Roman numerals for the Roman and the harmonic-function analyses, and
// the type's own notation for the others; 0 for an unknown type.
int defaultDisplayStyle(int analysisType);

// Hands the piece the score's key, the two label flags and the markup
// switches, and analyses the score when asked (then shows marking K of every
// sonority where K is a shown one); keepStyle leaves a display style given on
// the command line in force.
void prepareRenderAnalysis(modern::Piece& piece, const RenderAnalysis& options, bool keepStyle);

// After the layout: one line per analysis token, "token INSTANT style S
// graphics N colour R,G,B,A" (N counts the drawn graphics of its stamp), and
// one per sonority number drawn, "sonority INSTANT number N", and one per
// displayed marking, "marking INSTANT code C level L colour R,G,B,A graphics N
// overlays M diamonds D" (what was drawn for its sonority's markings).
std::string dumpTheoryLine(modern::Piece& piece);
} // namespace snvtool
