/*
 * Runs single operations of the network manager by menu index, and an upload loop on background
 * threads. Starting the loop opens the first assignment, grades it, copies the path of its file
 * and hands that to a new thread. The threads are kept in one StressTest shared by the process.
 * Each holds a reference to the network manager, so shutdown must run while the manager still
 * exists.
 */
#include "devmenus/NetworkTestMenu.h"

#include "app/Commands.h"
#include "app/SonavertApplication.h"
#include "document/Document.h"
#include "document/Grading.h"
#include "network/NetworkManager.h"
#include "primitives/String.h"
#include "services/Cipher.h"
#include "services/Globals.h"
#include "services/ResourcesFolder.h"

namespace devmenus
{
const char* const networkTestItems[10] = {"File Download and open",
                                          "Print NetworkManager Data",
                                          "File Upload",
                                          "base 64 encode/decode",
                                          "Update Course Information",
                                          "Current Timestamp",
                                          "Update assignment info",
                                          "Sign in anonymously with demo content",
                                          "Start Stress Test",
                                          "Stop Stress Test"};
// The escaped bytes are characters outside ASCII in UTF-8, so the text has to be read through
// CharPointer_UTF8; the plain char constructor of juce::String expects ASCII.
const char* const cipherTestText = "string this is my string ahhhhhhhhhhhh \xe4\xb8\xad\xe6\x96\x87 \xc3\xa8 \xc3\xb1";

namespace
{
void print(const juce::String& text)
{
  prim::console << text;
}

// Downloads the first downloaded-assignment entry into the document (a new
// one when there is none) and opens it; the document it went into.
Document* openFirstAssignment(Globals& globals, Document* document)
{
  // The fallback below asks globals.documents whether the given pointer is still listed before
  // returning it; otherwise the current document takes its place.
  if (Document* opened = globals.network->openAssignment(document, 0))
    return opened;
  // Nothing opened: the test goes on with the document it was given.
  return document != nullptr && globals.documents.contains(document) ? document : globals.getCurrentDocument();
}
} // namespace

void addNetworkTestMenuItems(juce::ApplicationCommandManager* commands, juce::PopupMenu& menu)
{
  for (int i = 0; i < 10; ++i)
    menu.addCommandItem(commands, makeCommandId(networkTestKind) + i, networkTestItems[i]);
}

void performNetworkTestMenuItem(Globals& globals, Document*, int index)
{
  NetworkManager& network = *globals.network;
  switch (index)
  {
  case 0:
    openFirstAssignment(globals, globals.getCurrentDocument());
    break;
  case 1:
    network.printNetworkInformation();
    break;
  case 2:
  {
    SonavertApplication* application = SonavertApplication::getInstance();
    const juce::File resources = application != nullptr ? application->findResources() : findResourcesFolder();
    const juce::File file = resources.getChildFile("devtools").getChildFile("upload-test.txt");
    network.uploadFile(file.getFullPathName(), file.getFileName());
    break;
  }
  case 3:
  {
    const juce::String encrypted = encryptString(juce::CharPointer_UTF8(cipherTestText));
    print("encrypted = " + encrypted + "\n");
    print("restored = " + decryptString(encrypted) + "\n");
    break;
  }
  case 4:
    network.updateCourseInfo(false);
    break;
  case 5:
  {
    juce::String timestamp;
    network.getCurrentTime(timestamp);
    print("Current timestamp = " + timestamp + "\n");
    break;
  }
  case 6:
    network.refreshAssignments();
    break;
  case 7:
    network.login({}, {}, false, true);
    break;
  case 8:
    startStressTest(globals);
    break;
  case 9:
    stopStressTest();
    break;
  default:
    break;
  }
}

StressTestThread::StressTestThread(NetworkManager& network, const juce::String& path)
    : juce::Thread("StressTest"), network(network), path(path)
{
}

StressTestThread::~StressTestThread()
{
  // Waits for run to end before path and entered, which it uses, are destroyed. For a thread that
  // is not running this returns at once; past the limit JUCE ends the thread by force.
  stopThread(StressTest::stopLimitMs);
}

void StressTestThread::run()
{
  const juce::String name = juce::File(path).getFileName();
  int submissions = 0;
  while (!threadShouldExit())
  {
    // Signalled ahead of the wait, so that start is released when the loop is entered and not two
    // seconds later.
    entered.signal();
    // This wait does not notice an exit request; the loop condition sees it only after the upload.
    // The stop limit has to cover the rest of the two seconds plus one upload.
    juce::Time::waitForMillisecondCounter(juce::Time::getMillisecondCounter() + 2000);
    network.uploadFile(path, name);
    // Printed before the count is raised, so the first upload shows as #0.
    print("Submission #" + juce::String(submissions) + "\n");
    ++submissions;
    juce::Thread::yield();
  }
  print("Stress Test Thread stopped.\n");
}

void StressTest::start(Globals& globals)
{
  Document* document = openFirstAssignment(globals, globals.getCurrentDocument());
  if (document != nullptr)
    GradeDocument(*document);
  const juce::String path = document != nullptr ? document->getFileName() : juce::String();
  // The list owns the thread before it runs, so stop and shutdown can reach it from its first
  // moment.
  threads.push_back(std::make_unique<StressTestThread>(*globals.network, path));
  threads.back()->startThread();
  // Once running, the thread finishes the pass it is in whenever it is
  // stopped: a stop right after the start still lets its first upload
  // through.
  threads.back()->entered.wait(startLimitMs);
}

void StressTest::stop()
{
  print("Stress test scheduled to end.\n");
  // The stopped thread stays in the list as the newest. After two starts, a second stop finds the
  // same thread again, and the earlier one runs on until shutdown.
  if (!threads.empty())
    threads.back()->stopThread(stopLimitMs);
}

void StressTest::shutdown()
{
  // All are asked first, so that they wind down together.
  for (auto& thread : threads)
    thread->signalThreadShouldExit();
  for (auto& thread : threads)
    thread->stopThread(stopLimitMs);
  // The destructors call stopThread once more, which has nothing left to wait for.
  threads.clear();
}

StressTest& stressTest()
{
  static StressTest test;
  return test;
}

void startStressTest(Globals& globals)
{
  stressTest().start(globals);
}

void stopStressTest()
{
  stressTest().stop();
}
} // namespace devmenus
