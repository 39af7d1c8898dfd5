/*
 * Drives grade reports from the queue to the server, along with file uploads with their progress
 * box, the server clock and the teacher check, without a network or a window. Replies stands in
 * for the course server and answers from lists filled by the test, while Boxes takes the place of
 * the message boxes, records what would be shown and gives scripted answers. A test installs both,
 * queues or uploads something, and then compares the recorded requests and boxes. Uploads with a
 * document run on a network thread while the test thread runs the box, so the order of events
 * between the two matters.
 */
#include "network/CloudRecords.h"
#include "services/GradeReports.h"
#include "services/Globals.h"
#include "services/InfoComponent.h"
#include "services/MessageBoxes.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>

namespace
{
// Each list is used up from the front, one entry per call. When a list is empty the answer is 0,
// which the callers treat as a failed request, so a test needs to script only the replies it cares
// about.
class Replies : public CourseServer
{
public:
  std::deque<int> submits;
  std::deque<juce::String> times;
  std::deque<int> uploads;
  // Submits, time requests and uploads share this one list, so it also shows their order relative
  // to each other.
  juce::StringArray requests;

  int submitGradeReport(const juce::XmlElement& metadata) override
  {
    // Written on a single line and without the XML header, so a test can compare it with a short
    // literal.
    requests.add("submit " + metadata.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    return pop(submits);
  }
  int getCurrentTime(juce::String& timestamp) override
  {
    requests.add("time");
    // The timestamp is left as it was when no reply remains.
    if (times.empty())
      return 0;
    timestamp = times.front();
    times.pop_front();
    return 200;
  }
  int uploadFile(const juce::String& path, const juce::String&) override
  {
    // A negative value, the default, goes on to the scripted replies.
    if (fixedUploadStatus >= 0)
      return fixedUploadStatus;
    requests.add("upload " + path);
    return pop(uploads);
  }
  // Answers every upload so, touching nothing the test thread writes.
  int fixedUploadStatus = -1;
  // Reports before answering, as a real upload does while it sends; a
  // stopped upload fails (2).
  int uploadFileWithProgress(const juce::String& path, const juce::String& name, UploadProgressCallback progress,
                             void* context) override
  {
    // With reports at 4 the calls are 1 of 4 up to 4 of 4, so the last one means complete. No
    // report is made when reports is 0 or no callback was given.
    for (int k = 1; k <= reports && progress != nullptr; ++k)
    {
      if (reportPause > 0)
        juce::Thread::sleep(reportPause);
      // A callback that returns false asks for the upload to stop, and the file then never reaches
      // uploadFile or the list of requests.
      if (!progress(context, k, reports))
      {
        ++stopped;
        return 2;
      }
    }
    return uploadFile(path, name);
  }
  int reports = 0;
  int reportPause = 0;
  // Atomic because the network thread raises it while the test thread polls it.
  std::atomic<int> stopped{0};

private:
  static int pop(std::deque<int>& replies)
  {
    const int status = replies.empty() ? 0 : replies.front();
    if (!replies.empty())
      replies.pop_front();
    return status;
  }
};

// Puts itself in place for as long as it exists and restores the layer it found when it goes, so a
// test that ends early leaves nothing installed.
class Boxes : public MessageBoxLayer
{
public:
  Boxes() : previous(installMessageBoxLayer(this)) {}
  ~Boxes() override { installMessageBoxLayer(previous); }
  void information(const juce::String& title, const juce::String& text, MessageIcon icon, Document*) override
  {
    shown.add(describeInformation(title, text, icon));
  }
  void warning(const juce::String& title, const juce::String& text, Document*) override
  {
    shown.add(describeWarning(title, text));
  }
  int question(const juce::String& title, const juce::String& text, const juce::String& button1,
               const juce::String& button2, const juce::String& button3, Document*) override
  {
    // With no answer left the result is 0, which the upload question takes as Cancel.
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
      answers.pop_front();
    // The given answer is part of the recorded text, so a test can check it together with the
    // wording.
    shown.add(describeQuestion(title, text, button1, button2, button3, answer));
    return answer;
  }
  int choice(const juce::String& title, const juce::String& text, const juce::String& first,
             const juce::String& second, Document*, int, bool warning) override
  {
    const int answer = answers.empty() ? 0 : answers.front();
    if (!answers.empty())
      answers.pop_front();
    shown.add(describeChoice(title, text, first, second, answer) + (warning ? " (warning)" : ""));
    return answer;
  }
  // The progress box, ended by its task, or by Cancel once a report came
  // (or at once when cancelAfterReports is 0).
  int run(InfoComponent& box, Document*) override
  {
    shown.add("progress \"" + box.getTitleLabel()->getText() + "\" \"" + box.getMessageLabel()->getText() + "\"");
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    // A result of 3 means the box is still open; any other value ends the loop, whether the task
    // or Cancel set it.
    while (box.getResult() == 3)
    {
      // Below zero the box is never cancelled, and at zero it is cancelled before any message has
      // run. Any positive number acts alike: it waits for progress above zero and does not count
      // reports. Otherwise the message loop runs briefly, so that messages posted by the network
      // thread can be handled on this one.
      if (cancelAfterReports == 0 || (cancelAfterReports > 0 && box.getProgress() > 0))
        InfoComponent::closeWithResult(&box, 0);
      else
        messages->runDispatchLoopUntil(1);
      // Keeps the highest value over all attempts, as each box is gone once its attempt ends.
      progressSeen = juce::jmax(progressSeen, box.getProgress());
    }
    return box.getResult();
  }
  std::deque<int> answers;
  juce::StringArray shown;
  int cancelAfterReports = -1;
  double progressSeen = -1.0;
  // Declared last and therefore initialised last: the layer is installed only once the lists it
  // writes to exist.
  MessageBoxLayer* previous;
};

// The caller owns the element; text that does not parse gives null.
std::unique_ptr<juce::XmlElement> xml(const char* text)
{
  return juce::parseXML(juce::String(text));
}
} // namespace

TEST(GradeReports, PercentCorrectIsEmptyWithoutSummaryOrGrade)
{
  const std::pair<const char*, const char*> cases[] = {
      {"<gradereport><summary><grade percent-correct=\"87.5\"/></summary></gradereport>", "87.5"},
      {"<gradereport><summary><grade/></summary></gradereport>", ""},
      {"<gradereport><summary/></gradereport>", ""},
      {"<gradereport/>", ""},
  };
  for (const auto& [text, percent] : cases)
    EXPECT_EQ(gradeReportPercentCorrect(xml(text).get()), percent) << text;
  // A missing report is accepted and reads like one without a grade.
  EXPECT_EQ(gradeReportPercentCorrect(nullptr), "");
}

TEST(GradeReports, ABareMetadataElementIsStillSubmittedAndItsZeroGradeLogged)
{
  prim::TemporaryFolder temporary;
  Globals globals;
  // The queue and its copies are kept under this folder, so the test never touches the user's own.
  globals.supportDirectory = juce::File(temporary.path());
  Replies replies;
  globals.network->installServer(&replies);
  juce::StringArray log;
  // The first width characters of a line are cut off, so the expected lines hold only what follows
  // them.
  globals.log.setListener([&](const juce::String& line, int width) { log.add(line.substring(width)); });
  Boxes boxes;

  // No copy of the document is handed over, so there will be nothing to upload after the report is
  // accepted.
  globals.queueGradeReport(*xml("<metadata/>"), juce::File(), nullptr);
  replies.submits = {200};
  testing::internal::CaptureStdout();
  EXPECT_TRUE(globals.submitQueuedGradeReports(true, true, true, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "attempting to upload 1 queued grade reports\n");
  EXPECT_EQ(replies.requests, juce::StringArray({"submit <metadata/>"}));
  // The element names no assignment, so those lines end right after the blank.
  EXPECT_EQ(log, juce::StringArray({" [grading]: queuing grade report for assignment ",
                                    " [grading]:   grade being QUEUED is 0!",
                                    " [grading]: sending grade report for assignment ",
                                    " [grading]:   grade being UPLOADED is 0!", " [grading]:   response is HttpOk"}));
  // Accepted without a copy: its empty record is dropped without an upload,
  // and the current report shows no box.
  EXPECT_TRUE(globals.queuedFilesToUpload.isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(GradeReports, RefusalsDropReportsWithTheirRecordsAndShowTheirBoxesInOrder)
{
  prim::TemporaryFolder temporary;
  Globals globals;
  globals.supportDirectory = juce::File(temporary.path());
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  const juce::MemoryBlock copy("doc", 3);
  const char* const reports[] = {
      "<metadata><assignment><uuid>a</uuid></assignment></metadata>",
      "<metadata><course><uuid>4b9ff876-7788-4be6-80ae-1914044c8107</uuid></course></metadata>",
      "<metadata><assignment><uuid>b</uuid></assignment></metadata>",
      "<metadata><assignment><uuid>c</uuid></assignment></metadata>",
      "<metadata><assignment><uuid>d</uuid></assignment></metadata>",
  };
  testing::internal::CaptureStdout();
  // All five reports hand over a copy under the same document name, so the stored copies need
  // names of their own.
  for (const char* report : reports)
    globals.queueGradeReport(*xml(report), juce::File("/documents/hw.snv"), &copy);
  // a: 1404, demonstration course: not sent, b: 1403 (old), c: 0 (kept),
  // d: 1403 (current).
  replies.submits = {1404, 1403, 0, 1403};
  EXPECT_FALSE(globals.submitQueuedGradeReports(true, true, true, nullptr));
  testing::internal::GetCapturedStdout();

  // One request per report sent, and no upload among them, as none was accepted.
  EXPECT_EQ(replies.requests.size(), 4);
  ASSERT_EQ(globals.queuedMetadata.size(), 1);
  ASSERT_EQ(globals.queuedFiles.size(), 1);
  // c keeps its own copy, the fourth one written.
  EXPECT_EQ(globals.queuedFiles[0]->filename, globals.getUploadFolder().getChildFile("hw4.snv").getFullPathName());
  // The stored name is numbered while the name to display stays the original: c was queued after
  // a, the course report and b, which makes it hw4.
  EXPECT_EQ(globals.queuedFiles[0]->displayFilename, "hw.snv");
  // The whole list is compared, so an extra box or a different order fails too.
  EXPECT_EQ(boxes.shown, juce::StringArray(std::initializer_list<juce::String>{describeWarning("LabelCouldNotSubmitGradeReport", "MsgAssignmentPastDue"),
                                            describeWarning("LabelCouldNotSubmitGradeReport", "MsgLateOldGradeReport"),
                                            describeWarning("LabelCouldNotSubmitGradeReport",
                                                            "MsgCouldNotSubmitOldGradeReport")}));
}

TEST(GradeReports, UploadFileRetriesOnTryAgainAndShowsTheSuccessIcon)
{
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  // The boxes only carry the document through to the layer, which never
  // reads it here: any non-null address stands for an open document.
  alignas(std::max_align_t) char storage[8];
  // The storage is aligned for any type, so the cast gives a properly aligned address. It must
  // never be read through.
  Document* const document = reinterpret_cast<Document*>(storage);
  const juce::String box = "progress \"LabelUploading\" \"MsgUploading hw.snv\"";
  const juce::String question =
      describeChoice("LabelUploading", "MsgUploadFailed", "LabelTryAgain", "LabelCancel", 1) + " (warning)";

  // Each attempt shows its box while the network thread uploads; a failure
  // asks, and Try Again makes a new attempt.
  replies.uploads = {0, 500, 200};
  replies.reports = 4;
  boxes.answers = {1, 1};
  EXPECT_TRUE(uploadFile(globals, document, "/tmp/hw.snv", "hw.snv"));
  EXPECT_EQ(replies.requests.size(), 3);
  EXPECT_EQ(boxes.shown, juce::StringArray(std::initializer_list<juce::String>{
                             box, question, box, question, box,
                             "information \"LabelUploading\" \"MsgUploadSuccessful\" (success icon)"}));
  // The fourth of four reports stands for the whole file, 4 / 4 = 1.0.
  EXPECT_EQ(boxes.progressSeen, 1.0);

  // Cancel on the failure question gives up; without a document nothing is
  // shown and only 200 counts.
  boxes.shown.clear();
  // Both answers were used up above, so the question now gets 0, which is Cancel.
  replies.uploads = {0};
  EXPECT_FALSE(uploadFile(globals, document, "/tmp/hw.snv", "hw.snv"));
  EXPECT_EQ(boxes.shown.size(), 2);
  EXPECT_TRUE(boxes.shown[1].contains("-> 0"));
  boxes.shown.clear();
  // A null document takes the path without boxes: no question follows the 404, and the 200 is left
  // for the second call.
  replies.uploads = {404, 200};
  EXPECT_FALSE(uploadFile(globals, nullptr, "/tmp/hw.snv", "hw.snv"));
  EXPECT_TRUE(uploadFile(globals, nullptr, "/tmp/hw.snv", "hw.snv"));
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(ServerTime, FollowsTheCounterAcrossItsWrapAndRefusesAnswersThatAreNotTimes)
{
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  // Starts 0x1000 below the wrap, so the step of 0x2000 further down ends at 0x1000. The unsigned
  // difference is still 0x2000, or 8192 milliseconds.
  juce::uint32 counter = 0xFFFFF000u;
  globals.millisecondCounter = [&] { return counter; };
  globals.localClock = [] { return prim::int64(42); };

  // While the server gives no time, true allows the local clock as a fallback, and false yields -1
  // instead.
  EXPECT_EQ(globals.getCurrentTime(true), 42);
  EXPECT_EQ(globals.getCurrentTime(false), -1);
  replies.times = {"abc", "99999999999999999", "  12", "-5"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(globals.getCurrentTime(false), -1) << i;
  // A refused answer must not be stored, or later times would be reckoned from it.
  EXPECT_EQ(globals.serverTimeAtSync, -1);

  // The leading digits are taken and the stray character after them is ignored. The server counts
  // in seconds and the result is in milliseconds, hence the factor of 1000.
  replies.times = {"1700000000x"};
  EXPECT_EQ(globals.getCurrentTime(false), prim::int64(1700000000) * 1000);
  counter += 0x2000; // past the wrap of the 32-bit counter
  EXPECT_EQ(globals.getCurrentTime(false, "5"), prim::int64(1700000000) * 1000 + 0x2000);
  // Two calls without a reply, four refused and one accepted make seven. The call after the wrap
  // was answered from the stored time and sent no request.
  EXPECT_EQ(replies.requests.size(), 7);
}

TEST(Teacher, OnlyASignedInTeacherAccount)
{
  Globals globals;
  EXPECT_FALSE(globals.isTeacher());
  // Being signed in is not enough: a new account does not have the teacher flag set.
  globals.network->account = std::make_unique<UserInformation>();
  EXPECT_FALSE(globals.isTeacher());
  globals.network->account->showTeacherMenu = true;
  EXPECT_TRUE(globals.isTeacher());
  globals.network->signOut();
  EXPECT_FALSE(globals.isTeacher());
}

TEST(GradeReports, CancelDuringAnUploadGivesUpAtOnceAndStopsTheRequestAtItsNextReport)
{
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  alignas(std::max_align_t) char storage[8];
  Document* const document = reinterpret_cast<Document*>(storage);

  // Fifty reports with a pause of 2 milliseconds take at least 100, which leaves time for the
  // cancel to arrive while the task is still sending.
  replies.reports = 50;
  replies.reportPause = 2;
  replies.uploads = {200};
  boxes.cancelAfterReports = 1;
  // False even though a 200 is waiting, because the stopped task never gets as far as taking it.
  EXPECT_FALSE(uploadFile(globals, document, "/tmp/hw.snv", "hw.snv"));
  EXPECT_EQ(boxes.shown.size(), 1); // the box, and no message after it
  // The request ends at its next report, on the network thread.
  for (int i = 0; i < 500 && replies.stopped.load() == 0; ++i)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
  // The wait is bounded at about a second, so a request that never stops fails here instead of
  // hanging the test.
  EXPECT_EQ(replies.stopped.load(), 1);
}

TEST(GradeReports, TasksOfCancelledAttemptsNeverReachAFreedBox)
{
  // Cancel at random moments, before and during the reports: the attempt's
  // box is gone while its task may still be reporting or completing. Under
  // the sanitizers a task reading a freed box or slot fails here.
  Globals globals;
  Replies replies;
  globals.network->installServer(&replies);
  Boxes boxes;
  alignas(std::max_align_t) char storage[8];
  Document* const document = reinterpret_cast<Document*>(storage);
  // A fixed seed repeats the same series of choices in each run; only the timing of the threads
  // varies.
  std::mt19937 random(7);
  replies.reports = 3;
  // Tasks of earlier attempts may still be running, so the answer comes from one fixed value and
  // not from lists that the test thread also uses.
  replies.fixedUploadStatus = 200;
  for (int attempt = 0; attempt < 1000; ++attempt)
  {
    boxes.cancelAfterReports = int(random() % 3) - 1; // never, at once, after a report
    const bool uploaded = uploadFile(globals, document, "/tmp/hw.snv", "hw.snv");
    // Cancel after a report races with the task's end: either outcome holds.
    if (boxes.cancelAfterReports != 1)
    {
      // An attempt left alone must succeed, and one cancelled at once must fail.
      EXPECT_EQ(uploaded, boxes.cancelAfterReports < 0);
    }
    boxes.shown.clear();
  }
  // Let the last tasks finish before the globals go.
  for (int i = 0; i < 50; ++i)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
}

TEST(GradeReports, TwoProgramsSharingTheStateFileLoseNoReportAndSendEachOnce)
{
  // Each document opened from the desktop runs a program of its own, and
  // all of them keep their queue in the one state file.
  prim::TemporaryFolder support;
  // Plays the start of one program: a new Globals reads the state from the shared folder. What it
  // prints is captured to keep it out of the test's output.
  const auto start = [&] {
    auto globals = std::make_unique<Globals>();
    globals->supportDirectory = juce::File(support.path());
    testing::internal::CaptureStdout();
    globals->loadState();
    testing::internal::GetCapturedStdout();
    return globals;
  };
  const auto report = [](int n) {
    return xml(("<filemetadata><assignment><uuid>a" + juce::String(n) +
                "</uuid></assignment><gradereport/></filemetadata>")
                   .toRawUTF8());
  };
  // The two lists run in parallel, the file at an index belonging to the metadata at the same
  // index. A report without a copy has an empty file name, so its entry ends in a blank.
  const auto assignments = [](const Globals& globals) {
    juce::StringArray found;
    for (int i = 0; i < globals.queuedMetadata.size(); ++i)
      found.add(globals.queuedMetadata[i]->getChildByName("assignment")->getChildElementAllSubText("uuid", {}) + " " +
                juce::File(globals.queuedFiles[i]->filename).getFileName());
    return found;
  };
  const juce::MemoryBlock copy("Qvm2 work", 9);

  auto first = start();
  // Both start before anything is queued, so neither has the other's reports from loading. Saving
  // just its own list would wipe out the other's.
  auto second = start();
  testing::internal::CaptureStdout();
  first->queueGradeReport(*report(1), juce::File("/home/s/One.snv"), &copy);
  second->queueGradeReport(*report(2), juce::File("/home/s/Two.snv"), &copy);
  first->queueGradeReport(*report(3), juce::File("/home/s/Three.snv"), nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(assignments(*start()).joinIntoString(", "), "a1 One.snv, a2 Two.snv, a3 ")
      << "whichever saved last, the next start finds every report with its own copy";

  // The first sends every report it holds; the second, which held two of
  // them, finds them answered and sends nothing again.
  Replies server;
  // More replies than the three reports and two copies need, so a report sent twice would also be
  // accepted and would show up in the list of requests.
  server.submits = {200, 200, 200, 200, 200, 200};
  server.uploads = {200, 200, 200, 200};
  first->network->installServer(&server);
  second->network->installServer(&server);
  Boxes boxes;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(first->submitQueuedGradeReports(false, false, false, nullptr));
  EXPECT_TRUE(second->submitQueuedGradeReports(false, false, false, nullptr));
  testing::internal::GetCapturedStdout();
  // Shortens each request to the assignment's two characters or the name of the uploaded file.
  juce::StringArray sent;
  for (const juce::String& request : server.requests)
    sent.add(request.startsWith("submit") ? request.fromFirstOccurrenceOf("<uuid>", false, false).substring(0, 2)
                                          : juce::File(request.fromFirstOccurrenceOf(" ", false, false)).getFileName());
  // All reports go out before the first copy does, and a3, queued without one, has no upload.
  EXPECT_EQ(sent.joinIntoString(", "), "a1, a2, a3, One.snv, Two.snv");
  EXPECT_TRUE(second->queuedMetadata.isEmpty() && second->queuedFilesToUpload.isEmpty());
  // A third start shows that the emptied queue was saved and not just cleared in memory.
  const auto later = start();
  EXPECT_TRUE(later->queuedMetadata.isEmpty() && later->queuedFilesToUpload.isEmpty());
  // The server was declared after both programs and is destroyed before them, so it is taken out
  // while it still exists.
  first->network->installServer(nullptr);
  second->network->installServer(nullptr);
}
