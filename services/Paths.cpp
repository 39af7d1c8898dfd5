/*
 * Handles paths mostly as text: questions to the framework go through fileOf, which makes the path
 * absolute and expands a leading "~", while the name and extension are cut from the text after the
 * last "/".
 */
#include "services/Paths.h"

#include "services/ResourcesFolder.h"

namespace
{
// The framework's file of an absolute path; "~" is the home folder.
juce::File fileOf(const juce::String& path)
{
  const juce::String absolute = makeAbsolutePath(path);
  if (absolute.startsWith("~"))
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + absolute.substring(1);
  return juce::File(absolute);
}

juce::String lastPart(const juce::String& path)
{
  // Cutting the folders off first keeps the dot of "v1.2/notes" from starting an extension.
  return makeAbsolutePath(path).fromLastOccurrenceOf("/", false, false);
}
} // namespace

juce::String makeAbsolutePath(const juce::String& path)
{
  if (path.startsWith("/") || path.startsWith("~"))
    return path;
  return juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + path;
}

bool fileExists(const juce::String& path)
{
  return fileOf(path).existsAsFile();
}

bool hasFileExtension(const juce::String& path, const juce::String& extension)
{
  return fileOf(path).hasFileExtension(extension);
}

juce::String getFileNameWithoutExtension(const juce::String& path)
{
  const juce::String last = lastPart(path);
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
  return last.containsChar('.') ? last.upToLastOccurrenceOf(".", false, false) : last;
}

juce::String getFileExtension(const juce::String& path)
{
  const juce::String last = lastPart(path);
  // Without the dot test the framework would return the whole name, making "notes" its own
  // extension.
  return last.containsChar('.') ? last.fromLastOccurrenceOf(".", true, false) : juce::String();
}

juce::String getBundleResourcePath(const juce::String& name)
{
  return findResourcesFolder().getFullPathName() + "/" + name;
}

juce::String getDesktopPath(const juce::String& name)
{
  return juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName() + "/" + name;
}
