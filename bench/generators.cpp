// Exercise generators against the work that follows them, in the same run:
// - making 1,000 chord exercises of 20 items against the chord-symbol
//   analysis of the same 1,000 scores (target: at most 0.25);
// - inserting one generated 20-item score into a document against the
//   document's own insertion of the same music (target: at most 1.5).
// Exits 1 when a target is missed.
#include "analysis/AnalysisDispatch.h"
#include "assessment/NotationServices.h"
#include "bench/Timing.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "engraving/House.h"
#include "generators/Generators.h"
#include "generators/InsertScore.h"
#include "generators/Random.h"
#include "import/MusicBuilder.h"
#include "score/Music.h"
#include "services/Globals.h"
#include "tests/support/document/HeadlessWindow.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const juce::Array<menc::ChordType> chords{menc::ChordType(0x603, 1, 0), menc::ChordType(0x602, 2, 0),
                                          menc::ChordType(0xA23, 1, 0), menc::ChordType(0xA21, 3, 0),
                                          menc::ChordType(0x915, 2, 0), menc::ChordType(0x601, 3, 0)};

// The chord generator writes a trace line per item; the benchmark measures
// the generation, not the terminal.
struct QuietStdout
{
  QuietStdout() : saved(dup(fileno(stdout))) { std::freopen("/dev/null", "w", stdout); }
  ~QuietStdout()
  {
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
  }
  int saved;
};

void addBoxFaces(TypefaceTable& table)
{
  lumo::Typeface* music = table.add(512);
  lumo::Typeface* text = table.add(0);
  text->height = text->ascender = 1;
  for (int code : {0xE050, 0xE062, 0xE05C, 0xE260, 0xE261, 0xE262, 0xE4E5, 0xE083, 0xE084, int('A'), int('3')})
  {
    auto* glyph = new lumo::Typeface::Glyph;
    glyph->codePoint = code;
    glyph->advance = 0.5;
    glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
    (code < 128 ? text : music)->glyphs.Add() = glyph;
  }
}
} // namespace

int main()
{
  setGeneratorTestSeed(1);
  const juce::Array<short> clefs{1, 2, 9, 11, 12, 8, 7};
  std::vector<std::unique_ptr<menc::Score>> scores;
  scores.reserve(1000);
  const double generate = bench::medianOf(
      7,
      [&] {
        QuietStdout quiet;
        for (int i = 0; i < 1000; ++i)
          scores.push_back(generateChordScore(1, 20, 2, clefs, true, chords));
      },
      [&] {
        if (scores.size() > 1000)
          scores.erase(scores.begin() + 1000, scores.end());
        scores.erase(scores.begin(), scores.end() - 1000);
      });
  // Each analysis run gets freshly built graphs, as a newly inserted
  // exercise is analysed once.
  std::vector<std::unique_ptr<menc::Music>> musics;
  const auto build = [&] {
    musics.clear();
    for (const auto& score : scores)
    {
      musics.push_back(std::make_unique<menc::Music>());
      menc::buildFromScore(*musics.back(), *score);
    }
  };
  build();
  const modern::House house;
  const double analyse = bench::medianOf(
      7,
      [&] {
        for (auto& music : musics)
          bench::sink = norv::analyzeMusic(*music, 2, house, norv::AnalysisSettings(), 0);
      },
      build);
  const double chordRatio = generate / analyse;
  std::printf("generators: 1000 chord exercises of 20 items %.3f ms, their chord-symbol analysis (peer) %.3f ms, "
              "generation / peer %.3f (target <= 0.25)\n",
              generate * 1000, analyse * 1000, chordRatio);

  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  addBoxFaces(globals.typefaces);
  HeadlessShell shell;
  NotationServices services(globals);
  globals.shell = &shell;
  globals.assessments = &services;
  Document* document = new Document(globals);
  const auto exercise = generatePitchScore(1, 20, 1, clefs, true);
  std::vector<double> inserts, adds;
  for (int run = 0; run < 15; ++run)
  {
    inserts.push_back(bench::medianOf(1, [&] { insertGeneratedScore(globals, *document, *exercise); }));
    adds.push_back(bench::medianOf(1, [&] {
      auto music = std::make_unique<menc::Music>();
      menc::buildFromScore(*music, *exercise);
      document->addScoreAtCursor(std::move(music), true);
    }));
  }
  const double insertRatio = bench::median(inserts) / bench::median(adds);
  std::printf("generators: insertGeneratedScore of a 20-item score %.3f ms, Document::addScoreAtCursor of the same "
              "music (peer) %.3f ms, insert / peer %.2f (target <= 1.5)\n",
              bench::median(inserts) * 1000, bench::median(adds) * 1000, insertRatio);
  while (Document* open = globals.getCurrentDocument())
    open->clear(true);
  clearGeneratorTestSeed();
  return chordRatio <= 0.25 && insertRatio <= 1.5 ? 0 : 1;
}
