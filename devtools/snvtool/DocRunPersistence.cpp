/*
 * Turns script words into calls on the settings, log, clocks, state file and queue lists of one
 * Globals. runPersistenceCommand picks the branch, and what it does not match goes on to
 * runQueueCommand, whose answer then decides whether the command exists. The commands share that
 * Globals, so their order in a script matters: settings-set, for example, needs the settings to be
 * open already. A recognised command that fails prints an Error line and still counts as handled.
 */
#include "devtools/snvtool/DocRunPersistence.h"

#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "primitives/String.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Puts a value that was split into words back together with single spaces. When from is at or past
// the end the result is empty, so settings-set with only a key stores an empty value.
juce::String restOf(const juce::StringArray& words, int from)
{
  juce::StringArray rest;
  for (int i = from; i < words.size(); ++i)
    rest.add(words[i]);
  return rest.joinIntoString(" ");
}

// A local time from "YYYY-MM-DD" and "HH:MM:SS"; time 0 when malformed.

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Either child element may be missing; the result is then an empty string and the queue listing
// shows a pair of empty quotes.
juce::String assignmentOf(const juce::XmlElement& metadata)
{
  const juce::XmlElement* assignment = metadata.getChildByName("assignment");
  const juce::XmlElement* uuid = assignment != nullptr ? assignment->getChildByName("uuid") : nullptr;
  return uuid != nullptr ? uuid->getAllSubText() : juce::String();
}

// Each list is numbered from 0 on its own, so equal numbers in two lists do not by themselves mean
// that the entries belong together.
void printQueue(const Globals& globals)
{
  for (int i = 0; i < globals.queuedMetadata.size(); ++i)
    say("metadata " + juce::String(i) + " " + quoted(assignmentOf(*globals.queuedMetadata[i])));
  for (int i = 0; i < globals.queuedFiles.size(); ++i)
    say("file " + juce::String(i) + " " + quoted(globals.queuedFiles[i]->filename) + " " +
        quoted(globals.queuedFiles[i]->displayFilename));
  for (int i = 0; i < globals.queuedFilesToUpload.size(); ++i)
    say("upload " + juce::String(i) + " " + quoted(globals.queuedFilesToUpload[i]->filename) + " " +
        quoted(globals.queuedFilesToUpload[i]->displayFilename));
  for (int i = 0; i < globals.machineUserIds.size(); ++i)
    say("user " + juce::String(i) + " " + globals.machineUserIds[i]);
}

// A report put straight into the queue's lists, as a state file of an
// earlier run could hold it.
void putReport(Globals& globals, const juce::StringArray& words)
{
  const juce::File metadataFile = juce::File::getCurrentWorkingDirectory().getChildFile(words[1]);
  std::unique_ptr<juce::XmlElement> metadata = juce::parseXML(metadataFile);
  if (metadata == nullptr)
  {
    say("Error: not a metadata element: " + words[1]);
    return;
  }
  // release gives up the unique_ptr's ownership, so from here on the entry in the list is the only
  // pointer to the element.
  globals.queuedMetadata.add(metadata.release());
  if (words.size() > 2)
  {
    // With two words only the metadata is queued, with no file beside it. The file named here is
    // not checked for existence.
    const juce::File copy = juce::File::getCurrentWorkingDirectory().getChildFile(words[2]);
    globals.queuedFiles.add(new QueuedFile(copy.getFullPathName(), copy.getFileName(), globals.getUploadFolder()));
  }
}

// The file dialogs answered with one set file.
class SetFileChooser : public FileChooserLayer
{
public:
  explicit SetFileChooser(const juce::File& answer) : answer(answer) {}
  juce::File chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    return answered("open", title, start, patterns);
  }
  juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
  {
    return answered("save", title, start, patterns);
  }
  juce::File chooseDirectory(const juce::String& title, const juce::File& start) override
  {
    return answered("folder", title, start, {});
  }

private:
  juce::File answered(const char* kind, const juce::String& title, const juce::File& start,
                      const juce::String& patterns) const
  {
    // Only the last part of the start folder is printed, so this part of the output does not
    // depend on where the script's directory lies.
    say(juce::String("chooser ") + kind + " " + quoted(title) + " " + quoted(start.getFileName()) + " " +
        quoted(patterns));
    return answer;
  }
  juce::File answer;
};

void printSettings(const Globals& globals)
{
  say("language " + juce::String(globals.language));
  say("distribution " + Globals::formatGradeDistribution(globals.defaultGradeDistribution));
  say("recent " + juce::String(globals.recentFiles.getNumFiles()));
  say("documents " + globals.documentsDirectory.getFullPathName());
  // The names and the colours are not indexed alike: slotOfColourName turns the position of a name
  // into the position of its colour.
  for (int i = 0; i < globals.colourNames.size(); ++i)
    say("colour " + globals.colourNames[i] + " " + globals.colours[Globals::slotOfColourName(i)].toString());
  say(juce::String("cad64 ") + (globals.cad64IsV64 ? "1" : "0"));
}
} // namespace

// Splits both texts, checks the parts and builds a local time. Time 0 stands for malformed input,
// so callers compare with 0 and cannot be given that one instant as a valid time.
juce::Time snvtool::fixedTime(const juce::String& date, const juce::String& time)
{
  juce::StringArray d, t;
  d.addTokens(date, "-", "");
  t.addTokens(time, ":", "");
  // Empty parts are kept as tokens, so "2024--05" still has three parts and is refused only by the
  // loop below.
  if (d.size() != 3 || t.size() != 3)
    return juce::Time(0);
  // Digits only means no sign can occur, which is why hours, minutes and seconds need just an
  // upper limit further down. At most four digits keeps each number well inside the range of int.
  for (const juce::String& part : {d[0], d[1], d[2], t[0], t[1], t[2]})
    if (part.isEmpty() || !part.containsOnly("0123456789") || part.length() > 4)
      return juce::Time(0);
  const int month = d[1].getIntValue(), day = d[2].getIntValue();
  const int hours = t[0].getIntValue(), minutes = t[1].getIntValue(), seconds = t[2].getIntValue();
  if (month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59 || seconds > 59)
    return juce::Time(0);
  // juce::Time counts months from 0, so "2024-03-05" passes month 2. The last argument makes it
  // read the fields as local time.
  return juce::Time(d[0].getIntValue(), month - 1, day, hours, minutes, seconds, 0, true);
}

// The first branch that fits ends the search, and a known word with the wrong word count falls
// through to runQueueCommand. In the text of log, a backslash followed by n becomes a line break.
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
    {
      // Both clocks get the same captured value, so the log and the rest agree. That time stands
      // still until a command sets or advances it.
      globals.log.clock = [time] { return time; };
      globals.localClock = [time] { return time.toMilliseconds(); };
    }
  }
  else if (command == "log-open")
    globals.openLog(crashFolder);
  else if (command == "log" && words.size() >= 2)
    globals.writeLog(words[1], restOf(words, 2).replace("\\n", "\n"));
  else if (command == "log-save" && words.size() == 2)
  {
    SetFileChooser chooser(juce::File::getCurrentWorkingDirectory().getChildFile(words[1]));
    // The chooser lives on the stack, so the former layer must be put back before this block ends;
    // otherwise the installed pointer would outlive its object.
    FileChooserLayer* before = installFileChooserLayer(&chooser);
    globals.saveLogFileAs();
    installFileChooserLayer(before);
  }
  else if (command == "log-close")
    globals.log.close();
  else if (command == "state-load")
    globals.loadState();
  else if (command == "state-save")
    globals.saveState();
  else if (command == "queue")
    printQueue(globals);
  else if (command == "queue-put" && (words.size() == 2 || words.size() == 3))
    putReport(globals, words);
  else if (command == "login" && words.size() == 2)
  {
    // The lambda holds its own copy of the name, because it stays in globals after words is gone.
    const juce::String name = words[1];
    globals.loginName = [name] { return name; };
  }
  else if (command == "agreement")
    say(juce::String("needs ") + (globals.needsAgreement() ? "1" : "0"));
  else if (command == "record-agreement")
    globals.recordAgreement();
  else
    return runQueueCommand(globals, words);
  return true;
}
