#pragma once
// The score library's loading of a score file, which needs no chooser: the
// built-in tutorials and the chooser's rows both load scores through it.
#include "import/core/Music.h"
#include "primitives/String.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace menc
{
class ExampleScoreArchive;
}

class ScoreChooser
{
public:
  // Reads the score file of a library name into a new graph: a name starting
  // with "/" or "~" from disk, any other from the archive. A name ending in
  // ".xml" (in any letter case) names the MusicXML source of the score, whose
  // score file is the same name with ".mgf". Null, with an error line on the
  // console, when the file is missing, empty or not a readable score file.
  static std::unique_ptr<menc::Music> loadScore(const menc::ExampleScoreArchive& archive, const prim::String& path);

  // Reads a whole score file from the stream into a new graph; null, with
  // nothing printed beyond what the archive reports, when it is not one.
  static std::unique_ptr<menc::Music> readScore(juce::InputStream& in);

  // The name with an extension ".xml" (any letter case) replaced by ".mgf";
  // any other name unchanged.
  static prim::String scoreFileName(const prim::String& path);
};
