#include "services/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// True once the process is gone entirely: neither running nor a zombie.
bool gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

bool waitUntilEnded(pid_t pid, int milliseconds)
{
  for (int t = 0; t < milliseconds; t += 10)
  {
    if (!isProcessRunning(pid))
      return true;
    juce::Thread::sleep(10);
  }
  return false;
}
} // namespace

TEST(ChildProcess, RunsTheProgramWithItsArgumentsUntouchedAndNoEnvironment)
{
  juce::TemporaryFile out;
  const int fd = open(out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Shell characters in an argument reach the program as they are; the
  // program's standard error is the given file.
  const pid_t pid = startChildProcess("/bin/sh", {"-c", "printf '%s|' \"$0\" \"$1\" >&2; env >&2", "a b;$(id)", "-y"}, fd);
  close(fd);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitUntilEnded(pid, 5000));
  EXPECT_TRUE(gone(pid));
  const juce::String text = out.getFile().loadFileAsString();
  EXPECT_TRUE(text.startsWith("a b;$(id)|-y|")) << text;
  // sh sets PWD and the like itself; nothing of ours is passed on.
  EXPECT_FALSE(text.contains("HOME=")) << text;
  EXPECT_FALSE(text.contains("PATH=/")) << text;
}

// A desktop program is given the program's own environment, which it needs
// to reach the display and the session.
TEST(ChildProcess, ADesktopProgramTakesTheEnvironment)
{
  juce::TemporaryFile out;
  const int fd = open(out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const pid_t pid = startChildProcess("/bin/sh", {"-c", "env >&2"}, fd, ChildEnvironment::inherited);
  close(fd);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitUntilEnded(pid, 5000));
  const juce::String path(std::getenv("PATH"));
  EXPECT_TRUE(out.getFile().loadFileAsString().contains("PATH=" + path + "\n"));
}

TEST(ChildProcess, TheExitStatusIsTheCodeOrTheSignal)
{
  const std::pair<const char*, int> cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + SIGTERM}};
  for (const auto& [script, expected] : cases)
  {
    SCOPED_TRACE(script);
    const pid_t pid = startChildProcess("/bin/sh", {"-c", script});
    ASSERT_GT(pid, 0);
    std::optional<int> status;
    for (int t = 0; t < 5000 && !status; t += 10, juce::Thread::sleep(10))
      status = childExitStatus(pid);
    EXPECT_EQ(status, expected);
    EXPECT_TRUE(gone(pid));
    // Collected: asked again it is no child of ours.
    EXPECT_EQ(childExitStatus(pid), -1);
  }
  const pid_t sleeper = startChildProcess("/bin/sleep", {"30"});
  EXPECT_EQ(childExitStatus(sleeper), std::nullopt);
  stopChild(sleeper, 1000);
}

TEST(ChildProcess, StartsOnlyAbsolutePathsOfExecutableFiles)
{
  EXPECT_EQ(startChildProcess("sh", {"-c", "true"}), 0);
  EXPECT_EQ(startChildProcess("/nonexistent/ffmpeg", {}), 0);
  EXPECT_EQ(startChildProcess("/etc", {}), 0);
  EXPECT_EQ(startChildProcess("/etc/hostname", {}), 0);
  EXPECT_FALSE(isProcessRunning(0));
}

TEST(ChildProcess, StopEndsAndCollectsEvenAProgramThatIgnoresTheTerminationSignal)
{
  const pid_t polite = startChildProcess("/bin/sleep", {"30"});
  ASSERT_GT(polite, 0);
  EXPECT_TRUE(isProcessRunning(polite));
  stopChild(polite, 5000);
  EXPECT_TRUE(gone(polite));

  const pid_t stubborn = startChildProcess("/bin/sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"});
  ASSERT_GT(stubborn, 0);
  juce::Thread::sleep(100); // let the shell set its trap
  const auto start = juce::Time::getMillisecondCounter();
  stopChild(stubborn, 300);
  EXPECT_TRUE(gone(stubborn));
  EXPECT_LT(juce::Time::getMillisecondCounter() - start, 3000u);
}

TEST(ChildProcess, AWriteToAPipeWithoutReaderFailsButTheProgramsStartedBeginWithTheSignalsDefault)
{
  failWritesToClosedPipes();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  // Without the handler the signal would end this test program here.
  errno = 0;
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);

  // An ignored signal would stay ignored in every program started: a pipeline
  // of theirs would run on after its reader has gone.
  juce::TemporaryFile out;
  const int fd = open(out.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const pid_t pid = startChildProcess("/bin/sh", {"-c", "grep '^SigIgn:' /proc/self/status >&2"}, fd);
  close(fd);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitUntilEnded(pid, 5000));
  const juce::String line = out.getFile().loadFileAsString().trim();
  ASSERT_TRUE(line.startsWith("SigIgn:")) << line;
  const juce::uint64 ignored = juce::uint64(line.fromFirstOccurrenceOf(":", false, false).trim().getHexValue64());
  EXPECT_EQ(ignored & (juce::uint64(1) << (SIGPIPE - 1)), 0u) << line;
}
