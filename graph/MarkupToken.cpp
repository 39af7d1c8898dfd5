/*
 * Keeps an analysis token's markings and decides which one is displayed. Refreshing rebuilds the
 * list of valid indices from the severity switches, and the choice is then made from that list
 * alone. The tie to the analysis token is both a graph link and a pointer, and unlinkParent drops
 * the two together for re-attaching and for destruction.
 */
#include "graph/MarkupToken.h"

#include "graph/AnalysisToken.h"

namespace graph
{
MarkupToken::MarkupToken() : Token(NodeKind::Markup) {}

MarkupToken::~MarkupToken() = default;

MarkupTokenContainer::MarkupTokenContainer() : Token(NodeKind::Markup) {}

prim::int32 MarkupTokenContainer::chooseIndexToDisplay()
{
  const juce::Array<prim::int32>& shown = validIndecies;
  if (shown.isEmpty())
    indexToDisplay = -1;
  else if (!shown.contains(indexToDisplay))
  {
    // With 1, 4, 6 valid, a current index of 3 moves to 4, while 7 finds nothing at or above it
    // and wraps to 1. This needs ascending indices, the order refreshDisplayChoice adds them in.
    prim::int32 chosen = shown.getFirst();
    for (prim::int32 index : shown)
      if (index >= indexToDisplay)
      {
        chosen = index;
        break;
      }
    indexToDisplay = chosen;
  }
  return indexToDisplay;
}

prim::int32 MarkupTokenContainer::refreshDisplayChoice(bool showErrors, bool showWarnings, bool showRemarks,
                                                       bool showComments)
{
  // Indexed by severity level; the range test before the lookup keeps other levels from reading
  // past the array.
  const bool shown[5] = {false, showComments, showRemarks, showWarnings, showErrors};
  validIndecies.clearQuick();
  for (int i = 0; i < markupTokens.size(); ++i)
    if (const int level = markupTokens[i]->annotation.getLevel(); level >= 1 && level <= 4 && shown[level])
      validIndecies.add(i);
  return chooseIndexToDisplay();
}

MarkupToken* MarkupTokenContainer::getMarkupToken(prim::int32 index) const
{
  return index >= 0 && index < markupTokens.size() ? markupTokens[index] : nullptr;
}

MarkupToken* MarkupTokenContainer::getTokenToDisplay() { return getMarkupToken(chooseIndexToDisplay()); }

void MarkupTokenContainer::addMarkupToken(MarkupToken* token)
{
  if (token == nullptr)
  {
    prim::console << "ERROR: addMarkupToken() received invalid MarkupToken.\n";
    return;
  }
  if (parentAnalysisToken != nullptr)
    token->parentAnalysisToken = parentAnalysisToken;
  token->parentContainer = this;
  // The new marking's index is not valid for display until refreshDisplayChoice runs again.
  markupTokens.add(token);
}

void MarkupTokenContainer::attachTo(AnalysisToken* token)
{
  if (token == nullptr || token == parentAnalysisToken)
    return;
  // Must run before the pointer is replaced, since unlinkParent finds the old links by it.
  if (parentAnalysisToken != nullptr)
    unlinkParent();
  token->connect(this, TokenLink, Forward);
  parentAnalysisToken = token;
}

void MarkupTokenContainer::clearMarkupTokens()
{
  markupTokens.clear(true);
  validIndecies.clearQuick();
  indexToDisplay = -1;
}

void MarkupTokenContainer::collectAnnotations(juce::Array<menc::TheoryAnnotation>& annotations) const
{
  for (const MarkupToken* token : markupTokens)
    annotations.add(token->annotation);
}

void MarkupTokenContainer::unlinkParent()
{
  // The parent is looked for among the nodes still linked to the container
  // (every linked node is alive), so a parent token that a graph teardown has
  // already deleted is never touched.
  const prim::int64 count = links.size();
  for (prim::int64 i = 0; i < count; i++)
  {
    Link* link = links[i];
    Node* other = link->source == this ? link->target : link->source;
    // Callers ensure a parent is set: a null one would match any linked node of another class,
    // whose cast also gives null.
    if (other != this && dynamic_cast<AnalysisToken*>(other) == parentAnalysisToken)
    {
      // This changes the list being walked, so the loop must end here.
      disconnect(other); // every link between the two
      break;
    }
  }
  parentAnalysisToken = nullptr;
}

MarkupTokenContainer::~MarkupTokenContainer()
{
  if (parentAnalysisToken)
    unlinkParent();
  markupTokens.clear(true);
}
} // namespace graph
