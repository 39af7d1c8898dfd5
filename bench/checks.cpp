// The part-writing checks of the harmonic engine (voicing, voice leading,
// chord members, sevenths, leading tones, Neapolitan and augmented sixths,
// with the explanation of every finding) over the four-part chorale-phrase
// corpus, in sonorities checked per second, at 1,000 and 10,000 sonorities.
// The peer is a plain detector of parallel fifths and octaves of my own over
// the same sonorities: for every neighbouring pair and every pair of voices
// it compares the MIDI keys of the four notes. The engine runs every check
// and spells intervals; it should not be slower than the bare detector.
// For instruction counts of the checks at one size:
//   valgrind --tool=callgrind --toggle-collect="norv::AnalysisContext::checkPartWriting*"
//       build/bench/bench_checks 10000
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "import/core/Music.h"
#include "tests/support/ScoreText.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Parallel fifths and octaves between any two voices of neighbouring
// sonorities, by pitch alone: the same perfect interval (modulo the octave)
// in both, and both voices moving in the same direction.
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
      if (a1 < 0 || a2 < 0 || a1 == a2)
        continue;
      for (int b = a + 1; b < voices; ++b)
      {
        const int b1 = s->getNote(b).getMIDIKey(), b2 = next->getNote(b).getMIDIKey();
        if (b1 < 0 || b2 < 0 || b1 == b2 || (a2 - a1 > 0) != (b2 - b1 > 0))
          continue;
        const int before = (b1 - a1) % 12, after = (b2 - a2) % 12;
        if (before == after && (after == 0 || after == 7))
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

int countFindings(const norv::AnalysisContext& context)
{
  int count = 0;
  for (const menc::TheoryLineEntry* entry : context.entries)
    count += entry->getNumAnnotations();
  return count;
}

// The engine's voice leading between every pair the check driver compares:
// melodic intervals, augmented intervals and parallel, contrary and direct
// perfect intervals.
void checkVoiceLeading(norv::AnalysisContext& context)
{
  for (const norv::Sonority* s : context.sonorities)
  {
    const norv::Sonority* p = s->getPrevious();
    if (s->hasChord() && p != nullptr && !p->isRest() && p->hasChord() && !p->phraseEnd)
      context.checkVoiceLeading(*p, *s);
  }
}

struct Result
{
  int sonorities = 0, findings = 0, parallels = 0;
  double engine = 0, voiceLeading = 0, peer = 0;
};

Result measure(int size, int runs)
{
  Result r;
  auto music = snvtest::scoreFromText(bench::repeatPhrases("4/4 key:0", bench::choralePhrases, size));
  norv::AnalysisContext context{norv::AnalysisSettings()};
  context.run(*music, 1);
  r.sonorities = context.getNumSonorities();
  r.engine = bench::best(runs, [&] {
    clearFindings(context);
    context.checkPartWriting();
    bench::sink = context.getNumEntries();
  });
  r.findings = countFindings(context);
  r.voiceLeading = bench::best(runs, [&] {
    clearFindings(context);
    checkVoiceLeading(context);
    bench::sink = context.getNumEntries();
  });
  r.peer = bench::best(runs, [&] { bench::sink = r.parallels = countParallels(context); });
  return r;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc > 1)
  {
    // One run of the checks at the size given, for instruction counting.
    const Result r = measure(juce::jlimit(1, 1000000, std::atoi(argv[1])), 1);
    std::printf("%d sonorities: checks %.2f ms\n", r.sonorities, r.engine * 1e3);
    return 0;
  }
  std::printf("Part-writing checks over the chorale-phrase corpus:\n");
  for (const Result& r : {measure(1000, 30), measure(10000, 5)})
    std::printf("  %5d sonorities, %d findings, %d parallels by pitch:\n"
                "    all checks    %7.3f ms (%9.0f sonorities/s), all checks / detector %.2f\n"
                "    voice leading %7.3f ms (%9.0f sonorities/s), voice leading / detector %.2f\n"
                "    detector      %7.3f ms (%9.0f sonorities/s)\n",
                r.sonorities, r.findings, r.parallels, r.engine * 1e3, r.sonorities / r.engine, r.engine / r.peer,
                r.voiceLeading * 1e3, r.sonorities / r.voiceLeading, r.voiceLeading / r.peer, r.peer * 1e3,
                r.sonorities / r.peer);
  return 0;
}
