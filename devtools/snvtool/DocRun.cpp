// snvtool doc run: drives documents of a Globals of its own through a script
// of one command per line and prints what happens: the log lines (their time
// text replaced by "log"), the message boxes (answered from the --answer
// values in order, then 0) and what each command prints.
#include "app/Window.h"
#include "app/core/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "document/Document.h"
#include "document/Messenger.h"
#include "primitives/String.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <iostream>
#include <memory>

// An edit that changes nothing but counts as one: the harness's undoable
// action. Undo action classes stay in the global namespace, so the
// transaction is named "14UndoScriptEdit".
class UndoScriptEdit : public juce::UndoableAction
{
public:
  bool perform() override { return true; }
  bool undo() override { return true; }
};

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

int usage()
{
  say("Error: usage: snvtool doc run [--window] [--answer N]... SCRIPT|-");
  return 2;
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

void printState(Document& document)
{
  const WindowHost* window = document.getWindow();
  juce::String line;
  line << "state " << quoted(window != nullptr ? window->getName() : juce::String())           //
       << " position " << document.getUndoPosition() << " saved " << document.getSavedUndoPosition() //
       << " changed " << (document.isChanged() ? 1 : 0)                                             //
       << " unsaved " << (document.hasUnsavedChanges() ? 1 : 0)                                     //
       << " type " << document.getAssignmentType() << " student " << (document.isStudentRole() ? 1 : 0)
       << " mode " << (document.isCursorMode() ? "cursor" : "object");
  say(line);
}

// Runs one command; false (after an error line) for a command it does not know.
bool runCommand(Globals& globals, const juce::StringArray& words)
{
  const juce::String command = words[0];
  const juce::ScopedLock hold(globals.lock);
  Document* document = globals.getCurrentDocument();

  if (command == "new")
  {
    document = new Document(globals);
    say("new " + quoted(document->getFileName()));
    return true;
  }
  if (command == "wait")
  {
    int ms = 0;
    if (!snvtool::numberArgument(words[1].toStdString(), ms))
      return false;
    const juce::ScopedUnlock release(globals.lock);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    return true;
  }
  if (document == nullptr)
  {
    say("Error: no document for " + command);
    return true;
  }
  if (command == "edit")
  {
    document->beginNewTransaction();
    document->perform(new UndoScriptEdit);
  }
  else if (command == "undo")
    document->undo();
  else if (command == "redo")
    document->redo();
  else if (command == "saved")
    document->setUnchanged();
  else if (command == "changed")
    document->setChanged();
  else if (command == "student" && (words[1] == "on" || words[1] == "off"))
    DocumentTestAccess::setStudentRole(*document, words[1] == "on");
  else if (command == "set" && words[1] == "type" && words[2].containsOnly("0123456789") && words[2].isNotEmpty())
    DocumentTestAccess::setAssignmentType(*document, words[2].getIntValue());
  else if (command == "post" && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
    Messenger::postPacket(*document, prim::uint64(words[1].getLargeIntValue()), 0, nullptr);
  else if (command == "clear")
  {
    document->clear(false);
    document->reset();
  }
  else if (command == "close")
  {
    const int answer = document->confirmClose();
    say("close " + juce::String(answer));
    if (answer == 1)
      document->clear(true);
  }
  else if (command == "state")
    printState(*document);
  else
    return false;
  return true;
}
} // namespace

static int docRun(const snvtool::Args& args)
{
  bool window = false;
  std::deque<int> answers;
  std::string scriptPath;
  for (size_t i = 0; i < args.size(); ++i)
  {
    if (i == 0)
    {
      if (args[0] != "run")
        return usage();
      continue;
    }
    int n = 0;
    if (args[i] == "--window")
      window = true;
    else if (args[i] == "--answer" && i + 1 < args.size() && snvtool::numberArgument(args[i + 1], n))
      answers.push_back(n), ++i;
    else if (scriptPath.empty() && (args[i] == "-" || args[i].rfind("--", 0) != 0))
      scriptPath = args[i];
    else
      return usage();
  }
  if (scriptPath.empty())
    return usage();

  juce::String script;
  if (scriptPath == "-")
  {
    std::string line;
    while (std::getline(std::cin, line))
      script << prim::TextFromUTF8(line.c_str()) << "\n";
  }
  else
  {
    std::unique_ptr<juce::FileInputStream> in = snvtool::openFileArgument(scriptPath);
    if (in == nullptr)
      return 1;
    script = prim::TextFromUTF8(in->readEntireStreamAsString());
  }

  if (window)
    actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  int status = 0;
  {
    Globals globals;
    HeadlessShell headless;
    WindowShell desktop;
    if (window)
      globals.shell = &desktop;
    else
      globals.shell = &headless;
    globals.log.setListener(
        [](const juce::String& line, int timeWidth) { say("log" + line.substring(timeWidth)); });
    ScriptedMessageBoxes boxes;
    boxes.answers = answers;
    boxes.onShow = [](const juce::String& line) { say(line); };

    juce::StringArray lines;
    lines.addLines(script);
    for (const juce::String& raw : lines)
    {
      const juce::String line = raw.trim();
      if (line.isEmpty() || line.startsWith("#"))
        continue;
      juce::StringArray words;
      words.addTokens(line, " ", "");
      words.removeEmptyStrings();
      if (!runCommand(globals, words))
      {
        say("Error: unknown command: " + line);
        status = 1;
        break;
      }
    }

    const juce::ScopedLock hold(globals.lock);
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }
  return status;
}

SNVTOOL_COMMAND("doc", "run [--window] [--answer N]... SCRIPT|- - run a document script (new, edit, undo, redo, saved, "
                       "changed, student on|off, set type N, post CODE, wait MS, clear, close, state)",
                docRun);
