#pragma once
// Score-data records: a score as a flat list of notes, keys, clefs, meters,
// tempo marks and barlines, each tagged with its part and staff. Import,
// playback and the generators produce such lists; the graph builder turns
// them into graph nodes. Lists are juce::Array<ScoreData*> owned by whoever
// holds them.
#include "primitives/Rational.h"
#include "primitives/String.h"
#include "tonal/Note.h"

#include <juce_core/juce_core.h>

namespace graph
{
class NoteNode;
}

namespace menc
{
class ScoreData
{
public:
  ScoreData(int part, int staff) noexcept : part(part), staff(staff) {}
  ScoreData(const ScoreData&) = default;
  ScoreData& operator=(const ScoreData&) = default;
  virtual ~ScoreData() = default;

  // A new heap copy of the record, of its own class.
  virtual ScoreData* clone() const = 0;
  // The printed form, e.g. "<Clef type: treble-clef part: 0 staff: 0>".
  virtual prim::String toString() const = 0;
  // 0/1 for every record but a note.
  virtual prim::Rational<long> getDuration() const;

  int getPart() const noexcept { return part; }
  int getStaff() const noexcept { return staff; }

  int part;
  int staff;
};

// Deletes every record of a list and empties it.
void deleteScoreData(juce::Array<ScoreData*>& records);

// Keeps the low 16 bits of a code, as the records' 16-bit type fields do.
constexpr short lowSixteenBits(int code) noexcept
{
  return short(static_cast<unsigned short>(static_cast<unsigned>(code)));
}

// A key signature: type is a key code (KeyCode: index + 16 * mode).
class KeyData final : public ScoreData
{
public:
  KeyData(int type, int part, int staff) noexcept : ScoreData(part, staff), type(lowSixteenBits(type)) {}
  ScoreData* clone() const override { return new KeyData(*this); }
  prim::String toString() const override;
  short getType() const noexcept { return type; }

  short type;
};

// A clef: type is a clef code 1..16.
class ClefData final : public ScoreData
{
public:
  ClefData(int type, int part, int staff) noexcept : ScoreData(part, staff), type(lowSixteenBits(type)) {}
  ScoreData* clone() const override { return new ClefData(*this); }
  prim::String toString() const override;
  short getType() const noexcept { return type; }

  short type;
};

// A time signature: type is a meter code 1..26.
class MeterData final : public ScoreData
{
public:
  MeterData(int type, int part, int staff) noexcept : ScoreData(part, staff), type(lowSixteenBits(type)) {}
  ScoreData* clone() const override { return new MeterData(*this); }
  prim::String toString() const override;
  short getType() const noexcept { return type; }

  short type;
};

class NoteData final : public ScoreData
{
public:
  // The notated rhythm of a note as read from MusicXML.
  struct Marks
  {
    int divisions = 0; // divisions per quarter note in force
    int duration = 0;  // duration in divisions
    int dots = 0;
    prim::String type;
    int actualNotes = 0; // time modification
    int normalNotes = 0;
    prim::String normalType;
    int tupletActualNumber = 0; // tuplet notation
    prim::String tupletActualType;
    int tupletNormalNumber = 0;
    prim::String tupletNormalType;
    bool tupletStart = false;
    bool tupletStop = false;
    bool tupletBracket = false;
  };

  // Beat and duration 0/1, the unspecified pitch "*" in octave 4, part,
  // staff and voice 0, no marks, beams or slurs.
  NoteData();
  NoteData(const prim::Rational<long>& beat, const prim::Rational<long>& duration, const Note& note,
           const juce::Array<unsigned short>& marks, const juce::Array<unsigned short>& beams,
           const juce::Array<short>& slurs, bool isChord, int part, int staff, int voice);
  NoteData(const NoteData&) = default;
  NoteData& operator=(const NoteData&) = default;

  ScoreData* clone() const override { return new NoteData(*this); }
  prim::String toString() const override;
  prim::Rational<long> getDuration() const override { return duration; }

  void setBeat(const prim::Rational<long>& value) { beat = value; }
  void setDuration(const prim::Rational<long>& value) { duration = value; }
  void setNote(const Note& value) noexcept { note = value; }
  void setVoice(int value) noexcept { voice = value; }
  void setNode(graph::NoteNode* value) noexcept { node = value; }
  void addMark(unsigned short mark) { marks.add(mark); }
  void setMarks(const Marks& value) { rhythm = value; }

  const prim::Rational<long>& getBeat() const noexcept { return beat; }
  int getVoice() const noexcept { return voice; }
  Note getNote() const noexcept { return note; }
  bool hasMark(unsigned short mark) const { return marks.contains(mark); }
  // The record ends a tie (tie-end code 18).
  bool hasMark18() const { return hasMark(18); }
  bool isChordTone() const noexcept { return isChord; }
  graph::NoteNode* getNode() const noexcept { return node; }

  prim::Rational<long> beat;
  prim::Rational<long> duration;
  Note note;                       // bit 0 set marks a rest
  juce::Array<unsigned short> marks;
  juce::Array<unsigned short> beams; // high byte level or tuplet size, low byte state
  juce::Array<short> slurs;          // tie and slur codes
  bool isChord = false;              // joins the chord of the note before it
  int voice = 0;
  Marks rhythm;
  graph::NoteNode* node = nullptr;   // the graph note it was made from; not owned
};
} // namespace menc
