// The commands of snvtool doc run that drive the grade-report queue and the
// server time against scripted course-server replies.
#include "app/SignInControls.h"
#include "cloud/CourseServerClient.h"
#include "cloud/OpenAssignment.h"
#include "network/CloudRecords.h"
#include "services/AsyncInitTime.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "document/Document.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocRunPersistence.h"
#include "primitives/String.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Replies in order, then 0; every request made is printed.
class ScriptedServer : public CourseServer
{
public:
  // Held while a reply list is read or changed, since a request may take replies on a network
  // thread while the script is adding more.
  std::mutex lock;
  std::deque<int> submitReplies, uploadReplies, signInReplies;
  // Progress reports each upload makes before its status, 10 ms apart.
  std::deque<int> uploadProgressReports;
  std::deque<juce::String> timeReplies; // "fail" fails the request
  // The assignment-information replies: a status and, for 200, the fields.
  std::deque<std::pair<int, juce::StringPairArray>> infoReplies;

  int updateAssignmentInfo(const juce::String& uuid, const juce::String&, juce::StringPairArray& reply) override
  {
    say("request info " + quoted(uuid));
    // The status and the fields are taken under one hold, so they come from the same entry. With
    // nothing scripted the result is 0 and reply is left as it was.
    std::lock_guard<std::mutex> hold(lock);
    if (infoReplies.empty())
      return 0;
    const int status = infoReplies.front().first;
    reply = infoReplies.front().second;
    infoReplies.pop_front();
    return status;
  }

  int submitGradeReport(const juce::XmlElement& metadata) override
  {
    const juce::XmlElement* assignment = metadata.getChildByName("assignment");
    const juce::XmlElement* uuid = assignment != nullptr ? assignment->getChildByName("uuid") : nullptr;
    say("request submit " + quoted(uuid != nullptr ? uuid->getAllSubText() : juce::String()));
    return next(submitReplies);
  }
  int getCurrentTime(juce::String& timestamp) override
  {
    say("request time");
    std::lock_guard<std::mutex> hold(lock);
    // Both cases return 0, but only "fail" uses up an entry. With "fail" and then a timestamp
    // queued, the first request fails and the second gets the timestamp with 200.
    if (timeReplies.empty() || timeReplies.front() == "fail")
    {
      if (!timeReplies.empty())
        timeReplies.pop_front();
      return 0;
    }
    timestamp = timeReplies.front();
    timeReplies.pop_front();
    return 200;
  }
  int uploadFile(const juce::String& path, const juce::String& displayName) override
  {
    say("request upload " + quoted(path) + " " + quoted(displayName));
    return next(uploadReplies);
  }
  int uploadFileWithProgress(const juce::String& path, const juce::String& displayName,
                             UploadProgressCallback progress, void* context) override
  {
    say("request upload " + quoted(path) + " " + quoted(displayName));
    // With no count scripted this is 0, so the loop makes no reports and the division by reports
    // is not reached. The count is used up even when progress is null.
    const int reports = next(uploadProgressReports);
    const juce::int64 total = 1000;
    for (int k = 1; k <= reports && progress != nullptr; ++k)
    {
      juce::Thread::sleep(10);
      // With 4 reports the amounts sent are 250, 500, 750 and 1000, so the last report is always
      // the full total.
      const juce::int64 sent = total * k / reports;
      // A callback that returns false ends the upload with 2. The scripted upload status is then
      // not taken and stays for the next upload.
      if (!progress(context, sent, total))
      {
        say("progress stop");
        return 2;
      }
      say(describeProgress(double(sent) / double(total)));
    }
    return next(uploadReplies);
  }
  int signIn(const juce::String& user, const juce::String& password) override
  {
    say("request signin " + quoted(user) + " " + quoted(password));
    return next(signInReplies);
  }
  int updateCourseInfo() override
  {
    say("request course-info");
    return 0;
  }

private:
  // Takes the lock itself, so a caller must not hold it already: a std::mutex cannot be locked
  // twice by the same thread.
  int next(std::deque<int>& replies)
  {
    std::lock_guard<std::mutex> hold(lock);
    if (replies.empty())
      return 0;
    const int status = replies.front();
    replies.pop_front();
    return status;
  }
};

// The course-server client that "cloud-server" put in place of the scripted
// replies for the rest of the script. Kept until the process ends: a
// network thread left running by a stop may still be inside its request.
CourseServerClient*& cloudClient()
{
  static CourseServerClient* client = nullptr;
  return client;
}

// Puts the active server in place on each call, together with clocks that stand still. It returns
// the scripted server even when the cloud client is the active one, so reply commands still have
// lists to fill.
ScriptedServer& serverOf(Globals& globals)
{
  static ScriptedServer server;
  static std::atomic<juce::uint32> counter{1000};
  CourseServer* active = cloudClient() != nullptr ? static_cast<CourseServer*>(cloudClient()) : &server;
  CourseServer* before = globals.network->installServer(active);
  // Finding the scripted server or the current client already in place leaves the counter alone,
  // so steps made by advanceCounter last over later commands. The null test is needed because
  // cloudClient() is null too while there is no client, and a null before would then pass for it.
  if (before != &server && (before == nullptr || before != cloudClient()))
    globals.millisecondCounter = [] { return counter.load(); };
  // Only fills in a missing clock; a time set earlier by the clock command stays.
  if (globals.localClock == nullptr)
    globals.localClock = [] { return juce::int64(1500000000000); };
  return server;
}

// Adds the numbers after the command word, in order. It does not lock, so the caller must hold the
// server's lock. Words are added as they are read: "reply-submit 200 x" returns false with 200
// already queued.
bool statuses(const juce::StringArray& words, std::deque<int>& replies)
{
  for (int i = 1; i < words.size(); ++i)
  {
    int status = 0;
    if (!snvtool::numberArgument(words[i].toStdString(), status))
      return false;
    replies.push_back(status);
  }
  return true;
}

// Replaces the counter by a function that returns a fixed sum, so it stands still between
// advances. The sum is unsigned 32-bit and wraps as such: 4294967290 advanced by 10 gives 4.
void advanceCounter(Globals& globals, const juce::String& milliseconds)
{
  const juce::uint32 now = globals.millisecondCounter();
  const juce::uint32 step = juce::uint32(milliseconds.getLargeIntValue());
  globals.millisecondCounter = [then = now + step] { return then; };
}

// The second word names the metadata, the third the document file and an optional fourth a file
// whose bytes are passed along as the copy. Both reads are checked before queueGradeReport is
// called, so a failed one queues nothing.
void queueReport(Globals& globals, const juce::StringArray& words)
{
  const juce::File cwd = juce::File::getCurrentWorkingDirectory();
  std::unique_ptr<juce::XmlElement> metadata = juce::parseXML(cwd.getChildFile(words[1]));
  if (metadata == nullptr)
  {
    say("Error: not a metadata element: " + words[1]);
    return;
  }
  juce::MemoryBlock copy;
  // The file is read only when there is a fourth word; without one the call below passes a null
  // pointer instead of an empty block.
  if (words.size() == 4 && !cwd.getChildFile(words[3]).loadFileAsData(copy))
  {
    say("Error: cannot open " + words[3]);
    return;
  }
  globals.queueGradeReport(*metadata, cwd.getChildFile(words[2]), words.size() == 4 ? &copy : nullptr);
}

void initTime(Globals& globals)
{
  auto* task = new AsyncInitTime(globals);
  // Shared with the callback, so the flag still exists if the task completes after the wait below
  // has given up.
  auto completed = std::make_shared<bool>(false);
  task->onCompleted = [completed] { *completed = true; };
  globals.network->addTask(task);
  // The calling thread must hold globals.lock on entry. It is let go while messages run, so that
  // others can take it, and is taken again on return.
  const juce::ScopedUnlock release(globals.lock);
  // Up to 1000 turns of 10 ms, so the script goes on after about 10 seconds even if no answer
  // comes.
  for (int waited = 0; !*completed && waited < 10000; waited += 10)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  if (!*completed)
    say("Error: the time request did not complete");
}

// "reply 200 FIELD=VALUE..." or "reply CODE": the answer of the next
// assignment-information request.
bool scriptInfoReply(ScriptedServer& server, const juce::StringArray& words)
{
  int status = 0;
  if (words.size() < 2 || !snvtool::numberArgument(words[1].toStdString(), status))
    return false;
  // The fields are gathered locally and queued only when each word was good, so a malformed reply
  // leaves the server's list unchanged.
  juce::StringPairArray fields;
  for (int i = 2; i < words.size(); ++i)
  {
    if (!words[i].containsChar('='))
      return false;
    // The split is at the first equals sign, so "title=a=b" sets title to "a=b". A repeated field
    // keeps its last value.
    fields.set(words[i].upToFirstOccurrenceOf("=", false, false), words[i].fromFirstOccurrenceOf("=", false, false));
  }
  std::lock_guard<std::mutex> hold(server.lock);
  server.infoReplies.emplace_back(status, fields);
  return true;
}

// Runs the messages until no refresh of the document is pending.
void completeRefreshes(Globals& globals, Document& document)
{
  // As in initTime, the lock must be held on entry and is free while messages run. The wait ends
  // after 2000 turns of 5 ms, without an error line.
  const juce::ScopedUnlock release(globals.lock);
  for (int waited = 0; document.getPendingInfoRefreshCount() > 0 && waited < 10000; waited += 5)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  // Runs even when nothing was pending, which gives messages already posted a turn as well.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// The scripted time each running timer of a document has run since it was
// (re)started with its interval.
struct TimerRun
{
  int interval = 0;
  prim::int64 elapsed = 0;
};
// The key is the document's address and the timer's message code. The address is only compared
// here; advanceClocks drops the entries of documents that are no longer open.
std::map<std::pair<Document*, int>, TimerRun>& timerRuns()
{
  static std::map<std::pair<Document*, int>, TimerRun> runs;
  return runs;
}

// Moves the local clock and the millisecond counter on, and delivers the
// messages of the grade-release (12) and due-date (11) timers whose interval
// has passed meanwhile, as the timers would, with their refreshes.
void advanceClocks(Globals& globals, const juce::String& secondsText)
{
  // The script gives seconds, while the clocks and the timer intervals count in milliseconds.
  const prim::int64 step = secondsText.getLargeIntValue() * 1000;
  // Without a local clock the step starts from the real time, and the clock is fixed from then on.
  const prim::int64 local = (globals.localClock ? globals.localClock() : juce::Time::currentTimeMillis()) + step;
  globals.localClock = [local] { return local; };
  globals.log.clock = [local] { return juce::Time(local); };
  advanceCounter(globals, juce::String(step));

  auto& runs = timerRuns();
  // Done first, because a new document could get the address of a closed one and would inherit its
  // elapsed time. erase returns the next entry, so the loop header has no increment.
  for (auto it = runs.begin(); it != runs.end();)
    it = globals.documents.contains(it->first.first) ? std::next(it) : runs.erase(it);
  // A copy, since the messages delivered below may change the list while the loop runs.
  const juce::Array<Document*> documents = globals.documents;
  for (Document* document : documents)
    for (const int code : {11, 12})
    {
      const bool running = code == 11 ? document->isPastDueTimerRunning() : document->isShowGradeTimerRunning();
      const int interval = code == 11 ? document->getPastDueTimerInterval() : document->getShowGradeTimerInterval();
      const auto key = std::make_pair(document, code);
      // A stopped timer loses its elapsed time, so it counts from zero when it is started again.
      if (!running)
      {
        runs.erase(key);
        continue;
      }
      TimerRun& run = runs[key];
      // A fresh entry has interval 0 and is set up here as well. A timer whose interval changed
      // starts over, and the present step counts toward the new interval.
      if (run.interval != interval)
        run = TimerRun{interval, 0};
      run.elapsed += step;
      // With an interval of 60000, "advance 40" gives 40000 and does nothing; a second one gives
      // 80000 and fires. The elapsed time then returns to 0, dropping the extra 20000, so one
      // advance fires a timer at most once however long it is.
      if (run.elapsed < interval)
        continue;
      run.elapsed = 0;
      document->handleMessage(prim::uint64(code), 0, nullptr);
      completeRefreshes(globals, *document);
    }
}

// "cloud-server URL [CAFILE]": the course server over HTTPS from now on.
void useCloudServer(Globals& globals, const juce::StringArray& words)
{
  CourseServerSettings settings;
  settings.origin = words[1];
  // Checked before anything is changed, so a refused address leaves the current server in place.
  if (!CourseServerSettings::isHttpsOrigin(settings.origin))
  {
    say("Error: not an https address: " + words[1]);
    return;
  }
  if (words.size() == 3)
    settings.certificateAuthority = juce::File::getCurrentWorkingDirectory().getChildFile(words[2]);
  // Clients replaced by a later cloud-server command stay in this list and are not destroyed while
  // the script runs.
  static std::vector<std::unique_ptr<CourseServerClient>> kept;
  kept.push_back(std::make_unique<CourseServerClient>(globals, settings));
  cloudClient() = kept.back().get();
  // Must follow the assignment to cloudClient(), because serverOf installs whichever server that
  // pointer selects. The returned scripted server is not needed here.
  serverOf(globals);
  installAssignmentOpener(globals);
}
} // namespace

bool snvtool::runQueueCommand(Globals& globals, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  if (command == "cloud-server" && (words.size() == 2 || words.size() == 3))
  {
    useCloudServer(globals, words);
    return true;
  }
  if (command == "documents-folder" && words.size() == 2)
  {
    // Where downloads are saved from now on (need not exist).
    globals.documentsDirectory = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted());
    return true;
  }
  // From here on each command, even one that turns out to be unknown, first has the server and the
  // clocks in place. The two commands above return before this.
  ScriptedServer& server = serverOf(globals);
  if (command == "reply-submit" || command == "reply-upload" || command == "reply-signin")
  {
    std::lock_guard<std::mutex> hold(server.lock);
    if (!statuses(words, command == "reply-submit"   ? server.submitReplies
                         : command == "reply-upload" ? server.uploadReplies
                                                     : server.signInReplies))
      say("Error: " + command + " wants status numbers");
  }
  else if (command == "reply-upload-progress")
  {
    std::lock_guard<std::mutex> hold(server.lock);
    if (!statuses(words, server.uploadProgressReports))
      say("Error: reply-upload-progress wants report counts");
  }
  else if (command == "reply-time" && words.size() == 2)
  {
    std::lock_guard<std::mutex> hold(server.lock);
    server.timeReplies.push_back(words[1]);
  }
  else if (command == "reply")
  {
    // No lock is taken here because scriptInfoReply takes it itself.
    if (!scriptInfoReply(server, words))
      say("Error: reply wants a status and FIELD=VALUE words");
  }
  else if (command == "server-clock" && words.size() == 2 && words[1] == "none")
    globals.serverTimeAtSync = -1;
  else if (command == "server-clock" && words.size() == 3)
  {
    const juce::Time time = snvtool::fixedTime(words[1], words[2]);
    if (time.toMilliseconds() == 0)
      say("Error: server-clock wants YYYY-MM-DD HH:MM:SS or none");
    else
    {
      // The server time and the counter reading are stored as a pair taken at the same moment, so
      // a later counter value can be measured against them.
      globals.serverTimeAtSync = time.toMilliseconds();
      globals.counterAtSync = globals.millisecondCounter();
    }
  }
  else if (command == "advance" && words.size() == 2 && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
    advanceClocks(globals, words[1]);
  else if (command == "counter-advance" && words.size() == 2)
    advanceCounter(globals, words[1]);
  else if (command == "queue-report" && (words.size() == 3 || words.size() == 4))
    queueReport(globals, words);
  else if (command == "submit")
  {
    // The options are looked up anywhere in the line, so their order does not matter and other
    // words are ignored.
    const bool submitted = globals.submitQueuedGradeReports(words.contains("errors"), words.contains("old"),
                                                            words.contains("last"), globals.getCurrentDocument());
    say(juce::String("submitted ") + (submitted ? "1" : "0"));
  }
  else if (command == "now")
    say(juce::String(globals.getCurrentTime(words[1] == "fallback")));
  else if (command == "init-time")
    initTime(globals);
  else if (command == "signed-in" && words.size() >= 2)
  {
    if (words[1] == "on")
    {
      // The account starts empty, so courses added to an earlier one have to be given again. A
      // missing third word reads as an empty string and gives a non-teacher account.
      globals.network->account = std::make_unique<UserInformation>();
      globals.network->account->showTeacherMenu = words[2] == "teacher";
    }
    else
      globals.network->signOut();
  }
  else if (command == "course" && words.size() >= 2)
  {
    // A course of the signed-in account with its downloadable entries.
    if (globals.network->account == nullptr)
      say("Error: course wants a signed-in account");
    else
    {
      // Its assignments are top-level entries of the course's menu; the
      // offsets run on over the courses, as in a reply.
      UserInformation& account = *globals.network->account;
      // Counted before the new assignments are added, or they would push up their own offset.
      // After courses with 3 and 2 assignments, the next one starts at 5.
      const int offset = cloudrecords::countAssignments(account.coursesInUse);
      auto* course = account.coursesInUse.add(new CourseInformation);
      course->title = words[1].unquoted();
      course->assignmentOffset = offset;
      for (int i = 2; i < words.size(); ++i)
      {
        auto* assignment = course->assignments.add(new AssignmentInformation);
        assignment->title = words[i].unquoted();
        assignment->assignmentGroupKey = "0";
      }
      // Takes the larger count of the two course lists, so the command range covers whichever is
      // longer.
      globals.network->assignmentCommandCount =
          std::max(cloudrecords::countAssignments(account.coursesInUse),
                   cloudrecords::countAssignments(account.coursesReceived));
    }
  }
  else if (command == "sign-in" && words.size() == 3)
  {
    // Through the panel, as a user signs in: its local checks first.
    SignInControls panel(globals, {}, {});
    const juce::String name = SignInControls::validEmailOrEmpty(words[1].unquoted());
    const juce::String password = words[2].unquoted();
    // validEmailOrEmpty returns an empty name for an address it does not accept, so a bad address
    // and an empty password both stop here without a request.
    if (name.isEmpty() || password.isEmpty())
      say("refused locally");
    else
      say("status " + juce::String(panel.signIn(name, password, false)));
  }
  else if (command == "sign-in-visitor")
  {
    SignInControls panel(globals, {}, {});
    say("status " + juce::String(panel.signIn({}, {}, true)));
  }
  else if (command == "timer-fire")
  {
    // The 20-minute refresh now; its re-login completes before the next
    // command (at most 10 s).
    NetworkManager& network = *globals.network;
    // Read before the callback runs, so a login that completes during the callback is not missed.
    const int before = network.loginCompletions;
    network.updateCourseInfoTimer.timerCallback();
    // Uses the real millisecond counter: the scripted one in globals stands still, and a deadline
    // measured on it would not be reached. The loop also ends when the account is signed out.
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
    while (network.isSignedIn() && network.loginCompletions == before &&
           juce::Time::getMillisecondCounter() < deadline)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  }
  else if (command == "account")
    globals.network->printNetworkInformation();
  else if (command == "teacher")
    say(juce::String("teacher ") + (globals.isTeacher() ? "1" : "0"));
  else
    return false;
  return true;
}
