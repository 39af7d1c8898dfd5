#include "app/SonavertApplication.h"

#include "app/Commands.h"
#include "app/DeveloperTools.h"
#include "app/EulaDialog.h"
#include "app/HelpDocuments.h"
#include "app/Menu.h"
#include "app/QueuedInputWaker.h"
#include "app/Skin.h"
#include "app/Translation.h"
#include "services/ChildProcess.h"
#include "services/FileChoosers.h"
#include "services/MessageBoxes.h"
#include "services/Paths.h"
#include "services/ResourcesFolder.h"
#include "assessment/NotationServices.h"
#include "cloud/CourseServerClient.h"
#include "cloud/OpenAssignment.h"
#include "services/Translation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "engraving/House.h"
#include "engraving/NotationShapes.h"
#include "primitives/String.h"
#include "primitives/TemporaryFolder.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <csignal>
#include <cstdio>

bool SonavertApplication::unsubmittedReportsAsked = false;

namespace
{
volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void onQuitSignal(int)
{
  quitSignalled = 1;
}

// Turns a SIGINT or SIGTERM into the quit sequence on the message thread,
// so that the save questions are asked as for any other quit request.
class QuitSignalTimer : public juce::Timer
{
public:
  void timerCallback() override
  {
    if (quitSignalled == 0)
      return;
    quitSignalled = 0;
    if (SonavertApplication* application = SonavertApplication::getInstance())
      application->quitBySignal();
  }
};

// The tokens of an open-file event: split at blanks, line feeds, carriage
// returns and tabs, double-quoted text kept together.
juce::StringArray splitCommandLine(const juce::String& line)
{
  juce::StringArray tokens;
  tokens.addTokens(line, " \n\r\t", "\"");
  tokens.removeEmptyStrings(false);
  return tokens;
}

// Reads a document file into the document, which reports its own failures.
bool openDocumentFile(Document& document, const juce::String& path)
{
  return document.load(path, false) != nullptr;
}

juce::String unquote(juce::String token)
{
  if (token.startsWithChar('"') || token.startsWithChar('\''))
    token = token.substring(1);
  if (token.endsWithChar('"') || token.endsWithChar('\''))
    token = token.dropLastCharacters(1);
  return token;
}
} // namespace

SonavertApplication::SonavertApplication() = default;

SonavertApplication::~SonavertApplication() = default;

SonavertApplication* SonavertApplication::getInstance()
{
  return dynamic_cast<SonavertApplication*>(juce::JUCEApplicationBase::getInstance());
}

void refreshMainMenu()
{
  SonavertApplication* application = SonavertApplication::getInstance();
  if (application != nullptr && application->globals != nullptr && application->globals->menu != nullptr)
    application->globals->menu->menuItemsChanged();
}

juce::String getTemporaryFolderPath(const juce::String& name)
{
  SonavertApplication* application = SonavertApplication::getInstance();
  if (application == nullptr || application->globals == nullptr ||
      application->globals->temporaryFolder == juce::File())
    return {};
  return application->globals->temporaryFolder.getFullPathName() + "/" + name;
}

double SonavertApplication::getHighResolutionSeconds()
{
  return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

const juce::String SonavertApplication::getApplicationVersion()
{
  if (globals == nullptr)
    return {};
  const juce::ScopedLock hold(globals->lock);
  return globals->version;
}

void SonavertApplication::listenForQuitSignals()
{
  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  quitSignalTimer = std::make_unique<QuitSignalTimer>();
  quitSignalTimer->startTimer(50);
}

void SonavertApplication::initialise(const juce::String& commandLine)
{
  // Past the file-size limit of the process a write fails like any other
  // (the save is reported, the old file stays); the limit's signal would
  // end the program and take every unsaved document with it.
  std::signal(SIGXFSZ, SIG_IGN);
  // The same for a pipe whose reader has gone: the standard output a
  // launcher or a terminal's pager closed, a child's input. The write fails
  // and the program goes on; the signal would end it at the next trace
  // line, unsaved work and all.
  failWritesToClosedPipes();
  prim::console << "Sonavert Build 1844\n";
  std::fflush(stdout);
  listenForQuitSignals();
  const double start = getHighResolutionSeconds();

  if (installWindowMessageBoxes && !messageBoxesInstalled)
  {
    previousMessageBoxes = installMessageBoxLayer(&windowMessageBoxes);
    messageBoxesInstalled = true;
  }
  temporaryFolder = std::make_unique<prim::TemporaryFolder>();
  auto* made = new Globals;
  made->shell = &windowShell;
  globals = made;
  if (!made->initialise(*this, supportFolder == juce::File() ? Globals::defaultSupportDirectory() : supportFolder))
  {
    // The typefaces could not be read: the box was shown, the program ends.
    setApplicationReturnValue(1);
    quit();
    return;
  }
  prim::console << "Sonavert Support Directory: " << globals->supportDirectory.getFullPathName() << "\n";
  prim::console << "JUCE Temp Directory: " << getTemporaryFolder().getFullPathName() << "\n";
  globals->temporaryFolder = getTemporaryFolder();

  const juce::ScopedLock hold(globals->lock);
  juce::LookAndFeel::setDefaultLookAndFeel(globals->skin.get());
  globals->startTime = start;
  registerCommands();

  Document* first = globals->createDocument();
  if (queuedInputWaker == nullptr)
    queuedInputWaker = startQueuedInputWaker();
  if (first != nullptr)
    showStartupSplash(*first, 5000);

  if (globals->needsAgreement())
  {
    bool accepted = false;
    if (first != nullptr)
      accepted = showAgreement(*first);
    if (!accepted)
    {
      declined = true;
      systemRequestedQuit();
      return;
    }
    globals->recordAgreement();
    if (first != nullptr && globals->documents.contains(first))
      MakeQuickStart(*first);
  }

  globals->submitQueuedGradeReports(false, true, false, first);
  if (globals->settings != nullptr && globals->settings->getBoolValue("AutoSignIn", false))
    globals->commandManager->invoke(juce::ApplicationCommandTarget::InvocationInfo(makeCommandId(38)), true);

  // A file manager or a terminal names the documents to open as arguments;
  // they take the way of documents named by the desktop to a running
  // program, last, since that may close the untouched first document.
  if (commandLine.trim().isNotEmpty())
    anotherInstanceStarted(commandLine);
}

void SonavertApplication::shutdown()
{
  if (globals != nullptr)
  {
    {
      const juce::ScopedLock hold(globals->lock);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    if (DeveloperTools* tools = getDeveloperTools())
      tools->shutdown(*globals);
    delete globals;
    globals = nullptr;
  }
  assessments.reset();
  if (messageBoxesInstalled)
  {
    installMessageBoxLayer(previousMessageBoxes);
    messageBoxesInstalled = false;
  }
  quitSignalTimer.reset();
  queuedInputWaker.reset();
  temporaryFolder.reset();
  std::fflush(stdout);
}

juce::File SonavertApplication::getTemporaryFolder() const
{
  return temporaryFolder != nullptr && temporaryFolder->isValid() ? juce::File(temporaryFolder->path())
                                                                   : juce::File();
}

void SonavertApplication::anotherInstanceStarted(const juce::String& commandLine)
{
  if (globals == nullptr)
    return;
  const juce::ScopedLock hold(globals->lock);
  juce::StringArray tokens = splitCommandLine(commandLine);
  std::fprintf(stderr, "anotherInstanceStarted: numDocuments=%d numDroppedFiles=%d\n\n", globals->documents.size(),
               tokens.size());
  std::fflush(stderr);
  bool created = false;
  for (juce::String& token : tokens)
  {
    token = unquote(token);
    if (!hasFileExtension(token, "snv"))
      continue;
    Document* made = globals->createDocument();
    if (made == nullptr)
      continue;
    const juce::String path = makeAbsolutePath(token);
    // A file that cannot be read leaves no empty window behind, and does not
    // take the place of the untouched first document.
    if (openDocumentFile(*made, path))
      created = true;
    else if (globals->documents.contains(made))
      made->clear(true);
    prim::console << path << "\n";
  }
  if (created && !globals->documents.isEmpty())
  {
    Document* oldest = globals->documents.getFirst();
    if (oldest->getFlow() == nullptr || oldest->getFlow()->getObjectCount() == 0)
      oldest->clear(true);
  }
}

void SonavertApplication::systemRequestedQuit()
{
  if (globals == nullptr)
  {
    quit();
    return;
  }
  const juce::ScopedLock hold(globals->lock);
  if (globals->modalLoopRunning)
  {
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
    return;
  }
  warnAboutUnsubmittedGradeReports();
  while (!globals->documents.isEmpty())
  {
    Document* last = globals->documents.getLast();
    const int answer = last->confirmClose();
    if (answer == 0)
      return;
    if (answer == 2 && !saveDocument(*last, false, false))
      return;
    last->clear(true);
  }
  quitRequested = true;
  // Called from a timer rather than here: after a nested loop (Close
  // Window's question about unsubmitted reports) the framework's main loop
  // misses a quit made inside the same event and waits for another event,
  // which never comes once the last window is gone.
  if (!keepRunningAfterQuit)
    juce::Timer::callAfterDelay(1, [] { juce::JUCEApplicationBase::quit(); });
}

void SonavertApplication::warnAboutUnsubmittedGradeReports()
{
  if (unsubmittedReportsAsked)
    return;
  unsubmittedReportsAsked = true;
  SonavertApplication* application = SonavertApplication::getInstance();
  if (application == nullptr || application->globals == nullptr)
    return;
  Globals& globals = *application->globals;
  if (globals.queuedMetadata.isEmpty())
    return;
  Document* current = globals.getCurrentDocument();
  if (askQuestion(translateKey("LabelUnsubmittedGrades"), translateKey("MsgUnsubmittedGrades"),
                  translateKey("LabelYes"), translateKey("LabelNo"), {}, current) == 1)
    globals.submitQueuedGradeReports(true, true, false, current);
}

juce::File SonavertApplication::findResources()
{
  return resourcesFolder != juce::File() ? resourcesFolder : findResourcesFolder();
}

void SonavertApplication::typefacesFailed(const prim::String& title, const prim::String& text)
{
  if (onTypefaceFailure)
  {
    onTypefaceFailure(title, text);
    return;
  }
  juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, juce::String::fromUTF8(title.utf8()),
                                    juce::String::fromUTF8(text.utf8()));
}

namespace
{
// The deployment's course server: read once, and kept until the process
// ends, since a network thread that the 500 ms stop left running may still
// be inside one of its requests.
void installDeployedServer(Globals& made)
{
  static bool read = false;
  static CourseServerClient* deployed = nullptr;
  if (!read)
  {
    read = true;
    deployed = makeDeployedClient(made, made.resourceDirectory).release();
  }
  if (deployed != nullptr)
  {
    deployed->attach(made);
    made.network->installServer(deployed);
  }
}
} // namespace

void SonavertApplication::globalsMade(Globals& made)
{
  globals = &made;
  // Every login reply may change the downloaded-assignment commands and the
  // teacher menu.
  made.network->hooks.refreshCommands = [this] { registerCommands(); };
  installAssignmentOpener(made);
  assessments = std::make_unique<NotationServices>(made);
  made.assessments = assessments.get();
  installDeployedServer(made);
  if (prepareGlobals)
    prepareGlobals(made);
}

void SonavertApplication::installLanguage(int language)
{
  installInterfaceLanguage(language);
}

std::unique_ptr<juce::MenuBarModel> SonavertApplication::makeMenu(Globals& made)
{
  return std::make_unique<Menu>(made);
}

std::unique_ptr<AudioMidiService> SonavertApplication::makeAudioMidiManager(Globals& made)
{
  return audioMidiManagerFactory ? audioMidiManagerFactory(made) : nullptr;
}

std::unique_ptr<juce::LookAndFeel> SonavertApplication::makeSkin(int language)
{
  return std::make_unique<Skin>(language);
}

void SonavertApplication::buildMarkupShapes(Globals& made)
{
  const NotationServices* notation = NotationServices::of(made);
  const modern::House defaults;
  made.buildMarkupShapes(modern::markupShapeSizes(notation != nullptr ? notation->houseStyle : defaults));
}

bool SonavertApplication::initialiseXmlParser(juce::String& message)
{
  try
  {
    xercesc::XMLPlatformUtils::Initialize("en_US");
    return true;
  }
  catch (const xercesc::XMLException& e)
  {
    char* text = xercesc::XMLString::transcode(e.getMessage());
    message = juce::String::fromUTF8(text != nullptr ? text : "");
    xercesc::XMLString::release(&text);
    return false;
  }
}

void SonavertApplication::terminateXmlParser()
{
  xercesc::XMLPlatformUtils::Terminate();
}

void SonavertApplication::closeDocument(Document& document)
{
  document.clear(true);
}

bool SonavertApplication::showAgreement(Document& document)
{
  EulaDialog dialog(document);
  if (agreementAnswer >= 0)
  {
    const juce::Component::SafePointer<EulaDialog> shown(&dialog);
    const bool accept = agreementAnswer == 1;
    juce::MessageManager::callAsync([shown, accept] {
      if (EulaDialog* d = shown.getComponent())
        (accept ? d->acceptButton : d->quitButton).triggerClick();
    });
  }
  agreement = &dialog;
  ++agreementsShown;
  document.showInTaskView(14, &dialog, true);
  agreement = nullptr;
  return dialog.accepted;
}

void SonavertApplication::showStartupSplash(Document& document, int milliseconds)
{
  WindowHost* host = document.getWindow();
  auto* window = dynamic_cast<Window*>(host);
  Content* content = document.getContent();
  if (window == nullptr || window->getFramework() == nullptr || content == nullptr)
    return;
  const juce::Rectangle<int> visible = window->getFramework()->getViewport().getViewArea();
  juce::Component* component = content;
  SonavertSplash splash(visible.getWidth(), visible.getHeight());
  component->addAndMakeVisible(splash);
  splash.toFront(false);
  juce::Desktop::getInstance().getAnimator().fadeOut(&splash, milliseconds);
}

Document* Globals::createDocument()
{
  const juce::ScopedLock hold(lock);
  return new Document(*this);
}

Document* Globals::findOpenDocument(const juce::String& name)
{
  for (Document* document : documents)
    if (document->getDisplayName() == name)
    {
      if (WindowHost* window = document->getWindow())
      {
        window->toFront();
        window->focusContent();
      }
      return document;
    }
  return nullptr;
}

bool areDocumentFiles(const juce::StringArray& paths)
{
  for (const juce::String& path : paths)
    if (!hasFileExtension(path, "snv"))
      return false;
  return true;
}

bool saveDocument(Document& document, bool saveAs, bool pdf)
{
  juce::String name = document.getFileName();
  if (!saveAs && !pdf && name.isNotEmpty() && document.hasFile())
  {
    // Written straight to its own file. A failed save (a full disk, a folder
    // turned read-only) is shown by the document and leaves its unsaved
    // changes, the flag and the edits of its undo history alike: the caller
    // must not close it then, or the edits are lost.
    juce::String path = name;
    document.save(path, false);
    return !document.hasUnsavedChanges();
  }
  juce::String titleKey = saveAs ? "LabelSaveFileAs" : pdf ? "LabelSaveFileAsPDF" : "LabelSaveFile";
  if (pdf && name.endsWith(".snv"))
    name = name.dropLastCharacters(4);
  const juce::String wanted = pdf ? ".pdf" : ".snv";
  if (!hasFileExtension(name, wanted))
    name += wanted;
  const juce::File chosen =
      browseForFileToSave(document.getGlobals(), translateKey(titleKey), name, pdf ? "*.pdf" : "*.snv");
  if (chosen != juce::File())
  {
    juce::String path = chosen.getFullPathName();
    // The dialog asked about replacing the name as typed; the extension the
    // save adds can make it a file that is already there (perhaps the one
    // another window shows), which is not replaced without the same question.
    const juce::File replaced(path + wanted);
    if (!path.endsWith(wanted) && replaced.exists()
        && showQuestion(TRANS("File already exists"),
                        TRANS("There's already a file called: FLNM").replace("FLNM", replaced.getFullPathName())
                            + "\n\n" + TRANS("Are you sure you want to overwrite it?"),
                        TRANS("Overwrite"), TRANS("Cancel"), {}, &document)
               != 1)
      return false;
    if (pdf)
      document.exportPdf(path);
    else
      document.save(path, false);
  }
  // A document that needed the dialog stops a quit once: the next request
  // finds it saved.
  return false;
}

void SonavertApplication::quitBySignal()
{
  if (auto* dialog = dynamic_cast<EulaDialog*>(agreement.getComponent()))
    dialog->quitButton.triggerClick();
  else
    systemRequestedQuit();
}
