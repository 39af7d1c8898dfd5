/*
 * Converts the score into a temporary music graph, strips its analysis tokens and archives the
 * rest, writing nothing when conversion fails.
 */
#include "import/MusicXmlImport.h"

#include "graph/Archive.h"
#include "import/MusicBuilder.h"

namespace menc
{
bool saveScoreFile(const Score& score, const juce::File& file)
{
  Music music;
  if (!buildFromScore(music, score))
    return false;
  music.removeAnalysisTokens();
  return Archive::SaveFile(file, music);
}
} // namespace menc
