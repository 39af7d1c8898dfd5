// The keys a score visits: progressions that confirm a key, the modes of the
// keys found, their relative keys, how every key reads each sonority, and the
// pruning of keys that explain nothing of their own.
#include "checker/AnalysisContext.h"
#include "checker/KeyAnalysis.h"
#include "tonal/KeyCode.h"

#include <set>

namespace norv
{
namespace
{
// Builds the list of candidate keys from the chord sequence and works out which sonorities each of
// them explains. findTonalCenters seeds the list with the home key and its relative, walks from
// root change to root change for progressions that point to a tonic, then settles modes from the
// confirmations and adds relatives from the modes, in that order. readTonalCenter gives one key a
// reading per sonority. pruneTonalCenters compares those readings, so it has to run after them,
// and ends by renumbering the keys that stay.
constexpr int perfectFourthUp = 0x64;
constexpr int minorSecondUp = 0x52;

bool isAscendingPerfectFourth(const menc::Interval& i)
{
  return isPerfectFourth(i) && i.isAscending();
}

bool isAscendingMinorSecond(const menc::Interval& i)
{
  return isMinorSecond(i) && i.isAscending();
}

bool isSecondInversionTriad(const menc::ChordType& chord)
{
  return chord.isTriad() && chord.getInversion() == 3;
}

// The next sonority with a chord at or after s; null at the end.
Sonority* skipToChord(Sonority* s)
{
  while (s != nullptr && !s->hasChord())
    s = s->getNext();
  return s;
}
} // namespace

bool AnalysisContext::isHomeDominant(int rootSpelling, int tonicSpelling)
{
  return isAscendingPerfectFourth(reducedMotion(rootSpelling, tonicSpelling));
}

// A D major triad under a C major signature qualifies through its F sharp. A third of -1 is turned
// away before the signature is asked about it.
bool AnalysisContext::hasForeignThird(menc::ChordType chordType, int thirdSpelling, int presetKeyCode)
{
  return thirdSpelling != -1 && chordType.getTriadQuality() == 3 &&
         !isDiatonicInSignature(thirdSpelling, presetKeyCode);
}

void AnalysisContext::findTonalCenters(int key)
{
  const int home = homeMajorTonic(key);
  // Without a key signature (or with a code that names no key) the home
  // centre and its relative have no tonic and no mode: they read nothing.
  auto addKeyCenter = [this](int code) {
    const int tonic = menc::KeyCode::getTonic(code);
    tonalCenters.add(new TonalCenter(tonic, tonic == -1 ? 0 : menc::KeyCode::getMode(code)));
  };
  // Both centres are added even when they have no tonic, so slots 0 and 1 stay theirs:
  // addRelativeKeys starts at 2 and pruning spares 0.
  addKeyCenter(key);
  addKeyCenter(menc::KeyCode::getRelativeKey(key));

  Sonority* cur = skipToChord(sonorities[0]);
  while (cur != nullptr)
  {
    // Chord A: the run of chords with cur's root; B the first other root.
    menc::ChordType a = cur->chordType;
    // One seventh anywhere in the run is enough: G7 followed by plain G still acts as a dominant
    // seventh. The triad quality, by contrast, is taken from the run's last chord.
    bool isDom7 = a.getKind() == menc::DominantSeventh;
    Sonority* b = skipToChord(cur->getNext());
    while (b != nullptr && b->getRootSpelling() == cur->getRootSpelling())
    {
      cur = b;
      a = cur->chordType;
      isDom7 = isDom7 || a.getKind() == menc::DominantSeventh;
      b = skipToChord(cur->getNext());
    }
    if (b == nullptr)
      break;

    const int rootA = cur->getRootSpelling();
    int rootB = b->getRootSpelling();
    menc::Interval motion = reducedMotion(rootA, rootB);
    const bool diminished = a.getTriadQuality() == 1;
    const bool dominantOrMajor = isDom7 || a.getKind() == menc::MajorTriad;

    Sonority* confirming = nullptr;
    if (isDom7 || diminished)
    {
      // These chords confirm by themselves and bring in their key even if they resolve elsewhere:
      // G7 and B diminished both add C.
      confirming = cur;
      const int implied = transposePitchClass(rootA, isDom7 ? perfectFourthUp : minorSecondUp);
      if (implied != -1)
        getOrAddTonalCenter(implied);
    }

    const menc::ChordType target = b->chordType;
    bool confirmed = false;
    int tonic = -1;
    // A dominant seventh is no point of rest, so D7 to G7 confirms nothing here; G7 becomes chord
    // A on the next round.
    if ((target.getTriadQuality() == 3 && target.getKind() != menc::DominantSeventh) || target.getTriadQuality() == 2)
    {
      if (diminished && isAscendingMinorSecond(motion))
      {
        confirmed = true;
        tonic = rootB;
      }
      else if (dominantOrMajor && isAscendingPerfectFourth(motion))
      {
        confirmed = true;
        tonic = rootB;
      }
      else if (dominantOrMajor && target.getKind() == menc::MajorTriad && isAscendingMinorSecond(motion))
      {
        // Deceptive resolution: in E7 to F the tonic is A, a fourth above the dominant, not the
        // root that was reached.
        confirmed = true;
        tonic = transposePitchClass(rootA, perfectFourthUp);
      }
      else if ((dominantOrMajor && isSecondInversionTriad(target) && isMajorSecond(motion) && !motion.isAscending()) ||
               (diminished && isSecondInversionTriad(target) && isAugmentedFourth(motion) && !motion.isAscending()))
      {
        // A six-four chord between a dominant and its resolution: the chord
        // after it decides.
        Sonority* c = b->findNextRootChange();
        if (c != nullptr)
        {
          // With G7, F over C, C, the motion is measured from G again, past the F. Moving b to the
          // last chord makes the confirmation end there and the walk resume from it.
          const menc::Interval toC = reducedMotion(rootA, c->getRootSpelling());
          if (isAscendingPerfectFourth(toC) || isAscendingMinorSecond(toC))
          {
            confirmed = true;
            b = c;
            rootB = c->getRootSpelling();
            motion = toC;
            tonic = rootB;
          }
        }
      }
      else if (dominantOrMajor && target.getKind() == menc::MinorTriad && isMajorSecond(motion))
      {
        // The deceptive resolution to a minor triad: G to A minor points to C.
        confirmed = true;
        tonic = transposePitchClass(rootA, perfectFourthUp);
      }
    }

    // A tonic that has no spelling names no key.
    if (confirmed && tonic != -1)
    {
      getOrAddTonalCenter(tonic);
      if (confirming == nullptr)
      {
        // A plain major triad is weaker evidence: the key is added, but a confirmation needs the
        // home dominant setting or a third outside the signature. In C major, D to G confirms G,
        // while C to F only adds F.
        if (settings.allowDominantTriadConfirmsHomeKey && isHomeDominant(rootA, home))
          confirming = cur;
        else if (hasForeignThird(a, cur->getThirdSpelling(), key))
          confirming = cur;
      }
      if (confirming != nullptr)
        addConfirmation(tonic, confirming, b);
    }
    // The resolution becomes the next chord A, so chains of dominants are tested link by link.
    cur = b;
  }

  decideModes(key);
  addRelativeKeys();
}

void AnalysisContext::decideModes(int key)
{
  for (TonalCenter* center : tonalCenters)
  {
    if (center->mode != 0)
      continue;
    int major = 0, minor = 0;
    for (const KeyConfirmation* c : confirmations)
    {
      // Deceptive confirmations end on another root and say nothing about the tonic's own quality.
      if (c->center != center || c->later->getRootSpelling() != center->tonic)
        continue;
      const int quality = c->later->chordType.getTriadQuality();
      major += quality == 3 ? 1 : 0;
      minor += quality == 2 ? 1 : 0;
    }
    // The evidence must be unanimous. One major and one minor arrival, or none at all, leave the
    // choice to the home signature.
    if (major >= 1 && minor == 0)
      center->mode = menc::KeyCode::Ionian;
    else if (minor >= 1 && major == 0)
      center->mode = menc::KeyCode::Aeolian;
    else
    {
      const int closest =
          closestKeyBySignature(key, menc::KeyCode::fromTonic(center->tonic, menc::KeyCode::Ionian),
                                menc::KeyCode::fromTonic(center->tonic, menc::KeyCode::Aeolian));
      // With no closest key the mode stays 0, and addRelativeKeys passes the centre over.
      center->mode = closest != 0 ? menc::KeyCode::getMode(closest) : 0;
    }
  }
}

void AnalysisContext::addRelativeKeys()
{
  // The size is read anew each round, so relatives added here are visited too; they find their
  // partner already listed and add nothing.
  for (int i = 2; i < tonalCenters.size(); ++i)
  {
    const TonalCenter* center = tonalCenters[i];
    if (center->tonic == -1 || center->mode == 0)
      continue;
    // A key the key table does not hold has no relative key.
    const int relative = menc::KeyCode::getRelativeKey(menc::KeyCode::fromTonic(center->tonic, center->mode));
    if (relative == 0)
      continue;
    const int tonic = menc::KeyCode::getTonic(relative);
    const int mode = menc::KeyCode::getMode(relative);
    if (findTonalCenterByKey(tonic, mode) == nullptr)
      tonalCenters.add(new TonalCenter(tonic, mode));
  }
}

void AnalysisContext::readTonalCenter(TonalCenter& center)
{
  const int count = sonorities.size();
  center.readings.ensureStorageAllocated(center.readings.size() + count);
  // The table row of each root spelling in this key, looked up once.
  constexpr int spellings = 64;
  const ScaleDegreeEntry* rows[spellings];
  bool known[spellings] = {};
  for (int i = 0; i < count; ++i)
  {
    // Every sonority gets a reading, degree 0 meaning not read, so that indexes match the
    // sonorities. The readings must be empty on entry, since they are filled in by sonority index.
    center.readings.add(TonalCenter::Reading());
    const Sonority* s = sonorities[i];
    const int root = s->getRootSpelling();
    if (!s->hasChord() || center.tonic == -1 || root < 0 || root >= spellings)
      continue;
    if (!known[root])
    {
      // A null row is remembered as well; rows holds nothing valid until known is set.
      rows[root] = findScaleDegreeEntry(scaleDegreeTable, root, center.tonic);
      known[root] = true;
    }
    if (rows[root] == nullptr || !rows[root]->acceptsKind(s->chordType.getKind()))
      continue;
    const int degree = rows[root]->degree;
    if (degree == 0x71 && !settings.allowLoweredSeventhScaleDegee)
    {
      // In minor, the major triad on the lowered seventh that moves up a
      // fourth is the dominant of III.
      if (s->chordType.getKind() == menc::MajorTriad && isAscendingPerfectFourth(s->getRootMotion()) &&
          (center.mode == menc::KeyCode::Aeolian || center.mode == menc::KeyCode::Dorian))
      {
        // Only the last of repeated chords makes the move, so the mark is carried back: in A
        // minor, G G C marks both G chords. Their degree stays 0, so they count as applied, not as
        // read.
        for (int j = i; j >= 0; --j)
        {
          TonalCenter::Reading& reading = center.readings.getReference(j);
          reading.tonicizedDegree = 0x31;
          reading.tonicizedQuality = 3;
          if (j == 0 || sonorities[j - 1]->getRootSpelling() != sonorities[j]->getRootSpelling() ||
              sonorities[j - 1]->chordType.getKind() != sonorities[j]->chordType.getKind())
            break;
        }
      }
      continue;
    }
    TonalCenter::Reading& reading = center.readings.getReference(i);
    reading.degree = degree;
    reading.chordType = s->chordType;
  }
}

// Returns the index of the key that can go, -1 if each reads something the other doesn't, or -2 if
// both read the same sonorities. If a reads chords 0, 1 and 2 and b only 0 and 1, the result is b.
// Applied readings don't count.
int AnalysisContext::compareTonalCenters(int a, int b) const
{
  const TonalCenter& first = *tonalCenters[a];
  const TonalCenter& second = *tonalCenters[b];
  if (first.tonic == second.tonic)
  {
    if (first.mode == 0 && second.mode != 0)
      return a;
    if (second.mode == 0 && first.mode != 0)
      return b;
  }
  bool firstCovers = true, secondCovers = true;
  const int count = juce::jmin(first.readings.size(), second.readings.size());
  const TonalCenter::Reading* x = first.readings.begin();
  const TonalCenter::Reading* y = second.readings.begin();
  for (int i = 0; i < count; ++i)
  {
    const bool readsFirst = x[i].degree != 0;
    const bool readsSecond = y[i].degree != 0;
    if (readsFirst == readsSecond)
      continue;
    if (readsSecond)
      firstCovers = false;
    else
      secondCovers = false;
    if (!firstCovers && !secondCovers)
      return -1;
  }
  if (firstCovers && secondCovers)
    return -2;
  return firstCovers ? b : a;
}

void AnalysisContext::pruneTonalCenters()
{
  std::set<int> removed;
  const int count = tonalCenters.size();
  for (int a = 0; a + 1 < count; ++a)
    for (int b = a + 1; b < count; ++b)
    {
      const int r = compareTonalCenters(a, b);
      // Testing above 0 drops both negative results and also protects the home key at index 0. A
      // confirmed key stays even when another covers it.
      if (r > 0 && tonalCenters[r]->confirmations == 0)
        removed.insert(r);
    }
  // Removal waits until all pairs are compared and runs from the highest index down, so the
  // indexes still to be removed don't shift.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    tonalCenters.remove(*it);
  numberTonalCenters();
}
} // namespace norv
