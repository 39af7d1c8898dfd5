// The undoable note and voice actions: what perform, undo and redo change,
// how each ends (selection, dirty mark, click-through), the lists the
// collecting actions keep, and the note-collecting helpers.
#include "tests/assessment/NotationFlowFixture.h"
#include "tests/assessment/ScoreNotes.h"

#include "assessment/NoteActions.h"
#include "engraving/Stamp.h"

#include <tuple>
#include <typeinfo>
#include <vector>

namespace
{
using snvtest::chordAt;
using snvtest::noteAt;
using snvtest::voiceRests;

// Bass, tenor, alto, soprano: voices 4, 3, 2, 1.
const char* const phrase = "4/4 key:0 grand | C3 G3 E4 C5 | F3 A3 F4 C5 | G3 B3 D4 G4 | C3 G3 E4 C5";

TEST(NoteActionNames, TheDocumentLogsTheClassNames)
{
  const std::pair<const char*, const char*> names[] = {
      {typeid(UndoToggleLockNote).name(), "18UndoToggleLockNote"},
      {typeid(UndoToggleLockVoice).name(), "19UndoToggleLockVoice"},
      {typeid(UndoToggleNoteToRest).name(), "20UndoToggleNoteToRest"},
      {typeid(UndoToggleSonorityToRest).name(), "24UndoToggleSonorityToRest"},
      {typeid(UndoToggleVoiceToRest).name(), "21UndoToggleVoiceToRest"},
      {typeid(UndoToggleAllToRest).name(), "19UndoToggleAllToRest"},
      {typeid(UndoDragRepositionRest).name(), "22UndoDragRepositionRest"},
      {typeid(UndoDragRestOrNote).name(), "18UndoDragRestOrNote"},
      {typeid(UndoChordToRest).name(), "15UndoChordToRest"}};
  for (const auto& [name, expected] : names)
    EXPECT_STREQ(name, expected);
}

TEST_F(NotationFlowTest, VoiceToRestUndoGivesEachNoteItsOwnEarlierFlag)
{
  NotationFlow& flow = addFlow(phrase);
  // The alto's third note is a rest before the action.
  noteAt(flow, 2, 2)->raw.setFlag();
  noteAt(flow, 1, 2)->locked = true;
  const std::vector<bool> before = voiceRests(flow, 2);

  flow.toggleVoiceToRest(noteAt(flow, 0, 2));
  EXPECT_EQ(voiceRests(flow, 2), std::vector<bool>(4, true));
  EXPECT_EQ(voiceRests(flow, 1), std::vector<bool>(4, false)) << "the soprano is untouched";
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 0, 2));

  // One rest made a note again by hand, then the action undone: every note
  // of the voice as it was before the action, the one changed by hand too.
  flow.noteChordToNotes(noteAt(flow, 3, 2), true);
  document->undo();
  EXPECT_EQ(voiceRests(flow, 2), before);
  EXPECT_TRUE(noteAt(flow, 1, 2)->locked) << "rest actions leave locks alone";

  document->redo();
  EXPECT_EQ(voiceRests(flow, 2), std::vector<bool>(4, true));
}

// The rests of the other voices that made room when a voice became notes go
// back to their places on undo and move again on redo: a student's letter
// is read from a rest's place, so a rest left where undone notes had pushed
// it wrote its letter an octave away.
TEST_F(NotationFlowTest, UndoAndRedoPutTheOtherVoicesRestsBack)
{
  NotationFlow& flow = addFlow(phrase);
  auto offsets = [&flow] {
    std::vector<prim::int32> found;
    for (int instant = 0; instant < 4; ++instant)
      for (int voice = 1; voice <= 4; ++voice)
        found.push_back(noteAt(flow, instant, voice)->restPosition);
    return found;
  };
  flow.setAllToRest(true);
  const std::vector<prim::int32> rests = offsets();
  flow.toggleVoiceToRest(noteAt(flow, 0, 3));
  const std::vector<prim::int32> tenor = offsets();
  ASSERT_NE(tenor, rests) << "the bass's rests made room for the tenor's notes";

  document->undo();
  EXPECT_EQ(offsets(), rests);
  document->redo();
  EXPECT_EQ(offsets(), tenor);
}

// A rest a teacher placed by hand keeps its place across the undo of a
// note of its island turned into a rest: the toggle places the island's
// rests again, and undo left the hand-placed rest where that put it.
TEST_F(NotationFlowTest, UndoOfANoteToRestGivesTheIslandsRestsTheirPlaces)
{
  NotationFlow& flow = addFlow(phrase);
  graph::NoteNode* alto = noteAt(flow, 0, 2);
  graph::NoteNode* soprano = noteAt(flow, 0, 1);
  flow.toggleNoteToRest(alto);
  document->beginNewTransaction();
  document->perform(new UndoDragRepositionRest(&flow, alto, alto->restPosition + 5));
  const std::pair<prim::int32, prim::int32> byHand = {alto->restPosition, soprano->restPosition};

  flow.toggleNoteToRest(soprano);
  const std::pair<prim::int32, prim::int32> toggled = {alto->restPosition, soprano->restPosition};
  ASSERT_NE(toggled.first, byHand.first) << "the toggle placed the alto's rest again";
  for (int round = 0; round < 2; ++round)
  {
    document->undo();
    EXPECT_FALSE(soprano->raw.isRest());
    EXPECT_EQ(std::make_pair(alto->restPosition, soprano->restPosition), byHand) << round;
    document->redo();
    EXPECT_TRUE(soprano->raw.isRest());
    EXPECT_EQ(std::make_pair(alto->restPosition, soprano->restPosition), toggled) << round;
  }
}

TEST_F(NotationFlowTest, CollectingActionsStoreTheirNotesAndEarlierFlags)
{
  NotationFlow& flow = addFlow(phrase);
  noteAt(flow, 1, 3)->raw.setFlag();
  auto* sonority = new UndoToggleSonorityToRest(&flow, noteAt(flow, 1, 1), nullptr, true);
  document->beginNewTransaction();
  document->perform(sonority);
  // The top island's chords first, each note beside its own earlier flag.
  const juce::Array<graph::NoteNode*> expected = {noteAt(flow, 1, 1), noteAt(flow, 1, 2), noteAt(flow, 1, 3),
                                                  noteAt(flow, 1, 4)};
  ASSERT_EQ(sonority->notes.size(), 4);
  ASSERT_EQ(sonority->previousRests.size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(expected.contains(sonority->notes[i]));
    EXPECT_EQ(sonority->previousRests[i], sonority->notes[i] == noteAt(flow, 1, 3)) << i;
    EXPECT_EQ(sonority->notes[i]->getChordToken()->staffIndexID, i < 2 ? 1 : 2) << i;
  }

  // Redo after undo works on the notes collected first, even when the
  // sonority's flags changed in between; the instant next to it stays.
  document->undo();
  EXPECT_TRUE(noteAt(flow, 1, 3)->raw.isRest());
  EXPECT_FALSE(noteAt(flow, 1, 1)->raw.isRest());
  noteAt(flow, 1, 3)->raw.clearFlag();
  document->redo();
  for (graph::NoteNode* note : expected)
    EXPECT_TRUE(note->raw.isRest());
  EXPECT_EQ(sonority->notes.size(), 4);
  EXPECT_FALSE(noteAt(flow, 2, 1)->raw.isRest());

  // With a chord only that chord is handled.
  auto* chord = new UndoToggleSonorityToRest(&flow, noteAt(flow, 2, 4), chordAt(flow, 2, 4), true);
  document->beginNewTransaction();
  document->perform(chord);
  EXPECT_EQ(chord->notes, juce::Array<graph::NoteNode*>({noteAt(flow, 2, 4)}));
  EXPECT_FALSE(noteAt(flow, 2, 3)->raw.isRest());

  // The voice lock keeps every note's own earlier lock.
  noteAt(flow, 2, 1)->locked = true;
  flow.setVoiceLock(noteAt(flow, 0, 1), true);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(noteAt(flow, i, 1)->locked) << i;
  document->undo();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(noteAt(flow, i, 1)->locked, i == 2) << i;
}

TEST_F(NotationFlowTest, NoteLockUndoRestoresTheFlagTheNoteHadBefore)
{
  NotationFlow& flow = addFlow(phrase);
  graph::NoteNode* note = noteAt(flow, 0, 1);
  // The lock switch a refresh behind sets the flag the note already has:
  // undo leaves it as it was, locked or not.
  for (const bool flag : {true, false})
  {
    note->locked = flag;
    flow.setNoteLock(note, flag);
    EXPECT_EQ(note->locked, flag);
    document->undo();
    EXPECT_EQ(note->locked, flag) << "undo of a step that changed nothing";
    document->redo();
    EXPECT_EQ(note->locked, flag);
  }

  // "l" then the switch within one refresh: two steps, the second a no-op;
  // undoing both returns to the unlocked note.
  note->locked = false;
  flow.toggleLockNote(note);
  flow.setNoteLock(note, true);
  document->undo();
  EXPECT_TRUE(note->locked);
  document->undo();
  EXPECT_FALSE(note->locked);
  document->redo();
  EXPECT_TRUE(note->locked);
  note->locked = true;

  // The toggle takes the opposite of the note's flag; the action selects but
  // marks neither the document nor a graphic.
  const prim::int64 counter = flow.counter;
  flow.toggleLockNote(note);
  EXPECT_FALSE(note->locked);
  EXPECT_EQ(flow.selectedNode, note);
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(*document));
  EXPECT_EQ(flow.counter, counter);
}

TEST_F(NotationFlowTest, RestActionsEndWithSelectionMarkAndDirty)
{
  NotationFlow& flow = addFlow(phrase);
  graph::NoteNode* note = noteAt(flow, 1, 2);
  const prim::int64 counter = flow.counter;
  flow.toggleNoteToRest(note);
  EXPECT_TRUE(note->raw.isRest());
  EXPECT_EQ(flow.selectedNode, note);
  EXPECT_TRUE(DocumentTestAccess::needsRefresh(*document));
  EXPECT_EQ(flow.counter, counter + 1) << "the rest's graphic took the next serial";
  document->undo();
  EXPECT_FALSE(note->raw.isRest());

  // The note's own earlier flag comes back, not the opposite of what it
  // holds by then: made a note again by hand, redo and undo still give the
  // rest and the note.
  document->redo();
  flow.noteChordToNotes(note, false);
  document->undo();
  EXPECT_FALSE(note->raw.isRest());
  document->redo();
  EXPECT_TRUE(note->raw.isRest());
  document->undo();

  // The whole score from a button: notes change, nothing is selected and
  // the action leaves the document unmarked.
  flow.setSelectedNode(nullptr);
  flow.setAllToRest(true);
  for (int voice = 1; voice <= 4; ++voice)
    EXPECT_EQ(voiceRests(flow, voice), std::vector<bool>(4, true)) << voice;
  EXPECT_EQ(flow.selectedNode, nullptr);
  EXPECT_FALSE(DocumentTestAccess::needsRefresh(*document));
  document->undo();
  EXPECT_EQ(voiceRests(flow, 3), std::vector<bool>(4, false));

  // From a note: the note's flag decides, and the ending is the full one.
  noteAt(flow, 0, 4)->raw.setFlag();
  flow.toggleAllToRest(noteAt(flow, 0, 4));
  EXPECT_EQ(voiceRests(flow, 1), std::vector<bool>(4, false)) << "a rest turns the score into notes";
  EXPECT_EQ(flow.selectedNode, noteAt(flow, 0, 4));
  EXPECT_TRUE(DocumentTestAccess::needsRefresh(*document));
}

TEST_F(NotationFlowTest, DragsRestoreTheirOldValues)
{
  NotationFlow& flow = addFlow("4/4 key:0 grand | C3 G3 R C5");
  graph::NoteNode* rest = noteAt(flow, 0, 2);
  rest->restPosition = 2;
  document->beginNewTransaction();
  document->perform(new UndoDragRepositionRest(&flow, rest, -3));
  EXPECT_EQ(rest->restPosition, -3);
  document->undo();
  EXPECT_EQ(rest->restPosition, 2);

  // An offset from a document beyond 16 bits comes back whole.
  rest->restPosition = 2147483647;
  document->beginNewTransaction();
  document->perform(new UndoDragRepositionRest(&flow, rest, 0));
  document->undo();
  EXPECT_EQ(rest->restPosition, 2147483647);

  // A rest dragged into a note and back keeps its word; a note moves and back.
  const menc::Note restWord = rest->raw;
  document->beginNewTransaction();
  document->perform(new UndoDragRestOrNote(&flow, rest, NotationFlow::makeNoteValue(3, 3), 3, 3, false));
  EXPECT_FALSE(rest->raw.isRest());
  EXPECT_EQ(rest->raw.getStaffPosition(), 3);
  EXPECT_EQ(rest->raw.getStaffAccidental(), 3);
  document->undo();
  EXPECT_EQ(rest->raw.getWord(), restWord.getWord());

  graph::NoteNode* note = noteAt(flow, 0, 1);
  const menc::Note noteWord = note->raw;
  auto* drag = new UndoDragRestOrNote(&flow, note, NotationFlow::makeNoteValue(-2, 1), -2, 1, true);
  EXPECT_EQ(drag->oldPosition, noteWord.getStaffPosition());
  document->beginNewTransaction();
  document->perform(drag);
  EXPECT_EQ(note->raw.getStaffPosition(), -2);
  document->undo();
  EXPECT_EQ(note->raw.getWord(), noteWord.getWord());
}

TEST_F(NotationFlowTest, SonorityNotesFromLowToHigh)
{
  // Two voices on each staff; the alto rests with its offset above the
  // soprano, a tie of position settled by voice number.
  NotationFlow& flow = addFlow("4/4 key:0 grand | C3 C3 R C5");
  graph::NoteNode* soprano = noteAt(flow, 0, 1);
  graph::NoteNode* alto = noteAt(flow, 0, 2);
  alto->restPosition = soprano->raw.getStaffPosition() + 1;
  graph::Island* island = ScoreWalk::islandOf(alto);
  juce::Array<graph::NoteNode*> notes = NotationFlow::collectSonorityNotes(island, false);
  EXPECT_EQ(notes, juce::Array<graph::NoteNode*>({noteAt(flow, 0, 4), noteAt(flow, 0, 3), soprano, alto}));

  soprano->locked = true;
  notes = NotationFlow::collectSonorityNotes(island, true);
  EXPECT_EQ(notes, juce::Array<graph::NoteNode*>({noteAt(flow, 0, 4), noteAt(flow, 0, 3), alto}));
  for (graph::NoteNode* note : NotationFlow::collectSonorityNotes(island, false))
    note->locked = true;
  EXPECT_TRUE(NotationFlow::collectSonorityNotes(island, true).isEmpty());
  EXPECT_TRUE(NotationFlow::collectSonorityNotes(nullptr, false).isEmpty());
}

TEST_F(NotationFlowTest, VoiceNotesAndClickThroughMark)
{
  NotationFlow& flow = addFlow("4/4 key:0 | C4 D4 | E4 F4 | G4 A4 | B4 C5");
  juce::Array<graph::NoteNode*> notes;
  NotationFlow::collectVoiceNotes(chordAt(flow, 2, 1), notes);
  ASSERT_EQ(notes.size(), 4) << "from the voice's first chord, whatever chord is given";
  EXPECT_EQ(notes.getFirst(), noteAt(flow, 0, 1));
  EXPECT_EQ(notes.getLast(), noteAt(flow, 3, 1));
  notes.clear();
  NotationFlow::collectVoiceNotes(nullptr, notes);
  EXPECT_TRUE(notes.isEmpty());

  graph::NoteNode* note = noteAt(flow, 1, 1);
  const prim::int64 counter = flow.counter;
  NotationFlow::markClickThrough(flow, note);
  ASSERT_EQ(flow.counter, counter + 1);
  auto* stamp = dynamic_cast<modern::Stamp*>(ScoreWalk::islandOf(note)->getTypesettingInfo());
  ASSERT_NE(stamp, nullptr);
  int marked = 0;
  for (modern::StampGraphic* graphic : stamp->graphics)
    if (graphic->selectionKey == flow.counter)
    {
      EXPECT_EQ(graphic->node, note);
      ++marked;
    }
  EXPECT_EQ(marked, 1) << "only the first graphic of the note";

  // A note of a chord that hangs from no island is no node to mark.
  graph::ChordToken loose;
  NotationFlow::markClickThrough(flow, &loose);
  EXPECT_EQ(flow.counter, counter + 1);
}
} // namespace

namespace
{
// Every link of the node as kind, source and target, in list order.
std::vector<std::tuple<int, graph::Node*, graph::Node*>> linksOf(graph::Node* node)
{
  std::vector<std::tuple<int, graph::Node*, graph::Node*>> links;
  for (prim::count k = 0; k < node->links.size(); ++k)
    links.emplace_back(node->links[k]->kind, node->links[k]->source, node->links[k]->target);
  return links;
}
} // namespace

TEST_F(NotationFlowTest, ChordToRestKeepsTheRemovedNotesAndPutsThemBack)
{
  // One staff of chords; the middle note is tied into the next chord.
  NotationFlow& flow = addFlow("4/4 chordal analysis | C4 E4~ G4 | C4 E4 G4 | D4 F4 A4");
  graph::ChordToken* chord = chordAt(flow, 0, 1);
  ASSERT_NE(chord, nullptr);
  const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(chord);
  ASSERT_EQ(notes.size(), 3);
  graph::NoteNode* tiedTo = notes[1]->getTiedToNote();
  ASSERT_NE(tiedTo, nullptr);
  notes[2]->locked = true;
  const auto chordLinks = linksOf(chord);
  const auto tiedLinks = linksOf(tiedTo);
  const auto middleLinks = linksOf(notes[1]);
  // An earlier edit of a note the rest will take away.
  flow.setSelectedNode(notes[2]);
  document->beginNewTransaction();
  document->perform(new UndoDragRestOrNote(&flow, notes[2], notes[2]->raw, prim::int16(notes[2]->raw.getStaffPosition()),
                                           3, false));

  flow.setSelectedNode(notes[1]);
  document->beginNewTransaction();
  document->perform(new UndoChordToRest(&flow, notes[1]));
  EXPECT_EQ(ScoreWalk::notesOf(chord), juce::Array<graph::NoteNode*>({notes[0]}));
  EXPECT_TRUE(notes[0]->raw.isRest());
  EXPECT_EQ(flow.getSelectedNote(), nullptr);
  EXPECT_EQ(tiedTo->getTiedFromNote(), nullptr) << "the tie went with its note";
  EXPECT_EQ(notes[1]->getChordToken(), nullptr);
  EXPECT_TRUE(document->hasUnsavedChanges());

  document->undo();
  EXPECT_EQ(ScoreWalk::notesOf(chord), notes);
  EXPECT_FALSE(notes[0]->raw.isRest());
  EXPECT_EQ(notes[1]->getTiedToNote(), tiedTo);
  EXPECT_TRUE(notes[2]->locked);
  EXPECT_EQ(linksOf(chord), chordLinks) << "the links in their old order";
  EXPECT_EQ(linksOf(tiedTo), tiedLinks);
  EXPECT_EQ(linksOf(notes[1]), middleLinks);
  EXPECT_EQ(flow.getSelectedNote(), notes[1]);

  document->redo();
  EXPECT_EQ(ScoreWalk::notesOf(chord).size(), 1);
  EXPECT_EQ(tiedTo->getTiedFromNote(), nullptr);

  // Back to the state before both actions: the earlier edit undone on its
  // note once the rest gave it back.
  document->undo();
  document->undo();
  EXPECT_EQ(notes[2]->raw.getStaffAccidental(), 2);
  EXPECT_EQ(ScoreWalk::notesOf(chord), notes);

  // Redone, and dropped with the history while its notes are out of the
  // score: the action frees them (the sanitizers see a leak or a double free).
  document->redo();
  document->redo();
  EXPECT_EQ(ScoreWalk::notesOf(chord).size(), 1);
  EXPECT_EQ(notes[2]->raw.getStaffAccidental(), 3) << "the edit redone on the note out of the score";
  DocumentTestAccess::dropHistory(*document);
  EXPECT_EQ(ScoreWalk::notesOf(chord).size(), 1);
}
