/*
 * Starts programs with posix_spawn, polls and collects them with waitpid, and stops them by
 * signal. The process id is the only handle, and no list of children is kept. A child's status can
 * be collected just once, and isProcessRunning discards it, so a caller that needs the exit code
 * must poll with childExitStatus instead.
 */
#include "services/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace
{
void onBrokenPipe(int) {}
} // namespace

void failWritesToClosedPipes()
{
  struct sigaction action = {};
  action.sa_handler = onBrokenPipe;
  sigemptyset(&action.sa_mask);
  // Whatever else the thread was waiting in goes on waiting.
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

pid_t startChildProcess(const juce::String& executable, const juce::StringArray& arguments, int standardError,
                        ChildEnvironment environmentKind)
{
  if (!juce::File::isAbsolutePath(executable) || !juce::File(executable).existsAsFile())
    return 0;
  const std::string path = executable.toStdString();
  if (access(path.c_str(), X_OK) != 0)
    return 0;

  std::vector<std::string> words;
  words.push_back(path);
  for (const auto& argument : arguments)
    words.push_back(argument.toStdString());
  // These pointers refer into the strings of words, so that vector must be complete first: growing
  // it later could move the strings.
  std::vector<char*> argv;
  for (auto& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  char* environment[] = {nullptr};

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0)
    return 0;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (standardError >= 0)
    posix_spawn_file_actions_adddup2(&actions, standardError, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  pid_t pid = 0;
  const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(),
                                 environmentKind == ChildEnvironment::inherited ? environ : environment);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : 0;
}

bool isProcessRunning(pid_t pid)
{
  if (pid <= 0)
    return false;
  int status = 0;
  pid_t result;
  // A signal can interrupt the call, which says nothing about the child, so it is repeated. A
  // result of 0 means still running.
  do
    result = waitpid(pid, &status, WNOHANG);
  while (result < 0 && errno == EINTR);
  return result == 0;
}

std::optional<int> childExitStatus(pid_t pid)
{
  if (pid <= 0)
    return -1;
  int status = 0;
  pid_t result;
  do
    result = waitpid(pid, &status, WNOHANG);
  while (result < 0 && errno == EINTR);
  if (result == 0)
    return std::nullopt;
  if (result < 0)
    return -1;
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void terminateProcess(pid_t pid)
{
  if (pid > 0)
    kill(pid, SIGTERM);
}

void stopChild(pid_t pid, int graceMilliseconds)
{
  if (!isProcessRunning(pid))
    return;
  terminateProcess(pid);
  // A grace of 100 allows up to ten polls, 10 ms apart. A poll that sees the end has also
  // collected the child, so returning there leaves nothing behind.
  for (int waited = 0; waited < graceMilliseconds; waited += 10)
  {
    if (!isProcessRunning(pid))
      return;
    juce::Thread::sleep(10);
  }
  // The last poll found the child uncollected, so its id cannot have passed to another process.
  // SIGKILL cannot be caught, which lets the wait below block.
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
}
