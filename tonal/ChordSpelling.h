#pragma once
// The notes of a chord above a given bass, from its kind and inversion.
#include "tonal/ChordType.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace menc
{
/// Spells the chord into a list the caller passes empty: the bass first, then
/// the other chord notes upwards, each the bass transposed by the interval
/// the kind and inversion give. A kind or
/// inversion without a spelling, or a bass that is a rest or not valid,
/// leaves the list as it was. A member that cannot be spelt with at most a
/// double accidental is appended as an invalid note.
void spellChord(ChordType chord, juce::Array<Note>& notes, Note bass);

/// The same spelling into a fixed array: returns the number of notes written
/// (0 where the list form would add nothing).
int spellChord(ChordType chord, Note (&notes)[4], Note bass);
} // namespace menc
