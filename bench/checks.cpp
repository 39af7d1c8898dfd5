// The part-writing checks of the harmonic engine (voicing, voice leading,
// chord members, sevenths, leading tones, Neapolitan and augmented sixths,
// with the explanation of every finding) over the four-part chorale-phrase
// corpus, in sonorities checked per second, at 1,000 and 10,000 sonorities.
//
// The peer is bench/parallels.py, a short python3 detector of parallel
// fifths and octaves (standard library only) over the same sonorities,
// which the benchmark writes out as MIDI keys and hands to it in the same
// run. Its figure is the best time of its detection loop alone: interpreter
// start-up and reading the file are not timed. The engine runs every check
// and spells intervals; it should not be slower than the script. A second,
// stricter reference is the same detector in C++ over the MIDI keys, in
// this process. The engine's parallel octaves, fifths and unisons, the
// script's count and the C++ detector's count must agree, or the benchmark
// fails.
//
// For instruction counts of one pass at one size:
//   valgrind --tool=callgrind --toggle-collect='*allChecks*' build/bench/bench_checks 10000
//   valgrind --tool=callgrind --toggle-collect='*voiceLeadingPass*' build/bench/bench_checks 10000
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "checker/ErrorCodes.h"
#include "score/Music.h"
#include "primitives/TemporaryFolder.h"
#include "tests/support/ScoreText.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef SNV_BENCH_SOURCE_DIR
#error "SNV_BENCH_SOURCE_DIR names the folder that holds parallels.py"
#endif

namespace
{
// The sonorities as the script reads them: one line per sonority with the
// MIDI key of every voice from the bass up ("-" for a rest), an empty line
// after each phrase end.
std::string exportSonorities(const norv::AnalysisContext& context)
{
  std::string text = "# MIDI keys of each voice from the bass up; '-' rests; an empty line ends a phrase\n";
  for (const norv::Sonority* s : context.sonorities)
  {
    for (int v = 0; v < s->getVoiceCount(); ++v)
    {
      const menc::Note note = s->getNote(v);
      const int key = note.isRest() ? -1 : note.getMIDIKey();
      text += (v == 0 ? "" : " ") + (key < 0 ? std::string("-") : std::to_string(key));
    }
    text += s->phraseEnd ? "\n\n" : "\n";
  }
  return text;
}

// The script's count of parallels and the best time of its detection loop,
// in seconds; false with a message when it could not run.
bool runScript(const std::string& sonorities, int runs, int& parallels, double& seconds, juce::String& problem)
{
  prim::TemporaryFolder folder;
  if (!folder.writeFile("sonorities.txt", sonorities.data(), prim::count(sonorities.size())))
  {
    problem = "cannot write the sonorities into a temporary folder";
    return false;
  }
  juce::ChildProcess script;
  const juce::StringArray command{"python3", SNV_BENCH_SOURCE_DIR "/parallels.py",
                                  juce::String(folder.path() + "/sonorities.txt"), juce::String(runs)};
  if (!script.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
  {
    problem = "python3 did not start (run scripts/setup)";
    return false;
  }
  const juce::String output = script.readAllProcessOutput();
  script.waitForProcessToFinish(600000);
  const juce::StringArray lines = juce::StringArray::fromLines(output.trim());
  if (script.getExitCode() != 0 || lines.size() != 2 || !lines[0].startsWith("parallels ") ||
      !lines[1].startsWith("seconds "))
  {
    problem = "parallels.py failed: " + output.trim().getLastCharacters(400);
    return false;
  }
  parallels = lines[0].fromFirstOccurrenceOf(" ", false, false).getIntValue();
  seconds = lines[1].fromFirstOccurrenceOf(" ", false, false).getDoubleValue();
  return seconds > 0;
}

// The script's detector in C++ over the same MIDI keys: two voices that both
// move, not by whole octaves, the same signed distance before and after, that
// distance a unison, fifth or octave (compound ones included). No motion
// across a phrase end.
int countParallels(const norv::AnalysisContext& context)
{
  int found = 0;
  for (const norv::Sonority* s : context.sonorities)
  {
    const norv::Sonority* next = s->getNext();
    if (next == nullptr || s->phraseEnd)
      continue;
    const int voices = s->getVoiceCount();
    if (voices != next->getVoiceCount())
      continue;
    for (int a = 0; a < voices; ++a)
    {
      const int a1 = s->getNote(a).getMIDIKey(), a2 = next->getNote(a).getMIDIKey();
      if (a1 < 0 || a2 < 0 || (a2 - a1) % 12 == 0)
        continue;
      for (int b = a + 1; b < voices; ++b)
      {
        const int b1 = s->getNote(b).getMIDIKey(), b2 = next->getNote(b).getMIDIKey();
        if (b1 < 0 || b2 < 0 || b1 == b2)
          continue;
        const int distance = b1 - a1;
        if (distance == b2 - a2 && (std::abs(distance) % 12 == 0 || std::abs(distance) % 12 == 7))
          ++found;
      }
    }
  }
  return found;
}

void clearFindings(norv::AnalysisContext& context)
{
  for (menc::TheoryLineEntry* entry : context.entries)
    entry->clearAnnotations();
}

// All findings, and the parallel octaves, fifths and unisons among them.
int countFindings(const norv::AnalysisContext& context, int& parallels)
{
  int count = 0;
  parallels = 0;
  for (const menc::TheoryLineEntry* entry : context.entries)
  {
    count += entry->getNumAnnotations();
    for (const menc::TheoryAnnotation& annotation : entry->getAnnotations())
      if (annotation.getCode() >= norv::ParallelOctaves && annotation.getCode() <= norv::ParallelUnisons)
        ++parallels;
  }
  return count;
}

// One run of every check (the engine's own driver).
__attribute__((noinline)) void allChecks(norv::AnalysisContext& context)
{
  clearFindings(context);
  context.checkPartWriting();
}

// The engine's voice leading between every pair the check driver compares:
// melodic intervals, augmented intervals and parallel, contrary and direct
// perfect intervals.
__attribute__((noinline)) void voiceLeadingPass(norv::AnalysisContext& context)
{
  clearFindings(context);
  for (const norv::Sonority* s : context.sonorities)
  {
    const norv::Sonority* p = s->getPrevious();
    if (s->hasChord() && p != nullptr && !p->isRest() && p->hasChord() && !p->phraseEnd)
      context.checkVoiceLeading(*p, *s);
  }
}

struct Result
{
  int sonorities = 0, findings = 0, engineParallels = 0, scriptParallels = 0, detectorParallels = 0;
  double engine = 0, voiceLeading = 0, script = 0, detector = 0;
  juce::String problem;
};

Result measure(int size, int runs)
{
  Result r;
  auto music = snvtest::scoreFromText(bench::repeatPhrases("4/4 key:0", bench::choralePhrases, size));
  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(*music, 1);
  r.sonorities = context.getNumSonorities();
  if (!runScript(exportSonorities(context), runs, r.scriptParallels, r.script, r.problem))
    return r;
  r.engine = bench::best(runs, [&] {
    allChecks(context);
    bench::sink = context.getNumEntries();
  });
  r.findings = countFindings(context, r.engineParallels);
  r.voiceLeading = bench::best(runs, [&] {
    voiceLeadingPass(context);
    bench::sink = context.getNumEntries();
  });
  r.detector = bench::best(runs, [&] { bench::sink = r.detectorParallels = countParallels(context); });
  if (r.scriptParallels != r.engineParallels || r.detectorParallels != r.engineParallels)
    r.problem = juce::String("the parallels found differ: engine ") + juce::String(r.engineParallels) + ", script " +
                juce::String(r.scriptParallels) + ", C++ detector " + juce::String(r.detectorParallels);
  return r;
}

void printRate(const char* name, double seconds, const Result& r)
{
  std::printf("    %-26s %8.3f ms %10.0f sonorities/s  %7.2f x the script's rate\n", name, seconds * 1e3,
              r.sonorities / seconds, r.script / seconds);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc > 1)
  {
    // One run of each engine pass at the size given, for instruction counting.
    auto music = snvtest::scoreFromText(
        bench::repeatPhrases("4/4 key:0", bench::choralePhrases, juce::jlimit(1, 1000000, std::atoi(argv[1]))));
    norv::AnalysisContext context{norv::AnalysisSettings()};
    context.run(*music, 1);
    allChecks(context);
    voiceLeadingPass(context);
    std::printf("%d sonorities checked once by each pass\n", context.getNumSonorities());
    return 0;
  }
  std::printf("Part-writing checks over the chorale-phrase corpus, against bench/parallels.py (python3) over the\n"
              "same sonorities; the script's time is its detection loop alone (no interpreter start-up, no file\n"
              "reading):\n");
  for (const auto& [size, runs] : {std::pair{1000, 30}, std::pair{10000, 5}})
  {
    const Result r = measure(size, runs);
    if (r.problem.isNotEmpty())
    {
      std::printf("Error: %s\n", r.problem.toRawUTF8());
      return 1;
    }
    std::printf("  %5d sonorities, %d findings, %d parallel fifths, octaves and unisons (engine, script and C++\n"
                "  detector agree):\n",
                r.sonorities, r.findings, r.engineParallels);
    printRate("engine, all checks", r.engine, r);
    printRate("engine, voice leading", r.voiceLeading, r);
    printRate("script (python3)", r.script, r);
    printRate("C++ detector (MIDI keys)", r.detector, r);
  }
  return 0;
}
