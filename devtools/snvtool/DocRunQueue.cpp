// The commands of snvtool doc run that drive the grade-report queue and the
// server time against scripted course-server replies.
#include "app/core/AsyncInitTime.h"
#include "app/core/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocRunPersistence.h"
#include "primitives/String.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Replies in order, then 0; every request made is printed.
class ScriptedServer : public CourseServer
{
public:
  std::mutex lock;
  std::deque<int> submitReplies, uploadReplies, signInReplies;
  std::deque<juce::String> timeReplies; // "fail" fails the request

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
  int openAssignment(int index) override
  {
    say("request assignment " + juce::String(index));
    return 0;
  }

private:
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

ScriptedServer& serverOf(Globals& globals)
{
  static ScriptedServer server;
  static std::atomic<juce::uint32> counter{1000};
  if (globals.network->installServer(&server) != &server)
    globals.millisecondCounter = [] { return counter.load(); };
  if (globals.localClock == nullptr)
    globals.localClock = [] { return juce::int64(1500000000000); };
  return server;
}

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

void advanceCounter(Globals& globals, const juce::String& milliseconds)
{
  const juce::uint32 now = globals.millisecondCounter();
  const juce::uint32 step = juce::uint32(milliseconds.getLargeIntValue());
  globals.millisecondCounter = [then = now + step] { return then; };
}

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
  auto completed = std::make_shared<bool>(false);
  task->onCompleted = [completed] { *completed = true; };
  globals.network->addTask(task);
  const juce::ScopedUnlock release(globals.lock);
  for (int waited = 0; !*completed && waited < 10000; waited += 10)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  if (!*completed)
    say("Error: the time request did not complete");
}
} // namespace

bool snvtool::runQueueCommand(Globals& globals, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  ScriptedServer& server = serverOf(globals);
  if (command == "reply-submit" || command == "reply-upload" || command == "reply-signin")
  {
    std::lock_guard<std::mutex> hold(server.lock);
    if (!statuses(words, command == "reply-submit"   ? server.submitReplies
                         : command == "reply-upload" ? server.uploadReplies
                                                     : server.signInReplies))
      say("Error: " + command + " wants status numbers");
  }
  else if (command == "reply-time" && words.size() == 2)
  {
    std::lock_guard<std::mutex> hold(server.lock);
    server.timeReplies.push_back(words[1]);
  }
  else if (command == "counter-advance" && words.size() == 2)
    advanceCounter(globals, words[1]);
  else if (command == "queue-report" && (words.size() == 3 || words.size() == 4))
    queueReport(globals, words);
  else if (command == "submit")
  {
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
      globals.network->account = std::make_unique<NetworkManager::Account>();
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
      NetworkManager::Account::Course course;
      course.title = words[1].unquoted();
      for (int i = 2; i < words.size(); ++i)
        course.entries.add(words[i].unquoted());
      globals.network->account->courses.push_back(course);
    }
  }
  else if (command == "teacher")
    say(juce::String("teacher ") + (globals.isTeacher() ? "1" : "0"));
  else
    return false;
  return true;
}
