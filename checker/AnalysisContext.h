#pragma once
// The state of one harmonic analysis of one score: its sonorities, the keys
// found in it (tonal centres) with the progressions that confirm them, one
// theory-line entry per sonority, and the engine's tables. A context lives on
// its caller's stack for one analysis and owns everything it builds; every
// run starts by resetting it.
#include "primitives/String.h"
#include "theory/AnalysisSettings.h"
#include "theory/ChordTables.h"
#include "theory/Sonority.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_core/juce_core.h>

namespace menc
{
class Music;
}

namespace norv
{
// One key found in the score.
class TonalCenter
{
public:
  // How one sonority reads in this key.
  struct Reading
  {
    int degree = 0; // scale-degree code; 0 when the sonority is not in the key
    menc::ChordType chordType;
    int tonicizedDegree = 0;  // the degree the chord is applied to; 0 when none
    int tonicizedQuality = 0; // triad quality of the tonicized chord; 0 when none
  };

  int tonic;    // spelling
  int mode = 0; // 0 while not known
  int index = -1;
  int confirmations = 0;
  juce::Array<Reading> readings; // one per sonority index

  TonalCenter(int tonic, int mode) : tonic(tonic), mode(mode) {}

  explicit TonalCenter(int tonic) : tonic(tonic) {}
};

// A progression that confirms a key: the earlier and later sonority of the
// link are its first and second sonority.
class KeyConfirmation : public SonorityLink
{
public:
  menc::Interval secondInterval{15}; // the reduced bass motion of a cadence point
  bool cadencePoint = false;
  TonalCenter* center;

  KeyConfirmation(Sonority* later, Sonority* earlier, TonalCenter* center)
      : SonorityLink(later, earlier), center(center)
  {
  }
};

class AnalysisContext
{
public:
  SonorityList sonorities;
  juce::OwnedArray<TonalCenter> tonalCenters;
  juce::OwnedArray<menc::TheoryLineEntry> entries; // one per sonority once the passes ran
  juce::OwnedArray<KeyConfirmation> confirmations;
  // (first, last) sonority indices of each run of entries without a key.
  juce::Array<int> gaps;
  int presetKey = 0;   // the score's first key code, from the walk
  int presetMeter = 0; // the score's first meter code, from the walk
  prim::String title;
  int number = 0;
  // No chord token of the score holds two or more notes: every note is its
  // own voice line.
  bool voicedTexture = false;
  AnalysisSettings settings;
  int assessmentType = 0;
  // The score's voice numbers, by which messages name the voices.
  juce::Array<int> voiceNumbers;

  explicit AnalysisContext(const AnalysisSettings& settings);
  AnalysisContext(const AnalysisContext&) = delete;
  AnalysisContext& operator=(const AnalysisContext&) = delete;

  const ChordTable& getChordTable() const { return chordTypeTable; }
  const ScaleDegreeTable& getScaleDegreeTable() const { return scaleDegreeTable; }

  // Resets the context and analyses the score.
  void run(menc::Music& music, int assessmentType);
  // Deletes every sonority, tonal centre, entry and confirmation and clears
  // what the walk filled in; settings, texture flag and tables stay.
  void reset();

  int getNumSonorities() const { return sonorities.size(); }
  // Null outside the list.
  Sonority* getSonority(int index) const { return sonorities[index]; }
  int getNumEntries() const { return entries.size(); }
  // Null outside the list.
  menc::TheoryLineEntry* getEntry(int index) const { return entries[index]; }

  TonalCenter* getHomeTonalCenter() const { return tonalCenters.getFirst(); }
  TonalCenter* getTonalCenter(int index) const { return tonalCenters[index]; }
  TonalCenter* findTonalCenter(int tonic) const;
  // The first centre of the tonic whose mode equals the given one; a centre
  // without a mode takes a given mode and is returned.
  TonalCenter* findTonalCenterByKey(int tonic, int mode);
  TonalCenter* getOrAddTonalCenter(int tonic);
  void numberTonalCenters();
  // Counts a confirmation of the tonic's centre by the progression from the
  // first to the second sonority.
  void addConfirmation(int tonic, Sonority* first, Sonority* second);
  void findGaps();
  int getNumTonalCenters() const { return tonalCenters.size(); }

  // The analysis passes after chord identification: root motions, keys and
  // their confirmations, one entry per sonority, the readings of every key,
  // pruning, the key of every entry, the entries' fields and the harmonic
  // functions.
  void analyze();
  // Stores the reduced root motion in every link between two chords.
  void computeRootMotions();
  // Marks a chord that repeats the previous sonority's chord: 2 exactly, 1
  // with the same root and kind otherwise.
  void markRedundantSonorities();

  // The keys the score visits, from progressions that confirm them, with
  // their modes and relative keys. The preset key's centre and its relative
  // come first.
  void findTonalCenters(int presetKeyCode);
  // Gives every centre without a mode one, from the chords its confirmations
  // resolve to or else from the signature nearer the preset key's.
  void decideModes(int presetKeyCode);
  // Appends the relative key of every centre from position 2 on that has
  // none yet.
  void addRelativeKeys();
  // The root lies a perfect fifth above the tonic (or a fourth below).
  static bool isHomeDominant(int rootSpelling, int tonicSpelling);
  // A major triad whose third the preset key's signature does not hold.
  static bool hasForeignThird(menc::ChordType chordType, int thirdSpelling, int presetKeyCode);

  // Fills the centre's reading of every sonority.
  void readTonalCenter(TonalCenter& center);
  // Removes unconfirmed centres that explain nothing another centre does not
  // explain as well, then numbers the rest.
  void pruneTonalCenters();
  // The position of the centre that is redundant beside the other; -1 when
  // neither is, -2 when both read exactly the same sonorities.
  int compareTonalCenters(int a, int b) const;

  // Decides the centre of every entry, marks applied chords in the readings
  // and pivots between keys.
  void assignTonalCenters();
  // Spreads the earlier centre forwards from a and the later one backwards
  // from b as far as each reads, with a pivot where they meet.
  void fillBetween(TonalCenter* a, TonalCenter* b, TonalCenter* home, int first, int last);
  // The cadence points of the score in score order: its last sounding
  // sonority and every sounding phrase end, each with the chord before it.
  void collectCadencePoints(juce::OwnedArray<KeyConfirmation>& points) const;
  // Marks entry i as a pivot from the first centre to the second when the
  // second reads it.
  void copyTonalCenterReading(int index, TonalCenter* first, TonalCenter* second);

  // Key, degrees, tonicization, pivot, figured bass and the inactive flag of
  // every entry, from the centres the entries were given.
  void analyzeSonorityEntry();
  // Tonic, predominant and dominant groups, the cadential six-four and the
  // predominant submediant.
  void assignHarmonicFunctions();

  // Appends the note records of the sonority that are newly struck; strict
  // also leaves out notes whose pitch sounded before. True when anything was
  // appended.
  bool collectChangedNotes(const Sonority& sonority, juce::Array<Sonority::NoteInfo*>& list, bool strict) const;
  // Appends the normalised close position of the notes and returns the chord
  // type it forms in the chord-type table (empty when none).
  menc::ChordType identifyFromNotes(const juce::Array<Sonority::NoteInfo*>& notes,
                                    juce::Array<menc::Note>& normalized) const;

  // Chord identification by beat groups: a sonority on a beat and the
  // off-beat sonorities up to the next beat share the beat's chord, sought
  // among the notes that matter harmonically when the beat sonority's own
  // notes form none; then the group's non-harmonic tones are classified.
  // Sonorities before the first beat keep their own chords.
  void identifyChords();

  // The notes of a group's beat sonority, sorted two ways: newly struck
  // (their pitch did not sound just before) or held, rests included; and
  // lasting through the group or short.
  struct BeatNotes
  {
    juce::Array<Sonority::NoteInfo*> newNotes, heldNotes, lastingNotes, shortNotes;
  };
  void collectBeatNotes(const juce::Array<Sonority*>& group, BeatNotes& notes) const;
  // The group's chord, from the beat sonority (first of the group) and the
  // secondary sonority (or null); assigned to the beat sonority when found.
  void identifyChord(const juce::Array<Sonority*>& group, Sonority* secondary);
  // The chord of the sonority before, for a beat sonority left without one
  // whose bass and other held notes are all members of that chord.
  void continueHeldChord(Sonority& sonority, const BeatNotes& notes);
  // Whether a held note and the held bass were both members of the chord
  // before, so that their dissonance is that chord's, not a suspension.
  static bool heldWithBass(const Sonority& sonority, const Sonority::NoteInfo& note,
                           const Sonority::NoteInfo* bass, const BeatNotes& notes);
  void collectNewNotes(const Sonority& sonority, juce::Array<Sonority::NoteInfo*>& list) const;
  // The list holds the note itself or a note of equal pitch.
  static bool containsPitch(const juce::Array<Sonority::NoteInfo*>& list, const Sonority::NoteInfo* note);
  // The note sounds, and every later sonority of the group has a note of its
  // pitch.
  static bool sustainsThroughGroup(const Sonority::NoteInfo& note, const juce::Array<Sonority*>& group);
  // The chord over the given bass (voice bassVoice of the beat sonority) from
  // the other notes of the beat sonority, dissonant held and new notes
  // replaced by their resolutions where asked; its normalised notes go to
  // the list.
  menc::ChordType collectChordTones(const Sonority& sonority, const Sonority* secondary,
                                    const Sonority::NoteInfo* bass, int bassVoice, bool replaceHeld, bool replaceNew,
                                    const BeatNotes& notes, juce::Array<menc::Note>& normalized) const;
  // Where a note of the sonority resolves: its voice's next pitch when that
  // lies a step below, or a step below on the next beat; null when it does
  // not resolve. strong accepts a next beat of any stress.
  static Sonority* findResolution(const Sonority& sonority, const Sonority::NoteInfo& note, bool strong);
  // The note of the secondary sonority that replaces a dissonant note: one of
  // the same score voice, else its lowest sounding note when that lies a
  // minor or major second away and is consonant with the bass.
  static Sonority::NoteInfo* findStepResolution(const Sonority::NoteInfo& note, const Sonority& secondary,
                                                menc::Note bass);
  // Whether the chord over the beat's own bass beats the one over the
  // secondary sonority's bass.
  static bool prefersBassChord(menc::ChordType fromBass, menc::ChordType fromSecondaryBass);
  // A consonance, or either note a rest.
  static bool isConsonantWith(menc::Note a, menc::Note b);
  // A dominant seventh moving to the major or minor triad a fourth above;
  // a diminished chord moving to the one a minor second above.
  static bool resolvesByFourth(const Sonority& from, const Sonority& to);
  static bool resolvesByStep(const Sonority& from, const Sonority& to);

  // Gives each sounding, unclassified note of the sonority a tone code from
  // the way its voice moves into and out of it. Always true.
  bool classifyNonHarmonicTones(Sonority& sonority);
  // The code of the note in the voice, from its previous note and the note
  // of the comparison sonority; may turn the previous note into a changing
  // tone as well.
  static int classifyTone(Sonority& previous, const Sonority& sonority, const Sonority& next, int voice);
  // Stores the code in the voice from the sonority on while the voice holds
  // the same note, leaving codes that already name a non-harmonic tone.
  static void spreadToneCode(Sonority& sonority, const Sonority::NoteInfo* note, menc::NonHarmonicToneCode code,
                             int voice);

  // The figured bass of the sonority's chord in the key: up to three lines,
  // highest figure first, joined by "\n"; empty when there is nothing to
  // write.
  static prim::String analyzeFiguredBass(const Sonority& sonority, int keyCode);

  // -- Part-writing checks ---------------------------------------------------
  // A flow that is an assessment; several checks record a lower level
  // otherwise.
  bool isAssessed() const { return assessmentType != 0; }
  // Null for an empty score.
  Sonority* getFirstSonority() const { return sonorities[0]; }
  // The number by which texts name a voice of the sonority: the score's own
  // number of the voice's note, so that the student reads the voice as the
  // score numbers it whatever the staves. A voice the sonority lacks falls
  // back to the score's voice numbers taken from the bass up.
  prim::String getVoiceName(const Sonority& sonority, int voice) const;

  // Records a finding on the sonority's entry, with its name, label and
  // explanation, in the entry's order. An off-beat finding that the last
  // on-beat sonority before it already carries (same code, level and data)
  // is not recorded again; a sonority without an entry records nothing.
  void addError(const Sonority& sonority, prim::uint16 code, prim::uint16 level, prim::int32 data1,
                prim::int32 data2);
  // A copy of the entry's first annotation equal to the four numbers, or an
  // empty annotation.
  static menc::TheoryAnnotation findSameAnnotation(const menc::TheoryLineEntry& entry, prim::uint16 code,
                                                   prim::uint16 level, prim::int32 data1, prim::int32 data2);

  // Runs every check over the score, sonority by sonority. In a chordal
  // texture only the missing-member and chromatic-chord checks run.
  void checkPartWriting();
  // Spacing, crossing and (against the previous chord) overlap; nothing when
  // a voice of the sonority rests.
  void checkVoicing(const Sonority& sonority, const Sonority* previous);
  void checkSpacing(const Sonority& sonority);
  void checkVoiceCrossing(const Sonority& sonority);
  void checkVoiceOverlap(const Sonority& sonority, const Sonority& previous);

  // Melodic intervals and parallel, direct and contrary perfect intervals
  // from the earlier sonority to the later one, recorded on the earlier.
  void checkVoiceLeading(const Sonority& earlier, const Sonority& later);
  void checkAugmentedMelodicInterval(const Sonority& earlier, const juce::Array<menc::Interval>& intervals);
  // Diminished melodic leaps; no check calls it.
  void checkDiminishedMelodicInterval(const Sonority& earlier, const juce::Array<menc::Interval>& intervals);
  void checkParallelMotion(const Sonority& earlier, const Sonority& later,
                           const juce::Array<menc::Interval>& intervals);

  // Missing members, then (voiced texture) the seventh's doubling and
  // resolution; nothing when a voice rests.
  void checkChordMembers(const Sonority& sonority);
  void checkMissingMembers(const Sonority& sonority);
  void checkSeventhResolution(const Sonority& sonority);
  // The doubled and the unresolved leading tone of a dominant or
  // leading-tone chord.
  void checkLeadingTone(const Sonority& sonority);
  // The Neapolitan chord's inversion, doubling and motion, or the
  // augmented-sixth check.
  void checkChromaticChords(const Sonority& sonority);
  // The augmented sixth above the bass, its doubling, its outward resolution
  // and the chord it moves to.
  void checkAugmentedSixth(const Sonority& sonority, const Sonority& next);

  // Reports on standard output.
  void printScore() const;
  void printSonorities() const;
  // The findings of every entry: explanations with the flag, else names.
  void printAnnotations(bool explanations) const;
  static void printStatistics(int scores, int sonorityCount, int loadingMs, int analysisMs, int graphMs);
  // Rebuilds the gap list and prints the gaps that matter.
  void printGaps();
  // One line: Roman numerals with the flag, else function letters.
  void printRomanNumerals(bool numerals) const;
  void printFiguredBass() const;
  // The centres with their confirmations, then each sonority's reading in
  // every centre, in blocks of the given number of columns.
  void printTonalCenters(int columns) const;
  // The pad text (width - length of the text) times, then the text.
  static void printPadded(const prim::String& text, int width, const char* pad);

private:
  ChordTable chordTypeTable;
  ScaleDegreeTable scaleDegreeTable;
  // The two-note chords identification falls back on (buildIncompleteChordTable).
  ChordTable incompleteChordTable;
  // Working list of the voice-leading check, reused from pair to pair.
  juce::Array<menc::Interval> melodicIntervals;
};

// The key of a tonal centre as the reports print it: the tonic in symbols,
// lower case for minor and dorian, "?" after it while the mode is unknown.
prim::String tonalCenterName(const TonalCenter& center);

// The texts of the notes with their octaves in the style (menc::TextStyle),
// joined by blanks.
prim::String notesToText(const juce::Array<menc::Note>& notes, int style = menc::SymbolsStyle);

// The two-note chords that identification accepts: major and minor triads
// without their fifth, in root position and first inversion.
void buildIncompleteChordTable(ChordTable& table);
} // namespace norv
