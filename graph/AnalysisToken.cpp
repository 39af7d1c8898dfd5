/*
 * Chooses which analysis layer a caller sees and walks from one token to an earlier one. The
 * getters build on each other, displayed on graded and graded on author, so a change to the author
 * rule reaches all three. The walk climbs to the island, steps back part-wise and descends to a
 * token.
 */
#include "graph/AnalysisToken.h"

#include "graph/MarkupToken.h"

namespace graph
{
AnalysisToken::AnalysisToken() : Token(NodeKind::AnalysisToken) {}

AnalysisToken::~AnalysisToken()
{
  // Collected before any deletion, since each one changes the links being followed.
  prim::Array<MarkupTokenContainer*> containers;
  collectLinked<MarkupTokenContainer>(this, containers, TokenLink, Forward, false);
  for (MarkupTokenContainer* container : containers)
    if (container->parentAnalysisToken == this)
      delete container; // unlinks itself from this token
}

const menc::TheoryLineEntry& AnalysisToken::getAuthorEntry() const
{
  // Chosen anew on each call; a reference kept from earlier stays on its old layer.
  return overrideAnalysis.isEmpty() ? automaticAnalysis : overrideAnalysis;
}

const menc::TheoryLineEntry& AnalysisToken::getGradedEntry() const
{
  return isDerived() ? getAuthorEntry() : studentAnalysis;
}

const menc::TheoryLineEntry& AnalysisToken::getDisplayedEntry() const
{
  if (role == 1 || role == 2)
    return getGradedEntry();
  // No fallback here: an empty override is returned empty.
  if (role == 3)
    return overrideAnalysis;
  return getAuthorEntry();
}

void AnalysisToken::setAnalysisLocked(bool locked)
{
  if (!locked && isDerived())
  {
    prim::console << "Warning: trying to unlock an analysis in derived mode.\n";
    return;
  }
  analysisLocked = locked;
}

Island* AnalysisToken::findIsland()
{
  Island* island = nullptr;
  findLinkedIsland(this, island, TokenLink, Backward);
  return island;
}

AnalysisToken* AnalysisToken::findPreviousToken(bool skipLocked)
{
  Island* island = findIsland();
  ChainGuard guard(island);
  while (island)
  {
    Island* previous = nullptr;
    if (!findLinkedIsland(island, previous, PartWiseLink, Backward) || !guard.step(previous))
      return nullptr;
    island = previous;
    AnalysisToken* token = nullptr;
    // An island that yields no usable token becomes the start of the next step.
    if (findLinkedAnalysisToken(island, token, TokenLink, Forward) && !(skipLocked && token->isAnalysisLocked()))
      return token;
  }
  return nullptr;
}
} // namespace graph
