// Reading a part measure by measure: attributes, notes, tempo marks, forward
// and backup, barlines, and the checks of the first measure.
#include "import/MusicXmlDocument.h"

#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"
#include "tonal/KeyCode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace menc
{
namespace
{
using Rational = prim::Rational<long>;

const Rational quarter(1, 4);

bool textIs(const prim::String& text, const char* word)
{
  return text.juceString().equalsIgnoreCase(word);
}

void deleteAll(juce::Array<ScoreData*>& a, juce::Array<ScoreData*>& b, juce::Array<ScoreData*>& c)
{
  deleteScoreData(a);
  deleteScoreData(b);
  deleteScoreData(c);
}

// The mode number of a key's mode text; 0 for an unknown mode. Aeolian and
// ionian are the minor and major modes under their church names.
int modeNumber(const prim::String& text)
{
  struct Mode
  {
    const char* name;
    int number;
  };
  static const Mode modes[] = {{"major", 1},  {"minor", 6},      {"dorian", 2},  {"phrygian", 3}, {"lydian", 4},
                               {"mixolydian", 5}, {"aeolian", 6}, {"ionian", 1}, {"locrian", 7}};
  for (const auto& m : modes)
    if (textIs(text, m.name))
      return m.number;
  return 0;
}

int clefCode(const prim::String& sign, int line)
{
  struct Clef
  {
    const char* sign;
    int line;
    int code;
  };
  static const Clef clefs[] = {{"G", 1, 15}, {"G", 2, 1},  {"F", 3, 13}, {"F", 4, 2},  {"F", 5, 14},
                               {"C", 1, 7},  {"C", 2, 8},  {"C", 3, 9},  {"C", 4, 11}, {"C", 5, 12}};
  for (const auto& c : clefs)
    if (textIs(sign, c.sign) && line == c.line)
      return c.code;
  return 0;
}

// The line a clef sign stands on when its clef names none.
int usualLine(const prim::String& sign)
{
  return textIs(sign, "G") ? 2 : textIs(sign, "F") ? 4 : textIs(sign, "C") ? 3 : 0;
}

// Semitones of the natural letters C to B above C.
const int letterSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Places of the natural letters C to B on the line of fifths (C 0, G 1, F -1).
const int letterFifths[7] = {0, 2, 4, -1, 1, 3, 5};

int floorDivide(int a, int b)
{
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The letter step and accidental of C moved by a transposition, as a place
// on the line of fifths: how many fifths a key moves.
int transpositionFifths(const MusicXmlDocument::Transposition& t)
{
  const int octave = floorDivide(t.diatonic, 7), letter = t.diatonic - 7 * octave;
  const int accidental = t.chromatic - (12 * octave + letterSemitones[letter]);
  return letterFifths[letter] + 7 * accidental;
}

prim::String accidentalCount(int fifths)
{
  if (fifths == 0)
    return "no accidentals";
  const int n = fifths < 0 ? -fifths : fifths;
  prim::String text(n);
  text << (fifths < 0 ? " flat" : " sharp");
  if (n > 1)
    text << "s";
  return text;
}
} // namespace

Note soundingPitch(const Note& written, const MusicXmlDocument::Transposition& t)
{
  if ((t.diatonic == 0 && t.chromatic == 0) || written.isEmpty() || written.isRest() || written.getLetter() > 6 ||
      written.getAccidental() > DoubleSharp)
    return written;
  const int position = written.getDiatonicPosition() + t.diatonic;
  const int octave = floorDivide(position, 7), letter = position - 7 * octave;
  const int semitones = 12 * written.getOctave() + letterSemitones[written.getLetter()] +
                        (written.getAccidental() - Natural) + t.chromatic;
  const int accidental = semitones - (12 * octave + letterSemitones[letter]);
  if (accidental < -2 || accidental > 2 || octave < 0 || octave > 9)
    return Note::invalid();
  return Note(letter, accidental + Natural, octave);
}

void MusicXmlDocument::readTranspositions(const XmlElement* attributes, const juce::Array<int>& staves)
{
  if (concertScore)
    return;
  for (const XmlElement* c = firstChild(attributes); c != nullptr; c = nextSibling(c))
    if (hasNameIgnoringCase(c, "transpose") && !forStaffWithoutNotes(c, staves))
    {
      Transposition t;
      // Numbers are cut to a range no transposition leaves, so that the
      // sums below stay small whatever a file says.
      const auto bounded = [](const XmlElement* e) { return juce::jlimit(-1000, 1000, readInteger(getText(e))); };
      const XmlElement* chromatic = findChild(c, "chromatic");
      const XmlElement* diatonic = findChild(c, "diatonic");
      t.chromatic = chromatic != nullptr ? bounded(chromatic) : 0;
      // Without a letter step the nearest one is meant (a major second down
      // for -2, a perfect fifth down for -7).
      t.diatonic = diatonic != nullptr ? bounded(diatonic) : int(std::lround(double(t.chromatic) * 7.0 / 12.0));
      if (const XmlElement* octaves = findChild(c, "octave-change"))
      {
        const int n = bounded(octaves);
        t.chromatic += 12 * n;
        t.diatonic += 7 * n;
      }
      // A file may say anything; a transposition of more than a few octaves
      // is none a player reads.
      if (std::abs(t.chromatic) > 48 || std::abs(t.diatonic) > 28)
        t = Transposition();
      const prim::String number = getAttribute(c, "number");
      if (number.isEmpty())
      {
        transpositions.clear();
        for (int i = 0; i < staves.size(); i++)
          transpositions[mapToGlobalNumber(staves, i == 0 ? 0 : staves[i])] = t;
      }
      else
      {
        transpositions[mapToGlobalNumber(staves, readInteger(number))] = t;
      }
    }
}

// A part's staves are those its notes stand on. A staff the part declares
// but writes no shown note on (a piano's left hand that rests throughout,
// written with forwards or hidden rests) has no staff of its own: its clef, key and meter, counted as
// the first staff's, stood there beside that staff's own, and the first
// staff's notes were drawn in the other staff's clef, far off the staff.
bool MusicXmlDocument::forStaffWithoutNotes(const XmlElement* element, const juce::Array<int>& staves)
{
  const int number = readInteger(getAttribute(element, "number"));
  // A part without notes has the one staff everything stands on.
  if (number <= 0 || staves.size() < 2)
    return false;
  for (int i = 1; i < staves.size(); i++)
    if (staves[i] == number)
      return false;
  if (staffWithoutNotesWarned.insert(number).second)
  {
    prim::String text = "Staff ";
    text << number << " shows no notes; it is left out with its clef, key and meter.";
    reportWarning(text);
  }
  return true;
}

MusicXmlDocument::Transposition MusicXmlDocument::transpositionOf(int staff) const
{
  const auto found = transpositions.find(staff);
  return found != transpositions.end() ? found->second : Transposition();
}

bool MusicXmlDocument::readAttributes(const XmlElement* attributes, int partNumber, const juce::Array<int>& staves,
                                      int& divisions, Rational& measureLength, juce::Array<ScoreData*>& clefs,
                                      juce::Array<ScoreData*>& keys, juce::Array<ScoreData*>& meters)
{
  // A transposing instrument's notes and keys are written as it reads them;
  // the score holds them as they sound. The transposition stands after the
  // keys in the element but holds for them too.
  readTranspositions(attributes, staves);
  for (const XmlElement* c = firstChild(attributes); c != nullptr; c = nextSibling(c))
  {
    if ((hasNameIgnoringCase(c, "clef") || hasNameIgnoringCase(c, "key") || hasNameIgnoringCase(c, "time")) &&
        forStaffWithoutNotes(c, staves))
      continue;
    if (hasNameIgnoringCase(c, "measure-style"))
    {
      for (const XmlElement* s = firstChild(c); s != nullptr; s = nextSibling(s))
        if (hasNameIgnoringCase(s, "slash"))
        {
          const int staff = readInteger(getAttribute(c, "number"));
          if (textIs(getAttribute(s, "type"), "start"))
            slashStaves.insert(staff);
          else
            slashStaves.erase(staff);
        }
    }
    else if (hasNameIgnoringCase(c, "divisions"))
    {
      const prim::String text = getText(c);
      // Durations are counted in divisions as read; a count beyond the int
      // range cannot be held, and cutting it would put every note out of time.
      const long long value = readLongInteger(text);
      if (value < 1 || value > INT_MAX)
      {
        reportError("Unrecognized divisions value " + text + ".");
        return false;
      }
      divisions = static_cast<int>(value);
    }
    else if (hasNameIgnoringCase(c, "key"))
    {
      // Children are found by name: a key change may lead with the cancel
      // element that names the naturals of the previous key.
      const XmlElement* fifthsElement = findChild(c, "fifths");
      if (fifthsElement == nullptr)
      {
        reportError("Unsupported key signature: only key signatures given by their number of fifths are read.");
        return false;
      }
      const int staff = mapToGlobalNumber(staves, readInteger(getAttribute(c, "number")));
      const prim::String fifthsText = getText(fifthsElement);
      // Cut to a range the check below refuses, before the transposition
      // is added.
      const int fifths =
          juce::jlimit(-1000, 1000, readInteger(fifthsText)) + transpositionFifths(transpositionOf(staff));
      const XmlElement* modeElement = findChild(c, "mode");
      // A mode of "none" says only that the file names no mode.
      const prim::String modeText = modeElement != nullptr ? prim::String(getText(modeElement).juceString().trim()) : prim::String();
      const bool modeGiven = modeText.isNotEmpty() && !textIs(modeText, "none");
      int mode = 1;
      if (modeGiven)
      {
        mode = modeNumber(modeText);
        if (mode == 0)
        {
          reportError("Unrecognized key signature mode " + modeText + ".");
          return false;
        }
      }
      // A key code holds -7 to 7 fifths; more would spill into the mode.
      if (fifths < -7 || fifths > 7)
      {
        reportError("Unrecognized key signature fifths " + fifthsText + ".");
        return false;
      }
      // The staves the key holds for: the one it numbers, or all of the part's.
      std::vector<int> covered;
      if (getAttribute(c, "number").isEmpty())
        for (int i = 0; i < staves.size(); i++)
          covered.push_back(mapToGlobalNumber(staves, i == 0 ? 0 : staves[i]));
      else
        covered.push_back(staff);
      // The key already in force on every staff it covers, or 0.
      int inForce = -1;
      for (const int s : covered)
      {
        const auto found = keysInForce.find(s);
        const int code = found != keysInForce.end() ? found->second : 0;
        inForce = inForce < 0 || inForce == code ? code : 0;
      }
      // A signature restated without its mode (as beside a change of
      // instrument) is the key in force, not a turn to major.
      const bool sameSignature = inForce > 0 && KeyCode::getIndex(inForce) == fifths + 8;
      if (!modeGiven && !sameSignature)
        reportWarning("A key-signature element with " + accidentalCount(fifths) + " does not have a mode." +
                      " You must assign modes to all key-signature elements.");
      const int code = !modeGiven && sameSignature ? inForce : KeyCode::make(fifths + 8, mode);
      firstKey = static_cast<short>(code);
      // A key that restates the key in force (a courtesy signature, or the
      // signature written again with a transposing instrument's change) is
      // left out: it changes nothing, and written in one part only it stood
      // against the other parts' notes and the score was refused.
      if (code == inForce)
        continue;
      for (const int s : covered)
        keysInForce[s] = code;
      keys.add(new KeyData(code, partNumber, staff));
    }
    else if (hasNameIgnoringCase(c, "time"))
    {
      // Every beats and beat-type pair counts: a composite signature
      // ("2/4+3/8") is no meter of the table and is refused as a whole
      // rather than read as its first fraction; a time without a meter
      // (senza misura) is refused by name.
      prim::String text;
      for (const XmlElement* t = firstChild(c); t != nullptr; t = nextSibling(t))
        if (hasNameIgnoringCase(t, "beats"))
          text << (text.isNotEmpty() ? "+" : "") << getText(t);
        else if (hasNameIgnoringCase(t, "beat-type"))
          text << "/" << getText(t);
        else if (hasNameIgnoringCase(t, "senza-misura"))
          text = "senza-misura";
      const int code = getMeterType(text);
      if (code == 0)
      {
        reportError("Failed to import meter element " + text + ".");
        return false;
      }
      const int staff = mapToGlobalNumber(staves, readInteger(getAttribute(c, "number")));
      measureLength = getMeterDuration(code);
      meters.add(new MeterData(code, partNumber, staff));
      firstMeter = static_cast<short>(code);
    }
    else if (hasNameIgnoringCase(c, "clef"))
    {
      // Found by name: an octave change may stand where the line would be,
      // and without a line the sign sits on its usual line.
      const prim::String sign = getText(findChild(c, "sign"));
      const XmlElement* line = findChild(c, "line");
      const prim::String lineText = getText(line);
      int code = clefCode(sign, line != nullptr ? readInteger(lineText) : usualLine(sign));
      // The treble clef with an 8 below (the tenor voice's) is a clef of its
      // own: the notes, written at the pitch they sound, stand an octave
      // higher on its staff. Other octave changes are drawn as their plain
      // clef, the notes an octave off the staff but at their pitch.
      if (code == clefCode("G", 2) && readInteger(getText(findChild(c, "clef-octave-change"))) == -1)
        code = 10;
      if (code == 0)
      {
        if (textIs(sign, "G") || textIs(sign, "F") || textIs(sign, "C"))
        {
          prim::String text = "Failed to import ";
          text << sign.juceString().toUpperCase() << " clef element on staff line " << lineText;
          reportError(text);
        }
        else
          reportError("Failed to import clef element sign " + sign);
        return false;
      }
      const int staff = mapToGlobalNumber(staves, readInteger(getAttribute(c, "number")));
      clefs.add(new ClefData(code, partNumber, staff));
      firstClef = static_cast<short>(code);
    }
  }
  return true;
}

bool MusicXmlDocument::readDirection(const XmlElement* direction, int& tempo, prim::String& words)
{
  tempo = 0;
  for (const XmlElement* c = firstChild(direction); c != nullptr; c = nextSibling(c))
  {
    if (hasNameIgnoringCase(c, "direction-type"))
    {
      for (const XmlElement* w = firstChild(c); w != nullptr; w = nextSibling(w))
        if (hasNameIgnoringCase(w, "words"))
        {
          if (words.isNotEmpty())
            words << " ";
          words << getText(w);
        }
    }
    else if (hasNameIgnoringCase(c, "sound"))
    {
      tempo = readInteger(getAttribute(c, "tempo"));
    }
  }
  return true;
}

bool MusicXmlDocument::readBackupOrForward(const XmlElement* element, int divisions, Rational& duration)
{
  const XmlElement* d = findChild(element, "duration");
  if (d == nullptr)
  {
    reportError("Missing a duration element inside a backup or forward element. This should not happen!");
    return false;
  }
  // A duration with a fraction part is a share of a division (a triplet's,
  // where the divisions are too coarse to count it).
  const prim::String text = getText(d);
  const Rational length = countLength(text, divisions);
  if (length.IsEmpty())
  {
    reportError("Invalid duration inside a backup or forward element " + text + ".");
    return false;
  }
  duration = length;
  return true;
}

namespace
{
// Whether a measure element opens with a barline of its own that is drawn (a
// start repeat, say): a measure before it ends there, whatever its right
// barline shows.
bool opensWithVisibleBarline(const XmlElement* measure)
{
  for (const XmlElement* c = firstChild(measure); c != nullptr; c = nextSibling(c))
    if (hasNameIgnoringCase(c, "barline") && textIs(getAttribute(c, "location"), "left"))
      for (const XmlElement* b = firstChild(c); b != nullptr; b = nextSibling(b))
        if (hasNameIgnoringCase(b, "repeat") ||
            (hasNameIgnoringCase(b, "bar-style") && !textIs(getText(b), "none")))
          return true;
  return false;
}
} // namespace

bool MusicXmlDocument::readBarline(const XmlElement* barline, int& kind, bool& isRight, bool& invisible)
{
  invisible = false;
  const prim::String location = getAttribute(barline, "location");
  // A barline inside a measure (a dashed line, or a double bar where a
  // section starts mid-measure) divides no time: the measure reads on as one,
  // without it.
  if (textIs(location, "middle"))
  {
    reportWarning("Barlines inside measures (middle) are not supported; the barline is left out.");
    return false;
  }
  isRight = !textIs(location, "left");
  kind = 0;
  for (const XmlElement* c = firstChild(barline); c != nullptr; c = nextSibling(c))
  {
    if (hasNameIgnoringCase(c, "bar-style"))
    {
      const prim::String style = getText(c);
      struct Style
      {
        const char* name;
        int kind;
      };
      static const Style styles[] = {{"regular", 1},      {"light-light", 7}, {"light-heavy", 8},
                                     {"heavy-heavy", 10}, {"heavy-light", 9}, {"none", 1}};
      int found = 0;
      for (const auto& s : styles)
        if (textIs(style, s.name))
          found = s.kind;
      if (found == 0)
      {
        reportWarning("Failed to parse barstyle " + style + ".");
        return false;
      }
      kind = found;
      invisible = textIs(style, "none");
    }
    else if (hasNameIgnoringCase(c, "ending"))
    {
      // The volta bracket is not shown, but the style and repeat beside it
      // still hold: the end repeat of a first ending stands in this element.
      reportWarning("Failed to parse barline ending " + getText(c) + ".");
    }
    else if (hasNameIgnoringCase(c, "repeat"))
    {
      const prim::String direction = getAttribute(c, "direction");
      if (textIs(direction, "forward"))
        kind = 11;
      else if (textIs(direction, "backward"))
        kind = 12;
      else
      {
        reportWarning("Failed to parse barline repeat " + getText(c) + ".");
        return false;
      }
    }
  }
  return true;
}

void MusicXmlDocument::noteLatest(const NoteData* note, int measureStart)
{
  if (measureStart != latestMeasureStart)
  {
    latestInVoice.clear();
    latestMeasureStart = measureStart;
  }
  // A note goes after every note that starts no later: one that starts with
  // the latest note comes after it too.
  const NoteData*& latest = latestInVoice[note->getVoice()];
  if (!note->isChordTone() && (latest == nullptr || !(note->getBeat() < latest->getBeat())))
    latest = note;
}

void MusicXmlDocument::insertScoreData(juce::Array<ScoreData*>& records, ScoreData* record, bool afterBackup,
                                       const Rational& position, int measureStart)
{
  if (auto* note = dynamic_cast<NoteData*>(record); note != nullptr && note->getBeat() < Rational(0))
  {
    prim::String text = "Warning: ";
    text << (afterBackup ? "inserted " : "added ") << " backup data with negative beat " << record->toString();
    reportWarning(text);
    prim::console.Line(text);
  }
  if (measureStart != clefTimesMeasureStart)
  {
    clefTimes.clear();
    clefTimesMeasureStart = measureStart;
  }
  if (dynamic_cast<ClefData*>(record) != nullptr)
    clefTimes[record] = position;
  if (!afterBackup)
  {
    if (auto* note = dynamic_cast<NoteData*>(record))
      noteLatest(note, measureStart);
    records.add(record);
    return;
  }
  // After a backup a note goes right after the last note of this measure that
  // starts no later than the position, so notes of equal time keep their
  // reading order. Any other record (a clef, key, meter or tempo mark) holds
  // from its position on: it goes before the notes that start there, after
  // the records already put in that place. The search never leaves the
  // measure.
  auto* inserted = dynamic_cast<NoteData*>(record);
  const bool isNote = inserted != nullptr;
  if (isNote)
    noteLatest(inserted, measureStart);
  auto placeNote = [&](int at) {
    for (std::map<const ScoreData*, Rational>::const_iterator clef;
         at < records.size() && (clef = clefTimes.find(records[at])) != clefTimes.end() && clef->second <= position;)
      at++;
    records.insert(at, record);
    lastInserted = {&records, inserted, at, measureStart};
  };
  const LastInserted& last = lastInserted;
  if (isNote && last.records == &records && last.measureStart == measureStart && last.index >= measureStart &&
      last.index < records.size() && records[last.index] == last.note && last.note->getBeat() <= position)
  {
    int after = last.index;
    for (int i = after + 1; i < records.size(); i++)
      if (auto* note = dynamic_cast<NoteData*>(records[i]))
      {
        if (note->getBeat() > position)
          break;
        after = i;
      }
    placeNote(after + 1);
    return;
  }
  for (int i = records.size(); --i >= measureStart;)
    if (auto* note = dynamic_cast<NoteData*>(records[i]);
        note != nullptr && (isNote ? note->getBeat() <= position : note->getBeat() < position))
    {
      int at = i + 1;
      if (isNote)
      {
        placeNote(at);
        return;
      }
      while (at < records.size() && dynamic_cast<NoteData*>(records[at]) == nullptr)
        at++;
      records.insert(at, record);
      return;
    }
  // No note of the measure starts that early: before its first note, after
  // the clefs, keys, meters and tempo marks that lead the measure.
  for (int i = measureStart; i < records.size(); i++)
    if (dynamic_cast<NoteData*>(records[i]) != nullptr)
    {
      if (isNote)
        placeNote(i);
      else
        records.insert(i, record);
      return;
    }
  records.add(record);
}

namespace
{
// Where a clef, key or meter stands among the records of one instant: clefs
// first, then keys, then meters, and tempo marks after them. Anything else
// has no rank.
int attributeRank(const ScoreData* record)
{
  if (dynamic_cast<const ClefData*>(record) != nullptr)
    return 0;
  if (dynamic_cast<const KeyData*>(record) != nullptr)
    return 1;
  if (dynamic_cast<const MeterData*>(record) != nullptr)
    return 2;
  if (dynamic_cast<const TempoData*>(record) != nullptr)
    return 3;
  return -1;
}

// The time a measure element's own duration elements count from its start,
// and where each point of that count first stands in the measure. Where a
// tuplet's durations are rounded to whole divisions (a triplet at two
// divisions to the quarter), its notes last what their types say while the
// file counts its backups and forwards by the rounded durations: a backup or
// forward to a point the file counted goes where that point stands.
struct FileCount
{
  Rational at = Rational(0);
  std::map<std::pair<long, long>, Rational> positions;

  static std::pair<long, long> key(const Rational& r) { return {r.Numerator(), r.Denominator()}; }
  // The count's start stands at the position.
  void start(const Rational& position) { positions[key(at)] = position; }
  // The point the count has reached stands at the position, unless it was
  // reached before.
  void reached(const Rational& position)
  {
    if (at.IsNotEmpty())
      positions.emplace(key(at), position);
  }
  // Where the point stands, or null when the count never reached it.
  const Rational* find(const Rational& point) const
  {
    if (point.IsEmpty())
      return nullptr;
    const auto found = positions.find(key(point));
    return found != positions.end() ? &found->second : nullptr;
  }
};
} // namespace

// Several attributes elements of one measure (its divisions and key in one,
// its meter and clef in the next, as some programs write them) give their
// records in one instant, in the order one element would: clefs, keys, then
// meters. Left in reading order, a key read before the clef was drawn before
// it, and the staff's instant no longer lined up with another part's. A tempo
// mark written before the attributes goes after them too: the signatures
// lead their voice, where the key chosen on import is looked for.
void MusicXmlDocument::keepAttributeOrder(juce::Array<ScoreData*>& records, ScoreData* record, int measureStart)
{
  const int rank = attributeRank(record);
  int at = -1;
  for (int i = records.size(); --i >= measureStart && at < 0;)
    if (records[i] == record)
      at = i;
  while (at > measureStart && attributeRank(records[at - 1]) > rank)
  {
    records.swap(at - 1, at);
    at--;
  }
}

// A staff that the first measure gives no clef reads in the treble clef, the
// format's default: every staff shows a clef and its notes stand where they are
// read. The clef goes after the clefs that lead the measure, so the staves'
// clefs stand in one instant.
void MusicXmlDocument::addMissingClefs(juce::Array<ScoreData*>& records, int partNumber,
                                       const juce::Array<int>& staves, int measureStart)
{
  int lastLeadingClef = -1;
  for (int i = measureStart; i < records.size() && dynamic_cast<NoteData*>(records[i]) == nullptr; i++)
    if (dynamic_cast<ClefData*>(records[i]) != nullptr)
      lastLeadingClef = i;
  if (lastLeadingClef < 0)
    return;
  for (int s = 1; s < staves.size(); s++)
  {
    const int staff = staves[0] + s - 1;
    bool hasClef = false;
    for (int i = measureStart; i < records.size() && !hasClef; i++)
      if (auto* clef = dynamic_cast<ClefData*>(records[i]))
        hasClef = clef->getStaff() == staff;
    if (hasClef)
      continue;
    prim::String text = "Staff ";
    text << staves[s] << " has no clef; the treble clef is assumed.";
    reportWarning(text);
    records.insert(++lastLeadingClef, new ClefData(clefCode("G", 2), partNumber, staff));
  }
}

std::vector<Rational> measureContentLengths(const XmlElement* part)
{
  std::vector<Rational> lengths;
  int divisions = 1;
  for (const XmlElement* measure = firstChild(part); measure != nullptr; measure = nextSibling(measure))
  {
    Rational position(0), furthest(0);
    // Backups and forwards followed as the reader follows them.
    FileCount file;
    file.start(position);
    for (const XmlElement* c = firstChild(measure); c != nullptr && position.IsNotEmpty(); c = nextSibling(c))
    {
      if (hasNameIgnoringCase(c, "attributes"))
      {
        if (const XmlElement* d = findChild(c, "divisions"))
        {
          const long long value = readLongInteger(getText(d));
          if (value >= 1 && value <= INT_MAX)
            divisions = static_cast<int>(value);
        }
        continue;
      }
      const bool note = hasNameIgnoringCase(c, "note");
      const bool backup = hasNameIgnoringCase(c, "backup");
      if (!note && !backup && !hasNameIgnoringCase(c, "forward"))
        continue;
      // Grace notes and chord tones take no time of their own.
      if (note && (findChild(c, "grace") != nullptr || findChild(c, "chord") != nullptr))
        continue;
      const Rational counted = countLength(getText(findChild(c, "duration")), divisions);
      if (note)
      {
        // A tuplet's duration rounded to whole divisions lasts its type.
        const Rational length = roundedNoteLength(c, divisions);
        if (length.IsEmpty())
          continue;
        const Rational fileLength = counted.IsNotEmpty() ? counted : Rational(0);
        position += length;
        file.at += fileLength;
        if (position.IsNotEmpty())
          file.reached(position);
      }
      else
      {
        if (counted.IsEmpty())
          continue;
        const Rational to = backup ? file.at - counted : file.at + counted;
        const Rational* found = file.find(to);
        position = found != nullptr ? *found : backup ? position - counted : position + counted;
        file.at = to;
        // A backup past the measure's start goes back to the start.
        if (position.IsNotEmpty() && position < Rational(0))
        {
          position = Rational(0);
          file.at = Rational(0);
        }
        if (position.IsNotEmpty())
          file.reached(position);
      }
      if (position.IsNotEmpty() && position > furthest)
        furthest = position;
    }
    lengths.push_back(furthest);
  }
  return lengths;
}

namespace
{
// Whether no note, forward or backup follows an element in its measure.
bool nothingSoundsAfter(const XmlElement* element)
{
  for (const XmlElement* c = nextSibling(element); c != nullptr; c = nextSibling(c))
    if (hasNameIgnoringCase(c, "note") || hasNameIgnoringCase(c, "forward") || hasNameIgnoringCase(c, "backup"))
      return false;
  return true;
}
} // namespace

bool MusicXmlDocument::readPart(const XmlElement* part, int partNumber, juce::Array<ScoreData*>& records,
                                const juce::Array<int>& staves, const juce::Array<int>& voices)
{
  currentMeasure = 0;
  firstClef = firstKey = firstMeter = 0;
  transpositions.clear();
  keysInForce.clear();
  staffWithoutNotesWarned.clear();
  slashStaves.clear();
  lastChordTone = LastChordTone();
  chordLengthWarnedAt = -1;
  typeLengthWarnedAt = -1;
  lastInserted = LastInserted();
  latestInVoice.clear();
  latestMeasureStart = -1;
  clefTimes.clear();
  clefTimesMeasureStart = -1;
  openTuplets.clear();
  graceTupletStarts.clear();
  int divisions = 1;
  Rational measureLength(0);
  BarlineData* lastBarline = nullptr;
  const int firstStaff = staves[0];

  // The state of the measure being read. A measure closed by an invisible
  // barline goes on in the next measure element: a measure split across a
  // line or a section's start is one measure, whose second piece continues
  // where the first ended.
  Rational position(0);
  // The furthest point any voice of the measure reached: where the measure's
  // written content ends, whichever voice was written last.
  Rational highWater(0);
  // The furthest point a note of the measure reached: a forward alone moves
  // no note.
  Rational notesEnd(0);
  // Where the measure element being read starts within the measure: a backup
  // never reaches before it.
  Rational pieceStart(0);
  int barlineKind = 1;
  bool afterBackup = false;
  int measureStart = 0;
  int firstElement = 0; // the index of the measure's first measure element
  int chordVoice = voices[0];
  int chordStaff = firstStaff;
  // Forwards after which their voice has written no note yet: if the
  // measure ends so, the voice rests there (a forward between two notes
  // leaves a gap that the voice separation fills).
  struct Forward
  {
    Rational start, duration;
    int voice, staff;
  };
  std::vector<Forward> trailing;
  std::map<int, Rational> voiceEnds; // where each voice's last note ends
  // The hidden note just read, while its chord tones may follow: a chord
  // whose first note is hidden still sounds its visible tones, at the
  // hidden note's time.
  struct HiddenNote
  {
    bool open = false;
    Rational start, duration;
    int voice = 0;
  } hidden;
  bool continued = false;
  // Keys and meters written after the last notes of a measure, as some
  // programs write a change that starts with the next measure: they are
  // put at that measure's start, and the meter's length holds from there.
  juce::Array<ScoreData*> carried;
  Rational carriedLength(0);
  struct DeleteCarried
  {
    juce::Array<ScoreData*>& records;
    ~DeleteCarried() { deleteScoreData(records); }
  } deleteCarried{carried};

  for (const XmlElement* measure = firstChild(part); measure != nullptr; measure = nextSibling(measure))
  {
    if (continued)
    {
      // The piece after an invisible barline starts where the voices of the
      // piece before it ended.
      position = highWater;
      pieceStart = highWater;
      afterBackup = false;
      barlineKind = 1;
      hidden = HiddenNote();
      continued = false;
    }
    else
    {
      position = highWater = notesEnd = pieceStart = Rational(0);
      barlineKind = 1;
      afterBackup = false;
      measureStart = records.size();
      firstElement = currentMeasure;
      chordVoice = voices[0];
      chordStaff = firstStaff;
      trailing.clear();
      voiceEnds.clear();
      hidden = HiddenNote();
    }
    // The meters carried here: the same meter written again where the
    // measure starts adds nothing.
    std::vector<std::pair<int, int>> carriedMeters;
    for (ScoreData* record : carried)
    {
      if (const auto* meter = dynamic_cast<const MeterData*>(record))
        carriedMeters.emplace_back(meter->getType(), meter->getStaff());
      insertScoreData(records, record, false, position, measureStart);
      keepAttributeOrder(records, record, measureStart);
    }
    carried.clearQuick();
    if (carriedLength > Rational(0))
      measureLength = carriedLength;
    carriedLength = Rational(0);

    auto advance = [&](const Rational& by) {
      position += by;
      if (position > highWater)
        highWater = position;
    };
    // The file's own count: without it a backup over a rounded triplet went
    // back too far or not far enough, and the voice written after it stood
    // out of time.
    FileCount file;
    auto countFile = [&](const Rational& by) {
      file.at += by;
      file.reached(position);
    };
    // A note whose duration is a division or more away from its length is
    // no rounding: the file then counts its time some other way (its
    // durations slipped while its backups follow the types), and its count
    // is not followed.
    bool fileCountRounds = true;
    // Where the file's count after moving by a length (negative for a
    // backup) stands, or nothing when it counted no such point.
    auto counted = [&](const Rational& by) -> Rational {
      const Rational* found = fileCountRounds ? file.find(file.at + by) : nullptr;
      return found != nullptr ? *found : Rational();
    };
    file.start(position);
    auto addTempo = [&](int tempo, const prim::String& marking) {
      if (tempo <= 0)
        return;
      if (info.tempo == 0)
        info.tempo = tempo;
      insertScoreData(records, new TempoData(marking, partNumber, firstStaff, tempo), afterBackup, position,
                      measureStart);
    };

    // Times are exact fractions of 64 bits: lengths in divisions that change
    // to another fine count within a measure (or tuplets of huge ratios) can
    // add up to a time no such fraction holds. The measure cannot be placed
    // then, and the part is refused rather than read out of time.
    auto timesHold = [&]() {
      if (position.IsNotEmpty())
        return true;
      reportError("The times of this measure cannot be represented: its durations are too fine.");
      return false;
    };

    durationsCount = durationsCountTheMeasure(measure, divisions, measureLength);
    for (const XmlElement* c = firstChild(measure); c != nullptr; c = nextSibling(c))
    {
      if (!timesHold())
        return false;
      if (hasNameIgnoringCase(c, "attributes"))
      {
        juce::Array<ScoreData*> clefs, keys, meters;
        const short keyBefore = firstKey, meterBefore = firstMeter;
        const Rational lengthBefore = measureLength;
        if (!readAttributes(c, partNumber, staves, divisions, measureLength, clefs, keys, meters))
        {
          deleteAll(clefs, keys, meters);
          return false;
        }
        // A key or meter written after everything the measure sounds changes
        // the next measure. Left here it stood before the barline, a change
        // that another part writes after it stood against it and the score
        // was refused, and the first measure's key or meter was read as the
        // new one. A clef there stays: a clef changes before a barline.
        if (position > Rational(0) && !(position < highWater) && nextSibling(measure) != nullptr &&
            nothingSoundsAfter(c))
        {
          if (keyBefore != 0 && !keys.isEmpty())
          {
            carried.addArray(keys);
            keys.clearQuick();
            firstKey = keyBefore;
          }
          if (meterBefore != 0 && !meters.isEmpty())
          {
            carried.addArray(meters);
            meters.clearQuick();
            firstMeter = meterBefore;
            carriedLength = measureLength;
            measureLength = lengthBefore;
          }
        }
        if (position == pieceStart)
          for (int i = meters.size(); --i >= 0;)
            if (std::find(carriedMeters.begin(), carriedMeters.end(),
                          std::make_pair(int(static_cast<MeterData*>(meters[i])->getType()), meters[i]->getStaff())) !=
                carriedMeters.end())
              delete meters.removeAndReturn(i);
        for (auto* list : {&clefs, &keys, &meters})
          for (ScoreData* record : *list)
          {
            insertScoreData(records, record, afterBackup, position, measureStart);
            keepAttributeOrder(records, record, measureStart);
          }
      }
      else if (hasNameIgnoringCase(c, "note"))
      {
        NoteValues v;
        NoteReading reading = readNote(c, divisions, v);
        // An unreadable note whose length is not known either is left out.
        if (reading == NoteReading::drop ||
            (reading == NoteReading::replaceRest && !(v.duration > Rational(0))))
          continue;
        // A length beyond what a fraction of the score's time holds (a note
        // of very many dots, say) is no length: the note would stand in its
        // measure taking no time and vanish from the engraving.
        if (reading == NoteReading::use && v.duration.IsEmpty())
        {
          reportWarning("The length of a note cannot be represented; the note is left out.");
          continue;
        }
        if (v.duration < Rational(0))
        {
          reportError("Note element with a duration less than zero: " + RationalToString(v.duration) +
                      ".  This should not happen!");
          return false;
        }
        const int staff = mapToGlobalNumber(staves, v.staff);
        const int voice = mapToGlobalNumber(voices, voiceKey(v.voice, v.staff, splitVoices));
        if (reading == NoteReading::use)
        {
          const Note written = v.pitch;
          v.pitch = soundingPitch(written, transpositionOf(staff));
          if (v.pitch.isEmpty() && !written.isEmpty())
          {
            reportWarning("Cannot transpose note " + Note::toString(written, 1) + " to the pitch it sounds.");
            reading = NoteReading::replaceRest;
          }
        }
        if (v.chord && hidden.open && !v.invisible && reading == NoteReading::use)
        {
          // The first visible tone of a chord whose first note is hidden
          // stands for that note; the chord's further tones join it.
          hidden.open = false;
          auto* note = new NoteData(hidden.start, hidden.duration, v.pitch, v.marks, v.beams, v.ties, false, partNumber,
                                    staff, hidden.voice);
          note->setMarks(v.rhythm);
          insertScoreData(records, note, afterBackup, hidden.start, measureStart);
          chordVoice = hidden.voice;
          chordStaff = staff;
          voiceEnds[hidden.voice] = hidden.start + hidden.duration;
          trailing.erase(std::remove_if(trailing.begin(), trailing.end(),
                                        [&](const Forward& f) { return f.voice == hidden.voice && f.start <= hidden.start; }),
                         trailing.end());
          continue;
        }
        if (v.chord)
        {
          // A chord tone takes no time; an unreadable one is simply left out.
          if (!v.invisible && reading == NoteReading::use)
          {
            auto* tone = new NoteData(Rational(0), v.duration, v.pitch, v.marks, v.beams, v.ties, true, partNumber,
                                      staff, chordVoice);
            tone->setMarks(v.rhythm);
            addChordTone(records, tone, measureStart);
          }
          continue;
        }
        hidden.open = v.invisible && v.duration.IsNotEmpty();
        if (hidden.open)
          hidden = {true, position, v.duration, voice};
        if (!v.invisible)
        {
          // An unreadable note is kept as a rest of its length, so the rest of
          // its voice still sounds in time.
          const bool rest = reading == NoteReading::replaceRest;
          auto* note = new NoteData(position, v.duration, rest ? Note::rest() : v.pitch,
                                    rest ? juce::Array<unsigned short>() : v.marks,
                                    rest ? juce::Array<unsigned short>() : v.beams,
                                    rest ? juce::Array<short>() : v.ties, false, partNumber, staff, voice);
          note->setMarks(v.rhythm);
          insertScoreData(records, note, afterBackup, position, measureStart);
          chordVoice = voice;
          chordStaff = staff;
          voiceEnds[voice] = position + v.duration;
          trailing.erase(std::remove_if(trailing.begin(), trailing.end(),
                                        [&](const Forward& f) { return f.voice == voice && f.start <= position; }),
                         trailing.end());
        }
        if (v.duration.IsNotEmpty())
        {
          advance(v.duration);
          if (position > notesEnd)
            notesEnd = position;
          const Rational written = countLength(getText(findChild(c, "duration")), divisions);
          const Rational fileLength = written.IsNotEmpty() ? written : Rational(0);
          const Rational apart = Abs(v.duration - fileLength) * Rational(4) * Rational(divisions);
          if (apart.IsEmpty() || !(apart < Rational(1)))
            fileCountRounds = false;
          countFile(fileLength);
        }
      }
      else if (hasNameIgnoringCase(c, "sound"))
      {
        addTempo(readInteger(getAttribute(c, "tempo")), prim::String());
      }
      else if (hasNameIgnoringCase(c, "direction"))
      {
        int tempo = 0;
        prim::String words;
        readDirection(c, tempo, words);
        addTempo(tempo, words);
      }
      else if (hasNameIgnoringCase(c, "forward"))
      {
        Rational duration;
        if (!readBackupOrForward(c, divisions, duration))
          return false;
        // The forward's own voice and staff when it names them, else those
        // of the note before it.
        Forward f{position, duration, chordVoice, chordStaff};
        const prim::String voiceText = getText(findChild(c, "voice"));
        const int voiceNumber = readVoiceNumber(voiceText);
        const bool namedVoice = voiceNumber != readInteger(voiceText);
        const int staffNumber = readInteger(getText(findChild(c, "staff")));
        if (staffNumber > 0)
          f.staff = mapToGlobalNumber(staves, staffNumber);
        if (voiceNumber > 0 || namedVoice)
          f.voice = mapToGlobalNumber(voices, voiceKey(voiceNumber, staffNumber > 0 ? staffNumber : 1, splitVoices));
        // Only time after the voice's own notes can be its rest: a forward
        // back inside them (after a backup, to place another voice) is not.
        const auto end = voiceEnds.find(f.voice);
        const Rational fileLength = duration;
        if (const Rational to = counted(duration); to.IsNotEmpty() && to > position)
          f.duration = duration = to - position;
        if (end == voiceEnds.end() || end->second <= f.start)
          trailing.push_back(f);
        advance(duration);
        countFile(fileLength);
      }
      else if (hasNameIgnoringCase(c, "backup"))
      {
        Rational duration;
        if (!readBackupOrForward(c, divisions, duration))
          return false;
        const Rational fileLength = duration;
        if (const Rational to = counted(-duration); to.IsNotEmpty() && !(to > position) && !(to < pieceStart))
          duration = position - to;
        // A backup longer than what the measure holds so far (written as the
        // meter's length in a pickup, or after a voice left incomplete)
        // means the measure's start: refusing it lost a file that reads
        // plainly.
        if (position - duration < pieceStart)
        {
          reportWarning("Backup element rhythm " + RationalToString(duration) + " is larger than " +
                        RationalToString(position - pieceStart) +
                        ", the rhythm available to back up in the measure; it backs up to the measure's start.");
          duration = position - pieceStart;
        }
        afterBackup = true;
        position -= duration;
        file.at = position == pieceStart ? Rational(0) : file.at - fileLength;
        file.reached(position);
      }
      else if (hasNameIgnoringCase(c, "barline"))
      {
        int kind = 0;
        bool isRight = true;
        bool invisible = false;
        // A barline that names neither a style nor a repeat (only a fermata,
        // segno or coda) leaves the measure's barline as it is.
        if (!readBarline(c, kind, isRight, invisible) || kind == 0)
          continue;
        if (isRight)
        {
          barlineKind = kind;
          // An invisible barline with a repeat is still a repeat.
          continued = invisible && kind == 1;
        }
        else if (lastBarline == nullptr && kind == 11)
        {
          // A repeat goes back to the piece's start when no start repeat
          // comes before its end: one written there changes nothing that is
          // played or analysed, and the start has its barline already.
          reportWarning("The start repeat at the beginning of the part is left out: a repeat goes back to the "
                        "beginning without it.");
        }
        else if (lastBarline == nullptr)
        {
          reportError("Explicit left-side barlines in first measures are unsupported.");
          return false;
        }
        else if (kind == 1 || kind == lastBarline->kind)
        {
          // A plain barline, or the one the measure before already closes
          // with, adds nothing to it.
        }
        else if (lastBarline->kind == 1)
        {
          lastBarline->kind = static_cast<short>(kind);
        }
        else if (lastBarline->kind == 12 && kind == 11)
        {
          lastBarline->kind = 13;
        }
        else if (kind == 11 && lastBarline->kind >= 7 && lastBarline->kind <= 10)
        {
          // A double or final barline before a repeated section: the start
          // repeat's own thick line stands where both were written.
          lastBarline->kind = 11;
        }
        else
        {
          reportError("Unknown adjacent barline combination encountered.");
          return false;
        }
      }
    }

    if (!timesHold())
      return false;
    // Ends the measure's written time at a limit that forwards ran past:
    // the voices that end with such a forward rest up to the limit.
    auto cutForwardsAt = [&](const Rational& limit) {
      highWater = limit;
      trailing.erase(std::remove_if(trailing.begin(), trailing.end(), [&](const Forward& f) { return f.start >= limit; }),
                     trailing.end());
      for (Forward& f : trailing)
        if (f.start + f.duration > limit)
          f.duration = limit - f.start;
    };
    // A measure whose barline is invisible goes on in the next measure
    // element; the last one of the part has nothing to go on in.
    if (continued && nextSibling(measure) != nullptr && !opensWithVisibleBarline(nextSibling(measure)))
    {
      // A piece whose notes end before the meter's length, carried by a
      // forward to that length or past it, was filled as though it were the
      // whole measure: the next piece holds the rest of the measure and
      // starts where this piece's notes end. Left so, the next piece started
      // after the barline's place, the measure was over-full, and beside
      // another part the score was refused as misaligned.
      if (measureLength > Rational(0) && notesEnd > pieceStart && notesEnd < measureLength &&
          highWater >= measureLength)
        cutForwardsAt(notesEnd);
      currentMeasure++;
      continue;
    }
    continued = false;
    // A forward that runs on past the measure's length and every note of
    // it (a spacer to a barline some program placed too far) is no time of
    // the measure: left as it was, it made the measure over-full, and the
    // other parts stood at their barline while this one still rested.
    if (const Rational limit = notesEnd > measureLength ? notesEnd : measureLength;
        measureLength > Rational(0) && highWater > limit)
      cutForwardsAt(limit);
    // A voice that ends the measure with a forward rests for that time, as
    // it does when the forward opens the measure.
    for (const Forward& f : trailing)
      insertScoreData(records, new NoteData(f.start, f.duration, Note::rest(), {}, {}, {}, false, partNumber, f.staff,
                                            f.voice),
                      true, f.start, measureStart);
    // The barline closes the measure, after everything any voice wrote.
    if (barlineKind != 0)
    {
      lastBarline = new BarlineData(barlineKind, partNumber, firstStaff);
      insertScoreData(records, lastBarline, afterBackup, highWater, measureStart);
    }
    // A short measure closed by a plain barline (a pickup) is pushed to the
    // end of the measure, so its content ends at the barline. A part's last
    // measure, when short, ends a piece that began with a pickup: its notes
    // start on the downbeat, where the final chord stands on the strong beat.
    const bool finalMeasure = firstElement > 0 && nextSibling(measure) == nullptr;
    // A measure split in two (across a section's start, say) writes its
    // second piece as a measure of its own that does not count: the first
    // piece begins on the downbeat, the second is pushed to the end.
    const bool splitBeforeImplicit = firstElement > 0 && nextSibling(measure) != nullptr &&
                                     textIs(getAttribute(nextSibling(measure), "implicit"), "yes");
    const bool pushedToBarline = barlineKind == 1 && !finalMeasure && !splitBeforeImplicit;
    Rational contentStart(0);
    if (highWater < measureLength && pushedToBarline)
    {
      contentStart = measureLength - highWater;
      for (int i = measureStart; i < records.size(); i++)
        if (auto* note = dynamic_cast<NoteData*>(records[i]))
          note->setBeat(note->getBeat() + contentStart);
    }
    // A short measure that another part writes longer (one part's pickup a
    // quarter, another's a half) lasts as long as the longest: this part
    // rests for the difference, before its notes where they are pushed to
    // the barline and after them where they start on the downbeat. Left
    // short, it stood at its barline while the other part still sounded, and
    // the score was refused as misaligned.
    Rational measureEnd = highWater;
    if (const size_t index = static_cast<size_t>(currentMeasure);
        firstElement == currentMeasure && highWater > Rational(0) && highWater < measureLength &&
        index < longestMeasures.size() && longestMeasures[index] > highWater &&
        !(longestMeasures[index] > measureLength))
      measureEnd = longestMeasures[index];
    const bool restsBefore = pushedToBarline && highWater < measureLength;
    const Rational restStart = restsBefore ? measureLength - measureEnd : Rational(0);
    // Hidden notes or a forward element at the start leave the measure's
    // first notes late; a rest in the voice of the first note accounts for
    // that time (the voice separation fills the other voices from it). A
    // measure of hidden notes only gets one rest for all of it.
    bool hasNotes = false;
    for (int i = measureStart; i < records.size() && !hasNotes; i++)
      if (auto* first = dynamic_cast<NoteData*>(records[i]))
      {
        hasNotes = true;
        if (first->getBeat() > restStart)
          records.insert(i, new NoteData(restStart, first->getBeat() - restStart, Note::rest(), {}, {}, {}, false,
                                         partNumber, first->getStaff(), first->getVoice()));
      }
    // Where the measure's notes end before it does (a voice that closes with
    // a hidden rest, or a short measure that another part writes longer),
    // the voice that ends last rests up to the end, and the voice separation
    // fills the others up to it. Without the rest the part stood at its
    // barline while the other parts still sounded.
    if (hasNotes)
    {
      const Rational end = restsBefore ? measureLength : measureEnd;
      const NoteData* last = nullptr;
      Rational reached(0);
      for (int i = measureStart; i < records.size(); i++)
        if (auto* n = dynamic_cast<const NoteData*>(records[i]);
            n != nullptr && !n->isChordTone() && !(n->getBeat() + n->getDuration() < reached))
        {
          reached = n->getBeat() + n->getDuration();
          last = n;
        }
      if (last != nullptr && reached < end)
      {
        const int barline = records.indexOf(lastBarline);
        records.insert(barline >= measureStart ? barline : records.size(),
                       new NoteData(reached, end - reached, Note::rest(), {}, {}, {}, false, partNumber,
                                    last->getStaff(), last->getVoice()));
      }
    }
    // A measure that writes nothing at all (a silent part's, as some
    // programs leave it) rests for the whole measure: without a note its
    // barline stood beside the other parts' notes and the score was refused
    // as misaligned.
    Rational silence = highWater > Rational(0) ? measureEnd : measureLength;
    Rational silenceStart = highWater > Rational(0) ? restStart : Rational(0);
    // Where the other parts write the measure short (a pickup, or the last
    // measure that completes one), it rests as long as they last, placed as
    // their notes are: resting for the meter's length, it stood against their
    // barline and the score was refused as misaligned.
    if (const size_t index = static_cast<size_t>(currentMeasure);
        !hasNotes && highWater.IsNotEmpty() && !(highWater > Rational(0)) && index < longestMeasures.size() &&
        longestMeasures[index] > Rational(0) && longestMeasures[index] < measureLength)
    {
      silence = longestMeasures[index];
      if (pushedToBarline)
        silenceStart = measureLength - silence;
    }
    if (!hasNotes && silence > Rational(0))
    {
      const int barline = records.indexOf(lastBarline);
      records.insert(barline >= measureStart ? barline : records.size(),
                     new NoteData(silenceStart, silence, Note::rest(), {}, {}, {}, false, partNumber, firstStaff,
                                  voices[0]));
    }

    if (firstElement == 0)
    {
      addMissingClefs(records, partNumber, staves, measureStart);
      bool failed = false;
      if (firstClef == 0)
      {
        reportError("First measure does not provide a clef element.");
        failed = true;
      }
      if (firstKey == 0)
      {
        reportError("First measure does not provide a key-signature with mode element.");
        failed = true;
      }
      else if (info.key == 0)
      {
        info.key = firstKey;
      }
      else if (info.key != firstKey && KeyCode::getIndex(info.key) == KeyCode::getIndex(firstKey))
      {
        // The same signature read in another mode (often only the top part
        // names the mode, the others none) is one key: the score keeps the
        // first part's reading and the user can choose another on import.
        reportWarning("Part uses mode " + KeyCode::modeName(KeyCode::getMode(firstKey), 4) +
                      " where the first part uses " + KeyCode::modeName(KeyCode::getMode(info.key), 4) +
                      " with the same key signature; the first part's key " + KeyCode::toString(info.key, 4) +
                      " is kept.");
      }
      else if (info.key != firstKey)
      {
        reportError("Parts use different key signatures " + KeyCode::toString(info.key, 4) + " and " +
                    KeyCode::toString(firstKey, 4) +
                    ". Sonavert will only import scores with the same key signature in all parts.");
        failed = true;
      }
      if (firstMeter == 0)
      {
        reportError("First measure does not provide a meter element.");
        failed = true;
      }
      else if (info.meter == 0)
      {
        info.meter = firstMeter;
      }
      else if (info.meter != firstMeter)
      {
        reportError("Found non-identical meters " + MeterTypeToString(info.meter, 4) + " and " +
                    MeterTypeToString(firstMeter, 4) + ". Sonavert only imports scores with the same meter in all parts.");
        failed = true;
      }
      if (failed)
        return false;
    }
    currentMeasure++;
  }
  return true;
}
} // namespace menc
