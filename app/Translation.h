#pragma once
// The interface languages: 1 English (the built-in translation), 2
// traditional Chinese, 3 simplified Chinese and 4 Korean (no translation
// exists: every key shows as itself); any other code installs English.
#include <juce_core/juce_core.h>

#include <memory>

// Remembers the code and, unless it is 2, 3 or 4, installs the built-in
// English translation as the current one.
void installInterfaceLanguage(int code);
// The code last installed; 0 before.
int getInterfaceLanguage();
juce::String getLanguageName(int code);
juce::String translateKeyText(const juce::String& key);
// The built-in English translation text.
juce::String getBuiltInTranslation();

// A translation table of the text, keys compared without regard to case.
// Entry lines whose key or text is empty or not closed, or that are longer
// than any entry of a real text, are left out.
std::unique_ptr<juce::LocalisedStrings> makeTranslation(const juce::String& text);

// Compares the keys of a translation text, each category in the order of
// its first lines, with a list of "CATEGORY KEY" lines. True when they
// agree, with the summary ("721 keys: 399 Label, ..."); false with the first
// difference ("Tip 12: expected TipA, found TipB").
bool checkTranslationKeys(const juce::String& text, const juce::String& keyList, juce::String& message);
// The keys of the entry lines in order, each once (its first line).
juce::StringArray getTranslationKeys(const juce::String& text);
