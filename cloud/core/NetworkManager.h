#pragma once
// The network manager: the network thread that runs asynchronous tasks, and
// the course-server requests the shell makes.
//
// The requests go to an installed CourseServer (tests and snvtool install
// scripted replies); with none installed every request answers
// NetworkManager::notConnected, never 200.
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// Network work: the work runs on the network thread, then the completion on
// the message thread. A task with an interval of 0 runs once and is deleted
// after its completion.
class AsynchronousTask
{
public:
  AsynchronousTask(int intervalMilliseconds, bool runNow) : interval(intervalMilliseconds), runNow(runNow) {}
  virtual ~AsynchronousTask() = default;
  virtual void work() = 0;
  virtual void completion() = 0;

  const int interval;
  const bool runNow;
};

// What the course server answers to the requests of the shell. Each returns
// the status: 200 on success, else the server's fail code or a network status.
class CourseServer
{
public:
  virtual ~CourseServer() = default;
  virtual int submitGradeReport(const juce::XmlElement& metadata) = 0;
  // On success sets the text to the server's timestamp (seconds since 1970).
  virtual int getCurrentTime(juce::String& timestamp) = 0;
  virtual int uploadFile(const juce::String& path, const juce::String& displayName) = 0;
};

class NetworkManager : private juce::Thread
{
public:
  static constexpr int notConnected = -1;

  NetworkManager();
  ~NetworkManager() override;

  // Installs the server (not owned; none disconnects) and returns the one
  // installed before.
  CourseServer* installServer(CourseServer* server);

  int submitGradeReport(const juce::XmlElement& metadata);
  int getCurrentTime(juce::String& timestamp);
  int uploadFile(const juce::String& path, const juce::String& displayName);

  // Takes the task and queues it; the network thread starts with the first.
  void addTask(AsynchronousTask* task);

  // The signed-in user's account record; none when nobody is signed in.
  struct Account
  {
    bool showTeacherMenu = false;
  };
  std::unique_ptr<Account> account;
  bool isSignedIn() const { return account != nullptr; }
  void signOut() { account.reset(); }

private:
  void run() override;
  CourseServer* server() const { return installed.load(); }

  std::atomic<CourseServer*> installed{nullptr};
  juce::CriticalSection taskLock;
  juce::OwnedArray<AsynchronousTask> tasks;
  // Cleared when the manager goes, so that a completion still waiting on the
  // message thread is dropped instead of run.
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};
