#pragma once
// The process's application object: start-up (the Globals, the first
// document with the splash and the agreement, the queued grade reports),
// open-file events, the quit sequence and the shutdown. It also builds the
// parts of the Globals whose types lie in this library or above it.
#include "app/Window.h"
#include "app/WindowMessageBoxes.h"
#include "services/Globals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace prim
{
class TemporaryFolder;
}

class SonavertApplication : public juce::JUCEApplication, public GlobalsShell
{
public:
  SonavertApplication();
  ~SonavertApplication() override;

  // The running application object, or none when the framework's current
  // application is not one.
  static SonavertApplication* getInstance();
  static double getHighResolutionSeconds();

  const juce::String getApplicationName() override { return "Sonavert"; }
  const juce::String getApplicationVersion() override;
  bool moreThanOneInstanceAllowed() override { return true; }
  void initialise(const juce::String& commandLine) override;
  void shutdown() override;
  void anotherInstanceStarted(const juce::String& commandLine) override;
  void systemRequestedQuit() override;

  juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
  void getAllCommands(juce::Array<juce::CommandID>& commands) override;
  void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
  bool perform(const InvocationInfo& info) override;

  // At most once per run, when grade reports are queued: asks whether to
  // submit them now, and submits them on yes.
  static void warnAboutUnsubmittedGradeReports();
  // Lays the splash over the document's pages and fades it out.
  static void showStartupSplash(Document& document, int milliseconds);
  // Registers every command anew (at start-up and after each login reply,
  // which may change the number of downloadable assignments): identifiers
  // that are no longer listed reach nothing.
  void registerCommands();
  // The sign-in form with the stored user name and password: a panel of the
  // current document, or a window of its own without one. Kind 38 presses
  // its sign-in button (after the calling command) when both are stored.
  void showSignIn(int kind, Document* current);
  // Runs the agreement in the document's task view; true when accepted.
  bool showAgreement(Document& document);
  // When set (1 accept, 0 decline), the agreement answers itself once it is
  // shown (the developer harness).
  int agreementAnswer = -1;
  // How often the agreement was shown in this run.
  int agreementsShown = 0;

  // Set before initialise: where the settings, log and state live, where
  // the built-in files are (the defaults when empty), the maker of the
  // audio manager (from the media library), and what a typeface failure
  // does after its box (the program ends with status 1).
  juce::File supportFolder;
  juce::File resourcesFolder;
  std::function<std::unique_ptr<AudioMidiService>(Globals&)> audioMidiManagerFactory;
  std::function<void(const prim::String& title, const prim::String& text)> onTypefaceFailure;
  // Called as soon as the Globals exist, before the settings are read (the
  // developer harness installs its services and login name there).
  std::function<void(Globals&)> prepareGlobals;
  // When set, a quit that closed every document does not ask the framework
  // to quit (the developer harness ends on its own).
  bool keepRunningAfterQuit = false;
  // Set once a quit closed every document.
  bool quitRequested = false;
  // When set, start-up installs the window message boxes (the program, and
  // the developer harness with windows); else the message-box layer
  // installed before stays (tests' and the harness's scripted answers).
  bool installWindowMessageBoxes = false;
  WindowMessageBoxes windowMessageBoxes;

  Globals* globals = nullptr;

  // GlobalsShell
  juce::File findResources() override;
  void typefacesFailed(const prim::String& title, const prim::String& text) override;
  void globalsMade(Globals& made) override;
  void installLanguage(int language) override;
  std::unique_ptr<juce::MenuBarModel> makeMenu(Globals& made) override;
  std::unique_ptr<AudioMidiService> makeAudioMidiManager(Globals& made) override;
  std::unique_ptr<juce::LookAndFeel> makeSkin(int language) override;
  void buildMarkupShapes(Globals& made) override;
  bool initialiseXmlParser(juce::String& message) override;
  void terminateXmlParser() override;
  void closeDocument(Document& document) override;

  // The run's private temporary folder ("JUCE Temp Directory").
  juce::File getTemporaryFolder() const;
  // True from the moment the agreement was declined.
  bool declined = false;
  // A quit request by signal: declines the agreement while it is shown
  // (start-up then quits), else the quit sequence.
  void quitBySignal();

private:
  void listenForQuitSignals();

  WindowShell windowShell;
  MessageBoxLayer* previousMessageBoxes = nullptr;
  bool messageBoxesInstalled = false;
  // The scores and questions of the documents; made once the typefaces are
  // loaded, deleted after the Globals.
  std::unique_ptr<AssessmentServices> assessments;
  std::unique_ptr<prim::TemporaryFolder> temporaryFolder;
  std::unique_ptr<juce::Timer> quitSignalTimer;
  std::unique_ptr<juce::Timer> queuedInputWaker;
  juce::Component::SafePointer<juce::Component> agreement;

public:
  // Set once the unsubmitted-reports question was reached in this run.
  static bool unsubmittedReportsAsked;
};

// True on the platform whose desktop conventions the program was first
// made for; false on this build.
constexpr bool isMacPlatform()
{
  return false;
}

// Saves the document: straight to its own file when it has one and neither
// saveAs nor pdf is asked (the result of that save), else through the save
// dialog (false, whatever the dialog gave, so that a quit or a close stops
// after it).
bool saveDocument(Document& document, bool saveAs, bool pdf);

// Whether every path is a document file ("snv" in any case).
bool areDocumentFiles(const juce::StringArray& paths);

// Every window's menu bar reads the menu model of the Globals again (there
// is no main menu of the system here); nothing without a running
// application.
void refreshMainMenu();
// The run's private temporary folder (never the shared one), "/" and the
// name; empty without a running application or its folder.
juce::String getTemporaryFolderPath(const juce::String& name);
