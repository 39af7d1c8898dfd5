#include "generators/FourPartGen.h"

#include "graph/ScoreNames.h"
#include "import/MusicXmlDocument.h"
#include "import/Score.h"
#include "primitives/String.h"
#include "theory/SymbolText.h"
#include "tonal/KeyCode.h"

#include <array>
#include <limits>
#include <vector>

namespace
{
constexpr short cMajorKey = 24;
constexpr short cMinorKey = 101;

bool isSeparator(juce::juce_wchar c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Interval order: octaves, number, quality, then descending before ascending.
bool isSmaller(const menc::Interval& a, const menc::Interval& b)
{
  if (a.getOctaves() != b.getOctaves())
    return a.getOctaves() < b.getOctaves();
  if (a.getNumber() != b.getNumber())
    return a.getNumber() < b.getNumber();
  if (a.getQuality() != b.getQuality())
    return a.getQuality() < b.getQuality();
  return a.isDescending() && b.isAscending();
}

// Templates name a handful of meters over and over; the last few readings
// are kept.
short meterTypeOf(const juce::String& text)
{
  struct Reading
  {
    juce::String text;
    short type = 0;
  };
  thread_local Reading recent[8];
  thread_local int next = 0;
  for (const Reading& r : recent)
    if (r.text == text && r.text.isNotEmpty())
      return r.type;
  const short type = short(menc::getMeterType(prim::String(text)));
  recent[next] = {text, type};
  next = (next + 1) % 8;
  return type;
}

struct Candidate
{
  short index;
  int quality, number;
};

// The target keys of a tonic shift of e semitones upward, in the order they
// are offered; C sharp major comes before D flat major, and minor templates
// have no six-flat key.
std::vector<Candidate> candidatesFor(int e, bool major)
{
  using namespace menc;
  switch (e)
  {
    case 0: return {{short(major ? 8 : 5), Perfect, 1}};
    case 1:
      if (major)
        return {{15, Augmented, 1}, {3, Minor, 2}};
      return {{12, Augmented, 1}};
    case 2: return {{short(major ? 10 : 7), Major, 2}};
    case 3:
      if (major)
        return {{5, Minor, 3}};
      return {{14, Augmented, 2}};
    case 4: return {{short(major ? 12 : 9), Major, 3}};
    case 5: return {{short(major ? 7 : 4), Perfect, 4}};
    case 6:
      if (major)
        return {{14, Augmented, 4}, {2, Diminished, 5}};
      return {{11, Augmented, 4}};
    case 7: return {{short(major ? 9 : 6), Perfect, 5}};
    case 8:
      if (major)
        return {{4, Minor, 6}};
      return {{13, Augmented, 5}, {1, Minor, 6}};
    case 9: return {{short(major ? 11 : 8), Major, 6}};
    case 10:
      if (major)
        return {{6, Minor, 7}};
      return {{3, Minor, 7}, {15, Augmented, 6}};
    case 11:
      if (major)
        return {{1, Diminished, 8}, {13, Major, 7}};
      return {{10, Major, 7}};
    default: return {};
  }
}
} // namespace

FourPartGen::FourPartGen(const juce::var& entry)
{
  if (!readTemplate(entry))
    clear();
}

bool FourPartGen::readTemplate(const juce::var& entry)
{
  static const juce::Identifier satbName("satb"), meterName("meter"), keyName("key"), rhythmName("rhythm");
  const juce::Array<juce::var>* satb = entry.isObject() ? entry[satbName].getArray() : nullptr;
  bool fourTexts = satb != nullptr && satb->size() >= 4;
  for (int v = 0; fourTexts && v < 4; ++v)
    fourTexts = satb->getReference(v).isString();
  if (!fourTexts)
  {
    prim::console << "FourPartGen::readTemplate: entry is not a four-voice object\n";
    return false;
  }
  auto text = [&entry](const juce::Identifier& name) { return entry[name].toString(); };
  return fill(text(meterName), text(keyName), (*satb)[0].toString(), (*satb)[1].toString(), (*satb)[2].toString(),
              (*satb)[3].toString(), text(rhythmName));
}

bool FourPartGen::fill(const juce::String& meterText, const juce::String& keyText, const juce::String& soprano,
                       const juce::String& alto, const juce::String& tenor, const juce::String& bass,
                       const juce::String& rhythmText)
{
  meter = meterTypeOf(meterText);
  key = menc::parseKeyText(prim::String(keyText));
  startOffset = prim::Rational<long>(0, 1);
  if (meter == 0)
  {
    prim::console << "FourPartGen::fill: invalid meter: " << meterText << "\n";
    return false;
  }
  if (key != cMajorKey && key != cMinorKey)
  {
    prim::console << "FourPartGen::fill: key is not C Major or C Minor.\n";
    return false;
  }
  setDefaultVoiceRanges();
  const juce::String* texts[4] = {&soprano, &alto, &tenor, &bass};
  for (int v = 0; v < 4; ++v)
    if (!parseVoice(voices[v], *texts[v]))
      return false;
  if (!parseRhythm(rhythm, rhythmText))
    return false;
  if (rhythmText.startsWithChar('-') && !rhythm.isEmpty())
  {
    const prim::Rational<long> pickup = rhythm.removeAndReturn(0);
    const prim::Rational<long> measure = menc::getMeterDuration(meter);
    startOffset = measure + pickup;
    // A pickup longer than the measure would put the first chord before the
    // start of the score.
    if (startOffset < prim::Rational<long>(0, 1))
    {
      prim::console << "FourPartGen::fill: pickup longer than the measure: " << rhythmText << "\n";
      return false;
    }
    // A pickup of no length ("-0") would put the first chord at the end of
    // the measure, past its barline: the first measure is then a whole one.
    if (startOffset == measure)
      startOffset = prim::Rational<long>(0, 1);
  }
  const int counts[5] = {voices[0].size(), voices[1].size(), voices[2].size(), voices[3].size(), rhythm.size()};
  if (counts[0] != counts[1] || counts[0] != counts[2] || counts[0] != counts[3] || counts[0] != counts[4])
  {
    prim::console << "FourPartGen::fill: voice data has differing lengths: S=" << counts[0] << " A=" << counts[1]
                  << " T=" << counts[2] << " B=" << counts[3] << " Rhy=" << counts[4] << "\n";
    return false;
  }
  return true;
}

void FourPartGen::clear()
{
  meter = 0;
  key = 0;
  for (int v = 0; v < 4; ++v)
  {
    voices[v].clear();
    ranges[v].clear();
  }
  rhythm.clear();
  startOffset = prim::Rational<long>(0, 1);
}

void FourPartGen::setDefaultVoiceRanges()
{
  static const auto defaults = [] {
    std::array<juce::Array<menc::Note>, 4> made;
    const char* texts[4] = {"C4 G5", "G3 C5", "C3 G4", "E2 C4"};
    for (int v = 0; v < 4; ++v)
      parseVoice(made[size_t(v)], texts[v]);
    return made;
  }();
  for (int v = 0; v < 4; ++v)
    ranges[v].addArray(defaults[size_t(v)]);
}

juce::StringArray splitTemplateTokens(const juce::String& text)
{
  juce::StringArray tokens;
  if (text.isEmpty())
    return tokens;
  // Each token is copied once, from its first character to the separator.
  auto start = text.getCharPointer();
  for (auto p = start; !p.isEmpty(); ++p)
  {
    if (isSeparator(*p))
    {
      tokens.add(juce::String(start, p));
      start = p + 1;
      // Past the most chords an entry may hold, the rest is not worth
      // splitting: the caller refuses the text anyway.
      if (tokens.size() > maxTemplateChords + 1)
        return tokens;
    }
  }
  tokens.add(juce::String(start));
  return tokens;
}

namespace
{
using CharPointer = juce::String::CharPointerType;

// Calls f(index, start, end) for each token of the text as
// splitTemplateTokens gives them, without copying; stops, returning false,
// when f does. Past the most chords an entry may hold, the caller refuses
// the text, so the walk need not go further than one token past them.
template <typename F>
bool forEachToken(const juce::String& text, F&& f)
{
  if (text.isEmpty())
    return true;
  int index = 0;
  auto start = text.getCharPointer();
  for (auto p = start; !p.isEmpty(); ++p)
    if (isSeparator(*p))
    {
      if (!f(index++, start, p))
        return false;
      start = p + 1;
      if (index > maxTemplateChords + 1)
        return true;
    }
  auto end = start;
  while (!end.isEmpty())
    ++end;
  return f(index, start, end);
}

// The common forms "C4", "F#3", "Bb2" read directly; the empty pitch for any
// other token, which the full reader then reads as it does.
menc::Note plainPitch(CharPointer start, CharPointer end)
{
  juce::juce_wchar c[3];
  int length = 0;
  for (auto p = start; p != end; ++p)
  {
    if (length == 3)
      return menc::Note();
    c[length++] = *p;
  }
  if (length < 2)
    return menc::Note();
  const juce::juce_wchar first = juce::CharacterFunctions::toUpperCase(c[0]);
  const juce::juce_wchar digit = c[length - 1];
  const int letter = first == 'C' ? 0 : first == 'D' ? 1 : first == 'E' ? 2 : first == 'F' ? 3 : first == 'G' ? 4
                   : first == 'A' ? 5 : first == 'B' ? 6 : -1;
  if (letter < 0 || digit < '0' || digit > '9')
    return menc::Note();
  int accidental = menc::Natural;
  if (length == 3)
  {
    const juce::juce_wchar mark = c[1];
    if (mark == '#' || mark == 's')
      accidental = menc::Sharp;
    else if (mark == 'b' || mark == 'f')
      accidental = menc::Flat;
    else if (mark != 'n')
      return menc::Note();
  }
  return menc::Note(letter, accidental, int(digit - '0'));
}

prim::Rational<long> parseRationalRange(CharPointer p, CharPointer end)
{
  const prim::Rational<long> bad(0, 0);
  if (p == end)
    return bad;
  const bool negative = *p == '-';
  if (negative)
    ++p;
  long numerator = 0, denominator = 0;
  bool slash = false;
  // A "/" may not be the token's first character; after a "-" it is not.
  bool first = !negative;
  constexpr long high = std::numeric_limits<long>::max();
  constexpr long low = std::numeric_limits<long>::min();
  for (; p != end; ++p, first = false)
  {
    const juce::juce_wchar c = *p;
    if (c == '/')
    {
      auto next = p;
      ++next;
      if (slash || first || next == end)
        return bad;
      slash = true;
      continue;
    }
    if (c < '0' || c > '9')
      return bad;
    const long digit = long(c - '0');
    long& target = slash ? denominator : numerator;
    if (slash || !negative)
    {
      if (target > (high - digit) / 10)
        return bad;
      target = target * 10 + digit;
    }
    else
    {
      if (target < (low + digit) / 10)
        return bad;
      target = target * 10 - digit;
    }
  }
  return prim::Rational<long>(numerator, slash ? denominator : 1);
}
} // namespace

bool FourPartGen::parseVoice(juce::Array<menc::Note>& list, const juce::String& text)
{
  return forEachToken(text, [&](int i, CharPointer start, CharPointer end) {
    menc::Note note = i < maxTemplateChords ? plainPitch(start, end) : menc::Note();
    if (i < maxTemplateChords && note.isEmpty())
      note = menc::pitchFromText(prim::String(juce::String(start, end)));
    if (i >= maxTemplateChords || note.isEmpty() || !note.isValid())
    {
      prim::console << "FourPartGen::parseVoice: bad note at index " << i << " in '" << text << "'\n";
      return false;
    }
    list.add(note);
    return true;
  });
}

bool FourPartGen::parseRhythm(juce::Array<prim::Rational<long>>& list, const juce::String& text)
{
  return forEachToken(text, [&](int i, CharPointer start, CharPointer end) {
    const prim::Rational<long> value =
        i <= maxTemplateChords ? parseRationalRange(start, end) : prim::Rational<long>(0, 0);
    if (value.Denominator() == 0)
    {
      prim::console << "FourPartGen::parseRhythm: bad rhythm at index " << i << " in '" << text << "'\n";
      return false;
    }
    list.add(value);
    return true;
  });
}

prim::Rational<long> parseRational(const juce::String& text)
{
  auto end = text.getCharPointer();
  while (!end.isEmpty())
    ++end;
  return parseRationalRange(text.getCharPointer(), end);
}

juce::Array<menc::Note>& FourPartGen::getVoiceNotes(int voice)
{
  if (voice < 0 || voice > 3)
  {
    prim::console << "FourPartGen::getVoiceNotes: voice " << voice << " out of range!\n";
    return voices[3];
  }
  return voices[3 - voice];
}

juce::Array<menc::Note>& FourPartGen::getVoiceRange(int voice)
{
  if (voice < 0 || voice > 3)
  {
    prim::console << "FourPartGen::getVoiceRange: voice " << voice << " out of range!\n";
    return ranges[3];
  }
  return ranges[3 - voice];
}

menc::Note FourPartGen::getLowestNote(const juce::Array<menc::Note>& notes)
{
  menc::Note lowest;
  bool found = false;
  for (const menc::Note& note : notes)
    if (!note.isRest() && (!found || note < lowest))
    {
      lowest = note;
      found = true;
    }
  return found ? lowest : menc::Note::fromWord(0);
}

menc::Note FourPartGen::getHighestNote(const juce::Array<menc::Note>& notes)
{
  menc::Note highest;
  bool found = false;
  for (const menc::Note& note : notes)
    if (!note.isRest() && (!found || note > highest))
    {
      highest = note;
      found = true;
    }
  return found ? highest : menc::Note::fromWord(0);
}

bool containsKeySignature(const juce::Array<short>& allowed, int index)
{
  return allowed.contains(short(index));
}

bool FourPartGen::getTranspositionLimits(const juce::Array<short>& allowed)
{
  const menc::Interval unison(menc::Perfect, 1, 0, true);
  menc::Interval upRoom = unison, downRoom = unison;
  bool anyVoice = false;
  for (int v = 0; v < 4; ++v)
  {
    const juce::Array<menc::Note>& notes = getVoiceNotes(v);
    const juce::Array<menc::Note>& range = getVoiceRange(v);
    const menc::Note highest = getHighestNote(notes), lowest = getLowestNote(notes);
    // A voice without pitches (rests only) limits no shift.
    if (!highest.isValid() || range.size() < 2)
      continue;
    menc::Interval up = menc::Interval::between(highest, range.getLast());
    if (up.isDescending())
      up = unison;
    menc::Interval down = menc::Interval::between(lowest, range.getFirst());
    if (down.isAscending())
      down = unison;
    if (!anyVoice || isSmaller(up, upRoom))
      upRoom = up;
    if (!anyVoice || isSmaller(down, downRoom))
      downRoom = down;
    anyVoice = true;
  }
  const bool major = menc::KeyCode::getMode(key) == menc::KeyCode::Ionian;
  const int from = downRoom.getSemitones(), to = upRoom.getSemitones();
  for (int shift = from; shift <= to && from > -128 && to < 128; ++shift)
    addTranspositions(shift, major, allowed);
  keyBag = ShuffleBag(keys.size());
  return hasTranspositions();
}

void FourPartGen::addTranspositions(int shift, bool major, const juce::Array<short>& allowed)
{
  const bool ascending = shift >= 0;
  const int d = std::abs(shift);
  int e = d % 12;
  if (!ascending && e != 0)
    e = 12 - e;
  // The octaves the interval adds to its simple part, so that it always
  // spans the whole shift: one for shifts of 13 to 24 semitones, and more
  // for the wider rooms of voices written far below or above their ranges.
  const int octaves = d > 12 ? (d - 1) / 12 : 0;
  for (const Candidate& candidate : candidatesFor(e, major))
  {
    if (!containsKeySignature(allowed, candidate.index))
      continue;
    menc::Interval interval;
    if (e == 0)
    {
      // A whole number of octaves moves the tonic nowhere: a unison, or an
      // octave (with the further octaves) in the shift's direction.
      if (d == 0)
        interval = menc::Interval(menc::Perfect, 1, 0, true);
      else
        interval = menc::Interval(menc::Perfect, 8, octaves, ascending);
    }
    else
    {
      interval = menc::Interval(candidate.quality, candidate.number, octaves, true);
      if (!ascending)
        interval.invert(false);
    }
    keys.add(short((major ? 16 : 96) + candidate.index));
    intervals.add(interval);
  }
}
