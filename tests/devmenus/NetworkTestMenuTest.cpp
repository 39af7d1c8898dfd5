// The network test menu against a scripted course server: the cipher and
// time items, and the upload stress test's threads, which all end before
// the network manager goes.
#include "devmenus/NetworkTestMenu.h"
#include "network/NetworkManager.h"
#include "tests/devmenus/DevToolsFixture.h"

#include <atomic>
#include <mutex>

namespace
{
// Answers in place of a real server and records what arrives. Uploads come from stress test
// threads while the test thread reads the count, so the count is atomic and the path list has a
// lock.
struct Server : CourseServer
{
  std::atomic<int> uploads{0};
  std::mutex lock;
  juce::StringArray paths;
  juce::String time;
  int submitGradeReport(const juce::XmlElement&) override { return 200; }
  int getCurrentTime(juce::String& timestamp) override
  {
    // An empty time plays the part of a missing connection: the status says so and the caller's
    // timestamp is left as it was.
    if (time.isEmpty())
      return NetworkManager::notConnected;
    timestamp = time;
    return 200;
  }
  int uploadFile(const juce::String& path, const juce::String&) override
  {
    {
      const std::lock_guard<std::mutex> hold(lock);
      paths.add(path);
    }
    // Counted after the path is stored, so a test that sees a count of 1 can rely on paths[0]
    // being there.
    ++uploads;
    return 200;
  }
};

// Waits (at most a minute) until the condition holds.
template <class Condition>
bool waitFor(Condition condition)
{
  const double end = juce::Time::getMillisecondCounterHiRes() + 60000;
  while (!condition())
  {
    if (juce::Time::getMillisecondCounterHiRes() > end)
      return false;
    juce::Thread::sleep(20);
  }
  return true;
}
} // namespace

class NetworkTestMenuTest : public DevToolsFixture
{
protected:
  // The fixture's constructor has already started the application by now, so the network manager
  // exists and can take the scripted server.
  NetworkTestMenuTest() { previousServer = globals().network->installServer(&server); }
  // Members of this class are destroyed before the fixture's destructor runs, so waiting for the
  // shutdown there would leave upload threads calling a server that is gone. The fixture then
  // calls shutdown again, which therefore has to bear repeated calls.
  ~NetworkTestMenuTest() override
  {
    // The threads end with the application, before the server goes.
    testing::internal::CaptureStdout();
    app.shutdown();
    testing::internal::GetCapturedStdout();
  }

  Server server;
  CourseServer* previousServer = nullptr;
};

TEST_F(NetworkTestMenuTest, TheTimeIsPrintedWhateverTheStatus)
{
  EXPECT_TRUE(invoke(56, 5).contains("Current timestamp = \n"));
  server.time = "1700000000";
  EXPECT_TRUE(invoke(56, 5).contains("Current timestamp = 1700000000\n"));
}

TEST_F(NetworkTestMenuTest, StopBeforeAnyStartOnlySaysSo)
{
  EXPECT_EQ(invoke(56, 9), "Stress test scheduled to end.\n");
}

TEST_F(NetworkTestMenuTest, FileUploadSendsTheBuiltInTestFile)
{
  invoke(56, 2);
  ASSERT_EQ(server.uploads.load(), 1);
  const juce::File sent(server.paths[0]);
  EXPECT_EQ(sent.getFileName(), "upload-test.txt");
  EXPECT_TRUE(sent.existsAsFile());
}

TEST_F(NetworkTestMenuTest, StopRightAfterStartLetsOneUploadThrough)
{
  // The document's path is taken at the start; the thread reads no document.
  current().setFilePath(juce::File(support.path()).getChildFile("homework.snv").getFullPathName());
  testing::internal::CaptureStdout();
  devmenus::startStressTest(globals());
  devmenus::stopStressTest();
  const juce::String out = testing::internal::GetCapturedStdout();
  // Count and output are read as soon as the stop call returns, so the test relies on that call
  // waiting for the thread to end.
  EXPECT_EQ(server.uploads.load(), 1);
  EXPECT_TRUE(server.paths[0].endsWith("homework.snv")) << server.paths[0];
  const int scheduled = out.indexOf("Stress test scheduled to end.\n");
  const int first = out.indexOf("Submission #0\n");
  // The positions prove the order: the stop is announced first, submission 0 still goes out, and
  // then the thread reports its end.
  EXPECT_GE(scheduled, 0) << out;
  EXPECT_GT(first, scheduled) << out;
  EXPECT_GT(out.indexOf("Stress Test Thread stopped.\n"), first) << out;
  EXPECT_FALSE(out.contains("Submission #1"));
}

TEST_F(NetworkTestMenuTest, AForgottenThreadUploadsUntilShutdownStopsIt)
{
  testing::internal::CaptureStdout();
  devmenus::startStressTest(globals());
  devmenus::startStressTest(globals());
  devmenus::stopStressTest();
  // The newest thread is stopped; the first one goes on uploading.
  const int afterStop = server.uploads.load();
  // Waits for two more uploads, since a single one might already have been under way when the
  // count was read.
  EXPECT_TRUE(waitFor([&] { return server.uploads.load() >= afterStop + 2; }));
  // The stopped thread still counts until shutdown, hence 2 and not 1.
  EXPECT_EQ(devmenus::stressTest().threadCount(), 2);
  app.shutdown();
  const juce::String out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(devmenus::stressTest().threadCount(), 0);
  const int afterShutdown = server.uploads.load();
  // Gives a surviving thread time to upload again; an unchanged count then shows that none did.
  juce::Thread::sleep(2500);
  EXPECT_EQ(server.uploads.load(), afterShutdown);
  int stopped = 0;
  // Each search starts one character past the previous match, so every stop message is counted
  // once.
  for (int at = out.indexOf("Stress Test Thread stopped."); at >= 0; at = out.indexOf(at + 1, "Stress Test Thread stopped."))
    ++stopped;
  EXPECT_EQ(stopped, 2) << out;
}
