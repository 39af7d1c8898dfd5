#pragma once
// snvtool doc run's note and voice commands on a score of the flow: the note
// and voice listings, the undoable actions, the direct rest conversions and
// rest spacing, and the random key of an assignment. Notes are named P.V:
// the analysis position P (0 the first) and the voice number V.
#include "primitives/Types.h"

#include <juce_core/juce_core.h>

class NotationFlow;

namespace graph
{
class MusicNode;
class NoteNode;
} // namespace graph

// "notes" and "voices" (words[0]) on the score; false when malformed.
bool runNoteListing(NotationFlow& score, const juce::StringArray& words);
// "flow K WHAT ..." for the commands of this file; false for any other.
bool runNoteActionCommand(NotationFlow& score, const juce::StringArray& words);
// The note named "P.V", or null.
graph::NoteNode* findNamedNote(NotationFlow& score, const juce::String& name);
// "P.V" of a note (or of a chord's first note), "none" for no note.
juce::String noteName(NotationFlow& score, graph::MusicNode* node);
