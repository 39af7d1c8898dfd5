#pragma once
// The MusicXML reader: turns a parsed, validated part-wise document into an
// imported score (menc::Score). It reads the header and the part list, then
// each part measure by measure into a flat, time-ordered list of score records,
// and distributes each part's records over its monophonic voices.
//
// Messages go to the document's list as "Error: MusicXML" or "Warning: MusicXML",
// then " in part P measure M" while a part is read, then ": " and the text. Any
// error makes the whole import fail; warnings never do.
#include "graph/ScoreData.h"
#include "import/Score.h"
#include "import/XercesXmlDocument.h"
#include "import/XmlAccess.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

namespace menc
{
class BarlineData;

// Every voice holds its own copy of its part's clefs, keys, meters, tempo
// marks and barlines; a score whose voices would hold more than this many is
// refused. The largest orchestral scores hold a few hundred thousand.
constexpr juce::int64 MaxVoiceMeasureRecords = 2000000;

class MusicXmlDocument : public XercesXmlDocument
{
public:
  // Reads the parsed document into a new score owned by the caller, or null
  // when the document holds no score or any error was reported.
  Score* createScore();

  // The reader's message channel.
  void reportError(const prim::String& text);
  void reportWarning(const prim::String& text);

  struct Header
  {
    prim::String title, number, composer, rights;
    juce::Array<int> analyses;
  };
  void readHeader(const XmlElement* root, Header& header);

  // One part element per score-part, in score-part order, with its name and
  // instrument code. False (with an error) when a score-part has no part-name
  // or no part element.
  bool readPartList(const XmlElement* root, juce::Array<XmlElement*>& parts, juce::StringArray& names,
                    juce::Array<int>& instruments);

  // Reads one part into a flat record list (owned by the caller, also after a
  // refusal). staves and voices are the part's numbering lists (base first,
  // then the numbers the scan found). False when the part is refused.
  bool readPart(const XmlElement* part, int partNumber, juce::Array<ScoreData*>& records,
                const juce::Array<int>& staves, const juce::Array<int>& voices);
  // Warns of each part that has fewer measures than the longest, given the
  // parts' names and measure counts in part order.
  void warnOfShortParts(const juce::StringArray& names, const juce::Array<int>& measureCounts);

  // The pieces of readPart, each reporting its own errors.
  bool readAttributes(const XmlElement* attributes, int partNumber, const juce::Array<int>& staves, int& divisions,
                      prim::Rational<long>& measureLength, juce::Array<ScoreData*>& clefs,
                      juce::Array<ScoreData*>& keys, juce::Array<ScoreData*>& meters);
  bool readDirection(const XmlElement* direction, int& tempo, prim::String& words);
  bool readBackupOrForward(const XmlElement* element, int divisions, prim::Rational<long>& duration);
  bool readBarline(const XmlElement* barline, int& kind, bool& isRight, bool& invisible);

  // What the note reader gives for one note element.
  struct NoteValues
  {
    prim::Rational<long> duration;
    Note pitch = Note::invalid();
    juce::Array<unsigned short> marks;
    juce::Array<unsigned short> beams;
    juce::Array<short> ties;
    bool chord = false;
    bool invisible = false;
    int voice = 0;
    int staff = 0;
    NoteData::Marks rhythm;
  };
  enum class NoteReading
  {
    use,         // make a record of it
    drop,        // grace notes, notes of no duration and refused notes: take no time
    replaceRest, // unreadable: a rest of its duration stands in its place
  };
  NoteReading readNote(const XmlElement* note, int divisions, NoteValues& values);
  bool readNotations(const XmlElement* notations, NoteValues& values);

  // Places a chord tone after the note it belongs to (the last non-chord note
  // of its voice in the measure that starts at measureStart, after the chord
  // tones already attached to it), taking its beat; without such a note the
  // chord tone is dropped with a warning. Takes ownership of the chord tone
  // either way.
  void addChordTone(juce::Array<ScoreData*>& records, NoteData* chordTone, int measureStart);
  // A chord tone written longer or shorter than the note it sounds with takes
  // that note's length, with a warning (once a measure); a fermata written on
  // it goes to that note, which holds the chord's marks.
  void fitChordTone(NoteData* chordTone, NoteData* start, int measureStart);
  int chordLengthWarnedAt = -1; // the measure start of the last such warning
  int typeLengthWarnedAt = -1;  // the measure of the last note whose type its duration overruled
  // Whether the measure being read counts its notes by their duration
  // elements where their written types say otherwise
  // (durationsCountTheMeasure).
  bool durationsCount = false;
  // The longest content any part writes in each measure element, by index:
  // the length an empty measure rests for where the parts write it short.
  std::vector<prim::Rational<long>> longestMeasures;

  // How a transposing instrument's written notes move to the pitches they
  // sound: letter steps and semitones (octave changes included).
  struct Transposition
  {
    int diatonic = 0, chromatic = 0;
  };
  // Reads the transpose elements of an attributes element into the part's
  // transpositions (one for the staff it numbers, or for every staff).
  void readTranspositions(const XmlElement* attributes, const juce::Array<int>& staves);
  // The transposition in force on a global staff of the current part.
  Transposition transpositionOf(int staff) const;

  // The reader's state while it works.
  prim::String currentPart;
  std::map<int, Transposition> transpositions;
  // The key code in force on each global staff of the current part.
  std::map<int, int> keysInForce;
  // Whether a clef, key or meter names a staff on which the part writes no
  // note; such a staff is warned of once (its number in this set).
  bool forStaffWithoutNotes(const XmlElement* element, const juce::Array<int>& staves);
  std::set<int> staffWithoutNotesWarned;
  // Whether the score is written at concert pitch, its transpositions only
  // telling how the parts are written out.
  bool concertScore = false;
  // The staves (as the part numbers them, 0 for all of them) of the current
  // part that are in a passage of rhythm slashes: a measure style that shows
  // their notes as slashes, until it is stopped.
  std::set<int> slashStaves;
  // The voices of the current part that are counted once per staff.
  juce::Array<int> splitVoices;
  // The numbers of the tuplets each voice (voiceKey) of the current part has
  // started and not yet stopped. Tuplets of different voices may sound at
  // once, told apart by their numbers; only a tuplet started inside another
  // of its own voice is nested.
  std::map<int, std::set<int>> openTuplets;
  // The tuplet numbers that a grace note started in each voice (voiceKey):
  // the grace note is left out, and the note it leads to starts the tuplet.
  std::map<int, int> graceTupletStarts;
  int currentMeasure = 0;
  short firstClef = 0, firstKey = 0, firstMeter = 0;
  ScoreInfo info;

private:
  void insertScoreData(juce::Array<ScoreData*>& records, ScoreData* record, bool afterBackup,
                       const prim::Rational<long>& position, int measureStart);
  void addMissingClefs(juce::Array<ScoreData*>& records, int partNumber, const juce::Array<int>& staves,
                       int measureStart);
  void prefixMessage(prim::String& message) const;

  // Where the last chord tone went when it went to the end of the list: the
  // next tone of the same chord goes right after it, found without a search
  // (a search per tone made a chord of many tones take quadratic time).
  struct LastChordTone
  {
    const juce::Array<ScoreData*>* records = nullptr;
    const NoteData* tone = nullptr;
    NoteData* start = nullptr;
    int size = 0; // the list's length after the tone was placed
  } lastChordTone;

  // Where the last note written after a backup went. The notes of a measure
  // stand in order of their onsets, so a later note that starts no earlier
  // goes after it, found by a walk forward from there instead of a search
  // back from the measure's end (which made a long measure take quadratic
  // time). Held only while the note is still at that index.
  struct LastInserted
  {
    const juce::Array<ScoreData*>* records = nullptr;
    const NoteData* note = nullptr;
    int index = -1;
    int measureStart = -1;
  } lastInserted;

  // The note of each voice that a search back from the end of the measure
  // would meet first: the list holds the measure's notes in order of onset,
  // so it is the voice's latest note, the last written of those that start
  // together. Lets a chord tone after a backup find its note without the
  // search.
  std::map<int, const NoteData*> latestInVoice;
  int latestMeasureStart = -1;
  void noteLatest(const NoteData* note, int measureStart);
  // Moves a clef, key or meter just put into the measure in front of the
  // records of a later kind that it joins in the same instant.
  void keepAttributeOrder(juce::Array<ScoreData*>& records, ScoreData* record, int measureStart);

  // The time each clef of the measure stands at. A note written after a
  // backup goes after the clefs that follow the note before it and stand no
  // later than it, so a clef changed in the middle of a staff's measure holds
  // for the notes written after it.
  std::map<const ScoreData*, prim::Rational<long>> clefTimes;
  int clefTimesMeasureStart = -1;
};

// The voice and staff numbers a part's notes use, each in order of first
// appearance (grace, cue and chord notes included; voice and staff 1 for a
// note without one).
// The voices of splitVoices count once per staff (voiceKey).
void scanVoicesAndStaves(const XmlElement* part, juce::Array<int>& voices, juce::Array<int>& staves,
                         const juce::Array<int>& splitVoices = {});

// The voice numbers of a part that two staves use at the same time: a voice
// whose notes come back on another staff after a backup in one measure.
juce::Array<int> findVoicesSharedByStaves(const XmlElement* part);

// The number of a voice element's text: its leading integer, 0 for an empty
// text, and for a text that names the voice by a word (the format allows any
// text) a number of its own, below every number written as one.
int readVoiceNumber(const prim::String& text);

// The voice a note's voice element names (readVoiceNumber); voice 1 when it
// names none, as a part whose notes name their voices may leave it out on a
// measure's rest.
int readNoteVoice(const XmlElement* voice);

// The staff a note's staff element names; staff 1 when it names none (the
// format's default, as a part that has one staff at first writes it).
int readStaffNumber(const XmlElement* staff);

// The number a note's voice is counted by: the voice number itself, or, for
// a voice of splitVoices, a number of its own for each staff.
int voiceKey(int voice, int staff, const juce::Array<int>& splitVoices);

// The global number of a MusicXML staff or voice number: the list's base (its
// first entry) plus the number's place among the found numbers; the base for a
// number that is not among them.
int mapToGlobalNumber(const juce::Array<int>& numbers, int number);

// Whole-note length of a MusicXML note type ("quarter" 1/4, ...), the empty
// rational for an unknown type.
prim::Rational<long> getNoteTypeDuration(const prim::String& type);

// A note's length from its written type, dots and tuplet ratio; from the
// duration element only when the type is missing.
prim::Rational<long> getNoteDuration(const NoteData::Marks& rhythm);

// Whether a measure element's notes are to be counted by their duration
// elements where their written types give another length by a division or
// more: the durations fill the measure, every voice to its end (or no voice
// past it), better than the types do. A file's time, its backups and forwards
// included, is counted in durations, but some writers count it by the types
// and put slips in the durations. divisions and measureLength are those in
// force where the measure starts.
bool durationsCountTheMeasure(const XmlElement* measure, int divisions, prim::Rational<long> measureLength);

// How far the notes, forwards and backups of each measure element of a part
// reach, by index; divisions are followed from measure to measure.
std::vector<prim::Rational<long>> measureContentLengths(const XmlElement* part);

// The length a note element (neither grace note nor chord tone) takes in its
// measure: its written type's where its duration element only rounds it to
// whole divisions (a tuplet's share, less than a division away), else its
// duration element's; the empty rational when neither tells one.
prim::Rational<long> roundedNoteLength(const XmlElement* note, int divisions);

// A count of divisions (a whole number, or one with a fraction part) as a
// length in whole notes; the empty rational for no count above 0.
prim::Rational<long> countLength(const prim::String& text, int divisions);

// The fraction nearest to x with a denominator up to largest (only powers of
// two when asked), normalised.
prim::Rational<long> approximateRational(double x, int largest, bool powersOfTwo);

// The pitch a written note sounds under a transposition; the invalid note
// when that needs more than a double sharp or flat or leaves octaves 0 to 9.
// Rests and invalid notes stay as they are.
Note soundingPitch(const Note& written, const MusicXmlDocument::Transposition& transposition);

// A pitch from its text: letter, accidental ("s", "#", "Sharp", "f", "b",
// "Flat", doubled or "Double..." forms, "n"/"Natural" or none) and one octave
// digit (4 when missing); "R" is the rest; anything else the empty pitch.
Note pitchFromText(const prim::String& text);

// Distributes a part's flat record list over its monophonic voices, filling
// silent stretches with rests; every record moves into exactly one voice (the
// non-note records to the first voice, clones to the others). The caller then
// empties the list without deleting.
void createVoices(Part& part, const juce::Array<ScoreData*>& records);
} // namespace menc
