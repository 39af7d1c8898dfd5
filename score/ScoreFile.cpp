// The score file (".mgf"): a Qvm archive whose root object is the score,
// menc::Music, with its header as entry 1 and every node of its graph after.
#include "graph/NodeArchive.h"
#include "score/Music.h"
#include "score/ScoreInfo.h"

namespace menc
{
void Music::serialize(Archive& archive)
{
  archive.Field("scoreInfo", scoreInfo);
  // Files written before the beam style existed lack it and keep the
  // constructed value.
  archive.Field("beamStyle", beamStyle);
  graph::MusicGraph::serialize(archive);
}

void ScoreInfo::serialize(Archive& archive)
{
  archive.Field("title", title);
  archive.Field("number", number);
  archive.Field("composer", composer);
  archive.Field("copyright", copyright);
  archive.Field("key", key);
  archive.Field("meter", meter);
  archive.Field("tempo", tempo);
  archive.Field("parts", parts);
  archive.Field("instruments", instruments);
  archive.Field("analyses", analyses);
  archive.Field("stemDirectionByVoiceIndex", stemDirectionByVoiceIndex);
}
} // namespace menc
