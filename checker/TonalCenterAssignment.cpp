// The key of every entry: applied chords in the readings, keys spread from
// the confirming progressions and from both ends of the score, phrase ends
// pulling back to the home key, pivots where two keys meet, and the gaps
// filled last.
#include "checker/AnalysisContext.h"
#include "checker/KeyAnalysis.h"

#include <algorithm>

namespace norv
{
namespace
{
bool reads(const TonalCenter* center, int i)
{
  return center->readings.getReference(i).degree != 0;
}

bool readsApplied(const TonalCenter* center, int i)
{
  return center->readings.getReference(i).tonicizedDegree != 0;
}

bool readsAtAll(const TonalCenter* center, int i)
{
  return reads(center, i) || readsApplied(center, i);
}
} // namespace

void AnalysisContext::copyTonalCenterReading(int index, TonalCenter* first, TonalCenter* second)
{
  if (!reads(second, index))
    return;
  menc::TheoryLineEntry* entry = entries[index];
  entry->setRedundant(0);
  entry->setKeyRegion1(first->index);
  entry->setKeyRegion2(second->index);
}

void AnalysisContext::fillBetween(TonalCenter* a, TonalCenter* b, TonalCenter* home, int first, int last)
{
  if (first > last)
    return;
  int s = last;
  while (s - 1 >= first && (reads(b, s - 1) || !entries[s - 1]->hasChordType()))
    --s;
  int e = first;
  while (e + 1 <= last && (reads(a, e + 1) || !entries[e + 1]->hasChordType()))
    ++e;
  if (s <= e && a != b)
  {
    const int p = choosePivotIndex(s, e, b == home);
    copyTonalCenterReading(p, a, b);
    s = p + 1;
    e = p - 1;
  }
  for (int i = first; i <= e; ++i)
    if (entries[i]->hasChordType())
      entries[i]->setKeyRegion1(a->index);
  for (int i = juce::jmax(s, first); i <= last; ++i)
    if (entries[i]->hasChordType())
      entries[i]->setKeyRegion1(b->index);
}

void AnalysisContext::collectCadencePoints(juce::OwnedArray<KeyConfirmation>& points) const
{
  bool lastSounding = true;
  for (Sonority* s = sonorities.getLast(); s != nullptr; s = s->getPrevious())
  {
    if (s->isRest())
      continue;
    const bool point = lastSounding || s->phraseEnd;
    lastSounding = false;
    if (!point)
      continue;
    Sonority* p = s->findPrevious(NewRoot, 0);
    if (p == nullptr)
      continue;
    auto* cadence = new KeyConfirmation(s, p, nullptr);
    cadence->rootMotion = reducedMotion(p->getRootSpelling(), s->getRootSpelling());
    if (p->bassNote != nullptr && s->bassNote != nullptr)
      cadence->secondInterval = reduceInterval(menc::Interval::between(p->bassNote->note, s->bassNote->note));
    cadence->cadencePoint = true;
    points.add(cadence);
  }
  // Collected from the end: turn into score order.
  std::reverse(points.begin(), points.end());
}

void AnalysisContext::assignTonalCenters()
{
  const int n = entries.size();
  TonalCenter* home = getHomeTonalCenter();
  if (home == nullptr || n == 0)
    return;
  auto hasKey = [this](int i) { return entries[i]->getKeyRegion1() >= 0; };
  auto centerOf = [this](int i) { return getTonalCenter(entries[i]->getKeyRegion1()); };
  auto setKey = [this](int i, const TonalCenter* center) { entries[i]->setKeyRegion1(center->index); };
  auto hasChord = [this](int i) { return entries[i]->hasChordType(); };
  auto backOverRepetitions = [this](int i) {
    while (i > 0 && entries[i]->getRedundant() > 0)
      --i;
    return i;
  };
  // The key pass took the chords on one root in a row for one chord (a
  // triad that gains its seventh, V/V then V7/V): back from i to the first of
  // them, over sonorities without a chord.
  auto backOverRoot = [this](int i) {
    const int root = sonorities[i]->getRootSpelling();
    int first = i;
    for (int j = i - 1; j >= 0; --j)
    {
      if (!sonorities[j]->hasChord())
        continue;
      if (sonorities[j]->getRootSpelling() != root)
        break;
      first = j;
    }
    return first;
  };
  auto onOverRepetitions = [this, n](int i) {
    while (i + 1 < n && entries[i + 1]->getRedundant() > 0)
      ++i;
    return i;
  };

  if (confirmations.isEmpty())
  {
    fillBetween(home, home, home, 0, n - 1);
    return;
  }

  // Applied chords: a confirming chord that a key does not read, resolving
  // to one it does, reads in that key as applied to its resolution.
  for (const KeyConfirmation* c : confirmations)
  {
    if (!settings.allowDeceptiveSecondaries &&
        isMajorSecond(menc::Interval::betweenSpellings(c->earlier->getRootSpelling(), c->later->getRootSpelling())))
      continue;
    const int t = c->later->index;
    const int d = c->earlier->index;
    const int d0 = juce::jmin(backOverRepetitions(d), backOverRoot(d));
    for (TonalCenter* center : tonalCenters)
    {
      if (center == c->center || reads(center, d) || !reads(center, t))
        continue;
      // Back from the confirming chord through the chords on its root that
      // the key doesn't read either: V/V before V7/V is applied as well,
      // while ii before V7/V keeps its own degree.
      int from = d;
      while (from > d0 && !(sonorities[from - 1]->hasChord() && reads(center, from - 1)))
        --from;
      for (int j = from; j <= d; ++j)
      {
        if (!sonorities[j]->hasChord())
          continue;
        TonalCenter::Reading& reading = center->readings.getReference(j);
        reading.tonicizedDegree = center->readings.getReference(t).degree;
        reading.tonicizedQuality = c->later->chordType.getTriadQuality();
      }
    }
  }

  if (!settings.allowModulation)
  {
    for (int i = 0; i < n; ++i)
      if (readsAtAll(home, i))
        setKey(i, home);
    return;
  }

  // Between two confirmations of one key, and from the ends of the score to
  // confirmations of the home key.
  const int count = confirmations.size();
  for (int j = 0; j <= count; ++j)
  {
    TonalCenter *a, *b;
    int first, last;
    if (j == 0)
    {
      a = home;
      first = 0;
      b = confirmations[0]->center;
      last = confirmations[0]->later->index;
    }
    else if (j == count)
    {
      a = confirmations[count - 1]->center;
      first = confirmations[count - 1]->earlier->index;
      b = home;
      last = n - 1;
    }
    else
    {
      a = confirmations[j - 1]->center;
      first = confirmations[j - 1]->earlier->index;
      b = confirmations[j]->center;
      last = confirmations[j]->later->index;
    }
    if (a != b)
      continue;
    const int firstDegree = a->readings.getReference(first).degree;
    while (first - 1 >= 0 && a->readings.getReference(first - 1).degree == firstDegree)
      --first;
    const int lastDegree = b->readings.getReference(last).degree;
    while (last + 1 < n && b->readings.getReference(last + 1).degree == lastDegree)
      ++last;
    fillBetween(a, b, home, first, last);
  }

  // The home key spread from one end (step 1 or -1) up to a chord it does
  // not read or an entry of another key; the index it stopped at, and the
  // last entry it keyed (-1 for none).
  auto spreadHome = [&](int from, int step, int& keyed) {
    keyed = -1;
    int i = from;
    for (; i >= 0 && i < n; i += step)
    {
      if (hasKey(i) && centerOf(i) != home)
        break;
      if (!hasChord(i))
        continue;
      if (!readsAtAll(home, i))
        break;
      setKey(i, home);
      keyed = i;
    }
    return i;
  };
  {
    int last;
    const int stop = spreadHome(0, 1, last);
    if (last >= 0 && stop < n && hasKey(stop))
    {
      TonalCenter* q = centerOf(stop);
      if (q != home && reads(q, last))
        copyTonalCenterReading(last, home, q);
    }
  }
  {
    int first;
    const int stop = spreadHome(n - 1, -1, first);
    if (first >= 0 && stop >= 0 && hasKey(stop))
    {
      TonalCenter* q = centerOf(stop);
      if (q != home && reads(home, stop))
        copyTonalCenterReading(stop, q, home);
    }
  }

  // Confirmations that end a phrase keep their key.
  for (const KeyConfirmation* c : confirmations)
  {
    if (!c->later->phraseEnd || hasKey(c->later->index))
      continue;
    const int first = backOverRepetitions(c->earlier->index);
    const int last = onOverRepetitions(c->later->index);
    for (int i = first; i <= last; ++i)
      setKey(i, c->center);
  }

  // Back home after a cadence.
  {
    juce::OwnedArray<KeyConfirmation> points;
    collectCadencePoints(points);
    for (int k = 0; k + 1 < points.size(); ++k)
    {
      const int x = points[k]->later->index;
      if (!hasKey(x))
        continue;
      TonalCenter* key = centerOf(x);
      const int start = x + 1;
      const int end = points[k + 1]->later->index;

      // How far a key reads on from start without meeting an entry that
      // has a key; 0 when it reads nothing.
      auto reach = [&](const TonalCenter* center, bool& readsTonic) {
        int last = 0;
        for (int i = start; i <= end && !hasKey(i); ++i)
        {
          if (!hasChord(i))
            continue;
          if (!reads(center, i))
            break;
          last = i;
          readsTonic = readsTonic || center->readings.getReference(i).degree == 0x12;
        }
        return last;
      };
      bool keyTonic = false, homeTonic = false;
      const int keyEnd = reach(key, keyTonic);
      const int homeEnd = reach(home, homeTonic);

      TonalCenter* runCenter = nullptr;
      int runEnd = 0;
      if (homeTonic && keyEnd < homeEnd)
      {
        for (int i = start; i <= homeEnd; ++i)
          if (hasChord(i))
            setKey(i, home);
        if (home != key)
        {
          if (reads(home, x))
            copyTonalCenterReading(x, key, home);
          else if (reads(key, start))
            copyTonalCenterReading(start, key, home);
        }
        runCenter = home;
        runEnd = homeEnd;
      }
      else if (keyEnd > 0)
      {
        for (int i = start; i <= keyEnd; ++i)
          if (hasChord(i))
            setKey(i, key);
        runCenter = key;
        runEnd = keyEnd;
      }
      if (runCenter != nullptr)
      {
        int next = runEnd + 1;
        while (next < n && !hasChord(next))
          ++next;
        if (next < n && hasKey(next))
        {
          TonalCenter* q = centerOf(next);
          if (q != runCenter && reads(q, runEnd))
            copyTonalCenterReading(runEnd, runCenter, q);
        }
      }
    }
  }

  // Gaps closed on both sides by one key that reads all of them.
  findGaps();
  if (gaps.isEmpty())
    return;
  for (int g = 0; g + 1 < gaps.size(); g += 2)
  {
    const int a0 = gaps[g], b0 = gaps[g + 1];
    TonalCenter* a = a0 == 0 ? home : centerOf(a0 - 1);
    TonalCenter* b = b0 == n - 1 ? home : centerOf(b0 + 1);
    if (a != b || a == nullptr)
      continue;
    bool all = true;
    for (int i = a0; i <= b0 && all; ++i)
      all = readsAtAll(a, i) || !hasChord(i);
    if (all)
      for (int i = a0; i <= b0; ++i)
        setKey(i, a);
  }

  // Gaps taken by one side.
  auto gapSides = [&](int a0, int b0, int& first, TonalCenter*& a, int& last, TonalCenter*& b) {
    first = a0 == 0 ? 0 : a0 - 1;
    a = a0 == 0 ? home : centerOf(first);
    last = b0 == n - 1 ? n - 1 : b0 + 1;
    b = b0 == n - 1 ? home : centerOf(last);
  };
  findGaps();
  if (gaps.isEmpty())
    return;
  for (int g = 0; g + 1 < gaps.size(); g += 2)
  {
    const int a0 = gaps[g], b0 = gaps[g + 1];
    int first, last;
    TonalCenter *a, *b;
    gapSides(a0, b0, first, a, last, b);
    if (a == nullptr || b == nullptr)
      continue;
    bool bFits = true, aFits = true;
    for (int i = last; i >= first + 1 && bFits; --i)
      bFits = !hasChord(i) || readsAtAll(b, i);
    for (int i = first; i <= last - 1 && aFits; ++i)
      aFits = !hasChord(i) || readsAtAll(a, i);
    if (bFits && aFits && a == home)
      bFits = false;
    if (bFits)
    {
      for (int i = first + 1; i <= last; ++i)
        if (hasChord(i))
          setKey(i, b);
      if (reads(b, first))
        copyTonalCenterReading(first, a, b);
      else if (first + 1 < n && reads(a, first + 1))
        copyTonalCenterReading(first + 1, a, b);
    }
    else if (aFits)
    {
      for (int i = first; i <= last - 1; ++i)
        if (hasChord(i))
          setKey(i, a);
      if (reads(a, b0) && reads(b, b0))
        copyTonalCenterReading(b0, a, b);
    }
  }

  // Confirmations whose chords are still without a key.
  findGaps();
  if (gaps.isEmpty())
    return;
  for (const KeyConfirmation* c : confirmations)
  {
    if (hasKey(c->earlier->index) || hasKey(c->later->index))
      continue;
    const int first = backOverRepetitions(c->earlier->index);
    const int last = onOverRepetitions(c->later->index);
    for (int i = first; i <= last; ++i)
      setKey(i, c->center);
    if (first > 0 && hasKey(first - 1) && centerOf(first - 1) != c->center)
      copyTonalCenterReading(first - 1, centerOf(first - 1), c->center);
    if (last + 1 < n && hasKey(last + 1) && centerOf(last + 1) != c->center)
      copyTonalCenterReading(last, c->center, centerOf(last + 1));
  }

  // What is left: each side as far as it reads.
  findGaps();
  for (int g = 0; g + 1 < gaps.size(); g += 2)
  {
    int first, last;
    TonalCenter *a, *b;
    gapSides(gaps[g], gaps[g + 1], first, a, last, b);
    if (a != nullptr && b != nullptr)
      fillBetween(a, b, home, first, last);
  }
}
} // namespace norv
