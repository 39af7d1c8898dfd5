#pragma once
// The analysis of a score by its analysis type, and where the results go:
// each sonority's entry into the engine layer of the analysis token of its
// instant, the entry's findings into markings under the token, and the
// tone codes into labels and colours of the notes.
//
// Analysis types: 1 Roman numerals (the harmonic engine), 2 chord symbols,
// 3 intervals, 4 blank, 5 notes, 6 scale degrees; 0 analyses nothing.
#include "primitives/Color.h"
#include "theory/AnalysisSettings.h"
#include "theory/Sonority.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

namespace graph
{
class Node;
}
namespace menc
{
class Music;
}
namespace modern
{
class House;
}

namespace norv
{
enum AnalysisType
{
  NoAnalysis = 0,
  RomanAnalysis = 1,
  ChordalAnalysis = 2,
  IntervalAnalysis = 3,
  BlankAnalysis = 4,
  NoteAnalysis = 5,
  ScaleDegreeAnalysis = 6
};

// The note labels an analysis type shows, from the house style's switches.
struct NoteLabelFlags
{
  bool nonHarmonicLabels = false; // showNHTLabels
  bool nonHarmonicColor = false;  // showNHTColor
  bool chordMembers = false;      // showChordMembers
};

// What the labels of a type may show: everything the house style asks for
// with Roman numerals; chord-member labels at most with chord symbols;
// nothing with the other types. The house style itself is not changed, so a
// score analysed one way keeps its switches for the next.
NoteLabelFlags labelFlagsFor(int analysisType, const modern::House& house);

// Analyses the score as its analysis type says and stores the results in
// its graph: every instant that made a sonority gets the new entry in the
// engine layer of its analysis token (a token is made on the empty bottom
// island of an instant that has none), with its markings and note labels.
// The settings steer the harmonic engine only; assessmentType is the
// flow's. Returns the number of sonorities analysed; an unknown type
// analyses nothing and says so on the console.
int analyzeMusic(menc::Music& music, int analysisType, const modern::House& house, const AnalysisSettings& settings,
                 int assessmentType);

// Writes entry i with sonority i into the graph, for every entry up to the
// first one without an island.
void storeAnalysis(const juce::OwnedArray<menc::TheoryLineEntry>& entries, const SonorityList& sonorities,
                   const modern::House& house);

// Rewrites the labels ("Annotation") and colours of the notes named by the
// analysis tokens along the top staff. With every flag off it only clears
// them; otherwise it clears them first and then labels non-harmonic tones
// and custom labels (in the colour, when asked) and chord members.
void annotateGraph(graph::Node* topIsland, const NoteLabelFlags& flags, const lumo::Color& color);
} // namespace norv
