// The timed countdown and its top-bar display, the assignment information
// over the pages, the grade-release and due-date checks with their timers,
// and the refresh of the assignment's settings from the course server, all
// on injected clocks and scripted replies.
#include "document/AssessmentServices.h"
#include "document/AssignmentMetadata.h"
#include "document/Flow.h"
#include "document/FlowObject.h"
#include "primitives/TemporaryFolder.h"
#include "tests/document/DocumentFixture.h"

#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace
{
// A gradable flow object that counts as a score of the assessments below.
class GradedScore : public FlowObject
{
public:
  explicit GradedScore(Document& document) : FlowObject(document) {}
  void makeRegions(prim::planar::Vector, prim::planar::Vector) override {}
  bool hasAssessment() override { return true; }
  // The report must already hold an "assessments" child, since it is used without a check. Each
  // score adds one point possible and one achieved, so a report is never empty of points.
  void GradeFlow(juce::XmlElement* report, double& pointsPossible, double& pointsAchieved) override
  {
    pointsPossible += 1;
    pointsAchieved += 1;
    report->getChildByName("assessments")->createNewChildElement("assessment");
  }
};

// Records the restyling and reflowing of objects in call order and does nothing for the other
// requests, so a test can compare the exact sequence in calls.
class RecordingAssessments : public AssessmentServices
{
public:
  bool isScore(const FlowObject& object) const override { return dynamic_cast<const GradedScore*>(&object); }
  void refreshAndReanalyze(FlowObject&) override {}
  void analyzeAndReflow(FlowObject&) override {}
  void reflow(FlowObject& object, bool) override { calls.add("reflow " + index(object)); }
  void refreshMarkupTokens(FlowObject&) override {}
  void analyze(FlowObject&) override {}
  void randomizeKey(FlowObject&) override {}
  bool isTransposingAssignment(const FlowObject&) const override { return false; }
  ScoreFacts getScoreFacts(const FlowObject&) const override { return {}; }
  void useNewHouseStyle(FlowObject& object) override { calls.add("new style " + index(object)); }
  void prepareWithheldHouseStyle(FlowObject&) override {}
  void useWithheldHouseStyle(FlowObject&) override {}
  void clearClickThroughs(FlowObject&) override {}
  FlowObject* makeScore(Document&) override { return nullptr; }
  FlowObject* makeQuestion(Document&) override { return nullptr; }
  FlowObject* makeFlowObject(const juce::String&, Document&) override { return nullptr; }

  // Names an object by its position in its document's flow, which keeps the recorded calls
  // readable and independent of addresses. An object that is not in the flow gives "?".
  static juce::String index(FlowObject& object)
  {
    Flow* flow = object.getDocument().getFlow();
    for (prim::count i = 0; i < flow->getObjectCount(); ++i)
      if (flow->getObject(i) == &object)
        return juce::String(i);
    return "?";
  }
  juce::StringArray calls;
};

// Scripted course server: the assignment-information replies in order (then
// failures), grade reports accepted; optionally held until released.
class Server : public CourseServer
{
public:
  int submitGradeReport(const juce::XmlElement&) override { return 200; }
  int getCurrentTime(juce::String&) override { return 0; }
  int uploadFile(const juce::String&, const juce::String&) override { return 200; }
  int updateAssignmentInfo(const juce::String& uuid, const juce::String&, juce::StringPairArray& reply) override
  {
    // The wait comes before the lock is taken; otherwise a held request would block reply() on the
    // test's thread. It gives up after ten seconds, so a forgotten signal cannot hang the run for
    // good.
    if (hold)
      release.wait(10000);
    const std::lock_guard<std::mutex> locked(lock);
    asked.add(uuid);
    // With the script used up, status 0 is returned and the reply fields stay untouched, which the
    // document treats as a failed connection. The identifier has been recorded by then.
    if (replies.empty())
      return 0;
    auto [status, fields] = replies.front();
    replies.pop_front();
    reply = fields;
    return status;
  }
  void reply(int status, std::initializer_list<std::pair<const char*, const char*>> fields = {})
  {
    juce::StringPairArray texts;
    for (const auto& [key, value] : fields)
      texts.set(key, value);
    // Requests are answered on another thread, so the queue is changed only under the same lock
    // that updateAssignmentInfo() takes.
    const std::lock_guard<std::mutex> locked(lock);
    replies.emplace_back(status, texts);
  }

  std::mutex lock;
  std::deque<std::pair<int, juce::StringPairArray>> replies;
  juce::StringArray asked;
  // Atomic because the test sets it on its own thread while a request may be reading it on
  // another.
  std::atomic<bool> hold{false};
  // A manual-reset event: once signalled it stays signalled, so a single signal() lets through the
  // request that is waiting and all later ones.
  juce::WaitableEvent release{true};
};

// 2024-07-03 21:05:07 New York time, in milliseconds since 1970.
constexpr prim::int64 july3 = prim::int64(1720055107) * 1000;
// 24 × 60 × 60 × 1000 milliseconds, also the longest interval the tests expect of the release and
// due-date timers.
constexpr prim::int64 day = 86400000;

// Builds the three cover texts in the order the window holds them: the title, the text under it,
// and the notes.
juce::StringArray cover(const juce::String& title, const juce::String& text, const juce::String& notes)
{
  juce::StringArray texts;
  texts.add(title);
  texts.add(text);
  texts.add(notes);
  return texts;
}

// The metadata and the server's replies carry dates in seconds, while the clocks here run in
// milliseconds.
juce::String seconds(prim::int64 milliseconds)
{
  return juce::String(milliseconds / 1000);
}

// Sets up a document world with its own clocks, services and server. The tests move localNow and
// counter by hand and run the messages themselves, so no result depends on the real time of day.
class AssignmentTimersTest : public DocumentTest
{
protected:
  AssignmentTimersTest()
  {
    globals.supportDirectory = juce::File(support.path());
    globals.assessments = &assessments;
    globals.network->installServer(&server);
    // The clocks capture the fixture and read its members at each call, so a test changes the time
    // by assigning to localNow or counter.
    globals.localClock = [this] { return localNow; };
    globals.millisecondCounter = [this] { return counter; };
  }
  ~AssignmentTimersTest() override
  {
    // The signal goes first so that a request still held by a test can return. The documents are
    // cleared next, and the server is uninstalled last, while it is still alive, because it is a
    // member destroyed after this body.
    server.release.signal();
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
    // Completions still on their way find no document.
    runMessages(50);
    globals.network->installServer(nullptr);
  }

  // The server's time as if it had answered now.
  void setServerTime(prim::int64 milliseconds)
  {
    // Both values must be set together: the current server time is the synchronised time plus what
    // the counter has advanced since. With july3 - 1000 set here, adding 1000 to counter brings
    // the server time to july3.
    globals.serverTimeAtSync = milliseconds;
    globals.counterAtSync = counter;
  }

  // A course assignment in the student role with a score, saved into the
  // test's folder when graded. The assignment's children come as XML text.
  Document& assignment(const juce::String& children, const char* type = "course-assignment", bool score = true)
  {
    Document& document = makeDocument();
    // The file's name matters too: "work" becomes the cover's title when the metadata is not that
    // of an assignment.
    document.setFilePath(juce::String(folder.path()) + "/work.snv");
    DocumentTestAccess::setMetadata(
        document, juce::parseXML("<filemetadata type=\"" + juce::String(type) +
                                 "\"><course><title>Theory I</title><instructors><instructor><name>R. Alder</name>"
                                 "</instructor></instructors></course><assignment><uuid>a-1</uuid><title>Chorale"
                                 "</title>" +
                                 children + "</assignment></filemetadata>"));
    if (score)
      document.getFlow()->addObject(new GradedScore(document));
    DocumentTestAccess::setStudentRole(document, true);
    return document;
  }
  // The times are in seconds. State 0 is a countdown waiting for its start, 1 one that is counting
  // and 2 one that has ended. Setting state 1 here skips startCountdown(), so the test supplies
  // the ticks itself.
  static void timed(Document& document, prim::int32 allowed, prim::int32 left, prim::int32 state = 0)
  {
    DocumentTestAccess::setAssignmentTime(document, allowed);
    DocumentTestAccess::setTimeCounter(document, left);
    DocumentTestAccess::setCountingState(document, state);
  }
  // "(none)" keeps an absent element, or an absent assignment, apart from an element with empty
  // text.
  static juce::String child(const juce::XmlElement* assignment, const char* name)
  {
    const juce::XmlElement* element = assignment != nullptr ? assignment->getChildByName(name) : nullptr;
    return element != nullptr ? element->getAllSubText() : "(none)";
  }
  // Runs the messages until every refresh of the document has completed.
  static void completeRefreshes(Document& document)
  {
    // The limit of about five seconds turns a refresh that never completes into a failed
    // expectation instead of an endless loop. With nothing pending it returns almost at once, so
    // the refresh must be queued before the call.
    for (int waited = 0; document.getPendingInfoRefreshCount() > 0 && waited < 5000; waited += 5)
      runMessages(5);
    runMessages(5);
  }
  // What the function prints.
  template <typename Function>
  static juce::StringArray printed(Function&& function)
  {
    // GoogleTest allows one capture of the standard output at a time, so calls to this helper must
    // not be nested.
    testing::internal::CaptureStdout();
    function();
    juce::StringArray lines;
    lines.addLines(juce::String(testing::internal::GetCapturedStdout()));
    // The empty lines are dropped so that a function that prints nothing gives an empty array and
    // the comparisons need no line ends.
    lines.removeEmptyStrings();
    return lines;
  }

  prim::TemporaryFolder support, folder;
  RecordingAssessments assessments;
  Server server;
  prim::int64 localNow = july3;
  juce::uint32 counter = 1000;
};

TEST_F(AssignmentTimersTest, CountdownLabelShowsMinutesAndTurnsRedInTheLastTwelfth)
{
  const juce::Colour white(255, 255, 255), red(255, 96, 96);
  // 2147483647 seconds are 35791394 full minutes and 7 seconds, the largest label the counter can
  // ask for.
  constexpr prim::int32 most = std::numeric_limits<prim::int32>::max();
  struct Case
  {
    prim::int32 allowed, left;
    const char* text;
    juce::Colour colour;
  } const cases[] = {
      {600, 125, "2:05", white}, {600, 49, "0:49", red},   {600, 0, "-:--", red},  {600, -5, "-:--", red},
      {720, 60, "1:00", white},  {721, 60, "1:00", red},   {600, 600, "10:00", white},
      // 35791394 minutes × 720 does not fit in 32 bits.
      {most, most, "35791394:07", white}, {most, 1, "0:01", red}};
  // The label turns red when less than a twelfth of the allowed time is left. Of 600 seconds that
  // is 50, so 49 is red; of 720 it is exactly 60, so 60 is still white, but of 721 it is just over
  // 60 and the same 60 turns red. Zero and below show "-:--".
  for (const Case& c : cases)
  {
    Document& document = assignment({});
    timed(document, c.allowed, c.left);
    document.refreshTimerDisplay();
    const HeadlessWindow& window = host(document);
    EXPECT_EQ(window.countdownText, c.text) << c.allowed << " " << c.left;
    EXPECT_EQ(window.countdownColour, c.colour) << c.allowed << " " << c.left;
    EXPECT_TRUE(window.countdownVisible);
    EXPECT_TRUE(window.startTimerVisible);
    // Each case gets a document of its own, so the colour and text of one cannot pass for those of
    // the next.
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, CountdownCountsToTheEndAndGrades)
{
  // Grading succeeds with an assessment and metadata, and fails with
  // metadata of no assignment kind it knows (a student's assignment without
  // any metadata is a local one, which grades); the time is up either way.
  for (const bool gradable : {true, false})
  {
    // The boxes belong to the fixture and outlive the document, so the second round would
    // otherwise find the first one's message.
    boxes.shown.clear();
    Document& document = assignment({});
    if (!gradable)
      DocumentTestAccess::setMetadata(document, std::make_unique<juce::XmlElement>("filemetadata"));
    // Two seconds are left, so the first tick shows an ordinary step and the second reaches the
    // end.
    timed(document, 600, 2);
    document.refreshTimerDisplay();
    if (gradable)
    {
      EXPECT_TRUE(host(document).hasCoverText());
    }

    // Starting takes away both the start button and the cover, as the student now has to see the
    // pages.
    document.startCountdown();
    EXPECT_TRUE(document.isCountingDown());
    EXPECT_TRUE(document.hasCountdownTimer());
    EXPECT_FALSE(host(document).startTimerVisible);
    EXPECT_FALSE(host(document).hasCoverText());
    // The real timer's ticks are not waited for here.
    document.countdownTick();
    EXPECT_EQ(host(document).countdownText, "0:01");
    EXPECT_TRUE(boxes.shown.isEmpty());
    // This tick takes the counter from 1 to 0, which ends the countdown and grades the document;
    // what grading prints is kept out of the test's output.
    printed([&] { document.countdownTick(); });

    EXPECT_EQ(host(document).countdownText, "-:--");
    EXPECT_TRUE(document.isTimeUp());
    EXPECT_FALSE(document.hasCountdownTimer());
    // Only the report and the settings window depend on whether grading succeeded. The ended
    // state, the deleted timer and the time-up message are the same in both rounds.
    EXPECT_EQ(document.hasGradeReport(), gradable);
    EXPECT_EQ(host(document).assignmentSettingsShown, gradable ? 1 : 0);
    EXPECT_TRUE(boxes.shown.contains(describeInformation("LabelTimeIsUp", "InfoTimeIsUp"))) << gradable;

    // A late tick counts nothing; a finished countdown does not start again.
    document.countdownTick();
    document.startCountdown();
    EXPECT_EQ(document.getTimeCounter(), 0);
    EXPECT_TRUE(document.isTimeUp());
    EXPECT_FALSE(document.hasCountdownTimer());
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, TickAfterTheEndDeletesTheCountdownTimer)
{
  Document& document = assignment({});
  timed(document, 600, 100);
  document.startCountdown();
  ASSERT_TRUE(document.hasCountdownTimer());
  // Grading elsewhere ended the countdown but left its timer running.
  DocumentTestAccess::setCountingState(document, 2);
  // Packet 9 is the tick as the timer posts it. It finds the countdown ended, so it removes the
  // timer and leaves the 100 seconds as they were.
  Messenger::postPacket(document, 9, 0, nullptr);
  runMessages();
  EXPECT_FALSE(document.hasCountdownTimer());
  EXPECT_EQ(document.getTimeCounter(), 100);
}

TEST_F(AssignmentTimersTest, TicksPostedFromManyThreadsCountOnTheMessageThread)
{
  Document& document = assignment({});
  // The counting state is set directly, without startCountdown(), so the posted ticks are the only
  // ones that count.
  timed(document, 6000, 1000, 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&document] {
      for (int i = 0; i < 10; ++i)
        Messenger::postPacket(document, 9, 0, nullptr);
    });
  // The threads are joined first, so every packet has been posted before the messages run and the
  // document outlives the threads that refer to it.
  for (std::thread& thread : threads)
    thread.join();
  runMessages(100);
  // Eight threads with ten ticks each take 80 from 1000. A lost or doubled tick would show here,
  // which is why the exact number is compared; 920 seconds are 15:20.
  EXPECT_EQ(document.getTimeCounter(), 920);
  EXPECT_EQ(host(document).countdownText, "15:20");
}

TEST_F(AssignmentTimersTest, SignInMessageShowsTheStartButtonAgainWhileWaiting)
{
  Document& document = assignment({});
  timed(document, 600, 600);
  // The button is hidden by hand so that only the handling of the message can bring it back.
  host(document).startTimerVisible = false;
  Messenger::postPacket(document, 10, 0, nullptr);
  runMessages();
  EXPECT_TRUE(host(document).startTimerVisible);

  // Counting: the button stays hidden and no cover comes back over the pages.
  document.startCountdown();
  Messenger::postPacket(document, 10, 0, nullptr);
  runMessages();
  EXPECT_FALSE(host(document).startTimerVisible);
  EXPECT_FALSE(host(document).hasCoverText());

  // Without a timer to show, the controls and the cover go.
  document.clear(false);
  // clear(false) keeps the document object itself, so its window can still be examined after the
  // reset.
  document.reset();
  EXPECT_FALSE(host(document).countdownVisible);
  EXPECT_FALSE(document.hasCountdownTimer());
}

TEST_F(AssignmentTimersTest, CoverHoldsTheAssignmentInformation)
{
  // The expected dates are formatted with the same local-time conversion as the cover's, so the
  // test does not depend on the time zone of the machine.
  const juce::Time assigned(prim::int64(1719838800) * 1000), due(july3);
  Document& document = assignment("<assigndate>1719838800</assigndate><duedate>1720055107</duedate>"
                                  "<allowmultisubmission>1</allowmultisubmission><comments>Bring a pencil.</comments>"
                                  "<filetype>assignment</filetype>");
  timed(document, 600, 600);
  // With a countdown still waiting to start, refreshing the display also puts up the cover;
  // showAssignmentInfo() is not called for it here.
  document.refreshTimerDisplay();
  const HeadlessWindow& window = host(document);
  ASSERT_TRUE(window.hasCoverText());
  // The timer tip fills the second text only because a countdown is waiting. The course lines, the
  // dates, the submission note and the comments share the third, separated by blank lines.
  EXPECT_EQ(window.coverTexts,
            cover("Chorale", "TipPushTheTimerButton\n\n",
                               "LabelCourse: Theory I\nLabelInstructor: R. Alder\nLabelAssignedDate: " +
                                   assigned.toString(true, true, false, false) +
                                   "\nLabelDueDate: " + due.toString(true, true, false, false) +
                                   "\n\nTipThisCanBeMultiSubmit\n\nLabelComments:\nBring a pencil."));
  // Not shown twice while it is up.
  document.refreshTimerDisplay();
  document.showAssignmentInfo();
  // Two more requests came in while the cover was up, and the count of covers stayed at one.
  EXPECT_EQ(window.coversShown, 1);
}

TEST_F(AssignmentTimersTest, CoverSectionsFollowTheAssignmentKind)
{
  struct Case
  {
    const char* type;
    const char* children;
    bool practice, incremental, timer;
    bool shown;
    const char* text;
    const char* notes;
  } const cases[] = {
      // Public assignments give no course block; practice and incremental
      // grading add their notes.
      {"public-assignment", "", true, true, false, true, "",
       "TipThisIsAPracticeAss\n\nTipThisHasIncrGrading\n\nTipThisCantBeMultiSubmit"},
      // Not assignment metadata: nothing to tell but the timer.
      {"public-tutorial", "", false, false, true, true, "TipPushTheTimerButton", ""},
      {"public-tutorial", "", false, false, false, false, "", ""},
  };
  for (const Case& c : cases)
  {
    Document& document = assignment(c.children, c.type);
    // Type 1 marks a practice assignment, which adds its own note; type 2 stands here for one that
    // is not.
    DocumentTestAccess::setAssignmentType(document, c.practice ? 1 : 2);
    DocumentTestAccess::setIncrementalGrading(document, c.incremental);
    if (c.timer)
      timed(document, 600, 600);
    document.showAssignmentInfo();
    const HeadlessWindow& window = host(document);
    // The last case has neither assignment metadata nor a timer, so no cover goes up at all.
    EXPECT_EQ(window.hasCoverText(), c.shown) << c.type;
    // Only assignment metadata names the document; else its file does.
    if (c.shown)
    {
      // Among the cases that show a cover, the one with a timer is the tutorial. Its title
      // therefore comes from the file name, "work", and the other's from the metadata.
      EXPECT_EQ(window.coverTexts.joinIntoString("|"),
                cover(c.timer ? "work" : "Chorale", c.text, c.notes).joinIntoString("|"))
          << c.type;
    }
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, CourseWithoutInstructorsWarnsAndSaysSo)
{
  Document& document = makeDocument();
  DocumentTestAccess::setMetadata(document, juce::parseXML("<filemetadata type=\"course-assignment\"><course>"
                                                           "<title>T</title></course></filemetadata>"));
  const juce::StringArray lines = printed([&] { document.showAssignmentInfo(); });
  EXPECT_TRUE(lines.contains("WARNING: No instructor name for this course in the metadata."));
  // The third text holds the notes. The instructor line is followed directly by a blank line
  // because this metadata has no dates to list.
  EXPECT_TRUE(host(document).coverTexts[2].startsWith("LabelCourse: T\nLabelInstructor: No Instructor Name\n\n"));
}

TEST_F(AssignmentTimersTest, GradeReleaseWaitsAtMostADayAndNeedsTheServerTime)
{
  const juce::String delayed = "<delayshowinggrade>1</delayshowinggrade><dateshowinggrade>";
  Document& document = assignment(delayed + seconds(july3 + 2 * day) + "</dateshowinggrade>");

  // No server time: no timer, and the reason is the server.
  EXPECT_TRUE(printed([&] { document.checkShowGrade(); }).isEmpty());
  // Without the server's time the release date cannot be judged, so the grade stays hidden even
  // though the local clock is set. No timer is started either, as there is no interval to compute.
  EXPECT_FALSE(document.isShowGrade());
  EXPECT_FALSE(document.isShowGradeTimerRunning());
  EXPECT_EQ(document.getGradeAvailabilityText(), "InfoGradeUnavailableServer");

  setServerTime(july3);
  EXPECT_EQ(printed([&] { document.checkShowGrade(); }),
            juce::StringArray({"can't show grade yet, starting showGradeTimer to check again in 1440 mins"}));
  // The release is two days off, but the wait is cut to one day, 86400000 ms or 1440 minutes. The
  // check then runs again and takes up the remainder.
  EXPECT_EQ(document.getShowGradeTimerInterval(), day);
  // Now that the server's time is known, the text names the release date instead of the
  // connection.
  EXPECT_EQ(document.getGradeAvailabilityText(),
            "InfoGradeUnavailable" + juce::Time(july3 + 2 * day).toString(true, true, false, false));
  // Half a minute before the release the timer waits that long.
  setServerTime(july3 + 2 * day - 30000);
  EXPECT_EQ(printed([&] { document.checkShowGrade(); }),
            juce::StringArray({"can't show grade yet, starting showGradeTimer to check again in 0.5 mins"}));
  // Under a day the timer waits exactly what remains: 30000 ms, printed as 30000 / 60000 = 0.5
  // minutes.
  EXPECT_EQ(document.getShowGradeTimerInterval(), 30000);
}

TEST_F(AssignmentTimersTest, ReleaseReachedShowsTheGradeThroughARefresh)
{
  Document& document = assignment("<delayshowinggrade>1</delayshowinggrade><dateshowinggrade>" + seconds(july3) +
                                  "</dateshowinggrade><duedate>0</duedate>");
  // A second score shows that the release restyles and reflows every score in the flow and not
  // just the first.
  document.getFlow()->addObject(new GradedScore(document));
  // One second before the release the check still refuses, which starts the timer whose message is
  // posted below.
  setServerTime(july3 - 1000);
  printed([&] { document.checkShowGrade(); });
  ASSERT_TRUE(document.isShowGradeTimerRunning());

  // The timer's message, a second later: the refresh's completion finds the
  // release reached.
  counter += 1000;
  // The reply calls the field "dateofshowinggrade" while the metadata element is
  // "dateshowinggrade"; the refresh maps one to the other.
  server.reply(200, {{"delayshowinggrade", "1"}, {"dateofshowinggrade", seconds(july3).toRawUTF8()}});
  // Earlier steps may have refreshed the controls already, so only the increase is compared.
  const int controls = host(document).refreshControlsCalls;
  const juce::StringArray lines = printed([&] {
    // Packet 12 queues the refresh when it is handled. The messages must therefore run before
    // completeRefreshes(), which would otherwise see nothing pending and return too early.
    Messenger::postPacket(document, 12, 0, nullptr);
    runMessages();
    completeRefreshes(document);
  });
  EXPECT_EQ(lines, juce::StringArray({"updating assignment info from server", "can show grade now"}));
  EXPECT_EQ(server.asked, juce::StringArray({"a-1"}));
  EXPECT_TRUE(document.isShowGrade());
  EXPECT_FALSE(document.isShowGradeTimerRunning());
  // Each score gets its new style before it is laid out again, and the flow is walked from the
  // front.
  EXPECT_EQ(assessments.calls, juce::StringArray({"new style 0", "reflow 0", "new style 1", "reflow 1"}));
  EXPECT_EQ(host(document).refreshControlsCalls, controls + 1);
  EXPECT_EQ(document.getGradeAvailabilityText(), "InfoGradeUnavailable" + juce::Time(july3).toString(true, true, false, false));

  // Shown once: a later check changes nothing.
  assessments.calls.clear();
  document.checkShowGrade();
  EXPECT_TRUE(assessments.calls.isEmpty());
}

TEST_F(AssignmentTimersTest, DueDateIsJudgedOnTheLocalClockWithoutAServer)
{
  // A timer of 0 means that none is expected; other values are its interval in milliseconds. The
  // due date equal to the clock counts as passed, a date of 0 means there is none, and a year
  // ahead is cut to one day.
  struct Case
  {
    const char* name;
    prim::int64 due;
    bool student, report;
    bool pastDue;
    int timer;
  } const cases[] = {
      {"ahead by an hour", july3 + 3600000, true, false, false, 3600000},
      {"ahead by a year", july3 + 365 * day, true, false, false, int(day)},
      {"passed", july3 - 1000, true, false, true, 0},
      {"reached", july3, true, false, true, 0},
      {"graded", july3 - 1000, true, true, false, 0},
      {"teacher", july3 - 1000, false, false, false, 0},
      {"none", 0, true, false, false, 0},
  };
  for (const Case& c : cases)
  {
    Document& document = assignment("<duedate>" + seconds(c.due) + "</duedate>");
    // assignment() has put the document in the student role, so the teacher's case has to undo
    // that before the check.
    DocumentTestAccess::setStudentRole(document, c.student);
    // A "gradereport" element marks the work as graded, and graded work is not past due however
    // late the clock is.
    if (c.report)
      document.getMetadata()->createNewChildElement("gradereport");
    const int layouts = host(document).topBarLayouts;
    const juce::StringArray lines = printed([&] { document.checkPastDue(); });
    EXPECT_EQ(document.isPastDue(), c.pastDue) << c.name;
    EXPECT_EQ(document.isPastDueTimerRunning(), c.timer != 0) << c.name;
    if (c.timer != 0)
    {
      EXPECT_EQ(document.getPastDueTimerInterval(), c.timer) << c.name;
      // The message gives whole minutes: 3600000 / 60000 is 60 for the hour, and 1440 for the case
      // cut to a day.
      EXPECT_EQ(lines, juce::StringArray({"not past due yet, starting pastDueTimer to check again in " +
                                          juce::String(c.timer / 60000) + " mins"}))
          << c.name;
    }
    else
      EXPECT_TRUE(lines.isEmpty()) << c.name;
    // The top bar is laid out once per check, including the checks that find no due date or do not
    // apply to the role.
    EXPECT_EQ(host(document).topBarLayouts, layouts + 1) << c.name;
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, RefreshTellsTheUserOnlyWhenAsked)
{
  const juce::String settings = "<comments>c</comments><assigndate>1</assigndate><duedate>" + seconds(july3 - 1000) +
                                "</duedate><acceptsubmitafterdue/><allowmultisubmission>0</allowmultisubmission>"
                                "<delayshowinggrade>0</delayshowinggrade><dateshowinggrade/><uploadfiletoserver>0"
                                "</uploadfiletoserver>";
  // These are the texts of the metadata above in the same order, so a reply built from them
  // changes nothing.
  const juce::String same[] = {"c", "1", seconds(july3 - 1000), "", "0", "0", "", "0"};
  // A null dueDate makes the reply repeat the current settings, and a null box means that no
  // message may appear.
  struct Case
  {
    const char* name;
    bool asked;
    int status;
    const char* dueDate;
    const char* box;
  } const cases[] = {
      {"new due date", true, 200, "1720100000", "information \"LabelUpdateAssInfo\" \"InfoUpdateAssChange\""},
      {"no change", true, 200, nullptr, "information \"LabelUpdateAssInfo\" \"InfoUpdateAssNoChange\""},
      {"failed", true, 503, nullptr, "warning \"LabelUpdateAssInfo\" \"InfoCannotConnect\""},
      {"not asked, new due date", false, 200, "1720100000", nullptr},
      {"not asked, failed", false, 0, nullptr, nullptr},
  };
  for (const Case& c : cases)
  {
    boxes.shown.clear();
    Document& document = assignment(settings);
    juce::StringPairArray fields;
    // The server's names, in the order of the texts in same. Three differ from the elements they
    // fill: "instructions" goes to "comments", "dateofshowinggrade" to "dateshowinggrade" and
    // "collectfile" to "uploadfiletoserver".
    const char* const keys[] = {"instructions",         "assigndate",        "duedate",           "acceptsubmitafterdue",
                                "allowmultisubmission", "delayshowinggrade", "dateofshowinggrade", "collectfile"};
    for (int i = 0; i < 8; ++i)
      fields.set(keys[i], same[i]);
    if (c.dueDate != nullptr)
      fields.set("duedate", c.dueDate);
    {
      // The block ends the lock before the refresh is queued, since answering the request needs
      // the same lock.
      const std::lock_guard<std::mutex> locked(server.lock);
      server.replies.emplace_back(c.status, fields);
    }
    printed([&] {
      document.queueAssignmentInfoRefresh(c.asked);
      completeRefreshes(document);
    });
    // Failures and changes alike stay silent when the user did not ask for the refresh.
    EXPECT_EQ(boxes.shown, c.box != nullptr ? juce::StringArray({c.box}) : juce::StringArray()) << c.name;
    const juce::XmlElement* assignmentElement = Document::getMetadataAssignment(document.getMetadata());
    // Only a status of 200 may write into the metadata; after a failure the old due date must
    // still be there.
    EXPECT_EQ(child(assignmentElement, "duedate"),
              c.status == 200 && c.dueDate != nullptr ? juce::String(c.dueDate) : same[2])
        << c.name;
    // The checks ran on whatever settings the document then had.
    EXPECT_EQ(document.isPastDue(), c.status != 200 || c.dueDate == nullptr) << c.name;
    // The delay flag is "0" in every case, so the grade may be shown without knowing the server's
    // time.
    EXPECT_EQ(document.isShowGrade(), true) << c.name;
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, RefreshReadsIncrementalGradingFromTheMetadata)
{
  // "undefined" keeps the flag; an absent element clears it.
  for (const bool undefinedText : {true, false})
  {
    Document& document =
        assignment(undefinedText ? "<incrementalgrading>undefined</incrementalgrading>" : "<filetype>practice</filetype>");
    DocumentTestAccess::setIncrementalGrading(document, true);
    // The reply offers "0" for the flag, yet the flag stays set in the "undefined" round, which
    // shows that the value is read from the metadata and not from the reply.
    server.reply(200, {{"incrementalgrading", "0"}});
    printed([&] {
      document.queueAssignmentInfoRefresh(false);
      completeRefreshes(document);
    });
    EXPECT_EQ(document.isIncrementalGrading(), undefinedText);
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, NoRefreshWithoutAnAssignmentToAskAbout)
{
  // The two documents fail for different reasons: the tutorial has an identifier but is no
  // assignment to ask about, while the second is a course assignment whose identifier is empty.
  Document& tutorial = assignment({}, "public-tutorial");
  Document& noUuid = makeDocument();
  DocumentTestAccess::setMetadata(noUuid, juce::parseXML("<filemetadata type=\"course-assignment\"><assignment>"
                                                         "<uuid></uuid></assignment></filemetadata>"));
  for (Document* document : {&tutorial, &noUuid})
  {
    // The line is printed before the document finds that it has nothing to ask, so it alone does
    // not show that a request was made; the pending count does.
    EXPECT_EQ(printed([&] { document->queueAssignmentInfoRefresh(true); }),
              juce::StringArray({"updating assignment info from server"}));
    EXPECT_EQ(document->getPendingInfoRefreshCount(), 0);
  }
  EXPECT_FALSE(host(tutorial).hasCoverText());
  runMessages();
  EXPECT_TRUE(server.asked.isEmpty());
}

TEST_F(AssignmentTimersTest, PendingRefreshesNeverCompleteIntoAGoneDocument)
{
  // The first request is held inside the server, so none of the refreshes can complete before the
  // document is gone.
  server.hold = true;
  Document& document = assignment("<duedate>1</duedate>");
  const juce::String uuid = "\"" + juce::String::repeatedString("q", 10240) + "\"";
  // An element's text is a child node of its own in JUCE, so the new identifier is set on that
  // child and not on "uuid".
  document.getMetadata()->getChildByName("assignment")->getChildByName("uuid")->getFirstChildElement()->setText(uuid);
  printed([&] {
    for (int i = 0; i < 10000; ++i)
      document.queueAssignmentInfoRefresh(true);
  });
  EXPECT_EQ(document.getPendingInfoRefreshCount(), 10000);
  // The document goes while all 10000 refreshes are pending, and only then is the server released,
  // so each completion has to notice that its target is gone.
  document.clear(true);
  // Only the first request gets this reply; the rest find the script empty and fail. As all were
  // asked for by the user, a completion that still reached a document would show a message box
  // either way.
  server.reply(200, {{"duedate", "2"}});
  server.release.signal();
  // The messages keep running while the queue empties, with a limit of about twenty seconds, so a
  // stuck queue fails the test instead of hanging it.
  for (int waited = 0; globals.network->getNumQueuedTasks() > 0 && waited < 20000; waited += 10)
    runMessages(10);
  runMessages(20);
  EXPECT_EQ(globals.network->getNumQueuedTasks(), 0);
  EXPECT_TRUE(boxes.shown.isEmpty());
  ASSERT_FALSE(server.asked.isEmpty());
  // The identifier travels unchanged, quotes and all.
  EXPECT_EQ(server.asked[0], uuid);
}

TEST_F(AssignmentTimersTest, RefreshPendingAcrossALoadWritesIntoNothing)
{
  server.hold = true;
  // Unlike the test above, the document object survives here and only its contents are replaced,
  // so checking that the document still exists would not be enough to stop the old completion.
  Document& document = assignment("<duedate>1</duedate>");
  printed([&] { document.queueAssignmentInfoRefresh(true); });
  // The metadata is replaced as a load replaces it.
  document.clear(false);
  document.reset();
  DocumentTestAccess::setMetadata(document, juce::parseXML("<filemetadata type=\"course-assignment\"><assignment>"
                                                            "<uuid>b</uuid><duedate>5</duedate></assignment>"
                                                            "</filemetadata>"));
  // The old refresh no longer counts as pending although its request is still held in the server.
  EXPECT_EQ(document.getPendingInfoRefreshCount(), 0);
  server.reply(200, {{"duedate", "2"}});
  server.release.signal();
  // The pending count is already 0 and cannot tell when the request was answered, so the loop
  // waits for the server to record the identifier. The messages run once more below to give the
  // completion its chance to arrive.
  for (int waited = 0; server.asked.isEmpty() && waited < 5000; waited += 5)
    runMessages(5);
  runMessages(50);
  // The late reply carried "2"; the new metadata must still hold its own "5".
  EXPECT_EQ(child(Document::getMetadataAssignment(document.getMetadata()), "duedate"), "5");
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AssignmentTimersTest, ClosingARunningCountdownGradesFirst)
{
  // Answer 1 accepts the question and 2 declines it. A result of 0 keeps the document open and 1
  // lets it close, which needs both the consent and a grading that succeeds.
  struct Case
  {
    const char* name;
    std::deque<int> answers;
    bool withMetadata;
    int result;
    bool graded;
  } const cases[] = {
      {"declined", {2}, true, 0, false},
      {"grading fails", {1}, false, 0, false},
      {"graded", {1}, true, 1, true},
  };
  for (const Case& c : cases)
  {
    Document& document = assignment({});
    // Metadata of no known kind makes grading fail, so the document must stay open even though the
    // user agreed.
    if (!c.withMetadata)
      DocumentTestAccess::setMetadata(document, std::make_unique<juce::XmlElement>("filemetadata"));
    timed(document, 600, 300, 1);
    boxes.answers = c.answers;
    boxes.shown.clear();
    // confirmClose() is expected to give 0 or 1, so -1 cannot pass for an answer.
    int result = -1;
    printed([&] { result = document.confirmClose(); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(document.hasGradeReport(), c.graded) << c.name;
    ASSERT_FALSE(boxes.shown.isEmpty()) << c.name;
    // Only the first box is compared, since grading may show others after the question.
    EXPECT_TRUE(boxes.shown[0].startsWith("question \"LabelGradeDocument\"")) << c.name;
    document.clear(true);
  }
}

TEST_F(AssignmentTimersTest, HostileDatesAndCountersStayInRange)
{
  // The dates are in seconds and become milliseconds. 1000000000000000 × 1000 still fits in 64
  // bits, 100000000000000000 × 1000 does not, and the last text is too long for 64 bits before any
  // multiplication.
  const char* const dates[] = {"abc", "-5", "1000000000000000", "100000000000000000", "0", "1",
                               "884541340800" /* year 30000 */, "99999999999999999999999"};
  for (const char* date : dates)
    for (const prim::int64 server : {prim::int64(-1), prim::int64(0), july3, std::numeric_limits<prim::int64>::max() / 2})
    {
      Document& document = assignment(juce::String("<assigndate>") + date + "</assigndate><duedate>" + date +
                                      "</duedate><delayshowinggrade>1</delayshowinggrade><dateshowinggrade>" + date +
                                      "</dateshowinggrade>");
      globals.serverTimeAtSync = server;
      // The case without a server time also puts the local clock at its lowest value, where
      // subtracting it from a date would overflow.
      localNow = server == -1 ? std::numeric_limits<prim::int64>::min() : july3;
      // The counter starts at the lowest 32-bit value in the counting state, so the tick below
      // must not subtract from it blindly.
      timed(document, std::numeric_limits<prim::int32>::max(), std::numeric_limits<prim::int32>::min(), 1);
      printed([&] {
        document.refreshTimerDisplay();
        document.showAssignmentInfo();
        document.checkShowGrade();
        document.checkPastDue();
        document.getGradeAvailabilityText();
        document.countdownTick();
      });
      // A timer takes its interval as an int, so a distant date has to be limited before it is
      // narrowed; a negative or wrapped value would show up here.
      for (int interval : {document.getShowGradeTimerInterval(), document.getPastDueTimerInterval()})
        EXPECT_TRUE(interval >= 0 && interval <= day) << date;
      document.clear(true);
    }
  localNow = july3;
}
} // namespace
