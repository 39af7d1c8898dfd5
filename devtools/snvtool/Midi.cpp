// snvtool midi sequence FILE.mgf [--from N]: the MIDI events of a score as
// playback builds them, one line each.
// snvtool midi play FILE.mgf [--tempo T] [--script CMDS]: plays those events
// in real time on the playback thread to a destination that prints each
// message (printMessage's line) after the milliseconds since the start,
// then "done" when the thread has paused itself at the end. The script holds timed commands separated by
// ";" or line breaks: "at MS pause", "at MS resume", "at MS position I B",
// "at MS end N B", "at MS tempo T", "at MS stop" (ends the run at once).
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "devtools/snvtool/ScoreFile.h"
#include "import/ScoreLibrary.h"
#include "media/MidiPlaybackThread.h"
#include "media/MidiSequence.h"
#include "primitives/String.h"

#include <cstdio>
#include <set>
#include <thread>
#include <vector>

namespace
{
struct Options
{
  std::string file;
  std::string example;
  int from = 0;
  double tempo = 88;
  std::string script;
};

bool decimalArgument(const std::string& text, double& value)
{
  const juce::String s(text.c_str());
  if (s.isEmpty() || !s.containsOnly("-+.0123456789") || s.length() > 20)
    return false;
  value = s.getDoubleValue();
  return std::isfinite(value);
}

// Reads the options after the subcommand; false (after an "Error: " line)
// for a bad one.
bool readOptions(const snvtool::Args& args, Options& options)
{
  for (std::size_t i = 1; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--from" && hasValue)
    {
      if (!snvtool::numberArgument(args[++i], options.from))
      {
        prim::console.Line("Error: --from needs an instant number: ") << args[i].c_str();
        return false;
      }
    }
    else if (a == "--tempo" && hasValue)
    {
      if (!decimalArgument(args[++i], options.tempo))
      {
        prim::console.Line("Error: --tempo needs a number: ") << args[i].c_str();
        return false;
      }
    }
    else if (a == "--script" && hasValue)
      options.script = args[++i];
    else if (a == "--example" && hasValue)
      options.example = args[++i];
    else if (options.file.empty() && a.rfind("--", 0) != 0)
      options.file = a;
    else
    {
      prim::console.Line("Error: unexpected argument: ") << a.c_str();
      return false;
    }
  }
  if (options.file.empty() == options.example.empty())
  {
    prim::console.Line("Error: name one score file or --example NAME");
    return false;
  }
  return true;
}

std::unique_ptr<menc::Music> loadScore(const Options& options)
{
  if (options.example.empty())
    return snvtool::loadScoreFile(options.file);
  std::unique_ptr<menc::ExampleScoreArchive> archive = menc::openExampleScoreArchive();
  std::unique_ptr<menc::Music> music;
  if (archive != nullptr)
    music = menc::loadLibraryScore(*archive, prim::String(options.example.c_str()));
  if (music == nullptr)
    prim::console.Line("Error: no example score ") << options.example.c_str();
  return music;
}

// Builds the sequence from instant `from`; 2 when the score has no such
// instant, else 0. The length in beats is returned through `beat`.
int buildFrom(menc::Music& music, int from, juce::MidiMessageSequence& sequence, double& beat)
{
  graph::Node* walk = music.getTop();
  for (int i = 0; i < from && walk != nullptr; ++i)
    menc::nextInstant(walk);
  if (from > 0 && walk == nullptr)
  {
    prim::console.Line("Error: the score has no instant ") << from;
    return 2;
  }
  beat = 0;
  buildMidiSequence(sequence, walk, beat);
  return 0;
}

int sequenceCommand(const Options& options)
{
  const std::unique_ptr<menc::Music> music = loadScore(options);
  if (music == nullptr)
    return 1;
  juce::MidiMessageSequence sequence;
  double beat = 0;
  if (const int failed = buildFrom(*music, options.from, sequence, beat))
    return failed;
  printMidiSequence(sequence);
  return 0;
}

double nowMs()
{
  return juce::Time::getMillisecondCounterHiRes();
}

// Hands out every event that is due, markers included, and with each
// note-on its note-off, which the thread keeps queued until it is due: so a
// pause finds notes to silence, and a note-off and a note-on of one stamp
// meet in the thread's queue.
class SequenceSource : public MidiPlaybackThread::MidiMessageSource
{
public:
  explicit SequenceSource(const juce::MidiMessageSequence& sequence) : sequence(sequence)
  {
    for (const auto* event : sequence)
      if (event->noteOffObject != nullptr)
        linkedOffs.insert(event->noteOffObject);
  }

  void getMessages(MidiPlaybackThread::MidiMessageQueue& queue, MidiPlaybackThread::Position& position) override
  {
    int index = juce::jmax(0, position.nextEvent);
    const int count = juce::jmin(position.eventCount, sequence.getNumEvents());
    for (; index < count; ++index)
    {
      const auto* event = sequence.getEventPointer(index);
      if (event->message.getTimeStamp() > position.beat)
        break;
      if (linkedOffs.count(event) != 0)
        continue;
      queue.add(std::make_unique<juce::MidiMessage>(event->message));
      if (event->noteOffObject != nullptr)
        queue.add(std::make_unique<juce::MidiMessage>(event->noteOffObject->message));
    }
    position.nextEvent = index;
  }

private:
  const juce::MidiMessageSequence& sequence;
  std::set<const juce::MidiMessageSequence::MidiEventHolder*> linkedOffs;
};

// Prints each message with the milliseconds since the start. The thread
// calls it with its lock held, so lines never interleave.
class PrintingDestination : public MidiPlaybackThread::MidiMessageDestination
{
public:
  explicit PrintingDestination(double start) : start(start) {}
  void sendMessage(const juce::MidiMessage& message) override
  {
    juce::String line(prim::NumberText(nowMs() - start, 3).c_str());
    line << " " << MidiPlaybackThread::messageLine(message) << "\n";
    std::fputs(line.toRawUTF8(), stdout);
    std::fflush(stdout);
  }

private:
  const double start;
};

struct ScriptCommand
{
  double at = 0;
  juce::String verb;
  juce::StringArray values;
};

bool parseScript(const std::string& text, std::vector<ScriptCommand>& commands)
{
  juce::StringArray lines;
  lines.addTokens(juce::String(text.c_str()), ";\n", "");
  for (const juce::String& line : lines)
  {
    juce::StringArray words;
    words.addTokens(line.trim(), " \t", "");
    words.removeEmptyStrings();
    if (words.isEmpty())
      continue;
    ScriptCommand command;
    double at = 0;
    const juce::String verbs = "pause resume position end tempo stop";
    const int counts[] = {0, 0, 2, 2, 1, 0};
    const int verb = juce::StringArray::fromTokens(verbs, " ", "").indexOf(words[2]);
    if (words.size() < 3 || words[0] != "at" || !decimalArgument(words[1].toStdString(), at) || verb < 0 ||
        words.size() != 3 + counts[verb])
    {
      prim::console.Line("Error: not a script command: ") << line;
      return false;
    }
    for (int i = 3; i < words.size(); ++i)
    {
      double value = 0;
      if (!decimalArgument(words[i].toStdString(), value))
      {
        prim::console.Line("Error: not a number in: ") << line;
        return false;
      }
    }
    command.at = at;
    command.verb = words[2];
    command.values = juce::StringArray(words.strings.begin() + 3, words.size() - 3);
    commands.push_back(command);
  }
  std::stable_sort(commands.begin(), commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
  return true;
}

int playCommand(const Options& options)
{
  std::vector<ScriptCommand> script;
  if (!parseScript(options.script, script))
    return 2;
  const std::unique_ptr<menc::Music> music = loadScore(options);
  if (music == nullptr)
    return 1;
  juce::MidiMessageSequence sequence;
  double length = 0;
  if (const int failed = buildFrom(*music, options.from, sequence, length))
    return failed;

  SequenceSource source(sequence);
  const double start = nowMs();
  PrintingDestination destination(start);
  MidiPlaybackThread thread(&source, &destination, 100, 60);
  thread.setEnd(sequence.getNumEvents(), length + 0.01);
  thread.setPosition(0, 0);
  thread.setTempo(options.tempo);
  thread.startThread();
  thread.setPaused(false);

  bool pausedByScript = false;
  std::size_t next = 0;
  const char* ending = nullptr;
  while (ending == nullptr)
  {
    for (; next < script.size() && script[next].at <= nowMs() - start; ++next)
    {
      const ScriptCommand& c = script[next];
      if (c.verb == "pause" || c.verb == "resume")
      {
        pausedByScript = c.verb == "pause";
        thread.setPaused(pausedByScript);
      }
      else if (c.verb == "position")
        thread.setPosition(c.values[0].getIntValue(), c.values[1].getDoubleValue());
      else if (c.verb == "end")
        thread.setEnd(c.values[0].getIntValue(), c.values[1].getDoubleValue());
      else if (c.verb == "tempo")
        thread.setTempo(c.values[0].getDoubleValue());
      else if (c.verb == "stop")
      {
        ending = "stopped";
        break;
      }
    }
    if (ending == nullptr && thread.isPaused())
    {
      if (!pausedByScript)
        ending = "done";
      else if (next == script.size())
        ending = "paused";
    }
    if (ending == nullptr)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread.stopThread(1000);
  std::fputs((juce::String(ending) + "\n").toRawUTF8(), stdout);
  std::fflush(stdout);
  return 0;
}

int midi(const snvtool::Args& args)
{
  Options options;
  if (args.empty() || (args[0] != "sequence" && args[0] != "play"))
  {
    prim::console.Line("Error: usage: snvtool midi sequence FILE.mgf [--from N] | play FILE.mgf [--tempo T] "
                       "[--script CMDS]");
    return 2;
  }
  if (!readOptions(args, options))
    return 2;
  return args[0] == "sequence" ? sequenceCommand(options) : playCommand(options);
}
} // namespace

SNVTOOL_COMMAND("midi",
                "sequence FILE.mgf [--from N] | play FILE.mgf [--tempo T] [--script CMDS] - a score's MIDI events, "
                "and their playback on the playback thread (--example NAME for a built-in score)",
                midi);
