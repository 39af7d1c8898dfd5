#pragma once
// Arguments on snvtool's command line.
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

// The value of an argument of one to six decimal digits; false (number
// unchanged) for any other text.
bool numberArgument(const std::string& text, int& number);
} // namespace snvtool
