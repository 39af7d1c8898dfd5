/*
 * Holds the installed tools in one atomic pointer, null until the first install swaps one in.
 */
#include "app/DeveloperTools.h"

#include <atomic>

namespace
{
std::atomic<DeveloperTools*> installed{nullptr};
}

DeveloperTools* installDeveloperTools(DeveloperTools* tools)
{
  return installed.exchange(tools);
}

DeveloperTools* getDeveloperTools()
{
  return installed.load();
}
