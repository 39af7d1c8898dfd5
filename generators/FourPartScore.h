#pragma once
// Four-part exercise scores from templates, and the groups of templates
// that a four-part exercise is drawn from.
#include "generators/FourPartGen.h"
#include "import/Score.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The grand-staff score of a template moved by one of its transposition
// entries: soprano and alto on the upper staff, tenor and bass on the lower,
// barlines where measures end and a final one after the last chord. A
// negative entry index draws one from the template's key bag.
std::unique_ptr<menc::Score> generateScore(FourPartGen& model, int entryIndex);

// The usable templates of one template group.
class ScoreGenGroup
{
public:
  // Refills the bag with the template indexes.
  void resetBag();
  // A score of a template drawn from the bag in a key drawn from its own
  // bag; null when the group has no template. The drawn template and entry
  // come back through the pointers when given.
  std::unique_ptr<menc::Score> generateScore(int* templateIndex = nullptr, int* entryIndex = nullptr);

  juce::OwnedArray<FourPartGen> templates;
  ShuffleBag bag{0};
};

// The template's score in its written key and octave; null, with a console
// line, when the template has no unison entry.
std::unique_ptr<menc::Score> generateTemplateScore(ScoreGenGroup& group, int templateIndex);

// A group of the entries of a template-group value that suit the modes asked
// for (with only one of major and minor, entries keyed "CMinor" or "CMajor"
// of the other are left out) and reach an allowed key; null when the
// selection count is 0 or no entry is left.
std::unique_ptr<ScoreGenGroup> makeScoreGenGroup(const juce::var& group, int selectionCount, bool major, bool minor,
                                                 const juce::Array<short>& allowed);

// Every entry of the group that offers C major or C minor, for showing the
// group's models; null when none does.
std::unique_ptr<ScoreGenGroup> makeModelGroup(const juce::var& gens);

// One row of the four-part page as generation reads it.
struct TemplateGroupRow
{
  juce::var group;
  int selectionCount = 0;
  bool major = true;
  bool minor = true;
};

// One generated progression, with what it was drawn from.
struct GeneratedProgression
{
  std::unique_ptr<menc::Score> score;
  int row = -1;       // the row of the group
  int templateIndex = -1; // within the group's usable templates
  int entryIndex = -1;    // within the template's transposition entries
  const FourPartGen* model = nullptr; // valid while the groups live
};

// Draws count progressions: a group from a bag weighted by the rows'
// selection counts, a template from the group, a key from the template,
// each without repeating the previous draw. Empty when no row makes a
// group. The drawn groups live in the holder given, so that the results'
// models can be read while it lives.
std::vector<GeneratedProgression> generateFromGroups(const std::vector<TemplateGroupRow>& rows,
                                                     const juce::Array<short>& allowed, int count,
                                                     std::vector<std::unique_ptr<ScoreGenGroup>>& groups);

// The groups of the rows made once for the allowed keys, to generate from
// many times without reading the templates again (a thousand seeded runs).
// Each generation starts from fresh bags and uses the seeded sequence just as
// making the groups anew does, so it gives what generateFromGroups gives.
class TemplateGroupSet
{
public:
  TemplateGroupSet(const std::vector<TemplateGroupRow>& rows, const juce::Array<short>& allowed);
  std::vector<GeneratedProgression> generate(int count, std::vector<std::unique_ptr<ScoreGenGroup>>& groups) const;

private:
  struct Row
  {
    int row = 0;
    int selectionCount = 0;
    std::vector<bool> usable; // per entry of the row's modes: reaches an allowed key
    std::unique_ptr<ScoreGenGroup> group;
  };
  std::vector<Row> rows;
};

// The accidental counts of the key-signature toggles that are on (toggle k
// stands for k sharps for 0 .. 7 and k - 7 flats for 8 .. 14), seven flats
// first; and the same as signature indexes 1 .. 15.
juce::Array<int> getAllowedKeySignatures(const bool (&toggles)[15]);
juce::Array<short> getAllowedKeySignatureIndexes(const bool (&toggles)[15]);
