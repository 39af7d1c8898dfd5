// snvtool app run: the command language of snvtool doc run over the shell's
// full set-up. The harness makes the application object, whose start-up
// builds the Globals with the support folder given (a private one when none
// is), and adds the application's own commands.
#include "app/Commands.h"
#include "app/Menu.h"
#include "app/Window.h"
#include "devmenus/DeveloperMenus.h"
#include "document/Page.h"
#include "services/Links.h"
#include "app/SonavertApplication.h"
#include "services/FileChoosers.h"
#include "services/TaskView.h"
#include "devtools/snvtool/AppRunDevTools.h"
#include "devtools/snvtool/AppRunMusicEditor.h"
#include "devtools/snvtool/AppRunScorePanels.h"
#include "devtools/snvtool/AppRunSettingsPanels.h"
#include "devtools/snvtool/AppRunGenerators.h"
#include "devtools/snvtool/AppRunMedia.h"
#include "devtools/snvtool/AppRunResources.h"
#include "devtools/snvtool/AppRunWindow.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/DocRunPersistence.h"
#include "document/Document.h"
#include "editors/Editors.h"
#include "generatorpanels/GeneratorDialog.h"
#include "media/AudioMidiManager.h"
#include "media/MediaPanels.h"
#include "media/VirtualAudioDevice.h"
#include "services/TaskWindow.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/HeadlessWindow.h"
#include "services/GradeReports.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <deque>
#include <iostream>
#include <optional>

namespace
{
// The harness reports through here, one whole line per call. The callbacks set up in appRun use it
// as well, so what the application shows appears among the command results in the order it
// happens.
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Quotation marks inside the text are not escaped; they are printed as they stand.
juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Returns 2 for a command line that cannot be used, so that it differs from status 1, which a
// script that cannot be opened or that stops early gives.
int usage()
{
  prim::console << "Error: usage: snvtool app run [--window] [--developer] [--support-dir DIR] [--resources DIR] [--login NAME] "
                   "[--audio-in IN.wav] "
                   "[--answer N]... [--choose FILE|cancel|proposed]... [--eula accept|decline] SCRIPT|-\n";
  return 2;
}

// Answers the file dialogs from the --choose values in order, then cancel.
class ScriptedChooser : public FileChooserLayer
{
public:
  // Used up from the front, one answer per dialog. An empty file is the answer "cancel", the same
  // value the dialogs get once the queue has run out.
  std::deque<juce::File> answers;
  // Shared by the open and folder dialogs. The line is printed before the queue is looked at, so a
  // dialog that gets no answer still shows in the output.
  juce::File next(const juce::String& kind, const juce::String& title)
  {
    say("choose " + kind + " " + quoted(title));
    if (answers.empty())
      return {};
    juce::File answer = answers.front();
    answers.pop_front();
    return answer;
  }
  juce::File chooseFileToOpen(const juce::String& title, const juce::File&, const juce::String&) override
  {
    return next("open", title);
  }
  // A save dialog also shows where it starts; the answer "proposed" takes
  // that file.
  juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String&) override
  {
    // Does not go through next, because the line also has to carry the start file and the answer
    // may have to be swapped for it.
    say("choose save " + quoted(title) + " start " + quoted(start.getFullPathName()));
    if (answers.empty())
      return {};
    juce::File answer = answers.front();
    answers.pop_front();
    return answer == juce::File(proposed) ? start : answer;
  }
  // The answer that stands for the file the dialog proposes.
  static constexpr const char* proposed = "/proposed";
  juce::File chooseDirectory(const juce::String& title, const juce::File&) override { return next("folder", title); }
};

// Walks the menu depth first. A submenu's entries are printed between its "submenu" line and an
// "end" line, so nesting can be read back from the flat output. An item's identifier is split into
// its high part and its low sixteen bits: 0x30002 prints as 3.2, the form parseCommandId reads.
void printMenu(const juce::PopupMenu& menu)
{
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
  {
    const juce::PopupMenu::Item& item = it.getItem();
    if (item.isSeparator)
      say("separator");
    else if (item.subMenu != nullptr)
    {
      say("submenu " + quoted(item.text));
      printMenu(*item.subMenu);
      say("end");
    }
    else
      say("item " + juce::String(item.itemID >> 16) + "." + juce::String(item.itemID & 0xffff) + " " +
          quoted(item.text) + " enabled " + (item.isEnabled ? "1" : "0") + " ticked " + (item.isTicked ? "1" : "0"));
  }
}

// KIND or KIND.INDEX as a command identifier; false for other words.
bool parseCommandId(const juce::String& word, int& id)
{
  // A word without a point is a kind alone and gets index 0, so "12" and "12.0" give the same
  // identifier. The index may be at most 65535: "12.70000" is refused, since a larger index would
  // not fit the low sixteen bits that printMenu takes it from. The length limits keep both numbers
  // within the range of getIntValue.
  const juce::String kind = word.upToFirstOccurrenceOf(".", false, false);
  const juce::String index = word.contains(".") ? word.fromFirstOccurrenceOf(".", false, false) : "0";
  if (kind.isEmpty() || kind.length() > 6 || !kind.trimCharactersAtStart("-").containsOnly("0123456789") ||
      index.isEmpty() || index.length() > 5 || !index.containsOnly("0123456789") || index.getIntValue() > 0xffff)
    return false;
  // The index is added to the kind's base identifier, and id is written only here, so a refused
  // word leaves the caller's value as it was.
  id = makeCommandId(kind.getIntValue()) + index.getIntValue();
  return true;
}

// The reverse of parseCommandId: the text it gives can be used as the argument of info, invoke or
// perform.
juce::String idText(int id)
{
  return juce::String(commandKindFromId(id)) + "." + juce::String(commandIndexFromId(id));
}

// Runs one script line at a time against the application. run takes the lines that steer start-up,
// documents and menus, then offers the others to runCommand and the snvtool handlers in turn.
// appRun fills the fields by position, so their order here must match the braces there.
struct Harness
{
  SonavertApplication& app;
  // Handed to runDocCommand with every line that reaches it.
  juce::File crashFolder;
  // The view left open by the modal command. The pointer turns null by itself when the view is
  // deleted elsewhere, so appRun can delete what is left without freeing it twice.
  juce::Component::SafePointer<TaskView> modalView;
  // Null without --window. run then passes over the window, media window and score generator
  // commands, and such a line goes on to the later handlers.
  snvtool::WindowDriver* windowDriver = nullptr;
  // Filled by the launch recorder that appRun installs when there is neither a window nor an
  // opener, and emptied by the launched command.
  juce::StringArray launched;
  ScriptedMessageBoxes* boxes = nullptr;
  // Set by a command that refused its arguments: the run stops with status 1.
  bool failed = false;

  // The commands' part of the language; true when the command was one.
  bool runCommand(Globals& g, const juce::StringArray& words)
  {
    // A StringArray gives an empty string for an index past its end, so words[1] may be read
    // without a size check. A missing argument then fails the test in its branch and the line
    // falls through to the later handlers.
    const juce::String command = words[0];
    int id = 0;
    if (command == "all-commands")
    {
      // Gathers the identifiers in the command manager's own order and prints them on one line.
      juce::StringArray ids;
      for (int i = 0; i < g.commandManager->getNumCommands(); ++i)
        ids.add(idText(g.commandManager->getCommandForIndex(i)->commandID));
      say(ids.joinIntoString(" "));
    }
    else if (command == "info" && parseCommandId(words[1], id))
    {
      // Asks the application directly, without the command manager, so the line shows the state at
      // this moment. The active state is the reverse of JUCE's isDisabled flag.
      juce::ApplicationCommandInfo info(id);
      app.getCommandInfo(id, info);
      say("command " + idText(id) + " " + quoted(info.shortName) + " keys " + quoted(describeKeys(info)) + " active " +
          ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0 ? "0" : "1") + " ticked " +
          ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0 ? "1" : "0"));
    }
    else if (command == "invoke" && parseCommandId(words[1], id))
      g.commandManager->invoke(juce::ApplicationCommandTarget::InvocationInfo(id), false);
    else if (command == "perform" && parseCommandId(words[1], id))
      app.perform(juce::ApplicationCommandTarget::InvocationInfo(id));
    else if (command == "register")
      // As the network manager does after a login reply.
      app.registerCommands();
    else if (command == "launched")
    {
      for (const juce::String& line : launched)
        say("launched " + line);
      // Emptied after printing, so the next launched command lists only what was opened since this
      // one.
      launched.clear();
    }
    else if (command == "window-count")
    {
      // JUCE's list holds every top-level window of the process; the cast leaves only the
      // program's own Window objects in the count.
      int windows = 0;
      for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (dynamic_cast<Window*>(juce::TopLevelWindow::getTopLevelWindow(i)) != nullptr)
          ++windows;
      say("windows " + juce::String(windows) + " documents " + juce::String(g.documents.size()));
    }
    else if (command == "counting" && words[1] == "on" && g.getCurrentDocument() != nullptr)
    {
      // A timed assignment of a student whose countdown runs.
      Document& document = *g.getCurrentDocument();
      // The state is set through the test access class, so no assignment has to be downloaded or
      // started to reach it.
      DocumentTestAccess::setStudentRole(document, true);
      DocumentTestAccess::setAssignmentTime(document, 600);
      DocumentTestAccess::setCountingState(document, 1);
    }
    else if (command == "upload" && (words.size() == 3 || (words.size() == 4 && words[3] == "no-document")))
    {
      // An upload of the file as the upload command and the report queue make
      // it: with the current document its progress box, without one none.
      Document* document = words.size() == 3 ? g.getCurrentDocument() : nullptr;
      // A quoted word still carries its quotation marks after the line is split, hence unquoted. A
      // relative path is taken from the working directory.
      const juce::String path = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted()).getFullPathName();
      say("result " + juce::String(uploadFile(g, document, path, words[2].unquoted()) ? 1 : 0));
    }
    else if (command == "upload-box" && words.size() == 2 && boxes != nullptr &&
             (words[1] == "cancel" || words[1] == "close" || words[1] == "task"))
      boxes->boxEnds.push_back(words[1] == "cancel" ? 0 : words[1] == "close" ? 3 : -1);
    else if (command == "open-documents")
    {
      // Each open document's path, role, practice flag, kept download and
      // changed state, in the documents' order.
      for (Document* document : g.documents)
        say("document " + quoted(document->getFileName()) + " student " + juce::String(int(document->isStudentRole())) +
            " practice " + juce::String(int(document->isPractice())) + " copy " +
            juce::String(document->getDownloadedCopy() != nullptr ? juce::int64(document->getDownloadedCopy()->getSize())
                                                                   : juce::int64(0)) +
            " changed " + juce::String(int(document->isChanged())));
    }
    else if (command == "downloaded-copy" && g.getCurrentDocument() != nullptr)
    {
      // The document as it is now, kept as the bytes it was downloaded as.
      Document& document = *g.getCurrentDocument();
      // Shared ownership, because the document is handed the same block that save has just filled
      // here.
      auto bytes = std::make_shared<juce::MemoryBlock>();
      juce::String path = document.getFileName();
      document.save(path, true, bytes.get());
      document.setDownloadedCopy(bytes);
      say("downloaded-copy " + juce::String(int(bytes->getSize() > 0)));
    }
    else if (command == "zoom-state" && g.getCurrentDocument() != nullptr &&
             g.getCurrentDocument()->getPageGroup() != nullptr)
    {
      // The page group's zoom and, with a window, its frame's zoom mode.
      Document& document = *g.getCurrentDocument();
      // The cast gives null both when the document has no window and when its window is of another
      // class, as without --window; the mode is then printed as 0.
      auto* window = dynamic_cast<Window*>(document.getWindow());
      say("zoom " + juce::String(document.getPageGroup()->getZoom()) + " mode " +
          juce::String(window != nullptr && window->getFramework() != nullptr ? window->getFramework()->getZoomMode()
                                                                               : 0));
    }
    else if (command == "audio-state")
    {
      // Without an audio manager nothing is printed, yet the command still counts as known and the
      // script goes on.
      if (AudioMidiService* audio = g.audioMidiManager.get())
        say("playing " + juce::String(audio->isPlaying() ? 1 : 0) + " at-end " + juce::String(audio->isAtEnd() ? 1 : 0) +
            " tempo " + juce::String(audio->getTempo()) + " level " + juce::String(audio->getLevel()));
    }
    else
      return false;
    return true;
  }

  // Looked up anew for each line, since the application object exists before its Globals: the
  // pointer is null until start has run.
  Globals* globals() const { return app.globals; }

  // True when the command was one of the application's or doc run's.
  bool run(const juce::StringArray& words, const juce::String& line)
  {
    const juce::String command = words[0];
    // The text after the first space with its inner spaces kept, for commands whose single
    // argument may hold several words. For "find-open My Score" this is "My Score", while words[1]
    // is only "My". A line of one word gives an empty rest.
    const juce::String rest = line.fromFirstOccurrenceOf(" ", false, false).trim();
    if (command == "start")
    {
      // The rest of the line is the program's command line.
      app.initialise(rest);
      // The agreement appears while initialise runs; the count it leaves is turned into an output
      // line here.
      if (app.agreementsShown > 0)
        say("panel 14");
      return true;
    }
    if (command == "shutdown")
    {
      // Handled before the check for Globals, so it also works on an application that was never
      // started. appRun calls shutdown again at the end of every run.
      app.shutdown();
      return true;
    }
    if (globals() == nullptr)
    {
      // Reported but treated as handled: a command given too early does not stop the script or
      // change the exit status.
      say("Error: not started: " + command);
      return true;
    }
    // Valid for the rest of this call, because start and shutdown have already returned above.
    Globals& g = *globals();
    if (command == "quit")
    {
      // The request may be turned down while documents are being closed, so the outcome is read
      // from quitRequested, and the count shows how many documents are still open.
      app.systemRequestedQuit();
      say("quit " + juce::String(app.quitRequested ? "done" : "stopped") + " documents " +
          juce::String(g.documents.size()));
    }
    else if (command == "open-event")
      app.anotherInstanceStarted(rest.unquoted());
    else if (command == "current")
      say("current " + (g.getCurrentDocument() != nullptr ? quoted(g.getCurrentDocument()->getDisplayName())
                                                           : juce::String("none")));
    else if (command == "documents")
    {
      juce::String list = "documents";
      for (Document* document : g.documents)
        list << " " << quoted(document->getDisplayName());
      say(list);
    }
    else if (command == "activate" && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
    {
      // The digits test in the condition rules out a negative number. A number past the end makes
      // no document current: with two open documents, "activate 2" passes null.
      const int i = words[1].getIntValue();
      g.makeDocumentCurrent(i < g.documents.size() ? g.documents[i] : nullptr);
    }
    else if (command == "find-open")
    {
      Document* found = g.findOpenDocument(rest.unquoted());
      say(found != nullptr ? "found " + quoted(found->getDisplayName()) : juce::String("none"));
    }
    else if (command == "menus")
      say(g.menu->getMenuBarNames().joinIntoString(" "));
    else if (command == "menu")
      printMenu(g.menu->getMenuForIndex(0, rest.unquoted()));
    else if (command == "modal")
    {
      // A question left open as a running modal view.
      Document* document = g.getCurrentDocument();
      // The question is placed inside the document window's frame, so a current document with a
      // window is needed. Without one the command prints an error and the script goes on.
      juce::Component* frame = document != nullptr && document->getWindow() != nullptr
                                   ? document->getWindow()->getFrameComponent()
                                   : nullptr;
      if (frame == nullptr)
      {
        say("Error: no document for modal");
        return true;
      }
      auto* label = new juce::Label({}, "question");
      label->setSize(200, 40);
      auto* view = new TaskView(14, Document::panelTitle(14), label);
      frame->addAndMakeVisible(view);
      // Returns at once instead of running a modal loop, so the following script lines run while
      // the question is open.
      view->enterModalState(false);
      modalView = view;
      // Set by hand because no real modal loop is running; appRun clears it before it shuts the
      // application down.
      g.modalLoopRunning = true;
      say("modal");
    }
    else if (command == "globals")
      say("version " + g.version + " build " + g.build + " zoom " + juce::String(g.zoomFactors.size()) + " " +
          juce::String(g.zoomFactors.getFirst()) + " " + juce::String(g.zoomFactors[20]) + " " +
          juce::String(g.zoomFactors.getLast()) + " colours " + juce::String(Globals::numColours) + " shapes " +
          juce::String(int(g.markupShapes.n())) + " documents " + g.documentsDirectory.getFullPathName());
    else if (runCommand(g, words))
      return true;
    else if (snvtool::runSettingsPanelCommand(g, words))
      return true;
    else if (snvtool::runDeveloperWidgetCommand(g, words, rest))
      return true;
    else if (windowDriver != nullptr && windowDriver->run(g, words))
      return true;
    else if (windowDriver != nullptr && snvtool::runMediaWindowCommand(g, words))
      return true;
    else if (int generator = windowDriver != nullptr ? snvtool::runGeneratorCommand(g, words) : 0; generator != 0)
      failed = generator < 0;
    else if (snvtool::runResourceCommand(g, words))
      return true;
    else if (snvtool::runScorePanelCommand(g, words))
      return true;
    else
      return snvtool::runDocCommand(g, words, crashFolder);
    // Reached by the commands handled in this function and by the score generators'.
    // runGeneratorCommand returns 0 for a word it does not know and a negative number for a
    // refusal; a refused line is still a known command, so failed, not the return value, ends the
    // run.
    return true;
  }
};
} // namespace

// Reads the options and the whole script first, then sets up the application with scripted answers
// in place of dialogs, links and sound, and runs the script line by line through the Harness.
// Whatever was installed globally is put back afterwards, also when the script stops early.
// Returns 0, 1 for an unreadable script or a stopped run, or 2 for a wrong command line.
static int appRun(const snvtool::Args& args)
{
  bool window = false, developer = false;
  std::deque<int> answers;
  std::deque<juce::File> choices;
  std::string supportDir, resourcesDir, login, scriptPath, audioIn, opener;
  // Without --eula the agreement is declined.
  int eula = 0;
  if (args.empty() || args[0] != "run")
    return usage();
  for (size_t i = 1; i < args.size(); ++i)
  {
    int n = 0;
    // An option whose value is missing matches none of the branches below; as it begins with two
    // dashes it is not taken for the script either, so it ends in the usage message. A folder,
    // login or audio option given twice ends there too, because its variable is no longer empty.
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--window")
      window = true;
    else if (args[i] == "--developer")
      developer = true;
    else if (args[i] == "--answer" && hasValue && snvtool::numberArgument(args[i + 1], n))
      answers.push_back(n), ++i;
    else if (args[i] == "--choose" && hasValue)
    {
      const std::string& value = args[++i];
      // The two reserved words are tested before the value is read as a path, so a file named
      // "cancel" or "proposed" has to be given with a folder, such as "./cancel".
      choices.push_back(value == "cancel"     ? juce::File()
                        : value == "proposed" ? juce::File(ScriptedChooser::proposed)
                                              : snvtool::fileArgument(value));
    }
    else if (args[i] == "--support-dir" && hasValue && supportDir.empty())
      supportDir = args[++i];
    else if (args[i] == "--resources" && hasValue && resourcesDir.empty())
      resourcesDir = args[++i];
    else if (args[i] == "--audio-in" && hasValue && audioIn.empty())
      audioIn = args[++i];
    else if (args[i] == "--opener" && hasValue && opener.empty())
      opener = args[++i];
    else if (args[i] == "--login" && hasValue && login.empty())
      login = args[++i];
    else if (args[i] == "--eula" && hasValue && (args[i + 1] == "accept" || args[i + 1] == "decline"))
      eula = args[++i] == "accept" ? 1 : 0;
    else if (scriptPath.empty() && (args[i] == "-" || args[i].rfind("--", 0) != 0))
      scriptPath = args[i];
    else
      return usage();
  }
  if (scriptPath.empty())
    return usage();

  // The script is read to its end before JUCE is initialised, so a script that cannot be opened
  // stops the run with nothing to undo.
  juce::String script;
  if (scriptPath == "-")
  {
    // getline drops the line ends; they are put back so that addLines finds the same lines as in a
    // file.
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

  actAsStandaloneApplication();
  // Destroyed after the block below, so JUCE stays initialised while the application, its windows
  // and the driver are taken down.
  const juce::ScopedJuceInitialiser_GUI gui;
  // Declared outside the block so that it outlives the application that may use it as its support
  // folder.
  prim::TemporaryFolder privateSupport;
  int status = 0;
  {
    // Objects in this block are destroyed in reverse order. boxes, chooser, headless and media
    // come before app because the application and its Globals refer to them.
    ScriptedMessageBoxes boxes;
    boxes.answers = answers;
    boxes.onShow = [](const juce::String& line) { say(line); };
    ScriptedChooser chooser;
    chooser.answers = choices;
    // The previous layer is kept and installed again at the end, before the chooser it replaces
    // goes out of scope.
    FileChooserLayer* previousChooser = installFileChooserLayer(&chooser);
    HeadlessShell headless;
    MediaPanels media;

    SonavertApplication app;
    // The script goes on after a quit command, which reads the outcome from the application
    // object.
    app.keepRunningAfterQuit = true;
    app.agreementAnswer = eula;
    // A relative folder is taken from the working directory, while an absolute path replaces it
    // entirely: "tmp/s" started in /work becomes /work/tmp/s.
    app.supportFolder = juce::File::getCurrentWorkingDirectory().getChildFile(
        prim::TextFromUTF8(supportDir.empty() ? privateSupport.path().c_str() : supportDir.c_str()));
    if (!resourcesDir.empty())
      app.resourcesFolder = snvtool::fileArgument(resourcesDir);
    // A task window run modally is described and closed at once.
    TaskWindow::modalRunner() = [](TaskWindow& window) {
      juce::Component* content = window.getContentComponent();
      say("task window \"" + window.getName() + "\" content " +
          (content != nullptr ? juce::String(content->getWidth()) + "x" + juce::String(content->getHeight())
                              : juce::String("none")));
      // The caller gets 0 as the window's result, and no modal loop is entered that would hold up
      // the script.
      return 0;
    };
    // The audio manager plays into a virtual device that keeps nothing (its
    // input is the --audio-in file, else silence), and every MIDI message it
    // routes is printed instead of sounding.
    MidiRecordingOutput midiLines;
    const juce::File audioInput = audioIn.empty() ? juce::File() : snvtool::fileArgument(audioIn);
    // Only stored here and called later with the Globals. It holds midiLines by reference, so
    // midiLines has to live until the application is shut down; the input file is copied.
    app.audioMidiManagerFactory = [&midiLines, audioInput](Globals& globals) -> std::unique_ptr<AudioMidiService> {
      AudioMidiManager::Setup setup;
      setup.midiRecorder = &midiLines;
      setup.addDeviceTypes = [audioInput](juce::AudioDeviceManager& devices) {
        devices.addAudioDeviceType(std::make_unique<VirtualFileDeviceType>(audioInput, juce::File()));
      };
      return std::make_unique<AudioMidiManager>(globals, setup);
    };
    // The failure becomes an output line only; it does not change the exit status.
    app.onTypefaceFailure = [](const prim::String& title, const prim::String& text) {
      say("Error: " + prim::TextFromUTF8(title.utf8()) + ": " + prim::TextFromUTF8(text.utf8()));
    };
    const juce::String loginName = prim::TextFromUTF8(login.c_str());
    // Has to be set before the script's start line, as the Globals are built during start-up. The
    // captures by reference hold because the script runs inside this block.
    app.prepareGlobals = [&](Globals& globals) {
      if (!window)
      {
        // Without windows there is no display to carry the system clipboard.
        globals.shell = &headless;
        globals.systemClipboard = false;
      }
      globals.media = &media;
      if (loginName.isNotEmpty())
        globals.loginName = [loginName] { return loginName; };
      // Cuts the time stamp off the front of the log line so that the output does not differ from
      // run to run. With a timeWidth of 8, "12:30:05 opened" is printed as "log opened".
      globals.log.setListener(
          [](const juce::String& line, int timeWidth) { say("log" + line.substring(timeWidth)); });
    };
    // The window's edit panel holds the program's side-panel editors.
    std::optional<EditPanel::EditorFactory> previousEditors;
    if (window)
    {
      // previousEditors gets a value only here, which is how the clean-up knows whether there is a
      // factory to put back.
      previousEditors = installEditors();
      installGeneratorDialog();
    }
    // The developer build's menu and commands.
    DeveloperTools* previousTools = developer ? installDeveloperMenus() : getDeveloperTools();
    // With windows the boxes and menus are the window's, answered by clicks.
    std::unique_ptr<snvtool::WindowDriver> driver;
    if (window)
      driver = std::make_unique<snvtool::WindowDriver>(app, answers);
    // Filled by position in the order of the Harness fields. driver.get() is null without
    // --window, and failed keeps its default of false.
    Harness harness{app, app.supportFolder.getChildFile("no-crash-reports"), {}, driver.get(), {}, &boxes};
    // Links and folders are recorded, never opened (with windows the driver
    // prints them as they come), unless an opener is named: that program is
    // then started in the desktop's opener's place.
    LaunchRecorder previousLauncher;
    juce::String previousOpener;
    if (!opener.empty())
    {
      // Keeps the former opener, so that the clean-up can restore it.
      previousOpener = installLinkOpener(snvtool::fileArgument(opener).getFullPathName());
      // With windows the driver takes the launches. An empty recorder set after the driver has
      // been made lets them reach the named opener instead.
      if (window)
        installLaunchRecorder({});
    }
    else if (!window)
      previousLauncher = installLaunchRecorder(
          [&harness](const juce::StringArray& arguments) { harness.launched.add(arguments.joinIntoString(" ")); });

    juce::StringArray lines;
    lines.addLines(script);
    // A global counter shared with the other snvtool code, so it starts again for this script.
    snvtool::scriptLine = 0;
    for (const juce::String& raw : lines)
    {
      // Counted before blank lines and comments are skipped, so the number matches the line in the
      // script file.
      ++snvtool::scriptLine;
      const juce::String line = raw.trim();
      if (line.isEmpty() || line.startsWith("#"))
        continue;
      juce::StringArray words;
      // A quoted part stays one word and keeps its quotation marks: upload "my score.mgf" hw1
      // gives three words, not four, and the commands strip the marks with unquoted.
      words.addTokens(line, " ", "\"");
      // Repeated spaces would otherwise leave empty words and shift the arguments. The line is not
      // blank here, so words[0] exists.
      words.removeEmptyStrings();
      if (!harness.run(words, line))
      {
        // Also reached by a known command whose arguments fitted no branch. Leaving the loop
        // instead of returning lets the clean-up below run.
        say("Error: unknown command: " + line);
        status = 1;
        break;
      }
      if (harness.failed)
      {
        status = 1;
        break;
      }
    }
    // Done before the shutdown, because the view sits in a document window's frame. The pointer is
    // null when no modal command was given or the view is already gone.
    if (TaskView* view = harness.modalView.getComponent())
    {
      view->exitModalState(0);
      delete view;
    }
    // The Globals are missing if the script never ran start.
    if (app.globals != nullptr)
      app.globals->modalLoopRunning = false;
    // Called here and not left to the end of the block: midiLines, the driver and the harness are
    // declared after app and so are destroyed before it, while the audio set-up still points to
    // midiLines.
    app.shutdown();
    // Released after the shutdown, so it is still there while the application closes. The
    // harness's pointer to it must not be used from here on.
    driver.reset();
    // The same cases as at the set-up. The recorder must go before the block ends, because it
    // refers to the harness.
    if (!opener.empty())
      installLinkOpener(previousOpener);
    else if (!window)
      installLaunchRecorder(std::move(previousLauncher));
    if (previousEditors)
      EditPanel::installEditorFactory(std::move(*previousEditors));
    // Without --developer this is the pointer getDeveloperTools gave, so the same tools stay in
    // place.
    installDeveloperTools(previousTools);
    installFileChooserLayer(previousChooser);
  }
  return status;
}

// Registered under "app" alone; "run" arrives as the first argument and is checked by appRun.
SNVTOOL_COMMAND("app", "run [--window] [--developer] [--support-dir DIR] [--resources DIR] [--login NAME] "
                       "[--audio-in IN.wav] [--opener PROGRAM] [--answer N]... "
                       "[--choose FILE|cancel]... [--eula accept|decline] SCRIPT|- - run snvtool doc run's language "
                       "over the application's start-up (links and folders are recorded, or with --opener opened by "
                       "PROGRAM in xdg-open's place) (with --developer the developer build's menu and commands, and while one of its test widgets is open widget, type TEXT, key return, choose ITEM, click NAME and dismiss: see AppRunDevTools.h), adding start [COMMAND LINE], quit, shutdown, open-event TEXT, current, "
                       "documents, activate N, find-open NAME, menus, menu NAME, modal, globals, all-commands, "
                       "info KIND[.INDEX], invoke KIND[.INDEX], perform KIND[.INDEX], launched, window-count, open-documents, "
                       "audio-state, counting on, downloaded-copy, zoom-state, register, the import panel's import FILE, "
                       "import-page, import-messages, import-set FIELD VALUE, import-press choose|import and the score "
                       "chooser's chooser, chooser-page, chooser-select ID, chooser-click ROW CLICKS, chooser-row ROW, "
                       "chooser-keep on|off; with --window the frame's frame, "
                       "topbar, refresh-sign-in, record-commands, top-click NAME, edit-panel, show-editor K, "
                       "edit-panel-visible on|off, the score generators' gen-... (see AppRunGenerators.h), tip-show K R G B TEXT, tip, cover-show TITLE TEXT NOTES, cover, "
                       "cover-ok, box info|warning|question|choice ..., snapshot OUT.png [DOCUMENT], wait-animations MS, frame-size W H, the media import dialog's drop-target, "
                       "drag-files PATH..., drag-text TEXT, drag-exit, drag-drop, av-import, the resources' resources, "
                       "inspector, inspector-press, inspector-select N, inspector-click open|delete|export, the audio "
                       "panels' video-navigate ADDRESS, video-wait SECONDS, video-state, image-viewer, wait-file PATH, temp-files, audio-click play|record|rewind|save, audio-tick, and the side editors' mc-..., "
                       "image-..., editor-refresh, rows, sliders, mc-style (see DocSideEditors.h), and the music editor's tab, "
                       "choose-type, press, toggle, set-slider, pane, pane-set, pane-close, status, flow-info, "
                       "controls, choose-style, custom-nht, note-info, highlights and the score search's "
                       "search-type, search-text, search-error, add-clause, remove-clause, search-state "
                       "(see AppRunMusicEditor.h), and the settings editors' panel document|application, "
                       "tick, dump-panel, choose-item NAME ID, set-slider NAME V, click NAME, pick-colour NAME R G B, "
                       "page-info, colours (see AppRunSettingsPanels.h)",
                appRun);
