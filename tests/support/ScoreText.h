#pragma once
// Small scores written as one line of text, for tests and fixtures:
//
//   "4/4 key:-1 | C3 G3 E4 C5 | D3:1/2 A3 F4 D5^ | - B3 G4~ D5 | ..."
//
// The first segment holds options: a meter ("6/8"; "C" and "C|" for common
// and cut time), a key ("key:2" two sharps, "key:-3m" three flats, minor),
// "grand" (two staves, the upper half of the voices on a treble staff and
// the lower half on a bass staff) and "chordal" (one staff whose instants are
// single chords of all the listed notes; a tie joins the notes at the same
// position of two chords) and "analysis" (an empty row of islands under the
// staves, where an analysis stores its tokens). Without "grand" every voice
// has a staff of its own.
//
// Every further segment is one instant. A segment of notes lists one token
// per voice, bass first: a pitch ("F#3", "Bb4", "R" a rest), optionally
// ":1/2" for its duration in whole notes (default 1/4), "~" to tie it to the
// voice's next note, "^" for a fermata and "@n" to give it voice number n
// instead of its own; "-" lets the voice's current note go on. Voices are
// numbered from the top (the highest voice is 1); each voice's chords are
// linked in order (voice and continuity links). The segments "key:...",
// "meter:6/8", "clef:bass" (every staff) and "bar" make instants of their own.
// Instants start where the previous instant's shortest sounding note ends.
// An empty text is the empty score (no islands).
#include "score/Music.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace snvtest
{
// The score, or null with a message for text that does not describe one.
std::unique_ptr<menc::Music> scoreFromText(const juce::String& text, juce::String& error);
// The score of text known to be good; a failure aborts the test program.
std::unique_ptr<menc::Music> scoreFromText(const juce::String& text);
} // namespace snvtest
