// The analysis passes after chord identification, in their order, and the
// two passes that prepare their data: root motions and repetition marks.
#include "checker/AnalysisContext.h"
#include "checker/KeyAnalysis.h"
#include "graph/MusicNode.h"

namespace norv
{
// The order of the steps matters: the redundancy marks must be on the sonorities before the loop
// copies them, and the entries must exist before the tonal-centre and function passes that follow.
// The loop adds one entry per sonority in list order, so both lists share their positions.
void AnalysisContext::analyze()
{
  const int key = presetKey;
  computeRootMotions();
  findTonalCenters(key);
  markRedundantSonorities();

  entries.ensureStorageAllocated(sonorities.size());
  for (const Sonority* s : sonorities)
  {
    auto* entry = new menc::TheoryLineEntry;
    entry->setSonorityNumber(s->index);
    entry->setChordType(s->chordType);
    if (s->hasChord())
      entry->setPitch(prim::int16(s->getRootSpelling()));
    entry->setRedundant(s->getRedundancy());
    entry->setMetricStress(prim::int16(s->getMetricStress()));
    entry->setIsland(s->getIsland());
    entries.add(entry);
  }

  for (TonalCenter* center : tonalCenters)
    readTonalCenter(*center);
  pruneTonalCenters();
  assignTonalCenters();
  analyzeSonorityEntry();
  assignHarmonicFunctions();
}

void AnalysisContext::computeRootMotions()
{
  for (Sonority* s = sonorities[0]; s != nullptr; s = s->getNext())
  {
    Sonority* next = s->getNext();
    // The motion is stored on the link to the next sonority, and only where both ends have a
    // chord.
    if (s->hasChord() && next != nullptr && next->hasChord())
      s->nextLink->rootMotion = reducedMotion(s->getRootSpelling(), next->getRootSpelling());
  }
}

void AnalysisContext::markRedundantSonorities()
{
  for (int i = 1; i < sonorities.size(); ++i)
  {
    Sonority* s = sonorities[i];
    const Sonority* previous = sonorities[i - 1];
    if (!s->hasChord() || s->getRootSpelling() != previous->getRootSpelling())
      continue;
    // Each sonority is compared with its direct neighbour, not with the start of the run: three
    // chords alike in root and low 20 bits leave the first unmarked and give 2 to the others.
    // Equal kind alone gives 1.
    if (menc::getBits(s->chordType.getWord(), 0, 20) == menc::getBits(previous->chordType.getWord(), 0, 20))
      s->setRedundancy(2);
    else if (s->chordType.getKind() == previous->chordType.getKind())
      s->setRedundancy(1);
  }
}
} // namespace norv
