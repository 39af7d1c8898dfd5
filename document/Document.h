#pragma once
// The assignment document that one window shows: the spine on which the rest
// of the document hangs. It owns its window, its stack of event handlers
// (the Content at the bottom, the page group and the flow of flow objects
// above it), its mouse-cursor stack, its undo manager and its animations, and
// carries the assignment state and the assignment metadata of its file.
//
// No object owns a Document. It enters the open-documents list of the Globals
// when it is reset, leaves it when it is cleared, and deletes itself when it
// is cleared with destruction.
#include "services/GradeDistribution.h"
#include "document/Messenger.h"
#include "primitives/List.h"
#include "primitives/Planar.h"
#include "primitives/String.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class Animation;
class Archive;
class AssessmentServices;
class Content;
class DocumentFile;
class EventStack;
class Flow;
class FlowObject;
class GlobalCursorBlink;
class Globals;
class MouseCursorStack;
class PageGroup;
struct PendingInfoRefresh;
class ResourceId;
class ResourceManager;
class TaskView;
class TextBox;
class WindowHost;
namespace menc
{
class Music;
}

class Document : public Messenger
{
public:
  // The countdown of a timed assignment: posts message 9 every second from
  // its own thread.
  class AssignmentTimer : public juce::HighResolutionTimer
  {
  public:
    explicit AssignmentTimer(Document& document) : document(document) {}
    ~AssignmentTimer() override { stopTimer(); }
    void hiResTimerCallback() override;

  private:
    Document& document;
  };

  // Rechecks the grade release (message 12).
  class ShowGradeTimer : public juce::Timer
  {
  public:
    explicit ShowGradeTimer(Document& document) : document(document) {}
    void timerCallback() override;

  private:
    Document& document;
  };

  // Rechecks the due date (message 11).
  class PastDueTimer : public juce::Timer
  {
  public:
    explicit PastDueTimer(Document& document) : document(document) {}
    void timerCallback() override;

  private:
    Document& document;
  };

  // Builds the members, resets the document (which opens its window) and
  // fits the zoom to the page width. Made with new.
  explicit Document(Globals& globals);
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Turns the document into a new empty document.
  void reset();
  // Tears the document down; with destroy the document deletes itself.
  void clear(bool destroy);

  void handleMessage(prim::uint64 code, prim::uint64 value, Animation* animation) override;
  using Messenger::handleMessage;
  // Message 1: command states changed.
  void postChanged();

  Globals& getGlobals() const { return *globals; }
  Content* getContent() const { return content; }
  WindowHost* getWindow() const { return window; }
  WindowHost* getFramework() const { return window; }
  MouseCursorStack* getCursorStack() const { return cursorStack.get(); }
  EventStack* getEventStack() const { return eventStack.get(); }
  PageGroup* getPageGroup() const { return pageGroup; }
  Flow* getFlow() const { return flow; }
  ResourceManager* getResourceManager() const { return resourceManager.get(); }
  const juce::String& getFileName() const { return fileName; }
  // Names the document after the path (its display name) without reading
  // or writing anything.
  void setFilePath(const juce::String& path) { fileName = path; }
  juce::XmlElement* getMetadata() const { return metadata.get(); }
  // The document takes the element (none clears it); the one it held goes,
  // and with it every assignment refresh still pending for it.
  void setMetadata(std::unique_ptr<juce::XmlElement> element);
  // The selected flow object when it is a score.
  FlowObject* getActiveNotationFlow() const;

  bool isReady() const { return ready; }
  bool isInUse() const;
  bool isEmpty() const { return !isInUse(); }
  // The file name's last path element without its extension.
  juce::String getDisplayName() const;
  // The window title: the assignment's title, else the display name.
  juce::String getTitle() const;
  bool hasScoreAssessment() const;
  bool hasUnfinishedAssessments() const;

  // Refresh and modes.
  void markDirty();
  // Repaints and sizes the Content to the page workspace; without force
  // only when the document was marked dirty.
  void refresh(bool force);
  void enterCursorMode();
  void enterObjectMode(prim::int64 index);
  void setTextEditing(bool on);
  bool isTextEditing() const { return textEditing; }
  void setCursorVisible(bool visible) { cursorVisible = visible; }
  bool isCursorVisible() const { return cursorVisible; }
  // Shows the cursor and starts its blink interval again.
  void restartCursorBlink();
  // Empties the click-through list of every score.
  void clearScoreClickThroughs();
  // Message 7: every score takes the current settings and is analysed again.
  void reanalyzeScores();

  // Cursor and selection.
  bool isCursorMode() const { return selectionMode == 0; }
  bool isObjectMode() const { return selectionMode == 1; }
  prim::int64 getSelectedIndex() const { return isObjectMode() ? selectedIndex : -1; }
  FlowObject* getSelectedFlowObject() const;
  // The selected flow object when it is a text box.
  TextBox* getSelectedTextBox() const;
  prim::planar::IntVector getSelectionRange() const { return selectionRange; }
  void setSelectionRange(prim::int64 start, prim::int64 end) { selectionRange = {start, end}; }
  void clearSelectionRange() { selectionRange = {-1, -1}; }
  // The first and last object index the selection range covers, or
  // (-1, -1).
  prim::planar::IntVector getSelectedObjectRange() const;
  // Selects the object and outlines its regions (none: only closes the old
  // object's editor).
  void selectFlowObject(FlowObject* object);
  // Outlines the selected object again where the last layout put it (the
  // outlines keep the place they were drawn at); a text box being edited
  // gets its caret or text selection back. Nothing in cursor mode.
  void outlineSelectedObject();

  // Inserting at the cursor (FlowEditing.cpp): each makes the object and
  // performs one undoable action in a transaction of its own.
  // A text box of the text in the default style; with caret-to-end its caret
  // goes behind the text (typing into a new box).
  void addTextAtCursor(const juce::String& text, bool select, bool caretToEnd);
  // A score of the music, analysed before the transaction begins; nothing
  // without music.
  void addScoreAtCursor(std::unique_ptr<menc::Music> score, bool select);
  // A new question; a document without assignment type becomes an
  // assignment (type 2).
  void addMultipleChoiceAtCursor(bool select);
  // An image flow of the picture file, imported into the resources (once
  // per path) before the transaction; nothing when it does not import.
  void addImageAtCursor(const juce::String& path, bool select);
  // A line fill (selected) and a page fill (nothing selected).
  void addLineFillAtCursor();
  void addPageBreakAtCursor();
  // Copies the objects the selection range covers into the flow-object
  // clipboard (nothing covered: empties both clipboards); cut deletes them
  // too, or only widens a selection that covers parts of objects.
  void cutOrCopyObjects(bool cut);
  // New objects from the clipboard at the cursor, one action each in one
  // transaction; the last one is selected. Nothing for an empty clipboard.
  void pasteObjects();
  // An undone insert took the last assessment away.
  void resetAssignmentType();
  // A document that is not yet an assignment becomes a graded one (type 2);
  // a practice assignment or an assignment keeps its type.
  void makeGradedAssignment();

  // Questions before closing: 0 cancel, 1 go on without saving, 2 save first.
  int confirmClose();
  // True when the document is to be graded.
  bool confirmGrade();

  // Undo transactions.
  void beginNewTransaction();
  // Performs the action as part of the current transaction; the undo
  // manager takes it.
  void perform(juce::UndoableAction* action);
  // The actions of the transaction that perform would add to (none right
  // after beginNewTransaction, undo or redo), for editors that merge a
  // series of steps into one action.
  juce::Array<juce::UndoableAction*> getActionsInCurrentTransaction() const;
  // The names of the transactions undo would take back, newest first.
  juce::StringArray getUndoDescriptions() const { return undoManager.getUndoDescriptions(); }
  void undo();
  void redo();
  bool canUndo() const;
  bool canRedo() const;
  void setChanged();
  void setUnchanged();
  bool hasUnsavedChanges() const;
  void updateTitle();
  prim::int32 getUndoPosition() const { return undoPosition; }
  prim::int32 getSavedUndoPosition() const { return savedUndoPosition; }
  bool isChanged() const { return changed; }

  // Assignment state.
  bool isAssignment() const { return assignmentType != 0; }
  bool isPractice() const { return assignmentType == 1; }
  bool isIncrementalGrading() const { return incrementalGrading; }
  bool isShowingTimer() const { return studentRole && assignmentTime > 0; }
  bool isWaitingForCountdown() const { return isShowingTimer() && countingState == 0; }
  bool isCountingDown() const { return countingState == 1; }
  bool isTimeUp() const { return countingState == 2; }
  // The assignment's due date has passed (set by the assignment's refresh).
  bool isPastDue() const { return pastDue; }
  prim::int32 getAssignmentType() const { return assignmentType; }
  // 0 none, 1 practice, 2 assignment; the seconds of a timed assignment (0
  // no limit). Stored as given, for documents the program builds itself.
  void setAssignmentType(prim::int32 type) { assignmentType = type; }
  void setAssignmentTime(prim::int32 seconds) { assignmentTime = seconds; }
  const GradeDistribution& getGradeDistribution() const { return gradeDistribution; }
  // Written straight through by the letter-grade scale; saved with the
  // document.
  void setGradeDistribution(const GradeDistribution& distribution) { gradeDistribution = distribution; }
  // A student may go on practising a graded practice assignment only when
  // its teacher allowed incremental grading.
  bool canContinuePractice() const { return isPractice() && isIncrementalGrading(); }

  // The metadata when it is assignment metadata (of type "course-assignment"
  // or "public-assignment"), else none.
  juce::XmlElement* getAssignmentMetadata() const;
  bool hasAssignmentMetadata() const { return getAssignmentMetadata() != nullptr; }
  // An assignment a teacher made and handed out as a file, not through a
  // course or a public listing, open in the student role: it is graded here, its report
  // lives in metadata of type "local-assignment" and goes to no server.
  bool isLocalAssignment() const;
  // The metadata a local assignment's grade report lives in, made when
  // first needed; none for any other document.
  juce::XmlElement* getLocalAssignmentMetadata();
  juce::XmlElement* getGradeReport() const;
  bool hasGradeReport() const { return getGradeReport() != nullptr; }

  // The timed assignment (AssignmentTimers.cpp). Start: the start-timer
  // command of a countdown waiting for its start; a tick a second follows.
  void startCountdown();
  // Message 9: one second of the countdown; a tick after the end stops the
  // countdown timer instead.
  void countdownTick();
  // The time is up: graded, then told.
  void endCountdown();
  // The countdown label's "m:ss" text and its colour (light red in the last
  // twelfth of the time).
  void updateCountdownLabel();
  // Shows the countdown controls of a timed assignment in the student role
  // (with the assignment information while it waits for its start), or
  // hides them, the countdown timer and the information.
  void refreshTimerDisplay();
  // The assignment information as the window's cover text, unless one is
  // shown or there is nothing to tell.
  void showAssignmentInfo();
  void hideAssignmentInfo();

  // Grade release and due date: each check looks at the dates again and
  // starts its timer (at most a day) when its date lies ahead.
  void checkShowGrade();
  void checkPastDue();
  // Why the grade is not shown yet; empty when nothing stands in the way.
  juce::String getGradeAvailabilityText() const;
  // Asks the course server for the assignment's settings (messages 11 and
  // 12, the load's set-up, and the user's command with showMessages).
  void queueAssignmentInfoRefresh(bool showMessages);
  // The refreshes queued and neither completed nor cancelled.
  int getPendingInfoRefreshCount() const { return int(pendingInfoRefreshes.size()); }
  bool isShowGradeTimerRunning() const { return showGradeTimer.isTimerRunning(); }
  int getShowGradeTimerInterval() const { return showGradeTimer.getTimerInterval(); }
  bool isPastDueTimerRunning() const { return pastDueTimer.isTimerRunning(); }
  int getPastDueTimerInterval() const { return pastDueTimer.getTimerInterval(); }
  bool hasCountdownTimer() const { return assignmentTimer != nullptr; }

  // Panels floating over the pages, by panel type (14 the message boxes).
  static prim::String panelTitle(prim::uint32 type);
  // False in the student role for the panels a student may not open.
  bool isPanelAllowed(prim::uint32 type) const;
  // A new task view of the type holding the component, when the type is
  // allowed; a panel of the type already open is not looked for.
  void openPanel(prim::uint32 type, juce::Component* content);
  // Runs the component modally in a task view: 0 when the loop ended with
  // the document open, -1 when the document was closed meanwhile. The caller
  // keeps the component. A view that is not closable has no close button.
  int showInTaskView(prim::uint32 type, juce::Component* content, bool closable = true);
  TaskView* findPanel(prim::uint32 type) const;
  bool isPanelOpen(prim::uint32 type) const { return findPanel(type) != nullptr; }
  juce::Component* getPanelContent(prim::uint32 type) const;
  void closePanel(prim::uint32 type, bool deleteIt);
  void closeAllPanels(bool deleteThem);
  void deleteTransientTaskViews();
  // Opens an attached audio or video resource in its panel.
  void OpenAttachment(const ResourceId& id);

  // Grading.
  bool hasAssessment() const;
  bool isStudentRole() const { return studentRole; }
  // Stores the role; turning it on gives a timed assignment its whole time
  // again. Refreshes.
  void setStudentRole(bool on);
  // In the student role: the time is up or the work is graded.
  bool isReadOnlyForStudent() const;
  bool isSavingForUpload() const { return savingForUpload; }
  void setSavingForUpload(bool on) { savingForUpload = on; }
  bool shouldUploadFile() const;
  // The element's "assignment" child and that child's "uuid" text.
  static juce::XmlElement* getMetadataAssignment(const juce::XmlElement* element);
  static juce::String getMetadataValue(const juce::XmlElement* assignment);
  prim::int32 getAssignmentTime() const { return assignmentTime; }
  prim::int32 getTimeCounter() const { return timeCounter; }
  prim::int32 getCountingState() const { return countingState; }
  bool isShowGrade() const { return showGrade; }
  // Whether the grade and the feedback on answers may be shown: in the
  // student role of an assignment with assessments only once the grade is
  // released; always otherwise.
  bool canShowGrade() const { return !studentRole || !hasAssessment() || !hasAssignmentMetadata() || showGrade; }

  // Document files. Save writes the document under the path (".snv" is
  // appended to the caller's string when it does not end so), or with a
  // target into the block alone; with keep-name it writes a copy and keeps
  // its own path and saved state. A failure is shown and changes nothing.
  void save(juce::String& path, bool keepName, juce::MemoryBlock* target = nullptr);
  // Loads the file (or the bytes of one) into this document, or into a new
  // one when this one is in use and into-this-document is false; the
  // document that holds it, or none after a failure, which is shown.
  Document* load(const juce::String& path, bool intoThisDocument, const juce::MemoryBlock* source = nullptr);
  // Files that are no document archive: a PDF exported from a document (or
  // downloaded as an assignment) opens as the document it carries, under
  // its path with ".snv" in place of ".pdf"; the arguments and the result
  // as for load.
  Document* loadFromPdf(const juce::String& path, bool intoThisDocument, const juce::MemoryBlock* source);
  // Writes the pages as a PDF that carries the whole body, so that it opens
  // again as this document (".pdf" is appended to the caller's string when
  // it does not end so). A failure is shown; an existing file then stays.
  void exportPdf(juce::String& path);
  // The set-up after every load.
  void finishLoading();
  // The body container: into the record's block, on a stream, and back.
  bool writeBody(DocumentFile& record);
  bool writeBody(juce::OutputStream& output);
  bool readBody(const DocumentFile& record);
  bool readBody(juce::InputStream& input);
  // The body's keys, both directions.
  void serialize(Archive& archive);
  // Set after every successful save and load.
  bool hasFile() const { return fileKnown; }
  // The bytes of a downloaded assignment's file, kept in memory and shared
  // by the documents opened from them; none for any other document.
  const std::shared_ptr<const juce::MemoryBlock>& getDownloadedCopy() const { return downloadedCopy; }
  void setDownloadedCopy(std::shared_ptr<const juce::MemoryBlock> copy) { downloadedCopy = std::move(copy); }

  // The developer's HTML page of facts about the build, the document, its
  // pages and flow objects and its metadata: into a new file of the
  // program's private temporary folder opened in the browser, or to
  // standard output.
  void writeDiagnosticReport(bool openInBrowser);
  juce::String makeDiagnosticReport() const;

private:
  friend class DocumentTestAccess;
  // Empties the document and reads the checked body into it under the new
  // file name. When the body breaks after the clear, the document becomes an
  // empty one under its previous name, file flag and metadata (never one
  // holding the failed file's name, which the next Save would write over)
  // and the result is false.
  bool replaceWithBody(Archive& body, const juce::String& newFileName);
  // Loads into a new document (with its window), which closes again when
  // the file cannot be read.
  Document* loadIntoNewDocument(const juce::String& path, const juce::MemoryBlock* source, bool pdf);
  friend class UpdateAssignmentInfoTask;
  // Grading ends a running countdown.
  friend bool GradeDocument(Document& document);

  AssessmentServices* assessments() const;
  // Every refresh still pending completes without touching the document.
  void cancelInfoRefreshes();
  // Places a task view under the top bar, centred over the free width.
  void placeTaskView(TaskView& view);

  Globals* globals;
  Content* content = nullptr;
  WindowHost* window = nullptr;
  std::unique_ptr<MouseCursorStack> cursorStack;
  std::unique_ptr<EventStack> eventStack;
  PageGroup* pageGroup = nullptr;
  Flow* flow = nullptr;
  prim::List<Animation*> animations;
  GlobalCursorBlink* cursorBlink = nullptr;
  std::unique_ptr<ResourceManager> resourceManager;
  bool changed = false;
  bool fileKnown = false;
  bool needsRefresh = true;
  bool ready = false;
  bool cursorVisible = false;
  bool savingForUpload = false;
  prim::int32 selectionMode = 0;
  prim::planar::IntVector selectionRange{-1, -1};
  prim::int64 selectedIndex = -1;
  juce::String fileName;
  bool textEditing = false;
  std::unique_ptr<juce::XmlElement> metadata;
  std::shared_ptr<const juce::MemoryBlock> downloadedCopy;
  // The body taken out of a PDF, held only while it is being loaded.
  juce::MemoryBlock pdfBody;
  juce::UndoManager undoManager{30000, 30};
  prim::int32 undoPosition = 0;
  prim::int32 savedUndoPosition = 0;
  bool titleMarked = false;
  prim::int32 assignmentType = 0;
  bool incrementalGrading = false;
  prim::int32 assignmentTime = 0;
  prim::int32 timeCounter = 0;
  prim::int32 countingState = 0;
  std::unique_ptr<AssignmentTimer> assignmentTimer;
  bool studentRole = false;
  GradeDistribution gradeDistribution;
  bool showGrade = false;
  ShowGradeTimer showGradeTimer{*this};
  bool pastDue = false;
  PastDueTimer pastDueTimer{*this};
  // The refreshes queued for this document, each until it completes or is
  // cancelled (when the document goes or its metadata is replaced).
  std::vector<std::shared_ptr<PendingInfoRefresh>> pendingInfoRefreshes;
};

// The display text of an analysis type code ("Roman", "Chordal", ...);
// empty for an unknown code.
juce::String analysisTypeName(prim::int16 code);

// The "gradereport" child of a metadata element, or none.
juce::XmlElement* findGradeReportElement(const juce::XmlElement* metadata);
