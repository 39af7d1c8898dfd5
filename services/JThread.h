#pragma once
// The threads the application starts for its own background work: each is
// named "Application Support Thread", runs with the default stack size and
// does its work in threadWork.
#include <juce_core/juce_core.h>

class JThread : public juce::Thread
{
public:
  JThread();
  ~JThread() override;

  // The thread's body: runs threadWork.
  void run() override;
  virtual void threadWork() = 0;

  static const char* const threadName;
};
