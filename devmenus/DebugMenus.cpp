/*
 * Fills the debug and spacing menus and carries out their items on a document's scores, with a
 * text dump of the music graph as the largest part. The dump is a mutual recursion: a node prints
 * its outgoing links, and each link prints its target node. Both append to one string and share
 * the set of nodes on the current path, which stops loops.
 */
#include "devmenus/DebugMenus.h"

#include "app/Commands.h"
#include "app/SonavertApplication.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "engraving/House.h"
#include "graph/Graph.h"
#include "graph/Node.h"
#include "import/AutoBeam.h"
#include "primitives/String.h"
#include "score/Music.h"

#include <sstream>

namespace devmenus
{
// The position is the item's meaning: performDebugMenuItem tests for 0, 1 and 2, and the command
// ids are offset by it, so a reordering here must be made there too.
const char* const debugItems[3] = {"Print Music Graph", "Add Beams", "Force Save"};
const char* const spacingItems[1] = {"Change music spacing algorithm."};

namespace
{
juce::String addressOf(const void* pointer)
{
  std::ostringstream text;
  text << pointer;
  return text.str();
}

void print(const juce::String& text)
{
  prim::console << text;
}
} // namespace

void addDebugMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  for (int i = 0; i < 3; ++i)
    menu.addCommandItem(commands, makeCommandId(debugKind) + i, debugItems[i]);
}

void addSpacingMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  menu.addCommandItem(commands, makeCommandId(spacingKind), spacingItems[0]);
}

// Scores come in the flow's order, which decides the one that getFirst picks for the callers. A
// document without a flow gives an empty list.
juce::Array<NotationFlow*> findScores(Document& document)
{
  juce::Array<NotationFlow*> scores;
  if (Flow* flow = document.getFlow())
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
      if (auto* score = dynamic_cast<NotationFlow*>(flow->getObject(i)))
        scores.add(score);
  return scores;
}

void performDebugMenuItem(Document* document, int index)
{
  // Saving is handled first because it needs no score; the other two items stop below when there
  // is no music.
  if (index == 2)
  {
    if (document != nullptr)
      saveDocument(*document, false, false);
    return;
  }
  if (index != 0 && index != 1)
    return;
  NotationFlow* score = document != nullptr ? findScores(*document).getFirst() : nullptr;
  menc::Music* music = score != nullptr ? score->getMusic() : nullptr;
  if (music == nullptr)
  {
    print("out of luck\n");
    return;
  }
  if (index == 0)
  {
    // The graph is printed again from the top for each limit from 1 to 19. Limit 1 shows the top
    // node alone, since its links are already at depth 1; limit 2 adds those links and their
    // targets.
    for (int depth = 1; depth < 20; ++depth)
    {
      juce::String text = "DEPTH = " + juce::String(depth) + "\n\n";
      printMusicGraph(*music, depth, text);
      print(text + "\n");
    }
    print("\n");
    return;
  }
  print("adding beams...\n");
  menc::addBeams(*music, 3, true);
  print("done\n");
  score->reflow(false);
  print("\n");
}

void performSpacingMenuItem(Document* document, int index)
{
  if (index == 0 && document != nullptr)
    toggleMusicSpacingAlgorithm(*document);
}

void toggleMusicSpacingAlgorithm(Document& document)
{
  // The list is taken first: a reflow may change the document's flow.
  const juce::Array<NotationFlow*> scores = findScores(document);
  if (scores.isEmpty() || scores.getFirst()->house == nullptr)
    return;
  // The first score chooses for all, so scores that differed end up alike: with 1 in the first and
  // 2 in the second, both become 2.
  const int algorithm = scores.getFirst()->house->musicSpacingAlgorithm == 1 ? 2 : 1;
  for (NotationFlow* score : scores)
  {
    if (score->house == nullptr)
      continue;
    score->house->lockSystems = true;
    score->house->musicSpacingAlgorithm = algorithm;
    score->reflow(false);
  }
}

void printMusicGraph(const graph::Graph& graph, int depthLimit, juce::String& out)
{
  std::set<const graph::Node*> path;
  if (graph.getTop() != nullptr)
    printGraphNode(graph.getTop(), 0, path, depthLimit, out);
}

void printMusicGraph(const graph::Graph& graph, int depthLimit)
{
  juce::String text;
  printMusicGraph(graph, depthLimit, text);
  print(text);
}

// The path holds only the nodes between the top and this one, because each is taken out again on
// the way back. A node reached by two branches is therefore printed in full twice, while A to B to
// A ends at the second A as a circular link.
void printGraphNode(graph::Node* node, int depth, std::set<const graph::Node*>& path, int depthLimit,
                    juce::String& out)
{
  out << prim::TextFromUTF8(graph::NodeKindToString(node->getType()).utf8()) << " " << addressOf(node);
  if (path.count(node) != 0)
  {
    out << " (circular link)\n";
    return;
  }
  out << "\n";
  path.insert(node);
  for (prim::int64 i = 0; i < node->getLinkCount(); ++i)
  {
    // The printer works on a copy of each link.
    const graph::Link link = node->getLink(i);
    // A link that ends at this node would lead straight back to it, so only outgoing ones are
    // followed.
    if (link.source == node)
      printGraphLink(link, depth + 1, path, depthLimit, out);
  }
  path.erase(node);
}

void printGraphLink(const graph::Link& link, int depth, std::set<const graph::Node*>& path, int depthLimit,
                    juce::String& out)
{
  // This test bounds the recursion. With a limit of 3, links at depths 1 and 2 are printed behind
  // one and two dots, and those at depth 3 are left out.
  if (depth >= depthLimit || link.target == nullptr)
    return;
  for (int i = 0; i < depth; ++i)
    out << ". ";
  out << prim::TextFromUTF8(graph::LinkKindToString(link.kind).utf8()) << " " << addressOf(&link) << " -> ";
  printGraphNode(link.target, depth, path, depthLimit, out);
}
} // namespace devmenus
