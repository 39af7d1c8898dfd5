/*
 * Keeps one analysis entry consistent and decides whether a candidate entry agrees with a pattern.
 * Keys travel between packed codes and the separate tonic and mode fields, while findings enter
 * the list through a sorted insert that uses the entry itself as comparator. The comparison runs
 * part by part: chord, degree, own key, applied target, pivot, then findings. It stops at the
 * first part that differs, so its result describes that part alone.
 */
#include "tonal/TheoryLineEntry.h"

#include "tonal/KeyCode.h"

namespace menc
{
// Assigning a fresh entry also resets the working fields and the points; the island pointer is
// just dropped, since the entry does not own it.
void TheoryLineEntry::clear() { *this = TheoryLineEntry(); }

bool TheoryLineEntry::isEmpty() const
{
  // Tonics, pitches and octaves are empty at -1, so an entry whose tonic is 0 counts as filled.
  return redundant == 0 && tonicization == 0 && chordType.getKind() == 0 && chordType2.getKind() == 0 &&
         keyTonic == -1 && keyTonic2 == -1 && keyMode == 0 && keyMode2 == 0 && keySignature == 0 &&
         scaleDegree == 0 && scaleDegree2 == 0 && pitch == -1 && octave == -1 && interval.isUnset() &&
         meter == 0 && duration.IsEmpty() && metricStress == 0 && chordFunction == 0 && chordUsage == 0 &&
         figure == 0 && pitch2 == -1 && octave2 == -1 && inactive == 0 && annotations.isEmpty();
}

namespace
{
prim::int16 keyOf(prim::int16 tonic, prim::int16 mode)
{
  return tonic != -1 && mode != 0 ? KeyCode::fromTonic(tonic, mode) : prim::int16(0);
}
} // namespace

prim::int16 TheoryLineEntry::getKey() const { return keyOf(keyTonic, keyMode); }

prim::int16 TheoryLineEntry::getSecondaryKey() const { return keyOf(keyTonic2, keyMode2); }

void TheoryLineEntry::setKey(prim::int16 keyCode)
{
  // Code 0 stores the same tonic and mode as a new entry has, so getKey gives 0 again.
  if (keyCode == 0)
  {
    keyTonic = -1;
    keyMode = 0;
    return;
  }
  keyTonic = static_cast<prim::int16>(KeyCode::getTonic(keyCode));
  keyMode = static_cast<prim::int16>(KeyCode::getMode(keyCode));
}

// Levels and groups run downwards but codes within a group upwards: at one level 0x305 comes
// before 0x201, and 0x201 before 0x205. Voices take no part, so the same code on other voices
// compares equal and is still inserted.
int TheoryLineEntry::compareElements(const TheoryAnnotation& added, const TheoryAnnotation& listed) const
{
  // Two ignored findings compare equal whatever their levels and codes, so the ignored tail of the
  // list is not ordered by them.
  if (listed.ignored)
    return added.ignored ? 0 : -1;
  if (added.ignored)
    return 1;
  if (added.level != listed.level)
    return added.level > listed.level ? -1 : 1;
  if (added.getGroup() != listed.getGroup())
    return added.getGroup() > listed.getGroup() ? -1 : 1;
  if (added.code != listed.code)
    return added.code < listed.code ? -1 : 1;
  return 0;
}

void TheoryLineEntry::addAnnotation(const TheoryAnnotation& annotation)
{
  // The framework's sorted insert places an annotation that compares equal
  // right after the first equal one its halving search meets; the order of
  // stored files depends on it.
  annotations.addSorted(*this, annotation);
}

bool TheoryLineEntry::hasAnnotationWithCode(prim::uint16 code) const
{
  // Ignored findings count here as well.
  for (const TheoryAnnotation& annotation : annotations)
    if (annotation.code == code)
      return true;
  return false;
}

int TheoryLineEntry::scaleDegreeDifference(prim::uint16 candidate, prim::uint16 pattern, int strictness)
{
  bool differs;
  // In a pattern 0x83 stands for any degree that is set: only a candidate degree of 0 differs from
  // it.
  if (pattern == 0x83)
    differs = candidate == 0;
  else if (pattern != 0)
    differs = candidate != pattern;
  else
    differs = (strictness & StrictScaleDegree) && candidate != 0;
  return differs ? ScaleDegreeDiffers : 0;
}

int TheoryLineEntry::keyDifference(prim::int16 candidateTonic, prim::int16 candidateMode, prim::int16 patternTonic,
                                   prim::int16 patternMode, int strictness)
{
  const bool strict = (strictness & StrictKey) != 0;
  // Pattern tonic 63 accepts any tonic that is set and pattern mode 8 any mode that is set. An
  // empty half is open unless strict: tonic -1 with mode 5 accepts mode 5 on every tonic, but
  // under StrictKey only a candidate whose tonic is -1 too.
  const bool tonicMatches = (patternTonic == 63 && candidateTonic != -1) || candidateTonic == patternTonic ||
                            (patternTonic == -1 && (!strict || candidateTonic == -1));
  const bool modeMatches = (patternMode == 8 && candidateMode != 0) || candidateMode == patternMode ||
                           (patternMode == 0 && (!strict || candidateMode == 0));
  return tonicMatches && modeMatches ? 0 : KeyDiffers;
}

int TheoryLineEntry::difference(const TheoryLineEntry& candidate, const TheoryLineEntry& pattern, int strictness)
{
  const bool strictTonicization = (strictness & StrictTonicization) != 0;
  if (int d = ChordType::difference(candidate.chordType, pattern.chordType, strictness))
    return d;
  if (int d = scaleDegreeDifference(candidate.scaleDegree, pattern.scaleDegree, strictness))
    return d;

  // A key stored in a pattern without the Direct flag is not compared.
  if (pattern.isDirect())
  {
    if (!candidate.isDirect())
      return DirectKeyPart;
    // The part bit tells where the difference lies: another key gives 8 | 32 = 40, while 32 alone
    // means the candidate names no key. The applied and pivot parts below combine their bits the
    // same way.
    if (int d = keyDifference(candidate.keyTonic, candidate.keyMode, pattern.keyTonic, pattern.keyMode, strictness))
      return d | DirectKeyPart;
  }
  else if (strictTonicization && candidate.isDirect())
    return DirectKeyPart;

  if (pattern.isSecondary())
  {
    if (!candidate.isSecondary())
      return SecondaryPart;
    if (int d = ChordType::difference(candidate.chordType2, pattern.chordType2, strictness))
      return d | SecondaryPart;
    if (int d = scaleDegreeDifference(candidate.scaleDegree2, pattern.scaleDegree2, strictness))
      return d | SecondaryPart;
  }
  else if (strictTonicization && candidate.isSecondary())
    return SecondaryPart;

  if (pattern.isPivot())
  {
    if (!candidate.isPivot())
      return PivotPart;
    if (int d = keyDifference(candidate.keyTonic2, candidate.keyMode2, pattern.keyTonic2, pattern.keyMode2,
                              strictness))
      return d | PivotPart;
    if (int d = scaleDegreeDifference(candidate.scaleDegree2, pattern.scaleDegree2, strictness))
      return d | PivotPart;
  }
  else if (strictTonicization && candidate.isPivot())
    return PivotPart;

  // Codes alone decide: level and voices may differ, and findings the candidate has beyond the
  // pattern's do no harm.
  for (const TheoryAnnotation& annotation : pattern.annotations)
    if (!candidate.hasAnnotationWithCode(annotation.code))
      return FindingMissing;
  return 0;
}
} // namespace menc
