// Reading one note element: pitch or rest, exact duration from the written
// type, dots and tuplet ratio, marks, beams, ties, and chord tones.
#include "import/MusicXmlDocument.h"

#include "graph/ScoreNames.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace menc
{
namespace
{
using Rational = prim::Rational<long>;

bool textIs(const prim::String& text, const char* word)
{
  return text.juceString().equalsIgnoreCase(word);
}

// The accidental letters of an alter value, or null for one not written so.
const char* alterSuffix(int alter)
{
  switch (alter)
  {
  case -2: return "ff";
  case -1: return "f";
  case 0: return "";
  case 1: return "s";
  case 2: return "ss";
  default: return nullptr;
  }
}

// True for a number written with a fraction part other than zero ("0.5",
// "-1.50"), false for a whole one ("1", "1.0").
bool hasFractionPart(const prim::String& text)
{
  const juce::String t = text.juceString().trim();
  const int point = t.indexOfChar('.');
  return point >= 0 && t.substring(point + 1).containsAnyOf("123456789");
}

int beamLevel(int number)
{
  return number >= 1 && number <= 6 ? 127 + number : 0;
}

int beamState(const prim::String& text)
{
  struct State
  {
    const char* name;
    int code;
  };
  static const State states[] = {
      {"begin", 17}, {"end", 19}, {"continue", 18}, {"forward hook", 33}, {"backward hook", 35}};
  for (const auto& s : states)
    if (textIs(text, s.name))
      return s.code;
  return 0;
}

// A tie's end (18) or start (17) from the type of a tie or tied element:
// files write the sounding tie (tie), the drawn one (tied) or both, so both
// are read and each end is kept once. A tie that continues ends one tie and
// starts the next.
void addTie(juce::Array<short>& ties, const prim::String& type)
{
  const bool continues = textIs(type, "continue");
  if (textIs(type, "stop") || continues)
    ties.addIfNotAlreadyThere(18);
  if (textIs(type, "start") || continues)
    ties.addIfNotAlreadyThere(17);
}

Rational firstKnown(std::initializer_list<Rational> values)
{
  for (const Rational& v : values)
    if (v.IsNotEmpty())
      return v;
  return Rational();
}
} // namespace

Rational getNoteTypeDuration(const prim::String& type)
{
  struct Type
  {
    const char* name;
    long numerator, denominator;
  };
  static const Type types[] = {{"long", 4, 1},     {"breve", 2, 1},   {"whole", 1, 1},   {"half", 1, 2},
                               {"quarter", 1, 4},  {"eighth", 1, 8},  {"16th", 1, 16},   {"32nd", 1, 32},
                               {"64th", 1, 64},    {"128th", 1, 128}, {"256th", 1, 256}};
  for (const auto& t : types)
    if (textIs(type, t.name))
      return Rational(t.numerator, t.denominator);
  return Rational();
}

Rational approximateRational(double x, int largest, bool powersOfTwo)
{
  if (!std::isfinite(x) || std::fabs(x) > 1e15)
    return Rational();
  long bestN = static_cast<long>(std::floor(x)), bestD = 1;
  double bestError = std::fabs(double(bestN) - x);
  for (long d = 2; d <= largest; d = powersOfTwo ? d * 2 : d + 1)
  {
    const long f = static_cast<long>(std::floor(x * double(d)));
    const double error = std::fabs(double(f) / double(d) - x);
    if (error < bestError)
    {
      bestN = f;
      bestD = d;
      bestError = error;
    }
  }
  return Rational(bestN, bestD);
}

Rational getNoteDuration(const NoteData::Marks& r)
{
  const Rational D = Rational(1, 4) * Rational(r.duration, r.divisions);
  const long actual = r.tupletActualNumber > 0 ? r.tupletActualNumber : (r.actualNotes > 0 ? r.actualNotes : 1);
  const long normal = r.tupletNormalNumber > 0 ? r.tupletNormalNumber : (r.normalNotes > 0 ? r.normalNotes : 1);
  const Rational type = getNoteTypeDuration(r.type);
  const Rational normalType = getNoteTypeDuration(r.normalType);
  const Rational actualUnit = firstKnown({getNoteTypeDuration(r.tupletActualType), normalType, type, D});
  const Rational normalUnit = firstKnown({getNoteTypeDuration(r.tupletNormalType), normalType, type, D});
  const Rational A = Rational(actual, 1) * actualUnit;
  const Rational N = Rational(normal, 1) * normalUnit;

  Rational base = type;
  const bool fromDuration = base.IsEmpty();
  if (fromDuration)
  {
    // No known type: the length is the duration element's, exactly as the
    // file counts its time (its backups and forwards too); the tuplet ratio
    // below cancels. The duration already holds any dots, so they add
    // nothing. Brought to a fraction of a small denominator, 95 of 96
    // divisions lasted 30/31 of a quarter and 1 of 96 no time at all, and
    // the measure no longer added up.
    base = D * A / N;
  }
  Rational value = base, piece = base;
  for (int i = 0; i < r.dots && !fromDuration; i++)
  {
    piece = piece * Rational(1, 2);
    value = value + piece;
  }
  return value / (A / N);
}

Rational countLength(const prim::String& text, int divisions)
{
  if (divisions < 1)
    return Rational();
  if (Rational fraction; readFractionalCount(text, fraction))
    return fraction > Rational(0) ? Rational(1, 4) * fraction / Rational(divisions) : Rational();
  // Read in 64 bits: at fine divisions a measure's length in divisions passes
  // the int range (a whole note at 10^9 divisions).
  const long long units = readLongInteger(text);
  if (units < 1 || units == LLONG_MAX)
    return Rational();
  return Rational(1, 4) * Rational(static_cast<long>(units), divisions);
}

namespace
{
// The length a note's written type, dots and tuplet ratio give, as the note
// reader takes them; the empty rational without a known type.
Rational writtenLength(const XmlElement* note, int divisions)
{
  NoteData::Marks r;
  r.divisions = divisions;
  bool tupletRead = false;
  for (const XmlElement* c = firstChild(note); c != nullptr; c = nextSibling(c))
    if (hasNameIgnoringCase(c, "type"))
      r.type = getText(c);
    else if (hasNameIgnoringCase(c, "dot"))
      r.dots++;
    else if (hasNameIgnoringCase(c, "time-modification"))
    {
      r.actualNotes = readInteger(getText(findChild(c, "actual-notes")));
      r.normalNotes = readInteger(getText(findChild(c, "normal-notes")));
      r.normalType = getText(findChild(c, "normal-type"));
    }
    else if (hasNameIgnoringCase(c, "notations"))
      for (const XmlElement* t = firstChild(c); t != nullptr && !tupletRead; t = nextSibling(t))
        if (hasNameIgnoringCase(t, "tuplet"))
        {
          tupletRead = true;
          r.tupletActualNumber = readInteger(getText(findChild(t, "tuplet-actual/tuplet-number")));
          r.tupletActualType = getText(findChild(t, "tuplet-actual/tuplet-type"));
          r.tupletNormalNumber = readInteger(getText(findChild(t, "tuplet-normal/tuplet-number")));
          r.tupletNormalType = getText(findChild(t, "tuplet-normal/tuplet-type"));
        }
  if (getNoteTypeDuration(r.type).IsEmpty())
    return Rational();
  return getNoteDuration(r);
}
} // namespace

Rational roundedNoteLength(const XmlElement* note, int divisions)
{
  const Rational counted = countLength(getText(findChild(note, "duration")), divisions);
  const Rational written = writtenLength(note, divisions);
  if (written.IsNotEmpty() && written > Rational(0))
  {
    const Rational apart =
        Abs(written - (counted.IsNotEmpty() ? counted : Rational(0))) * Rational(4) * Rational(divisions);
    if (apart.IsNotEmpty() && apart < Rational(1))
      return written;
  }
  return counted;
}

bool durationsCountTheMeasure(const XmlElement* measure, int divisions, Rational measureLength)
{
  // The time reached by the durations and by the types, and where each
  // voice ended: before each backup and at the measure's end.
  Rational byDuration(0), byType(0);
  std::vector<std::pair<Rational, Rational>> ends;
  bool differ = false, durationBeforeStart = false, typeBeforeStart = false;
  for (const XmlElement* c = firstChild(measure); c != nullptr; c = nextSibling(c))
  {
    if (hasNameIgnoringCase(c, "attributes"))
    {
      for (const XmlElement* a = firstChild(c); a != nullptr; a = nextSibling(a))
        if (hasNameIgnoringCase(a, "divisions"))
        {
          const long long value = readLongInteger(getText(a));
          divisions = value >= 1 && value <= INT_MAX ? static_cast<int>(value) : 0;
        }
        else if (hasNameIgnoringCase(a, "time"))
        {
          const prim::String text = getText(findChild(a, "beats")) + "/" + getText(findChild(a, "beat-type"));
          measureLength = getMeterDuration(getMeterType(text));
        }
    }
    else if (hasNameIgnoringCase(c, "note"))
    {
      if (findChild(c, "grace") != nullptr || findChild(c, "chord") != nullptr)
        continue;
      const Rational d = countLength(getText(findChild(c, "duration")), divisions);
      if (d.IsEmpty())
        continue;
      Rational t = writtenLength(c, divisions);
      // A measure's rest, and a whole rest, stand for the measure whatever
      // their type.
      const XmlElement* rest = findChild(c, "rest");
      if (t.IsEmpty() ||
          (rest != nullptr && (textIs(getAttribute(rest, "measure"), "yes") ||
                               (textIs(getText(findChild(c, "type")), "whole") && findChild(c, "dot") == nullptr &&
                                findChild(c, "time-modification") == nullptr))))
        t = d;
      const Rational apart = Abs(t - d) * Rational(4) * Rational(divisions);
      if (apart.IsEmpty())
        return false;
      if (apart >= Rational(1))
        differ = true;
      byDuration += d;
      byType += t;
    }
    else if (hasNameIgnoringCase(c, "forward") || hasNameIgnoringCase(c, "backup"))
    {
      const Rational d = countLength(getText(findChild(c, "duration")), divisions);
      if (d.IsEmpty())
        return false;
      if (hasNameIgnoringCase(c, "forward"))
      {
        byDuration += d;
        byType += d;
        continue;
      }
      ends.emplace_back(byDuration, byType);
      byDuration -= d;
      byType -= d;
      durationBeforeStart = durationBeforeStart || byDuration < Rational(0);
      typeBeforeStart = typeBeforeStart || byType < Rational(0);
    }
    if (byDuration.IsEmpty() || byType.IsEmpty())
      return false;
  }
  ends.emplace_back(byDuration, byType);
  if (!differ || measureLength.IsEmpty() || !(measureLength > Rational(0)))
    return false;
  // How well a reading fills the measure: every voice to its end (2), or
  // one voice to its end and none past it (1), or neither (0).
  const auto fit = [&](bool durations) {
    if (durations ? durationBeforeStart : typeBeforeStart)
      return 0;
    bool exact = true, reaches = false;
    for (const auto& e : ends)
    {
      const Rational& end = durations ? e.first : e.second;
      if (end > measureLength)
        return 0;
      exact = exact && end == measureLength;
      reaches = reaches || end == measureLength;
    }
    return exact ? 2 : reaches ? 1 : 0;
  };
  return fit(true) > fit(false);
}

Note pitchFromText(const prim::String& text)
{
  const juce::String t = text.juceString();
  if (t.isEmpty())
    return Note::invalid();
  if (t.equalsIgnoreCase("R"))
    return Note::rest();

  const int digit = t.indexOfAnyOf("0123456789");
  const juce::String name = digit < 0 ? t : t.substring(0, digit);
  int octave = 4;
  if (digit >= 0)
  {
    const juce::String rest = t.substring(digit);
    if (rest.length() != 1)
      return Note::invalid();
    octave = rest[0] - '0';
  }
  if (name.isEmpty())
    return Note::invalid();

  static const char letters[] = "CDEFGAB";
  const juce::juce_wchar first = juce::CharacterFunctions::toUpperCase(name[0]);
  int letter = -1;
  for (int i = 0; i < 7; i++)
    if (first == juce::juce_wchar(letters[i]))
      letter = i;
  if (letter < 0)
    return Note::invalid();

  const juce::String accidental = name.substring(1);
  int code = -1;
  if (accidental.isEmpty() || accidental == "n" || accidental.equalsIgnoreCase("Natural"))
    code = Natural;
  else if (accidental == "s" || accidental == "#" || accidental.equalsIgnoreCase("Sharp"))
    code = Sharp;
  else if (accidental == "ss" || accidental == "##" || accidental.equalsIgnoreCase("DoubleSharp"))
    code = DoubleSharp;
  else if (accidental == "f" || accidental == "b" || accidental.equalsIgnoreCase("Flat"))
    code = Flat;
  else if (accidental == "ff" || accidental == "bb" || accidental.equalsIgnoreCase("DoubleFlat"))
    code = DoubleFlat;
  if (code < 0)
    return Note::invalid();
  return Note(letter, code, octave);
}

MusicXmlDocument::NoteReading MusicXmlDocument::readNote(const XmlElement* note, int divisions, NoteValues& v)
{
  v.rhythm.divisions = divisions;
  v.staff = 1; // a note without a staff element stands on the first staff
  v.voice = 1; // and in the first voice
  // After the first unreadable child the note can no longer be used: it is
  // reported once, and only what its length depends on is still read.
  bool unreadable = false;
  bool silent = false;
  bool measureRest = false;
  // The duration element in 64 bits: the rhythm record's int cannot hold a
  // long note at fine divisions (a whole note at 10^9 divisions).
  long long units = 0;
  // A duration element with a fraction part ("0.5", or "0.3333" for a
  // triplet's share where the divisions are too coarse), as a fraction.
  bool fractional = false;
  Rational fraction;
  bool timeless = false; // a duration element of no time
  auto giveUp = [&](const prim::String& text) {
    reportWarning(text);
    unreadable = true;
  };

  for (const XmlElement* c = firstChild(note); c != nullptr; c = nextSibling(c))
  {
    // A grace note takes no time and is left out. A tuplet it starts (as
    // when it leads into the tuplet's first note) starts with the next note
    // of its voice, else that tuplet was drawn without its bracket.
    if (hasNameIgnoringCase(c, "grace"))
    {
      const int voice = readNoteVoice(findChild(note, "voice"));
      const int staff = readStaffNumber(findChild(note, "staff"));
      for (const XmlElement* n = firstChild(note); n != nullptr; n = nextSibling(n))
        if (hasNameIgnoringCase(n, "notations"))
          for (const XmlElement* t = firstChild(n); t != nullptr; t = nextSibling(t))
            if (hasNameIgnoringCase(t, "tuplet") && getAttribute(t, "type") == "start")
            {
              const prim::String number = getAttribute(t, "number");
              graceTupletStarts[voiceKey(voice, staff, splitVoices)] = number.isEmpty() ? 1 : readInteger(number);
            }
      return NoteReading::drop;
    }
    // Cue notes (another instrument's line printed small) and unpitched
    // notes take their time in the voice; they stand as rests of their
    // length, so the notes after them keep their place.
    if (hasNameIgnoringCase(c, "cue") || hasNameIgnoringCase(c, "unpitched"))
      silent = true;
    // A rhythm slash tells when to play, not what: its pitch only places
    // the slash on the staff. Read as a note, it put a melody of one pitch
    // into the score for the analysis to judge.
    if (hasNameIgnoringCase(c, "notehead") && textIs(getText(c), "slash"))
      silent = true;
    if (hasNameIgnoringCase(c, "chord"))
    {
      v.chord = true;
    }
    else if (hasNameIgnoringCase(c, "rest"))
    {
      v.pitch = Note::rest();
      measureRest = textIs(getAttribute(c, "measure"), "yes");
    }
    else if (hasNameIgnoringCase(c, "pitch"))
    {
      if (unreadable)
        continue;
      const XmlElement* step = firstChild(c);
      const XmlElement* next = step != nullptr ? nextSibling(step) : nullptr;
      prim::String text = getText(step).juceString().toUpperCase();
      prim::String microtone;
      if (next != nullptr && hasName(next, "alter"))
      {
        const prim::String alterText = getText(next);
        const char* suffix = alterSuffix(readInteger(alterText));
        if (suffix == nullptr)
        {
          giveUp("Failed to parse note alter element " + alterText + ".");
          continue;
        }
        if (hasFractionPart(alterText))
          microtone = alterText;
        text << suffix;
        next = nextSibling(next);
      }
      text << getText(next);
      const Note pitch = pitchFromText(text);
      if (pitch.isEmpty())
      {
        giveUp("Unrecognized note name " + text + ".");
        continue;
      }
      v.pitch = pitch;
      // A quarter tone has no spelling here: the alter's whole semitones
      // are kept, and the user told, since the note sounds and reads as
      // another pitch than the one written.
      if (microtone.isNotEmpty())
        reportWarning("Rounded note alter element " + microtone + " to whole semitones: the note was read as " +
                      Note::toString(pitch, 1) + ".");
    }
    else if (hasNameIgnoringCase(c, "duration"))
    {
      const prim::String text = getText(c);
      units = readLongInteger(text);
      v.rhythm.duration = readInteger(text);
      fractional = readFractionalCount(text, fraction);
      timeless = fractional ? !(fraction > Rational(0)) : units < 1;
      // A note shorter than a division (a triplet's share at one or two
      // divisions to the quarter) may have its duration rounded down to
      // nothing: its written type tells its length. Dropped, it was missing
      // from the melody and the measure's later notes moved out of place.
      if (const juce::String zero = text.juceString().trim();
          timeless && !fractional && !durationsCount && zero.isNotEmpty() && zero.containsOnly("0"))
        if (const Rational written = writtenLength(note, divisions);
            written.IsNotEmpty() && written > Rational(0) && written * Rational(4) * Rational(divisions) < Rational(1))
          timeless = false;
      if (timeless && !unreadable)
        giveUp("Unrecognized note duration element " + text + ".");
    }
    else if (hasNameIgnoringCase(c, "type"))
    {
      v.rhythm.type = getText(c);
      if (getNoteTypeDuration(v.rhythm.type).IsEmpty() && !unreadable)
      {
        reportError("Unrecognized note type element " + v.rhythm.type + ".");
        return NoteReading::drop;
      }
    }
    else if (hasNameIgnoringCase(c, "dot"))
    {
      v.rhythm.dots++;
    }
    else if (hasNameIgnoringCase(c, "beam"))
    {
      if (unreadable)
        continue;
      const prim::String number = getAttribute(c, "number");
      const int level = beamLevel(readInteger(number));
      if (level == 0)
      {
        giveUp("Unrecognized beam number " + number + ".");
        continue;
      }
      const prim::String text = getText(c);
      const int state = beamState(text);
      if (state == 0)
      {
        giveUp("Failed to parse beam style " + text + ".");
        continue;
      }
      v.beams.add(static_cast<unsigned short>(level * 256 + state));
    }
    else if (hasNameIgnoringCase(c, "tie"))
    {
      addTie(v.ties, getAttribute(c, "type"));
    }
    else if (hasNameIgnoringCase(c, "notations"))
    {
      if (!unreadable)
        readNotations(c, v);
    }
    else if (hasNameIgnoringCase(c, "voice"))
    {
      v.voice = readNoteVoice(c);
    }
    else if (hasNameIgnoringCase(c, "staff"))
    {
      v.staff = readStaffNumber(c);
    }
    else if (hasNameIgnoringCase(c, "time-modification"))
    {
      if (const XmlElement* e = findChild(c, "actual-notes"))
        v.rhythm.actualNotes = readInteger(getText(e));
      if (const XmlElement* e = findChild(c, "normal-notes"))
        v.rhythm.normalNotes = readInteger(getText(e));
      if (const XmlElement* e = findChild(c, "normal-type"))
      {
        v.rhythm.normalType = getText(e);
        if (findChild(c, "normal-dot") != nullptr && !unreadable)
        {
          reportError("Found normal-dot element. Sonavert will not import scores tuplets with dotted types.");
          return NoteReading::drop;
        }
      }
    }
  }
  if (slashStaves.count(0) > 0 || slashStaves.count(v.staff) > 0)
    silent = true;
  // The file counts its time by the duration elements, its backups and
  // forwards included: a note it gives no time takes none, whatever its type
  // says. Read as a rest of its type, it pushed the voice's later notes, and
  // the notes written after the next backup, out of time.
  if (timeless)
    return NoteReading::drop;
  if (!v.chord)
    if (const auto started = graceTupletStarts.find(voiceKey(v.voice, v.staff, splitVoices));
        started != graceTupletStarts.end())
    {
      if (!v.rhythm.tupletStart && !v.rhythm.tupletStop)
      {
        v.rhythm.tupletStart = true;
        openTuplets[started->first].insert(started->second);
      }
      graceTupletStarts.erase(started);
    }
  v.duration = getNoteDuration(v.rhythm);
  // Where the length comes from the duration element, a value beyond the
  // record's int, or with a fraction part, is read from the element itself;
  // one beyond 64 bits has no length (the note is then reported and left
  // out).
  const bool fitsRecord = units <= INT_MAX;
  const Rational elementLength = divisions < 1 ? Rational()
                                 : fractional  ? Rational(1, 4) * fraction / Rational(divisions)
                                 : units == LLONG_MAX
                                     ? Rational()
                                     : Rational(1, 4) * Rational(static_cast<long>(units), divisions);
  if ((fractional || !fitsRecord) && getNoteTypeDuration(v.rhythm.type).IsEmpty())
    v.duration = elementLength;
  // The written type gives the exact length where the divisions cannot (a
  // triplet's third of a division is rounded in its duration element). A type
  // a whole division or more away from its duration is a slip of the writing
  // (a dotted quarter without its dot, a triplet without its time
  // modification) where the durations fill the measure and the types do
  // not: the file counts its time, its backups and forwards, by the
  // durations, and read by the type the voices after the next backup started
  // out of time and the part was refused.
  const bool wholeRest = v.pitch.isRest() && textIs(v.rhythm.type, "whole") && v.rhythm.dots == 0 &&
                         v.rhythm.actualNotes == 0 && v.rhythm.tupletActualNumber == 0;
  if (durationsCount && !measureRest && !wholeRest && getNoteTypeDuration(v.rhythm.type).IsNotEmpty() &&
      v.duration.IsNotEmpty() &&
      elementLength.IsNotEmpty() && elementLength > Rational(0))
  {
    const Rational apart = Abs(v.duration - elementLength) * Rational(4) * Rational(divisions);
    if (apart.IsNotEmpty() && apart >= Rational(1))
    {
      if (typeLengthWarnedAt != currentMeasure)
      {
        typeLengthWarnedAt = currentMeasure;
        reportWarning((v.pitch.isRest() ? prim::String("Rest") : "Note " + Note::toString(v.pitch, 1)) + " written as " + v.rhythm.type + " lasts " +
                      RationalToString(elementLength) + " by its duration element, not " +
                      RationalToString(v.duration) + "; it is read with the length of its duration.");
      }
      v.duration = elementLength;
    }
  }
  // A whole-measure rest is often typed "whole" whatever the meter (the
  // whole rest stands for a full measure); its duration element gives the
  // measure's real length.
  if ((measureRest || wholeRest) && (units > 0 || fractional) && divisions > 0)
    v.duration = elementLength;
  v.invisible = textIs(getAttribute(note, "print-object"), "no");
  return unreadable || silent ? NoteReading::replaceRest : NoteReading::use;
}

bool MusicXmlDocument::readNotations(const XmlElement* notations, NoteValues& v)
{
  int count = 0, level = 0;
  for (const XmlElement* c = firstChild(notations); c != nullptr; c = nextSibling(c))
  {
    if (hasNameIgnoringCase(c, "tied"))
    {
      addTie(v.ties, getAttribute(c, "type"));
    }
    else if (hasNameIgnoringCase(c, "fermata"))
    {
      v.marks.add(769);
    }
    else if (hasNameIgnoringCase(c, "tuplet"))
    {
      count++;
      if (count > 1)
      {
        level = count;
        break;
      }
      // A number tells apart tuplets that sound at once; those of other
      // voices (numbered 1 and 2 in two voices of one staff, say) are no
      // nesting. A tuplet started while another of its voice is open is.
      const prim::String numberText = getAttribute(c, "number");
      const int number = numberText.isEmpty() ? 1 : readInteger(numberText);
      std::set<int>& open = openTuplets[voiceKey(v.voice, v.staff, splitVoices)];
      const prim::String type = getAttribute(c, "type");
      if (type == "start")
      {
        // The same number started again lost its stop: it is not nested.
        open.erase(number);
        if (!open.empty())
        {
          level = static_cast<int>(open.size()) + 1;
          break;
        }
        open.insert(number);
        v.rhythm.tupletStart = true;
      }
      else if (type == "stop")
      {
        open.erase(number);
        v.rhythm.tupletStop = true;
      }
      else if (getAttribute(c, "bracket") == "yes")
      {
        v.rhythm.tupletBracket = true;
      }
      if (const XmlElement* e = findChild(c, "tuplet-actual/tuplet-number"))
        v.rhythm.tupletActualNumber = readInteger(getText(e));
      if (const XmlElement* e = findChild(c, "tuplet-actual/tuplet-type"))
        v.rhythm.tupletActualType = getText(e);
      if (const XmlElement* e = findChild(c, "tuplet-normal/tuplet-number"))
        v.rhythm.tupletNormalNumber = readInteger(getText(e));
      if (const XmlElement* e = findChild(c, "tuplet-normal/tuplet-type"))
        v.rhythm.tupletNormalType = getText(e);
      if (findChild(c, "tuplet-actual/tuplet-dot") != nullptr || findChild(c, "tuplet-normal/tuplet-dot") != nullptr)
      {
        reportError("Found tuplet-dot element. Sonavert will not import scores tuplets with dotted types.");
        return false;
      }
    }
  }
  if (level >= 2)
  {
    reportError("Found " + prim::String(level) +
                " levels of tuplet elements. Sonavert will not import scores that include nested tuplets.");
    return false;
  }
  return true;
}

void MusicXmlDocument::addChordTone(juce::Array<ScoreData*>& records, NoteData* chordTone, int measureStart)
{
  // A chord tone sounds with a note of its own measure: the search stops at
  // the measure's start, since a note before it sounds at another time.
  // A rest sounds nothing beside the notes of its chord: it adds nothing.
  if (chordTone->getNote().isRest())
  {
    delete chordTone;
    return;
  }
  const int voice = chordTone->getVoice();
  // The list only grows while a part is read: when it has kept its length
  // since the last chord tone went to its end, nothing has come since, and a
  // tone of the same voice joins the same chord at the end.
  if (lastChordTone.records == &records && lastChordTone.tone != nullptr && records.size() == lastChordTone.size &&
      records.getLast() == lastChordTone.tone && lastChordTone.tone->getVoice() == voice)
  {
    chordTone->setBeat(lastChordTone.start->getBeat());
    fitChordTone(chordTone, lastChordTone.start, measureStart);
    records.add(chordTone);
    lastChordTone.tone = chordTone;
    lastChordTone.size = records.size();
    return;
  }
  lastChordTone = LastChordTone();
  int start = -1;
  // The note just written after a backup, when it is its voice's latest, is
  // the one the search below would find.
  const LastInserted& last = lastInserted;
  if (last.records == &records && last.measureStart == measureStart && latestMeasureStart == measureStart &&
      last.index >= measureStart && last.index < records.size() && records[last.index] == last.note &&
      last.note->getVoice() == voice)
    if (const auto found = latestInVoice.find(voice); found != latestInVoice.end() && found->second == last.note)
      start = last.index;
  for (int i = records.size(); start < 0 && --i >= measureStart;)
    if (auto* note = dynamic_cast<NoteData*>(records[i]); note != nullptr && !note->isChordTone() &&
                                                           note->getVoice() == voice)
    {
      start = i;
      break;
    }
  if (start < 0)
  {
    prim::String text = "Can't find starting note for chord tone ";
    text << Note::toString(chordTone->getNote(), 1) << "(voice " << voice << " note " << chordTone->toString()
         << ")";
    reportWarning(text);
    delete chordTone;
    return;
  }
  // A note written as the chord tone of a rest is the note sounding there:
  // it takes the rest's place, in the rest's time, rather than standing
  // beside it in one chord.
  if (auto* rest = static_cast<NoteData*>(records[start]); rest->getNote().isRest())
  {
    rest->note = chordTone->note;
    rest->marks = chordTone->marks;
    rest->slurs = chordTone->slurs;
    delete chordTone;
    return;
  }
  chordTone->setBeat(static_cast<NoteData*>(records[start])->getBeat());
  fitChordTone(chordTone, static_cast<NoteData*>(records[start]), measureStart);
  int at = start + 1;
  while (at < records.size())
  {
    auto* note = dynamic_cast<NoteData*>(records[at]);
    if (note == nullptr || !note->isChordTone() || note->getVoice() != voice)
      break;
    at++;
  }
  const bool atEnd = at == records.size();
  records.insert(at, chordTone);
  if (atEnd)
    lastChordTone = {&records, chordTone, static_cast<NoteData*>(records[start]), records.size()};
}

void MusicXmlDocument::fitChordTone(NoteData* chordTone, NoteData* start, int measureStart)
{
  // A fermata holds the whole chord, and the chord's marks are those of its
  // first note: written on another of its notes (the top one, as some
  // programs write it), it was lost.
  constexpr unsigned short fermata = 769;
  if (chordTone->hasMark(fermata) && !start->hasMark(fermata))
  {
    chordTone->marks.removeAllInstancesOf(fermata);
    start->addMark(fermata);
  }
  // The voice moves on after the note that begins the chord, and the score
  // holds one length for a chord's notes: a chord is walked by its shortest
  // note. A tone of another length left the voice's next note early against
  // the other voices (a misaligned score, when the score has another part)
  // or, longer, sounding past it.
  if (chordTone->getDuration() == start->getDuration())
    return;
  if (chordLengthWarnedAt != measureStart)
  {
    chordLengthWarnedAt = measureStart;
    reportWarning("Chord tone " + Note::toString(chordTone->getNote(), 1) + " lasts " +
                  RationalToString(chordTone->getDuration()) + " where the note it sounds with lasts " +
                  RationalToString(start->getDuration()) + "; it is read with that note's length.");
  }
  chordTone->setDuration(start->getDuration());
}
} // namespace menc
