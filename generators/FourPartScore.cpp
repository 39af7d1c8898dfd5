#include "generators/FourPartScore.h"

#include "generators/ScoreAssembly.h"
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"

namespace
{
// A record shared by the whole part: the first voice holds it, the others a
// copy without a staff.
void addToEveryVoice(menc::Voice* const (&voices)[4], menc::ScoreData* record)
{
  voices[0]->add(record);
  for (int v = 1; v < 4; ++v)
  {
    menc::ScoreData* copy = record->clone();
    copy->staff = 0;
    voices[v]->add(copy);
  }
}
} // namespace

std::unique_ptr<menc::Score> generateScore(FourPartGen& model, int entryIndex)
{
  if (entryIndex < 0)
    entryIndex = pickFromShuffleBag(model.keyBag, true);
  const int key = model.keys[entryIndex];
  const menc::Interval interval = model.intervals[entryIndex];

  // The four voices move chord by chord in one rhythm, so no voice is ever
  // silent while another sounds: each note goes straight into its voice, and
  // the records of the whole part into every voice, where separating the
  // voices of a flat record list would put them.
  static const prim::String partName("Piano");
  auto score = std::make_unique<menc::Score>();
  auto* part = new menc::Part(1, partName, 64, {1, 2}, {1, 2, 3, 4});
  score->addPart(part);
  menc::Voice* voices[4];
  for (int v = 0; v < 4; ++v)
    voices[v] = part->addVoice(v + 1);
  for (int staff = 1; staff <= 2; ++staff)
    addToEveryVoice(voices, new menc::ClefData(staff, 1, staff));
  for (int staff = 1; staff <= 2; ++staff)
    addToEveryVoice(voices, new menc::KeyData(key, 1, staff));
  for (int staff = 1; staff <= 2; ++staff)
    addToEveryVoice(voices, new menc::MeterData(model.meter, 1, staff));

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
      voices[v]->add(new menc::NoteData(position, duration, note, {}, {}, {}, false, 1, v < 2 ? 1 : 2, v + 1));
    }
    position += duration;
    const bool last = i == chords - 1;
    if (position == measure || last)
    {
      addToEveryVoice(voices, new menc::BarlineData(last ? 8 : 1, 1, 1));
      position = prim::Rational<long>(0, 1);
    }
    else if (position > measure)
      prim::console << "generateScore: shouldn't happen: beat " << menc::RationalToString(position)
                    << " > measure dur " << menc::RationalToString(measure) << "\n";
  }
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
// The group of the entries that pass the mode filter (1 major only, 2 minor
// only) and reach an allowed key; usable, when given, says for each entry
// that passes the filter whether it reaches one.
std::unique_ptr<ScoreGenGroup> groupOf(const juce::var& gens, int modeFilter, const juce::Array<short>& allowed,
                                       std::vector<bool>* usable = nullptr)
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
      const bool reaches = model->getTranspositionLimits(allowed);
      if (reaches)
        group->templates.add(model.release());
      if (usable != nullptr)
        usable->push_back(reaches);
    }
  if (group->templates.isEmpty())
    return nullptr;
  group->resetBag();
  return group;
}

int modeFilterOf(bool major, bool minor)
{
  return major && !minor ? 1 : minor && !major ? 2 : 0;
}
} // namespace

std::unique_ptr<ScoreGenGroup> makeScoreGenGroup(const juce::var& group, int selectionCount, bool major, bool minor,
                                                 const juce::Array<short>& allowed)
{
  if (selectionCount == 0)
    return nullptr;
  return groupOf(group["gens"], modeFilterOf(major, minor), allowed);
}

std::unique_ptr<ScoreGenGroup> makeModelGroup(const juce::var& gens)
{
  // The signatures of C major and C minor: every template offers its own key.
  return groupOf(gens, 0, {8, 5});
}

TemplateGroupSet::TemplateGroupSet(const std::vector<TemplateGroupRow>& rowsIn, const juce::Array<short>& allowed)
{
  // The bags made here are replaced by freshly seeded ones at each
  // generation; making them must not move the seeded sequence.
  const GeneratorSequenceHold hold;
  for (size_t r = 0; r < rowsIn.size(); ++r)
  {
    if (rowsIn[r].selectionCount == 0)
      continue;
    Row row;
    row.row = int(r);
    row.selectionCount = rowsIn[r].selectionCount;
    row.group = groupOf(rowsIn[r].group["gens"], modeFilterOf(rowsIn[r].major, rowsIn[r].minor), allowed, &row.usable);
    rows.push_back(std::move(row));
  }
}

std::vector<GeneratedProgression> TemplateGroupSet::generate(int count,
                                                             std::vector<std::unique_ptr<ScoreGenGroup>>& groups) const
{
  groups.clear();
  // Making a group anew takes a generator from the sequence for the group's
  // first, empty bag; two for each entry it reads (the template's first bag
  // and its key bag, whether or not the template is kept); and one for the
  // group's bag when it keeps a template. As many are passed over here, and
  // a group that is drawn takes its bags' generators from where it started.
  std::vector<std::optional<juce::int64>> starts; // per group made
  std::vector<const Row*> made;
  juce::Array<int> draws;
  for (const Row& row : rows)
  {
    const std::optional<juce::int64> start = markGeneratorSequence();
    skipGeneratorRandoms(1 + 2 * int(row.usable.size()));
    if (row.group == nullptr)
      continue;
    skipGeneratorRandoms(1);
    starts.push_back(start);
    made.push_back(&row);
    // A negative count draws the group no more often than a zero one.
    for (int k = 0; k < row.selectionCount && k < 1000; ++k)
      draws.add(int(made.size()) - 1);
  }
  std::vector<GeneratedProgression> result;
  if (made.empty())
    return result;
  ShuffleBag bag(draws);
  std::vector<ScoreGenGroup*> live(made.size(), nullptr);
  for (int i = 0; i < count; ++i)
  {
    const int g = pickFromShuffleBag(bag, true);
    if (g < 0 || g >= int(made.size()))
      continue;
    if (live[size_t(g)] == nullptr)
    {
      const Row& row = *made[size_t(g)];
      std::unique_ptr<ScoreGenGroup> copy;
      {
        const GeneratorSequenceHold hold;
        copy = std::make_unique<ScoreGenGroup>();
      }
      std::optional<juce::int64> at = starts[size_t(g)];
      makeGeneratorRandomAt(at);
      int kept = 0;
      for (const bool usable : row.usable)
      {
        makeGeneratorRandomAt(at);
        const juce::Random keyRandom = makeGeneratorRandomAt(at);
        if (!usable)
          continue;
        FourPartGen* own = copy->templates.add(new FourPartGen(*row.group->templates[kept++]));
        own->keyBag.random = keyRandom;
      }
      copy->bag = row.group->bag;
      copy->bag.random = makeGeneratorRandomAt(at);
      live[size_t(g)] = copy.get();
      groups.push_back(std::move(copy));
    }
    ScoreGenGroup& group = *live[size_t(g)];
    GeneratedProgression progression;
    progression.score = group.generateScore(&progression.templateIndex, &progression.entryIndex);
    if (progression.score == nullptr)
      continue;
    progression.row = made[size_t(g)]->row;
    progression.model = group.templates[progression.templateIndex];
    result.push_back(std::move(progression));
  }
  return result;
}

std::vector<GeneratedProgression> generateFromGroups(const std::vector<TemplateGroupRow>& rows,
                                                     const juce::Array<short>& allowed, int count,
                                                     std::vector<std::unique_ptr<ScoreGenGroup>>& groups)
{
  return TemplateGroupSet(rows, allowed).generate(count, groups);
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
