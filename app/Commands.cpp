/*
 * Answers what each command is called, which key it has and whether it is active or ticked, from
 * one constant table. fillCommandInfo splits an identifier into kind and index, finds the kind's
 * row and runs the row's tests on a State made from the current document and the Globals. The
 * order of registration is listed apart from the table, in addAllCommands, so a new kind needs an
 * entry in both places. The other functions give the How-To texts and links and do work the
 * actions share, such as opening a file or choosing what Delete removes.
 */
#include "app/Commands.h"

#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/Links.h"
#include "services/Translation.h"
#include "assessment/MultipleChoiceFlow.h"
#include "document/Document.h"
#include "document/ImageFlow.h"
#include "document/Page.h"
#include "document/TextBox.h"
#include "assets/Resource.h"

namespace
{
// Plain ints, so that rows can join them with | and keep the result in Row::modifiers. JUCE's
// commandModifier is Cmd on macOS and Ctrl elsewhere.
constexpr int command = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int option = juce::ModifierKeys::altModifier;

// Runs in step with howToArticles: index 2 gives LabelHowToPitches and article 201. The bound 10
// stands again in GetHowToLabel, in GetHowToLink and in the run of kind 63, so a new topic has to
// change all of them.
const char* const howToKeys[] = {"LabelHowToConnecting",   "LabelHowToDownloading", "LabelHowToPitches",
                                 "LabelHowToScaleDegrees", "LabelHowToIntervals",   "LabelHowToChordSymbols",
                                 "LabelHowToRomans",       "LabelHowToGrading",     "LabelHowToShortcuts",
                                 "LabelHowToCheatSheet"};
const int howToArticles[] = {157, 158, 201, 202, 160, 156, 161, 159, 162, 206};

// What the active and ticked columns ask, from the current document (none
// possible) and the Globals.
struct State
{
  Globals& globals;
  Document* doc;

  // Not the opposite of teacherDocument(): with no document open both are false. A true result
  // also proves that doc is not null, which the row tests rely on.
  bool student() const { return doc != nullptr && doc->isStudentRole(); }
  bool teacherDocument() const { return doc != nullptr && !doc->isStudentRole(); }
  // An x of -1 in the range means that no objects are selected.
  bool objectsSelected() const { return doc != nullptr && doc->getSelectedObjectRange().x != -1; }
  bool objectToDelete() const { return doc != nullptr && selectedObjectToDelete(*doc) != nullptr; }
  TextBox* textBox() const { return doc != nullptr ? doc->getSelectedTextBox() : nullptr; }
  bool editableBox() const { return textBox() != nullptr && textBox()->isEditable(); }
  // Holds for a box that is not editable too, which is why Copy asks only this while Cut asks
  // editableBox() as well.
  bool boxSelection() const { return textBox() != nullptr && textBox()->hasSelection(); }
  bool boxHasText() const { return textBox() != nullptr && textBox()->characters.n() > 0; }
  bool clipboardHasText() const
  {
    // A tool without a system clipboard pastes from its own text clipboard.
    return globals.systemClipboard ? globals.getSystemClipboardText().isNotEmpty()
                                   : !globals.textClipboard.isEmpty();
  }
  // The size of page 0 stands for the whole document in the portrait and landscape ticks. Without
  // a page group or a page it falls back to a default Vector, so the tests need no check of their
  // own.
  prim::planar::Vector firstPage() const
  {
    PageGroup* group = doc != nullptr ? doc->getPageGroup() : nullptr;
    Page* page = group != nullptr && group->getPageCount() > 0 ? group->getPage(0) : nullptr;
    return page != nullptr ? page->dimensions : prim::planar::Vector();
  }
  // The modes asked for are 1, 2 and 3, by the rows 32, 33 and 34. Their ticks exclude each other
  // because one layout value is compared with each.
  bool layoutMode(prim::int64 mode) const
  {
    return doc != nullptr && doc->getPageGroup() != nullptr && doc->getPageGroup()->getLayout() == mode;
  }
  // One waiting entry in one of the three queues is enough to offer LabelRetransmitGrade, with or
  // without an open document.
  bool hasQueuedReports() const
  {
    return !globals.queuedMetadata.isEmpty() || !globals.queuedFiles.isEmpty() ||
           !globals.queuedFilesToUpload.isEmpty();
  }
  bool signedIn() const { return globals.network != nullptr && globals.network->isSignedIn(); }
};

// The tests are plain function pointers, so a lambda in the table may not capture and must take
// what it needs from the State. A null ticked means never ticked, but active is called without a
// check and must be set. A keyCode of 0 means no default key.
struct Row
{
  int kind;
  // Null for the kinds that shortName() names itself; other rows need a key because the default
  // branch there translates it.
  const char* key;
  bool ellipsis;
  int keyCode;
  int modifiers;
  bool (*active)(const State&);
  bool (*ticked)(const State&);
};

// For commands that work without a document. A running modal loop still switches them off in
// fillCommandInfo.
bool always(const State&)
{
  return true;
}
bool document(const State& s)
{
  return s.doc != nullptr;
}
bool teacherDocument(const State& s)
{
  return s.teacherDocument();
}

// The command table. Kinds 3, 37, 38, 51, 63 and 82 name themselves below.
const Row rows[] = {
    {1, "LabelNew", false, 'N', command, always, nullptr},
    {2, "LabelOpen", true, 'O', command, always, nullptr},
    {3, nullptr, false, 0, 0, always, nullptr},
    {4, "LabelClearMenu", false, 0, 0, always, nullptr},
    {5, "LabelImportMusicXML", true, 0, 0, teacherDocument, nullptr},
    {6, "LabelCloseWindow", false, 'W', command, document, nullptr},
    {7, "LabelSave", false, 'S', command, [](const State& s) { return s.doc != nullptr && s.doc->hasUnsavedChanges(); },
     nullptr},
    {8, "LabelSaveAs", true, 0, 0, [](const State& s) { return s.doc != nullptr && s.doc->hasUnsavedChanges(); },
     nullptr},
    {10, "LabelGradeDocument", false, 'G', command,
     [](const State& s) {
       // student() has to come first: && stops there when no document is open, before s.doc is
       // followed. The other tests that begin with student() or teacherDocument() depend on the
       // same order.
       return s.student() && s.doc->hasAssessment() && (s.doc->hasAssignmentMetadata() || s.doc->isLocalAssignment());
     },
     nullptr},
    {11, "LabelRetransmitGrade", false, 0, 0, [](const State& s) { return s.hasQueuedReports(); }, nullptr},
    {12, "LabelContinuePractice", false, 'R', command | option,
     [](const State& s) {
       // Shares the letter R with kind 13 and is told apart by the option modifier, so the two can
       // be active together without a clash of keys.
       return s.student() && s.doc->hasGradeReport() && s.doc->canContinuePractice();
     },
     nullptr},
    {13, "LabelRetakePractice", false, 'R', command,
     [](const State& s) { return s.student() && s.doc->hasGradeReport() && s.doc->isPractice(); }, nullptr},
    {14, "LabelQuit", false, 'Q', command, always, nullptr},
    {15, "LabelRevealSonavertFolder", false, 0, 0, always, nullptr},
    {16, "LabelUpdateAssInfo", false, 0, 0, [](const State& s) { return s.student() && s.doc->hasAssignmentMetadata(); },
     nullptr},
    {17, "LabelUploadFile", false, 0, 0,
     [](const State& s) {
       // The upload waits until the countdown is over and a grade report exists;
       // shouldUploadFile() has the last word.
       return s.student() && s.doc->hasAssignmentMetadata() && !s.doc->isCountingDown() && s.doc->hasGradeReport() &&
              s.doc->shouldUploadFile();
     },
     nullptr},
    {18, "LabelSaveAsPDF", true, 0, 0, teacherDocument, nullptr},
    {19, "LabelUndo", false, 'Z', command, [](const State& s) { return s.doc != nullptr && s.doc->canUndo(); }, nullptr},
    {20, "LabelRedo", false, 'Z', command | shift, [](const State& s) { return s.doc != nullptr && s.doc->canRedo(); },
     nullptr},
    {21, "LabelCut", false, 'X', command,
     [](const State& s) { return s.objectsSelected() || (s.editableBox() && s.boxSelection()); }, nullptr},
    {22, "LabelCopy", false, 'C', command, [](const State& s) { return s.objectsSelected() || s.boxSelection(); },
     nullptr},
    {23, "LabelPaste", false, 'V', command,
     [](const State& s) {
       // Two sources count: copied objects need only an open document, while text needs an
       // editable box to go into. The clipboard text is asked for last, so it is not read when the
       // cheaper tests already decide.
       return (s.doc != nullptr && s.globals.hasClipboardObjects()) || (s.editableBox() && s.clipboardHasText());
     },
     nullptr},
    {24, "LabelDelete", false, 0, 0,
     [](const State& s) { return s.objectsSelected() || s.objectToDelete() || (s.editableBox() && s.boxHasText()); },
     nullptr},
    {25, "LabelSelectAll", false, 'A', command, [](const State& s) { return s.boxHasText(); }, nullptr},
    {27, "LabelStartTimer", false, 0, 0, [](const State& s) { return s.doc != nullptr && s.doc->isWaitingForCountdown(); },
     nullptr},
    {28, "LabelZoomIn", false, '=', command, document, nullptr},
    {29, "LabelZoomOut", false, '-', command, document, nullptr},
    {30, "LabelZoomDefault", false, '0', command, document, nullptr},
    {32, "LabelContinuousHorizontal", false, '1', command, document, [](const State& s) { return s.layoutMode(1); }},
    {33, "LabelTwoPageVertical", false, '2', command, document, [](const State& s) { return s.layoutMode(2); }},
    {34, "LabelSinglePageVertical", false, '3', command, document, [](const State& s) { return s.layoutMode(3); }},
    {35, "LabelPortrait", false, 0, 0, document,
     [](const State& s) { return s.doc != nullptr && s.firstPage().y > s.firstPage().x; }},
    {36, "LabelLandscape", false, 0, 0, document,
     [](const State& s) { return s.doc != nullptr && s.firstPage().x >= s.firstPage().y; }},
    {37, nullptr, true, 0, 0, [](const State& s) { return s.doc == nullptr || !s.doc->isPanelOpen(20); }, nullptr},
    {38, nullptr, false, 0, 0, always, nullptr},
    {39, "LabelAudioSettings", true, 0, 0, always, nullptr},
    {40, "LabelSynthesizerSettings", true, 0, 0, always, nullptr},
    {41, "LabelTestPlayback", false, 0, 0, always, nullptr},
    {42, "LabelRecordAudio", true, 0, 0, [](const State& s) { return s.doc != nullptr && s.doc->isPanelAllowed(10); },
     nullptr},
    {43, "LabelImportVideo", true, 0, 0, document, nullptr},
    {44, "LabelImportAudio", true, 0, 0, document, nullptr},
    {45, "LabelResourceManager", true, 0, 0,
     [](const State& s) {
       // The manager may be null, so it is tested before its resources are counted; with 0
       // resources the command stays off.
       return s.teacherDocument() && s.doc->getResourceManager() != nullptr &&
              s.doc->getResourceManager()->getNumResources() > 0;
     },
     nullptr},
    {46, "LabelRevealLibraryFolder", false, 0, 0, [](const State& s) { return s.globals.supportDirectory.isDirectory(); },
     nullptr},
    {47, "LabelClearImportedScores", false, 0, 0,
     [](const State& s) { return s.globals.supportDirectory.getChildFile("Imported Scores").isDirectory(); }, nullptr},
    {48, "LabelToggleStudentRole", false, 0, 0, [](const State& s) { return s.doc != nullptr && s.doc->isAssignment(); },
     nullptr},
    {49, "LabelTeacherDocumentation", false, 0, 0, always, nullptr},
    {50, "LabelUpdateCourseInfo", false, 0, 0, always, nullptr},
    {51, nullptr, false, 0, 0, always, nullptr},
    {63, nullptr, false, 0, 0, always, nullptr},
    {64, "LabelVisitSonavertHomepage", false, 0, 0, always, nullptr},
    {65, "LabelVisitTavrikHomepage", false, 0, 0, always, nullptr},
    {66, "LabelAboutSonavert", false, 0, 0, always, nullptr},
    {67, "LabelTutorialIntroducingSonavert", false, 0, 0, always, nullptr},
    {68, "LabelQuickStart", false, 0, 0, always, nullptr},
    {69, "LabelSaveLogFile", true, 0, 0, always, nullptr},
    {76, "LabelTextBox", false, 0, 0, teacherDocument, nullptr},
    {77, "LabelImage", true, 0, 0, teacherDocument, nullptr},
    {78, "LabelScore", true, 0, 0, teacherDocument, nullptr},
    {79, "LabelLineFill", false, 0, 0, teacherDocument, nullptr},
    {80, "LabelPageFill", false, 0, 0, teacherDocument, nullptr},
    {81, "LabelMultiChoiceBox", false, 0, 0, teacherDocument, nullptr},
    {82, nullptr, false, 0, 0, always, nullptr},
};

// A linear search in which the first match wins, so a kind entered twice would leave its second
// row unused. Gives null for a kind without a row.
const Row* findRow(int kind)
{
  for (const Row& row : rows)
    if (row.kind == kind)
      return &row;
  return nullptr;
}

// Only kinds 3, 51 and 63 use the index: kind 3 with index 2 gives "RecentlyOpened2". A new row
// with a null key needs a case here.
juce::String shortName(const Row& row, const State& state, int index)
{
  switch (row.kind)
  {
  case 3:
    return "RecentlyOpened" + juce::String(index);
  // The label follows the sign-in state at the time of the call, so the record has to be filled
  // again after a change. The dots are added here because the row's ellipsis is read only in the
  // default branch.
  case 37:
    return translateKey(state.signedIn() ? "LabelSignOut" : "LabelSignIn") + "...";
  case 38:
    return "Auto SignIn";
  case 51:
    return "Window" + juce::String(index);
  case 63:
    return GetHowToLabel(index);
  case 82:
    return "Assignment";
  default:
    return translateKey(row.key) + (row.ellipsis ? "..." : "");
  }
}
} // namespace

// Adding the index fills the low 16 bits and leaves the kind alone: kind 3 starts at 196608, and
// its index 2 is 196610. A count of 0 or less adds nothing.
void addCommandRun(juce::Array<juce::CommandID>& commands, int kind, int count)
{
  for (int i = 0; i < count; ++i)
    commands.add(makeCommandId(kind) + i);
}

// Appends to the array without clearing it. A negative assignmentEntries counts as 0 and gives no
// entry of kind 82.
void addAllCommands(juce::Array<juce::CommandID>& commands, int assignmentEntries)
{
  const auto add = [&commands](std::initializer_list<int> kinds) {
    for (int kind : kinds)
      commands.add(makeCommandId(kind));
  };
  add({1, 2});
  // Eight entries, with the indices 0 to 7.
  addCommandRun(commands, 3, 8);
  add({4, 6});
#if !JUCE_MAC
  // Without an application menu, Quit sits at the end of the File menu.
  add({14});
#endif
  add({5, 7, 8, 18, 10, 16, 17, 11, 12, 13, 15, 19, 20, 21, 22, 23, 24, 25, 27, 78, 76, 81, 77, 79, 80, 30, 28,
       29, 35, 36, 32, 33, 34, 37, 38});
  // Indices past 65535 would run into the next kind.
  addCommandRun(commands, 82, juce::jlimit(0, 0xffff, assignmentEntries));
  add({39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50});
  addCommandRun(commands, 51, 8);
  addCommandRun(commands, 63, 10);
  add({68, 64, 65, 67, 66, 69});
}

juce::String GetHowToLabel(int index)
{
  return index >= 0 && index < 10 ? translateKey(howToKeys[index]) : juce::String();
}

// Index 2 gives the support address followed by "?article=201". The range test comes before the
// array is read, so -1 or 10 gives an empty string.
juce::String GetHowToLink(int index)
{
  return index >= 0 && index < 10 ? juce::String(links::productSupport) + "?article=" + juce::String(howToArticles[index])
                                  : juce::String();
}

juce::String teacherDocumentationAddress()
{
  return juce::String(links::productSupport) + "?category=84";
}

// The lock is held to the end, so the document found and the answers of the row's tests belong to
// the same moment for other threads that take this lock.
bool fillCommandInfo(Globals& globals, int id, juce::ApplicationCommandInfo& info)
{
  const juce::ScopedLock hold(globals.lock);
  // For example 1310720 is 20 << 16, so it splits into kind 20 (LabelRedo) and index 0.
  const int kind = commandKindFromId(id), index = commandIndexFromId(id);
  info.setActive(true);
  info.setTicked(false);
  const State state{globals, globals.getCurrentDocument()};
  const Row* row = findRow(kind);
  if (row != nullptr)
  {
    info.shortName = shortName(*row, state, index);
    // addDefaultKeypress appends, so filling the same record twice would list its key twice.
    if (row->keyCode != 0)
      info.addDefaultKeypress(row->keyCode, juce::ModifierKeys(row->modifiers));
    info.setActive(row->active(state));
    info.setTicked(row->ticked != nullptr && row->ticked(state));
  }
  // A task view's modal loop holds every command back, New included.
  if (globals.modalLoopRunning)
    info.setActive(false);
  // The modal check above also applies to a kind without a row, so such a record is inactive
  // during a modal loop.
  return row != nullptr;
}

// The modifiers come out in the fixed order ctrl, shift, alt, however the key was declared. A
// record without default keys gives an empty string.
juce::String describeKeys(const juce::ApplicationCommandInfo& info)
{
  juce::StringArray keys;
  for (const juce::KeyPress& key : info.defaultKeypresses)
  {
    juce::String text;
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isCommandDown())
      text << "ctrl+";
    if (mods.isShiftDown())
      text << "shift+";
    if (mods.isAltDown())
      text << "alt+";
    // Reads the key code as a character, which suits the letters, digits, = and - in the table:
    // kind 28 gives "ctrl+=".
    text << juce::String::charToString(juce::CharacterFunctions::toUpperCase(juce::juce_wchar(key.getKeyCode())));
    keys.add(text);
  }
  return keys.joinIntoString(" ");
}

void openDocumentWithDialog(Globals& globals, Document* current)
{
  // The document is created only after a file has been chosen, so a dialog that yields no existing
  // file leaves no empty document behind.
  const juce::File chosen = browseForFileToOpen(globals, translateKey("LabelOpenFile"), {}, "*.snv;*.pdf");
  if (!chosen.existsAsFile())
    return;
  if (current == nullptr)
    current = globals.createDocument();
  // Tested again because createDocument() may have given none.
  if (current != nullptr)
    current->load(chosen.getFullPathName(), false);
}

// Passing true deletes the element, so pointers into the report are invalid afterwards. Metadata
// without a report is left as it is.
void removeGradeReport(juce::XmlElement& metadata)
{
  if (juce::XmlElement* report = metadata.getChildByName("gradereport"))
    metadata.removeChildElement(report, true);
}

// Serves the active test of LabelDelete through State::objectToDelete(), so the menu and an action
// that calls it agree on what can go.
FlowObject* selectedObjectToDelete(const Document& document)
{
  if (document.isStudentRole())
    return nullptr;
  FlowObject* object = document.getSelectedFlowObject();
  // dynamic_cast on a null pointer gives null, so having nothing selected needs no test of its
  // own.
  if (dynamic_cast<ImageFlow*>(object) != nullptr || dynamic_cast<MultipleChoiceFlow*>(object) != nullptr)
    return object;
  return nullptr;
}
