#pragma once
// The network test menu: single course-server operations fired by hand, and
// the upload stress test, a thread that uploads the current document's file
// every two seconds until it is told to stop.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Document;
class Globals;
class NetworkManager;

namespace devmenus
{
constexpr int networkTestKind = 56;
extern const char* const networkTestItems[10];
// The text the cipher item enciphers and deciphers again.
extern const char* const cipherTestText;

void addNetworkTestMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu);
// Runs the item of that index on the application's network manager; the
// document is not used (the stress test takes the current document).
void performNetworkTestMenuItem(Globals& globals, Document* document, int index);

// Uploads a file every 2000 ms until asked to exit, printing "Submission #"
// and the count after each upload. The path is a copy taken at the start:
// the thread never touches the document, which may close meanwhile.
class StressTestThread : public juce::Thread
{
public:
  StressTestThread(NetworkManager& network, const juce::String& path);
  ~StressTestThread() override;
  void run() override;
  // Signalled when a pass of the loop has begun.
  juce::WaitableEvent entered;

private:
  NetworkManager& network;
  const juce::String path;
};

// The stress test's threads. Every thread made is kept until shutdown, so
// that none is left uploading after the network manager is gone; stop
// reaches only the newest.
class StressTest
{
public:
  static constexpr int stopLimitMs = 50000;
  // How long a start waits for its thread to begin its first pass.
  static constexpr int startLimitMs = 60000;
  // Opens the first downloaded assignment into the current document (a new
  // one when there is none), grades it and starts a thread uploading its
  // file.
  void start(Globals& globals);
  // "Stress test scheduled to end.", then the newest thread is stopped,
  // waiting at most stopLimitMs.
  void stop();
  // Stops and deletes every thread.
  void shutdown();
  int threadCount() const { return int(threads.size()); }

private:
  std::vector<std::unique_ptr<StressTestThread>> threads;
};

StressTest& stressTest();
void startStressTest(Globals& globals);
void stopStressTest();
} // namespace devmenus
