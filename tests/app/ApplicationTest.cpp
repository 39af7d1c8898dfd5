// The application object's start-up, quit sequence, open-file events and
// shutdown, the Globals' teardown order, the translation, the agreement and
// the splash, under the test run's X server.
#include "app/EulaDialog.h"
#include "app/Menu.h"
#include "app/SonavertApplication.h"
#include "app/Translation.h"
#include "services/FileChoosers.h"
#include "services/Translation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace
{
// Takes Globals and the application object through whole lives and checks what they leave behind:
// the order of teardown steps, the boxes shown, the documents still listed and the files on disk.
// The teardown test gives Globals a shell whose parts share one step list and append to it as they
// are destroyed. The fixture instead starts a real application on a temporary support folder, with
// the answers to boxes and save dialogs set in advance, so no test waits for a user. Its tests
// call start() before they touch app.globals, which is null until then.
const juce::File resources(SNV_RESOURCES_DIR);

// Records the teardown's steps in order.
struct Steps
{
  juce::StringArray list;
  void add(const juce::String& step) { list.add(step); }
};

// Adds a recording destructor to a Base that can be instantiated by itself. The derived destructor
// runs before Base's own, so the name is logged as the part's destruction begins. Base needs a
// virtual destructor, or the override does not compile.
template <class Base> struct Recorded : Base
{
  // The extra arguments reach Base as lvalues, not forwarded, so a Base that takes a move-only
  // argument would not compile here.
  template <class... A> Recorded(Steps& steps, const char* name, A&&... a) : Base(a...), steps(steps), name(name) {}
  ~Recorded() override { steps.add(name); }
  // A reference to the shell's list, so the shell has to outlive the recorded parts that Globals
  // owns.
  Steps& steps;
  // Borrowed, not copied: pass a string literal or something else that outlives the part.
  const char* name;
};

// Written out instead of using Recorded, because MenuBarModel has pure virtual methods that need
// bodies.
struct RecordedMenu : juce::MenuBarModel
{
  RecordedMenu(Steps& steps) : steps(steps) {}
  ~RecordedMenu() override { steps.add("menu"); }
  juce::StringArray getMenuBarNames() override { return {}; }
  juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
  void menuItemSelected(int, int) override {}
  Steps& steps;
};

struct RecordedAudio : AudioMidiService
{
  RecordedAudio(Steps& steps) : steps(steps) {}
  ~RecordedAudio() override { steps.add("audio"); }
  void playTestChords() override {}
  void showAudioSettings() override {}
  void showSynthesizerSettings() override {}
  Steps& steps;
};

// A shell that makes recorded parts and closes the fake documents it is
// handed by taking them off the list.
struct RecordingShell : GlobalsShell
{
  Steps steps;
  // Null until globalsMade() runs. closeDocument() and terminateXmlParser() use it without a
  // check, so they may only be called after that.
  Globals* globals = nullptr;
  juce::File findResources() override { return resources; }
  void typefacesFailed(const prim::String&, const prim::String&) override { steps.add("typefaces failed"); }
  void globalsMade(Globals& made) override { globals = &made; }
  void installLanguage(int) override {}
  std::unique_ptr<juce::MenuBarModel> makeMenu(Globals&) override { return std::make_unique<RecordedMenu>(steps); }
  std::unique_ptr<AudioMidiService> makeAudioMidiManager(Globals&) override
  {
    return std::make_unique<RecordedAudio>(steps);
  }
  std::unique_ptr<juce::LookAndFeel> makeSkin(int) override
  {
    return std::make_unique<Recorded<juce::LookAndFeel_V4>>(steps, "skin");
  }
  void buildMarkupShapes(Globals&) override {}
  bool initialiseXmlParser(juce::String&) override { return true; }
  // Looks at the network member at the moment of the call, so the recorded text itself shows
  // whether the network manager went before the XML parser.
  void terminateXmlParser() override { steps.add(globals->network == nullptr ? "xml (network gone)" : "xml"); }
  void closeDocument(Document& document) override
  {
    // Looked up again at each close, so the step list proves the settings were on disk before the
    // first document went, not just at the end.
    const bool settingsSaved = globals->getSettingsFile().existsAsFile();
    // The pointer is really a small number, 1 to 3, and must never be dereferenced; it is only
    // turned back into that number here.
    const int index = int(reinterpret_cast<std::intptr_t>(&document));
    // Written while the teardown is under way, so the test can tell that the log still accepts
    // lines at this point.
    globals->writeLog("test", "closing " + juce::String(index));
    steps.add("close " + juce::String(index) + (settingsSaved ? " (settings saved)" : ""));
    globals->documents.removeFirstMatchingValue(&document);
  }
};
} // namespace

TEST(GlobalsTeardown, RunsInOrderAndTheLogClosesLast)
{
  actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support;
  // Declared outside the inner block because its step list is read after Globals is destroyed, and
  // the recorded parts write to it during that destruction.
  RecordingShell shell;
  juce::File logFolder;
  {
    // The inner block exists for its closing brace: leaving it destroys Globals, and that teardown
    // is what the test observes.
    Globals globals;
    // A fixed name, so the result does not depend on the account that runs the tests.
    globals.loginName = [] { return juce::String("ann"); };
    ASSERT_TRUE(globals.initialise(shell, juce::File(support.path())));
    // The shell has no factory for the command manager, so the test puts a recording one in place
    // itself.
    globals.commandManager = std::make_unique<Recorded<juce::ApplicationCommandManager>>(shell.steps, "commands");
    // Fake documents: the shell only takes them off the list.
    for (std::intptr_t i = 1; i <= 3; ++i)
      globals.documents.add(reinterpret_cast<Document*>(i));
    // Copied out now, since Globals is gone by the time the log is read.
    logFolder = globals.supportDirectory.getChildFile("log");

    EXPECT_EQ(globals.zoomFactors.size(), 41);
    EXPECT_EQ(globals.markupShapes.n(), 0); // the shell built none
    EXPECT_NE(globals.tooltipWindow, nullptr);
    EXPECT_TRUE(globals.documentsDirectory.isDirectory());
    // The last entry of the list is the current document: after adding 1, 2 and 3 that is 3.
    EXPECT_EQ(globals.getCurrentDocument(), reinterpret_cast<Document*>(3));
  }
  // Documents close from the back of the list, so 3 comes first. The interface parts follow only
  // when no document is left, and the XML parser ends after the network manager.
  EXPECT_EQ(shell.steps.list, juce::StringArray({"close 3 (settings saved)", "close 2 (settings saved)",
                                                 "close 1 (settings saved)", "menu", "audio", "commands", "skin",
                                                 "xml (network gone)"}));
  // Without a log file this is an empty File that reads as an empty string, so the size check
  // below fails instead of the indexing going wrong.
  const juce::File log = logFolder.findChildFiles(juce::File::findFiles, false, "*.txt").getFirst();
  juce::StringArray lines;
  lines.addLines(log.loadFileAsString());
  // The checks count from the end, so a blank line after the last entry would shift them by one.
  lines.removeEmptyStrings();
  ASSERT_GE(lines.size(), 3);
  // Only the ends are compared, which leaves out whatever the log puts in front of a message.
  EXPECT_TRUE(lines[lines.size() - 2].endsWith("closing 1"));
  EXPECT_TRUE(lines[lines.size() - 1].endsWith("APPLICATION QUIT"));
}

TEST(GlobalsTeardown, WithoutDocumentsTheCurrentDocumentIsNone)
{
  // Never initialised: the lookup has to cope with an empty list on a bare Globals.
  Globals globals;
  EXPECT_EQ(globals.getCurrentDocument(), nullptr);
}

TEST(GlobalsClipboard, TextCopiedElsewherePastesPlainAndEmptiesTheObjectClipboard)
{
  actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  TextCharacter styled;
  styled.code = 'a';
  // A size other than the plain default of 12, so a kept style can be told from a rebuilt one.
  styled.size = 30.0;
  globals.textClipboard.add(styled);
  juce::SystemClipboard::copyTextToClipboard("a");
  // The styled copy still matches what the clipboard holds: kept.
  EXPECT_EQ(globals.getTextClipboard()[0].size, 30.0);

  // One byte is enough to show below that newer text from elsewhere empties the object clipboard.
  globals.flowObjectClipboard.append("x", 1);
  // Three bytes of UTF-8 but two characters: the last two bytes are the single code 0xe9, so the
  // size checked below is 2, not 3.
  juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8("h\xc3\xa9"));
  const juce::Array<TextCharacter>& text = globals.getTextClipboard();
  ASSERT_EQ(text.size(), 2);
  EXPECT_EQ(text[1].code, 0xe9);
  EXPECT_EQ(text[0].size, 12.0);
  EXPECT_EQ(text[0].style, 0);
  EXPECT_EQ(text[0].colour.alpha, 1.0f);
  EXPECT_EQ(text[0].colour.red + text[0].colour.green + text[0].colour.blue, 0.0f);
  EXPECT_EQ(globals.flowObjectClipboard.getSize(), 0u);
}

TEST(Translation, ReadsTheBuiltInTextByItsRules)
{
  installInterfaceLanguage(1);
  // Keys in any case; a key given twice takes the later text.
  EXPECT_EQ(translateKey("labelfile"), "File");
  EXPECT_EQ(translateKey("TipShowClefs"), "Show clefs.");
  EXPECT_EQ(translateKey("LabelSonavertQuickStart"), "Sonavert QuickStart");
  EXPECT_EQ(translateKey("NoSuchKey"), "NoSuchKey");
  EXPECT_TRUE(getBuiltInTranslation().contains("language: English\ncountries: us gb au ca\n"));
  // An entry without the equals sign loads like the others.
  const juce::LocalisedStrings table("\"LabelLockNote\" \"Lock Note\"\n\"a\" = \"1\"\n\"A\" = \"2\"\n", true);
  EXPECT_EQ(table.translate("LabelLockNote"), "Lock Note");
  EXPECT_EQ(table.translate("a"), "2");

  // Codes 0 and 7 have no language name yet still show English text. Codes 2 to 4 have a name but
  // no built-in text, so the key itself comes back.
  const struct
  {
    int code;
    bool english;
    const char* name;
  } cases[] = {{0, true, "Undefined Language"}, {7, true, "Undefined Language"}, {1, true, "English"},
               {2, false, "\xe6\xad\xa3\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87"},
               {3, false, "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87"},
               {4, false, "\xed\x95\x9c\xea\xb5\xad\xec\x9d\x98"}};
  for (const auto& c : cases)
  {
    // The mappings are global to the process. Without this reset, a code that installs no table
    // could still show the English left by the case before it.
    juce::LocalisedStrings::setCurrentMappings(nullptr);
    installInterfaceLanguage(c.code);
    EXPECT_EQ(getInterfaceLanguage(), c.code);
    EXPECT_EQ(translateKey("LabelFile"), c.english ? "File" : "LabelFile") << c.code;
    // The names are raw UTF-8 bytes and must go through fromUTF8, because juce::String's plain
    // char constructor expects ASCII.
    EXPECT_EQ(getLanguageName(c.code), juce::String::fromUTF8(c.name)) << c.code;
  }
  // Puts English back for the tests that run later in the same process.
  installInterfaceLanguage(1);
}

// A started application with a scratch support folder whose agreement is
// answered, with scripted boxes and save dialogs.
class ApplicationTest : public testing::Test
{
protected:
  // Only prepares the application. These settings have to be in place before start() calls
  // initialise().
  ApplicationTest()
  {
    // Returns to JUCE's own default look, so a skin set by an earlier test is not carried into
    // this one.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    app.supportFolder = juce::File(support.path());
    app.resourcesFolder = resources;
    // The tests read quitRequested after a quit and go on using the application, so a quit must
    // not end the run.
    app.keepRunningAfterQuit = true;
    app.agreementAnswer = 1;
    previousChooser = installFileChooserLayer(&chooser);
  }
  // Shuts down while the scripted chooser is still installed, then restores the previous layer
  // before the chooser member is destroyed. A test may already have called shutdown() itself, so a
  // second call must do no harm.
  ~ApplicationTest() override
  {
    app.shutdown();
    installFileChooserLayer(previousChooser);
  }

  void start()
  {
    // Start-up prints its report to standard output; capturing it keeps the test log quiet and
    // lets a test check the lines.
    testing::internal::CaptureStdout();
    app.initialise({});
    startOutput = testing::internal::GetCapturedStdout();
  }

  juce::StringArray names() const
  {
    juce::StringArray list;
    for (Document* document : app.globals->documents)
      list.add(document->getDisplayName());
    return list;
  }

  // An empty File means the dialog was cancelled. That is the answer to a save until a test sets
  // saveAnswer, and always the answer when opening a file or choosing a folder.
  struct Chooser : FileChooserLayer
  {
    juce::File chooseFileToOpen(const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    juce::File chooseFileToSave(const juce::String&, const juce::File&, const juce::String&) override
    {
      return saveAnswer;
    }
    juce::File saveAnswer;
    juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
  } chooser;
  FileChooserLayer* previousChooser = nullptr;
  // Exists for its side effect. Members are built in declaration order, so the call runs before
  // gui initialises JUCE; the comma expression then supplies the stored true.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  // Declared before app, so it is destroyed after it and the support folder is there for as long
  // as the application is.
  prim::TemporaryFolder support;
  SonavertApplication app;
  ScriptedMessageBoxes boxes;
  juce::String startOutput;
};

TEST_F(ApplicationTest, StartsWithTheAgreementAndQuitsWithoutQuestionsWhenNothingChanged)
{
  EXPECT_EQ(app.getApplicationVersion(), ""); // no Globals yet
  start();
  ASSERT_NE(app.globals, nullptr);
  juce::StringArray lines;
  lines.addLines(startOutput);
  // Stops the test before the fixed indexes 0 to 6 below could run past the list.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], "Sonavert Build 1844");
  EXPECT_TRUE(lines[1].startsWith("resource directory is "));
  EXPECT_TRUE(lines[2].startsWith("Log files are in "));
  EXPECT_TRUE(lines[3].startsWith("Binary Data File: "));
  EXPECT_EQ(lines[4], "Sonavert Support Directory: " + app.supportFolder.getFullPathName());
  EXPECT_TRUE(lines[5].startsWith("JUCE Temp Directory: /tmp/"));
  EXPECT_TRUE(lines[6].startsWith("user's login id on this machine is "));

  EXPECT_EQ(app.getApplicationVersion(), "2.6.0 Beta");
  EXPECT_EQ(names(), juce::StringArray("Sonavert QuickStart"));
  EXPECT_EQ(app.globals->getCurrentDocument()->getWindow()->getName(), "Sonavert QuickStart");
  // Accepting fills the first window with the quick-start page, which starts
  // out unchanged so that quitting asks nothing.
  Document* first = app.globals->getCurrentDocument();
  ASSERT_NE(first->getFlow(), nullptr);
  EXPECT_GE(first->getFlow()->getObjectCount(), 4);
  EXPECT_FALSE(first->isChanged());
  EXPECT_EQ(app.globals->findOpenDocument("sonavert quickstart"), nullptr);
  EXPECT_EQ(app.globals->markupShapes.n(), MarkupShapeCount);
  EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), app.globals->skin.get());
  EXPECT_EQ(dynamic_cast<Menu*>(app.globals->menu.get())->getMenuBarNames(),
            juce::StringArray::fromTokens("File Edit View Cloud Media Window Help", false));
  // The registered commands fill the File menu, which has no Open Recent
  // without recent files.
  const juce::PopupMenu file = app.globals->menu->getMenuForIndex(0, "File");
  // Separators become "-", so the one string checks the grouping as well as the names and their
  // order.
  juce::StringArray items;
  for (juce::PopupMenu::MenuItemIterator it(file); it.next();)
    items.add(it.getItem().isSeparator ? "-" : it.getItem().text);
  EXPECT_EQ(items.joinIntoString("|"), "New|Open...|Reveal Sonavert Folder|-|Import MusicXML...|-|Save|Save As...|"
                                       "Export to PDF...|-|Grade Document|Retake Practice|Continue Practice|-|"
                                       "Update Assignment Information|Upload File to Sonavert Server|"
                                       "Resubmit Grade Report/Assignment|-|Close Window|Quit");

  // Fetched before shutdown(), which removes the folder and must be checked against the same path.
  const juce::File temporary = app.getTemporaryFolder();
  EXPECT_TRUE(temporary.isDirectory());
  app.systemRequestedQuit();
  EXPECT_TRUE(app.quitRequested);
  EXPECT_TRUE(boxes.shown.isEmpty());
  app.shutdown();
  EXPECT_FALSE(temporary.exists());
  EXPECT_TRUE(app.supportFolder.getChildFile("Sonavert.xml").existsAsFile());
}

TEST_F(ApplicationTest, QuitAsksForTheLastActivatedDocumentFirstAndStopsAtCancel)
{
  start();
  // A static flag that outlives each application object. Left set by an earlier test's quit, it
  // would suppress the reports question expected here.
  SonavertApplication::unsubmittedReportsAsked = false; // a new run
  Globals& globals = *app.globals;
  globals.queuedMetadata.add(new juce::XmlElement("metadata"));
  Document* a = globals.getCurrentDocument();
  Document* b = globals.createDocument();
  Document* c = globals.createDocument();
  for (Document* d : {a, b, c})
    d->setChanged();
  // The list goes from a, b, c to c, b, a and not to b, c, a, so the quit, working from the back,
  // asks about b second.
  globals.makeDocumentCurrent(a); // c, b, a
  // Copied because a is closed during the quit, while its name is still needed for the checks.
  const juce::String aName = a->getFileName(), bName = b->getFileName();

  // Reports: no; a: don't save; b: cancel.
  boxes.answers = {2, 2, 0};
  app.systemRequestedQuit();
  EXPECT_FALSE(app.quitRequested);
  // One box for the reports, one for a and one for b. The cancel at b means c is never asked
  // about.
  ASSERT_EQ(boxes.shown.size(), 3);
  EXPECT_TRUE(boxes.shown[0].contains("LabelUnsubmittedGrades") || boxes.shown[0].contains("Unsubmitted"));
  EXPECT_TRUE(boxes.shown[1].contains(aName + "?"));
  EXPECT_TRUE(boxes.shown[2].contains(bName + "?"));
  // A cancelled quit is not rolled back: a was given up before the cancel and stays closed.
  EXPECT_EQ(globals.documents, juce::Array<Document*>({c, b}));

  // Save through the dialog stops the quit as well; the reports question is
  // not asked again.
  boxes.answers = {1};
  // b has no file yet, so saving opens the dialog. The chooser's empty answer cancels it, which
  // keeps b open and adds just one box, making 4.
  app.systemRequestedQuit();
  EXPECT_EQ(boxes.shown.size(), 4);
  EXPECT_EQ(globals.documents.size(), 2);

  // While a task view runs modally a quit only sounds the alert.
  globals.modalLoopRunning = true;
  app.systemRequestedQuit();
  globals.modalLoopRunning = false;
  EXPECT_EQ(boxes.shown.size(), 4);
  EXPECT_EQ(globals.documents.size(), 2);

  // One "don't save" each for b and c. Two answers suffice because the reports question has
  // already been asked in this run.
  boxes.answers = {2, 2};
  app.systemRequestedQuit();
  EXPECT_TRUE(globals.documents.isEmpty());
  EXPECT_TRUE(app.quitRequested);
}

TEST_F(ApplicationTest, SaveAtQuitWritesTheOwnFileAndAFailedSaveStopsTheQuit)
{
  start();
  Globals& globals = *app.globals;
  Document* document = globals.getCurrentDocument();
  const juce::File folder = app.supportFolder.getChildFile("saved");
  juce::String path = folder.getChildFile("a.snv").getFullPathName();

  // A document changes by a flag (a grade, a setting) or by an edit in its
  // undo history; either must survive a save that cannot write.
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"flag", [&] { document->setChanged(); }},
      {"typed text", [&] { document->addTextAtCursor("x", true, false); }},
  };
  for (const auto& [what, edit] : edits)
  {
    SCOPED_TRACE(what);
    ASSERT_TRUE(folder.createDirectory());
    // Gives the document a file of its own, so the save at quit writes there directly instead of
    // opening a dialog.
    document->save(path, false);
    ASSERT_TRUE(document->hasFile());
    ASSERT_FALSE(document->hasUnsavedChanges());

    // The folder became a file: Save cannot write, so the document must stay
    // open with its edits instead of being closed by the quit.
    edit();
    ASSERT_TRUE(document->hasUnsavedChanges());
    // A plain file in the folder's place makes the path below it impossible to write whatever the
    // user's permissions, which a read-only folder would not guarantee.
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.create());
    boxes.answers = {1};
    boxes.shown.clear();
    app.systemRequestedQuit();
    EXPECT_FALSE(app.quitRequested);
    // An assertion, not an expectation, because the lines after it and the next round use the
    // document pointer.
    ASSERT_EQ(globals.documents, juce::Array<Document*>({document}));
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_TRUE(boxes.shown.joinIntoString("\n").contains("warning \"" + translateKey("LabelSaveError") + "\""))
        << boxes.shown.joinIntoString("\n");
    // Frees the name, so the folder can be created again by the next round or by the final save.
    ASSERT_TRUE(folder.deleteFile());
  }

  // With the folder back, Save writes the document's own file without a
  // dialog and the quit goes on.
  ASSERT_TRUE(folder.createDirectory());
  // The text typed in the last round is still unsaved, so the quit asks once and this answer saves
  // it.
  boxes.answers = {1};
  app.systemRequestedQuit();
  EXPECT_TRUE(app.quitRequested);
  EXPECT_TRUE(globals.documents.isEmpty());
  // The folder was deleted and made anew, so a file found here can only come from the save during
  // this quit.
  EXPECT_GT(folder.getChildFile("a.snv").getSize(), 0);
}

// A name typed without its extension in the save dialog is checked there as
// typed; the file the save then writes (the name with the extension) may be
// another document, open in another window.
TEST_F(ApplicationTest, SaveAsANameWithoutItsExtensionAsksBeforeReplacingThatFile)
{
  start();
  Document* document = app.globals->getCurrentDocument();
  const juce::File folder = app.supportFolder.getChildFile("lessons");
  ASSERT_TRUE(folder.createDirectory());
  // Both targets exist beforehand, so a save under the bare name "lesson" meets an existing file
  // once the extension is added.
  const juce::File other = folder.getChildFile("lesson.snv");
  const juce::File otherPdf = folder.getChildFile("lesson.pdf");
  ASSERT_TRUE(other.replaceWithText("the other window's document"));
  ASSERT_TRUE(otherPdf.replaceWithText("an earlier export"));
  document->addTextAtCursor("new work", true, false);
  chooser.saveAnswer = folder.getChildFile("lesson");

  // Answers 2 and 0 must both leave the target alone. The replacing case comes last because it
  // saves the document, and the others need unsaved changes.
  const struct
  {
    bool pdf;
    int answer;
    bool replaced;
  } cases[] = {{false, 2, false}, {false, 0, false}, {true, 2, false}, {false, 1, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "pdf " << c.pdf << " answer " << c.answer);
    const juce::File target = c.pdf ? otherPdf : other;
    const juce::String before = target.loadFileAsString();
    boxes.answers = {c.answer};
    boxes.shown.clear();
    // The second argument asks for Save As and the third for a PDF, so each case sets exactly one
    // of them.
    saveDocument(*document, !c.pdf, c.pdf);
    ASSERT_EQ(boxes.shown.size(), 1) << boxes.shown.joinIntoString("\n");
    EXPECT_TRUE(boxes.shown[0].startsWith("question")) << boxes.shown[0];
    EXPECT_TRUE(boxes.shown[0].contains(target.getFullPathName())) << boxes.shown[0];
    EXPECT_EQ(target.loadFileAsString() != before, c.replaced);
    EXPECT_EQ(document->hasUnsavedChanges(), !c.replaced);
    // Nothing may be written under the name as typed, whether the question was accepted or
    // refused.
    EXPECT_FALSE(folder.getChildFile("lesson").exists());
  }
  EXPECT_EQ(document->getFileName(), other.getFullPathName());

  // A name typed whole was asked about by the dialog itself.
  document->addTextAtCursor(" more", true, false);
  // The target exists again, but this time the chooser returns its exact name, so no second
  // question may appear.
  chooser.saveAnswer = other;
  boxes.answers.clear();
  boxes.shown.clear();
  saveDocument(*document, true, false);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("\n");
  EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(ApplicationTest, OpenFileEventsSplitQuotedNamesAndCloseAnUntouchedFirstDocument)
{
  start();
  Globals& globals = *app.globals;
  const juce::File folder = app.supportFolder.getChildFile("x");
  folder.createDirectory();
  // The first start's quick-start page holds content and is kept; an
  // untouched (empty) first document is what the event closes.
  Document* quickStart = globals.getCurrentDocument();
  juce::String saved = folder.getChildFile("a b.snv").getFullPathName();
  quickStart->save(saved, true);
  ASSERT_TRUE(folder.getChildFile("a b.snv").copyFileTo(folder.getChildFile("d.SNV")));
  // Created before the quick-start page is cleared, so the list is never empty in between.
  Document* first = globals.createDocument();
  quickStart->clear(true);
  ASSERT_EQ(globals.documents.getFirst(), first);

  // A damaged file opens no window and leaves the untouched first document.
  folder.getChildFile("damaged.snv").replaceWithText("Qvm2 and then nothing a document holds");
  boxes.shown.clear();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  app.anotherInstanceStarted(folder.getChildFile("damaged.snv").getFullPathName());
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(globals.documents, juce::Array<Document*>({first}));
  EXPECT_EQ(boxes.shown.size(), 1) << boxes.shown.joinIntoString("\n");

  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // Three names in three forms: double quotes around one with a space, then a bare one after a
  // tab, then single quotes after a line break. The bare one relies on the support folder's path
  // having no spaces.
  app.anotherInstanceStarted("\"" + folder.getChildFile("a b.snv").getFullPathName() + "\"\t" +
                             folder.getChildFile("c.txt").getFullPathName() + "\n'" +
                             folder.getChildFile("d.SNV").getFullPathName() + "'");
  const std::string out = testing::internal::GetCapturedStdout();
  // (The X server's complaints may come on standard error too.)
  EXPECT_NE(testing::internal::GetCapturedStderr().find("anotherInstanceStarted: numDocuments=1 numDroppedFiles=3\n\n"),
            std::string::npos);
  EXPECT_NE(out.find(folder.getChildFile("a b.snv").getFullPathName().toStdString() + "\n"), std::string::npos);
  EXPECT_NE(out.find(folder.getChildFile("d.SNV").getFullPathName().toStdString() + "\n"), std::string::npos);
  // One document was open, two .snv files are added and the untouched one is closed, which leaves
  // 2. The text file counts among the three dropped files but opens nothing, and the upper-case
  // extension is accepted.
  EXPECT_EQ(globals.documents.size(), 2);
  EXPECT_FALSE(globals.documents.contains(first));

  // Unbalanced quotes, a lone quote and many tokens are read without harm.
  testing::internal::CaptureStderr();
  app.anotherInstanceStarted("\"unbalanced x.txt ' " + juce::String::repeatedString("t ", 10000));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("numDocuments=2"), std::string::npos);
  EXPECT_EQ(globals.documents.size(), 2);
}

TEST(Agreement, LaysOutItsTextAndButtonsAndAnswersByTheButton)
{
  actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  globals.shell = &shell;
  // Never deleted here; clear(true) closes it at the end, after the inner block has destroyed the
  // dialog that was built on it.
  Document& document = *new Document(globals);
  {
    EulaDialog dialog(document);
    // The width is 8 + 392 + 8 and the height 8 + 160 + 8 + 24 + 8. The two buttons with their gap
    // take 96 + 8 + 96 = 200, so centring them starts the first at (408 - 200) / 2 = 104 and the
    // second at 208.
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 408, 208));
    EXPECT_EQ(dialog.text.getBounds(), juce::Rectangle<int>(8, 8, 392, 160));
    EXPECT_EQ(dialog.quitButton.getBounds(), juce::Rectangle<int>(104, 176, 96, 24));
    EXPECT_EQ(dialog.acceptButton.getBounds(), juce::Rectangle<int>(208, 176, 96, 24));
    EXPECT_TRUE(dialog.text.isReadOnly());

    const juce::StringArray lines = EulaDialog::getAgreementLines();
    EXPECT_EQ(lines.size(), 48);
    int headings = 0;
    for (const juce::String& line : lines)
      headings += line.startsWith("/b") ? 1 : 0;
    EXPECT_EQ(headings, 13);
    EXPECT_TRUE(lines[0].startsWith("/b"));
    // Headings show without their mark.
    EXPECT_TRUE(dialog.text.getText().startsWith(lines[0].substring(2) + "\n"));
    EXPECT_FALSE(dialog.text.getText().contains("/b"));

    for (bool accept : {false, true})
    {
      // Returns at once instead of blocking, so the same dialog can be clicked from here and shown
      // again for the other answer.
      dialog.enterModalState(false);
      (accept ? dialog.acceptButton : dialog.quitButton).triggerClick();
      // triggerClick() only posts the click; it is handled when the message loop runs.
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
      EXPECT_FALSE(dialog.isCurrentlyModal());
      EXPECT_EQ(dialog.accepted, accept);
    }
  }
  document.clear(true);
}

TEST(Splash, FadesOverThePagesAndIsGoneAtOnce)
{
  actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  globals.shell = &shell;
  Document& document = *new Document(globals);
  // Lets the messages from creating the window be handled before the splash is laid over its
  // pages.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  SonavertApplication::showStartupSplash(document, 5000);
  // Only the animator's fading picture of it is left.
  for (juce::Component* child : document.getContent()->getChildren())
    EXPECT_EQ(dynamic_cast<SonavertSplash*>(child), nullptr);
  EXPECT_TRUE(juce::Desktop::getInstance().getAnimator().isAnimating());
  // The picture's own pixel size, independent of the size at which the window shows it.
  EXPECT_EQ(SonavertSplash::getPicture().getWidth(), 1616);
  EXPECT_EQ(SonavertSplash::getPicture().getHeight(), 1000);
  document.clear(true);
}
