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

// A local time from "YYYY-MM-DD" and "HH:MM:SS"; time 0 when malformed.
juce::Time fixedTime(const juce::String& date, const juce::String& time)
{
  juce::StringArray d, t;
  d.addTokens(date, "-", "");
  t.addTokens(time, ":", "");
  if (d.size() != 3 || t.size() != 3)
    return juce::Time(0);
  for (const juce::String& part : {d[0], d[1], d[2], t[0], t[1], t[2]})
    if (part.isEmpty() || !part.containsOnly("0123456789") || part.length() > 4)
      return juce::Time(0);
  const int month = d[1].getIntValue(), day = d[2].getIntValue();
  const int hours = t[0].getIntValue(), minutes = t[1].getIntValue(), seconds = t[2].getIntValue();
  if (month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59 || seconds > 59)
    return juce::Time(0);
  return juce::Time(d[0].getIntValue(), month - 1, day, hours, minutes, seconds, 0, true);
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

bool snvtool::runPersistenceCommand(Globals& globals, const juce::StringArray& words, const juce::File& crashFolder)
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
  else if (command == "clock" && words.size() == 3)
  {
    const juce::Time time = fixedTime(words[1], words[2]);
    if (time.toMilliseconds() == 0)
      say("Error: clock wants YYYY-MM-DD HH:MM:SS");
    else
      globals.log.clock = [time] { return time; };
  }
  else if (command == "log-open")
    globals.openLog(crashFolder);
  else if (command == "log" && words.size() >= 2)
    globals.writeLog(words[1], restOf(words, 2).replace("\\n", "\n"));
  else if (command == "log-save" && words.size() == 2)
    globals.log.joinLogFiles(juce::File::getCurrentWorkingDirectory().getChildFile(words[1]));
  else if (command == "log-close")
    globals.log.close();
  else
    return false;
  return true;
}
