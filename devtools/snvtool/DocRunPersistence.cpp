#include "devtools/snvtool/DocRunPersistence.h"

#include "app/core/Globals.h"
#include "primitives/String.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

juce::String restOf(const juce::StringArray& words, int from)
{
  juce::StringArray rest;
  for (int i = from; i < words.size(); ++i)
    rest.add(words[i]);
  return rest.joinIntoString(" ");
}

void printSettings(const Globals& globals)
{
  say("language " + juce::String(globals.language));
  say("distribution " + Globals::formatGradeDistribution(globals.defaultGradeDistribution));
  say("recent " + juce::String(globals.recentFiles.getNumFiles()));
  say("documents " + globals.documentsDirectory.getFullPathName());
  for (int i = 0; i < globals.colourNames.size(); ++i)
    say("colour " + globals.colourNames[i] + " " + globals.colours[Globals::slotOfColourName(i)].toString());
  say(juce::String("cad64 ") + (globals.cad64IsV64 ? "1" : "0"));
}
} // namespace

bool snvtool::runPersistenceCommand(Globals& globals, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  if (command == "settings-open")
    globals.openSettings();
  else if (command == "settings")
    printSettings(globals);
  else if (command == "settings-set" && words.size() >= 2)
  {
    if (globals.settings == nullptr)
      say("Error: the settings are not open");
    else
      globals.settings->setValue(words[1], restOf(words, 2));
  }
  else if (command == "settings-save")
    globals.saveSettings();
  else
    return false;
  return true;
}
