#pragma once
// Arguments on snvtool's command line.
#include "primitives/String.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace snvtool
{
// The file a path argument names, relative to the working directory. The
// argument's bytes become text as every text from outside does (see
// prim::TextFromUTF8).
juce::File fileArgument(const std::string& path);

// A stream over the file a path argument names, or null after an
// "Error: cannot open PATH" line when it cannot be opened or is a folder.
std::unique_ptr<juce::FileInputStream> openFileArgument(const std::string& path);

// The key code of a key argument ("C", "c", "Eb", "f#", "D-dorian"); 0
// after an "Error: 'K' names no key" line on standard error.
int keyArgument(const std::string& text);

// A theory-line text of a kind (roman, chord, chordtype, interval, pitch,
// pitchclass, degree) read into the entry by that kind's parser, with the
// parser options and the key in effect: 1 valid, 0 rejected (the message
// says why), -1 an unknown kind.
int parseEntryArgument(const std::string& kind, const prim::String& text, int options, int keyCode,
                       menc::TheoryLineEntry& entry, prim::String& message);

// The value of an argument of one to six decimal digits; false (number
// unchanged) for any other text.
bool numberArgument(const std::string& text, int& number);

// The value of a whole argument read as a finite decimal number; false for
// any other text (the value is then unspecified).
bool realArgument(const juce::String& word, double& value);
} // namespace snvtool
