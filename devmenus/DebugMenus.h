#pragma once
// The debug and spacing menus: print a score's music graph, beam a score
// again, force a save, and switch the scores of a document between the two
// music-spacing algorithms. Each menu is a pair of free functions: one adds
// its items as command items, one performs an item on a document.
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

class Document;
class NotationFlow;

namespace graph
{
class Graph;
class Node;
class Link;
} // namespace graph

namespace devmenus
{
constexpr int debugKind = 54;
constexpr int spacingKind = 55;

// The item texts, by index.
extern const char* const debugItems[3];
extern const char* const spacingItems[1];

void addDebugMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu);
// Index 0 prints the first score's graph at the depth limits 1 to 19, 1
// beams it again and reflows it, 2 saves the document as Save does; any
// other index does nothing. Without a document or a score the first two
// print "out of luck".
void performDebugMenuItem(Document* document, int index);

void addSpacingMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu);
// Index 0 toggles the spacing algorithm; any other index does nothing.
void performSpacingMenuItem(Document* document, int index);
// Every score of the document takes the other algorithm of the first score
// (2 after 1, else 1) with its systems locked, and is laid out again.
void toggleMusicSpacingAlgorithm(Document& document);

// The document's scores in flow order.
juce::Array<NotationFlow*> findScores(Document& document);

// The graph as an indented tree from its top node: each node's kind name and
// address, and below it the links it starts (". " per depth, the link's kind
// name and the address of the printer's copy of it, " -> ", the target).
// A link back to a node on the current path prints " (circular link)" and
// goes no further; links at or beyond the depth limit are not printed.
void printMusicGraph(const graph::Graph& graph, int depthLimit, juce::String& out);
void printMusicGraph(const graph::Graph& graph, int depthLimit);
void printGraphNode(graph::Node* node, int depth, std::set<const graph::Node*>& path, int depthLimit,
                    juce::String& out);
void printGraphLink(const graph::Link& link, int depth, std::set<const graph::Node*>& path, int depthLimit,
                    juce::String& out);
} // namespace devmenus
