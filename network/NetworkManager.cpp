#include "network/NetworkManager.h"
#include "network/CloudRecords.h"

#include "primitives/String.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <vector>

AsynchronousTask::AsynchronousTask(int intervalMs, bool repeat)
    : intervalMs(intervalMs),
      nextDueTime(intervalMs <= 0 ? 0
                  : repeat        ? juce::Time::getMillisecondCounter()
                                  : juce::Time::getMillisecondCounter() + juce::uint32(intervalMs)),
      oneShot(intervalMs <= 0 || !repeat)
{
}

// A completion handed to the message thread, which the network thread
// waits for.
struct Handover
{
  AsynchronousTask* task = nullptr;
  // Owns a task that runs once, whoever lets go of the hand-over last.
  std::unique_ptr<AsynchronousTask> owned;
  juce::WaitableEvent done{true};
};

struct NetworkManager::Queue
{
  juce::OwnedArray<AsynchronousTask, juce::CriticalSection> tasks;
  std::atomic<bool> isWaiting{false};
  juce::CriticalSection wakeLock;
  // Set on the message thread when the manager goes: no completion runs
  // from then on.
  std::atomic<bool> stopping{false};
  // The task whose work runs now, and the completion being waited for;
  // both under the tasks' lock.
  AsynchronousTask* executing = nullptr;
  std::shared_ptr<Handover> handover;
};

class NetworkManager::Worker : public juce::Thread
{
public:
  explicit Worker(std::shared_ptr<Queue> queue) : juce::Thread("NetworkManager"), queue(std::move(queue)) {}
  ~Worker() override { stopThread(-1); }

  void run() override
  {
    while (!threadShouldExit())
    {
      const juce::uint32 now = juce::Time::getMillisecondCounter();
      bool haveEarliest = false;
      juce::int64 waitMs = 0;
      const auto dueIn = [&](juce::uint32 due) {
        // Counter values compared across its wrap after 49.7 days.
        const juce::int64 left = juce::jmax<juce::int64>(0, juce::int32(due - now));
        waitMs = haveEarliest ? juce::jmin(waitMs, left) : left;
        haveEarliest = true;
      };
      int i = 0;
      int scanned = 0;
      while (!threadShouldExit() && i < (scanned = queue->tasks.size()))
      {
        std::unique_ptr<AsynchronousTask> taken;
        AsynchronousTask* task = nullptr;
        {
          const juce::ScopedLock hold(queue->tasks.getLock());
          if (i >= queue->tasks.size() || queue->stopping)
            break;
          task = queue->tasks.getUnchecked(i);
          if (task->intervalMs > 0)
          {
            if (juce::int32(now - task->nextDueTime) < 0)
            {
              dueIn(task->nextDueTime);
              ++i;
              continue;
            }
            if (!task->oneShot)
            {
              task->nextDueTime += juce::uint32(task->intervalMs);
              dueIn(task->nextDueTime);
            }
          }
          if (task->oneShot)
            taken.reset(queue->tasks.removeAndReturn(i));
          else
            ++i;
          queue->executing = task;
        }
        task->execute();
        handOver(task, std::move(taken));
      }
      if (threadShouldExit())
        break;
      queue->isWaiting = true;
      if (queue->tasks.size() == scanned)
        wait(haveEarliest ? int(juce::jmin<juce::int64>(waitMs, 0x7fffffff)) : -1);
      queue->isWaiting = false;
      const juce::ScopedLock passing(queue->wakeLock);
    }
  }

private:
  // Runs the completion on the message thread and waits until it has run
  // (or the manager is going). A task that runs once is deleted after it.
  void handOver(AsynchronousTask* task, std::unique_ptr<AsynchronousTask> owned)
  {
    auto handover = std::make_shared<Handover>();
    handover->task = task;
    handover->owned = std::move(owned);
    {
      const juce::ScopedLock hold(queue->tasks.getLock());
      queue->executing = nullptr;
      if (queue->stopping)
        return;
      queue->handover = handover;
    }
    std::shared_ptr<Queue> shared = queue;
    // A task that runs once goes on the message thread right after its
    // completion, before the next work starts.
    const bool posted = juce::MessageManager::callAsync([handover, shared] {
      if (!shared->stopping)
        handover->task->complete();
      handover->owned.reset();
      handover->done.signal();
    });
    if (posted)
      handover->done.wait(-1);
    const juce::ScopedLock hold(queue->tasks.getLock());
    queue->handover.reset();
  }

  std::shared_ptr<Queue> queue;
};

namespace
{
// Threads that did not stop in time: each is deleted once it has ended.
std::mutex orphansLock;
std::vector<NetworkManager::Worker*>& orphans()
{
  static auto* list = new std::vector<NetworkManager::Worker*>;
  return *list;
}

void reapOrphans(NetworkManager::Worker* adding = nullptr)
{
  std::vector<NetworkManager::Worker*> ended;
  {
    const std::lock_guard<std::mutex> hold(orphansLock);
    auto& list = orphans();
    for (auto it = list.begin(); it != list.end();)
      if (!(*it)->isThreadRunning())
      {
        ended.push_back(*it);
        it = list.erase(it);
      }
      else
        ++it;
    if (adding != nullptr)
      list.push_back(adding);
  }
  for (NetworkManager::Worker* worker : ended)
    delete worker;
}
} // namespace

NetworkManager::NetworkManager() : queue(std::make_shared<Queue>()), worker(new Worker(queue))
{
  reapOrphans();
  worker->startThread();
  // Without a message loop (some tools and tests) the timer could never
  // call back.
  if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    updateCourseInfoTimer.startTimer(1200000);
}

NetworkManager::~NetworkManager()
{
  updateCourseInfoTimer.stopTimer();
  // The thread is told to end before a waiting completion releases it, or
  // it could take the next task's work in between.
  worker->signalThreadShouldExit();
  {
    const juce::ScopedLock hold(queue->tasks.getLock());
    queue->stopping = true;
    if (queue->handover != nullptr)
      queue->handover->done.signal();
  }
  worker->signalThreadShouldExit();
  worker->notify();
  if (worker->waitForThreadToExit(500))
    delete worker;
  else
  {
    worker->signalThreadShouldExit();
    worker->notify();
    prim::console << "UpdateCourseInfo thread stop failed.\n";
    reapOrphans(worker);
  }
  worker = nullptr;
  // The queued tasks go without running; a repeating task whose work is
  // still running is left to the thread, which lets go of the queue last.
  juce::OwnedArray<AsynchronousTask> leaving;
  {
    const juce::ScopedLock hold(queue->tasks.getLock());
    for (int i = queue->tasks.size(); --i >= 0;)
      if (queue->tasks.getUnchecked(i) != queue->executing)
        leaving.add(queue->tasks.removeAndReturn(i));
  }
}

namespace
{
juce::DynamicObject::Ptr notConnectedResult()
{
  juce::DynamicObject::Ptr result = new juce::DynamicObject;
  result->setProperty("network_status_code", NetworkManager::notConnected);
  return result;
}
} // namespace

juce::DynamicObject::Ptr CourseServer::sendRequest(const juce::String&)
{
  return notConnectedResult();
}

juce::String NetworkManager::getPortalURL() const
{
  CourseServer* s = server();
  return s != nullptr ? s->getPortalURL() : juce::String();
}

juce::DynamicObject::Ptr NetworkManager::sendRequest(const juce::String& postValue)
{
  CourseServer* s = server();
  return s != nullptr ? s->sendRequest(postValue) : notConnectedResult();
}

CourseServer* NetworkManager::installServer(CourseServer* server)
{
  return installed.exchange(server);
}

std::unique_ptr<FileDownloadInformation> CourseServer::fileDownload(NetworkManager&, const juce::String&)
{
  return std::make_unique<FileDownloadInformation>(NetworkManager::Result::networkFailed, NetworkManager::notConnected);
}

std::unique_ptr<juce::XmlElement> NetworkManager::makeFileMetadata(const juce::String& fileUuid)
{
  CourseServer* s = server();
  return s != nullptr ? s->makeFileMetadata(*this, fileUuid) : nullptr;
}

std::unique_ptr<FileDownloadInformation> NetworkManager::fileDownload(const juce::String& fileUuid)
{
  CourseServer* s = server();
  if (s == nullptr)
    return std::make_unique<FileDownloadInformation>(Result::networkFailed, notConnected);
  std::unique_ptr<FileDownloadInformation> download = s->fileDownload(*this, fileUuid);
  return download != nullptr ? std::move(download)
                             : std::make_unique<FileDownloadInformation>(Result::networkFailed, notConnected);
}

int NetworkManager::submitGradeReport(const juce::XmlElement& metadata)
{
  CourseServer* s = server();
  return s != nullptr ? s->submitGradeReport(metadata) : notConnected;
}

int NetworkManager::submitGradeReport(const juce::XmlElement& metadata, bool& unanswered)
{
  unanswered = false;
  CourseServer* s = server();
  return s != nullptr ? s->sendGradeReport(metadata, unanswered) : notConnected;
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

int NetworkManager::uploadFile(const juce::String& path, const juce::String& displayName,
                               UploadProgressCallback progress, void* context)
{
  CourseServer* s = server();
  return s != nullptr ? s->uploadFileWithProgress(path, displayName, progress, context) : notConnected;
}

int NetworkManager::uploadFile(const juce::File& file, UploadProgressCallback progress, void* context)
{
  const juce::File copy(file);
  return fileUpload(copy, progress, context);
}

int NetworkManager::fileUpload(const juce::File& file, UploadProgressCallback progress, void* context)
{
  CourseServer* s = server();
  return s != nullptr ? s->uploadFileWithProgress(file.getFullPathName(), file.getFileName(), progress, context) : 2;
}

int NetworkManager::updateAssignmentInfo(const juce::String& uuid, AssignmentInfo& info,
                                         const juce::String& studentUuid)
{
  CourseServer* s = server();
  if (s == nullptr)
    return notConnected;
  juce::StringPairArray reply;
  const int status = s->updateAssignmentInfo(uuid, studentUuid, reply);
  if (status == 200)
    info.readReply(reply);
  return status;
}

void NetworkManager::addTask(AsynchronousTask* task)
{
  if (task == nullptr)
    return;
  queue->tasks.add(task);
  if (juce::Thread::getCurrentThread() == worker)
    return;
  const juce::ScopedLock hold(queue->wakeLock);
  while (queue->isWaiting)
  {
    worker->notify();
    juce::Thread::yield();
  }
}

int NetworkManager::getNumQueuedTasks() const
{
  return queue->tasks.size();
}
