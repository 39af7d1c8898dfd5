/*
 * Runs queued tasks one after another on a single background thread and passes each one's
 * completion to the message thread, waiting for it before taking the next. Server requests skip
 * the queue: they run on the calling thread.
 */
#include "cloud/core/NetworkManager.h"

#include <juce_events/juce_events.h>

NetworkManager::NetworkManager() : juce::Thread("NetworkManager") {}

NetworkManager::~NetworkManager()
{
  // Cleared before the thread is stopped, so a completion already posted does nothing when its
  // turn comes.
  alive->store(false);
  stopThread(500);
}

CourseServer* NetworkManager::installServer(CourseServer* server)
{
  return installed.exchange(server);
}

int NetworkManager::submitGradeReport(const juce::XmlElement& metadata)
{
  CourseServer* s = server();
  return s != nullptr ? s->submitGradeReport(metadata) : notConnected;
}

int NetworkManager::getCurrentTime(juce::String& timestamp)
{
  CourseServer* s = server();
  return s != nullptr ? s->getCurrentTime(timestamp) : notConnected;
}

int NetworkManager::uploadFile(const juce::String& path, const juce::String& displayName)
{
  CourseServer* s = server();
  return s != nullptr ? s->uploadFile(path, displayName) : notConnected;
}

void NetworkManager::addTask(AsynchronousTask* task)
{
  {
    const juce::ScopedLock hold(taskLock);
    tasks.add(task);
  }
  if (!isThreadRunning())
    startThread();
  notify();
}

void NetworkManager::run()
{
  while (!threadShouldExit())
  {
    std::unique_ptr<AsynchronousTask> task;
    {
      const juce::ScopedLock hold(taskLock);
      if (!tasks.isEmpty())
        task.reset(tasks.removeAndReturn(0));
    }
    if (task == nullptr)
    {
      // A notify sent between the empty check and this wait is kept, so a new task is not missed.
      wait(-1);
      continue;
    }
    task->work();

    // The completion runs on the message thread; this thread waits for it.
    struct Pending
    {
      std::unique_ptr<AsynchronousTask> task;
      juce::WaitableEvent done;
    };
    auto pending = std::make_shared<Pending>();
    pending->task = std::move(task);
    auto stillAlive = alive;
    // When the message cannot be posted, waiting would never end; the task is deleted without its
    // completion.
    if (!juce::MessageManager::callAsync([pending, stillAlive] {
          if (stillAlive->load())
            pending->task->completion();
          pending->done.signal();
        }))
      continue;
    while (!pending->done.wait(50))
      if (threadShouldExit())
        return;
  }
}
