// The undoable note and voice actions, the creators that perform them
// through the document and the steps they share with score editing.
#include "assessment/NoteActions.h"

#include "assessment/NotationFlow.h"
#include "assessment/RestSpacing.h"
#include "assessment/ScoreWalks.h"
#include "document/Document.h"
#include "engraving/Stamp.h"
#include "graph/MusicNode.h"

#include <algorithm>
#include <vector>

namespace
{
// How most actions end: the note selected, the score laid out again with
// its widths kept, the note highlighted at the next paint.
bool finish(NotationFlow* flow, graph::NoteNode* note)
{
  flow->setSelectedNode(note);
  flow->reflow(true);
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
  return true;
}

void setRest(graph::NoteNode* note, bool rest)
{
  if (rest)
    note->raw.setFlag();
  else
    note->raw.clearFlag();
}

void perform(NotationFlow& flow, juce::UndoableAction* action)
{
  Document& document = flow.getDocument();
  document.beginNewTransaction();
  document.perform(action);
}
} // namespace

// -- Lock of one note.

UndoToggleLockNote::UndoToggleLockNote(NotationFlow* flow, graph::NoteNode* note, bool lock)
    : flow(flow), note(note), lock(lock)
{
}

bool UndoToggleLockNote::perform()
{
  if (flow == nullptr || note == nullptr)
    return false;
  NotationFlow::setNoteLocked(note, lock);
  flow->setSelectedNode(note);
  flow->reflow(true);
  return true;
}

// Nothing was stored: undo sets the opposite of the performed value.
bool UndoToggleLockNote::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  NotationFlow::setNoteLocked(note, !lock);
  flow->setSelectedNode(note);
  flow->reflow(true);
  return true;
}

// -- Lock of a voice.

UndoToggleLockVoice::UndoToggleLockVoice(NotationFlow* flow, graph::NoteNode* note, bool lock)
    : flow(flow), note(note), lock(lock)
{
}

bool UndoToggleLockVoice::perform()
{
  if (flow == nullptr || note == nullptr)
    return false;
  if (!collected)
  {
    collected = true;
    NotationFlow::collectVoiceNotes(note->getChordToken(), notes);
    for (graph::NoteNode* each : notes)
      previousLocks.add(each->locked);
  }
  for (graph::NoteNode* each : notes)
    NotationFlow::setNoteLocked(each, lock);
  flow->reflow(true);
  flow->setSelectedNode(note);
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
  return true;
}

bool UndoToggleLockVoice::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  for (int i = 0; i < notes.size(); ++i)
    NotationFlow::setNoteLocked(notes[i], i < previousLocks.size() && previousLocks[i]);
  flow->reflow(true);
  flow->setSelectedNode(note);
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
  return true;
}

// -- One note to a rest and back.

UndoToggleNoteToRest::UndoToggleNoteToRest(NotationFlow* flow, graph::NoteNode* note) : flow(flow), note(note) {}

bool UndoToggleNoteToRest::perform()
{
  if (flow == nullptr || note == nullptr)
    return false;
  flow->toggleRest(note, true);
  return finish(flow, note);
}

bool UndoToggleNoteToRest::undo()
{
  return perform();
}

// -- Collected notes to rests and back.

UndoRestCollection::UndoRestCollection(NotationFlow* flow, graph::NoteNode* note, bool makeRest)
    : flow(flow), note(note), makeRest(makeRest)
{
}

void UndoRestCollection::handleChord(graph::ChordToken* chord)
{
  if (chord == nullptr || handled.contains(chord))
    return;
  handled.add(chord);
  for (graph::NoteNode* each : ScoreWalk::notesOf(chord))
  {
    notes.add(each);
    previousRests.add(each->raw.isRest());
    setRest(each, makeRest);
  }
  spaceRestsAmongNotes(*flow, chord);
}

bool UndoRestCollection::perform()
{
  if (flow == nullptr)
    return false;
  if (!collected)
  {
    collected = true;
    collect();
    handled.clear();
  }
  else
    for (graph::NoteNode* each : notes)
      setRest(each, makeRest);
  finish();
  return true;
}

bool UndoRestCollection::undo()
{
  if (flow == nullptr)
    return false;
  for (int i = 0; i < notes.size(); ++i)
    setRest(notes[i], i < previousRests.size() && previousRests[i]);
  finish();
  return true;
}

void UndoRestCollection::finish()
{
  ::finish(flow, note);
}

UndoToggleSonorityToRest::UndoToggleSonorityToRest(NotationFlow* flow, graph::NoteNode* note,
                                                   graph::ChordToken* chord, bool makeRest)
    : UndoRestCollection(flow, note, makeRest), chord(chord)
{
}

void UndoToggleSonorityToRest::collect()
{
  if (chord != nullptr)
  {
    handleChord(chord);
    return;
  }
  for (graph::Island* island : ScoreWalk::instantOf(ScoreWalk::islandOf(note)))
    for (graph::ChordToken* each : ScoreWalk::chordsOf(island))
      handleChord(each);
}

UndoToggleVoiceToRest::UndoToggleVoiceToRest(NotationFlow* flow, graph::NoteNode* note, bool makeRest)
    : UndoRestCollection(flow, note, makeRest)
{
}

void UndoToggleVoiceToRest::collect()
{
  for (graph::ChordToken* each : ScoreWalk::voiceOf(note != nullptr ? note->getChordToken() : nullptr))
    handleChord(each);
}

UndoToggleAllToRest::UndoToggleAllToRest(NotationFlow* flow, graph::NoteNode* note, bool makeRest)
    : UndoRestCollection(flow, note, makeRest)
{
}

void UndoToggleAllToRest::collect()
{
  graph::Island* first = ScoreWalk::firstIslandWithChord(flow->graph != nullptr ? flow->graph->getTop() : nullptr);
  for (graph::Island* island : ScoreWalk::instantOf(first))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(island))
      for (graph::ChordToken* each : ScoreWalk::voiceOf(chord))
        handleChord(each);
}

// Without a note (the whole score set from a button) nothing is selected
// and the action leaves the document's refresh to its caller.
void UndoToggleAllToRest::finish()
{
  flow->reflow(true);
  if (note == nullptr)
    return;
  flow->setSelectedNode(note);
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
}

// -- Dragging.

UndoDragRepositionRest::UndoDragRepositionRest(NotationFlow* flow, graph::NoteNode* note, prim::int32 newOffset)
    : flow(flow), note(note), oldOffset(note != nullptr ? note->restPosition : 0), newOffset(newOffset)
{
}

bool UndoDragRepositionRest::perform()
{
  if (flow == nullptr || note == nullptr)
    return false;
  note->restPosition = newOffset;
  return finish(flow, note);
}

bool UndoDragRepositionRest::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  note->restPosition = oldOffset;
  return finish(flow, note);
}

void UndoDragRepositionRest::retarget(prim::int32 offset)
{
  newOffset = offset;
  perform();
}

UndoDragRestOrNote::UndoDragRestOrNote(NotationFlow* flow, graph::NoteNode* note, menc::Note newValue,
                                       prim::int16 newPosition, prim::int16 newAccidental, bool reanalyze)
    : flow(flow), note(note), oldValue(note != nullptr ? note->raw : menc::Note::invalid()), newValue(newValue),
      oldPosition(0), newPosition(newPosition), oldAccidental(menc::Natural), newAccidental(newAccidental),
      reanalyze(reanalyze)
{
  // A rest or an empty value has no position of its own.
  if (oldValue.isValid() && !oldValue.isRest() && !oldValue.isEmpty())
  {
    oldPosition = prim::int16(oldValue.getStaffPosition());
    oldAccidental = prim::int16(oldValue.getStaffAccidental());
  }
}

void UndoDragRestOrNote::apply(menc::Note value, prim::int16 position, prim::int16 accidental)
{
  note->raw = value;
  // A rest keeps its word as it was: writing a position into it would make
  // undo give back a different value.
  if (value.isValid() && !value.isRest() && !value.isEmpty())
  {
    note->raw.setStaffPosition(position);
    note->raw.setStaffAccidental(accidental);
  }
  flow->setSelectedNode(note);
  if (reanalyze)
    flow->analyzeAndReflow();
  else
    flow->reflow(true);
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
}

bool UndoDragRestOrNote::perform()
{
  if (flow == nullptr || note == nullptr)
    return false;
  apply(newValue, newPosition, newAccidental);
  return true;
}

void UndoDragRestOrNote::retarget(menc::Note value, prim::int16 position, prim::int16 accidental)
{
  newValue = value;
  newPosition = position;
  newAccidental = accidental;
  perform();
}

bool UndoDragRestOrNote::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  apply(oldValue, oldPosition, oldAccidental);
  return true;
}

// -- Creators.

void NotationFlow::toggleLockNote(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleLockNote(this, note, !note->locked));
}

void NotationFlow::setNoteLock(graph::NoteNode* note, bool lock)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleLockNote(this, note, lock));
}

void NotationFlow::toggleLockVoice(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleLockVoice(this, note, !note->locked));
}

void NotationFlow::setVoiceLock(graph::NoteNode* note, bool lock)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleLockVoice(this, note, lock));
}

void NotationFlow::toggleNoteToRest(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleNoteToRest(this, note));
}

void NotationFlow::toggleSonorityToRest(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleSonorityToRest(this, note, nullptr, !note->raw.isRest()));
}

void NotationFlow::toggleChordToRest(graph::NoteNode* note, graph::ChordToken* chord)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleSonorityToRest(this, note, chord, !note->raw.isRest()));
}

void NotationFlow::toggleVoiceToRest(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleVoiceToRest(this, note, !note->raw.isRest()));
}

void NotationFlow::toggleAllToRest(graph::NoteNode* note)
{
  if (note != nullptr)
    ::perform(*this, new UndoToggleAllToRest(this, note, !note->raw.isRest()));
}

void NotationFlow::setAllToRest(bool makeRest)
{
  ::perform(*this, new UndoToggleAllToRest(this, nullptr, makeRest));
}

// -- Shared steps.

void NotationFlow::setNoteLocked(graph::NoteNode* note, bool lock)
{
  if (note != nullptr)
    note->locked = lock;
}

void NotationFlow::toggleRest(graph::NoteNode* note, bool respace)
{
  if (note == nullptr)
    return;
  setRest(note, !note->raw.isRest());
  if (respace)
    spaceRestsAmongNotes(*this, note->getChordToken());
}

void NotationFlow::collectVoiceNotes(graph::ChordToken* chord, juce::Array<graph::NoteNode*>& notes)
{
  for (graph::ChordToken* each : ScoreWalk::voiceOf(chord))
    notes.addArray(ScoreWalk::notesOf(each));
}

void NotationFlow::markClickThrough(modern::ClickThroughManager& manager, graph::MusicNode* node)
{
  if (node == nullptr)
    return;
  graph::Island* island = dynamic_cast<graph::Island*>(node);
  if (auto* note = dynamic_cast<graph::NoteNode*>(node))
    island = ScoreWalk::islandOf(note);
  else if (auto* chord = dynamic_cast<graph::ChordToken*>(node))
    island = ScoreWalk::islandOf(chord);
  auto* stamp = island != nullptr ? dynamic_cast<modern::Stamp*>(island->getTypesettingInfo()) : nullptr;
  if (stamp == nullptr)
    return;
  for (modern::StampGraphic* graphic : stamp->graphics)
    if (graphic != nullptr && graphic->node == node)
    {
      graphic->selectionKey = ++manager.counter;
      return;
    }
}

juce::Array<graph::NoteNode*> NotationFlow::collectSonorityNotes(graph::Node* island, bool skipLocked)
{
  struct Entry
  {
    graph::NoteNode* note;
    prim::int64 staff, position, voice;
  };
  std::vector<Entry> entries;
  for (graph::Island* each : ScoreWalk::instantOf(island))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(each))
      for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
        if (!(skipLocked && note->locked))
          entries.push_back({note, chord->staffIndexID,
                             note->raw.isRest() ? prim::int64(note->restPosition) : note->raw.getStaffPosition(),
                             chord->cachedVoiceID});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.staff != b.staff)
      return a.staff > b.staff;
    if (a.position != b.position)
      return a.position < b.position;
    return a.voice > b.voice;
  });
  juce::Array<graph::NoteNode*> notes;
  for (const Entry& entry : entries)
    notes.add(entry.note);
  return notes;
}
