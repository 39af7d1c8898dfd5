// The example scores as a user opens them, analysed and laid out with the
// program's own typefaces: what a musician reading them would call wrong.
#include "analysis/AnalysisDispatch.h"
#include "engraving/Piece.h"
#include "engraving/TheoryLine.h"
#include "import/AutoBeam.h"
#include "import/ScoreLibrary.h"
#include "services/TypefaceTable.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using prim::planar::Box;

struct Engraver
{
  const juce::ScopedJuceInitialiser_GUI framework;
  TypefaceTable typefaces;
  modern::NotationShapeTable shapes;
  lumo::Typeface* music = nullptr;
  bool ready = false;

  Engraver()
  {
    const bool loaded = typefaces.loadTypefaces(juce::File(SNV_RESOURCES_DIR),
                                                [](const prim::String&, const prim::String&) {});
    music = typefaces.find(512);
    if (music != nullptr)
      modern::buildNotationShapes(shapes, modern::House(), music);
    ready = loaded && music != nullptr;
  }

  // The example analysed in Roman numerals and laid out on a 6.5-inch line,
  // with the beam style the score chooser gives its folder.
  std::unique_ptr<modern::Piece> laidOut(const juce::String& entry, prim::List<modern::System>& systems)
  {
    const auto archive = menc::openExampleScoreArchive();
    auto score = menc::loadLibraryScore(*archive, prim::String(entry));
    if (score == nullptr)
      return nullptr;
    score->beamStyle = entry.startsWith("piano/") ? 3 : 2;
    menc::addBeams(*score, score->beamStyle);
    auto piece = std::make_unique<modern::Piece>(std::move(score), modern::House(), &shapes, music, &typefaces);
    auto* m = dynamic_cast<menc::Music*>(piece->graph.get());
    piece->scoreKey = m->scoreInfo.key;
    piece->house->theoryLineDisplayStyle = modern::RomanNumerals;
    norv::analyzeMusic(*m, 1, *piece->house, norv::AnalysisSettings(), 0);
    juce::Array<juce::Array<int>> ranges;
    juce::Array<float> widths;
    piece->restamp = true;
    piece->layOutAutomatically(systems, ranges, widths, 6.4, 6.4);
    return piece;
  }
};

bool sideBySide(const Box& a, const Box& b) { return a.Left() < b.Right() && b.Left() < a.Right(); }

// Nothing the staves draw, stems, beams and fermatas included, comes within
// half a space of a theory-line symbol beneath it: a fermata under the bass
// of "Evening Song" was drawn over the "V" at its sixth sonority, and low
// stems reached into the numerals.
TEST(ExampleEngraving, TheTheoryLineStandsClearOfTheStavesAbove)
{
  Engraver e;
  ASSERT_TRUE(e.ready) << "typefaces missing";
  const auto archive = menc::openExampleScoreArchive();
  ASSERT_NE(archive, nullptr);
  int symbols = 0;
  for (const juce::String& entry : archive->getEntryNames())
  {
    if (!entry.endsWith(".mgf"))
      continue;
    SCOPED_TRACE(entry.toStdString());
    prim::List<modern::System> systems;
    // The console lines of the analysis and the engraving are not checked.
    testing::internal::CaptureStdout();
    auto piece = e.laidOut(entry, systems);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(piece, nullptr);
    for (prim::count s = 0; s < systems.size(); ++s)
    {
      const modern::System& system = systems[s];
      const prim::count line = system.staffHeights.n() - 1;
      ASSERT_GE(line, 1);
      std::vector<Box> theory, staves;
      for (prim::count i = 0; i < system.instants.size(); ++i)
      {
        const modern::Instant& instant = system.instants[i];
        for (prim::count r = 0; r < instant.stamps.n(); ++r)
          if (const modern::Stamp* stamp = instant.stamps[r].get())
          {
            if (r == line)
            {
              if (const Box b = stamp->placedBounds(); !b.IsEmpty())
                theory.push_back(b);
              continue;
            }
            for (const modern::StampGraphic* g : stamp->graphics)
              if (const Box b = g->bounds(stamp->placement); !b.IsEmpty())
                staves.push_back(b);
            for (const modern::StampGraphic* g : stamp->overlays)
              if (const Box b = g->bounds(stamp->placement); !b.IsEmpty())
                staves.push_back(b);
          }
      }
      for (const Box& symbol : theory)
        for (const Box& ink : staves)
        {
          if (sideBySide(symbol, ink))
          {
            EXPECT_GE(ink.Bottom() - symbol.Top(), 0.5 - 1e-9)
                << "system " << s << ": a symbol at x " << symbol.Left() << " to " << symbol.Right()
                << " under ink reaching down to " << ink.Bottom();
          }
        }
      symbols += int(theory.size());
      EXPECT_NEAR(system.box.Bottom(), 0, 1e-9) << "the lowest ink stands at 0";
    }
  }
  EXPECT_GT(symbols, 20) << "the examples were analysed";
}
} // namespace
