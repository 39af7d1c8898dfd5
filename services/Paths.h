#pragma once
// Path helpers: a relative path is read inside the process's working folder,
// one that begins with "/" or "~" is kept as it is.
#include <juce_core/juce_core.h>

juce::String makeAbsolutePath(const juce::String& path);
// True when the path names an existing file that is not a folder.
bool fileExists(const juce::String& path);
// The framework's extension test: any letter case, the dot optional,
// several extensions separated by ";".
bool hasFileExtension(const juce::String& path, const juce::String& extension);
juce::String getFileNameWithoutExtension(const juce::String& path);
// The extension with its dot; empty when the last part of the path has none.
juce::String getFileExtension(const juce::String& path);
// The resources folder beside the executable (findResourcesFolder), "/" and
// the name.
juce::String getBundleResourcePath(const juce::String& name);
// The user's desktop folder, "/" and the name.
juce::String getDesktopPath(const juce::String& name);
