/*
 * Turns command-line arguments into a score that is ready to engrave. The loader takes the score's
 * options out of the list and returns beamed music; the setup then takes the typeface folder out
 * of the same list and builds a piece over that music. Both shrink the caller's list, so what is
 * left can be treated as unknown.
 */
#include "devtools/snvtool/EngraveScore.h"

#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/ScoreFile.h"
#include "devtools/snvtool/Typefaces.h"
#include "import/AutoBeam.h"
#include "import/ScoreLibrary.h"
#include "import/ScoreLibrary.h"

#include <charconv>
#include <iostream>

namespace snvtool
{
std::unique_ptr<menc::Music> loadEngravingScore(Args& args)
{
  std::string example, file;
  int beamStyle = -1;
  for (std::size_t i = 0; i < args.size();)
  {
    if (args[i] == "--example" && i + 1 < args.size())
    {
      example = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    }
    else if (args[i] == "--beam-style" && i + 1 < args.size() && numberArgument(args[i + 1], beamStyle))
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    else if (file.empty() && example.empty() && args[i].rfind("--", 0) != 0)
    {
      // Only the first bare argument becomes the file, and only while no example is named; others
      // stay in the list.
      file = args[i];
      args.erase(args.begin() + long(i));
    }
    else
      ++i;
  }
  std::unique_ptr<menc::Music> music;
  if (!example.empty())
  {
    std::unique_ptr<menc::ExampleScoreArchive> archive = menc::openExampleScoreArchive();
    if (archive != nullptr)
      music = menc::loadLibraryScore(*archive, prim::String(example.c_str()));
    if (music != nullptr)
    {
      // The folders' beam styles, as the score chooser gives them.
      if (example.rfind("tulm/", 0) == 0 || example.rfind("exercises/", 0) == 0)
        music->beamStyle = 2;
      else if (example.rfind("piano/", 0) == 0)
        music->beamStyle = 3;
    }
  }
  else if (!file.empty())
    music = loadScoreFile(file);
  else
  {
    std::cerr << "Error: no score named\n";
    return nullptr;
  }
  if (music == nullptr)
    return nullptr;
  // The initial -1 and numbers outside 1 to 3 leave the style as it was.
  if (beamStyle >= 1 && beamStyle <= 3)
    music->beamStyle = beamStyle;
  // Comes last because it reads the final beam style.
  menc::addBeams(*music, music->beamStyle);
  return music;
}

bool setUpEngraving(Args& args, std::unique_ptr<menc::Music> music, EngravingSetup& setup)
{
  juce::File folder;
  if (!resourcesOption(args, folder))
    return false;
  loadTable(setup.typefaces, folder);
  const modern::House house;
  lumo::Typeface* musicTypeface = setup.typefaces.find(512);
  modern::buildNotationShapes(setup.shapes, house, musicTypeface);
  // The piece is handed addresses inside setup, so setup must stay in place while the piece is
  // used.
  setup.piece = std::make_unique<modern::Piece>(std::move(music), house, &setup.shapes, musicTypeface,
                                                &setup.typefaces);
  return true;
}

std::string shortestNumber(double value)
{
  // Also catches negative zero, which would print as "-0".
  if (value == 0)
    return "0";
  // The longest shortest form of a double has 24 characters, so the conversion cannot run out of
  // room.
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
} // namespace snvtool
