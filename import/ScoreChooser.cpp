#include "import/ScoreChooser.h"

#include "graph/Archive.h"
#include "import/ScoreLibrary.h"

prim::String ScoreChooser::scoreFileName(const prim::String& path)
{
  const juce::String text = path.juceString();
  if (text.endsWithIgnoreCase(".xml"))
    return text.dropLastCharacters(4) + ".mgf";
  return path;
}

std::unique_ptr<menc::Music> ScoreChooser::loadScore(const menc::ExampleScoreArchive& archive, const prim::String& path)
{
  const prim::String name = scoreFileName(path);
  juce::MemoryBlock bytes;
  if (!menc::readLibraryBytes(archive, name, bytes))
  {
    prim::console.Line("Error: MGF loading of '") << name << "' failed.";
    return nullptr;
  }
  juce::MemoryInputStream in(bytes, false);
  std::unique_ptr<menc::Music> music = readScore(in);
  if (music == nullptr)
    prim::console.Line("Error: couldn't read MGF data from storage");
  return music;
}

std::unique_ptr<menc::Music> ScoreChooser::readScore(juce::InputStream& in)
{
  Archive reader(in);
  // After a failed load the graph may still point at objects the archive
  // made and frees when it goes, so the graph goes first.
  auto music = std::make_unique<menc::Music>();
  if (!reader.Load(*music))
    music.reset();
  return music;
}
