// The named instances of the first-match and collecting searches of Node.
#include "graph/AnalysisToken.h"
#include "graph/MarkupToken.h"
#include "graph/MusicNode.h"

namespace graph
{
bool Node::findLinkedMusicNode(Node* node, MusicNode*& result, int linkKind, int direction)
{
  // Like the other first-match searches here, this sets result to null before looking, so a failed
  // search or a null node never leaves an old pointer behind.
  return findLinked<MusicNode>(node, result, linkKind, direction);
}

bool Node::findLinkedIsland(Node* node, Island*& result, int linkKind, int direction)
{
  return findLinked<Island>(node, result, linkKind, direction);
}

bool Node::findLinkedToken(Node* node, Token*& result, int linkKind, int direction)
{
  // The match is by class, so a chord, clef, barline or other class derived from Token also
  // satisfies it; the first in list order wins.
  return findLinked<Token>(node, result, linkKind, direction);
}

bool Node::findLinkedChordToken(Node* node, ChordToken*& result, int linkKind, int direction)
{
  return findLinked<ChordToken>(node, result, linkKind, direction);
}

bool Node::findLinkedNote(Node* node, NoteNode*& result, int linkKind, int direction)
{
  // A rest is also a NoteNode and can be the match.
  return findLinked<NoteNode>(node, result, linkKind, direction);
}

bool Node::findLinkedClef(Node* node, ClefToken*& result, int linkKind, int direction)
{
  return findLinked<ClefToken>(node, result, linkKind, direction);
}

bool Node::findLinkedBarline(Node* node, BarlineToken*& result, int linkKind, int direction)
{
  return findLinked<BarlineToken>(node, result, linkKind, direction);
}

bool Node::findLinkedAnalysisToken(Node* node, AnalysisToken*& result, int linkKind, int direction)
{
  return findLinked<AnalysisToken>(node, result, linkKind, direction);
}

bool Node::findLinkedMarkupToken(Node* node, MarkupToken*& result, int linkKind, int direction)
{
  return findLinked<MarkupToken>(node, result, linkKind, direction);
}

void Node::collectLinkedNodes(Node* node, prim::Array<Node*>& result, int linkKind, int direction, bool chain)
{
  // Every node passes the test for Node, so nothing is filtered out. With chain set, the given
  // node itself is part of the result.
  collectLinked<Node>(node, result, linkKind, direction, chain);
}

bool findMarkupTokenContainer(Node* node, MarkupTokenContainer*& result, int linkKind, int direction)
{
  // MarkupToken and MarkupTokenContainer share one node kind, so only the class test can tell them
  // apart.
  return Node::findLinked<MarkupTokenContainer>(node, result, linkKind, direction);
}
} // namespace graph
