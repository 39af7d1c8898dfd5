#pragma once
// What the engraving benchmarks share: the typefaces and shapes of the
// program's resources, pieces of score files, and MusicXML imported to score
// files in a temporary folder.
#include "services/TypefaceTable.h"
#include "engraving/Piece.h"
#include "import/AutoBeam.h"
#include "import/MusicXmlImport.h"
#include "import/ScoreLibrary.h"
#include "primitives/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <memory>

#ifndef SNV_BENCH_RESOURCES_DIR
#error "SNV_BENCH_RESOURCES_DIR names the built Resources folder"
#endif

namespace bench
{
struct Engraving
{
  TypefaceTable typefaces;
  modern::NotationShapeTable shapes;
  lumo::Typeface* music = nullptr;

  bool load()
  {
    bool ok = typefaces.loadTypefaces(juce::File(SNV_BENCH_RESOURCES_DIR),
                                      [](const prim::String&, const prim::String&) {});
    music = typefaces.find(512);
    modern::buildNotationShapes(shapes, modern::House(), music);
    return ok && music != nullptr;
  }

  std::unique_ptr<modern::Piece> piece(std::unique_ptr<menc::Music> score)
  {
    menc::addBeams(*score, score->beamStyle);
    return std::make_unique<modern::Piece>(std::move(score), modern::House(), &shapes, music, &typefaces);
  }
};

inline std::unique_ptr<menc::Music> readScore(const juce::MemoryBlock& bytes)
{
  juce::MemoryInputStream in(bytes, false);
  return menc::readScoreFile(in);
}

// The score file of a MusicXML file, imported as the program imports it;
// empty when the import fails.
inline juce::MemoryBlock importToScoreFile(const juce::File& xml, const prim::TemporaryFolder& temporary,
                                    const juce::File& support)
{
  menc::MusicXmlImport import(temporary);
  if (!import.loadFile(xml))
    return {};
  menc::MusicXmlImport::Header header = import.getHeader();
  header.analysisType = 1;
  if (!import.importScore(support, header))
    return {};
  juce::MemoryBlock bytes;
  support.getChildFile(menc::MusicXmlImport::importedFolderName)
      .getChildFile(xml.getFileNameWithoutExtension() + ".mgf")
      .loadFileAsData(bytes);
  return bytes;
}
} // namespace bench
