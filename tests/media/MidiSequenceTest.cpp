#include "media/MidiSequence.h"

#include "graph/MusicNode.h"
#include "tests/support/ScoreText.h"
#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::String bytesOf(const juce::MidiMessage& message)
{
  return juce::String::toHexString(message.getRawData(), message.getRawDataSize());
}

TEST(MidiSequence, KeyAndTimeSignatureEvents)
{
  // Sharps from the key index, and the minor flag clear only for the modes
  // of the major class.
  struct KeyCase
  {
    int index, mode;
    const char* bytes;
  } keys[] = {
      {8, 1, "ff 59 02 00 00"}, {11, 1, "ff 59 02 03 00"}, {5, 6, "ff 59 02 fd 01"}, {1, 4, "ff 59 02 f9 00"},
      {15, 5, "ff 59 02 07 00"}, {8, 2, "ff 59 02 00 01"}, {8, 7, "ff 59 02 00 01"}, {8, 0, "ff 59 02 00 01"},
      {0, 8, "ff 59 02 f8 01"},
  };
  for (const KeyCase& k : keys)
    EXPECT_EQ(bytesOf(keySignatureMessage(menc::KeyCode::make(k.index, k.mode))), k.bytes)
        << k.index << " mode " << k.mode;

  struct MeterCase
  {
    int code;
    const char* bytes;
  } meters[] = {{1, "ff 58 04 04 02 01 60"}, {12, "ff 58 04 06 03 01 60"}, {7, "ff 58 04 03 02 01 60"},
                {0, "ff 58 04 00 00 01 60"}, {999, "ff 58 04 00 00 01 60"}};
  for (const MeterCase& m : meters)
    EXPECT_EQ(bytesOf(timeSignatureMessage(m.code)), m.bytes) << m.code;

  EXPECT_EQ(bytesOf(tempoMessage(60)), "ff 51 03 0f 42 40");
  EXPECT_EQ(bytesOf(tempoMessage(88)), "ff 51 03 0a 67 5a"); // 681818 us
  EXPECT_EQ(bytesOf(tempoMessage(0)), "ff 51 03 00 00 00");
}

TEST(MidiSequence, KeyCodeSharpsAndModeClass)
{
  EXPECT_EQ(menc::KeyCode::getSharps(menc::KeyCode::make(8, 1)), 0);
  EXPECT_EQ(menc::KeyCode::getSharps(menc::KeyCode::make(1, 6)), -7);
  EXPECT_EQ(menc::KeyCode::getSharps(menc::KeyCode::make(15, 1)), 7);
  EXPECT_EQ(menc::KeyCode::getSharps(menc::KeyCode::AnyKey), -8);
  const int classes[] = {0, 1, 6, 6, 1, 1, 6, 6, 0, 1};
  for (int mode = 0; mode < 10; ++mode)
    EXPECT_EQ(menc::KeyCode::getModeClass(mode), classes[mode]) << mode;
}

TEST(MidiSequence, DescribedMessages)
{
  auto at = [](juce::MidiMessage m, double t) {
    m.setTimeStamp(t);
    return m;
  };
  struct Case
  {
    juce::MidiMessage message;
    const char* text;
  } cases[] = {
      {at(juce::MidiMessage::noteOn(1, 60, juce::uint8(127)), 2.5), "2.5 NoteOn note: 60, velocity: 127, channel: 1"},
      {at(juce::MidiMessage::noteOn(3, 60, juce::uint8(0)), 1), "1 NoteOff note: 60, velocity: 0, channel: 3"},
      {juce::MidiMessage::allNotesOff(16), "0 ControlChange number: 123, value: 0, channel: 16"},
      {juce::MidiMessage::programChange(2, 19), "0 ProgramChange number: 19, channel: 2"},
      {juce::MidiMessage::songPositionPointer(16383), "0 MidiSongPositionPointer position: 16383"},
      {keySignatureMessage(menc::KeyCode::make(5, 6)), "0 KeySignature signture: -3"},
      {timeSignatureMessage(12), "0 TimeSignature numerator: 6, denominator: 8"},
      {tempoMessage(120), "0 Tempo bpm: 120"},
      {juce::MidiMessage::textMetaEvent(1, "hi"), "0 Text text: hi"},
      {juce::MidiMessage::endOfTrack(), "0 EndOfTrack"},
      {juce::MidiMessage::midiClock(), "0 MidiClock"},
      {juce::MidiMessage::createSysExMessage("\x01\x02", 2), "0 SysEx size: 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describeMidiMessage(c.message), c.text);
}

// What a synthesiser hears of each key: the spans "key:start-end" from a
// note-on while the key is silent to the first note-off of that key.
juce::String soundedSpans(const juce::MidiMessageSequence& sequence)
{
  std::map<int, double> since;
  juce::StringArray spans;
  for (const auto* event : sequence)
  {
    const juce::MidiMessage& m = event->message;
    if (m.isNoteOn() && since.count(m.getNoteNumber()) == 0)
      since[m.getNoteNumber()] = m.getTimeStamp();
    else if (m.isNoteOff() && since.count(m.getNoteNumber()) > 0)
    {
      spans.add(juce::String(m.getNoteNumber()) + ":" + juce::String(since[m.getNoteNumber()]) + "-" +
                juce::String(m.getTimeStamp()));
      since.erase(m.getNoteNumber());
    }
  }
  spans.sort(false);
  return spans.joinIntoString(" ");
}

TEST(MidiSequence, ANoteIsNotCutShortByAShorterOneOfTheSameKey)
{
  const std::pair<const char*, const char*> cases[] = {
      // Two voices in unison, the lower held longer.
      {"4/4 | C4:1/2 C4 | - R", "60:0-2"},
      {"4/4 | C4:1/2 C4 | - C4", "60:0-2"},
      {"4/4 | C4:3/4 C4:1/2 C4 | - - R | - R R", "60:0-3"},
      {"4/4 grand | C3 G3 C4:1/2 C4 | D3 B3 - D4", "48:0-1 50:1-2 55:0-1 59:1-2 60:0-2 62:1-2"},
      // Other keys, and a note struck again in one voice, are as written.
      {"4/4 | C4:1/2 E4 | - R", "60:0-2 64:0-1"},
      {"4/4 | C4 | C4 | C4", "60:0-1 60:1-2 60:2-3"},
  };
  for (const auto& [text, spans] : cases)
  {
    auto music = snvtest::scoreFromText(text);
    juce::MidiMessageSequence sequence;
    graph::Node* walk = music->getTop();
    double beat = 0;
    buildMidiSequence(sequence, walk, beat);
    EXPECT_EQ(soundedSpans(sequence), spans) << text;
    // Every note-on still leads to a note-off of its key, not before it.
    for (const auto* event : sequence)
      if (event->message.isNoteOn())
      {
        ASSERT_NE(event->noteOffObject, nullptr) << text;
        EXPECT_EQ(event->noteOffObject->message.getNoteNumber(), event->message.getNoteNumber()) << text;
        EXPECT_GE(event->noteOffObject->message.getTimeStamp(), event->message.getTimeStamp()) << text;
      }
  }
}

TEST(MidiSequence, ANoteOfNoLengthIsNotStruck)
{
  // A damaged score: the upper voice's first chord has no duration, or one
  // no length can be made of. Its instant keeps the time of the lower voice.
  const prim::Rational<long> damaged[] = {prim::Rational<long>(0), prim::Rational<long>(-1, 4),
                                          prim::Rational<long>(1, 0)};
  for (const prim::Rational<long>& duration : damaged)
  {
    auto music = snvtest::scoreFromText("4/4 | C4 E4 | D4 F4");
    graph::Node* walk = music->getTop();
    // The chord of the top staff's island in the first instant of chords.
    prim::Array<graph::ChordToken*> chords;
    for (graph::Node* n = walk; n != nullptr && chords.n() == 0; menc::nextInstant(n))
      graph::Node::collectLinked<graph::ChordToken>(n, chords, graph::TokenLink, graph::Forward, false);
    ASSERT_EQ(chords.n(), 1);
    chords[0]->duration = duration;

    juce::MidiMessageSequence sequence;
    double beat = 0;
    buildMidiSequence(sequence, walk, beat);
    EXPECT_EQ(soundedSpans(sequence), "60:0-1 62:1-2 65:1-2") << duration.Numerator() << "/" << duration.Denominator();
    int ons = 0;
    for (const auto* event : sequence)
      ons += event->message.isNoteOn() ? 1 : 0;
    EXPECT_EQ(ons, 3);
  }
}

TEST(MidiSequence, LoopedInstantChainEnds)
{
  // A damaged score whose last instant links back to its first: the walk
  // and the instant count stop instead of running for ever.
  auto music = snvtest::scoreFromText("4/4 | C4 | D4 | E4");
  graph::Node* first = music->getTop();
  graph::Node* last = first;
  for (graph::Node* n = first; n != nullptr; menc::nextInstant(n))
    last = n;
  ASSERT_NE(last, first);
  last->connect(first, graph::PartWiseLink, graph::Forward);

  juce::MidiMessageSequence sequence;
  graph::Node* walk = first;
  double beat = 0;
  buildMidiSequence(sequence, walk, beat);
  EXPECT_EQ(walk, nullptr);
  EXPECT_GE(countPrecedingInstants(last), 0);
}
} // namespace
