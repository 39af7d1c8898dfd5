#pragma once
// The display text of a label key in the interface language. The shell
// installs the translations; until then every key reads as itself.
#include <juce_core/juce_core.h>

juce::String translateKey(const juce::String& key);
