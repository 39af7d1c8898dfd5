// Fuzz target over the layout of score files: fuzz/run layout [SECONDS].
// Each input that loads as a score file (as the archive target makes its
// files: the first byte chooses a whole file or a body to be wrapped) is
// typeset, laid out at two widths and painted to a recording painter.
#include "services/TypefaceTable.h"
#include "engraving/Piece.h"
#include "score/Music.h"
#include "tests/support/RecordingPainter.h"

#include "fuzz/ArchiveInput.h"

#include <cstdio>
#include <string>

namespace
{
void layOut(const std::string& file)
{
  auto music = std::make_unique<menc::Music>();
  {
    juce::MemoryInputStream in(file.data(), file.size(), false);
    Archive archive(in);
    if (!archive.Load(*music))
      return;
  }
  TypefaceTable typefaces;
  lumo::Typeface* musicTypeface = typefaces.add(512);
  typefaces.add(0);
  const modern::House house;
  modern::NotationShapeTable shapes;
  modern::buildNotationShapes(shapes, house, musicTypeface);
  modern::Piece piece(std::move(music), house, &shapes, musicTypeface, &typefaces);
  for (double width : {6.5, 1.0})
  {
    prim::List<modern::System> systems;
    juce::Array<juce::Array<int>> ranges;
    juce::Array<float> widths;
    piece.layOutAutomatically(systems, ranges, widths, width, width);
    snvtest::RecordingPainter painter;
    modern::ClickThroughManager manager;
    // Painted, then laid out again over the same systems (a reflow takes
    // over what the layout it replaces made) and painted once more.
    for (int pass = 0; pass < 2; ++pass)
    {
      if (pass == 1)
        piece.layOutAutomatically(systems, ranges, widths, width, width);
      for (prim::count i = 0; i < systems.size(); ++i)
        modern::paintSystem(systems[i], painter, prim::planar::Vector(0.1, 0), &manager, true, false,
                            house.SpaceHeight);
    }
    prim::List<modern::System> again;
    piece.layOutSystems(again, ranges, widths);
    piece.layOutWithWidths(again, ranges, widths);
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  [[maybe_unused]] std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  layOut(archiveFileFor(data, size, true));
  return 0;
}
