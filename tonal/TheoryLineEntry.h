#pragma once
// One sonority's analysis: what stands on the theory line under it, whether
// the engine computed it, a teacher set it or a student typed it. A plain
// record copied by value; its findings (annotations) are kept sorted.
#include "rubric/PointDistribution.h"
#include "primitives/Rational.h"
#include "primitives/String.h"
#include "primitives/Types.h"
#include "tonal/ChordType.h"
#include "tonal/Interval.h"
#include "tonal/Note.h"
#include "tonal/TheoryAnnotation.h"

#include <juce_core/juce_core.h>

class Archive;

namespace graph
{
class Node;
}

namespace menc
{
class TheoryLineEntry
{
public:
  // Tonicization flags.
  static constexpr prim::int16 Direct = 1;    // the entry names its key before the numeral
  static constexpr prim::int16 Secondary = 2; // a chord applied to a target ("/")
  static constexpr prim::int16 Pivot = 4;     // a chord read in a second key ("=")
  static constexpr prim::int16 ReinterpretedPivot = 8;

  // Difference bits of difference().
  static constexpr int ChordQualityDiffers = 1;
  static constexpr int ScaleDegreeDiffers = 2;
  static constexpr int InversionDiffers = 4;
  static constexpr int KeyDiffers = 8;
  static constexpr int DirectKeyPart = 32;
  static constexpr int SecondaryPart = 64;
  static constexpr int PivotPart = 128;
  static constexpr int FindingMissing = 256;

  // Strictness flags of difference().
  static constexpr int StrictKey = 0x20;
  static constexpr int StrictChordType = 0x40;
  static constexpr int StrictSeventh = 0x80;
  static constexpr int StrictInversion = 0x100;
  static constexpr int StrictScaleDegree = 0x200;
  static constexpr int StrictTonicization = 0x1000;

  TheoryLineEntry() = default;
  TheoryLineEntry(const TheoryLineEntry&) = default;
  TheoryLineEntry& operator=(const TheoryLineEntry&) = default;

  // Back to the value of a new entry, every field included.
  void clear();

  // True when every compared field holds its empty value and there is no
  // annotation. Text, figured bass, points and the working fields are not
  // looked at: an entry holding only text is empty.
  bool isEmpty() const;

  // With the flag: the engine marked the sonority as a plain repetition (2);
  // without it: any repetition mark.
  bool isRedundant(bool exactRepetition) const { return exactRepetition ? redundant == 2 : redundant > 0; }

  // The key code of key tonic and mode (0 unless both are set); setting it
  // from a code stores the code's tonic and mode (code 0: tonic -1, mode 0).
  prim::int16 getKey() const;
  void setKey(prim::int16 keyCode);
  prim::int16 getSecondaryKey() const;
  prim::int16 getSecondaryKeyCode() const { return getSecondaryKey(); }

  bool isDirect() const { return (tonicization & Direct) != 0; }
  bool isSecondary() const { return (tonicization & Secondary) != 0; }
  bool isPivot() const { return (tonicization & Pivot) != 0; }
  bool hasChordType() const { return chordType.getKind() != 0; }
  // The degree the harmonic function is read from: the second degree of an
  // applied chord or a pivot, else the scale degree.
  prim::uint16 getFunctionDegree() const { return isSecondary() || isPivot() ? scaleDegree2 : scaleDegree; }
  // A chord with a key and a degree in it.
  bool hasDegreeInKey() const { return hasChordType() && keyTonic != -1 && (scaleDegree != 0 || scaleDegree2 != 0); }

  // One getter and one setter per field.
  prim::int32 getRedundant() const { return redundant; }
  void setRedundant(prim::int32 v) { redundant = v; }
  prim::int16 getTonicization() const { return tonicization; }
  void setTonicization(prim::int16 v) { tonicization = v; }
  ChordType getChordType() const { return chordType; }
  void setChordType(ChordType v) { chordType = v; }
  prim::int16 getKeyTonic() const { return keyTonic; }
  void setKeyTonic(prim::int16 v) { keyTonic = v; }
  prim::int16 getKeyMode() const { return keyMode; }
  void setKeyMode(prim::int16 v) { keyMode = v; }
  prim::int16 getKeySignature() const { return keySignature; }
  void setKeySignature(prim::int16 v) { keySignature = v; }
  prim::uint16 getScaleDegree() const { return scaleDegree; }
  void setScaleDegree(prim::uint16 v) { scaleDegree = v; }
  prim::int16 getPitch() const { return pitch; }
  void setPitch(prim::int16 v) { pitch = v; }
  // The note's spelling in "pitch" and its octave in "octave".
  void setPitch(const Note& note)
  {
    pitch = prim::int16(note.getSpelling());
    octave = prim::int16(note.getOctave());
  }
  prim::int16 getOctave() const { return octave; }
  void setOctave(prim::int16 v) { octave = v; }
  ChordType getChordType2() const { return chordType2; }
  void setChordType2(ChordType v) { chordType2 = v; }
  prim::int16 getKeyTonic2() const { return keyTonic2; }
  void setKeyTonic2(prim::int16 v) { keyTonic2 = v; }
  prim::int16 getKeyMode2() const { return keyMode2; }
  void setKeyMode2(prim::int16 v) { keyMode2 = v; }
  prim::uint16 getScaleDegree2() const { return scaleDegree2; }
  void setScaleDegree2(prim::uint16 v) { scaleDegree2 = v; }
  Interval getInterval() const { return interval; }
  void setInterval(Interval v) { interval = v; }
  prim::int16 getMeter() const { return meter; }
  void setMeter(prim::int16 v) { meter = v; }
  prim::Rational<long> getDuration() const { return duration; }
  void setDuration(const prim::Rational<long>& v) { duration = v; }
  const prim::String& getText() const { return text; }
  void setText(const prim::String& v) { text = v; }
  prim::int16 getMetricStress() const { return metricStress; }
  void setMetricStress(prim::int16 v) { metricStress = v; }
  prim::int16 getChordFunction() const { return chordFunction; }
  void setChordFunction(prim::int16 v) { chordFunction = v; }
  prim::int16 getChordUsage() const { return chordUsage; }
  void setChordUsage(prim::int16 v) { chordUsage = v; }
  prim::int32 getFigure() const { return figure; }
  void setFigure(prim::int32 v) { figure = v; }
  prim::int16 getPitch2() const { return pitch2; }
  void setPitch2(prim::int16 v) { pitch2 = v; }
  prim::int16 getOctave2() const { return octave2; }
  void setOctave2(prim::int16 v) { octave2 = v; }
  prim::int32 getInactive() const { return inactive; }
  void setInactive(prim::int32 v) { inactive = v; }
  // Bit 0 of "inactive": the sonority is silent.
  static constexpr prim::int32 Silent = 1;
  // Bit 1: the sonority lacks the notes its analysis type needs.
  static constexpr prim::int32 Unanalyzable = 2;
  void setUnanalyzable(bool flag) { inactive = flag ? inactive | Unanalyzable : inactive & ~Unanalyzable; }
  bool isUnanalyzable() const { return (inactive & Unanalyzable) != 0; }
  prim::int32 getSonorityNumber() const { return sonorityNumber; }
  void setSonorityNumber(prim::int32 v) { sonorityNumber = v; }
  prim::int32 getKeyRegion1() const { return keyRegion1; }
  void setKeyRegion1(prim::int32 v) { keyRegion1 = v; }
  prim::int32 getKeyRegion2() const { return keyRegion2; }
  void setKeyRegion2(prim::int32 v) { keyRegion2 = v; }
  const prim::String& getFiguredBass() const { return figuredBass; }
  void setFiguredBass(const prim::String& v) { figuredBass = v; }
  graph::Node* getIsland() const { return island; }
  void setIsland(graph::Node* v) { island = v; }
  const PointDistribution& getPoints() const { return points; }
  PointDistribution& getPoints() { return points; }
  void setPoints(const PointDistribution& v) { points = v; }

  // Inserts the annotation in the list's order: not ignored before ignored,
  // higher levels first, within a level the higher group first, within a
  // group the codes ascending.
  void addAnnotation(const TheoryAnnotation& annotation);
  void clearAnnotations() { annotations.clearQuick(); }
  int getNumAnnotations() const { return annotations.size(); }
  // A copy of the annotation at an index below getNumAnnotations().
  TheoryAnnotation getAnnotation(int index) const { return annotations[index]; }
  bool hasAnnotationWithCode(prim::uint16 code) const;
  const juce::Array<TheoryAnnotation>& getAnnotations() const { return annotations; }

  // The comparator of the sorted insert: -1 when the new annotation goes
  // before the one already listed, 1 after it, 0 when they compare equal.
  int compareElements(const TheoryAnnotation& added, const TheoryAnnotation& listed) const;

  // Compares a candidate (a student's entry, or an entry of a searched
  // score) with a pattern (the answer, or a search clause): 0 when it
  // matches, otherwise the difference bits of the first part that differs.
  // The pattern's empty fields match anything unless a strictness flag asks
  // for the candidate to leave them empty too.
  static int difference(const TheoryLineEntry& candidate, const TheoryLineEntry& pattern, int strictness);
  // The parts of the comparison: 0 or ScaleDegreeDiffers, 0 or KeyDiffers.
  static int scaleDegreeDifference(prim::uint16 candidate, prim::uint16 pattern, int strictness);
  static int keyDifference(prim::int16 candidateTonic, prim::int16 candidateMode, prim::int16 patternTonic,
                           prim::int16 patternMode, int strictness);

  // The entry as typed Roman-numeral text: the key ("C:", "f#:") when
  // direct, the numeral with its figures, then "=" and the second key and
  // chord of a pivot or "/" and the target of an applied chord
  // ("C:I=G:IV6", "V7/V").
  prim::String getRomanNumeralText() const;
  // The same text for typing over: the numerals of an entry that holds no
  // key of its own are written for keyInEffect, the key where the entry
  // stands and in which the text will be read again (the parser reads "VI"
  // as the lowered sixth in minor and the natural one in major). With no
  // key at all they are written as the parser reads them without one: as
  // in major ("bVI", "bVII"). A cadential six-four on the tonic is
  // written "Cad64" ("cad64" in minor), which is how its usage is typed.
  prim::String getRomanNumeralText(int keyInEffect) const;

private:
  // The Roman-numeral text with the numerals written for this key; with
  // typingOver, the cadential six-four keeps its usage.
  prim::String romanNumeralText(int key, bool typingOver) const;

  // The archive routine lives with the archive (graph/NodeArchive.h).
  friend void serialize(::Archive& archive, TheoryLineEntry& entry);

  prim::int32 redundant = 0;
  prim::int16 tonicization = 0;
  ChordType chordType;
  prim::int16 keyTonic = -1;
  prim::int16 keyMode = 0;
  prim::int16 keySignature = 0;
  prim::uint16 scaleDegree = 0;
  prim::int16 pitch = -1;
  prim::int16 octave = -1;
  ChordType chordType2;
  prim::int16 keyTonic2 = -1;
  prim::int16 keyMode2 = 0;
  prim::uint16 scaleDegree2 = 0;
  Interval interval = Interval(0);
  prim::int16 meter = 0;
  prim::Rational<long> duration;
  prim::String text;
  prim::int16 metricStress = 0;
  prim::int16 chordFunction = 0;
  prim::int16 chordUsage = 0;
  prim::int32 figure = 0;
  prim::int16 pitch2 = -1;
  prim::int16 octave2 = -1;
  prim::int32 inactive = 0;
  // Working fields of an analysis run; never stored.
  prim::int32 sonorityNumber = -1;
  prim::int32 keyRegion1 = -1;
  prim::int32 keyRegion2 = -1;
  prim::String figuredBass; // stored
  graph::Node* island = nullptr; // the island of the sonority; not owned, never stored
  PointDistribution points;
  juce::Array<TheoryAnnotation> annotations;
};
} // namespace menc
