// The assignment life of an open document: the timed countdown with its top
// bar controls, the assignment information over the pages, the grade
// release and due-date timers, and the refresh of the assignment's settings
// from the course server.
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"
#include "document/AssessmentServices.h"
#include "document/AssignmentInfoRefresh.h"
#include "document/AssignmentMetadata.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "document/Grading.h"
#include "document/ShellServices.h"
#include "primitives/String.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace
{
// A day in milliseconds, 24 * 60 * 60 * 1000, and the longest single wait. checkShowGrade and
// checkPastDue arm their timers again while the date still lies ahead.
constexpr prim::int64 oneDay = 86400000;

// How long until the date, at most a day; the dates and clocks come from
// files and servers, so the difference must not overflow.
int millisecondsUntil(prim::int64 date, prim::int64 now)
{
  prim::int64 left = 0;
  // The builtin returns true when the difference does not fit; the comparison then decides between
  // the longest wait and none.
  if (__builtin_sub_overflow(date, now, &left))
    left = date > now ? std::numeric_limits<prim::int64>::max() : 0;
  // The upper bound also makes the cast to int fit, and the lower one keeps the interval positive.
  // A date 500 ms ahead gives 500, one three days ahead 86400000.
  return int(std::clamp<prim::int64>(left, 1, oneDay));
}

// Minutes as the console shows a double: "1440", "0.5".
std::string minutesText(int milliseconds)
{
  std::ostringstream text;
  // A stream prints six significant digits by default, so 100000 ms becomes 1.66667.
  text << double(milliseconds) / 60000.0;
  return text.str();
}

// The long local form of a date: "3 Jul 2024 9:05pm".
juce::String longDate(juce::Time time)
{
  return time.toString(true, true, false, false);
}
} // namespace

void Document::startCountdown()
{
  // Only a countdown waiting for its start starts: a finished one would
  // count on below zero and grade the document again.
  if (!isWaitingForCountdown())
    return;
  if (assignmentTimer == nullptr)
    assignmentTimer = std::make_unique<AssignmentTimer>(*this);
  // The state is 0 before the start, 1 while counting and 2 once the time is up. It must be 1 by
  // the first tick, because countdownTick drops the timer in any other state.
  countingState = 1;
  if (window != nullptr)
    window->setStartTimerVisible(false);
  assignmentTimer->startTimer(1000);
  hideAssignmentInfo();
  postPacket(*this, 3, 0, nullptr);
}

void Document::countdownTick()
{
  if (countingState == 1)
  {
    // The floor keeps the decrement from overflowing when the counter is already at the lowest
    // value.
    if (timeCounter > std::numeric_limits<prim::int32>::min())
      --timeCounter;
    // The label comes before the end check: a tick that takes the counter from 1 to 0 shows "-:--"
    // and then ends the countdown.
    updateCountdownLabel();
    if (timeCounter <= 0)
      endCountdown();
    return;
  }
  // Outside state 1 there is nothing to count, so the tick retires the timer; startCountdown makes
  // a new one when it needs it.
  if (assignmentTimer != nullptr)
  {
    assignmentTimer->stopTimer();
    assignmentTimer.reset();
  }
}

void Document::endCountdown()
{
  if (assignmentTimer != nullptr)
  {
    assignmentTimer->stopTimer();
    assignmentTimer.reset();
  }
  // Set before the grading and the message, so that whatever they call no longer finds a running
  // count.
  countingState = 2;
  if (GradeDocument(*this) && window != nullptr)
    window->showAssignmentSettings();
  showInformationMessage(translateKey("LabelTimeIsUp"), translateKey("InfoTimeIsUp"), this);
}

void Document::updateCountdownLabel()
{
  const prim::int32 minutes = timeCounter / 60;
  // 125 seconds give 2 minutes and 5 seconds, shown as "2:05".
  const prim::int32 seconds = timeCounter - 60 * minutes;
  const juce::String text = timeCounter > 0 ? juce::String::formatted("%d:%02d", minutes, seconds) : juce::String("-:--");
  // The last twelfth of the time: fewer whole minutes left than the total
  // seconds over 720. In 64 bits, as both values come from files.
  const bool late = prim::int64(minutes) * 720 < prim::int64(assignmentTime);
  // With an assignmentTime of 3600 the text turns red below five whole minutes: at 300 seconds 5 *
  // 720 is not less than 3600, at 299 seconds 4 * 720 = 2880 is.
  const juce::Colour colour = late ? juce::Colour(255, 96, 96) : juce::Colour(255, 255, 255);
  if (window != nullptr)
    window->setCountdownText(text, colour);
}

// Sets the start button, countdown and cover afresh from the present state, so it can be called
// again after any change. A document that shows no timer also loses a running one here.
void Document::refreshTimerDisplay()
{
  if (isShowingTimer())
  {
    updateCountdownLabel();
    if (window != nullptr)
    {
      window->setStartTimerVisible(countingState == 0);
      window->setCountdownVisible(true);
    }
    // The cover asks the student to start the timer and stays until the
    // countdown starts: laid over the pages while counting, it would hide
    // the work the time is for.
    if (countingState == 0)
      showAssignmentInfo();
    return;
  }
  if (window != nullptr)
  {
    window->setStartTimerVisible(false);
    window->setCountdownVisible(false);
  }
  if (assignmentTimer != nullptr)
  {
    assignmentTimer->stopTimer();
    assignmentTimer.reset();
  }
  hideAssignmentInfo();
}

void Document::showAssignmentInfo()
{
  // A cover already shown keeps its old text; hideAssignmentInfo has to run first for new text to
  // appear.
  if (window == nullptr || window->hasCoverText())
    return;
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  const juce::XmlElement* assignment = getMetadataAssignment(assignmentMetadata);
  juce::String text;
  if (isCourseAssignment(assignmentMetadata))
  {
    juce::StringArray course;
    if (const juce::String title = getCourseTitle(assignmentMetadata); title.isNotEmpty())
      course.add(translateKey("LabelCourse") + ": " + title);
    if (const juce::String instructor = getInstructorName(assignmentMetadata); instructor.isNotEmpty())
      course.add(translateKey("LabelInstructor") + ": " + instructor);
    // A missing date reads as 0, so only times after the epoch get a line.
    if (const juce::Time assigned = getAssignDate(assignment); assigned.toMilliseconds() > 0)
      course.add(translateKey("LabelAssignedDate") + ": " + longDate(assigned));
    if (const juce::Time due = getDueDate(assignment); due.toMilliseconds() > 0)
      course.add(translateKey("LabelDueDate") + ": " + longDate(due));
    text = course.joinIntoString("\n");
  }
  // The blank line goes in only when something precedes the section, so the text never begins with
  // one.
  const auto append = [&text](const juce::String& section) {
    if (text.isNotEmpty())
      text << "\n\n";
    text << section;
  };
  if (isPractice())
    append(translateKey("TipThisIsAPracticeAss"));
  if (incrementalGrading)
    append(translateKey("TipThisHasIncrGrading"));
  if (assignmentMetadata != nullptr)
  {
    append(translateKey(allowsMultipleSubmission(assignment) ? "TipThisCanBeMultiSubmit" : "TipThisCantBeMultiSubmit"));
    if (const juce::String comments = getAssignmentComments(assignment); comments.isNotEmpty())
      append(translateKey("LabelComments") + ":\n" + comments);
  }
  // A pending timer brings up the cover even without any text, as the cover carries the prompt to
  // start it.
  const bool timerPending = isShowingTimer() && !isTimeUp();
  if (text.isEmpty() && !timerPending)
    return;
  juce::String tip;
  if (timerPending)
    tip = translateKey("TipPushTheTimerButton") + (text.isEmpty() ? "" : "\n\n");
  window->showCoverText(getTitle(), tip, text);
}

void Document::hideAssignmentInfo()
{
  if (window != nullptr)
    window->hideCoverText();
}

// Releases a withheld grade once its date has come, or arms showGradeTimer for another look. While
// showGrade is set it returns at once, so the scores are not switched and reflowed again.
void Document::checkShowGrade()
{
  if (showGrade)
    return;
  // Stopped before the date is read again, so that no early return leaves a wait for older
  // settings running.
  showGradeTimer.stopTimer();
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  if (assignmentMetadata == nullptr)
    return;
  const juce::XmlElement* assignment = getMetadataAssignment(assignmentMetadata);
  if (isGradeDelayed(assignment))
  {
    const prim::int64 release = getGradeReleaseDate(assignment).toMilliseconds();
    const prim::int64 now = globals->getCurrentTime(false);
    // A negative time means that the server gave none, as getGradeAvailabilityText also takes it.
    // The grade stays withheld and no timer runs, so it takes another call to try again.
    if (now < 0)
      return;
    if (now < release)
    {
      // For a release 36 hours away the first wait is 24 hours, logged as 1440 mins; a check after
      // that waits the remaining 12.
      const int wait = millisecondsUntil(release, now);
      prim::console << "can't show grade yet, starting showGradeTimer to check again in " << minutesText(wait).c_str()
                    << " mins\n";
      showGradeTimer.startTimer(wait);
      return;
    }
  }
  prim::console << "can show grade now\n";
  // Set ahead of the return below, so the release counts even without services or a flow.
  showGrade = true;
  AssessmentServices* services = assessments();
  if (services == nullptr || flow == nullptr)
    return;
  for (prim::count i = 0; i < flow->getObjectCount(); ++i)
    if (FlowObject* object = flow->getObject(i); object != nullptr && services->isScore(*object))
    {
      // The style changes first, so that the forced reflow lays the score out with it.
      services->useNewHouseStyle(*object);
      services->reflow(*object, true);
    }
}

void Document::checkPastDue()
{
  // Worked out anew on each call, so a later due date from the server lifts an earlier past-due
  // state.
  pastDue = false;
  pastDueTimer.stopTimer();
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  if (studentRole && hasAssessment() && assignmentMetadata != nullptr && !hasGradeReport())
  {
    const prim::int64 due = getDueDate(getMetadataAssignment(assignmentMetadata)).toMilliseconds();
    if (due > 0)
    {
      const prim::int64 now = globals->getCurrentTime(true);
      // The due moment itself already counts as past due.
      if (now < due)
      {
        const int wait = millisecondsUntil(due, now);
        prim::console << "not past due yet, starting pastDueTimer to check again in " << minutesText(wait).c_str()
                      << " mins\n";
        pastDueTimer.startTimer(wait);
      }
      else
        pastDue = true;
    }
  }
  // Runs whatever the outcome, since pastDue may have changed in either direction.
  if (window != nullptr)
    window->layoutTopBar();
}

// Does not compare the release date with the time, so the caller must already know that the grade
// is withheld. An empty text means that the metadata is absent or sets no delay.
juce::String Document::getGradeAvailabilityText() const
{
  if (globals->getCurrentTime(false) < 0)
    return translateKey("InfoGradeUnavailableServer");
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  if (assignmentMetadata == nullptr)
    return {};
  const juce::XmlElement* assignment = getMetadataAssignment(assignmentMetadata);
  if (isGradeDelayed(assignment))
    return translateKey("InfoGradeUnavailable") + longDate(getGradeReleaseDate(assignment));
  return {};
}

void Document::queueAssignmentInfoRefresh(bool showMessages)
{
  prim::console << "updating assignment info from server\n";
  const juce::XmlElement* assignmentMetadata = getAssignmentMetadata();
  if (assignmentMetadata == nullptr)
    return;
  const juce::String uuid = getMetadataValue(getMetadataAssignment(assignmentMetadata));
  // The task's execute uses the network pointer unchecked, so the null test has to come before the
  // task is made.
  if (uuid.isEmpty() || globals->network == nullptr)
    return;
  globals->network->addTask(new UpdateAssignmentInfoTask(*this, uuid, showMessages));
}

// Each link is shared with its task, so it outlives this list. A request already running is not
// stopped; its complete finds the link cancelled and drops the reply.
void Document::cancelInfoRefreshes()
{
  for (const std::shared_ptr<PendingInfoRefresh>& pending : pendingInfoRefreshes)
  {
    pending->cancelled = true;
    pending->document = nullptr;
  }
  pendingInfoRefreshes.clear();
}

UpdateAssignmentInfoTask::UpdateAssignmentInfoTask(Document& document, const juce::String& uuid, bool showMessages)
    : AsynchronousTask(0, false), uuid(uuid), showMessages(showMessages), link(std::make_shared<PendingInfoRefresh>()),
      network(document.getGlobals().network.get())
{
  link->document = &document;
  // From here on cancelInfoRefreshes can reach the task, even before its request has run.
  document.pendingInfoRefreshes.push_back(link);
}

void UpdateAssignmentInfoTask::execute()
{
  result = network->updateAssignmentInfo(juce::String(uuid), info, {});
}

void UpdateAssignmentInfoTask::complete()
{
  // Must come before the lock, which is itself reached through the document.
  if (link->cancelled || link->document == nullptr)
    return;
  Document& document = *link->document;
  const juce::ScopedLock hold(document.getGlobals().lock);
  auto& pending = document.pendingInfoRefreshes;
  // Removes just this task's link; other refreshes of the document stay pending.
  pending.erase(std::remove(pending.begin(), pending.end(), link), pending.end());
  link->document = nullptr;

  const juce::String title = translateKey("LabelUpdateAssInfo");
  if (result == 200)
  {
    // The assignment the document holds now: its metadata may have been
    // replaced since the request was queued.
    juce::XmlElement* assignment = Document::getMetadataAssignment(document.getAssignmentMetadata());
    // Without an assignment element this returns false, and the user is told that nothing changed.
    const bool changed = updateAssignmentSettings(assignment, info.settingsTexts());
    if (document.hasAssignmentMetadata())
      readIncrementalGrading(assignment, document.incrementalGrading);
    // Both checks read dates and flags from the metadata, so they follow the update, and the
    // controls are refreshed after them.
    document.checkShowGrade();
    document.checkPastDue();
    if (WindowHost* window = document.getWindow())
      window->refreshControls();
    if (showMessages)
      showInformationMessage(title, translateKey(changed ? "InfoUpdateAssChange" : "InfoUpdateAssNoChange"), &document);
    return;
  }
  if (showMessages)
    showWarningMessage(title, translateKey("InfoCannotConnect"), &document);
  // A failed request changes no settings, but the checks still run against the stored dates.
  document.checkShowGrade();
  document.checkPastDue();
}

void Document::setMetadata(std::unique_ptr<juce::XmlElement> element)
{
  // A refresh queued for the old element must not land in the new one.
  cancelInfoRefreshes();
  // Frees the old element, so pointers taken from it earlier must not be used after this.
  metadata = std::move(element);
}
