#pragma once
// The loopback course server of the tests (tests/cloud/course_server.py):
// started with an argument vector, on 127.0.0.1 with a port of its own and a
// certificate only the test's client trusts, stopped by its process id.
#include <juce_core/juce_core.h>

#include <sys/types.h>

class LoopbackCourseServer
{
public:
  // Starts the server with the scenario (JSON text; empty for none) in a
  // private folder; isRunning() tells whether it printed its port and
  // certificate in time.
  explicit LoopbackCourseServer(const juce::String& scenario = {});
  ~LoopbackCourseServer();
  LoopbackCourseServer(const LoopbackCourseServer&) = delete;
  LoopbackCourseServer& operator=(const LoopbackCourseServer&) = delete;

  bool isRunning() const { return port > 0; }
  juce::String origin() const { return "https://127.0.0.1:" + juce::String(port); }
  juce::File certificate() const { return authority; }
  // The journal's requests, one parsed JSON object each.
  juce::Array<juce::var> journal() const;
  // What the server stored: {"submissions": [...], "uploads": [...]}, each
  // list empty before the first entry.
  juce::var ledger() const;
  // Posts a control command (JSON text) to the server: faults, the clock.
  bool control(const juce::String& command) const;
  // Ends the server now (the port then refuses connections).
  void stop();

private:
  juce::TemporaryFile folderName;
  juce::File folder;
  juce::File authority;
  juce::File journalFile;
  int port = 0;
  pid_t pid = -1;
  int input = -1;
};
