#pragma once
// The one-shot task that asks the course server for its time at start-up
// and fills the server-time cache of the Globals when it answers.
#include "network/NetworkManager.h"

#include <functional>

class Globals;

class AsyncInitTime : public AsynchronousTask
{
public:
  explicit AsyncInitTime(Globals& globals) : AsynchronousTask(0, false), globals(globals) {}
  void execute() override;
  void complete() override;

  Globals& globals;
  juce::String text;
  int status = 0;
  // Set once the completion ran (whatever the answer).
  std::function<void()> onCompleted;
};
