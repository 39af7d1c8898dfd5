#include "media/WebViewChild.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace juce
{
// The framework's web view child: GTK and WebKit in a process of their own.
int juce_gtkWebkitMain(int argc, const char* argv[]);
} // namespace juce

namespace
{
void exitOnTermination(int)
{
  ::_exit(0);
}
} // namespace

bool isWebViewChild(int argc, const char* const* argv)
{
  return argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], "--juce-gtkwebkitfork-child") == 0;
}

int runWebViewChild(int argc, const char** argv)
{
  struct sigaction action = {};
  action.sa_handler = exitOnTermination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  return juce::juce_gtkWebkitMain(argc, argv);
}
