// Score editing through NotationFlow::respond: keys and characters on the
// selected note, the moves of one gesture as one undo step, the sonority and
// voice walks, and the score queries the edits are built on.
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/assessment/ScoreNotes.h"

#include "assessment/NoteActions.h"
#include "document/Event.h"
#include "engraving/EngravingSupport.h"
#include "graph/AnalysisToken.h"

#include <iomanip>
#include <sstream>
#include <string>

namespace
{
using snvtest::noteAt;

// Bass, tenor, alto, soprano: voices 4, 3, 2, 1; the soprano's C5 is at
// staff position 1 of the treble staff.
const char* const phrase = "4/4 key:0 grand | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4 | C3 G3 E4 C5";

InputEvent key(prim::int32 code, prim::int64 modifiers = 0)
{
  return InputEvent(code, true, modifiers);
}

InputEvent character(prim::int32 c)
{
  return InputEvent(c, false, 0);
}

constexpr prim::int32 Tab = 9, Up = 0xF700, Down = 0xF701, Right = 0xF703;

class ScoreEditingTest : public NotationFlowTest
{
protected:
  NotationFlow& select(const char* score, int instant, int voice)
  {
    NotationFlow& flow = addFlow(score);
    flow.setSelectedNode(noteAt(flow, instant, voice));
    return flow;
  }
  int position(NotationFlow& flow, int instant, int voice) { return noteAt(flow, instant, voice)->raw.getStaffPosition(); }
};

TEST_F(ScoreEditingTest, KeysOnOneNoteContinueOnePendingMoveThatUndoesAtOnce)
{
  NotationFlow& flow = select(phrase, 0, 1);
  graph::NoteNode* soprano = noteAt(flow, 0, 1);
  const menc::Note before = soprano->raw;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(flow.respond(key(Up)));
  EXPECT_TRUE(flow.respond(character('+')));
  EXPECT_EQ(soprano->raw.getStaffPosition(), 4);
  EXPECT_EQ(soprano->raw.getStaffAccidental(), menc::Sharp);
  EXPECT_EQ(document->getActionsInCurrentTransaction().size(), 1);

  document->undo();
  EXPECT_EQ(soprano->raw.getWord(), before.getWord()) << "pitch and accidental of before the first move";
  EXPECT_FALSE(document->canUndo());
}

TEST_F(ScoreEditingTest, ArrowsAndLettersMoveTheNoteWithinTheStaffLimits)
{
  struct Case
  {
    int start;
    InputEvent event;
    bool consumed;
    int expected;
  };
  const Case cases[] = {
      {1, character('g'), true, -2},  // the G below the C
      {1, character('f'), true, 4},   // the F above it
      {1, character('C'), true, 1},   // the letter it has
      {18, character('g'), true, 12}, // F6 to G: beyond 18, an octave lower
      {-18, key(Down), true, -18},    // at the bottom limit: consumed, unchanged
      {18, key(Up), true, 18},
      {12, key(Up, InputEvent::Command), true, 19}, // an octave up is not clamped
      {1, key(Down, InputEvent::Command), true, -6},
      {1, key(0xF704), false, 1}, // an unknown key
  };
  for (const Case& c : cases)
  {
    NotationFlow& flow = select(phrase, 0, 1);
    noteAt(flow, 0, 1)->raw.setStaffPosition(c.start);
    EXPECT_EQ(flow.respond(c.event), c.consumed) << c.start << " code " << c.event.code;
    EXPECT_EQ(position(flow, 0, 1), c.expected) << c.start << " code " << c.event.code;
  }
}

TEST_F(ScoreEditingTest, AccidentalsStopAtDoubleSharpAndDoubleFlatWithoutAnAction)
{
  NotationFlow& flow = select(phrase, 0, 1);
  graph::NoteNode* note = noteAt(flow, 0, 1);
  note->raw.setStaffAccidental(menc::DoubleSharp);
  EXPECT_TRUE(flow.respond(character('=')));
  note->raw.setStaffAccidental(menc::DoubleFlat);
  EXPECT_TRUE(flow.respond(character('_')));
  EXPECT_FALSE(document->canUndo());
  EXPECT_EQ(note->raw.getStaffAccidental(), menc::DoubleFlat);
}

TEST_F(ScoreEditingTest, LockedNotesAndMissingSelectionsChangeNothing)
{
  NotationFlow& flow = addFlow(phrase);
  EXPECT_FALSE(flow.respond(key(Up))) << "a key without a selected note";
  EXPECT_TRUE(flow.respond(character('g'))) << "a character without one is consumed";
  graph::NoteNode* note = noteAt(flow, 0, 1);
  note->locked = true;
  flow.setSelectedNode(note);
  EXPECT_TRUE(flow.respond(key(Up))) << "kept from the page, which would take the selection";
  EXPECT_EQ(flow.selectedNode, note);
  EXPECT_TRUE(flow.respond(character('g')));
  EXPECT_EQ(note->raw.getStaffPosition(), 1);
  EXPECT_FALSE(document->canUndo());
}

// Return at a selected score is the score's, as every character typed at
// it is: it went on to the page, which started a new text box under the
// score and took every key after it, after a note's letter or after the
// Return that closed the theory line's editor on its numeral.
TEST_F(ScoreEditingTest, ReturnAtAScoreStartsNoTextBox)
{
  NotationFlow& flow = addFlow("4/4 key:0 grand analysis | C3 G3 E4 C5 | F3 A3 F4 C5");
  flow.analyze();
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  ASSERT_GT(tokens.n(), 0);
  graph::MusicNode* const selections[] = {noteAt(flow, 0, 1), tokens[0], nullptr};
  for (graph::MusicNode* selected : selections)
  {
    document->selectFlowObject(&flow);
    flow.setSelectedNode(selected);
    const menc::Note before = noteAt(flow, 0, 1)->raw;
    document->getEventStack()->dispatch(key(13));
    EXPECT_EQ(document->getFlow()->getObjectCount(), 1) << (selected != nullptr ? selected->kind : 0);
    EXPECT_TRUE(document->isObjectMode());
    EXPECT_EQ(document->getSelectedIndex(), 0);
    EXPECT_EQ(flow.selectedNode, selected);
    EXPECT_EQ(noteAt(flow, 0, 1)->raw.getWord(), before.getWord());
    EXPECT_FALSE(document->canUndo());
  }
}

// An arrow that moves nothing leaves the note selected: the page took it,
// put the text cursor beside the score and took the score's selection, so
// the letter typed next started a text box instead of moving the note.
TEST_F(ScoreEditingTest, AnArrowThatMovesNothingKeepsTheNoteSelected)
{
  struct Case
  {
    int instant;
    prim::int32 code;
    bool locked;
  };
  const Case cases[] = {{3, Right, false}, {0, 0xF702, false}, {1, Up, true}, {1, Down, true}};
  for (const Case& c : cases)
  {
    NotationFlow& flow = addFlow(phrase);
    graph::NoteNode* note = noteAt(flow, c.instant, 1);
    note->locked = c.locked;
    document->selectFlowObject(&flow);
    flow.setSelectedNode(note);
    const int objects = document->getFlow()->getObjectCount();
    document->getEventStack()->dispatch(key(c.code));
    EXPECT_TRUE(document->isObjectMode()) << c.code;
    EXPECT_EQ(document->getSelectedFlowObject(), &flow) << c.code;
    EXPECT_EQ(flow.selectedNode, note) << c.code;
    note->locked = false;
    document->getEventStack()->dispatch(character('a'));
    EXPECT_EQ(document->getFlow()->getObjectCount(), objects) << c.code;
    EXPECT_EQ(note->raw.getStaffPosition(), -1) << "the letter moves the C to the A below " << c.code;
  }
}

TEST_F(ScoreEditingTest, RestsMoveForATeacherAndBecomeNotesForAStudent)
{
  for (const bool student : {false, true})
  {
    NotationFlow& flow = select(phrase, 0, 1);
    graph::NoteNode* rest = noteAt(flow, 0, 1);
    rest->locked = false;
    rest->raw.setFlag();
    rest->restPosition = 15;
    DocumentTestAccess::setStudentRole(*document, student);
    flow.setSelectedNode(rest);
    EXPECT_TRUE(flow.respond(key(Up, InputEvent::Command)));
    if (student)
    {
      EXPECT_FALSE(rest->raw.isRest());
      EXPECT_EQ(rest->raw.getStaffPosition(), 18);
    }
    else
    {
      EXPECT_TRUE(rest->raw.isRest());
      EXPECT_EQ(rest->restPosition, 18);
    }
    DocumentTestAccess::setStudentRole(*document, false);
  }
}

TEST_F(ScoreEditingTest, TabWrapsThroughTheSonorityAndRightSkipsLockedChordsForAStudent)
{
  NotationFlow& flow = select(phrase, 0, 4);
  // Tab goes down the sonority from the lowest note to the highest; the
  // key is not consumed.
  EXPECT_FALSE(flow.respond(key(Tab)));
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 0, 1));
  EXPECT_FALSE(flow.respond(key(Tab, InputEvent::Shift)));
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 0, 4));

  DocumentTestAccess::setStudentRole(*document, true);
  flow.setSelectedNode(noteAt(flow, 0, 1));
  noteAt(flow, 1, 1)->locked = true;
  noteAt(flow, 2, 1)->locked = true;
  EXPECT_TRUE(flow.respond(key(Right)));
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 3, 1)) << "the locked chords passed over";
  EXPECT_TRUE(flow.respond(key(Right))) << "past the last chord: kept from the page, which would take the selection";
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 3, 1));
}

TEST_F(ScoreEditingTest, TheKeySignatureGivesTheAccidentalOfALetter)
{
  struct Case
  {
    const char* score;
    int position; // on the treble staff
    int accidental;
  };
  const Case cases[] = {
      {"4/4 key:2 grand | C3 G3 E4 C5", 4, menc::Sharp},   // F5
      {"4/4 key:2 grand | C3 G3 E4 C5", 1, menc::Sharp},   // C5
      {"4/4 key:2 grand | C3 G3 E4 C5", 0, menc::Natural}, // B4
      {"4/4 key:-3 grand | C3 G3 E4 C5", 0, menc::Flat},   // B4
      {"4/4 key:-3 grand | C3 G3 E4 C5", -5, menc::Natural},
      {"4/4 key:0 grand | C3 G3 E4 C5", 0, menc::Natural},
      {"4/4 grand | C3 G3 E4 C5", 0, menc::Natural}, // no key signature
  };
  for (const Case& c : cases)
  {
    auto flow = makeFlow(c.score);
    EXPECT_EQ(NotationFlow::keyAccidentalAt(noteAt(*flow, 0, 1), c.position), c.accidental)
        << c.score << " at " << c.position;
  }
}

TEST_F(ScoreEditingTest, LettersAreReachedWithinThreeStepsAndARestTakesTheNearestOne)
{
  auto flow = makeFlow(phrase);
  graph::NoteNode* soprano = noteAt(*flow, 0, 1); // C5
  const int distances[7] = {0, -1, -2, -3, 3, 2, 1}; // C D E F G A B
  for (int letter = 0; letter < 7; ++letter)
    EXPECT_EQ(NotationFlow::letterDistance(soprano, letter), distances[letter]) << letter;

  soprano->raw.setFlag();
  soprano->restPosition = 0; // the B4 line
  const int positions[7] = {1, 2, 3, -3, -2, -1, 0}; // C5 D5 E5 F4 G4 A4 B4
  for (int letter = 0; letter < 7; ++letter)
  {
    const menc::Note value = NotationFlow::restNoteForLetter(soprano, letter);
    EXPECT_FALSE(value.isRest());
    EXPECT_EQ(value.getStaffPosition(), positions[letter]) << letter;
  }
}
} // namespace

namespace
{
class ScoreTipTest : public ScoreEditingTest
{
protected:
  HeadlessWindow& window() { return *dynamic_cast<HeadlessWindow*>(document->getWindow()); }
};

TEST_F(ScoreTipTest, TipsTakeTheColourOfTheirKindAndOnlyTheirKindsAreHidden)
{
  NotationFlow& flow = addFlow(phrase);
  flow.house->remarkColor = lumo::Color(10, 20, 30);
  flow.house->warningColor = lumo::Color(40, 50, 60);
  flow.house->errorColor = lumo::Color(70, 80, 90);
  const std::pair<int, juce::Colour> kinds[] = {{2, juce::Colour(10, 20, 30)},
                                                {3, juce::Colour(40, 50, 60)},
                                                {4, juce::Colour(70, 80, 90)},
                                                {1, juce::Colours::white},
                                                {7, juce::Colours::white}};
  for (const auto& [kind, colour] : kinds)
  {
    flow.showTip(kind, "Parallel fifths");
    EXPECT_EQ(window().tipColour, colour) << kind;
    EXPECT_EQ(window().tipText, "Parallel fifths") << "no grade report, no prefix";
    const int hidden = window().hideTipCalls;
    flow.hideTip();
    EXPECT_EQ(window().hideTipCalls - hidden, kind >= 2 && kind <= 4 ? 1 : 0) << kind;
  }
}

TEST_F(ScoreEditingTest, AMoveContinuedAfterASaveLeavesTheDocumentWithUnsavedChanges)
{
  // The second move retargets the action the first one performed; the save
  // between them set the saved mark at that action.
  for (const bool rest : {false, true})
  {
    NotationFlow& flow = select(phrase, 0, 1);
    graph::NoteNode* note = noteAt(flow, 0, 1);
    if (rest)
    {
      note->raw.setFlag();
      note->restPosition = 0;
    }
    EXPECT_TRUE(flow.respond(key(Up)));
    document->setUnchanged();
    EXPECT_TRUE(flow.respond(key(Up)));
    EXPECT_EQ(rest ? note->restPosition : prim::int32(note->raw.getStaffPosition()), rest ? 2 : 3);
    EXPECT_EQ(document->getActionsInCurrentTransaction().size(), 1) << "still one undo step";
    EXPECT_TRUE(document->hasUnsavedChanges()) << (rest ? "rest" : "note");
  }
}

TEST_F(ScoreEditingTest, AnotherActionEndsTheGestureSoTheNextMoveUndoesOnItsOwn)
{
  NotationFlow& flow = select(phrase, 0, 1);
  graph::NoteNode* soprano = noteAt(flow, 0, 1);
  flow.respond(key(Up));
  flow.respond(key(Up));
  flow.toggleLockNote(noteAt(flow, 0, 2)); // begins a transaction of its own
  flow.setSelectedNode(soprano);
  flow.respond(key(Up));
  EXPECT_EQ(soprano->raw.getStaffPosition(), 4);
  document->undo();
  EXPECT_EQ(soprano->raw.getStaffPosition(), 3) << "only the move after the lock";
  document->undo();
  document->undo();
  EXPECT_EQ(soprano->raw.getStaffPosition(), 1);
}
} // namespace

namespace
{
TEST_F(ScoreEditingTest, AReadOnlyStudentDocumentOnlyTakesPresses)
{
  NotationFlow& flow = select(phrase, 0, 1);
  DocumentTestAccess::setStudentRole(*document, true);
  DocumentTestAccess::setCountingState(*document, 2); // the time ran out
  EXPECT_FALSE(flow.respond(key(Up)));
  EXPECT_FALSE(flow.respond(character('g')));
  InputEvent drag({10, 10}, InputEvent::MouseDrag, InputEvent::LeftButton);
  EXPECT_FALSE(flow.respond(drag));
  EXPECT_EQ(position(flow, 0, 1), 1);
  EXPECT_FALSE(document->canUndo());
  // A press far off every page hits nothing.
  EXPECT_FALSE(flow.respond(InputEvent({-100000, -100000}, InputEvent::MouseDown, InputEvent::LeftButton)));
}
} // namespace

namespace
{
TEST_F(ScoreEditingTest, ATeachersMoveIsAnalysedAgainAndAStudentsAnswerIsNot)
{
  for (const bool student : {false, true})
  {
    NotationFlow& flow = addFlow(chorale(4).toRawUTF8());
    flow.analyze();
    if (student)
    {
      flow.setAssessmentType(0x112); // composition: the student writes the notes
      DocumentTestAccess::setStudentRole(*document, true);
    }
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
    ASSERT_GT(tokens.n(), 1);
    // The engine's layer emptied: only an analysis fills it again.
    for (graph::AnalysisToken* token : tokens)
      token->automaticAnalysis.clear();
    graph::NoteNode* soprano = noteAt(flow, 1, 1);
    soprano->locked = false;
    flow.setSelectedNode(soprano);
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(flow.respond(key(i == 0 ? Up : Down)));
    EXPECT_EQ(tokens[1]->automaticAnalysis.isEmpty(), student) << (student ? "student" : "teacher");
    document->getFlow()->clear();
    DocumentTestAccess::setStudentRole(*document, false);
  }
}
} // namespace

namespace
{
TEST_F(ScoreEditingTest, AChordIsEnteredAtItsFirstNoteUnlessEveryNoteIsLocked)
{
  NotationFlow& flow = addFlow(phrase);
  graph::ChordToken* chord = snvtest::chordAt(flow, 1, 1);
  graph::NoteNode* note = noteAt(flow, 1, 1);
  EXPECT_TRUE(chordHasUnlockedNote(chord));
  const prim::int64 counter = flow.counter;
  EXPECT_EQ(NotationFlow::selectChordNote(flow, chord, false), note);
  EXPECT_EQ(flow.counter, counter + 1) << "the note's graphic takes the next key";

  note->locked = true;
  EXPECT_FALSE(chordHasUnlockedNote(chord));
  EXPECT_EQ(NotationFlow::selectChordNote(flow, chord, false), nullptr) << "no unlocked note";
  EXPECT_EQ(NotationFlow::selectChordNote(flow, chord, true), note) << "any note will do";
  EXPECT_EQ(NotationFlow::selectChordNote(flow, nullptr, true), nullptr);

  // Before its island is typeset a note has no staff to read a position on.
  auto alone = makeFlow(phrase);
  ASSERT_GT(flow.systems.size(), 0);
  EXPECT_EQ(alone->staffPositionAt(flow.systems[0], noteAt(*alone, 0, 1), prim::planar::Vector(0, 1)), 0);
  EXPECT_EQ(flow.staffPositionAt(flow.systems[0], nullptr, prim::planar::Vector(0, 1)), 0);
}
} // namespace

namespace
{
// Everything a layout leaves in the stamps of a flow's systems that painting
// reads, other than the colours set at painting: placements, and each
// graphic's and overlay's node, glyph, transform, stroke and outline.
std::string laidOut(const NotationFlow& flow)
{
  std::ostringstream out;
  out << std::setprecision(17);
  auto graphic = [&](const modern::StampGraphic& g) {
    const prim::planar::Affine& t = g.transform;
    const prim::planar::Box b = g.outline.Bounds();
    out << "  " << g.node << ' ' << g.glyph << ' ' << t.a << ' ' << t.b << ' ' << t.c << ' ' << t.d << ' ' << t.e
        << ' ' << t.f << ' ' << g.strokeWidth << ' ' << g.hasOwnColor << ' ' << g.outline.Instructions().size();
    if (!b.IsEmpty())
      out << ' ' << b.Left() << ' ' << b.Bottom() << ' ' << b.Right() << ' ' << b.Top();
    out << '\n';
  };
  for (prim::count s = 0; s < flow.systems.size(); ++s)
  {
    const modern::System& system = flow.systems[s];
    out << "system " << s << '\n';
    for (prim::count i = 0; i < system.instants.size(); ++i)
      for (const prim::CountedPointer<modern::Stamp>& slot : system.instants[i].stamps)
        if (const modern::Stamp* stamp = slot.get())
        {
          const prim::planar::Affine& p = stamp->placement;
          out << "stamp " << stamp->node << ' ' << p.e << ' ' << p.f << '\n';
          for (const modern::StampGraphic* g : stamp->graphics)
            graphic(*g);
          out << " overlays\n";
          for (const modern::StampGraphic* g : stamp->overlays)
            graphic(*g);
        }
  }
  return out.str();
}

// A layout that keeps the stamps (the document's flow laid out again, as
// when a page is resized) shows what a layout that engraves every stamp
// anew shows, before and after a note is moved through the keys and after
// the move is undone: the stamps' kept bounds, the overlays drawn again
// into the graphics of the layout before (beams, stems, ties) and the
// systems let go of one by one must leave nothing of an earlier layout.
TEST_F(ScoreEditingTest, ALayoutKeepingTheStampsShowsWhatAFreshLayoutShowsAcrossAnEditAndItsUndo)
{
  NotationFlow& flow = select("4/4 | C4:1/8 E4:1/8 | D4:1/8 F4:1/8 | E4:1/8 G4:1/8 | F4:1/8 A4:1/8 | "
                              "G4:1/2~ B4:1/2~ | bar | G4:1/2 B4:1/2 | A4:1/4 C5:1/4 | G4:1/8 B4:1/8 | "
                              "F4:1/8 A4:1/8",
                              1, 1);
  auto kept = [&] {
    document->getFlow()->layout();
    return laidOut(flow);
  };
  auto fresh = [&] {
    flow.restamp = true;
    document->getFlow()->layout();
    return laidOut(flow);
  };
  const std::string before = fresh();
  ASSERT_NE(before.find(" overlays\n  "), std::string::npos) << "beams and ties are drawn";
  EXPECT_EQ(kept(), before);
  EXPECT_EQ(kept(), before) << "twice";

  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(flow.respond(key(Up)));
  const std::string moved = kept();
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved, fresh()) << "after the move";
  EXPECT_EQ(kept(), moved);

  document->undo();
  EXPECT_EQ(kept(), before) << "after the undo";
  EXPECT_EQ(fresh(), before);
  document->redo();
  EXPECT_EQ(kept(), moved) << "after the redo";

  // A layout that finds every stamp as the last one left it reaches only
  // the clefs and the top row's flags; a stamp cleared since, by another
  // piece over the same islands or a restamp of one island, must still be
  // engraved again, and one whose place was written must be placed again.
  graph::Island* island = nullptr;
  ASSERT_TRUE(graph::Node::findLinkedIsland(snvtest::chordAt(flow, 1, 1), island, graph::TokenLink, graph::Backward));
  modern::Stamp* stamp = modern::stampOf(island);
  ASSERT_NE(stamp, nullptr);
  stamp->clear(island);
  EXPECT_EQ(kept(), moved) << "after a stamp was cleared";
  EXPECT_EQ(kept(), moved);
  auto other = makeFlow(phrase);
  other->prepareTypesetting(true);
  EXPECT_EQ(kept(), moved) << "after another flow's layout";
}
} // namespace
