/*
 * Runs a Python HTTPS server as a child process for one test and removes it afterwards. The
 * constructor makes a temporary folder, spawns the script with pipes on its standard input and
 * output, and waits for two lines giving the port and the certificate path. Tests then steer it
 * through control() over HTTPS and read what it did from files in that folder. Any failure during
 * start leaves port at 0, which is what isRunning() checks.
 */
#include "LoopbackCourseServer.h"

#include "cloud/Https.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
// Reads lines from the descriptor until two have come or the time is out.
juce::StringArray readFirstLines(int fd, int count, int timeoutMs)
{
  juce::StringArray lines;
  std::string pending;
  const juce::uint32 end = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMs);
  while (lines.size() < count)
  {
    // The unsigned subtraction survives a wrap of the millisecond counter: with end at 5 and now
    // at 4294967290 it gives 11 ms left. Past the end the cast makes it negative.
    const int left = int(end - juce::Time::getMillisecondCounter());
    if (left <= 0)
      break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0)
      break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    pending.append(buffer, size_t(n));
    size_t at = 0;
    // A read may stop mid-line: "PORT 40123\nCA /t" yields one line and keeps "CA /t" for the next
    // read.
    while ((at = pending.find('\n')) != std::string::npos)
    {
      lines.add(juce::String::fromUTF8(pending.data(), int(at)));
      pending.erase(0, at + 1);
    }
  }
  return lines;
}
} // namespace

LoopbackCourseServer::LoopbackCourseServer(const juce::String& scenario)
{
  char pattern[] = "/tmp/snv-loopback-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    return;
  folder = juce::File(pattern);
  journalFile = folder.getChildFile("journal.jsonl");
  journalFile.create();
  const juce::File scenarioFile = folder.getChildFile("scenario.json");
  scenarioFile.replaceWithText(scenario.isEmpty() ? "{}" : scenario);

  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child; the copies dup2 makes at 0 and 1
  // stay open.
  if (pipe2(in, O_CLOEXEC) != 0)
    return;
  if (pipe2(out, O_CLOEXEC) != 0)
  {
    close(in[0]);
    close(in[1]);
    return;
  }
  const std::string script = SNV_TEST_DATA_DIR "/course_server.py";
  const std::vector<std::string> words = {"python3", script, "--tls-dir",
                                          folder.getChildFile("tls").getFullPathName().toStdString(),
                                          "--scenario", scenarioFile.getFullPathName().toStdString(),
                                          "--journal", journalFile.getFullPathName().toStdString()};
  // These pointers refer into words, which must stay unchanged until the spawn returns.
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With the parent's write end closed, a child that exits early ends the read at once instead of
  // using up the timeout.
  close(out[1]);
  input = in[1];
  if (spawned != 0)
  {
    pid = -1;
    close(out[0]);
    return;
  }
  // Bounded, with room for a machine loaded by parallel builds and tests,
  // where making the key takes seconds.
  const juce::StringArray lines = readFirstLines(out[0], 2, 30000);
  close(out[0]);
  if (lines.size() == 2 && lines[0].startsWith("PORT ") && lines[1].startsWith("CA "))
  {
    port = lines[0].substring(5).getIntValue();
    authority = juce::File(lines[1].substring(3));
  }
}

LoopbackCourseServer::~LoopbackCourseServer()
{
  stop();
  // The folder is unset when mkdtemp failed, so there is nothing to delete.
  if (folder != juce::File())
    folder.deleteRecursively();
}

void LoopbackCourseServer::stop()
{
  if (pid > 0)
  {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Makes a second call harmless, as when the destructor follows an explicit stop(). The port is
    // kept, so origin() still names the address that now refuses connections.
    pid = -1;
  }
  if (input >= 0)
  {
    close(input);
    input = -1;
  }
}

juce::Array<juce::var> LoopbackCourseServer::journal() const
{
  juce::Array<juce::var> entries;
  juce::StringArray lines;
  lines.addLines(journalFile.loadFileAsString());
  for (const juce::String& line : lines)
    if (line.isNotEmpty())
      entries.add(juce::JSON::parse(line));
  return entries;
}

juce::var LoopbackCourseServer::ledger() const
{
  const juce::File file = folder.getChildFile("ledger.json");
  juce::var parsed = file.existsAsFile() ? juce::JSON::parse(file) : juce::var();
  // Callers dereference both arrays unchecked, so a missing or unparsable file becomes empty
  // lists.
  if (parsed.getDynamicObject() == nullptr)
    parsed = juce::JSON::parse(R"({"submissions": [], "uploads": []})");
  return parsed;
}

bool LoopbackCourseServer::control(const juce::String& command) const
{
  CourseServerSettings settings;
  settings.origin = origin();
  settings.certificateAuthority = authority;
  settings.timeoutMs = 5000;
  const HttpsReply reply = https::postForm(settings, origin() + "/control", command.toStdString(), 1 << 20);
  return reply.complete && reply.status == 200;
}
