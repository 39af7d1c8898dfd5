/*
 * Gives score records their printed form, their deep-copy construction and their disposal. Each
 * toString builds a bracketed line from the record's fields, turning numeric codes into words
 * through the naming functions, and a note adds its lists through one shared helper. Nothing here
 * changes a record except the list disposal, which deletes the records themselves.
 */
#include "graph/ScoreData.h"

#include "graph/ScoreNames.h"
#include "tonal/KeyCode.h"

namespace menc
{
prim::Rational<long> ScoreData::getDuration() const
{
  return prim::Rational<long>(0);
}

// The list must own its records and hold each pointer once, since a repeated one would be deleted
// twice. Null entries are harmless.
void deleteScoreData(juce::Array<ScoreData*>& records)
{
  for (ScoreData* record : records)
    delete record;
  // Without this the array would keep dangling pointers.
  records.clear();
}

prim::String KeyData::toString() const
{
  prim::String text("<Key type: ");
  text << KeyCode::toString(type, 4) << " part: " << part << " staff: " << staff << ">";
  return text;
}

prim::String ClefData::toString() const
{
  prim::String text("<Clef type: ");
  text << ClefTypeToString(type) << " part: " << part << " staff: " << staff << ">";
  return text;
}

prim::String MeterData::toString() const
{
  prim::String text("<Meter type: ");
  text << MeterTypeToString(type, 1) << " part: " << part << " staff: " << staff << ">";
  return text;
}

NoteData::NoteData() : ScoreData(0, 0), beat(0), duration(0), note(NoSpelling, 4) {}

// The lists are copied, so the caller's arrays may change or go away afterwards. The rhythm keeps
// its defaults and node stays null until set.
NoteData::NoteData(const prim::Rational<long>& beat, const prim::Rational<long>& duration, const Note& note,
                   const juce::Array<unsigned short>& marks, const juce::Array<unsigned short>& beams,
                   const juce::Array<short>& slurs, bool isChord, int part, int staff, int voice)
    : ScoreData(part, staff), beat(beat), duration(duration), note(note), isChord(isChord), voice(voice)
{
  this->marks.addArray(marks);
  this->beams.addArray(beams);
  this->slurs.addArray(slurs);
}

namespace
{
// Prints nothing at all for an empty list, label included, so a plain note stays short. Slur codes
// 17 and 33 give " slurs: [tie-begin,slur-begin]".
template <typename Element, typename Namer>
void appendList(prim::String& text, const char* label, const juce::Array<Element>& items, Namer name)
{
  if (items.isEmpty())
    return;
  text << label << "[";
  for (int i = 0; i < items.size(); ++i)
  {
    if (i > 0)
      text << ",";
    text << name(items.getUnchecked(i));
  }
  text << "]";
}
} // namespace

prim::String NoteData::toString() const
{
  prim::String text("<Note beat: ");
  text << RationalToString(beat) << " dur: " << RationalToString(duration) << (isChord ? " chord: " : " note: ")
       << Note::toString(note, 1);
  appendList(text, " marks: ", marks, [](unsigned short m) { return MarkToString(m); });
  appendList(text, " beams: ", beams, [](unsigned short b) { return BeamToString(b); });
  appendList(text, " slurs: ", slurs, [](short s) { return SlurToString(s); });
  text << " part: " << part << " staff: " << staff << " voice: " << voice << ">";
  return text;
}
} // namespace menc
