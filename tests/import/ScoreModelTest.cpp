// The imported-score model and the voice separation.
#include "import/MusicXmlDocument.h"

#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Rational = prim::Rational<long>;
using Strings = std::vector<std::string>;

// Names match as a whole and without regard to case: "FOUR-FOUR" finds 8, but " 4/4" and "4/4 "
// find nothing, because surrounding blanks are not trimmed. A text that matches no entry gives
// code 0, which therefore stands for no type.
TEST(ScoreModel, CodeLookups)
{
  struct Meter
  {
    const char* text;
    int code;
  };
  // Several spellings can share a code: "C", "common" and "Common-Time" all give 1. "C|" and "2/2"
  // keep separate codes, 2 and 3, although both fill a measure of the same length.
  const Meter meters[] = {{"C", 1},        {"common", 1},  {"Common-Time", 1}, {"C|", 2},     {"cut", 2},
                          {"2/2", 3},      {"4/4", 8},     {"FOUR-FOUR", 8},   {" 4/4", 0},   {"4/4 ", 0},
                          {"6/8", 12},     {"12/16", 20},  {"4/1", 26},        {"5/4", 0},    {"", 0},
                          {"three-two", 4}, {"Six-Two", 21}};
  for (const Meter& m : meters)
    EXPECT_EQ(menc::getMeterType(m.text), m.code) << m.text;

  // Durations are fractions of a whole note, so code 12, found above for "6/8", lasts 3/4. Code 1,
  // the "C" meter, lasts 1/1.
  EXPECT_EQ(menc::getMeterDuration(12), Rational(3, 4));
  EXPECT_EQ(menc::getMeterDuration(14), Rational(3, 2));
  EXPECT_EQ(menc::getMeterDuration(1), Rational(1, 1));
  // Codes without a meter give an empty duration: 0 is the result of a failed lookup, and 27 is
  // one past 26, the largest code in the table above.
  EXPECT_TRUE(menc::getMeterDuration(0).IsEmpty());
  EXPECT_TRUE(menc::getMeterDuration(27).IsEmpty());

  EXPECT_EQ(menc::getInstrumentType("bf clarinet"), 34);
  // Part of a name is not enough: "bf clarinet" is known, yet "Clarinet" alone gives 0.
  EXPECT_EQ(menc::getInstrumentType("Clarinet"), 0);
  EXPECT_EQ(menc::getInstrumentType("MEZZO-SOPRANO"), 2);
  EXPECT_EQ(menc::getInstrumentType("Piano "), 0);
  EXPECT_EQ(menc::getAnalysisType("romananalysis"), 1);
  EXPECT_EQ(menc::getAnalysisType("ScaleDegree"), 6);
  EXPECT_EQ(menc::getAnalysisType("Harmonic"), 0);
}

TEST(ScoreModel, ConstructionAndLookups)
{
  // A default score is usable without parts, and asking for a part that isn't there gives null, so
  // callers have to check the pointer.
  const menc::Score empty;
  EXPECT_EQ(empty.beamStyle, 1);
  EXPECT_EQ(empty.info.key, 0);
  EXPECT_EQ(empty.info.meter, 0);
  EXPECT_EQ(empty.getNumParts(), 0);
  EXPECT_EQ(empty.getPart(0), nullptr);

  // Staves and voices are handed over out of order on purpose: the part returns them ascending,
  // {5, 4} as {4, 5} and {9, 7, 8} as {7, 8, 9}.
  menc::Part part(1, "Alto", 3, {5, 4}, {9, 7, 8});
  EXPECT_EQ(part.getStaves(), (juce::Array<int>{4, 5}));
  EXPECT_EQ(part.getVoices(), (juce::Array<int>{7, 8, 9}));
  EXPECT_EQ(part.getNumStaves(), 2);
  EXPECT_EQ(part.getNumVoices(), 3);
  // The constructor only notes the voice numbers. getNumVoices() already says 3 while no Voice
  // object exists, so getVoice(0) stays null until addVoice() makes one.
  EXPECT_EQ(part.getVoice(0), nullptr);
  // addVoice() takes the voice's number, here 7, whereas getVoice() takes a position, here 0.
  menc::Voice* voice = part.addVoice(7);
  EXPECT_EQ(part.getVoice(0), voice);
  // Positions on either side of the valid range give null; for an empty voice that includes 0.
  EXPECT_EQ(voice->getItem(-1), nullptr);
  EXPECT_EQ(voice->getItem(0), nullptr);
  EXPECT_FALSE(part.hasChordTones());
}

// A record that counts its live copies, to see that the voices own every
// record and every clone exactly once.
class Counted : public menc::ScoreData
{
public:
  // Live objects of this class, shared by the tests below. Each test that makes one must release
  // its score before it ends, or the next count starts too high.
  static int alive;
  Counted() : ScoreData(1, 1) { alive++; }
  // Copies have to be counted too: the destructor also runs for clones, and with the implicit copy
  // constructor the count would fall below zero.
  Counted(const Counted& other) : ScoreData(other) { alive++; }
  ~Counted() override { alive--; }
  menc::ScoreData* clone() const override { return new Counted(*this); }
  // The staff is printed because it tells an original from a clone in the expected lists:
  // originals here have staff 1, the clones placed in further voices staff 0.
  prim::String toString() const override { return "<Counted part: " + prim::String(part) + " staff: " + prim::String(staff) + ">"; }
};
int Counted::alive = 0;

// Beat and duration are fractions of a whole note, the beat counted from the start of its measure.
// With chord set, the record is a further tone of the note before it. The caller gets a bare
// pointer that must end up in a voice to be freed.
menc::NoteData* note(Rational beat, Rational duration, int voice, const char* pitch = "C4", bool chord = false)
{
  return new menc::NoteData(beat, duration, menc::pitchFromText(pitch), {}, {}, {}, chord, 1, 1, voice);
}

menc::ScoreData* bar()
{
  return new menc::BarlineData(1, 1, 1);
}

// Compares voices by their printed records, since clones and inserted rests have no address a test
// could know beforehand.
Strings texts(const menc::Voice* voice)
{
  Strings list;
  for (int i = 0; i < voice->size(); i++)
    list.push_back(voice->getItem(i)->toString().utf8());
  return list;
}

// Runs the separation on one part. The voices list decides which voices come out, even those
// without a single note. The records belong to the score afterwards, so the caller may look at
// them only while the score lives.
std::unique_ptr<menc::Score> separate(const juce::Array<int>& voices, const juce::Array<menc::ScoreData*>& records)
{
  auto score = std::make_unique<menc::Score>();
  auto* part = new menc::Part(1, "P", 64, {1}, voices);
  // From here the score owns the part, so releasing the score also frees the part with its voices
  // and records.
  score->addPart(part);
  menc::createVoices(*part, records);
  return score;
}

TEST(VoiceSeparation, OneVoiceKeepsTheRecordsAsTheyAre)
{
  // The two notes share beat 0, and nothing here is in an order that a sorting or filling step
  // would leave alone.
  const juce::Array<menc::ScoreData*> records{new Counted, note(0, 1, 1), bar(), note(0, 1, 1), bar()};
  auto score = separate({1}, records);
  const menc::Voice* v = score->getPart(0)->getVoice(0);
  ASSERT_EQ(v->size(), records.size());
  // The pointers themselves are compared: a single voice takes the given records, not clones, and
  // no rest is added.
  for (int i = 0; i < records.size(); i++)
    EXPECT_EQ(v->getItem(i), records[i]);
  score.reset();
  // Zero means the record was freed exactly once: a leak would leave 1, a second deletion -1.
  EXPECT_EQ(Counted::alive, 0);
}

TEST(VoiceSeparation, RestsFillWhereAVoiceIsSilent)
{
  // Each bar() starts the beats again at 0, so the measures below last 1/1, 3/4 and 1/1, each as
  // long as its latest note end.
  const Rational q(1, 4), h(1, 2);
  const juce::Array<menc::ScoreData*> records{
      new Counted,
      // Measure 1: voice 2 enters on beat 1/2.
      note(0, h, 1), note(h, h, 1), note(h, h, 2), bar(),
      // Measure 2: voice 2 holds one quarter while voice 1 goes on; voice 3 is silent.
      note(0, q, 1), note(0, q, 2), note(q, q, 1), note(h, q, 1), bar(),
      // Measure 3: a chord in voice 1 and a gap in voice 2, which a rest fills.
      note(0, h, 1, "C4"), note(0, h, 1, "E4", true), note(0, h, 1, "G4", true), note(0, q, 2), note(h, h, 2), bar()};
  auto score = separate({1, 2, 3}, records);

  const menc::Part* part = score->getPart(0);
  // Inserted rests show staff 0, the given records staff 1. The first voice needs just one rest:
  // its chord in measure 3 ends at 1/2 while voice 2 sounds until 1/1.
  EXPECT_EQ(texts(part->getVoice(0)), (Strings{
                                          "<Counted part: 1 staff: 1>",
                                          "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 1/2 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Barline type: standard-barline part: 1 staff: 1>",
                                          "<Note beat: 0/1 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 1/4 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 1/2 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Barline type: standard-barline part: 1 staff: 1>",
                                          "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 0/1 dur: 1/2 chord: E4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 0/1 dur: 1/2 chord: G4 part: 1 staff: 1 voice: 1>",
                                          "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 0 voice: 1>",
                                          "<Barline type: standard-barline part: 1 staff: 1>",
                                      }));
  // In measure 2 the note ends at 1/4 and the measure at 1/2 + 1/4 = 3/4, so one rest of 1/2
  // covers the remainder; it isn't split at voice 1's note on 1/2.
  EXPECT_EQ(texts(part->getVoice(1)), (Strings{
                                          "<Counted part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 0 voice: 2>",
                                          "<Note beat: 1/2 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 1/4 note: C4 part: 1 staff: 1 voice: 2>",
                                          "<Note beat: 1/4 dur: 1/2 note: R part: 1 staff: 0 voice: 2>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 1/4 note: C4 part: 1 staff: 1 voice: 2>",
                                          "<Note beat: 1/4 dur: 1/4 note: R part: 1 staff: 0 voice: 2>",
                                          "<Note beat: 1/2 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                      }));
  // A voice without notes gets one rest per measure with that measure's full length: 1/1, 3/4,
  // 1/1.
  EXPECT_EQ(texts(part->getVoice(2)), (Strings{
                                          "<Counted part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 3>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 3/4 note: R part: 1 staff: 0 voice: 3>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                          "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 3>",
                                          "<Barline type: standard-barline part: 1 staff: 0>",
                                      }));
  // The part has chord tones as soon as one of its voices has them.
  EXPECT_TRUE(part->hasChordTones());
  EXPECT_TRUE(part->getVoice(0)->hasChordTones());
  EXPECT_FALSE(part->getVoice(1)->hasChordTones());
  // The first voice keeps the original and the other two get a clone each, which makes the three
  // live objects counted next.
  EXPECT_EQ(part->getVoice(0)->getItem(0), records[0]);
  EXPECT_EQ(Counted::alive, 3);
  score.reset();
  EXPECT_EQ(Counted::alive, 0);
}
// A voice that stops while another still holds a longer note started with it
// rests up to the barline: filled only to the end of the shorter note, it
// stood at its barline while the longer note sounded, and the score was
// refused as misaligned.
TEST(VoiceSeparation, AVoiceThatEndsEarlyRestsUpToTheBarline)
{
  const Rational h(1, 2), w(1);
  // In measure 1 voice 1 ends at 1/1 and voice 2 at 1/2, so voice 2 rests from 1/2 for 1/2;
  // measure 2 is the mirror image. In measure 3 both end at 1/2, which then is the barline's time.
  const juce::Array<menc::ScoreData*> records{note(0, w, 1), note(0, h, 2), bar(),  // the second voice stops first
                                              note(0, h, 1), note(0, w, 2), bar(),  // the first voice stops first
                                              note(0, h, 1), note(0, h, 2), bar()}; // both full: nothing added
  auto score = separate({1, 2, 3}, records);
  const menc::Part* part = score->getPart(0);
  // The barline as voices 2 and 3 hold it: a clone with staff 0. Voice 1 has the original with
  // staff 1.
  const std::string barline = "<Barline type: standard-barline part: 1 staff: 0>";
  EXPECT_EQ(texts(part->getVoice(0)), (Strings{"<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 1>",
                                               "<Barline type: standard-barline part: 1 staff: 1>",
                                               "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                                               "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 0 voice: 1>",
                                               "<Barline type: standard-barline part: 1 staff: 1>",
                                               "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 1>",
                                               "<Barline type: standard-barline part: 1 staff: 1>"}));
  EXPECT_EQ(texts(part->getVoice(1)), (Strings{"<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                                               "<Note beat: 1/2 dur: 1/2 note: R part: 1 staff: 0 voice: 2>", barline,
                                               "<Note beat: 0/1 dur: 1/1 note: C4 part: 1 staff: 1 voice: 2>", barline,
                                               "<Note beat: 0/1 dur: 1/2 note: C4 part: 1 staff: 1 voice: 2>",
                                               barline}));
  // A voice silent throughout rests as long as the longest.
  EXPECT_EQ(texts(part->getVoice(2)), (Strings{"<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 3>", barline,
                                               "<Note beat: 0/1 dur: 1/1 note: R part: 1 staff: 0 voice: 3>", barline,
                                               "<Note beat: 0/1 dur: 1/2 note: R part: 1 staff: 0 voice: 3>",
                                               barline}));
}
// A tempo mark inside a measure fills the voices up to its time, not past
// the next note of a voice: filled to the end of the notes before it, the
// first voice rested past the start of its next note, and the score was
// refused as misaligned.
TEST(VoiceSeparation, ATempoMarkInsideAMeasureFillsNoFurtherThanTheNextNote)
{
  const Rational q(1, 4), h(1, 2), dottedQuarter(3, 8);
  // Before the mark voice 1 ends at 1/4 and voice 2 at 1/4 + 3/8 = 5/8. Voice 1 has its next note
  // at 1/2, so its rest must stop there and last 1/4, not 3/8.
  const juce::Array<menc::ScoreData*> records{note(0, q, 1), note(q, dottedQuarter, 2),
                                              new menc::TempoData("rit.", 1, 1, 60), note(h, q, 1), bar()};
  auto score = separate({1, 2}, records);
  const menc::Part* part = score->getPart(0);
  EXPECT_EQ(texts(part->getVoice(0)), (Strings{"<Note beat: 0/1 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                                               "<Note beat: 1/4 dur: 1/4 note: R part: 1 staff: 0 voice: 1>",
                                               "<Tempo type: 60.0 marking: 'rit.' part: 1 staff: 1>",
                                               "<Note beat: 1/2 dur: 1/4 note: C4 part: 1 staff: 1 voice: 1>",
                                               "<Barline type: standard-barline part: 1 staff: 1>"}));
  // Voice 2 is already sounding until 5/8 when the mark comes, so it gets no rest before it. The
  // measure ends at 1/2 + 1/4 = 3/4, which leaves a rest of 1/8 after the mark.
  EXPECT_EQ(texts(part->getVoice(1)), (Strings{"<Note beat: 0/1 dur: 1/4 note: R part: 1 staff: 0 voice: 2>",
                                               "<Note beat: 1/4 dur: 3/8 note: C4 part: 1 staff: 1 voice: 2>",
                                               "<Tempo type: 60.0 marking: 'rit.' part: 1 staff: 0>",
                                               "<Note beat: 5/8 dur: 1/8 note: R part: 1 staff: 0 voice: 2>",
                                               "<Barline type: standard-barline part: 1 staff: 0>"}));
}
} // namespace
