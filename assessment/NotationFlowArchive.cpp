// The notation flow's keys in a document file, read and written by one
// routine.
#include "assessment/NotationFlow.h"
#include "graph/NodeArchive.h"

void NotationFlow::serialize(Archive& archive)
{
  archive.Field("Type", assessmentType);
  archive.Field("RandomWidth", RandomWidth);
  archive.Field("RandomAccidentals", RandomAccidentals);
  archive.Field("HideKeysig", HideKeysig);
  archive.Field("GradingWeight", GradingWeight);
  archive.Field("GradingPoints", GradingPoints);
  archive.Field("PlaybackEnabled", PlaybackEnabled);
  archive.Field("AnalysisType", AnalysisType);
  archive.Field("TheoryLineDisplayStyle", TheoryLineDisplayStyle);
  archive.Field("PointDistribution", pointDistribution);
  // The music is read into an existing object, so a flow without a graph gets an empty score
  // first.
  if (graph == nullptr)
    graph = std::make_unique<menc::Music>();
  // If the graph is not a menc::Music, getMusic logs an error and returns null, and the "Music"
  // key is skipped while the other keys still go through.
  if (menc::Music* music = getMusic())
    archive.Field("Music", *music);
  if (house == nullptr)
    house = std::make_unique<modern::House>(applicationHouse(getGlobals()));
  archive.Field("HouseStyle", *house);
  // The systems themselves have no key: layOutSystems can rebuild them from these ranges and the
  // widths below, and breaks the score anew when they give no system.
  archive.Field("instantsPerSystem", instantsPerSystem);
  modern::serializeFloatList(archive, "systemWidths", systemWidths);
  // An absent spare style is written as an empty reference, which reading
  // takes as none.
  if (archive.IsWriting() && houseStyleBackup == nullptr)
    archive.WriteReference("houseStyleBackup", static_cast<modern::House*>(nullptr));
  else
    modern::serializeOptionalHouse(archive, "houseStyleBackup", houseStyleBackup);
  // This must come after houseStyleBackup, because the call below is handed that style, or null
  // when there is none.
  if (archive.IsWriting() && newHouseStyle == nullptr)
    archive.WriteReference("newHouseStyle", static_cast<modern::House*>(nullptr));
  else
    modern::serializeOptionalHouse(archive, "newHouseStyle", newHouseStyle, houseStyleBackup.get());
  archive.Field("analysisSettings", analysisSettings);
}
