#pragma once
// The undoable note and voice actions of a notation flow: lock flags, rest
// flags and dragged positions. The collecting actions gather their notes and
// each note's earlier flag on their first perform; redo and undo work on
// that list only, so undo gives every note its own earlier state back even
// when the voice or sonority changed in between. The classes stay in the
// global namespace: the document logs actions by their type names.
#include "tonal/Note.h"
#include "primitives/Types.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

class NotationFlow;

namespace graph
{
class ChordToken;
class Node;
class NoteNode;
} // namespace graph

class UndoToggleLockNote : public juce::UndoableAction
{
public:
  UndoToggleLockNote(NotationFlow* flow, graph::NoteNode* note, bool lock);
  bool perform() override;
  bool undo() override;

  NotationFlow* flow;     // not owned
  graph::NoteNode* note;  // not owned
  bool lock;

private:
  // The note's flag before the first perform. The side panel's lock switch
  // can lag the note by one refresh and set the flag the note already has;
  // undoing by the opposite of the performed value then unlocked a note
  // that had been locked all along.
  bool recorded = false;
  bool previous = false;
};

class UndoToggleLockVoice : public juce::UndoableAction
{
public:
  UndoToggleLockVoice(NotationFlow* flow, graph::NoteNode* note, bool lock);
  bool perform() override;
  bool undo() override;

  NotationFlow* flow;
  graph::NoteNode* note;
  bool lock;
  juce::Array<graph::NoteNode*> notes;
  juce::Array<bool> previousLocks;

private:
  bool collected = false;
};

class UndoToggleNoteToRest : public juce::UndoableAction
{
public:
  UndoToggleNoteToRest(NotationFlow* flow, graph::NoteNode* note);
  bool perform() override;
  bool undo() override;

  NotationFlow* flow;
  graph::NoteNode* note;

private:
  // Whether the note was a rest before the first perform: undo and redo set
  // that flag and its opposite rather than toggling whatever the note holds
  // by then.
  bool wasRest = false;
  // The toggle places the rests of the note's island again. The offsets of
  // the island's notes before the first perform and after it: undo and redo
  // give each back, so a rest placed by hand returns to its place.
  void placeRests(const juce::Array<prim::int32>& offsets);

  bool recorded = false;
  juce::Array<graph::NoteNode*> placed;
  juce::Array<prim::int32> offsetsBefore, offsetsAfter;
};

// The base of the three actions that turn a collected set of notes into
// rests or back.
class UndoRestCollection : public juce::UndoableAction
{
public:
  UndoRestCollection(NotationFlow* flow, graph::NoteNode* note, bool makeRest);
  bool perform() override;
  bool undo() override;

  NotationFlow* flow;
  graph::NoteNode* note; // may be null for the whole score
  bool makeRest;
  juce::Array<graph::NoteNode*> notes;
  juce::Array<bool> previousRests;

protected:
  // Fills the lists on the first perform.
  virtual void collect() = 0;
  // How every perform and undo ends.
  virtual void finish();
  // Stores each note's rest flag, sets it by makeRest and places the rests
  // of the chord's island again. A chord handled once is not handled again.
  void handleChord(graph::ChordToken* chord);

private:
  // The rest offsets of every note of the islands whose rests were placed
  // again, before the first perform and after it: undo and redo give each
  // back, so a rest of another voice that made room returns to its place.
  void placeRests(const juce::Array<prim::int32>& offsets);

  bool collected = false;
  juce::Array<graph::ChordToken*> handled;
  juce::Array<graph::NoteNode*> placed;
  juce::Array<prim::int32> offsetsBefore, offsetsAfter;
};

class UndoToggleSonorityToRest : public UndoRestCollection
{
public:
  UndoToggleSonorityToRest(NotationFlow* flow, graph::NoteNode* note, graph::ChordToken* chord, bool makeRest);

  graph::ChordToken* chord; // null: every chord of the note's instant

protected:
  void collect() override;
};

class UndoToggleVoiceToRest : public UndoRestCollection
{
public:
  UndoToggleVoiceToRest(NotationFlow* flow, graph::NoteNode* note, bool makeRest);

protected:
  void collect() override;
};

class UndoToggleAllToRest : public UndoRestCollection
{
public:
  UndoToggleAllToRest(NotationFlow* flow, graph::NoteNode* note, bool makeRest);

protected:
  void collect() override;
  void finish() override;
};

class UndoDragRepositionRest : public juce::UndoableAction
{
public:
  UndoDragRepositionRest(NotationFlow* flow, graph::NoteNode* note, prim::int32 newOffset);
  bool perform() override;
  bool undo() override;
  // A drag or key move continuing the same gesture: the new offset, performed
  // again, so that the whole gesture stays one undo step.
  void retarget(prim::int32 offset);

  NotationFlow* flow;
  graph::NoteNode* note;
  // Whole 32-bit offsets: an offset read from a document may lie outside 16
  // bits, and undo must give it back unchanged.
  prim::int32 oldOffset;
  prim::int32 newOffset;
};

class UndoDragRestOrNote : public juce::UndoableAction
{
public:
  // The old value, position and accidental are read from the note.
  UndoDragRestOrNote(NotationFlow* flow, graph::NoteNode* note, menc::Note newValue, prim::int16 newPosition,
                     prim::int16 newAccidental, bool reanalyze);
  bool perform() override;
  bool undo() override;
  // The same for a note: the new value, position and accidental.
  void retarget(menc::Note value, prim::int16 position, prim::int16 accidental);

  NotationFlow* flow;
  graph::NoteNode* note;
  menc::Note oldValue;
  menc::Note newValue;
  prim::int16 oldPosition;
  prim::int16 newPosition;
  prim::int16 oldAccidental;
  prim::int16 newAccidental;
  bool reanalyze;

private:
  void apply(menc::Note value, prim::int16 position, prim::int16 accidental);
};

// A chord turned into one rest: every note of the chord but the first leaves
// the score, the first becomes a rest. The removed notes stay alive in the
// action with what they own (ties, markings), so that undo puts them back
// with their links in their old places and so that other actions that still
// point at them write into live notes; they are freed with the action while
// they are out of the score.
class UndoChordToRest : public juce::UndoableAction
{
public:
  UndoChordToRest(NotationFlow* flow, graph::NoteNode* note);
  ~UndoChordToRest() override;
  bool perform() override;
  bool undo() override;

  NotationFlow* flow;     // not owned
  graph::NoteNode* note;  // the selected note; not owned
  graph::NoteNode* first = nullptr;
  juce::Array<graph::NoteNode*> removed;

private:
  // One link between a removed node and a node that stays.
  struct Cut
  {
    int kind;
    graph::Node* source;
    graph::Node* target;
  };
  bool collected = false;
  bool out = false;
  bool firstWasRest = false;
  // The removed notes and every node they own.
  juce::Array<graph::Node*> detached;
  std::vector<Cut> cuts;
  // The link order of each node a cut touched, as it was before the cut.
  std::vector<std::pair<graph::Node*, std::vector<Cut>>> orders;

  void collect();
  void detach();
  void attach();
};
