/*
 * Supplies what a generator needs to make an exercise score: a random lower note, chord members
 * stacked on a bass, a common alteration, and the score itself with its header. getChordSpan
 * reduces a chord entry to the interval that pickPitchInClefRange takes to keep the top note in
 * range. That pick is natural, so alterations come after it. setGeneratedScoreInfo reads the
 * score's parts and therefore follows makePianoScore.
 */
#include "generators/ScoreAssembly.h"

#include "generators/Random.h"
#include "import/MusicXmlDocument.h"
#include "primitives/String.h"

#include <algorithm>

const char* const generatedScoreRights = "Generated exercise";

namespace GeneratorSettings
{
const juce::Identifier analysisType("analysisType"), assessmentType("assessmentType"), numStaffs("numStaffs"),
    numItems("numItems"), timing("timing"), accidentals("accidentals"), clefVals("clefVals"),
    clefProbs("clefProbs"), clefsEachMeasure("clefsEachMeasure"), pitchVals("pitchVals"),
    pitchProbs("pitchProbs"), intVals("intVals"), intProbs("intProbs"), chordVals("chordVals"),
    chordProbs("chordProbs"), scaleVals("scaleVals"), scaleProbs("scaleProbs"), sigVals("sigVals"),
    sigProbs("sigProbs"), includeOctaves("includeOctaves");
}

void setGeneratedScoreInfo(menc::Score& score, const juce::String& title, int staffCount, int key, int meter,
                           int /*tempo*/, int analysisType)
{
  menc::ScoreInfo& info = score.info;
  info.title = title;
  info.number = {};
  info.composer = {};
  info.copyright = generatedScoreRights;
  info.key = juce::int16(key);
  info.meter = juce::int16(meter);
  info.tempo = 120;
  info.parts.clear();
  // The names come from the parts already in the score, so a call before addPart would leave this
  // list empty.
  for (int i = 0; i < score.getNumParts(); ++i)
    info.parts.add(score.getPart(i)->getName().juceString());
  info.instruments = {64};
  info.analyses = {analysisType};
  if (staffCount == 1)
    info.stemDirectionByVoiceIndex = {0, 1, -1};
  else
    info.stemDirectionByVoiceIndex = {0, 0, 0};
}

std::unique_ptr<menc::Score> makePianoScore(juce::Array<menc::ScoreData*>& records, const juce::Array<int>& staves,
                                            const juce::Array<int>& voices)
{
  auto* part = new menc::Part(1, prim::String("Piano"), 64, staves, voices);
  menc::createVoices(*part, records);
  // Empties the list without deleting the records its pointers refer to, as the part uses them
  // from here on.
  records.clearQuick();
  auto score = std::make_unique<menc::Score>();
  score->addPart(part);
  return score;
}

int getCompoundNumber(const menc::Interval& interval)
{
  return interval.getNumber() + 7 * interval.getOctaves();
}

int checkedSmallIndex(int v)
{
  return v >= 0 && v <= 4 ? v : -1;
}

prim::String unexpectedText(const juce::String& message)
{
  prim::String line("Shouldn't happen: ");
  line << message << "\n";
  return line;
}

void reportUnexpected(const juce::String& message)
{
  prim::console << unexpectedText(message);
}

menc::Note pickPitchInClefRange(int upperClef, int lowerClef, const menc::Interval& span)
{
  // Interval numbers count both ends, so the distance in staff steps is one less: a fifth gives d
  // = 4.
  const int d = getCompoundNumber(span) - 1;
  const menc::Note lowOnLower = menc::PitchFromStep(lowerClef, -8, menc::Natural);
  const menc::Note lowOnUpper = menc::PitchFromStep(upperClef, -8 - d, menc::Natural);
  const menc::Note highOnUpper = menc::PitchFromStep(upperClef, 8, menc::Natural);
  const menc::Note highOnLower = menc::PitchFromStep(lowerClef, 8 + d, menc::Natural);
  // Each limit is the tighter of two, one for the lower note and one for the top note. With a
  // single clef and a third (d = 2), the low candidates are steps -8 and -10, giving -8, the high
  // ones 8 and 10, giving 8, and the room is 16 - 2 = 14.
  const menc::Note low = isWrittenBelow(lowOnLower, lowOnUpper) ? lowOnUpper : lowOnLower;
  const menc::Note high = isWrittenBelow(highOnLower, highOnUpper) ? highOnLower : highOnUpper;
  // The room in steps, counted on the written positions so that limits that
  // cross (a span wider than the clefs allow) give a negative room, which
  // leaves the note at the low limit.
  const int room = std::max(0, high.getDiatonicPosition() - low.getDiatonicPosition() - d);
  const int r = drawFavouringMiddle(room + 1);
  return menc::PitchFromStep(lowerClef, menc::Note::offsetForType(lowerClef, low) + r, menc::Natural);
}

void applyAccidentals(int mode, juce::Array<menc::Note>& notes)
{
  if (mode == 0)
  {
    for (menc::Note& note : notes)
      note.setAccidental(menc::Natural);
    return;
  }
  const int upper = mode == 1 ? 1 : 2;
  const int lower = -upper;
  // Each note narrows the common shift from both sides. In mode 1 a natural allows -1 to 1 and a
  // sharp (code 3, alteration 1) allows -2 to 0, so together they leave -1 to 0.
  int top = 100, bottom = -100;
  for (const menc::Note& note : notes)
  {
    const int a = checkedSmallIndex(note.getAccidental()) - 2;
    top = std::min(top, upper - a);
    bottom = std::max(bottom, lower - a);
  }
  int shift = 0;
  if (std::abs(top - bottom) + 1 < 2)
    shift = bottom;
  else
  {
    juce::Array<int> values;
    juce::Array<double> weights;
    for (int v = bottom; v <= top; ++v)
    {
      values.add(v);
      // The weight follows the shift, not the resulting alteration: natural notes in mode 2 get
      // 0.25, 1, 1, 1, 0.25 for -2 to 2.
      weights.add(std::abs(v) < 2 ? 1.0 : 0.25);
    }
    shift = WeightedChooser(values, weights).choose();
  }
  if (shift == 0)
    return;
  for (menc::Note& note : notes)
    note.setAccidental(note.getAccidental() + shift);
}

const norv::ChordTable& sharedChordTypeTable()
{
  // Initialised once even when several threads call together; building inside the lambda lets the
  // table be const.
  static const norv::ChordTable table = [] {
    norv::ChordTable built;
    norv::buildChordTypeTable(built);
    return built;
  }();
  return table;
}

menc::Interval getChordSpan(const norv::ChordTableEntry& entry)
{
  const menc::Note c4(menc::LetterC, menc::Natural, 4);
  menc::Note top = c4;
  // A major and then a minor third lead from C4 over E4 to G4, hence a fifth; no intervals give a
  // unison.
  for (const menc::Interval& interval : entry.intervals)
    top = top.transpose(interval);
  return menc::Interval::between(c4, top);
}

void buildChordNotes(const norv::ChordTableEntry& entry, const menc::Note& bass, juce::Array<menc::Note>& notes)
{
  menc::Note member = bass;
  notes.add(member);
  for (const menc::Interval& interval : entry.intervals)
  {
    member = member.transpose(interval);
    notes.add(member);
  }
}

std::pair<menc::Note, menc::Note> getClefPitchBounds(int clef, int lowStep, int highStep, int accidentalWidth)
{
  const int width = juce::jlimit(0, 2, accidentalWidth);
  return {menc::PitchFromStep(clef, lowStep, menc::Natural - width),
          menc::PitchFromStep(clef, highStep, menc::Natural + width)};
}
