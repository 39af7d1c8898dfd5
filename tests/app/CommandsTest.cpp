// The command identifiers, the command table's names, keys and states over
// documents in every state, the actions that run without a dialog, the
// save dialog's proposed names, the sign-in form without a window, and
// signing in and out across several windows.
#include "network/CloudRecords.h"
#include "app/Commands.h"
#include "app/Menu.h"
#include "app/SignInControls.h"
#include "app/SonavertApplication.h"
#include "app/Window.h"
#include "services/Cipher.h"
#include "services/FileChoosers.h"
#include "services/Translation.h"
#include "services/TaskView.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "editors/Editors.h"
#include "generatorpanels/GeneratorDialog.h"
#include "generatorpanels/PGGEditor.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/ComponentTesting.h"
#include "tests/support/document/BoxFlowObject.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/DocumentTestAccess.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::File resources(SNV_RESOURCES_DIR);

// A flow object with an assessment, for the grading commands' conditions.
struct AssessedBox : BoxFlowObject
{
  explicit AssessedBox(Document& document) : BoxFlowObject(document, {1, 1}, lumo::Color()) {}
  bool hasAssessment() override { return true; }
};

std::unique_ptr<juce::XmlElement> assignmentMetadata(bool graded)
{
  auto metadata = std::make_unique<juce::XmlElement>("metadata");
  metadata->setAttribute("type", "course-assignment");
  auto* assignment = metadata->createNewChildElement("assignment");
  assignment->createNewChildElement("uploadfiletoserver")->addTextElement("1");
  if (graded)
    metadata->createNewChildElement("gradereport");
  return metadata;
}

struct Server : CourseServer
{
  juce::StringArray signIns;
  // When set, a sign-in is a teacher's: the account offers the teacher menu.
  NetworkManager* teacherOf = nullptr;
  int submitGradeReport(const juce::XmlElement&) override { return 0; }
  int getCurrentTime(juce::String&) override { return 0; }
  int uploadFile(const juce::String&, const juce::String&) override { return 0; }
  int signIn(const juce::String& user, const juce::String& password) override
  {
    signIns.add(user + ":" + password);
    if (teacherOf != nullptr)
    {
      teacherOf->account = std::make_unique<UserInformation>();
      teacherOf->account->showTeacherMenu = true;
    }
    return 200;
  }
};
} // namespace

TEST(CommandIds, KindInTheHighBitsIndexInTheLow)
{
  EXPECT_EQ(makeCommandId(3) + 7, 0x30007);
  EXPECT_EQ(commandKindFromId(makeCommandId(82) + 65535), 82);
  EXPECT_EQ(commandIndexFromId(makeCommandId(82) + 65535), 65535);
  // The shift keeps the sign: the kind of a negative identifier is negative.
  EXPECT_EQ(commandKindFromId(-1), -1);
  EXPECT_EQ(commandKindFromId(makeCommandId(-2) + 5), -2);
  EXPECT_EQ(commandIndexFromId(-1), 0xffff);

  juce::Array<juce::CommandID> ids{makeCommandId(1)};
  addCommandRun(ids, 51, 3);
  addCommandRun(ids, 63, 0);
  EXPECT_EQ(ids, juce::Array<juce::CommandID>({0x10000, 0x330000, 0x330001, 0x330002}));

  // The registered list: Quit after Close Window (there is no application
  // menu to hold it), and as many assignment entries as the network manager
  // counts.
  juce::Array<juce::CommandID> all;
  addAllCommands(all, 2);
  EXPECT_EQ(all.size(), 86);
  EXPECT_EQ(all.indexOf(makeCommandId(14)), all.indexOf(makeCommandId(6)) + 1);
  EXPECT_EQ(all.indexOf(makeCommandId(82) + 1), all.indexOf(makeCommandId(38)) + 2);
  EXPECT_EQ(all.getLast(), makeCommandId(69));
}

// A started application whose agreement is answered, with scripted boxes
// and file dialogs.
class CommandsTest : public testing::Test
{
protected:
  CommandsTest()
  {
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    app.supportFolder = juce::File(support.path());
    app.resourcesFolder = resources;
    app.keepRunningAfterQuit = true;
    app.agreementAnswer = 1;
    previousChooser = installFileChooserLayer(&chooser);
    testing::internal::CaptureStdout();
    app.initialise({});
    testing::internal::GetCapturedStdout();
    globals().systemClipboard = false;
    previousServer = globals().network->installServer(&server);
  }
  ~CommandsTest() override
  {
    globals().network->installServer(previousServer);
    app.shutdown();
    installFileChooserLayer(previousChooser);
  }

  Globals& globals() { return *app.globals; }
  Document& current() { return *globals().getCurrentDocument(); }

  juce::ApplicationCommandInfo info(int kind, int index = 0)
  {
    juce::ApplicationCommandInfo record(makeCommandId(kind) + index);
    app.getCommandInfo(record.commandID, record);
    return record;
  }
  bool active(int kind) { return (info(kind).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
  bool ticked(int kind) { return (info(kind).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
  void perform(int kind, int index = 0)
  {
    app.perform(juce::ApplicationCommandTarget::InvocationInfo(makeCommandId(kind) + index));
  }
  std::set<int> activeKinds()
  {
    juce::Array<juce::CommandID> all;
    addAllCommands(all, 0);
    std::set<int> kinds;
    for (juce::CommandID id : all)
      if (commandIndexFromId(id) == 0 && active(commandKindFromId(id)))
        kinds.insert(commandKindFromId(id));
    return kinds;
  }
  void closeAll()
  {
    while (!globals().documents.isEmpty())
      globals().documents.getLast()->clear(true);
  }
  TextBox* addTextBox(const juce::String& text)
  {
    current().addTextAtCursor(text, true, true);
    return current().getSelectedTextBox();
  }

  struct Chooser : FileChooserLayer
  {
    juce::StringArray asked;
    juce::Array<juce::File> starts;
    juce::File answer;
    juce::File chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
      asked.add("open " + title + " " + start.getFileName() + " " + patterns);
      starts.add(start);
      return answer;
    }
    juce::File chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
      asked.add("save " + title + " " + start.getFileName() + " " + patterns);
      starts.add(start);
      return answer;
    }
    juce::File chooseDirectory(const juce::String&, const juce::File&) override { return {}; }
  } chooser;
  FileChooserLayer* previousChooser = nullptr;
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder support;
  SonavertApplication app;
  ScriptedMessageBoxes boxes;
  Server server;
  CourseServer* previousServer = nullptr;
};

TEST_F(CommandsTest, HowToTopicsAndTheirArticles)
{
  EXPECT_EQ(GetHowToLabel(0), "Connecting to the Sonavert Cloud");
  EXPECT_EQ(GetHowToLabel(9), "Theory Symbol Cheat Sheet");
  EXPECT_TRUE(GetHowToLink(0).endsWith("/support?article=157"));
  EXPECT_TRUE(GetHowToLink(9).endsWith("/support?article=206"));
  for (int outside : {-1, 10, 65535})
  {
    EXPECT_EQ(GetHowToLabel(outside), "");
    EXPECT_EQ(GetHowToLink(outside), "");
  }
}

TEST_F(CommandsTest, NamesAndKeysFollowTheTable)
{
  struct Case
  {
    int kind, index;
    const char* name;
    const char* keys;
  } cases[] = {
      {1, 0, "New", "ctrl+N"},         {2, 0, "Open...", "ctrl+O"},
      {3, 2, "RecentlyOpened2", ""},   {7, 0, "Save", "ctrl+S"},
      {8, 0, "Save As...", ""},        {12, 0, "Continue Practice", "ctrl+alt+R"},
      {20, 0, "Redo", "ctrl+shift+Z"}, {28, 0, "Zoom In", "ctrl+="},
      {29, 0, "Zoom Out", "ctrl+-"},   {34, 0, "Vertical", "ctrl+3"},
      {37, 0, "Sign In...", ""},       {38, 0, "Auto SignIn", ""},
      {51, 4, "Window4", ""},          {63, 6, "Typing Roman Numerals", ""},
      {76, 0, "Text", ""},             {82, 0, "Assignment", ""},
  };
  for (const Case& c : cases)
  {
    const juce::ApplicationCommandInfo record = info(c.kind, c.index);
    EXPECT_EQ(record.shortName, c.name) << c.kind;
    EXPECT_EQ(describeKeys(record), c.keys) << c.kind;
  }
  // Sign In turns into Sign Out with the account, without re-registering.
  globals().network->account = std::make_unique<UserInformation>();
  EXPECT_EQ(info(37).shortName, "Sign Out...");

  // A kind without a row: the console line, an active record with no name.
  testing::internal::CaptureStdout();
  const juce::ApplicationCommandInfo unknown = info(99);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getCommandInfo: Unhanded command, ID=99\n");
  EXPECT_EQ(unknown.shortName, "");
  EXPECT_EQ(unknown.flags & juce::ApplicationCommandInfo::isDisabled, 0);
  testing::internal::CaptureStdout();
  perform(99);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "perform: Unhanded command, ID=99\n");
}

TEST_F(CommandsTest, ActiveCommandsFollowTheDocumentsState)
{
  // The rows active without a document, and those of any document.
  const std::set<int> always{1, 2, 3, 4, 14, 15, 38, 39, 40, 41, 49, 50, 51, 63, 64, 65, 66, 67, 68, 69};
  // A new document is a homework assignment: Toggle Student Role with it.
  const std::set<int> anyDocument{6, 28, 29, 30, 32, 33, 34, 35, 36, 43, 44, 48};
  const std::set<int> teacherOnly{5, 18, 42, 76, 77, 78, 79, 80, 81};
  const auto join = [](std::initializer_list<std::set<int>> sets) {
    std::set<int> all;
    for (const std::set<int>& s : sets)
      all.insert(s.begin(), s.end());
    return all;
  };
  const std::set<int> signIn{37, 46};

  struct Case
  {
    const char* state;
    std::function<void()> arrange;
    std::set<int> expected;
  };
  const std::vector<Case> cases = {
      {"no document", [&] { closeAll(); }, join({always, signIn})},
      {"no document, a queued report and imported scores",
       [&] {
         closeAll();
         globals().queuedMetadata.add(new juce::XmlElement("metadata"));
         globals().supportDirectory.getChildFile("Imported Scores").createDirectory();
       },
       join({always, signIn, {11, 47}})},
      {"a new document", [] {}, join({always, signIn, anyDocument, teacherOnly})},
      {"a text box with a selection",
       [&] { addTextBox("abcd")->setSelection({1, 3}); },
       join({always, signIn, anyDocument, teacherOnly, {7, 8, 19, 21, 22, 24, 25}})},
      {"a text box and text on the clipboard",
       [&] {
         addTextBox("abcd");
         globals().setTextClipboardFromText("xy");
       },
       join({always, signIn, anyDocument, teacherOnly, {7, 8, 19, 23, 24, 25}})},
      {"a student's text box that students may not edit, with a selection",
       [&] {
         addTextBox("abcd")->setSelection({1, 3});
         globals().setTextClipboardFromText("xy");
         DocumentTestAccess::setStudentRole(current(), true);
       },
       // Copy and Select All stay; Cut, Paste and Delete need an editable box.
       join({always, signIn, anyDocument, {7, 8, 19, 22, 25}})},
      {"objects on the flow-object clipboard, cursor between objects",
       [&] {
         current().getFlow()->addObject(new BoxFlowObject(current(), {1, 1}, lumo::Color()));
         globals().copyFlowObjects(*current().getFlow(), 0, 1);
         current().enterCursorMode();
       },
       join({always, signIn, anyDocument, teacherOnly, {7, 8, 23}})},
      {"a graded practice assignment of a student, incremental grading",
       [&] {
         Document& d = current();
         d.getFlow()->addObject(new AssessedBox(d));
         DocumentTestAccess::setMetadata(d, assignmentMetadata(true));
         DocumentTestAccess::setAssignmentType(d, 1);
         DocumentTestAccess::setIncrementalGrading(d, true);
         DocumentTestAccess::setStudentRole(d, true);
       },
       // A student's practice copy has no unsaved changes.
       join({always, signIn, anyDocument, {10, 12, 13, 16, 17, 48}})},
      {"a homework assignment counting down",
       [&] {
         Document& d = current();
         d.getFlow()->addObject(new AssessedBox(d));
         DocumentTestAccess::setMetadata(d, assignmentMetadata(true));
         DocumentTestAccess::setAssignmentType(d, 2);
         DocumentTestAccess::setStudentRole(d, true);
         DocumentTestAccess::setAssignmentTime(d, 60);
         DocumentTestAccess::setCountingState(d, 1);
       },
       join({always, signIn, anyDocument, {7, 8, 10, 16, 48}})},
      {"a timed assignment waiting for its countdown",
       [&] {
         Document& d = current();
         DocumentTestAccess::setMetadata(d, assignmentMetadata(false));
         DocumentTestAccess::setAssignmentType(d, 2);
         DocumentTestAccess::setStudentRole(d, true);
         DocumentTestAccess::setAssignmentTime(d, 60);
       },
       join({always, signIn, anyDocument, {16, 27, 48}})},
      {"the sign-in panel open",
       [&] { current().openPanel(20, new juce::Component); },
       join({always, {46}, anyDocument, teacherOnly})},
      {"a task view running modally", [&] { globals().modalLoopRunning = true; }, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.state);
    // Each state on a fresh current document.
    closeAll();
    globals().queuedMetadata.clear();
    globals().supportDirectory.getChildFile("Imported Scores").deleteRecursively();
    globals().clearClipboards();
    globals().modalLoopRunning = false;
    globals().createDocument();
    c.arrange();
    EXPECT_EQ(activeKinds(), c.expected);
    globals().modalLoopRunning = false;
  }
}

TEST_F(CommandsTest, OrientationTicksAndPageCommands)
{
  PageGroup& group = *current().getPageGroup();
  group.setPortrait(true);
  current().setUnchanged();
  EXPECT_TRUE(ticked(35));
  EXPECT_FALSE(ticked(36));
  // Choosing the orientation the page already has changes nothing to save.
  perform(35);
  EXPECT_FALSE(current().hasUnsavedChanges());
  perform(36);
  EXPECT_FALSE(group.isPortrait());
  EXPECT_TRUE(current().hasUnsavedChanges());
  EXPECT_FALSE(ticked(35));
  EXPECT_TRUE(ticked(36));
  // The page flow is view state and asks for no save.
  current().setUnchanged();
  perform(33);
  EXPECT_EQ(group.getLayout(), 2);
  EXPECT_TRUE(ticked(33));
  EXPECT_FALSE(ticked(32));
  EXPECT_FALSE(current().hasUnsavedChanges());
}

TEST_F(CommandsTest, TextBoxEditingCommands)
{
  TextBox* box = addTextBox("abcd");
  ASSERT_NE(box, nullptr);
  box->setCursor(4);
  perform(24);
  EXPECT_EQ(box->getPlainText(), "abc");

  // A selection goes and both clipboards keep what they held.
  globals().setTextClipboardFromText("keep");
  box->setSelection({1, 2});
  perform(24);
  EXPECT_EQ(box->getPlainText(), "ac");
  EXPECT_EQ(globals().textClipboard.size(), 4);

  // Copy from 1, 1 long; an empty box selects (0, 0).
  box->setSelection({1, 2});
  perform(22);
  ASSERT_EQ(globals().textClipboard.size(), 1);
  EXPECT_EQ(globals().textClipboard[0].code, juce::juce_wchar('c'));
  EXPECT_FALSE(globals().hasClipboardObjects());

  TextBox* empty = addTextBox("");
  ASSERT_NE(empty, nullptr);
  perform(25);
  EXPECT_EQ(empty->selection, juce::Range<int>(0, 0));
}

// Objects selected as a run, then a click into one of the text boxes and a
// word selected there: Cut, Copy and Delete work on that word, not on the
// run of whole objects selected before the click.
TEST_F(CommandsTest, TextCommandsAfterAClickIntoABoxLeaveTheObjectsSelectedBefore)
{
  struct Case
  {
    const char* name;
    int kind;
    const char* first;    // the first box's text afterwards
    int textClipboard;    // characters on the text clipboard afterwards
  };
  const Case cases[] = {{"Cut", 21, "alpha ", 4}, {"Copy", 22, "alpha beta", 4}, {"Delete", 24, "alpha ", 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    closeAll();
    globals().createDocument();
    Document& d = current();
    testing::internal::CaptureStdout();
    d.addTextAtCursor("alpha beta", false, false);
    d.addTextAtCursor("gamma", false, false);
    Flow& flow = *d.getFlow();
    ASSERT_EQ(flow.getObjectCount(), 2);
    auto* box = dynamic_cast<TextBox*>(flow.getObject(0));
    ASSERT_NE(box, nullptr);
    // Both boxes dragged over in the workspace.
    d.enterCursorMode();
    d.setSelectionRange(0, 2);
    ASSERT_EQ(d.getSelectedObjectRange(), prim::planar::IntVector(0, 1));
    // A click into the first box, as the window sends it.
    const FlowRegion& region = *box->regions[0];
    const Page& page = *d.getPageGroup()->getPage(region.getPage());
    const prim::planar::IntVector inside =
        d.getPageGroup()->toPixelPosition(page, region.getPosition() + region.getSize() * 0.5);
    d.getEventStack()->dispatch(InputEvent(inside, InputEvent::MouseDown, InputEvent::LeftButton));
    InputEvent up(inside, InputEvent::MouseUp, 0);
    up.mouseDownPosition = inside;
    d.getEventStack()->dispatch(up);
    ASSERT_EQ(d.getSelectedTextBox(), box);
    box->setSelection({6, 10});
    globals().clearClipboards();
    perform(c.kind);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(flow.getObjectCount(), 2);
    EXPECT_EQ(box->getPlainText(), c.first);
    EXPECT_EQ(globals().textClipboard.size(), c.textClipboard);
    EXPECT_FALSE(globals().hasClipboardObjects());
  }
}

// A picture file the insert-image command cannot read is reported in the
// window, naming the file; one it reads is inserted without a box.
TEST_F(CommandsTest, InsertImageTellsTheUserAboutAPictureItCannotRead)
{
  const juce::File pictures(SNV_TEST_DATA_DIR "/fixtures/pictures");
  Flow& flow = *current().getFlow();
  const prim::count before = flow.getObjectCount();
  for (const char* name : {"corrupt.png", "empty.png", "truncated.png"})
  {
    SCOPED_TRACE(name);
    boxes.shown.clear();
    chooser.answer = pictures.getChildFile(name);
    testing::internal::CaptureStdout();
    perform(77);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: file is bogus\n");
    EXPECT_EQ(flow.getObjectCount(), before);
    EXPECT_EQ(boxes.shown, juce::StringArray("warning \"Error Loading File\" \"File " +
                                             chooser.answer.getFullPathName() + " is bogus.\""));
  }

  boxes.shown.clear();
  chooser.answer = pictures.getChildFile("small.png");
  testing::internal::CaptureStdout();
  perform(77);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(flow.getObjectCount(), before + 1);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("\n");

  // Cancelling the chooser says nothing.
  chooser.answer = juce::File();
  perform(77);
  EXPECT_EQ(flow.getObjectCount(), before + 1);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("\n");
}

// A picture or a question selected by a click goes whole with Backspace,
// the forward Delete key or Edit > Delete, as one step that undo takes back;
// a student deletes nothing, and a selected text box keeps itself.
TEST_F(CommandsTest, DeleteTakesAClickedPictureOrQuestionAway)
{
  const juce::File picture(SNV_TEST_DATA_DIR "/fixtures/pictures/small.png");
  struct Way
  {
    const char* name;
    std::function<void(Document&)> press;
  };
  const auto key = [](prim::int32 code) {
    return [code](Document& d) { d.getEventStack()->dispatch(InputEvent(code, true, 0)); };
  };
  const std::vector<Way> ways = {
      {"Backspace", key(127)}, {"forward Delete", key(0xF728)}, {"Edit > Delete", [&](Document&) { perform(24); }}};
  // Plain editors of the two kinds, so the panel has them to show.
  EditPanel::EditorFactory previous = EditPanel::installEditorFactory(
      [](int kind, Document& document, EditPanel& panel) -> std::unique_ptr<EditPanel::Editor> {
        if (kind != 2 && kind != 22)
          return nullptr;
        return std::make_unique<EditPanel::Editor>(document, panel, kind, 0);
      });
  struct Object
  {
    const char* name;
    int insert, editor;
  };
  const std::vector<Object> objects = {{"picture", 77, 2}, {"question", 81, 22}};
  for (const auto& [object, insert, editor] : objects)
    for (const Way& way : ways)
    {
      SCOPED_TRACE(std::string(object) + ", " + way.name);
      closeAll();
      globals().createDocument();
      Document& d = current();
      current().addTextAtCursor("before", false, false);
      chooser.answer = picture;
      testing::internal::CaptureStdout();
      perform(insert);
      testing::internal::GetCapturedStdout();
      Flow& flow = *d.getFlow();
      ASSERT_EQ(flow.getObjectCount(), 2);
      FlowObject* inserted = flow.getObject(1);
      d.selectFlowObject(inserted);
      ASSERT_EQ(d.getSelectedFlowObject(), inserted);
      Framework& frame = *dynamic_cast<Window*>(d.getWindow())->getFramework();
      EXPECT_TRUE(frame.isShowingEditor(editor));
      EXPECT_TRUE(active(24));

      DocumentTestAccess::setStudentRole(d, true);
      EXPECT_FALSE(active(24));
      way.press(d);
      EXPECT_EQ(flow.getObjectCount(), 2);
      DocumentTestAccess::setStudentRole(d, false);

      way.press(d);
      EXPECT_EQ(flow.getObjectCount(), 1);
      EXPECT_TRUE(d.isCursorMode());
      EXPECT_EQ(d.getSelectedFlowObject(), nullptr);
      EXPECT_FALSE(active(24));
      // The panel says nothing is selected instead of a greyed editor of
      // the object that went.
      EXPECT_TRUE(frame.isShowingEditor(0));
      perform(19);
      ASSERT_EQ(flow.getObjectCount(), 2);
      EXPECT_EQ(flow.getObject(1), inserted);

      // The object leaving while selected in another way (its insertion
      // undone) takes its editor along as well.
      d.selectFlowObject(inserted);
      ASSERT_TRUE(frame.isShowingEditor(editor));
      perform(19);
      EXPECT_EQ(flow.getObjectCount(), 1);
      EXPECT_TRUE(frame.isShowingEditor(0));
    }
  EditPanel::installEditorFactory(std::move(previous));

  // A text box selected by a click takes the keys itself.
  closeAll();
  globals().createDocument();
  TextBox* box = addTextBox("ab");
  ASSERT_NE(box, nullptr);
  box->setCursor(2);
  current().getEventStack()->dispatch(InputEvent(0xF728, true, 0));
  current().getEventStack()->dispatch(InputEvent(127, true, 0));
  ASSERT_EQ(current().getFlow()->getObjectCount(), 1);
  EXPECT_EQ(box->getPlainText(), "a");
}

TEST_F(CommandsTest, NewIsHeldBackForASecond)
{
  const int before = globals().documents.size();
  perform(1);
  perform(1);
  EXPECT_EQ(globals().documents.size(), before + 1);
  juce::Thread::sleep(1100);
  perform(1);
  EXPECT_EQ(globals().documents.size(), before + 2);
}

TEST_F(CommandsTest, SaveDialogsProposeTheFilesName)
{
  Document& d = current();
  d.setChanged();
  d.setFilePath("x.snv");
  perform(18);
  d.setFilePath("");
  perform(18);
  perform(7);
  d.setFilePath("notes.txt");
  perform(8);
  ASSERT_EQ(chooser.asked.size(), 4);
  EXPECT_EQ(chooser.asked[0], "save Export to PDF x.pdf *.pdf");
  EXPECT_EQ(chooser.asked[1], "save Export to PDF .pdf *.pdf");
  EXPECT_EQ(chooser.asked[2], "save Save File .snv *.snv");
  EXPECT_EQ(chooser.asked[3], "save Save File As notes.txt.snv *.snv");

  // While the countdown runs Save only warns.
  DocumentTestAccess::setCountingState(d, 1);
  perform(7);
  EXPECT_EQ(chooser.asked.size(), 4);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].startsWith("warning \"Save File\"")) << boxes.shown[0];
}

TEST_F(CommandsTest, TogglingTheStudentRoleIsAChangeSaveWrites)
{
  // The teacher's assignment, saved: nothing to save until the role changes.
  current().setUnchanged();
  ASSERT_FALSE(active(8));
  perform(48);
  EXPECT_TRUE(current().isStudentRole());
  EXPECT_TRUE(current().hasUnsavedChanges());
  EXPECT_TRUE(active(7) && active(8));
}

TEST_F(CommandsTest, RemovingTheGradeReportLeavesTheRest)
{
  std::unique_ptr<juce::XmlElement> metadata = assignmentMetadata(true);
  removeGradeReport(*metadata);
  EXPECT_EQ(metadata->getChildByName("gradereport"), nullptr);
  EXPECT_NE(metadata->getChildByName("assignment"), nullptr);
  removeGradeReport(*metadata); // none left: nothing happens
  EXPECT_EQ(metadata->getNumChildElements(), 1);
}

TEST_F(CommandsTest, SignInWithoutAWindowIsADesktopViewThatSignsInAndCloses)
{
  closeAll();
  perform(37);
  TaskView* view = nullptr;
  for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    if (auto* found = dynamic_cast<TaskView*>(juce::Desktop::getInstance().getComponent(i)))
      view = found;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getType(), 20);
  const juce::Rectangle<int> display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
  EXPECT_EQ(view->getY(), display.getY() + 50);
  EXPECT_NEAR(view->getX() + view->getWidth() / 2, display.getCentreX(), 1);

  auto* form = dynamic_cast<SignInControls*>(view->getContentComponent());
  ASSERT_NE(form, nullptr);
  form->userField.setText("ann@example.org");
  form->passwordField.setText("pw");
  const juce::Component::SafePointer<TaskView> shown(view);
  form->buttonClicked(&form->signInButton);
  EXPECT_EQ(server.signIns, juce::StringArray("ann@example.org:pw"));
  EXPECT_TRUE(globals().network->isSignedIn());
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  EXPECT_EQ(shown.getComponent(), nullptr);
}

TEST_F(CommandsTest, TheSignInFormTakesTheKeysAwayFromTheDocument)
{
  // Opened over a document whose page has the keys, the form took none:
  // the address, the password and Return went into the document as a new
  // text box. The keys go to the first field left to fill; a stored
  // password is selected, so Return signs in and typing replaces it.
  struct Case
  {
    const char* user;
    const char* password;
    bool window;
    bool toPassword;
  };
  const Case cases[] = {
      {"", "", true, false},
      {"ann@example.org", "", true, true},
      {"ann@example.org", "pw-1", true, true},
      {"", "", false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(juce::String(c.user) + " " + c.password + (c.window ? " in the window" : " on the desktop"));
    globals().settings->setValue("TavrikId", c.user);
    globals().settings->setValue("Password", juce::String(c.password).isEmpty() ? juce::String()
                                                                                 : encryptString(c.password));
    SignInControls* form = nullptr;
    if (c.window)
    {
      Document& d = current();
      d.getContent()->grabKeyboardFocus();
      perform(37);
      form = dynamic_cast<SignInControls*>(d.getPanelContent(20));
    }
    else
    {
      closeAll();
      perform(37);
      for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* view = dynamic_cast<TaskView*>(juce::Desktop::getInstance().getComponent(i)))
          form = dynamic_cast<SignInControls*>(view->getContentComponent());
    }
    ASSERT_NE(form, nullptr);
    juce::TextEditor& expected = c.toPassword ? form->passwordField : form->userField;
    // The window manager's answer to the focus request comes back through
    // the message loop.
    for (int waited = 0; waited < 10000 && !expected.hasKeyboardFocus(false); waited += 20)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(expected.hasKeyboardFocus(false));
    EXPECT_EQ(expected.getHighlightedRegion(), juce::Range<int>(0, expected.getTotalNumChars()));
    if (c.window)
      current().closePanel(20, true);
    else
      TaskView::dismiss(dynamic_cast<TaskView*>(form->getParentComponent()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  }
}

TEST_F(CommandsTest, WindowCommandBringsTheNthDocumentWindowToTheFront)
{
  // The activation comes back from the X server: wait on it, not a time.
  const auto becomesCurrent = [this](Document* expected) {
    for (int waited = 0; waited < 10000 && globals().getCurrentDocument() != expected; waited += 20)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return globals().getCurrentDocument() == expected;
  };
  Document* first = &current();
  Document* second = globals().createDocument();
  ASSERT_NE(second, nullptr);
  perform(51, 0);
  EXPECT_TRUE(becomesCurrent(first));
  perform(51, 1);
  EXPECT_TRUE(becomesCurrent(second));
  // No such window: nothing is brought forward. Only the command's own step
  // is looked at: a late activation from the X server, which the tests beside
  // this one share, may still arrive afterwards.
  perform(51, 7);
  EXPECT_EQ(globals().getCurrentDocument(), second);
}

TEST_F(CommandsTest, DialogsAfterTheirFolderWasDeletedStartInTheNearestFolderLeft)
{
  // The first dialog ends in a folder that is deleted before the next one.
  const juce::File folder = juce::File(support.path()).getChildFile("lessons").getChildFile("week 1");
  ASSERT_TRUE(folder.createDirectory());
  Document& d = current();
  d.setChanged();
  chooser.answer = folder.getChildFile("a.snv");
  perform(8);
  ASSERT_EQ(chooser.starts.size(), 1);
  ASSERT_TRUE(juce::File(support.path()).getChildFile("lessons").deleteRecursively());
  chooser.answer = juce::File();
  perform(8);
  perform(2);
  ASSERT_EQ(chooser.starts.size(), 3);
  // Save As keeps the file's name, Open starts in the folder itself.
  EXPECT_EQ(chooser.starts[1], juce::File(support.path()).getChildFile("a.snv")) << chooser.starts[1].getFullPathName();
  EXPECT_EQ(chooser.starts[2], juce::File(support.path())) << chooser.starts[2].getFullPathName();
  // The document was saved where the first dialog said and is still whole.
  EXPECT_EQ(globals().documents.size(), 1);
  EXPECT_EQ(current().getFileName(), folder.getChildFile("a.snv").getFullPathName());
}

TEST_F(CommandsTest, WindowMenuShortensVeryLongTitles)
{
  Document* first = &current();
  Document* second = globals().createDocument();
  ASSERT_NE(second, nullptr);
  auto* window = dynamic_cast<Window*>(second->getWindow());
  ASSERT_NE(window, nullptr);
  const juce::String title = juce::String::repeatedString("Chorale ", 1250);
  window->setName(title);
  Menu menu(globals());
  juce::PopupMenu items = menu.getMenuForIndex(6, translateKey("LabelWindow"));
  juce::StringArray texts;
  for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
    texts.add(it.getItem().text);
  ASSERT_EQ(texts.size(), 2) << texts.joinIntoString("|");
  const juce::String& shown = texts[texts[0].length() > texts[1].length() ? 0 : 1];
  EXPECT_EQ(shown.length(), Menu::maxWindowItemLength);
  EXPECT_TRUE(title.startsWith(shown.dropLastCharacters(3)));
  EXPECT_TRUE(shown.endsWith("..."));
  // Its item still brings that window to the front.
  const auto becomesCurrent = [this](Document* expected) {
    for (int waited = 0; waited < 10000 && globals().getCurrentDocument() != expected; waited += 20)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return globals().getCurrentDocument() == expected;
  };
  perform(51, 1 - texts.indexOf(shown));
  EXPECT_TRUE(becomesCurrent(first));
  perform(51, texts.indexOf(shown));
  EXPECT_TRUE(becomesCurrent(second));
}

TEST_F(CommandsTest, AShortcutTakesTheNumberBeingTypedIntoAPanelFirst)
{
  // A box of the edit panel in which the teacher has typed 55 over 60 and
  // pressed Ctrl+S before leaving it.
  Document& d = current();
  const juce::File file = juce::File(support.path()).getChildFile("typed.snv");
  chooser.answer = file;
  EditPanel& panel = dynamic_cast<Window*>(d.getWindow())->getFramework()->getEditPanel();
  juce::Slider box(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
  box.setRange(50, 100, 1);
  box.setValue(60, juce::dontSendNotification);
  box.onValueChange = [&] {
    GradeDistribution distribution = d.getGradeDistribution();
    setGradeDistributionValue(distribution, 12, box.getValue());
    d.setGradeDistribution(distribution);
    d.setChanged();
  };
  box.setBounds(0, 0, 80, 24);
  panel.addAndMakeVisible(box);
  juce::Label* text = nullptr;
  for (juce::Component* child : box.getChildren())
    if (auto* label = dynamic_cast<juce::Label*>(child))
      text = label;
  ASSERT_NE(text, nullptr);
  text->showEditor();
  ASSERT_NE(text->getCurrentTextEditor(), nullptr);
  text->getCurrentTextEditor()->setText("55", true);

  perform(7);
  panel.removeChildComponent(&box);
  EXPECT_FALSE(d.hasUnsavedChanges());
  EXPECT_EQ(box.getValue(), 55.0);
  // Read back from a copy: the file itself is open in its window.
  const juce::File copy = file.getSiblingFile("copy.snv");
  ASSERT_TRUE(file.copyFileTo(copy));
  Document* saved = globals().createDocument();
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(saved->load(copy.getFullPathName(), true), nullptr);
  EXPECT_EQ(getGradeDistributionValue(saved->getGradeDistribution(), 12), 55.0);
}

TEST_F(CommandsTest, SigningInAndOutReachesEveryWindowAlsoTheOneTheGeneratorsOpened)
{
  // The real side panels from here on: a teacher's second window shows the
  // score generators, whose SATB page opens a group's models in a third.
  struct RealEditors
  {
    EditPanel::EditorFactory previous = installEditors();
    RealEditors() { installGeneratorDialog(); }
    ~RealEditors() { EditPanel::installEditorFactory(std::move(previous)); }
  } editors;
  server.teacherOf = globals().network.get();
  const auto frameOf = [](Document* d) -> Framework& { return *dynamic_cast<Window*>(d->getWindow())->getFramework(); };
  // The activation comes back from the X server: wait on it, not a time.
  const auto makeCurrent = [this, &frameOf](Document* d) {
    dynamic_cast<Window*>(d->getWindow())->focusContent();
    for (int waited = 0; waited < 10000 && globals().getCurrentDocument() != d; waited += 20)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return globals().getCurrentDocument() == d && frameOf(d).getTopBar().isShowing();
  };
  const auto signIn = [this](Document* d) {
    perform(37);
    auto* form = dynamic_cast<SignInControls*>(d->getPanelContent(20));
    ASSERT_NE(form, nullptr);
    form->userField.setText("teacher@example.org");
    form->passwordField.setText("pw");
    form->buttonClicked(&form->signInButton);
    componenttest::deliverPendingMessages();
  };
  const auto expectBars = [&](const std::vector<Document*>& windows, bool signedIn) {
    for (Document* d : windows)
    {
      SCOPED_TRACE(d->getDisplayName());
      TopBar& bar = frameOf(d).getTopBar();
      EXPECT_EQ(bar.signInButton.getName(), signedIn ? "signout" : "signin");
      EXPECT_EQ(bar.signInButton.getTooltip(), signedIn ? "Sign out from Sonavert's content cloud."
                                                         : "Sign in to Sonavert's content cloud.");
      EXPECT_EQ(bar.teacherButton.isVisible(), signedIn);
    }
  };

  Document* first = &current();
  Document* generators = globals().createDocument();
  ASSERT_NE(generators, nullptr);
  signIn(generators);
  TopBar& generatorsBar = frameOf(generators).getTopBar();
  generatorsBar.buttonClicked(&generatorsBar.teacherButton);
  auto* dialog = dynamic_cast<ContentEditor*>(frameOf(generators).getEditPanel().getCurrentEditor());
  ASSERT_NE(dialog, nullptr);
  auto* satb = dynamic_cast<PGGEditor*>(dialog->tabs->getTabContentComponent(0));
  ASSERT_NE(satb, nullptr);
  satb->getCategoryBox().setSelectedId(1, juce::sendNotificationSync);
  satb->getList().scrollToEnsureRowIsOnscreen(0);
  auto* row = dynamic_cast<PGGListBoxModel::PGGListBoxRow*>(satb->getList().getComponentForRowNumber(0));
  ASSERT_NE(row, nullptr);
  testing::internal::CaptureStdout();
  row->showButton.triggerClick();
  componenttest::deliverPendingMessages();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(globals().documents.size(), 3);
  Document* models = globals().documents.getLast();
  ASSERT_NE(models, generators);
  ASSERT_NE(models, first);
  const std::vector<Document*> windows{first, generators, models};
  expectBars(windows, true);

  // Signed out, and then in again, from each window in turn. Taking the
  // generators' window off the generators must not make it the active one
  // halfway through: the sign-out then missed a window, and the keys left
  // the one the teacher was in.
  for (Document* given : {first, models, generators})
  {
    SCOPED_TRACE("given in " + given->getDisplayName());
    if (!globals().network->isSignedIn())
    {
      ASSERT_TRUE(makeCurrent(given));
      signIn(given);
      expectBars(windows, true);
      generatorsBar.buttonClicked(&generatorsBar.teacherButton);
    }
    ASSERT_TRUE(frameOf(generators).isShowingEditor(ContentEditor::kind));
    ASSERT_TRUE(makeCurrent(given));
    boxes.answers = {1};
    perform(37);
    componenttest::deliverPendingMessages();
    EXPECT_FALSE(globals().network->isSignedIn());
    expectBars(windows, false);
    EXPECT_TRUE(frameOf(generators).isShowingEditor(0));
    // The keys stay in the window the command was given in.
    EXPECT_EQ(globals().getCurrentDocument(), given);
  }
}
