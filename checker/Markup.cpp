/*
 * Turns the findings of a theory-line entry into markings on the score. buildMarkupTokens empties
 * or creates the container, hangs it from the analysis token, then makes one marking for each
 * finding that is not ignored. InitializeMarkupToken fills a marking, choosing its notes by the
 * finding's code, and hands it to the container. The container must have its parent token before
 * that, because chord findings take their notes from the parent. The choice of what is shown is
 * refreshed last, over the complete set.
 */
#include "checker/Markup.h"

#include "checker/ErrorCodes.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

namespace norv
{
namespace
{
// The note node of the voice in the sonority; null for a voice the sonority
// lacks or a filled-in rest.
graph::NoteNode* nodeOf(const Sonority* sonority, int voice)
{
  const Sonority::NoteInfo* info = sonority != nullptr ? sonority->getNoteInfo(voice) : nullptr;
  return info != nullptr ? info->node : nullptr;
}

void addNode(juce::Array<graph::NoteNode*>& nodes, graph::NoteNode* node)
{
  // Null nodes are dropped without a gap, so a list can be shorter than its finding suggests and a
  // position in it does not identify a voice.
  if (node != nullptr)
    nodes.add(node);
}

void highlight(graph::MarkupToken& marking, graph::NoteNode* node)
{
  // A note held across two sonorities can turn up twice in notes, but it is highlighted once.
  if (node != nullptr)
    marking.mirrorSelectionNodes.addIfNotAlreadyThere(node);
}

void highlightAll(graph::MarkupToken& marking, const juce::Array<graph::NoteNode*>& nodes)
{
  for (graph::NoteNode* node : nodes)
    highlight(marking, node);
}

// Unlinks the container from the token it names as its parent. The parent
// is looked for among the nodes still linked to the container, so a parent
// that no longer exists is never touched.
void detachFromParent(graph::MarkupTokenContainer& container)
{
  if (container.parentAnalysisToken == nullptr)
    return;
  for (prim::int64 i = 0; i < container.links.size(); ++i)
  {
    graph::Link* link = container.links[i];
    // The container may be at either end of a link, so the other end is worked out for each one.
    graph::Node* other = link->source == &container ? link->target : link->source;
    if (other != &container && other == container.parentAnalysisToken)
    {
      container.disconnect(other);
      // The search stops at the disconnect, so the link list is not walked further after it has
      // changed.
      break;
    }
  }
  container.parentAnalysisToken = nullptr;
}
} // namespace

bool MarkupVisibility::shows(int level) const
{
  switch (level)
  {
  case ErrorLevel:
    return showErrors;
  case WarningLevel:
    return showWarnings;
  case RemarkLevel:
    return showRemarks;
  case CommentLevel:
    return showComments;
  default:
    return false;
  }
}

bool getNodesForMelodicErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                              const menc::TheoryAnnotation& finding)
{
  const int a = finding.getVoiceA();
  const Sonority* next = sonority.findNext(NewNoteInVoice, a);
  // The voice has no later note: the list is left as it was, and the marking gets no notes from
  // here.
  if (next == nullptr)
  {
    prim::console << "getNodesForMelodicErrors: Shouldn't happen: missing a previous (next?) event \n";
    return false;
  }
  addNode(nodes, nodeOf(&sonority, a));
  addNode(nodes, nodeOf(next, a));
  return true;
}

bool getNodesForVoicePairErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                                const menc::TheoryAnnotation& finding)
{
  const int a = finding.getVoiceA();
  const int b = finding.getVoiceB();
  const Sonority* nextA = sonority.findNext(NewNoteInVoice, a);
  const Sonority* nextB = sonority.findNext(NewNoteInVoice, b);
  // Both voices are checked before anything is added, so the list never receives one voice's
  // motion without the other's.
  if (nextA == nullptr || nextB == nullptr)
    return false;
  addNode(nodes, nodeOf(&sonority, a));
  addNode(nodes, nodeOf(nextA, a));
  addNode(nodes, nodeOf(&sonority, b));
  addNode(nodes, nodeOf(nextB, b));
  return true;
}

bool getNodesForOverlapErrors(juce::Array<graph::NoteNode*>& nodes, const Sonority& sonority,
                              const menc::TheoryAnnotation& finding)
{
  const int a = finding.getVoiceA();
  const int b = finding.getVoiceB();
  // The search follows voice B alone, and voice A is read at the sonority it finds. Without an
  // earlier note this sonority stands in, so each voice's present note is listed twice.
  const Sonority* previous = sonority.findPrevious(NewNoteInVoice, b);
  if (previous == nullptr)
    previous = &sonority;
  addNode(nodes, nodeOf(previous, a));
  addNode(nodes, nodeOf(&sonority, a));
  addNode(nodes, nodeOf(previous, b));
  addNode(nodes, nodeOf(&sonority, b));
  return true;
}

namespace
{
// The notes and highlighted notes of the marking, by the finding's code.
void fillNotes(graph::MarkupToken& marking, const graph::MarkupTokenContainer& container, const Sonority& sonority,
               const menc::TheoryAnnotation& finding)
{
  const int a = finding.getVoiceA();
  const int b = finding.getVoiceB();
  juce::Array<graph::NoteNode*>& notes = marking.notes;
  // Codes of voice-pair motion are handled ahead of the switch and leave here, so a case for one
  // of them below would not be reached.
  if (isVoicePairMotion(finding.getCode()))
  {
    getNodesForVoicePairErrors(notes, sonority, finding);
    highlightAll(marking, notes);
    return;
  }
  switch (finding.getCode())
  {
  case VoiceCrossing:
  case VoiceSpacing:
  case DoubledLeadingTone:
  case DoubledSeventh:
    addNode(notes, nodeOf(&sonority, a));
    addNode(notes, nodeOf(&sonority, b));
    highlightAll(marking, notes);
    break;
  case VoiceOverlap:
  {
    getNodesForOverlapErrors(notes, sonority, finding);
    // Of the four notes listed, only voice A's present note and voice B's earlier one are
    // highlighted. The search and its fallback must match those in getNodesForOverlapErrors, or
    // the highlight would fall on a note outside the list.
    const Sonority* previous = sonority.findPrevious(NewNoteInVoice, b);
    highlight(marking, nodeOf(&sonority, a));
    highlight(marking, nodeOf(previous != nullptr ? previous : &sonority, b));
    break;
  }
  case VoiceRange:
  case UnresolvedSeventh:
  case UnresolvedLeadingTone:
  case IncorrectIntervalQuality:
  case IncorrectIntervalDistance:
  case UnidentifiedInterval:
  case IncorrectInterval:
  case IncorrectNote:
  case IncorrectPitchClass:
    addNode(notes, nodeOf(&sonority, a));
    highlightAll(marking, notes);
    break;
  case DiminishedInterval:
  case AugmentedInterval:
    getNodesForMelodicErrors(notes, sonority, finding);
    highlightAll(marking, notes);
    marking.intervalString = menc::intervalToText(sonority.intervalToNeighbour(a, true), menc::SymbolsStyle);
    break;
  case UnidentifiedChord:
  case MissingRoot:
  case MissingThird:
  case MissingFifth:
  case MissingSeventh:
    // These findings concern the whole chord, so no voice is read: every note of the parent token
    // is highlighted and notes stays empty.
    if (const graph::AnalysisToken* parent = container.parentAnalysisToken)
      for (prim::count i = 0; i < parent->noteNodes.n(); ++i)
        highlight(marking, parent->noteNodes[i]);
    break;
  default:
    break;
  }
}
} // namespace

bool InitializeMarkupToken(graph::MarkupToken* marking, graph::MarkupTokenContainer* container,
                           const Sonority* sonority, const menc::TheoryAnnotation& finding)
{
  if (marking == nullptr || container == nullptr || sonority == nullptr)
  {
    prim::console << "ERROR: InitializeMarkupToken() received invalid"
                  << " MarkupToken or MarkupTokenContainer or Sonority.\n";
    return false;
  }
  marking->annotation = finding;
  marking->analysisType = 0;
  fillNotes(*marking, *container, *sonority, finding);
  marking->parentAnalysisToken = container->parentAnalysisToken;
  marking->parentContainer = container;
  // Ownership passes in this last step, after the only exit that returns false, so a caller that
  // gets false can delete the marking without the container still holding it.
  container->markupTokens.add(marking);
  return true;
}

void refreshShownMarkings(graph::MarkupTokenContainer& container, const MarkupVisibility& visibility)
{
  container.refreshDisplayChoice(visibility.showErrors, visibility.showWarnings, visibility.showRemarks,
                                 visibility.showComments);
}

// The container pointer is passed by value: after an entry without findings the caller's copy is
// no longer valid, and a container made here is reached through the token it is linked to.
void buildMarkupTokens(graph::MarkupTokenContainer* container, const MarkupVisibility* visibility,
                       const menc::TheoryLineEntry& entry, const Sonority* sonority, graph::AnalysisToken& token)
{
  if (visibility == nullptr)
    return;
  // Ignored findings count here, so an entry with nothing but ignored ones keeps a container, left
  // without markings.
  if (entry.getNumAnnotations() == 0)
  {
    // Its destructor unlinks it from every node.
    delete container;
    return;
  }
  if (container != nullptr)
    container->markupTokens.clear(true);
  else
    container = new graph::MarkupTokenContainer;

  // A container already hanging from this token keeps its link, so repeated rebuilds do not add a
  // second one. Otherwise the old parent is unlinked first, while parentAnalysisToken still names
  // it.
  if (container->parentAnalysisToken != &token)
  {
    detachFromParent(*container);
    token.connect(container, graph::TokenLink, graph::Forward);
    container->parentAnalysisToken = &token;
  }

  for (const menc::TheoryAnnotation& finding : entry.getAnnotations())
  {
    if (finding.ignored)
      continue;
    auto* marking = new graph::MarkupToken;
    // With a null sonority this fails for each finding, and the container stays empty.
    if (!InitializeMarkupToken(marking, container, sonority, finding))
      delete marking;
  }
  refreshShownMarkings(*container, *visibility);
}
} // namespace norv
