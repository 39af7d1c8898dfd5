/*
 * Runs a document's life: setting up and clearing, messages, selection and modes, and the
 * questions before closing or grading. reset builds the event stack, window, page group and flow
 * in that order and sets ready once they stand; clear takes them apart again. Timers and refreshes
 * post numbered packets, and handleMessage does their work later under the global lock. The "type"
 * attribute of the metadata decides whether the document counts as a course, public or local
 * assignment, and so where its grade report is looked up.
 */
#include "document/Document.h"

#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"
#include "document/Animation.h"
#include "document/AssessmentServices.h"
#include "document/Content.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/FlowEditing.h"
#include "document/FlowObject.h"
#include "document/Grading.h"
#include "document/MouseCursorStack.h"
#include "document/Page.h"
#include "document/ShellServices.h"
#include "document/TextBox.h"
#include "assets/Resource.h"

#include <atomic>
#include <utility>

namespace
{
// The "Untitled" names handed out in this process.
std::atomic<prim::int64> untitledCounter{0};

// The path unchanged when it starts with "/" or "~", else inside the
// current working directory.
juce::String makeAbsolutePath(const juce::String& path)
{
  if (path.startsWith("/") || path.startsWith("~"))
    return path;
  return juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + path;
}
} // namespace

void Document::AssignmentTimer::hiResTimerCallback()
{
  // The framework calls high-resolution timers on a thread of their own, so the tick is only
  // posted here and counted by handleMessage under the lock.
  Messenger::postPacket(document, 9, 0, nullptr);
}

void Document::ShowGradeTimer::timerCallback()
{
  // Packet 12 ends in the same refresh of the assignment info as packet 11 from PastDueTimer.
  Messenger::postPacket(document, 12, 0, nullptr);
}

void Document::PastDueTimer::timerCallback()
{
  Messenger::postPacket(document, 11, 0, nullptr);
}

Document::Document(Globals& globals) : globals(&globals)
{
  // The flow-object clipboard of the Globals writes and reads through us.
  if (globals.flowObjectArchiver == nullptr)
    globals.flowObjectArchiver = &documentFlowObjectArchiver();
  // Has to run before the width update, since it makes both the window and the page group. Without
  // a shell there is no window and the update is skipped.
  reset();
  if (window != nullptr)
    window->updatePageGroupWidth();
}

Document::~Document()
{
  // The pending refreshes and the timers reach back to this document, so they are stopped before
  // its members are destroyed.
  cancelInfoRefreshes();
  if (assignmentTimer != nullptr)
    assignmentTimer->stopTimer();
  pastDueTimer.stopTimer();
  showGradeTimer.stopTimer();
}

AssessmentServices* Document::assessments() const
{
  return globals->assessments;
}

void Document::reset()
{
  // Stays false until the parts below exist; Content::paint and Content::resized check it and
  // leave an unfinished document alone.
  ready = false;
  cancelInfoRefreshes();
  pastDue = false;
  pastDueTimer.stopTimer();
  showGradeTimer.stopTimer();

  globals->documents.add(this);

  // The first unnamed document is "Untitled", the second "Untitled 2". The counter does not go
  // back, so a number is not given out twice in one process.
  if (fileName.isEmpty())
  {
    fileName = "Untitled";
    const prim::int64 n = ++untitledCounter;
    if (n > 1)
      fileName << " " << juce::String(n);
  }

  eventStack = std::make_unique<EventStack>(*this);

  // After clear(false) the old window is still there and is used again. clear has dropped the
  // content pointer by then, so it is fetched anew in either case.
  if (window == nullptr && globals->shell != nullptr)
    window = globals->shell->makeWindow(*this);
  if (window != nullptr)
  {
    content = window->getContent();
    window->setName(getTitle());
  }

  if (content != nullptr)
    cursorStack = std::make_unique<MouseCursorStack>(*content);
  pageGroup = new PageGroup(*this);
  flow = new Flow(*this);
  resourceManager = std::make_unique<ResourceManager>(this);

  // The push order is the paint order from the bottom up: background, pages, flow. Pushed later,
  // the content's fill would cover the others.
  if (content != nullptr)
    content->push(content, false);
  pageGroup->push(pageGroup, false);
  flow->push(flow, false);
  // One page of the default paper: portrait Letter.
  pageGroup->setPageCount(1);

  assignmentType = 0;
  incrementalGrading = false;
  studentRole = false;
  gradeDistribution = globals->defaultGradeDistribution;
  showGrade = false;

  flow->placeCursor(FlowGap(0, false), false);

  assignmentTime = 0;
  timeCounter = 0;
  countingState = 0;
  refreshTimerDisplay();
  hideAssignmentInfo();

  assignmentType = 2;
  ready = true;

  // The animations list owns the blink: clear deletes it there, and cursorBlink is a second
  // pointer to the same object.
  cursorBlink = new GlobalCursorBlink(*this, true, 2);
  animations.append(cursorBlink);

  // Relies on studentRole having been set to false above, since enterCursorMode returns at once in
  // the student role.
  enterCursorMode();
  clearSelectionRange();

  // Done after the set-up steps, so that a fresh document has nothing to undo and counts as
  // unchanged.
  undoManager.clearUndoHistory();
  changed = false;
  undoPosition = 0;
  savedUndoPosition = 0;
  titleMarked = false;

  // A window opened after signing in shows the account at once.
  if (window != nullptr)
    window->showSignInState(globals->network != nullptr && globals->network->isSignedIn());
}

// Takes the document apart. With destroy false, the window and this object survive and the
// document is marked for a refresh; with destroy true both are deleted, and the caller must not
// use the document afterwards.
void Document::clear(bool destroy)
{
  while (animations.size() > 0)
  {
    delete animations[0];
    animations.removeAt(0);
  }
  // It pointed at an animation just deleted; restartCursorBlink tests for null.
  cursorBlink = nullptr;

  closeAllPanels(true);

  ready = false;

  // The handlers leave the stack before the pointers to them are dropped and the stack itself
  // goes.
  if (eventStack != nullptr)
    eventStack->clear();
  pageGroup = nullptr;
  content = nullptr;
  flow = nullptr;

  // It was made on the window's content, so it goes before the window is deleted.
  cursorStack.reset();

  if (destroy)
  {
    delete window;
    window = nullptr;
  }

  resourceManager.reset();
  eventStack.reset();

  if (!destroy)
    needsRefresh = true;

  globals->documents.removeFirstMatchingValue(this);

  // Stays the last step, since no member may be touched after it. It also requires that the
  // document was created with new.
  if (destroy)
    delete this;
}

void Document::postChanged()
{
  postPacket(*this, 1, 0, nullptr);
}

void Document::handleMessage(prim::uint64 code, prim::uint64, Animation* animation)
{
  const juce::ScopedLock hold(globals->lock);
  switch (code)
  {
  case 1:
    globals->commandManager->commandStatusChanged();
    break;
  case 2:
    // The animation may have been deleted while its packet was waiting, so the pointer is looked
    // up before it is used.
    if (ready && globals->findAnimation(animation) != nullptr)
      animation->performStep();
    break;
  case 3:
    if (content != nullptr)
      content->repaint();
    break;
  case 7:
    reanalyzeScores();
    break;
  case 8:
    if (window != nullptr)
      window->refreshControls();
    break;
  case 9:
    countdownTick();
    break;
  case 10:
    if (window != nullptr)
      window->refreshSignIn();
    break;
  case 11:
  case 12:
    queueAssignmentInfoRefresh(false);
    break;
  default:
    break;
  }
}

FlowObject* Document::getActiveNotationFlow() const
{
  FlowObject* object = getSelectedFlowObject();
  return object != nullptr && assessments() != nullptr && assessments()->isScore(*object) ? object : nullptr;
}

// A document whose objects were all removed still counts as in use while undoPosition is above 0.
bool Document::isInUse() const
{
  return undoPosition > 0 || hasUnsavedChanges() || (flow != nullptr && flow->getObjectCount() > 0);
}

juce::String Document::getDisplayName() const
{
  // "Unit 1.final.xml" gives "Unit 1.final": the folder and the last extension are cut off.
  const juce::String path = makeAbsolutePath(fileName);
  const juce::String last = path.fromLastOccurrenceOf("/", false, false);
  return last.containsChar('.') ? last.upToLastOccurrenceOf(".", false, false) : last;
}

juce::String Document::getTitle() const
{
  if (const juce::XmlElement* assignmentMetadata = getAssignmentMetadata())
  {
    if (const juce::XmlElement* assignment = assignmentMetadata->getChildByName("assignment"))
      if (const juce::XmlElement* title = assignment->getChildByName("title"))
        return title->getAllSubText();
    // Assignment metadata without a title gives an empty text; the file name is not used in its
    // place.
    return {};
  }
  return getDisplayName();
}

bool Document::hasScoreAssessment() const
{
  if (flow == nullptr || assessments() == nullptr)
    return false;
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (FlowObject* object = flow->getObject(i); assessments()->isScore(*object) && object->hasAssessment())
      return true;
  return false;
}

bool Document::hasUnfinishedAssessments() const
{
  // An assignment handed out as a file is graded here once and for all, as
  // a course's is: its student is asked about unfinished work too (without
  // the question, a Yes graded a copy with most answers blank for good).
  if (hasGradeReport() || !studentRole || !hasAssessment() || !(hasAssignmentMetadata() || isLocalAssignment()))
    return false;
  // The flow cannot be null here, because hasAssessment above returns false without one.
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (flow->getObject(i)->isIncomplete())
      return true;
  return false;
}

void Document::markDirty()
{
  // Just sets the flag; the repaint waits for the next call of refresh.
  needsRefresh = true;
  globals->commandManager->commandStatusChanged();
}

void Document::refresh(bool force)
{
  if (!force && !needsRefresh)
    return;
  needsRefresh = false;
  // The repaint is posted and happens later in handleMessage, while the content's size is set at
  // once below.
  postPacket(*this, 3, 0, nullptr);
  if (content != nullptr && pageGroup != nullptr)
  {
    const prim::planar::IntBox bounds = pageGroup->getWorkspaceBounds();
    content->setSize(int(bounds.Width()), int(bounds.Height()));
  }
}

void Document::enterCursorMode()
{
  if (studentRole)
    return;
  // With null this closes the selected object's editor and hides the tip, but does not enter
  // object mode. The mode itself changes at the end.
  selectFlowObject(nullptr);
  setTextEditing(false);
  if (cursorStack != nullptr)
    cursorStack->setCursor(2, -1);
  selectionMode = 0;
}

void Document::enterObjectMode(prim::int64 index)
{
  setTextEditing(false);
  selectedIndex = index;
  if (cursorStack != nullptr)
    cursorStack->setCursor(1, -1);
  selectionMode = 1;
  if (flow != nullptr)
    flow->clearAnnotations();
}

void Document::setTextEditing(bool on)
{
  // Turning editing on twice does nothing. Turning it off runs through even when it was off
  // already, so both mode changes bring the focus back to the content.
  if (textEditing && on)
    return;
  if (window != nullptr)
    window->focusContent();
  textEditing = on;
}

void Document::restartCursorBlink()
{
  // Shows the cursor at once, so it does not stay hidden until the next blink step.
  cursorVisible = true;
  if (cursorBlink != nullptr)
    cursorBlink->restart();
}

void Document::clearScoreClickThroughs()
{
  if (flow == nullptr || assessments() == nullptr)
    return;
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (FlowObject* object = flow->getObject(i); assessments()->isScore(*object))
      assessments()->clearClickThroughs(*object);
}

void Document::reanalyzeScores()
{
  if (flow != nullptr && assessments() != nullptr)
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
      if (FlowObject* object = flow->getObject(i); assessments()->isScore(*object))
        assessments()->refreshAndReanalyze(*object);
  // Forced, because a new analysis need not have set needsRefresh.
  refresh(true);
}

FlowObject* Document::getSelectedFlowObject() const
{
  return flow != nullptr ? flow->getObject(getSelectedIndex()) : nullptr;
}

TextBox* Document::getSelectedTextBox() const
{
  return dynamic_cast<TextBox*>(getSelectedFlowObject());
}

void Document::selectFlowObject(FlowObject* object)
{
  FlowObject* selected = getSelectedFlowObject();
  // Selecting the same object again leaves its editor open.
  if (selected != nullptr && selected != object)
    selected->hideEditor();
  if (window != nullptr)
    window->hideTip();
  if (object == nullptr)
    return;
  // Clears the flow's annotations, so the new selection has to be shown after this call.
  enterObjectMode(flow->getObjectIndex(object));
  // The run of objects selected before (its outline is gone with the other
  // overlays) no longer counts: left standing, Cut, Copy and Delete took
  // those whole objects instead of the text selected in the box clicked.
  clearSelectionRange();
  // A text box shows a bar beside it instead of an outline.
  const prim::int64 first = flow->getFirstRegionIndex(object);
  // An object with regions 3 to 5 passes 3 and 6, one past its last. An object without a region
  // has a negative first index, which is passed for both ends.
  flow->showSelection(first, first < 0 ? first : flow->getLastRegionIndex(object) + 1,
                      dynamic_cast<TextBox*>(object) != nullptr ? 2 : 1);
  object->showEditor();
  markDirty();
}

// Shows the current selection again without changing the mode, the editor or the selection range,
// as selectFlowObject would.
void Document::outlineSelectedObject()
{
  FlowObject* object = getSelectedFlowObject();
  if (object == nullptr)
    return;
  auto* box = dynamic_cast<TextBox*>(object);
  const prim::int64 first = flow->getFirstRegionIndex(object);
  flow->showSelection(first, first < 0 ? first : flow->getLastRegionIndex(object) + 1, box != nullptr ? 2 : 1);
  if (box != nullptr && isTextEditing())
    box->updateSelection();
  markDirty();
}

// Gives the first and last object of the selection, both included, or {-1, -1} when there is no
// flow or an end meets no object.
prim::planar::IntVector Document::getSelectedObjectRange() const
{
  // The two ends may be stored in either order: 5 and 2 become 2 and 5, which are then looked up
  // as gaps 1 and 4.
  prim::int64 start = selectionRange.x, end = selectionRange.y;
  if (start > end)
    std::swap(start, end);
  if (flow == nullptr)
    return {-1, -1};
  const prim::int64 first = flow->getObjectIndexForCursor(FlowGap(start - 1, true));
  const prim::int64 last = flow->getObjectIndexForCursor(FlowGap(end - 1, false));
  if (first < 0 || last < 0 || first >= flow->getObjectCount() || last >= flow->getObjectCount())
    return {-1, -1};
  return {first, last};
}

// Returns 0 to stay open, 1 to close without saving and 2 to save first. Declining the grading of
// a running countdown, or a failure in it, also keeps the document open.
int Document::confirmClose()
{
  // A running countdown is graded before the document may close.
  if (isShowingTimer() && isCountingDown() && (!confirmGrade() || !GradeDocument(*this)))
    return 0;
  if (!hasUnsavedChanges())
    return 1;
  if (window != nullptr)
    window->toFront();
  const int answer = showQuestion(translateKey("LabelSaveDocument"),
                                  translateKey("InfoSaveChangesTo") + " " + fileName + "?",
                                  translateKey("LabelSave"), translateKey("LabelDontSave"),
                                  translateKey("LabelCancel"), this);
  // Turns the buttons into that result: the first, Save, gives 2, the second gives 1, and Cancel
  // or any other answer gives 0.
  return answer == 1 ? 2 : answer == 2 ? 1 : 0;
}

// Practice is graded without asking. Otherwise the user must answer yes, and yes a second time
// when assessments are unfinished.
bool Document::confirmGrade()
{
  if (isPractice())
    return true;
  if (FlowObject* selected = getSelectedFlowObject())
    selected->hideEditor();
  if (window != nullptr)
    window->toFront();
  const juce::String title = translateKey("LabelGradeDocument");
  const juce::String yes = translateKey("LabelYes"), no = translateKey("LabelNo");
  if (showQuestion(title, translateKey("InfoGradeDocument"), yes, no, {}, this) != 1)
    return false;
  if (hasUnfinishedAssessments())
    return showQuestion(title, translateKey("InfoGradeUnfinishedDocument"), yes, no, {}, this) == 1;
  return true;
}

// The element stays owned by the document. A local assignment's metadata gives null here and is
// reached through getLocalAssignmentMetadata.
juce::XmlElement* Document::getAssignmentMetadata() const
{
  if (metadata == nullptr)
    return nullptr;
  const juce::String type = metadata->getStringAttribute("type");
  return type == "course-assignment" || type == "public-assignment" ? metadata.get() : nullptr;
}

// Missing metadata counts as local too, because the element is made only when it is first asked
// for.
bool Document::isLocalAssignment() const
{
  return studentRole && isAssignment() &&
         (metadata == nullptr || metadata->getStringAttribute("type") == "local-assignment");
}

juce::XmlElement* Document::getLocalAssignmentMetadata()
{
  if (!isLocalAssignment())
    return nullptr;
  if (metadata == nullptr)
  {
    auto element = std::make_unique<juce::XmlElement>("filemetadata");
    element->setAttribute("type", "local-assignment");
    // setMetadata takes the element over, so the result is read back from the member. The type set
    // above keeps isLocalAssignment true from now on.
    setMetadata(std::move(element));
  }
  return metadata.get();
}

juce::XmlElement* Document::getGradeReport() const
{
  // Looked up directly, since getAssignmentMetadata returns null for the local type.
  if (metadata != nullptr && metadata->getStringAttribute("type") == "local-assignment")
    return findGradeReportElement(metadata.get());
  return findGradeReportElement(getAssignmentMetadata());
}

juce::XmlElement* findGradeReportElement(const juce::XmlElement* metadata)
{
  // Accepts null, so getGradeReport can pass its result on unchecked.
  return metadata != nullptr ? metadata->getChildByName("gradereport") : nullptr;
}

bool Document::hasAssessment() const
{
  if (flow == nullptr)
    return false;
  // One object with an assessment is enough, so the search stops at the first.
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (flow->getObject(i)->hasAssessment())
      return true;
  return false;
}

juce::String analysisTypeName(prim::int16 code)
{
  switch (code)
  {
  case 1:
    return "Roman";
  case 2:
    return "Chordal";
  case 3:
    return "Interval";
  case 4:
    return "Blank";
  case 5:
    return "Note";
  case 6:
    return "Scale Degree";
  // A code such as 0 or 7 has no name; the empty text lets callers show a blank.
  default:
    return {};
  }
}
