// The analysis passes of the harmonic engine (root motions, key
// confirmations, readings and pruning of the keys, key assignment, entries,
// harmonic functions) over two four-part scores of 100, 1,000 and 5,000
// sonorities: a modulating sequence of cadences through seven keys, one
// through all thirty major and minor keys (as many tonal centres as a score
// gets) and a score that stays in C major (one). The peer is the rest of
// the engine's run on the same score (the walk into sonorities, chord
// identification and the part-writing checks), measured in the same run.
// Growth is linear when the time per sonority stays the same from size to
// size (ratios about 1). Last, the whole run's rate over the chorale-phrase
// corpus and over the four-part scores of the example archive. For instruction counts of the passes at one size:
//   valgrind --tool=callgrind --toggle-collect="norv::AnalysisContext::analyze*"
//       build/bench/bench_analysis modulating|every-key|c-major 5000
#include "bench/ChoralePhrases.h"
#include "bench/Timing.h"
#include "checker/AnalysisContext.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"
#include "score/Music.h"
#include "tests/support/Pitches.h"
#include "tests/support/ScoreText.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// I - IV - V7 - I in C, G, D, A, F, B flat and E flat: every cadence confirms
// its key.
const char* const modulating[] = {
    "C3 G3 E4 C5 | F2 F3 A4 C5 | G2 F3 B3 D5 | C3^ G3^ C4^ E5^",
    "G2 D4 B4 G5 | C3 E4 C5 G5 | D3 C4 F#4 A5 | G2^ B3^ D5^ G5^",
    "D3 A3 F#4 D5 | G2 G3 B4 D5 | A2 G3 C#4 E5 | D3^ A3^ D4^ F#5^",
    "A2 E3 C#4 A4 | D3 F#3 D4 A4 | E3 D4 G#4 B4 | A2^ E3^ C#5^ A5^",
    "F2 C4 A4 F5 | Bb2 D4 Bb4 F5 | C3 Bb3 E4 G5 | F2^ C4^ A4^ F5^",
    "Bb2 F3 D4 Bb4 | Eb3 G3 Eb4 Bb4 | F2 Eb4 A4 C5 | Bb2^ F3^ D4^ Bb4^",
    "Eb3 G3 Eb4 Bb4 | Ab2 C4 Eb4 Ab4 | Bb2 Ab3 D4 F4 | Eb3^ G3^ Eb4^ Bb4^",
};

// Cadences in C major only.
const char* const inC[] = {
    "C3 G3 E4 C5 | F2 F3 A4 C5 | G2 F3 B3 D5 | C3^ G3^ C4^ E5^",
    "C3 E4 G4 C5 | A2 E4 A4 C5 | D3 F4 A4 D5 | G2 D4 G4 B4 | C3^ E4^ G4^ C5^",
    "E3 G3 C4 C5 | F3 A3 C4 A4 | G3 B3 D4 G4:1/8 | - - - F4:1/8 | C3^ C4^ E4^ E4^",
};

// I - IV - V7 - i (or I) in every major and minor key the signatures hold,
// the C cadences transposed: up to thirty keys confirmed, about as many
// tonal centres as a score can have, for the pruning that compares every
// pair of them.
juce::StringArray everyKeyPhrases()
{
  const char* const templates[] = {"C3 G3 E4 C5 | F2 F3 A4 C5 | G2 F3 B3 D5 | C3^ G3^ C4^ E5^",
                                   "C3 G3 Eb4 C5 | F2 F3 Ab4 C5 | G2 F3 B3 D5 | C3^ G3^ C4^ Eb5^"};
  juce::StringArray phrases;
  for (int mode : {menc::KeyCode::Ionian, menc::KeyCode::Aeolian})
    for (int index = 1; index <= 15; ++index)
    {
      const int tonic = menc::KeyCode::getTonic(menc::KeyCode::make(index, mode));
      const menc::Interval up = menc::Interval::betweenSpellings(2, tonic);
      juce::StringArray tokens = juce::StringArray::fromTokens(templates[mode == menc::KeyCode::Ionian ? 0 : 1], " ", "");
      for (juce::String& token : tokens)
      {
        const bool fermata = token.endsWithChar('^');
        menc::Note note;
        if (token == "|" || !snvtest::parsePitch(token.trimCharactersAtEnd("^"), note))
          continue;
        note = note.transpose(up);
        if (up.getNumber() > 4)
          note.setOctave(note.getOctave() - 1);
        token = juce::String(menc::Note::toString(note, menc::SymbolsStyle).utf8()) + (fermata ? "^" : "");
      }
      phrases.add(tokens.joinIntoString(" "));
    }
  return phrases;
}

struct Result
{
  int sonorities = 0;
  int centers = 0;
  int confirmations = 0;
  double passes = 0, run = 0;
};

// The passes again on the walked and identified sonorities: everything they
// build is dropped first, so each repetition computes the same result.
void analyzeAgain(norv::AnalysisContext& context)
{
  context.entries.clear();
  context.tonalCenters.clear();
  context.confirmations.clear();
  context.gaps.clear();
  for (norv::Sonority* s : context.sonorities)
    s->setRedundancy(0);
  context.analyze();
}

template <class Phrases>
Result measure(const Phrases& phrases, int size, int runs)
{
  Result r;
  auto music = snvtest::scoreFromText(bench::repeatPhrases("4/4 key:0", phrases, size));
  norv::AnalysisContext context{norv::AnalysisSettings()};
  r.run = bench::best(runs, [&] {
    context.run(*music, 0);
    bench::sink = context.getNumEntries();
  });
  r.passes = bench::best(runs, [&] {
    analyzeAgain(context);
    bench::sink = context.getNumEntries();
  });
  r.sonorities = context.getNumSonorities();
  r.centers = context.getNumTonalCenters();
  r.confirmations = context.confirmations.size();
  return r;
}

template <class Phrases>
void report(const char* name, const Phrases& phrases)
{
  const Result results[] = {measure(phrases, 100, 50), measure(phrases, 1000, 10), measure(phrases, 5000, 3)};
  std::printf("%s:\n", name);
  for (int i = 0; i < 3; ++i)
  {
    const Result& r = results[i];
    const double rest = r.run - r.passes;
    std::printf("  %5d sonorities, %2d centres, %4d confirmations: passes %8.3f ms (%9.0f sonorities/s), "
                "rest of the run %8.3f ms, passes / rest %.2f",
                r.sonorities, r.centers, r.confirmations, r.passes * 1e3, r.sonorities / r.passes, rest * 1e3,
                r.passes / rest);
    if (i > 0)
    {
      const Result& p = results[i - 1];
      std::printf(", time per sonority / previous size %.2f", (r.passes / r.sonorities) / (p.passes / p.sonorities));
    }
    std::printf("\n");
  }
}
} // namespace

int main(int argc, char** argv)
{
  if (argc > 2)
  {
    // One run of the passes at the size given, for instruction counting.
    const int size = juce::jlimit(1, 1000000, std::atoi(argv[2]));
    const Result r = std::strcmp(argv[1], "modulating") == 0 ? measure(modulating, size, 1)
                     : std::strcmp(argv[1], "every-key") == 0 ? measure(everyKeyPhrases(), size, 1)
                                                               : measure(inC, size, 1);
    std::printf("%d sonorities: passes %.2f ms\n", r.sonorities, r.passes * 1e3);
    return 0;
  }
  report("Modulating sequence", modulating);
  report("Cadences in all thirty keys", everyKeyPhrases());
  report("C major throughout", inC);

  const Result phrases = measure(bench::choralePhrases, 10000, 3);
  std::printf("Chorale-phrase corpus, %d sonorities: whole run %.0f sonorities/s, passes alone %.0f sonorities/s\n",
              phrases.sonorities, phrases.sonorities / phrases.run, phrases.sonorities / phrases.passes);

  // The four-part scores of the example archive (chorales and exercises).
  const auto archive = menc::openExampleScoreArchive();
  int scores = 0, sonorities = 0;
  double run = 0, passes = 0;
  for (const juce::String& name : archive->getEntryNames())
  {
    if (!name.endsWith(".mgf") || !(name.startsWith("tulm/") || name.startsWith("exercises/")))
      continue;
    const std::unique_ptr<menc::Music> music = menc::loadLibraryScore(*archive, prim::String(name));
    if (music == nullptr)
      continue;
    norv::AnalysisContext context{norv::AnalysisSettings()};
    run += bench::best(50, [&] {
      context.run(*music, 0);
      bench::sink = context.getNumEntries();
    });
    passes += bench::best(50, [&] {
      analyzeAgain(context);
      bench::sink = context.getNumEntries();
    });
    ++scores;
    sonorities += context.getNumSonorities();
  }
  if (scores > 0)
    std::printf("Example four-part scores (%d scores, %d sonorities): whole run %.0f sonorities/s, passes alone %.0f "
                "sonorities/s\n",
                scores, sonorities, sonorities / run, sonorities / passes);
  return 0;
}
