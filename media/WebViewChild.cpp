#include "media/WebViewChild.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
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

// Whether the pipe the parent sends its commands through has no writer left:
// the parent is gone. The framework's reader takes the end of that pipe for
// more to come and reads it again and again, so such a child would spin on a
// core for ever.
bool parentGone(const char* commandPipe)
{
  char* end = nullptr;
  const long fd = std::strtol(commandPipe, &end, 10);
  if (end == commandPipe || *end != '\0' || fd < 0 || fd > 1 << 20)
    return false;
  pollfd p = {int(fd), 0, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0;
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
  // The child ends with the parent, also when the parent is killed and never
  // gets to ask it to quit. The parent may have died before this was set:
  // then its command pipe has already ended.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (argc >= 3 && argv[2] != nullptr && parentGone(argv[2]))
    return 0;
  return juce::juce_gtkWebkitMain(argc, argv);
}
