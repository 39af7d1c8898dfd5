#pragma once
// The markings that show the findings of an analysis on the score: a
// MarkupToken per finding, held by the MarkupTokenContainer that hangs from
// the sonority's analysis token. Both carry the same node kind and are told
// apart by their class.
#include "graph/MusicNode.h"
#include "tonal/TheoryAnnotation.h"

namespace graph
{
class MarkupTokenContainer;

class MarkupToken : public Token
{
public:
  juce::Array<MusicNode*> mirrorSelectionNodes; // highlighted nodes; not owned
  AnalysisToken* parentAnalysisToken = nullptr; // not owned
  MarkupTokenContainer* parentContainer = nullptr; // the container holding this marking; not owned
  menc::TheoryAnnotation annotation;            // the finding drawn
  juce::Array<NoteNode*> notes;                 // the notes the finding involves; not owned
  juce::Array<NoteNode*> colorizedNotes;        // not owned
  juce::String intervalString;
  prim::int32 analysisType = 0;

  MarkupToken();
  // Deletes none of the nodes it lists and removes no link itself.
  ~MarkupToken() override;
  void serialize(Archive& archive);
};

class MarkupTokenContainer : public Token
{
public:
  juce::OwnedArray<MarkupToken> markupTokens;   // the markings of one analysis token; owned
  AnalysisToken* parentAnalysisToken = nullptr; // not owned
  juce::Array<prim::int32> validIndecies;       // indices of the markings that may be shown
  prim::int32 indexToDisplay = -1;              // the marking shown; -1 for none

  MarkupTokenContainer();

  // The marking to show: -1 when no index is valid; the current index when
  // it is valid; else the first valid index not below it; else the first
  // valid index. Sets indexToDisplay to the choice and returns it.
  prim::int32 chooseIndexToDisplay();
  // Makes the markings whose finding's severity is shown (4 errors, 3
  // warnings, 2 remarks, 1 comments) the valid ones, then chooses the one to
  // display again.
  prim::int32 refreshDisplayChoice(bool showErrors, bool showWarnings, bool showRemarks, bool showComments);
  // The marking at the index, or null outside the markings (indices come
  // from documents).
  MarkupToken* getMarkupToken(prim::int32 index) const;
  // The marking chosen for display, or null.
  MarkupToken* getTokenToDisplay();

  // Appends the marking and makes it this container's (and its parent
  // token's); a missing marking is reported on the console and ignored.
  void addMarkupToken(MarkupToken* token);
  // Hangs the container from the analysis token: the links to a former
  // parent go, one link of the token kind is made from the new parent.
  // Nothing changes when it already hangs there; null is ignored.
  void attachTo(AnalysisToken* token);
  // Deletes every marking; nothing is left to display.
  void clearMarkupTokens();
  // Appends the finding of every marking, in order.
  void collectAnnotations(juce::Array<menc::TheoryAnnotation>& annotations) const;

  // Unlinks the container from its parent token and deletes its markings,
  // last first.
  ~MarkupTokenContainer() override;
  void serialize(Archive& archive);

private:
  // Removes every link between the container and its parent token.
  void unlinkParent();
};

// The first markup-token container reached from a node by the links of a kind
// in a direction.
bool findMarkupTokenContainer(Node* node, MarkupTokenContainer*& result, int linkKind, int direction);
} // namespace graph
