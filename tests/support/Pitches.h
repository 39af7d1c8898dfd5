#pragma once
// Pitches written as text for tests: a letter, an accidental ("bb", "b", "#",
// "##", or none for natural) and an octave, e.g. "F#3", "Bbb4", "C5"; "R" is
// a rest. Lists separate pitches by blanks.
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace snvtest
{
// The pitch of one token; false for a token that is not a pitch or rest.
bool parsePitch(const juce::String& token, menc::Note& pitch);
// The pitch of one token; the invalid note for a token that is not one.
menc::Note pitch(const char* text);
// Every token of a blank-separated list.
juce::Array<menc::Note> pitches(const char* text);
// The letters-style text of each note ("F#3", "R"), joined by blanks.
juce::String pitchesText(const juce::Array<menc::Note>& notes);
} // namespace snvtest
