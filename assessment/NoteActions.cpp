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
  // The mark is written into a graphic of the laid-out island, so it has to follow the reflow; set
  // earlier, it could sit on a graphic that the new layout replaces.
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
  // A new transaction comes first so that the action becomes an undo step of its own instead of
  // joining the one before it. The creators below change nothing themselves; the change happens in
  // the action's perform.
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
  // Redo runs through here as well, so the earlier flag is read once, before the line below
  // overwrites it.
  if (!recorded)
  {
    recorded = true;
    previous = note->locked;
  }
  NotationFlow::setNoteLocked(note, lock);
  flow->setSelectedNode(note);
  flow->reflow(true);
  return true;
}

bool UndoToggleLockNote::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  NotationFlow::setNoteLocked(note, previous);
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
  // The flags must be read before the loop below sets them. With a voice locked as true, false,
  // true and lock true, all three become true, and undo still gives back true, false, true.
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
  // Both lists were filled in the same order, so one index pairs a note with its flag; a note
  // without a stored flag would count as unlocked.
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
  if (!recorded)
  {
    recorded = true;
    wasRest = note->raw.isRest();
    // Placing rests can move others in the same island, so the offsets of all its notes are taken,
    // and taken before toggleRest; afterwards the old places would be lost.
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(ScoreWalk::islandOf(note)))
      for (graph::NoteNode* each : ScoreWalk::notesOf(chord))
      {
        placed.add(each);
        offsetsBefore.add(each->restPosition);
      }
    flow->toggleRest(note, true);
    for (graph::NoteNode* each : placed)
      offsetsAfter.add(each->restPosition);
  }
  else
  {
    // Redo sets the recorded result instead of toggling and spacing again, so it does not depend
    // on what the note or its neighbours hold by now.
    setRest(note, !wasRest);
    placeRests(offsetsAfter);
  }
  return finish(flow, note);
}

bool UndoToggleNoteToRest::undo()
{
  if (flow == nullptr || note == nullptr)
    return false;
  setRest(note, wasRest);
  placeRests(offsetsBefore);
  return finish(flow, note);
}

void UndoToggleNoteToRest::placeRests(const juce::Array<prim::int32>& offsets)
{
  // Entry i of either offset list belongs to placed[i]; the second bound stops the loop if the
  // offsets were never recorded.
  for (int i = 0; i < placed.size() && i < offsets.size(); ++i)
    placed[i]->restPosition = offsets[i];
}

// -- Collected notes to rests and back.

UndoRestCollection::UndoRestCollection(NotationFlow* flow, graph::NoteNode* note, bool makeRest)
    : flow(flow), note(note), makeRest(makeRest)
{
}

void UndoRestCollection::handleChord(graph::ChordToken* chord)
{
  // Walks over voices and instants may reach a chord twice. A second visit would record the flag
  // this action has just set: for a sounding note made a rest, the list would hold false and then
  // true, and undo, running in order, would leave it a rest.
  if (chord == nullptr || handled.contains(chord))
    return;
  handled.add(chord);
  // The whole island is recorded before any rest is placed. When its second chord is handled, the
  // notes are already in the list, so offsets moved by the first chord's spacing do not replace
  // the original ones.
  for (graph::ChordToken* neighbour : ScoreWalk::chordsOf(ScoreWalk::islandOf(chord)))
    for (graph::NoteNode* each : ScoreWalk::notesOf(neighbour))
      if (!placed.contains(each))
      {
        placed.add(each);
        offsetsBefore.add(each->restPosition);
      }
  for (graph::NoteNode* each : ScoreWalk::notesOf(chord))
  {
    notes.add(each);
    previousRests.add(each->raw.isRest());
    setRest(each, makeRest);
  }
  // Spacing waits until all notes of the chord carry their new flag, so it does not work on a
  // half-changed chord.
  spaceRestsAmongNotes(*flow, chord);
}

bool UndoRestCollection::perform()
{
  if (flow == nullptr)
    return false;
  // On the first perform, collect does the change itself while it gathers, through handleChord;
  // the other branch repeats the result from the lists.
  if (!collected)
  {
    collected = true;
    collect();
    // The handled list serves only to skip repeats during collect. The final offsets are read
    // after the whole collection, since a later chord in an island can still move a rest placed
    // for an earlier one.
    handled.clear();
    for (graph::NoteNode* each : placed)
      offsetsAfter.add(each->restPosition);
  }
  else
  {
    for (graph::NoteNode* each : notes)
      setRest(each, makeRest);
    placeRests(offsetsAfter);
  }
  finish();
  return true;
}

void UndoRestCollection::placeRests(const juce::Array<prim::int32>& offsets)
{
  for (int i = 0; i < placed.size() && i < offsets.size(); ++i)
    placed[i]->restPosition = offsets[i];
}

bool UndoRestCollection::undo()
{
  if (flow == nullptr)
    return false;
  // Each note gets its own earlier flag, not the opposite of makeRest: a note that was a rest
  // before a change to rests stays one after undo.
  for (int i = 0; i < notes.size(); ++i)
    setRest(notes[i], i < previousRests.size() && previousRests[i]);
  placeRests(offsetsBefore);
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
  // A given chord limits the change to itself; without one, the chords in all islands of the
  // note's instant are changed together.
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
  // The chords of the first instant that has any serve as starting points, and each is followed
  // through its voice. A chord reached from two starting points is dropped by handleChord.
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
  // The old offset stays as the constructor read it. A rest at 2 dragged to 3 and then retargeted
  // to 5 goes back to 2 in one undo. Calling perform directly, not through the document, opens no
  // new transaction.
  newOffset = offset;
  perform();
}

// A null note leaves an invalid old value, which does no harm because perform and undo then return
// false. For a rest the old position and accidental stay 0 and natural, and apply does not write
// them.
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
  // The whole value goes in first, and position and accidental are written over it; in the other
  // order this assignment would wipe them out.
  note->raw = value;
  // A rest keeps its word as it was: writing a position into it would make
  // undo give back a different value.
  if (value.isValid() && !value.isRest() && !value.isEmpty())
  {
    note->raw.setStaffPosition(position);
    note->raw.setStaffAccidental(accidental);
  }
  flow->setSelectedNode(note);
  // The choice is fixed when the action is made, so undo refreshes the score in the same way as
  // perform did.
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
  // Only the new values change here, so undo still returns to the note as it was before the
  // gesture began.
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
  // The opposite of the present flag is worked out now and stored as a fixed target, so a redo
  // sets the same value whatever the note holds then.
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
  // The given note decides for the whole voice. If it is locked and the others are not, the target
  // is unlocked for all of them; the others do not flip to locked.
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
  // The null chord asks the action for the whole instant. The given note sets the direction: if it
  // sounds, everything becomes a rest, and if it is a rest, the rests become notes again.
  if (note != nullptr)
    ::perform(*this, new UndoToggleSonorityToRest(this, note, nullptr, !note->raw.isRest()));
}

void NotationFlow::toggleChordToRest(graph::NoteNode* note, graph::ChordToken* chord)
{
  // A null chord is accepted and widens the change to the whole instant, as in
  // toggleSonorityToRest.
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
  // This changes the note without an undo step; UndoToggleNoteToRest wraps it and records the
  // state around it. Spacing comes after the flag because it depends on which notes are rests.
  setRest(note, !note->raw.isRest());
  if (respace)
    spaceRestsAmongNotes(*this, note->getChordToken());
}

void NotationFlow::collectVoiceNotes(graph::ChordToken* chord, juce::Array<graph::NoteNode*>& notes)
{
  // The notes are appended, so a list passed in with content keeps it.
  for (graph::ChordToken* each : ScoreWalk::voiceOf(chord))
    notes.addArray(ScoreWalk::notesOf(each));
}

void NotationFlow::markClickThrough(modern::ClickThroughManager& manager, graph::MusicNode* node)
{
  if (node == nullptr)
    return;
  // Layout information hangs on the island, so a note or chord is traced up to its island first,
  // while an island stands for itself. Any other kind of node ends with null and is not marked.
  graph::Island* island = dynamic_cast<graph::Island*>(node);
  if (auto* note = dynamic_cast<graph::NoteNode*>(node))
    island = ScoreWalk::islandOf(note);
  else if (auto* chord = dynamic_cast<graph::ChordToken*>(node))
    island = ScoreWalk::islandOf(chord);
  // An island that has no stamp yet has nothing to mark, and the counter then stays as it is.
  auto* stamp = island != nullptr ? dynamic_cast<modern::Stamp*>(island->getTypesettingInfo()) : nullptr;
  if (stamp == nullptr)
    return;
  // The first graphic that stands for this very node takes the mark. The counter is raised before
  // it is stored: at 4, the graphic gets 5, and the manager's counter is 5 too.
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
  // Rests are ordered by their own offset and sounding notes by their staff position, since a rest
  // has no staff position to sort by.
  for (graph::Island* each : ScoreWalk::instantOf(island))
    for (graph::ChordToken* chord : ScoreWalk::chordsOf(each))
      for (graph::NoteNode* note : ScoreWalk::notesOf(chord))
        if (!(skipLocked && note->locked))
          entries.push_back({note, chord->staffIndexID,
                             note->raw.isRest() ? prim::int64(note->restPosition) : note->raw.getStaffPosition(),
                             chord->cachedVoiceID});
  // Higher staff indexes come first, then lower positions, then higher voice IDs. Staff 1 at 3,
  // staff 0 at -2 and staff 1 at -1 come out as staff 1 at -1, staff 1 at 3, staff 0 at -2. Full
  // ties keep the order of the walk, because the sort is stable.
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

// -- A chord to one rest.

UndoChordToRest::UndoChordToRest(NotationFlow* flow, graph::NoteNode* note) : flow(flow), note(note) {}

UndoChordToRest::~UndoChordToRest()
{
  // Out of the score the notes belong to the action; in it, to the graph.
  // Deleting a note deletes what it owns.
  if (out)
    for (graph::NoteNode* each : removed)
      delete each;
}

void UndoChordToRest::collect()
{
  collected = true;
  const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(note->getChordToken());
  // If the walk finds no notes, the given note itself becomes the rest and nothing is removed. In
  // a chord of three, the first note stays and the loop below takes the other two.
  first = notes.isEmpty() ? note : notes.getFirst();
  firstWasRest = first->raw.isRest();
  for (int i = 1; i < notes.size(); ++i)
    removed.add(notes[i]);

  // Each removed note with everything it owns, as its deletion would take.
  for (graph::NoteNode* each : removed)
    detached.addIfNotAlreadyThere(each);
  // The list grows while it is walked and its size is read again on each pass, so things owned by
  // an owned node are found too. Only links going out from the owner to a kind it owns count;
  // others lead to nodes that stay in the score.
  for (int i = 0; i < detached.size(); ++i)
  {
    graph::Node* owner = detached[i];
    for (prim::count k = 0; k < owner->links.size(); ++k)
    {
      const graph::Link* link = owner->links[k];
      if (link != nullptr && link->source == owner && link->target != nullptr && link->target != owner &&
          owner->ownsNodeOfKind(owner->kind, link->target->kind))
        detached.addIfNotAlreadyThere(link->target);
    }
  }

  // The links to the rest of the score, and the link order of every node
  // at either end of one.
  auto snapshot = [this](graph::Node* node) {
    // One order per node is enough, because nothing has been cut yet and a second copy would be
    // the same.
    for (const auto& order : orders)
      if (order.first == node)
        return;
    std::vector<Cut> list;
    for (prim::count k = 0; k < node->links.size(); ++k)
      if (const graph::Link* link = node->links[k])
        list.push_back({link->kind, link->source, link->target});
    orders.emplace_back(node, std::move(list));
  };
  for (graph::Node* inside : detached)
    for (prim::count k = 0; k < inside->links.size(); ++k)
    {
      const graph::Link* link = inside->links[k];
      if (link == nullptr)
        continue;
      // Links between two removed nodes are skipped and stay whole, so the notes leave with their
      // belongings still attached. A link across the border is met from its inner end only and is
      // therefore recorded once.
      graph::Node* other = link->source == inside ? link->target : link->source;
      if (other == nullptr || detached.contains(other))
        continue;
      cuts.push_back({link->kind, link->source, link->target});
      snapshot(inside);
      snapshot(other);
    }
}

void UndoChordToRest::detach()
{
  // Links are found again by kind and ends, not by pointer, because attach makes new Link objects
  // and a redo must still find them.
  for (const Cut& cut : cuts)
    for (prim::count k = cut.source->links.size() - 1; k >= 0; --k)
    {
      graph::Link* link = cut.source->links[k];
      if (link != nullptr && link->kind == cut.kind && link->source == cut.source && link->target == cut.target)
      {
        // Deleting the link changes the list being walked, so the search stops here. Two equal
        // links between the same nodes have two cuts, and each cut removes one.
        delete link;
        break;
      }
    }
  out = true;
}

void UndoChordToRest::attach()
{
  for (const Cut& cut : cuts)
    new graph::Link(cut.kind, cut.source, cut.target);
  // Every node's links in their old order (link order is note order, tie
  // order and what the score file keeps); links made since stay after them.
  for (const auto& [node, order] : orders)
  {
    // Suppose a node had links A, B, C and B was cut, and D was added since. With the new B at the
    // end the list is A, C, D, B; matching against the old order gives A, B, C, and the leftover D
    // follows.
    std::vector<graph::Link*> current;
    for (prim::count k = 0; k < node->links.size(); ++k)
      current.push_back(node->links[k]);
    std::vector<graph::Link*> sorted;
    // A link is taken once, so two equal links fill two places of the old order instead of one
    // link filling both.
    std::vector<bool> used(current.size(), false);
    for (const Cut& wanted : order)
      for (std::size_t i = 0; i < current.size(); ++i)
        if (!used[i] && current[i]->kind == wanted.kind && current[i]->source == wanted.source &&
            current[i]->target == wanted.target)
        {
          used[i] = true;
          sorted.push_back(current[i]);
          break;
        }
    for (std::size_t i = 0; i < current.size(); ++i)
      if (!used[i])
        sorted.push_back(current[i]);
    // Each current link was moved to the sorted list exactly once, so both have the same length
    // and overwriting the slots loses none.
    for (std::size_t i = 0; i < sorted.size(); ++i)
      node->links.set(prim::count(i), sorted[i]);
  }
  out = false;
}

bool UndoChordToRest::perform()
{
  // While the notes are out, a second perform is refused: the links to cut no longer exist.
  if (flow == nullptr || note == nullptr || out)
    return false;
  if (!collected)
    collect();
  // The selected note may be one of those about to leave, so the selection is dropped before the
  // links are cut. Undo selects it again only after attach has put it back.
  flow->setSelectedNode(nullptr);
  detach();
  // The flag is set before the analysis, so that the chord is analysed as a rest and not as its
  // remaining note.
  setRest(first, true);
  flow->analyzeAndReflow();
  flow->getDocument().markDirty();
  return true;
}

bool UndoChordToRest::undo()
{
  // Undo is valid only while the notes are out; otherwise attach would add a second copy of each
  // link.
  if (flow == nullptr || note == nullptr || !out)
    return false;
  attach();
  // The first note may already have been a rest, so its recorded flag is put back instead of
  // simply clearing it.
  setRest(first, firstWasRest);
  flow->setSelectedNode(note);
  flow->analyzeAndReflow();
  NotationFlow::markClickThrough(*flow, note);
  flow->getDocument().markDirty();
  return true;
}
