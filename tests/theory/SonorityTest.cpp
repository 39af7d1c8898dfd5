#include "theory/Sonority.h"

#include "tests/support/Pitches.h"
#include "tests/theory/EngineTable.h"

#include <gtest/gtest.h>

using namespace norv;
using menc::ChordType;
using menc::Note;
using snvtest::pitch;
using snvtest::pitches;
using snvtest::pitchesText;
using Info = Sonority::NoteInfo;

namespace
{
using testtables::engineTable;

juce::String normalized(const char* text)
{
  juce::Array<Note> result;
  normalizeCloseChord(pitches(text), result);
  return pitchesText(result);
}

// A sonority of new notes, one per pitch of the text, bass first.
std::unique_ptr<Sonority> sonority(const char* text, int index = 0)
{
  juce::Array<Info*> infos;
  for (const Note& note : pitches(text))
    infos.add(new Info(note, 0, prim::Rational<long>(1, 4), infos.size(), nullptr));
  return std::make_unique<Sonority>(index, prim::Rational<long>(index, 4), infos, false, nullptr);
}

juce::String spellings(const Sonority& s)
{
  juce::StringArray texts;
  for (int spelling : s.memberSpellings)
    texts.add(spelling == -1 ? juce::String("-") : Note::spellingToString(spelling, 2).juceString());
  return texts.joinIntoString(" ");
}

juce::String codes(const Sonority& s)
{
  juce::StringArray texts;
  for (int v = 0; v < s.getVoiceCount(); ++v)
    texts.add(juce::String(s.getToneCode(v).getCode()));
  return texts.joinIntoString(" ");
}

void identify(Sonority& s)
{
  juce::Array<Note> voices, close;
  s.getNotes(voices);
  normalizeCloseChord(voices, close);
  s.assignChord(engineTable(), close, ChordType());
}
} // namespace

TEST(Sonority, NormalizedClosePosition)
{
  EXPECT_EQ(normalized("C3 E4 G4 C5"), "C3 E3 G3");
  EXPECT_EQ(normalized("E3 C4 G5"), "E3 G3 C4");
  EXPECT_EQ(normalized("G4 R C3 E5"), "C3 E3 G3");    // rests do not count
  EXPECT_EQ(normalized("C4 B#3 E5"), "B#3 C4 E4");    // spelling, not sound
  EXPECT_EQ(normalized("E5 E3 C4 C2"), "C2 E2");      // each spelling once, lowest kept
  EXPECT_EQ(normalized("R R"), "");
  EXPECT_EQ(normalized("C-1 E-1 G-1"), "C-1 E-1 G-1"); // the lowest octave does not wrap
  EXPECT_EQ(normalized("C14 B13"), "B13 C14");
}

TEST(Sonority, AssignChordFromTheNotes)
{
  struct Case
  {
    const char* notes;
    int kind, inversion;
    const char* spellings;
    const char* codes;
  };
  const Case cases[] = {
      {"C3 E4 G4 C5", 0x603, 1, "C E G -", "17 33 49 17"},
      {"E3 G4 C5", 0x603, 2, "C E G -", "33 49 17"},
      {"G2 C4 E4", 0x603, 3, "C E G -", "49 17 33"},
      {"F2 G3 B3 D4", 0xA23, 4, "G B D F", "65 17 33 49"},
      {"C3 E3 Bb3", 0xA23, 1, "C E G Bb", "17 33 65"},
      {"Ab2 C4 F#4", 0x505, 2, "F# Ab C -", "33 49 17"},
      {"C3 C4 C5", 0, 0, "- - - -", "0 0 0"},
      {"C3 D3 E3", 0, 0, "- - - -", "0 0 0"},
      {"R R R", 0, 0, "- - - -", "0 0 0"},
  };
  for (const Case& c : cases)
  {
    auto s = sonority(c.notes);
    identify(*s);
    EXPECT_EQ(s->chordType.getKind(), c.kind) << c.notes;
    EXPECT_EQ(s->chordType.getInversion(), c.inversion) << c.notes;
    EXPECT_EQ(spellings(*s), c.spellings) << c.notes;
    EXPECT_EQ(codes(*s), c.codes) << c.notes;
    EXPECT_EQ(s->hasChord(), c.kind != 0) << c.notes;
  }
}

TEST(Sonority, AssignGivenChordAndCopy)
{
  // C and E given as a major triad without its fifth: the spelling is that
  // of the complete chord.
  auto s = sonority("C3 E4");
  s->setToneCode(1, menc::NonHarmonicToneCode(3, 5));
  s->assignChord(engineTable(), pitches("C3 E3"), ChordType(0x603, 1, 4));
  EXPECT_EQ(s->chordType.getWord(), ChordType(0x603, 1, 4).getWord());
  EXPECT_EQ(spellings(*s), "C E G -");
  EXPECT_EQ(codes(*s), "17 33");

  // Copying replaces everything, tone codes included.
  auto other = sonority("G2 D4 B4 A5");
  other->setToneCode(3, menc::NonHarmonicToneCode(3, 5));
  other->copyChordFrom(*s);
  EXPECT_EQ(other->chordType.getWord(), s->chordType.getWord());
  EXPECT_EQ(spellings(*other), "C E G -");
  EXPECT_EQ(codes(*other), "49 0 0 0");
}

TEST(Sonority, BassTopAndMissingVoices)
{
  auto s = sonority("G3 R C3 B#2");
  ASSERT_NE(s->bassNote, nullptr);
  EXPECT_EQ(pitchesText({s->bassNote->note}), "B#2");
  EXPECT_EQ(pitchesText({s->topNote->note}), "G3");
  EXPECT_TRUE(s->hasRestingVoice());

  auto rests = sonority("R R");
  EXPECT_EQ(rests->bassNote, nullptr);
  EXPECT_EQ(rests->topNote, nullptr);

  // A voice the sonority does not have reads as a rest without a record.
  EXPECT_EQ(s->getNoteInfo(4), nullptr);
  EXPECT_EQ(s->getNoteInfo(-1), nullptr);
  EXPECT_TRUE(s->getNote(4).isRest());
  EXPECT_EQ(s->getToneCode(9).getCode(), 0);
  s->setToneCode(7, menc::NonHarmonicToneCode(1, 1)); // appended, not at index 7
  EXPECT_EQ(s->toneCodes.size(), 5);
  s->setToneCode(-1, menc::NonHarmonicToneCode(1, 1));
  EXPECT_EQ(s->toneCodes.size(), 5);
}

namespace
{
// A chain of sonorities in a list; voice 0 of each is held from the previous
// one when its pitch text is "=".
struct Chain
{
  SonorityList list;

  void add(const char* text, int stress)
  {
    juce::Array<Info*> infos;
    Sonority* previous = list.getLast();
    int voice = 0;
    for (const auto& token : juce::StringArray::fromTokens(text, " ", ""))
    {
      if (token == "=" && previous != nullptr)
        infos.add(previous->getNoteInfo(voice));
      else
        infos.add(new Info(pitch(token.toRawUTF8()), 0, 1, voice, nullptr));
      ++voice;
    }
    auto* s = list.add(new Sonority(list.size(), list.size(), infos, false, nullptr));
    s->metricStress = stress;
    if (previous != nullptr)
      s->linkAfter(*previous);
    identify(*s);
  }
};
} // namespace

TEST(Sonority, Neighbours)
{
  Chain chain;
  chain.add("C3 E4 G4", 5);  // 0: C
  chain.add("= E4 G4", 1);   // 1: C, bass held
  chain.add("= F4 A4", 2);   // 2: F
  chain.add("C3 F4 A4", 3);  // 3: F, bass struck again at the same pitch
  chain.add("G2 D4 B4", 4);  // 4: G
  chain.add("R R R", 3);     // 5: rest
  ASSERT_EQ(chain.list.size(), 6);
  const auto& s = chain.list;
  s[5]->rest = true;

  EXPECT_EQ(s[0]->getPrevious(), nullptr);
  EXPECT_EQ(s[5]->getNext(), nullptr);
  EXPECT_EQ(s[0]->getNext(), s[1]);
  EXPECT_EQ(s[1]->getNoteInfo(0), s[0]->getNoteInfo(0));

  struct Case
  {
    int from;
    bool forwards;
    int mode, voice;
    int expected; // -1: none
  };
  const Case cases[] = {
      {0, true, LowerStress, 0, 1},      {1, true, HigherStress, 0, 2},   {2, true, NotLowerStress, 0, 3},
      {4, true, NotHigherStress, 0, 5},  {0, true, NewNoteInVoice, 0, 3}, {0, true, NewPitchInVoice, 0, 4},
      {0, true, NewNoteInVoice, 1, 1},   {0, true, OnBeat, 0, 3},         {2, false, OnBeat, 0, 0},
      {0, false, OnBeat, 0, -1},         {0, true, StressEquals, 4, 4},   {0, true, NewRoot, 0, 2},
      {2, true, NewRoot, 0, 4},          {4, true, NewRoot, 0, -1},       {5, false, NotRest, 0, 4},
      {5, true, NewNoteInVoice, 0, -1},  {0, true, 1, 0, -1},             {0, true, 12, 0, -1},
      // a voice no sonority has: both read as rests without records
      {0, true, NewNoteInVoice, 7, -1},
  };
  for (const Case& c : cases)
  {
    const Sonority* found = s[c.from]->findNeighbour(c.forwards, c.mode, c.voice);
    EXPECT_EQ(found ? found->index : -1, c.expected) << "from " << c.from << " mode " << c.mode;
  }
  EXPECT_EQ(s[0]->findNext(NewRoot, 0), s[0]->findNeighbour(true, NewRoot, 0));
  EXPECT_EQ(s[4]->findPrevious(OnBeat, 0), s[3]);
}

TEST(Sonority, HeldNoteIsFreedOnceWithTheLastHolder)
{
  // Run under the sanitizers, a double free or a leak fails this test.
  Chain chain;
  chain.add("C3 E4", 5);
  chain.add("= F4", 1);
  chain.add("= G4", 1);
  chain.add("D3 A4", 1);
  EXPECT_EQ(chain.list[2]->getNoteInfo(0), chain.list[0]->getNoteInfo(0));
  chain.list.clear();
  EXPECT_TRUE(chain.list.isEmpty());
}
