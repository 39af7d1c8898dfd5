#pragma once
// The markings that show an entry's findings on the score: one
// graph::MarkupToken per finding that is not ignored, naming the note nodes
// the finding concerns, held by the graph::MarkupTokenContainer that hangs
// from the sonority's analysis token.
#include "graph/MarkupToken.h"
#include "theory/Sonority.h"
#include "tonal/TheoryLineEntry.h"

namespace graph
{
class AnalysisToken;
class NoteNode;
} // namespace graph

namespace norv
{
// Which levels of finding a score shows: the house style's "showErrors",
// "showWarnings", "showRemarks" and "showComments" (levels 4 to 1).
struct MarkupVisibility
{
  bool showErrors = true;
  bool showWarnings = true;
  bool showRemarks = true;
  bool showComments = true;

  bool shows(int level) const;
};

// Rebuilds the markings of the analysis token from the entry's findings.
// container is the token's container or null; without a visibility nothing
// happens. An entry without findings deletes the container; otherwise the
// container (made when there is none) is attached to the token and refilled,
// and its shown markings are refreshed from the visibility.
void buildMarkupTokens(graph::MarkupTokenContainer* container, const MarkupVisibility* visibility,
                       const menc::TheoryLineEntry& entry, const Sonority* sonority, graph::AnalysisToken& token);

// Fills the marking from the finding and appends it to the container, which
// then owns it. False (with a message on standard output, nothing added)
// when the marking, the container or the sonority is missing; the caller
// keeps the marking then.
bool InitializeMarkupToken(graph::MarkupToken* marking, graph::MarkupTokenContainer* container,
                           const Sonority* sonority, const menc::TheoryAnnotation& finding);

// The notes of a finding, appended to the list in marking order; each returns
// whether it found them. Melodic: voice A here and at its next note. Voice
// pair: voice A here and next, then voice B here and next. Overlap: voice A
// at voice B's previous note and here, voice B there and here (always true).
bool getNodesForMelodicErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                              const menc::TheoryAnnotation& finding);
bool getNodesForVoicePairErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                                const menc::TheoryAnnotation& finding);
bool getNodesForOverlapErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                              const menc::TheoryAnnotation& finding);

// The shown markings of the container from the visibility, and the displayed
// one kept where possible.
void refreshShownMarkings(graph::MarkupTokenContainer& container, const MarkupVisibility& visibility);
} // namespace norv
