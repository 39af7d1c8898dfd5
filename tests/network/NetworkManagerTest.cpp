// The network thread: when tasks run, the order of works and completions,
// timed tasks, the stop, and the assignment-information request.
#include "network/NetworkManager.h"
#include "primitives/String.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace
{
// Every event of the tasks in order, from both threads.
struct Trace
{
  void add(const juce::String& event)
  {
    const std::lock_guard<std::mutex> hold(lock);
    events.add(event);
  }
  juce::StringArray get()
  {
    const std::lock_guard<std::mutex> hold(lock);
    return events;
  }
  std::mutex lock;
  juce::StringArray events;
};

class TracedTask : public AsynchronousTask
{
public:
  TracedTask(Trace& trace, juce::String name, int intervalMs = 0, bool repeat = false)
      : AsynchronousTask(intervalMs, repeat), trace(trace), name(std::move(name))
  {
  }
  ~TracedTask() override { trace.add("delete " + name); }
  void execute() override
  {
    trace.add("work " + name + (juce::MessageManager::getInstance()->isThisTheMessageThread() ? " on message" : ""));
    if (onExecute)
      onExecute();
  }
  void complete() override
  {
    trace.add("complete " + name +
              (juce::MessageManager::getInstance()->isThisTheMessageThread() ? "" : " off the message thread"));
  }

  Trace& trace;
  juce::String name;
  std::function<void()> onExecute;
};

class NetworkThreadTest : public testing::Test
{
protected:
  // Runs the message loop until the condition holds or the time is out.
  static bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 5000)
  {
    const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(milliseconds);
    while (!condition())
    {
      if (juce::int32(juce::Time::getMillisecondCounter() - end) > 0)
        return false;
      juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
  }
  static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

  // The trace outlives the framework: a completion still queued when a
  // test ends owns its task, which is deleted (and traced) only when the
  // framework's shutdown clears the message queue.
  Trace trace;
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(NetworkThreadTest, TaskAddedWhileTheThreadSleepsRunsAtOnce)
{
  NetworkManager manager;
  // The thread has nothing due and sleeps without a limit.
  pump(100);
  std::atomic<juce::uint32> ranAt{0};
  auto* task = new TracedTask(trace, "A");
  task->onExecute = [&] { ranAt = juce::Time::getMillisecondCounter(); };
  const juce::uint32 added = juce::Time::getMillisecondCounter();
  manager.addTask(task);
  // Without the wake-up the thread would sleep on for ever.
  ASSERT_TRUE(pumpUntil([&] { return trace.get().contains("work A"); }, 2000));
  EXPECT_LT(juce::int32(ranAt - added), 1000);
  ASSERT_TRUE(pumpUntil([&] { return trace.get().contains("delete A"); }));
  EXPECT_EQ(trace.get(), juce::StringArray({"work A", "complete A", "delete A"}));
}

TEST_F(NetworkThreadTest, WorksAndCompletionsRunInQueueOrderOneAtATime)
{
  NetworkManager manager;
  // The first work queues a third task from the network thread itself,
  // once the second is queued: the thread can start the first work before
  // this thread has added the second.
  juce::WaitableEvent secondQueued;
  auto* first = new TracedTask(trace, "A");
  first->onExecute = [&] {
    secondQueued.wait(5000);
    manager.addTask(new TracedTask(trace, "C"));
  };
  manager.addTask(first);
  manager.addTask(new TracedTask(trace, "B"));
  secondQueued.signal();
  ASSERT_TRUE(pumpUntil([&] { return trace.get().contains("delete C"); }));
  EXPECT_EQ(trace.get(), juce::StringArray({"work A", "complete A", "delete A", "work B", "complete B", "delete B",
                                            "work C", "complete C", "delete C"}));
  EXPECT_EQ(manager.getNumQueuedTasks(), 0);
}

TEST_F(NetworkThreadTest, DelayedTaskRunsOnceAtItsTimeWithoutBeingWoken)
{
  NetworkManager manager;
  std::atomic<juce::uint32> ranAt{0};
  auto* task = new TracedTask(trace, "late", 200);
  task->onExecute = [&] { ranAt = juce::Time::getMillisecondCounter(); };
  const juce::uint32 made = juce::Time::getMillisecondCounter();
  manager.addTask(task);
  pump(100);
  EXPECT_TRUE(trace.get().isEmpty());
  // Nothing else is added: the thread must wake by itself at the due time.
  ASSERT_TRUE(pumpUntil([&] { return trace.get().contains("delete late"); }, 3000));
  EXPECT_GE(juce::int32(ranAt - made), 195);
  EXPECT_EQ(trace.get(), juce::StringArray({"work late", "complete late", "delete late"}));
  pump(300);
  EXPECT_EQ(trace.get().size(), 3);
}

TEST_F(NetworkThreadTest, DelayedTaskIsNotRunBeforeItsTime)
{
  NetworkManager manager;
  std::atomic<juce::uint32> ranAt{0};
  auto* task = new TracedTask(trace, "late", 200);
  task->onExecute = [&] { ranAt = juce::Time::getMillisecondCounter(); };
  const juce::uint32 made = juce::Time::getMillisecondCounter();
  manager.addTask(task);
  // An unrelated task wakes the thread early; the delayed one stays queued.
  pump(50);
  manager.addTask(new TracedTask(trace, "now"));
  ASSERT_TRUE(pumpUntil([&] { return ranAt != 0; }, 3000));
  EXPECT_GE(juce::int32(ranAt - made), 195);
  EXPECT_EQ(trace.get()[0], "work now");
}

TEST_F(NetworkThreadTest, RepeatingTaskRunsAtOnceAndThenEveryInterval)
{
  std::atomic<int> runs{0};
  {
    NetworkManager manager;
    auto* task = new TracedTask(trace, "tick", 100, true);
    task->onExecute = [&] { ++runs; };
    manager.addTask(task);
    ASSERT_TRUE(pumpUntil([&] { return runs >= 1; }, 1000));
    pumpUntil([&] { return runs >= 4; }, 3000);
    EXPECT_GE(runs.load(), 4);
    // It stays queued between its runs and is never deleted by a run.
    EXPECT_FALSE(trace.get().contains("delete tick"));
  }
  EXPECT_TRUE(trace.get().contains("delete tick"));
}

// A request that blocks until the test lets it go.
class BlockingServer : public CourseServer
{
public:
  int submitGradeReport(const juce::XmlElement&) override { return 0; }
  int getCurrentTime(juce::String&) override { return 0; }
  int uploadFile(const juce::String&, const juce::String&) override { return 0; }
  int updateAssignmentInfo(const juce::String&, const juce::String&, juce::StringPairArray& reply) override
  {
    entered.signal();
    release.wait(10000);
    reply.set("duedate", "1");
    return 200;
  }
  juce::WaitableEvent entered, release;
};

class RequestTask : public TracedTask
{
public:
  RequestTask(Trace& trace, NetworkManager& manager) : TracedTask(trace, "request"), manager(manager) {}
  void execute() override
  {
    TracedTask::execute();
    status = manager.updateAssignmentInfo("u", info, {});
  }
  NetworkManager& manager;
  AssignmentInfo info;
  int status = 0;
};

TEST_F(NetworkThreadTest, StopGivesUpOnABlockedRequestAndDropsTheQueue)
{
  BlockingServer server;
  auto manager = std::make_unique<NetworkManager>();
  manager->installServer(&server);
  manager->addTask(new RequestTask(trace, *manager));
  manager->addTask(new TracedTask(trace, "queued"));
  ASSERT_TRUE(server.entered.wait(5000));

  testing::internal::CaptureStdout();
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  manager.reset();
  const juce::uint32 took = juce::Time::getMillisecondCounter() - start;
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_GE(took, 450u);
  EXPECT_LT(took, 3000u);
  EXPECT_EQ(printed, "UpdateCourseInfo thread stop failed.\n");
  EXPECT_EQ(trace.get(), juce::StringArray({"work request", "delete queued"}));

  // The request ends later: its task goes without a completion.
  server.release.signal();
  ASSERT_TRUE(pumpUntil([&] { return trace.get().contains("delete request"); }));
  pump(50);
  EXPECT_EQ(trace.get(), juce::StringArray({"work request", "delete queued", "delete request"}));
  // The thread left behind is reaped by the next manager.
  pump(50);
  NetworkManager next;
}

TEST_F(NetworkThreadTest, StopWhileACompletionWaitsForTheMessageThread)
{
  auto manager = std::make_unique<NetworkManager>();
  manager->addTask(new TracedTask(trace, "A"));
  manager->addTask(new TracedTask(trace, "B"));
  // The work ends, but the message loop does not run: the completion waits.
  const juce::uint32 end = juce::Time::getMillisecondCounter() + 5000;
  while (!trace.get().contains("work A") && juce::int32(juce::Time::getMillisecondCounter() - end) < 0)
    juce::Thread::sleep(5);
  juce::Thread::sleep(20);

  testing::internal::CaptureStdout();
  const juce::uint32 start = juce::Time::getMillisecondCounter();
  manager.reset();
  const juce::uint32 took = juce::Time::getMillisecondCounter() - start;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_LT(took, 450u);
  // The completion posted before the stop never runs.
  pump(50);
  EXPECT_EQ(trace.get(), juce::StringArray({"work A", "delete B", "delete A"})) << trace.get().joinIntoString("|");
}

// Scripted replies of the assignment-information request.
class ReplyServer : public CourseServer
{
public:
  int submitGradeReport(const juce::XmlElement&) override { return 0; }
  int getCurrentTime(juce::String&) override { return 0; }
  int uploadFile(const juce::String&, const juce::String&) override { return 0; }
  int updateAssignmentInfo(const juce::String& uuid, const juce::String& student, juce::StringPairArray& out) override
  {
    asked = uuid + "|" + student;
    out = reply;
    return status;
  }
  int status = 200;
  juce::StringPairArray reply;
  juce::String asked;
};

juce::StringArray fields(const AssignmentInfo& info)
{
  juce::StringArray all = info.settingsTexts();
  all.addArray({info.fileType, info.incrementalGrading, info.timedAssignment, info.timedAssignmentTime});
  return all;
}

TEST(AssignmentInfoRequest, RepliesFillTheRecordWithTheirDefaults)
{
  NetworkManager manager;
  AssignmentInfo info;
  EXPECT_EQ(manager.updateAssignmentInfo("u", info, {}), NetworkManager::notConnected);

  ReplyServer server;
  manager.installServer(&server);
  const juce::String quoted = "\"" + juce::String::repeatedString("q\"", 5000) + "\"";
  EXPECT_EQ(manager.updateAssignmentInfo(quoted, info, {}), 200);
  EXPECT_EQ(server.asked, quoted + "|");
  EXPECT_EQ(fields(info), juce::StringArray({"", "", "", "", "", "", "", "", "undefined", "undefined", "undefined", "0"}));

  const char* const keys[] = {"instructions",      "assigndate",         "duedate",     "acceptsubmitafterdue",
                              "allowmultisubmission", "delayshowinggrade", "dateofshowinggrade", "collectfile",
                              "filetype",          "incrementalgrading", "timedassignment", "timedassignmenttime"};
  juce::StringArray expected;
  for (int i = 0; i < 12; ++i)
  {
    server.reply.set(keys[i], juce::String(i) + juce::String::repeatedString("x", i == 0 ? 100000 : 1));
    expected.add(server.reply[keys[i]]);
  }
  EXPECT_EQ(manager.updateAssignmentInfo("u", info, "s"), 200);
  EXPECT_EQ(fields(info), expected);

  // A failure leaves the record as it was.
  server.status = 503;
  server.reply.clear();
  EXPECT_EQ(manager.updateAssignmentInfo("u", info, {}), 503);
  EXPECT_EQ(fields(info), expected);
}
// A trace from the network thread while the message thread prints its own
// lines: each comes out whole. A trace written as its text and then its line
// end let a line of the other thread in between, and a line read back from
// the output began with the trace.
TEST(NetworkTraces, ALineFromAnotherThreadNeverSplitsATrace)
{
  constexpr int lines = 4000;
  testing::internal::CaptureStdout();
  std::thread worker([] {
    for (int i = 0; i < lines; ++i)
      NetworkManager::trace("HTTP Status Code: 200");
  });
  for (int i = 0; i < lines; ++i)
    prim::console << juce::String("status 1 incomplete 1\n");
  worker.join();
  const std::string printed = testing::internal::GetCapturedStdout();
  juce::StringArray split;
  split.addLines(juce::String(printed));
  split.removeEmptyStrings(false);
  int traces = 0, own = 0;
  for (const juce::String& line : split)
  {
    traces += line == "HTTP Status Code: 200" ? 1 : 0;
    own += line == "status 1 incomplete 1" ? 1 : 0;
  }
  EXPECT_EQ(traces, lines);
  EXPECT_EQ(own, lines);
  EXPECT_EQ(split.size(), 2 * lines);
}
} // namespace
