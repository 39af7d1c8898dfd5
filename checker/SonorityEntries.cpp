// The theory-line entries from the tonal centres (key, degrees, applied
// chords, pivots, figured bass) and the harmonic functions read from them.
#include "checker/AnalysisContext.h"
#include "checker/KeyAnalysis.h"
#include "tonal/DegreeText.h"
#include "tonal/KeyCode.h"
#include "tonal/ScaleDegree.h"

namespace norv
{
// Walks entries and sonorities in step by index, and reads each entry's degree from its tonal
// centre at that same index. An entry passed over by a continue does not become previous, so a
// change of key is judged against the last entry that was given a key.
void AnalysisContext::analyzeSonorityEntry()
{
  const TonalCenter* home = getHomeTonalCenter();
  const int homeKey = home != nullptr ? menc::KeyCode::fromTonic(home->tonic, home->mode) : 0;
  const menc::TheoryLineEntry* previous = nullptr;
  for (int i = 0; i < entries.size() && i < sonorities.size(); ++i)
  {
    menc::TheoryLineEntry& e = *entries[i];
    const Sonority& s = *sonorities[i];
    // Marked before the chord test, so a rest without a chord type is flagged too; the other
    // inactive bits are kept.
    if (s.isRest())
      e.setInactive(e.getInactive() | 1);
    if (!e.hasChordType())
      continue;
    // A centre without a tonic (a score without a key signature) gives the
    // entry no key.
    const TonalCenter* center = getTonalCenter(e.getKeyRegion1());
    if (center == nullptr || center->tonic == -1 || i >= center->readings.size())
      continue;
    const TonalCenter::Reading& reading = center->readings.getReference(i);
    e.setScaleDegree(prim::uint16(reading.degree));
    e.setKeyTonic(prim::int16(center->tonic));
    e.setKeyMode(prim::int16(center->mode));

    // A new key is named where the key (tonic or mode) changes, except after
    // a pivot, which already names the key it leads to.
    if (previous == nullptr ||
        ((previous->getKeyTonic() != e.getKeyTonic() || previous->getKeyMode() != e.getKeyMode()) &&
         !previous->isPivot()))
      e.setTonicization(prim::int16(e.getTonicization() | menc::TheoryLineEntry::Direct));

    // An applied chord and a pivot both use the second degree and second chord type, so an entry
    // gets one or the other, and the applied chord goes first.
    if (reading.tonicizedDegree != 0)
    {
      e.setTonicization(prim::int16(e.getTonicization() | menc::TheoryLineEntry::Secondary));
      e.setScaleDegree2(prim::uint16(reading.tonicizedDegree));
      e.setChordType2(menc::ChordType(reading.tonicizedQuality, 0, 0));
      // The chord's degree within the tonicized key.
      const menc::Note tonicized =
          center->tonic == -1 ? menc::Note::invalid()
                              : menc::Note(center->tonic, 4).transpose(menc::degreeInterval(reading.tonicizedDegree));
      // In C major with the fifth degree tonicized, the local tonic is G; an entry pitch of D lies
      // a fifth above it, which reads as V of V. This replaces the degree set above, and is 0 when
      // either pitch is missing.
      int degree = 0;
      if (tonicized.isValid() && e.getPitch() != -1)
        degree = menc::intervalDegree(menc::Interval::betweenSpellings(tonicized.getSpelling(), e.getPitch()));
      e.setScaleDegree(prim::uint16(degree));
    }
    else if (e.getKeyRegion2() >= 0)
    {
      const TonalCenter* second = getTonalCenter(e.getKeyRegion2());
      if (second != nullptr && i < second->readings.size())
      {
        e.setTonicization(prim::int16(e.getTonicization() | menc::TheoryLineEntry::Pivot));
        e.setKeyTonic2(prim::int16(second->tonic));
        e.setKeyMode2(prim::int16(second->mode));
        e.setScaleDegree2(prim::uint16(second->readings.getReference(i).degree));
        e.setChordType2(e.getChordType());
      }
    }
    // Figures are read against the home key even where the entry lies in another key.
    if (homeKey != 0)
      e.setFiguredBass(analyzeFiguredBass(s, homeKey));
    previous = &e;
  }
}

namespace
{
// A run of consecutive entries that prolong one function.
struct FunctionGroup
{
  // Both ends belong to the run; a new group starts with first equal to last.
  int first, last; // entry indices
  int degree;
  int function;
};
} // namespace

// Collects runs of equal degree and function, and lets each dominant run revise the groups before
// it. Functions are written to the entries only at the end, since a later dominant can still
// change an earlier group.
void AnalysisContext::assignHarmonicFunctions()
{
  const int n = entries.size();
  std::vector<FunctionGroup> groups;
  int i = 0;
  while (i < n)
  {
    const menc::TheoryLineEntry* e = entries[i];
    const int degree = e->getFunctionDegree();
    const int function = harmonicFunctionOf(e->getChordType(), degree);
    // An entry without a function joins no group, yet the groups on either side of it become
    // neighbours in the list and are compared as such.
    if (function == 0)
    {
      ++i;
      continue;
    }
    groups.push_back({i, i, degree, function});
    // The reference holds because nothing is pushed until the next pass of the outer loop.
    FunctionGroup& g = groups.back();
    for (++i; i < n; ++i)
    {
      const menc::TheoryLineEntry* next = entries[i];
      // A pivot or a newly named key starts a new group even when degree and function stay the
      // same.
      if (!next->hasDegreeInKey() || next->isPivot() || next->isDirect())
        break;
      const int d = next->getFunctionDegree();
      if (d != g.degree || harmonicFunctionOf(next->getChordType(), d) != g.function)
        break;
      g.last = i;
    }

    if (g.function != menc::DominantFunction || groups.size() < 2)
      continue;
    int k = int(groups.size()) - 2;
    FunctionGroup& p = groups[size_t(k)];
    const menc::TheoryLineEntry* v = entries[g.first];
    menc::TheoryLineEntry* six = entries[p.first];
    const menc::ChordType vChord = v->getChordType();
    const menc::ChordType sixChord = six->getChordType();
    const int sV = v->getMetricStress();
    const int sI = six->getMetricStress();
    // Only the first entry of each group is tested. On stress, 2 after 4 passes and 3 after 3
    // passes, but 2 after 2 does not.
    if (g.degree == 0x52 && p.degree == 0x12 && vChord.getInversion() == 1 &&
        (vChord.getKind() == menc::MajorTriad || vChord.getKind() == menc::DominantSeventh) &&
        sixChord.getInversion() == 3 && (sixChord.getKind() == menc::MajorTriad || sixChord.getKind() == menc::MinorTriad) &&
        (sV < sI || (sV == sI && sV == 3)))
    {
      // The cadential six-four belongs to the dominant.
      p.function = menc::DominantFunction;
      six->setChordUsage(1);
      --k;
    }
    if (k >= 0)
    {
      FunctionGroup& q = groups[size_t(k)];
      --k;
      // In I, vi, V the vi becomes predominant, as a tonic precedes it. After a dominant, or with
      // no group before it, it keeps its function.
      if ((q.degree == 0x62 || q.degree == 0x61) && k >= 0 && groups[size_t(k)].function != menc::DominantFunction)
        q.function = menc::PredominantFunction;
    }
  }
  // Entries outside the groups are not written and keep the function they had.
  for (const FunctionGroup& g : groups)
    for (int j = g.first; j <= g.last; ++j)
      entries[j]->setChordFunction(prim::int16(g.function));
}
} // namespace norv
