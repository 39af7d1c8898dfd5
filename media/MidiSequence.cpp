#include "media/MidiSequence.h"

#include "graph/MusicNode.h"
#include "graph/ScoreNames.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace menc
{
namespace
{
void stepInstant(graph::Node*& node, int direction)
{
  if (!graph::MusicNode::seekInstantTop(node))
  {
    node = nullptr;
    return;
  }
  node = node->next(graph::PartWiseLink, direction);
}
} // namespace

void nextInstant(graph::Node*& node)
{
  stepInstant(node, graph::Forward);
}

void previousInstant(graph::Node*& node)
{
  stepInstant(node, graph::Backward);
}
} // namespace menc

namespace
{
using graph::Node;

// The island's first token when it is a clef, else null.
graph::ClefToken* openingClef(Node* island)
{
  prim::Array<graph::Token*> tokens;
  Node::collectLinked<graph::Token>(island, tokens, graph::TokenLink, graph::Forward, false);
  return tokens.n() > 0 ? dynamic_cast<graph::ClefToken*>(tokens[0]) : nullptr;
}

// A length in whole notes as beats; 0 for an empty or unusable value, so
// that a damaged duration cannot move the time backwards or out of range.
double beatsOf(const prim::Rational<long>& wholeNotes)
{
  if (wholeNotes.IsEmpty())
    return 0;
  const double beats = double(wholeNotes.Numerator()) / double(wholeNotes.Denominator()) * 4.0;
  return std::isfinite(beats) && beats > 0 ? beats : 0;
}

bool sameValue(const prim::Rational<long>& a, const prim::Rational<long>& b)
{
  return a.IsNotEmpty() && b.IsNotEmpty() &&
         prim::Rational<long>(a.Numerator(), a.Denominator()) == prim::Rational<long>(b.Numerator(), b.Denominator());
}

// Stressed beats sound louder: 127 on the downbeat, 126 on the half, 122 on
// the other quarters, 120 elsewhere (and for an instant without a beat).
int velocityAt(const prim::Rational<long>& beat)
{
  if (beat.IsEmpty())
    return 120;
  const prim::Rational<long> b(beat.Numerator(), beat.Denominator());
  int velocity = 120;
  if (b == 0)
    velocity += 5;
  if (b == prim::Rational<long>(1, 2))
    velocity += 4;
  const prim::Rational<long> quarters = b * prim::Rational<long>(4);
  if (quarters.IsNotEmpty() && quarters.Denominator() == 1)
    velocity += 2;
  return velocity;
}

constexpr unsigned short fermataMark = 769;

juce::MidiMessage at(juce::MidiMessage message, double beat)
{
  message.setTimeStamp(beat);
  return message;
}

// The notes of a chord instant; returns the beats the instant takes.
double addChordEvents(juce::MidiMessageSequence& sequence, const juce::Array<menc::ScoreData*>& records,
                      const menc::InstantSummary& summary, double beat)
{
  const juce::uint8 velocity = juce::uint8(velocityAt(summary.start));
  bool extend = false;
  for (menc::ScoreData* record : records)
  {
    auto* note = dynamic_cast<menc::NoteData*>(record);
    if (note == nullptr)
      continue;
    double length = beatsOf(note->getDuration());
    if (note->hasMark(fermataMark))
    {
      length += 1;
      if (sameValue(note->getDuration(), summary.duration))
        extend = true;
    }
    const menc::Note pitch = note->getNote();
    if (!pitch.isValid() || pitch.isRest())
      continue;
    const int key = pitch.getMIDIKey();
    if (key < 0 || key > 127)
      continue;
    // A note of no length (a damaged duration) is not struck: its note-off
    // would fall at its own start, where note-offs are sent first, and the
    // note would sound on to the end.
    if (length <= 0)
      continue;
    auto* on = sequence.addEvent(at(juce::MidiMessage::noteOn(1, key, velocity), beat));
    auto* off = sequence.addEvent(at(juce::MidiMessage::noteOff(1, key, velocity), beat + length));
    on->noteOffObject = off;
  }
  return beatsOf(summary.duration) + (extend ? 1 : 0);
}

// A key on a channel sounds once: its note-off ends every note of that key.
// Where notes of one key overlap (two voices in unison, one held longer),
// every note-off but the last of the overlap moves to the end of the last,
// so the shorter note does not cut the longer one short.
void holdOverlappingUnisons(juce::MidiMessageSequence& sequence)
{
  std::vector<int> sounding(16 * 128, 0);
  std::vector<std::vector<juce::MidiMessageSequence::MidiEventHolder*>> early(16 * 128);
  bool moved = false;
  for (auto* event : sequence)
  {
    const juce::MidiMessage& m = event->message;
    if (m.getChannel() < 1 || !(m.isNoteOn() || m.isNoteOff(true)))
      continue;
    const size_t key = size_t((m.getChannel() - 1) * 128 + m.getNoteNumber());
    if (m.isNoteOn())
    {
      ++sounding[key];
      continue;
    }
    if (sounding[key] > 0)
      --sounding[key];
    if (sounding[key] > 0)
    {
      early[key].push_back(event);
      continue;
    }
    for (auto* off : early[key])
      off->message.setTimeStamp(m.getTimeStamp());
    moved = moved || !early[key].empty();
    early[key].clear();
  }
  // A stable sort keeps each moved note-off before the notes that start
  // where it now ends, as the events of an earlier instant stand.
  if (moved)
    sequence.sort();
}

juce::String numberText(double value)
{
  return midiTimeText(value);
}
} // namespace

void collectStartingClefs(Node* node, menc::StaffClefList& clefs)
{
  clefs.clear();
  if (!graph::MusicNode::seekInstantTop(node))
    return;
  graph::ChainGuard down(node);
  int staff = 0;
  for (Node* island = node; island != nullptr; ++staff)
  {
    clefs.set(staff, 0);
    graph::ChainGuard back(island);
    for (Node* earlier = island; earlier != nullptr;)
    {
      if (graph::ClefToken* clef = openingClef(earlier))
      {
        clefs.set(staff, clef->clef);
        break;
      }
      Node* previous = earlier->next(graph::PartWiseLink, graph::Backward);
      earlier = previous != nullptr && back.step(previous) ? previous : nullptr;
    }
    Node* below = island->next(graph::InstantWiseLink, graph::Forward);
    island = below != nullptr && down.step(below) ? below : nullptr;
  }
}

int countPrecedingInstants(Node* node)
{
  int count = -1;
  graph::ChainGuard guard(node);
  while (node != nullptr)
  {
    menc::previousInstant(node);
    ++count;
    if (node != nullptr && !guard.step(node))
      break;
  }
  return count;
}

void buildMidiSequence(juce::MidiMessageSequence& sequence, Node*& walk, double& beat)
{
  if (!graph::MusicNode::seekInstantTop(walk))
  {
    walk = nullptr;
    return;
  }
  menc::StaffClefList clefs;
  collectStartingClefs(walk, clefs);
  int index = countPrecedingInstants(walk);
  // A damaged score may chain its instants in a loop; the walk stops there.
  graph::ChainGuard guard(walk);
  while (walk != nullptr)
  {
    juce::Array<menc::ScoreData*> records;
    menc::InstantSummary summary;
    const int kind = menc::collectMoment(walk, clefs, records, menc::MomentRules::forPlayback(), &summary);
    sequence.addEvent(at(juce::MidiMessage::songPositionPointer(index & 0x3FFF), beat));
    if (kind == menc::ChordInstant)
      beat += addChordEvents(sequence, records, summary, beat);
    else if (kind == menc::KeySignatureInstant && records.size() > 0)
    {
      if (auto* key = dynamic_cast<menc::KeyData*>(records[0]))
        sequence.addEvent(at(keySignatureMessage(key->getType()), beat));
    }
    else if (kind == menc::MeterInstant && records.size() > 0)
    {
      if (auto* meter = dynamic_cast<menc::MeterData*>(records[0]))
        sequence.addEvent(at(timeSignatureMessage(meter->getType()), beat));
    }
    menc::deleteScoreData(records);
    menc::nextInstant(walk);
    ++index;
    if (walk != nullptr && !guard.step(walk))
      walk = nullptr;
  }
  holdOverlappingUnisons(sequence);
}

juce::MidiMessage keySignatureMessage(int keyCode)
{
  const int sharps = menc::KeyCode::getSharps(keyCode);
  const int minor = menc::KeyCode::getModeClass(menc::KeyCode::getMode(keyCode)) == 1 ? 0 : 1;
  const juce::uint8 data[] = {0xFF, 0x59, 0x02, juce::uint8(juce::int8(sharps)), juce::uint8(minor)};
  return juce::MidiMessage(data, int(sizeof(data)), 0);
}

juce::MidiMessage timeSignatureMessage(int meterCode)
{
  const int numerator = juce::jlimit(0, 255, menc::getMeterBeats(meterCode));
  const int denominator = menc::getMeterBeatUnit(meterCode);
  // The power of two that reaches the denominator, kept in a byte's reach.
  int power = 0;
  for (long reached = 1; reached < denominator && power < 255; reached *= 2)
    ++power;
  const juce::uint8 data[] = {0xFF, 0x58, 0x04, juce::uint8(numerator), juce::uint8(power), 0x01, 0x60};
  return juce::MidiMessage(data, int(sizeof(data)), 0);
}

juce::MidiMessage tempoMessage(double beatsPerMinute)
{
  const double micros = beatsPerMinute > 0 ? 60.0 / beatsPerMinute * 1000000.0 : 0;
  const int value = std::isfinite(micros) ? int(juce::jlimit(0.0, double(0xFFFFFF), micros)) : 0xFFFFFF;
  const juce::uint8 data[] = {0xFF, 0x51, 0x03, juce::uint8(value >> 16), juce::uint8(value >> 8), juce::uint8(value)};
  return juce::MidiMessage(data, int(sizeof(data)), 0);
}

juce::String describeMidiMessage(const juce::MidiMessage& m)
{
  juce::String text = numberText(m.getTimeStamp()) + " ";
  if (m.getChannel() > 0)
  {
    if (m.isNoteOn())
      text << "NoteOn note: " << m.getNoteNumber() << ", velocity: " << int(m.getVelocity());
    else if (m.isNoteOff(true))
      text << "NoteOff note: " << m.getNoteNumber() << ", velocity: " << int(m.getVelocity());
    else if (m.isProgramChange())
      text << "ProgramChange number: " << m.getProgramChangeNumber();
    else if (m.isPitchWheel())
      text << "PitchWheel value: " << m.getPitchWheelValue();
    else if (m.isAftertouch())
      text << "AfterTouch value: " << m.getAfterTouchValue();
    else if (m.isChannelPressure())
      text << "ChannelPressure value: " << m.getChannelPressureValue();
    else if (m.isController())
      text << "ControlChange number: " << m.getControllerNumber() << ", value: " << m.getControllerValue();
    return text << ", channel: " << m.getChannel();
  }
  if (m.isMetaEvent())
  {
    if (m.isTrackMetaEvent())
      text << "Track";
    else if (m.isEndOfTrackMetaEvent())
      text << "EndOfTrack";
    else if (m.isTrackNameEvent())
      text << "TrackName text: " << m.getTextFromTextMetaEvent();
    else if (m.isTextMetaEvent())
      text << "Text text: " << m.getTextFromTextMetaEvent();
    else if (m.isTempoMetaEvent())
    {
      const double seconds = m.getTempoSecondsPerQuarterNote();
      text << "Tempo bpm: " << numberText(seconds > 0 ? 60.0 / seconds : 0);
    }
    else if (m.isTimeSignatureMetaEvent())
    {
      int numerator = 0, denominator = 0;
      m.getTimeSignatureInfo(numerator, denominator);
      text << "TimeSignature numerator: " << numerator << ", denominator: " << denominator;
    }
    else if (m.isKeySignatureMetaEvent())
      text << "KeySignature signture: " << m.getKeySignatureNumberOfSharpsOrFlats();
    else if (m.isMidiChannelMetaEvent())
      text << "MidiChannel channel: " << m.getMidiChannelMetaEventChannel();
    return text;
  }
  if (m.isSysEx())
    text << "SysEx size: " << m.getSysExDataSize();
  else if (m.isActiveSense())
    text << "ActiveSensing";
  else if (m.isMidiStart())
    text << "MidiStart";
  else if (m.isMidiContinue())
    text << "MidiContinue";
  else if (m.isMidiStop())
    text << "MidiStop";
  else if (m.isMidiClock())
    text << "MidiClock";
  else if (m.isSongPositionPointer())
    text << "MidiSongPositionPointer position: " << m.getSongPositionPointerMidiBeat();
  else if (m.isQuarterFrame())
    text << "QuarterFrame sequence: " << m.getQuarterFrameSequenceNumber() << ", value: " << m.getQuarterFrameValue();
  else if (m.isFullFrame())
  {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    juce::MidiMessage::SmpteTimecodeType type = juce::MidiMessage::fps24;
    m.getFullFrameParameters(hours, minutes, seconds, frames, type);
    text << "FullFrame hour: " << hours << ", minute: " << minutes << ", second: " << seconds << ", frame: " << frames
         << ", smpte: " << int(type);
  }
  else if (m.isMidiMachineControlMessage())
    text << "MachineControlMessage command: " << int(m.getMidiMachineControlCommand());
  else
    text << "UnhandledMidiMessage";
  return text;
}

juce::String describeMidiSequence(const juce::MidiMessageSequence& sequence)
{
  // Appending to a string measures it each time, which makes a long
  // sequence's text cost the square of its length; a stream grows in place.
  juce::MemoryOutputStream text;
  text << "MidiTrack length: " << sequence.getNumEvents() << "\n";
  for (const auto* event : sequence)
    text << describeMidiMessage(event->message) << "\n";
  return text.toString();
}

void printMidiSequence(const juce::MidiMessageSequence& sequence)
{
  const juce::String text = describeMidiSequence(sequence);
  std::fputs(text.toRawUTF8(), stdout);
  std::fflush(stdout);
}

void handOutDueEvents(const juce::MidiMessageSequence& sequence, MidiPlaybackThread::MidiMessageQueue& queue,
                      MidiPlaybackThread::Position& position, double level, bool withSystemEvents)
{
  int index = juce::jmax(0, position.nextEvent);
  // The thread's count may be larger than the sequence it was set for.
  const int count = juce::jmin(position.eventCount, sequence.getNumEvents());
  for (; index < count; ++index)
  {
    const juce::MidiMessage& event = sequence.getEventPointer(index)->message;
    if (event.getChannel() == 0 && !withSystemEvents)
      continue;
    if (event.getTimeStamp() > position.beat)
      break;
    auto copy = std::make_unique<juce::MidiMessage>(event);
    if (copy->isNoteOn())
      copy->setVelocity(float(copy->getFloatVelocity() * level));
    queue.add(std::move(copy));
  }
  position.nextEvent = index;
}
