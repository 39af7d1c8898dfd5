/*
 * Looks a key up in JUCE's current mappings; a key without an entry comes back unchanged.
 */
#include "services/Translation.h"

juce::String translateKey(const juce::String& key)
{
  return juce::LocalisedStrings::translateWithCurrentMappings(key);
}
