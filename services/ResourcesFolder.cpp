/*
 * Looks on the disk at each call, starting from the running executable's folder, so the working
 * folder does not matter.
 */
#include "services/ResourcesFolder.h"

juce::File findResourcesFolder()
{
  const juce::File folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
  const juce::File beside = folder.getChildFile("Resources");
  if (beside.isDirectory())
    return beside;
  const juce::File above = folder.getParentDirectory().getChildFile("Resources");
  return above.isDirectory() ? above : beside;
}
