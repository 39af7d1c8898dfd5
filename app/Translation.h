#pragma once
// The interface languages: 1 English (the built-in translation), 2
// traditional Chinese, 3 simplified Chinese and 4 Korean (no translation
// exists: every key shows as itself); any other code installs English.
#include <juce_core/juce_core.h>

// Remembers the code and, unless it is 2, 3 or 4, installs the built-in
// English translation as the current one.
void installInterfaceLanguage(int code);
// The code last installed; 0 before.
int getInterfaceLanguage();
juce::String getLanguageName(int code);
juce::String translateKeyText(const juce::String& key);
// The built-in English translation text.
juce::String getBuiltInTranslation();
