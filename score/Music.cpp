#include "score/Music.h"

#include "graph/AnalysisToken.h"

namespace menc
{
int Music::getRestPosition(int staff, int voice) const
{
  static const juce::Array<int> noVoices;
  const juce::Array<int>& voices =
      staff >= 0 && staff < orderedVoicesPerStaff.size() ? orderedVoicesPerStaff.getReference(staff) : noVoices;
  const int n = voices.size();
  if (n <= 1)
    return 0;
  const int i = voices.indexOf(voice);
  if (n == 2)
    return i == 0 ? -4 : 4;
  const int step = 15 / (n - 1);
  return static_cast<int>(-7.5 + i * step);
}

void Music::removeAnalysisTokens()
{
  graph::Node* top = getTop();
  graph::ChainGuard along(top);
  for (graph::Node* island = top; island != nullptr;)
  {
    // Deleted at once rather than collected first: a damaged graph may hang
    // one token from two columns, and it must not be deleted twice.
    deleteNode(graph::MusicNode::findFirstTokenOfInstant(island));
    graph::Node* next = island->next(graph::PartWiseLink, graph::Forward);
    island = next != nullptr && along.step(next) ? next : nullptr;
  }
}
} // namespace menc
