// Fuzz target over the layout of score files: fuzz/run layout [SECONDS].
// Each input that loads as a score file (as the archive target makes its
// files: the first byte chooses a whole file or a body to be wrapped) is
// typeset, laid out at two widths and painted to a recording painter.
#include "app/core/TypefaceTable.h"
#include "engraving/Piece.h"
#include "import/core/Music.h"
#include "tests/support/RecordingPainter.h"

#include <juce_cryptography/juce_cryptography.h>
#include <zlib.h>

#include <cstdio>
#include <string>

namespace
{
std::string fileFor(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return {};
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 1) == 0)
    return rest;
  uLongf n = compressBound(uLong(rest.size()));
  std::string compressed(n, '\0');
  compress2(reinterpret_cast<Bytef*>(&compressed[0]), &n, reinterpret_cast<const Bytef*>(rest.data()),
            uLong(rest.size()), 1);
  compressed.resize(n);
  const juce::MemoryBlock digest = juce::MD5(compressed.data(), compressed.size()).getRawChecksumData();
  return std::string((data[0] & 2) != 0 ? "Qvm1" : "Qvm2") +
         std::string(static_cast<const char*>(digest.getData()), 16) + compressed;
}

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
    for (prim::count i = 0; i < systems.size(); ++i)
      modern::paintSystem(systems[i], painter, prim::planar::Vector(0.1, 0), &manager, true, false,
                          house.SpaceHeight);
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
  layOut(fileFor(data, size));
  return 0;
}
