// snvtool doc run: drives documents of a Globals of its own through a script
// of one command per line and prints what happens: the log lines (their time
// text replaced by "log"), the message boxes (answered from the --answer
// values in order, then 0) and what each command prints.
#include "app/Window.h"
#include "services/Globals.h"
#include "services/TaskView.h"
#include "assessment/NotationServices.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/DocAssignment.h"
#include "devtools/snvtool/DocAttachments.h"
#include "devtools/snvtool/DocDump.h"
#include "devtools/snvtool/DocFlowDump.h"
#include "devtools/snvtool/DocFlowEdit.h"
#include "devtools/snvtool/DocGradeReport.h"
#include "devtools/snvtool/DocNotation.h"
#include "devtools/snvtool/DocPages.h"
#include "devtools/snvtool/DocQuestion.h"
#include "devtools/snvtool/DocRunFiles.h"
#include "devtools/snvtool/DocScoreEdit.h"
#include "devtools/snvtool/AppRunMusicEditor.h"
#include "devtools/snvtool/DocSideEditors.h"
#include "devtools/snvtool/DocRunPersistence.h"
#include "devtools/snvtool/DocText.h"
#include "devtools/snvtool/DocTextStyle.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Messenger.h"
#include "document/ShellServices.h"
#include "media/AudioControls.h"
#include "media/MediaPanels.h"
#include "media/VideoViewer.h"
#include "assets/ImageResource.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"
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
  // JUCE's undo manager keeps an action only if perform reports success, so true is needed for the
  // empty edit to enter the history.
  bool perform() override { return true; }
  // A false here would make JUCE's undo manager discard its history instead of stepping back.
  bool undo() override { return true; }
};

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// Bad arguments give exit status 2; a script that cannot be opened or a command that is refused
// gives 1.
int usage()
{
  say("Error: usage: snvtool doc run [--window] [--answer N]... [--support-dir DIR] [--crash-dir DIR] SCRIPT|-");
  return 2;
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

void printState(Document& document)
{
  // A document may have no window; its name is then printed as an empty quoted string, so the
  // fields after it keep their places.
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

// One line per task view of the document's frame, in child order.
void printPanels(Document& document)
{
  // Without a window or a frame component nothing is printed, not even an error. Children of the
  // frame that are not task views are skipped.
  WindowHost* window = document.getWindow();
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame == nullptr)
    return;
  for (juce::Component* child : frame->getChildren())
    if (auto* view = dynamic_cast<TaskView*>(child))
    {
      juce::Component* content = view->getContentComponent();
      juce::String line;
      line << "panel " << view->getType() << " " << quoted(view->getComponentID()) << " at " << view->getX() << " "
           << view->getY() << " content " << quoted(content != nullptr ? content->getName() : juce::String());
      if (view->isAlwaysOnTop())
        line << " on top";
      // Audio controls are either the panel's content themselves or sit inside a recording
      // component. Both cases end in the same pointer, so a player and a recorder print the same
      // fields.
      AudioControls* audio = dynamic_cast<AudioControls*>(content);
      if (auto* recording = dynamic_cast<AudioRecordingComponent*>(content))
        audio = &recording->getControls();
      if (audio != nullptr)
        line << " length " << audio->getLengthLabel().getText() << " time " << audio->getCurrentTimeLabel().getText()
             << " play " << int(audio->getPlayButton().getToggleState()) << " record "
             << int(audio->getRecordButton().getToggleState());
      // The save button belongs to the recorder alone, so its field follows the shared ones and is
      // absent for a player.
      if (auto* recording = dynamic_cast<AudioRecordingComponent*>(content))
        line << " save " << int(recording->getSaveButton().isEnabled());
      // Both the player's own size and the size of the surrounding view are printed, so a script
      // can see whether the two fit together.
      if (auto* video = dynamic_cast<MultimediaPlayer*>(content))
        line << " player " << video->getWidth() << " " << video->getHeight() << " "
             << (video->isSized() ? "sized" : "unsized") << " "
             << (video->hasWrapperPage() ? "wrapper" : video->showsEmbedPage() ? "embed" : "empty")
             << " view " << view->getWidth() << " " << view->getHeight() << " shown "
             << int(video->isVisible());
      say(line);
    }
}

// A key press as the framework would report it on Linux: NAME is a single
// character or one of escape, return, tab, backspace, delete, left, right,
// up, down, home, end.
bool makeKey(const juce::StringArray& words, juce::KeyPress& key)
{
  const juce::String name = words[1];
  // Modifiers may come in any order from the third word on, and an unknown one rejects the key.
  // "ctrl" also sets the command flag, which JUCE treats as the same key on Linux.
  int modifiers = 0;
  for (int i = 2; i < words.size(); ++i)
  {
    if (words[i] == "shift")
      modifiers |= juce::ModifierKeys::shiftModifier;
    else if (words[i] == "ctrl")
      modifiers |= juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier;
    else if (words[i] == "alt")
      modifiers |= juce::ModifierKeys::altModifier;
    else
      return false;
  }
  // Names are compared exactly and before single characters are considered. A longer word that is
  // missing from this table is refused below.
  const std::pair<const char*, int> named[] = {
      {"escape", juce::KeyPress::escapeKey}, {"return", juce::KeyPress::returnKey},
      {"tab", juce::KeyPress::tabKey},       {"backspace", juce::KeyPress::backspaceKey},
      {"delete", juce::KeyPress::deleteKey}, {"left", juce::KeyPress::leftKey},
      {"right", juce::KeyPress::rightKey},   {"up", juce::KeyPress::upKey},
      {"down", juce::KeyPress::downKey},     {"home", juce::KeyPress::homeKey},
      {"end", juce::KeyPress::endKey}};
  for (const auto& [keyName, code] : named)
    if (name == keyName)
    {
      // On Linux escape, return, tab and backspace have codes below 32 and carry that code as
      // their text character as well. The arrows, home, end and delete have larger codes and carry
      // no text.
      key = juce::KeyPress(code, juce::ModifierKeys(modifiers), code < 32 ? juce::juce_wchar(code) : 0);
      return true;
    }
  if (name.length() != 1)
    return false;
  // The framework reports the typed character, and the lower-case key with
  // Ctrl or Alt.
  juce::juce_wchar c = name[0];
  // Shift changes the typed character but not the key code: "key a shift" gives code 97 with the
  // text A. A digit has no upper case, so "key 1 shift" still types 1.
  if ((modifiers & juce::ModifierKeys::shiftModifier) != 0)
    c = juce::CharacterFunctions::toUpperCase(c);
  key = juce::KeyPress(int(juce::CharacterFunctions::toLowerCase(name[0])), juce::ModifierKeys(modifiers), c);
  return true;
}

// A resource of the document holding the file's bytes (an image imported
// from them), the text of an address, or (import-audio) an audio file
// imported as the import dialog does.
bool addResource(Document& document, const juce::StringArray& words)
{
  // Exactly three words are required, so neither a path nor an address can contain a space.
  ResourceManager* manager = document.getResourceManager();
  if (manager == nullptr || words.size() != 3)
    return false;
  if (words[1] == "import-audio")
  {
    // As the import dialog imports a file: decoded and stored as FLAC.
    const juce::String path = snvtool::fileArgument(words[2].toStdString()).getFullPathName();
    // The count before the import is the index a new resource will get. If the import returns a
    // resource without lengthening the list, that index is not its own, and nothing is printed.
    const prim::int64 before = manager->getNumResources();
    if (manager->importResource<AudioResource>(prim::String(path)) != nullptr && manager->getNumResources() > before)
      say("resource " + juce::String(before) + " " + manager->getResource(before)->id.toString());
    return true;
  }
  juce::MemoryBlock bytes;
  // The byte count leaves out the terminating zero, so the resource holds the address text alone.
  if (words[1] == "address")
    bytes.append(words[2].toRawUTF8(), words[2].getNumBytesAsUTF8());
  else if (!snvtool::fileArgument(words[2].toStdString()).loadFileAsData(bytes))
  {
    say("Error: cannot open " + words[2]);
    return true;
  }
  std::unique_ptr<ResourceManager::Resource> resource;
  if (words[1] == "audio")
    resource = std::make_unique<AudioResource>(&document);
  else if (words[1] == "video" || words[1] == "address")
    resource = std::make_unique<VideoResource>(&document);
  else if (words[1] == "image")
  {
    // The picture is decoded from the bytes here. When that fails, the error counts as handled and
    // the unfinished resource is freed on return.
    auto image = std::make_unique<ImageResource>(&document);
    if (!image->importData(bytes.getData(), int(bytes.getSize())))
    {
      say("Error: not a picture: " + words[2]);
      return true;
    }
    resource = std::move(image);
  }
  else
    return false;
  // An import may already have filled in the data, which is then kept. Otherwise the resource
  // stores an unchanged copy of the bytes.
  if (resource->data == nullptr)
    resource->data = std::make_unique<juce::MemoryBlock>(bytes);
  // Printed before the resource is added, while the current count is still the index it will
  // receive and this function still owns it.
  say("resource " + juce::String(manager->getNumResources()) + " " + resource->id.toString());
  // Releasing the pointer hands the resource over, so it must not be touched here afterwards.
  manager->addResource(resource.release());
  return true;
}

// Runs one command; false (after an error line) for a command it does not know.
bool runCommand(Globals& globals, const juce::StringArray& words, const juce::File& crashFolder)
{
  const juce::String command = words[0];
  // The lock covers the lookup of the current document as well as the command itself, so work on
  // other threads that takes it cannot slip in between.
  const juce::ScopedLock hold(globals.lock);
  Document* document = globals.getCurrentDocument();

  if (command == "new")
  {
    // The pointer is not kept beyond this call. Later commands, and the closing loop in docRun,
    // reach the document through globals.
    document = new Document(globals);
    say("new " + quoted(document->getFileName()));
    return true;
  }
  if (command == "wait")
  {
    int ms = 0;
    if (!snvtool::numberArgument(words[1].toStdString(), ms))
      return false;
    // Timers and threads that need the lock could not proceed while the message loop runs, so it
    // is given up for that time and taken again on leaving. JUCE's lock is re-entrant: this frees
    // one level, so a caller that also held it would still block them.
    const juce::ScopedUnlock release(globals.lock);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    return true;
  }
  // Tried before the document check because these commands receive globals rather than a document,
  // and so can run when none is open.
  if (snvtool::runPersistenceCommand(globals, words, crashFolder))
    return true;
  // Reported as handled, so the script goes on. This also applies to a word that no handler would
  // know, since the handlers below are not asked.
  if (document == nullptr)
  {
    say("Error: no document for " + command);
    return true;
  }
  if (command == "edit")
  {
    // A fresh transaction for each "edit" makes it an undo step of its own. Two edits followed by
    // one "undo" leave the first in place.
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
    // Unlike the clear(true) of "close", this leaves the document in use: it is reset straight
    // away and later commands go on working with it.
    document->clear(false);
    document->reset();
  }
  else if (command == "close")
  {
    // The scripted message boxes supply the user's replies while this runs. Only a result of 1
    // clears the document; any other leaves it open, and the result is printed either way.
    const int answer = document->confirmClose();
    say("close " + juce::String(answer));
    // This must remain the last use of the document in this branch, because clear(true) ends its
    // use.
    if (answer == 1)
      document->clear(true);
  }
  else if (command == "state")
    printState(*document);
  else if (command == "panel" && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
    document->openPanel(prim::uint32(words[1].getIntValue()), new juce::Component);
  else if (command == "panels")
    printPanels(*document);
  else if (command == "close-panels")
    document->closeAllPanels(true);
  else if (command == "key")
  {
    juce::KeyPress key;
    Content* content = document->getContent();
    // A malformed key is refused before anything is sent to the content, so the error stops the
    // script without a half-delivered key.
    if (!makeKey(words, key) || content == nullptr)
      return false;
    say("consumed " + juce::String(content->keyPressed(key) ? 1 : 0));
  }
  else if (command == "resource")
    return addResource(*document, words);
  else if (runAttachmentCommand(*document, words))
    return true;
  else if (snvtool::runFileCommand(globals, *document, words))
    return true;
  else if (snvtool::runGradingCommand(globals, *document, words))
    return true;
  else if (snvtool::runAssignmentCommand(globals, *document, words))
    return true;
  else if (command == "attach" && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
  {
    // An index that yields no resource, or a document without a manager, prints an error and
    // counts as handled.
    ResourceManager* manager = document->getResourceManager();
    ResourceManager::Resource* resource = manager != nullptr ? manager->getResource(words[1].getIntValue()) : nullptr;
    if (resource == nullptr)
      say("Error: no resource " + words[1]);
    else
      document->OpenAttachment(resource->id);
  }
  else if (command == "waiting" && words[1] == "on")
  {
    // A timed assignment in the student role whose countdown has not started.
    DocumentTestAccess::setStudentRole(*document, true);
    DocumentTestAccess::setAssignmentTime(*document, 600);
    DocumentTestAccess::setCountingState(*document, 0);
  }
  // A drag in inches on a selected text box comes before the page's drag
  // in pixels.
  else if (!runScoreEditCommand(*document, words) && !runFlowEditCommand(globals, *document, words) &&
           !runNotationCommand(globals, *document, words) &&
           !(command == "drag" && document->getSelectedTextBox() != nullptr && runTextCommand(*document, words)) &&
           !runPageCommand(*document, words) && !runTextCommand(*document, words) &&
           !runQuestionCommand(globals, *document, words) &&
           !snvtool::runMusicEditorCommand(globals, *document, words) &&
           !runSideEditorCommand(globals, *document, words) &&
           !runTextStyleCommand(globals, *document, words) && !runFlowDumpCommand(*document, words))
    return false;
  // Reached when a branch above matched or a chained handler claimed the words. The chain stops at
  // the first handler that returns true, so the order decides who gets a word that several know. A
  // handler must return false before acting, or the next one would act on the same words.
  return true;
}
} // namespace

// Opens the same command set to callers outside this file. The lock is taken inside, so a caller
// need not hold it, and should not around "wait".
bool snvtool::runDocCommand(Globals& globals, const juce::StringArray& words, const juce::File& crashFolder)
{
  return runCommand(globals, words, crashFolder);
}

static int docRun(const snvtool::Args& args)
{
  bool window = false;
  std::deque<int> answers;
  std::string supportDir;
  std::string crashDir;
  std::string scriptPath;
  // The first word picks the subcommand and the rest are options. With no words at all the loop
  // does not run, and the empty script path leads to the usage line.
  for (size_t i = 0; i < args.size(); ++i)
  {
    if (i == 0)
    {
      // The copy drops the word "dump", so docDump sees just its own arguments.
      if (args[0] == "dump")
        return snvtool::docDump(snvtool::Args(args.begin() + 1, args.end()));
      if (args[0] != "run")
        return usage();
      continue;
    }
    int n = 0;
    // An option with a value takes the next word by advancing i. "--answer" may be repeated and
    // keeps its order; a second folder of the same kind or a second script matches no branch and
    // gives the usage line. So does an option at the end without its value, since a word starting
    // with "--" is not taken as a path.
    if (args[i] == "--window")
      window = true;
    else if (args[i] == "--answer" && i + 1 < args.size() && snvtool::numberArgument(args[i + 1], n))
      answers.push_back(n), ++i;
    else if (args[i] == "--support-dir" && i + 1 < args.size() && supportDir.empty())
      supportDir = args[++i];
    else if (args[i] == "--crash-dir" && i + 1 < args.size() && crashDir.empty())
      crashDir = args[++i];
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
    // Standard input is read to its end before the first command runs, so commands cannot be
    // answered interactively.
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

  // Done before the framework is initialised on the next step, not after.
  if (window)
    actAsStandaloneApplication();
  // Declared outside the block below, so the framework is still running when the documents, shells
  // and services in that block are destroyed.
  const juce::ScopedJuceInitialiser_GUI gui;
  int status = 0;
  // The run's settings and other kept files go to a private folder unless
  // a folder is named.
  prim::TemporaryFolder privateSupport;
  {
    // The block destroys Globals and everything using its support folder before the temporary
    // folder goes away, since locals are destroyed in reverse order.
    Globals globals;
    // getChildFile resolves a relative path against the working directory and takes an absolute
    // one as it is, so both forms work for the folder options.
    globals.supportDirectory = juce::File::getCurrentWorkingDirectory().getChildFile(
        supportDir.empty() ? privateSupport.path() : prim::TextFromUTF8(supportDir.c_str()));
    // No crash reports are taken unless a folder is named.
    const juce::File crashFolder =
        crashDir.empty() ? globals.supportDirectory.getChildFile("no-crash-reports")
                         : juce::File::getCurrentWorkingDirectory().getChildFile(prim::TextFromUTF8(crashDir.c_str()));
    // Both shells are built, but just one is attached, depending on the window option.
    HeadlessShell headless;
    WindowShell desktop;
    MediaPanels media;
    // Globals receives plain pointers to these locals. They must therefore live until the last
    // document is cleared at the end of the block.
    globals.media = &media;
    NotationServices notation(globals);
    globals.assessments = &notation;
    if (window)
      globals.shell = &desktop;
    else
      globals.shell = &headless;
    // Without a window there may be no X display to hold the clipboard.
    globals.systemClipboard = window;
    // The listener gets the width of the time text and cuts it off, so that output does not vary
    // with the clock. With a width of 8, "12:30:05 saved" becomes "log saved".
    globals.log.setListener(
        [](const juce::String& line, int timeWidth) { say("log" + line.substring(timeWidth)); });
    const SidePanelEditors editors(globals, window);
    if (window)
      snvtool::installStartTimerCommand(globals);
    ScriptedMessageBoxes boxes;
    boxes.answers = answers;
    // Box texts go to the same output as the log and the commands, so the printed order shows when
    // each box appeared.
    boxes.onShow = [](const juce::String& line) { say(line); };

    juce::StringArray lines;
    lines.addLines(script);
    for (const juce::String& raw : lines)
    {
      // Trimming allows indented commands and comments. A # counts as a comment only at the start
      // of a line; further on it is part of the command.
      const juce::String line = raw.trim();
      if (line.isEmpty() || line.startsWith("#"))
        continue;
      juce::StringArray words;
      // Splitting is at spaces alone and quotes group nothing; they stay in the words for the
      // handlers to join and strip. Together with the removal of empty words, mc 0  choice "New
      // York" yields five words, the last two being "New and York".
      words.addTokens(line, " ", "");
      words.removeEmptyStrings();
      // The first unknown or malformed command ends the script with status 1. Errors that a
      // command prints itself while returning true leave the status at 0.
      if (!runCommand(globals, words, crashFolder))
      {
        say("Error: unknown command: " + line);
        status = 1;
        break;
      }
    }

    // runCommand has released its lock by now, so it is taken again for the closing.
    const juce::ScopedLock hold(globals.lock);
    // Runs after a failed script too, and closes without asking, so no scripted answer is used up.
    // The loop relies on clear(true) taking the document out of globals; otherwise the same one
    // would be returned forever.
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }
  return status;
}

// docRun handles both "dump" and "run" under this one name. The help text is kept by hand apart
// from the handlers, so a new script command has to be added here as well to appear in it.
SNVTOOL_COMMAND("doc", "dump FILE - the containers and keys of a document file | run [--window] [--answer N]... [--support-dir DIR] [--crash-dir DIR] SCRIPT|- - run a document "
                       "script (new, edit, undo, redo, saved, changed, student on|off, set type N, post CODE, wait MS, "
                       "clear, close, state, flow-dump, page-info, panel TYPE, panels, close-panels, key NAME [shift] [ctrl] [alt], resource "
                       "audio|video|image FILE, resource address TEXT, attach N, attach-menu, attach-choose ID, attachments, waiting on, score FILE|--example NAME [--beam-style N], flow K [widths|regions|system I|"
                       "reflow [keep]|analyze|style S [now]|spaceheight H|annotate [now]|clear-markup|clear-highlights|"
                       "display-flags|incomplete|select none|house], "
                       "notes K, voices K S, flow K lock-note|lock-voice|note-rest|sonority-rest|chord-rest|voice-rest|"
                       "all-rest P.V, flow K note-lock|voice-lock P.V on|off, flow K set-all-rest on|off, flow K drag-rest "
                       "P.V OFFSET, flow K drag-note P.V POS ACC [reanalyze], flow K rests OP P.V|none [respace|on], flow K "
                       "space-rests P S, flow K candidates W A, flow K random-limits W A, flow K randomize [--seed N], flow K "
                       "transpose INTERVAL up|down, flow K graphics, flow K press P.V|token P|markup P.K|at X Y, flow K drag P.V "
                       "STEPS, flow K release, flow K selected, tip, type TEXT (on a selected score), editor, editor type TEXT|set TEXT|"
                       "set repeat N TEXT|key NAME [ctrl] [alt] [shift]|return, flow K entry P student|override|engine|author, "
                       "flow K friendly|token-lock P on|off, break W H, spacer H, "
                       "pagebreak, drop I, paper N, portrait, landscape, margins A B C D, pagelayout L, zoom Z, fit W H, "
                       "focus X Y, resize W H, press X Y, release X Y, cursor R before|after, select A B, "
                       "select-object N, drag X1 Y1 X2 Y2, wait-release MS, box W H R G B, picture FILE W H, paint OUT.png [--no-overlays], print, text "
                       "[key K] [size S] [width W] [border B] [margin M] [background R G B A] [frame R G B A] [student] "
                       "TEXT, boxes [chars], select I, type TEXT, event key|char|TYPE CODE MODS, click X Y [COUNT], drag X1 Y1 X2 Y2 (inches on "
                       "a selected text box), chars FIRST LAST KEY SIZE, cut, copy, paste, clipboard TEXT, runs, "
                       "bold, italic, justify left|center|right, size N, size-steps A B, colour R G B A, background R G B A, "
                       "student-edit on|off, edit-id TEXT, wait-edit-id MS TEXT, symbol N, refresh, style, history, controls [screen] (the text box editor), "
                       "question, mc K [choice TEXT [correct] [explain TEXT]|explain C TEXT|correct C on|off|"
                       "multi on|off|columns N|points P|bullet STYLE|click C|feedback|status|grade], incremental on|off, "
                       "settings-open, "
                       "settings, settings-set KEY TEXT, settings-save, clock DATE TIME, log-open, log CATEGORY TEXT, "
                       "log-save FILE, log-close, state-load, state-save, queue, queue-put METADATA.xml [COPY], login "
                       "NAME, agreement, record-agreement, reply-submit S..., reply-upload S..., reply-signin S..., course TITLE ENTRY..., reply-time TEXT|fail, "
                       "counter-advance MS, queue-report METADATA.xml DOCFILE [COPY], submit [errors] [old] [last], "
                       "now [fallback], init-time, cloud-server URL [CAFILE], documents-folder DIR, signed-in on|off [teacher], sign-in EMAIL PASSWORD, sign-in-visitor, timer-fire, account, teacher, save PATH [keep-name], save-memory, "
                       "load PATH [into], export PATH, metadata FILE.xml, grade-report, file-state, recent, "
                       "server-clock DATE TIME|none, reply 200 [FIELD=VALUE]...|reply CODE, start, tick N, "
                       "wait-counting MS, wait-left SECONDS MS, advance SECONDS, refresh (without a selected text box), finish, assignment)",
                docRun);
