#include "generators/FourPartScore.h"

#include "generators/ScoreAssembly.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"

std::unique_ptr<menc::Score> generateScore(FourPartGen& model, int entryIndex)
{
  if (entryIndex < 0)
    entryIndex = pickFromShuffleBag(model.keyBag, true);
  const int key = model.keys[entryIndex];
  const menc::Interval interval = model.intervals[entryIndex];

  juce::Array<menc::ScoreData*> records;
  records.add(new menc::ClefData(1, 1, 1));
  records.add(new menc::ClefData(2, 1, 2));
  records.add(new menc::KeyData(key, 1, 1));
  records.add(new menc::KeyData(key, 1, 2));
  records.add(new menc::MeterData(model.meter, 1, 1));
  records.add(new menc::MeterData(model.meter, 1, 2));

  const prim::Rational<long> measure = menc::getMeterDuration(model.meter);
  prim::Rational<long> position = model.startOffset;
  const int chords = model.voices[0].size();
  for (int i = 0; i < chords; ++i)
  {
    const prim::Rational<long> duration = model.rhythm[i];
    for (int v = 0; v < 4; ++v)
    {
      const menc::Note written = model.voices[v][i];
      const menc::Note note = written.isRest() ? written : written.transpose(interval);
      records.add(new menc::NoteData(position, duration, note, {}, {}, {}, false, 1, v < 2 ? 1 : 2, v + 1));
    }
    position += duration;
    const bool last = i == chords - 1;
    if (position == measure || last)
    {
      records.add(new menc::BarlineData(last ? 8 : 1, 1, 1));
      position = prim::Rational<long>(0, 1);
    }
    else if (position > measure)
      prim::console << "generateScore: shouldn't happen: beat " << menc::RationalToString(position)
                    << " > measure dur " << menc::RationalToString(measure) << "\n";
  }
  auto score = makePianoScore(records, {1, 2}, {1, 2, 3, 4});
  setGeneratedScoreInfo(*score, "Exercise", 2, key, model.meter, 120, 1);
  return score;
}

void ScoreGenGroup::resetBag()
{
  bag = ShuffleBag(templates.size());
}

std::unique_ptr<menc::Score> ScoreGenGroup::generateScore(int* templateIndex, int* entryIndex)
{
  if (templates.isEmpty())
    return nullptr;
  const int index = pickFromShuffleBag(bag, true);
  FourPartGen* model = templates[index];
  if (model == nullptr || !model->hasTranspositions())
    return nullptr;
  const int entry = pickFromShuffleBag(model->keyBag, true);
  if (templateIndex != nullptr)
    *templateIndex = index;
  if (entryIndex != nullptr)
    *entryIndex = entry;
  return ::generateScore(*model, entry);
}

std::unique_ptr<menc::Score> generateTemplateScore(ScoreGenGroup& group, int templateIndex)
{
  FourPartGen* model = group.templates[templateIndex];
  if (model != nullptr)
    for (int i = 0; i < model->intervals.size(); ++i)
    {
      const menc::Interval interval = model->intervals[i];
      if (interval.isAscending() && interval.getQuality() == menc::Perfect && interval.getNumber() == 1 &&
          interval.getOctaves() == 0)
        return generateScore(*model, i);
    }
  prim::console << "Failed to generate template score " << templateIndex << "\n";
  return nullptr;
}

namespace
{
std::unique_ptr<ScoreGenGroup> groupOf(const juce::var& gens, int modeFilter, const juce::Array<short>& allowed)
{
  auto group = std::make_unique<ScoreGenGroup>();
  if (const juce::Array<juce::var>* entries = gens.getArray())
    for (const juce::var& entry : *entries)
    {
      const juce::String keyText = entry["key"].toString();
      if ((modeFilter == 1 && keyText.equalsIgnoreCase("CMinor")) ||
          (modeFilter == 2 && keyText.equalsIgnoreCase("CMajor")))
        continue;
      auto model = std::make_unique<FourPartGen>(entry);
      if (model->getTranspositionLimits(allowed))
        group->templates.add(model.release());
    }
  if (group->templates.isEmpty())
    return nullptr;
  group->resetBag();
  return group;
}
} // namespace

std::unique_ptr<ScoreGenGroup> makeScoreGenGroup(const juce::var& group, int selectionCount, bool major, bool minor,
                                                 const juce::Array<short>& allowed)
{
  if (selectionCount == 0)
    return nullptr;
  const int filter = major && !minor ? 1 : minor && !major ? 2 : 0;
  return groupOf(group["gens"], filter, allowed);
}

std::unique_ptr<ScoreGenGroup> makeModelGroup(const juce::var& gens)
{
  // The signatures of C major and C minor: every template offers its own key.
  return groupOf(gens, 0, {8, 5});
}

std::vector<GeneratedProgression> generateFromGroups(const std::vector<TemplateGroupRow>& rows,
                                                     const juce::Array<short>& allowed, int count,
                                                     std::vector<std::unique_ptr<ScoreGenGroup>>& groups)
{
  groups.clear();
  std::vector<int> rowOfGroup;
  juce::Array<int> draws;
  for (size_t r = 0; r < rows.size(); ++r)
  {
    auto group = makeScoreGenGroup(rows[r].group, rows[r].selectionCount, rows[r].major, rows[r].minor, allowed);
    if (group == nullptr)
      continue;
    groups.push_back(std::move(group));
    rowOfGroup.push_back(int(r));
    // A negative count draws the group no more often than a zero one.
    for (int k = 0; k < rows[r].selectionCount && k < 1000; ++k)
      draws.add(int(groups.size()) - 1);
  }
  std::vector<GeneratedProgression> made;
  if (groups.empty())
    return made;
  ShuffleBag bag(draws);
  for (int i = 0; i < count; ++i)
  {
    const int g = pickFromShuffleBag(bag, true);
    if (g < 0 || g >= int(groups.size()))
      continue;
    GeneratedProgression progression;
    progression.score = groups[size_t(g)]->generateScore(&progression.templateIndex, &progression.entryIndex);
    if (progression.score == nullptr)
      continue;
    progression.row = rowOfGroup[size_t(g)];
    progression.model = groups[size_t(g)]->templates[progression.templateIndex];
    made.push_back(std::move(progression));
  }
  return made;
}

juce::Array<int> getAllowedKeySignatures(const bool (&toggles)[15])
{
  juce::Array<int> counts;
  for (int flats = 7; flats >= 1; --flats)
    if (toggles[7 + flats])
      counts.add(-flats);
  for (int sharps = 0; sharps <= 7; ++sharps)
    if (toggles[sharps])
      counts.add(sharps);
  return counts;
}

juce::Array<short> getAllowedKeySignatureIndexes(const bool (&toggles)[15])
{
  juce::Array<short> indexes;
  for (int count : getAllowedKeySignatures(toggles))
    indexes.add(short(count + 8));
  return indexes;
}
