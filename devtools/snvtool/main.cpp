#include "devtools/snvtool/Command.h"
#include "media/WebViewChild.h"
#include "services/ChildProcess.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace snvtool
{
std::vector<Command>& commands()
{
  static std::vector<Command> list;
  return list;
}
} // namespace snvtool

static void printUsage()
{
  auto list = snvtool::commands();
  std::sort(list.begin(), list.end(),
            [](const snvtool::Command& a, const snvtool::Command& b) { return std::strcmp(a.name, b.name) < 0; });
  std::cout << "usage: snvtool COMMAND [ARGS...]\n\ncommands:\n";
  for (const auto& c : list)
    std::cout << "  " << c.name << " " << c.usage << "\n";
}

int main(int argc, char** argv)
{
  // The web view starts its child as this executable with the framework's
  // own argument.
  if (isWebViewChild(argc, argv))
    return runWebViewChild(argc, const_cast<const char**>(argv));
  // A reader of the output that stops early (a script, a pager) fails the
  // writes instead of ending the run, as in the program.
  failWritesToClosedPipes();
  // Two files registering one name would leave one of them unreachable.
  for (const auto& a : snvtool::commands())
    if (std::count_if(snvtool::commands().begin(), snvtool::commands().end(),
                      [&](const snvtool::Command& b) { return std::strcmp(a.name, b.name) == 0; }) > 1)
    {
      std::cerr << "Error: command '" << a.name << "' is registered twice\n";
      return 70;
    }
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0)
  {
    printUsage();
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : snvtool::commands())
    if (std::strcmp(c.name, argv[1]) == 0)
      return c.run(snvtool::Args(argv + 2, argv + argc));
  std::cerr << "Error: unknown command '" << argv[1] << "'\n";
  printUsage();
  return 2;
}
