#pragma once
// The peer the benchmarks of import, engraving and layout measure against:
// verovio's toolkit (npm package verovio, WebAssembly) run by node in one
// process. It is installed into the build tree with npm the first time (a
// pinned version; npm checks the package against its published digest);
// nothing of it is committed or linked.
#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

#ifndef SNV_BENCH_VEROVIO_DIR
#error "SNV_BENCH_VEROVIO_DIR names the folder that verovio is installed into"
#endif

namespace bench::verovio
{
constexpr const char* package = "verovio@6.3.0";

inline const char* version() { return package + 8; }

// Runs a program with an argument vector; its exit code, -1 when it did not
// start. Output is kept in output.
inline int run(const juce::StringArray& command, juce::String& output)
{
  juce::ChildProcess process;
  if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    return -1;
  output = process.readAllProcessOutput();
  process.waitForProcessToFinish(600000);
  return int(process.getExitCode());
}

// Installs the package when it is missing; false with the reason.
inline bool install(juce::String& problem)
{
  const juce::File dir(SNV_BENCH_VEROVIO_DIR);
  if (dir.getChildFile("node_modules/verovio/package.json").existsAsFile())
    return true;
  dir.createDirectory();
  juce::String output;
  if (run({"npm", "install", "--prefix", dir.getFullPathName(), "--no-audit", "--no-fund", "--silent", package},
          output) != 0)
  {
    problem = "npm install " + juce::String(package) + " failed: " + output.trim();
    return false;
  }
  return true;
}

// Runs a measuring script with the toolkit loaded: its body sees `toolkit`,
// `rounds`, `files` (the paths) and `texts` (their contents), and prints
// lines "times NAME t1 t2 ..." (milliseconds, one per file). Returns the
// times by name; empty with the reason when node or the script failed.
inline std::map<std::string, std::vector<double>> measure(const char* scriptName, const juce::String& body,
                                                          int rounds, const std::vector<juce::File>& files,
                                                          juce::String& problem)
{
  if (!install(problem))
    return {};
  const juce::File script = juce::File(SNV_BENCH_VEROVIO_DIR).getChildFile(scriptName);
  script.replaceWithText(juce::String(R"(import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';
import fs from 'fs';
const [roundsText, ...files] = process.argv.slice(2);
const rounds = Number(roundsText);
const toolkit = new VerovioToolkit(await createVerovioModule());
const texts = files.map((f) => fs.readFileSync(f, 'utf8'));
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;
)") + body);
  juce::StringArray command{"node", script.getFullPathName(), juce::String(rounds)};
  for (const juce::File& f : files)
    command.add(f.getFullPathName());
  juce::String output;
  if (run(command, output) != 0)
  {
    problem = "node failed: " + output.trim().getLastCharacters(400);
    return {};
  }
  std::map<std::string, std::vector<double>> times;
  for (const juce::String& line : juce::StringArray::fromLines(output))
  {
    if (!line.startsWith("times "))
      continue;
    const juce::StringArray words = juce::StringArray::fromTokens(line, " ", "");
    std::vector<double>& values = times[words[1].toStdString()];
    for (int i = 2; i < words.size(); ++i)
      values.push_back(words[i].getDoubleValue());
    if (values.size() != files.size())
    {
      problem = "unexpected output from node: " + output.trim().getLastCharacters(400);
      return {};
    }
  }
  if (times.empty())
    problem = "no times from node: " + output.trim().getLastCharacters(400);
  return times;
}
} // namespace bench::verovio
