#pragma once
// Subcommand registry of snvtool. A subcommand is a function taking the
// arguments after its name and returning the process exit code; it registers
// itself with a file-scope SNVTOOL_COMMAND so that new subcommands need no
// central list.
#include <string>
#include <vector>

namespace snvtool
{
using Args = std::vector<std::string>;
using CommandFunction = int (*)(const Args& args);

struct Command
{
  const char* name;
  const char* usage;
  CommandFunction run;
};

std::vector<Command>& commands();

struct Registrar
{
  Registrar(const char* name, const char* usage, CommandFunction run)
  {
    commands().push_back({name, usage, run});
  }
};
} // namespace snvtool

#define SNVTOOL_CONCAT2(a, b) a##b
#define SNVTOOL_CONCAT(a, b) SNVTOOL_CONCAT2(a, b)
#define SNVTOOL_COMMAND(name, usage, function) \
  static const ::snvtool::Registrar SNVTOOL_CONCAT(snvtoolRegistrar, __LINE__)(name, usage, function)
