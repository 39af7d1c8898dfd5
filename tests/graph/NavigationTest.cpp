// Searches over the graph: linked nodes by class, chains, instants, ties and
// properties.
#include "GraphFixtures.h"
#include "graph/MarkupToken.h"

#include <gtest/gtest.h>

using namespace graph;
using namespace fixtures;

namespace
{
using R = prim::Rational<long>;
}

TEST(Navigation, FirstLinkedNodeOfAClass)
{
  MusicGraph g;
  auto rows = makeGrid(g, 1, 1);
  auto* clef = new ClefToken;
  // The clef is linked before the chord, so it is the first TokenLink target. That makes next()
  // return the clef while the typed search has to walk past it to the chord.
  rows[0][0]->connect(clef, TokenLink, Forward);
  ChordToken* chord = addChord(rows[0][0], R(1, 4));
  NoteNode* note = firstNote(chord);

  EXPECT_EQ(rows[0][0]->next(TokenLink, Forward), clef);
  ChordToken* found = nullptr;
  EXPECT_TRUE(Node::findLinked(rows[0][0], found, TokenLink, Forward));
  EXPECT_EQ(found, chord) << "nodes of other classes are passed over";
  // found still holds the chord from the search above; a failed search must reset it to null
  // rather than leave the old result.
  EXPECT_FALSE(Node::findLinkedChordToken(note, found, NoteLink, Forward));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(Node::findLinkedChordToken(note, found, NoteLink, Backward));
  EXPECT_EQ(found, chord);

  // The names other parts of the program use for the same searches.
  ChordToken* attached = nullptr;
  // The two forms differ only in where the result argument stands; both must give the same chord.
  EXPECT_TRUE(Node::findAttached(note, NoteLink, Backward, attached));
  EXPECT_EQ(attached, chord);
  EXPECT_TRUE(Node::findAttached(note, attached, NoteLink, Backward));
  Token* token = nullptr;
  // A search for the base class Token accepts the clef, so it stops at the first link instead of
  // going on to the chord.
  EXPECT_TRUE(MusicNode::findLinkedToken(rows[0][0], token, TokenLink, Forward));
  EXPECT_EQ(token, clef);
  Node* any = nullptr;
  EXPECT_TRUE(MusicNode::findLinked(chord, any, AnyLink, Forward));
  EXPECT_EQ(any, note);
  EXPECT_EQ(note->getChordToken(), chord);
  EXPECT_EQ(note->getIsland(), rows[0][0]);
}

TEST(Navigation, CollectedLinkedNodes)
{
  MusicGraph g;
  auto rows = makeGrid(g, 1, 3);
  // Three notes in this chord, one in the others, so a count of 3 shows that only a's own notes
  // are collected.
  ChordToken* a = addChord(rows[0][0], R(1, 4), 3);
  ChordToken* b = addChord(rows[0][1], R(1, 4));
  ChordToken* c = addChord(rows[0][2], R(1, 4));
  a->connect(b, ContinuityLink, Forward);
  b->connect(c, ContinuityLink, Forward);

  prim::Array<NoteNode*> notes;
  a->getNotes(notes);
  EXPECT_EQ(notes.n(), 3);
  prim::Array<MusicNode*> asMusicNodes;
  MusicNode::collectLinked(a, asMusicNodes, NoteLink, Forward, false);
  EXPECT_EQ(asMusicNodes.n(), 3);
  EXPECT_EQ(asMusicNodes[0], notes[0]);

  prim::Array<ChordToken*> chords;
  // The array starts with an entry on purpose: a search that finds nothing must still empty it.
  chords.Add() = a;
  Node::collectLinked<ChordToken>(rows[0][0], chords, PartWiseLink, Forward, false);
  EXPECT_EQ(chords.n(), 0) << "no chord hangs by a PartWiseLink";

  // With the chain flag from the middle of the chain: the whole chain, in order.
  Node::findLinked<ChordToken>(b, chords, ContinuityLink, Forward, true);
  ASSERT_EQ(chords.n(), 3);
  EXPECT_EQ(chords[0], a);
  EXPECT_EQ(chords[1], b);
  EXPECT_EQ(chords[2], c);
  prim::Array<Node*> nodes;
  // Backward, the chain is listed from its end, so c comes first.
  MusicNode::collectLinkedNodes(c, nodes, ContinuityLink, Backward, true);
  ASSERT_EQ(nodes.n(), 3);
  EXPECT_EQ(nodes[0], c);

  // A loop, possible only in a damaged file, ends the walk.
  c->connect(a, ContinuityLink, Forward);
  Node::collectLinked<ChordToken>(b, chords, ContinuityLink, Forward, true);
  // The main point is that the call returns at all; how often a chord may be listed in a loop is
  // left open, hence "at least 3".
  EXPECT_GE(chords.n(), 3);
}

TEST(Navigation, TiedDurationAndMarks)
{
  MusicGraph g;
  auto rows = makeGrid(g, 1, 4);
  ChordToken* a = addChord(rows[0][0], R(1, 4));
  ChordToken* b = addChord(rows[0][1], R(1, 4));
  ChordToken* c = addChord(rows[0][2], R(1, 8));
  ChordToken* untied = addChord(rows[0][3], R(1, 2));
  tie(a, b);
  tie(b, c);
  auto* fermata = new ArticulationMarking;
  fermata->mark = 769;
  b->connect(fermata, MarkingLink, Forward);
  auto* accent = new ArticulationMarking;
  accent->mark = 770;
  c->connect(accent, MarkingLink, Forward);

  // The sum runs from the note to the end of its chain and never looks back: from a it is 1/4 +
  // 1/4 + 1/8 = 5/8, from b only 1/4 + 1/8 = 3/8.
  EXPECT_EQ(firstNote(a)->getTiedDuration(), R(5, 8));
  EXPECT_EQ(firstNote(b)->getTiedDuration(), R(3, 8));
  EXPECT_EQ(firstNote(untied)->getTiedDuration(), R(1, 2));
  // The duration belongs to the chord, so a note without one yields zero.
  NoteNode orphan;
  EXPECT_EQ(orphan.getTiedDuration(), R(0, 1));

  EXPECT_EQ(firstNote(b)->getTiedFromNote(), firstNote(a));
  EXPECT_EQ(firstNote(b)->getTiedToNote(), firstNote(c));
  EXPECT_EQ(firstNote(a)->getTiedFromNote(), nullptr);
  EXPECT_EQ(firstNote(c)->getTiedToNote(), nullptr);

  prim::Array<prim::uint16> marks;
  // A leftover entry shows that collectTiedMarks clears the array before filling it.
  marks.Add() = 1;
  // Note a's chord has no marks of its own; 769 comes from b and 770 from c, in the order of the
  // chain.
  firstNote(a)->collectTiedMarks(marks);
  ASSERT_EQ(marks.n(), 2);
  EXPECT_EQ(marks[0], 769);
  EXPECT_EQ(marks[1], 770);
}

TEST(Navigation, OrphanNoteHasNoIsland)
{
  NoteNode orphan;
  testing::internal::CaptureStdout();
  EXPECT_EQ(orphan.getIsland(), nullptr);
  std::string printed = testing::internal::GetCapturedStdout();
  if (!printed.empty() && printed[0] == '\n') // the console starts each message on a line of its own
    printed.erase(0, 1);
  EXPECT_EQ(printed, "Error: NoteNode has no parent");

  // Here the note has a chord but the chord has no island, so the lookup fails one step later and
  // prints a different message.
  ChordToken chord;
  auto* note = new NoteNode;
  chord.connect(note, NoteLink, Forward);
  testing::internal::CaptureStdout();
  EXPECT_EQ(note->getIsland(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: NoteNode has no parent island"), std::string::npos);
  chord.disconnect(note);
  delete note;
}

TEST(Navigation, InstantsAndTheirAnalysisTokens)
{
  MusicGraph g;
  auto rows = makeGrid(g, 3, 4); // the third row plays the analysis row
  // The four tokens sit at (row, column) 0,0 and 2,1 and 1,2 and 2,3, so each instant has one and
  // only the first has it in the top row.
  AnalysisToken* onTop = addAnalysisToken(rows[0][0]);
  AnalysisToken* t1 = addAnalysisToken(rows[2][1]);
  AnalysisToken* t2 = addAnalysisToken(rows[1][2]);
  AnalysisToken* t3 = addAnalysisToken(rows[2][3]);

  // The pointer is passed by reference and moved: from the third row up to the first, within the
  // same column.
  Node* node = rows[2][2];
  EXPECT_TRUE(MusicNode::seekInstantTop(node));
  EXPECT_EQ(node, rows[0][2]);
  node = nullptr;
  EXPECT_FALSE(MusicNode::seekInstantTop(node));
  MusicNode* top = rows[1][3];
  EXPECT_TRUE(MusicNode::topOfInstant(top));
  EXPECT_EQ(top, rows[0][3]);
  // A token is not part of the vertical chain of islands; the call fails and also sets the pointer
  // to null, so the caller's old value is lost.
  top = t1;
  EXPECT_FALSE(MusicNode::topOfInstant(top)) << "not an island";
  EXPECT_EQ(top, nullptr);

  EXPECT_EQ(MusicNode::findFirstTokenOfInstant(rows[0][0]), nullptr) << "the top island is not looked at";
  EXPECT_EQ(MusicNode::findFirstTokenOfInstant(rows[0][1]), t1);
  // The search starts at the top of the instant whichever island is given: from the bottom row it
  // still finds t2 in the row above.
  EXPECT_EQ(MusicNode::findFirstTokenOfInstant(rows[2][2]), t2);
  (void)onTop;

  prim::Array<AnalysisToken*> tokens;
  // Starting from the second column, the result begins with t1 of that same instant; onTop is not
  // among the three.
  MusicNode::collectAnalysisTokens(rows[1][1], tokens);
  ASSERT_EQ(tokens.n(), 3);
  EXPECT_EQ(tokens[0], t1);
  EXPECT_EQ(tokens[2], t3);

  // A chord type is enough to make the override count as not empty, so t2 is the one token
  // expected in the list.
  t2->overrideAnalysis.setChordType(menc::ChordType(menc::MajorTriad, 1, 0));
  t3->overrideAnalysis.setText("V"); // text alone leaves the override empty
  juce::Array<AnalysisToken*> overridden;
  collectOverriddenAnalysisTokens(g.getTop(), overridden);
  ASSERT_EQ(overridden.size(), 1);
  EXPECT_EQ(overridden[0], t2);
}

TEST(Navigation, PropertiesByName)
{
  ChordToken chord;
  // Reading a property that was never set gives an empty string, not an error.
  EXPECT_EQ(chord.getProperty("Annotation"), "");
  // propertyRef returns a reference and makes the entry if there is none, so it serves for
  // writing.
  chord.propertyRef("Annotation") = "R";
  chord.propertyRef("CustomAnnotation") = "x";
  EXPECT_EQ(chord.getProperty("Annotation"), "R");
  EXPECT_EQ(chord.getProperty("CustomAnnotation"), "x");
  EXPECT_EQ(chord.getProperty("Missing"), "");
}

TEST(Navigation, MarkupContainerHangsFromItsToken)
{
  AnalysisToken token;
  auto* container = new MarkupTokenContainer;
  // The back pointer and the link are separate: connect below makes the link, which is what the
  // search follows.
  container->parentAnalysisToken = &token;
  token.connect(container, TokenLink, Forward);
  MarkupTokenContainer* found = nullptr;
  EXPECT_TRUE(findMarkupTokenContainer(&token, found, TokenLink, Forward));
  EXPECT_EQ(found, container);

  NoteNode listed;
  auto* marking = new MarkupToken;
  // The marking only lists the note and does not own or link it. The note lives on the stack, so
  // deleting the marking must leave it alone.
  marking->notes.add(&listed);
  marking->parentContainer = container;
  container->markupTokens.add(marking);
  container->markupTokens.add(new MarkupToken);
  delete container; // deletes its markings, unlinks from the token
  EXPECT_EQ(token.getLinkCount(), 0);
  EXPECT_EQ(listed.getLinkCount(), 0);
}
