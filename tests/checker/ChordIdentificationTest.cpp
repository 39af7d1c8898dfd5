#include "tests/checker/Harmony.h"

#include <gtest/gtest.h>

using namespace norv;
using snvtest::Harmony;

// Tone codes: 17 root, 33 third, 49 fifth, 65 seventh; 0 not classified.

TEST(ChordIdentification, NonHarmonicTonesByMotion)
{
  struct Case
  {
    const char* score;
    int sonority;
    const char* expected;
  };
  const Case cases[] = {
      // C-D-E over C major: passing tone approached rising.
      {"4/4 | C3 G3 E4 C5:1/8 | - - - D5:1/8 | C3 G3 E4 E5", 1, "M 17 49 33 99"},
      // D-C-D over G major: neighbour tone approached falling.
      {"4/4 | G2 B3 D4 D5:1/8 | - - - C5:1/8 | G2 B3 D4 D5", 1, "M 17 33 49 82"},
      // Approached by step, left by leap down: escape tone.
      {"4/4 | C3 G3 E4 C5:1/8 | - - - D5:1/8 | F3 A3 F4 A4", 1, "M 17 49 33 100"},
      // Approached by leap, left by step: appoggiatura approached rising.
      {"4/4 | C3 G3 E4 G4:1/8 | - - - D5:1/8 | C3 G3 E4 C5", 1, "M 17 49 33 102"},
      // Left by repetition: anticipation.
      {"4/4 | C3 G3 E4 E5:1/8 | - - - D5:1/8 | G2 G3 B3 D5", 1, "M 17 49 33 87"},
      // Leap in, leap out: unrecognised.
      {"4/4 | C3 G3 E4 G4:1/8 | - - - D5:1/8 | F3 A3 F4 A4", 1, "M 17 49 33 12"},
      // A minor seventh above the root of the group's major triad makes it a
      // dominant seventh; the D beside it passes down.
      {"4/4 | C3 G3 E4:1/8 C5:1/8 | - - D4:1/8 Bb4:1/8 | F2 A3 C4 A4", 1, "Mm 17 49 83 65"},
      // A perfect fourth above the root is classified by its motion instead.
      {"4/4 | C3 G3 E4 G4:1/8 | - - - F4:1/8 | C3 G3 E4 E4", 1, "M 17 49 33 83"},
  };
  for (const Case& c : cases)
  {
    Harmony h(c.score);
    EXPECT_EQ(h.chordAndCodes(c.sonority), c.expected) << c.score;
  }
}

TEST(ChordIdentification, HeldAndRepeatedNotes)
{
  struct Case
  {
    const char* score;
    const char* expected;
  };
  const Case cases[] = {
      // A tied 7-6 over a first-inversion C major triad: the chord is read
      // over the resolution, and every sonority holding the tied-over D gets
      // the figure; the tenor's A is a neighbour tone.
      {"4/4 | G2 B3 D4~ | E3:1/2 G3:1/8 D4 | - A3:1/8 - | - G3 C4",
       "M 17 33 49 | M6 33 49 121 | M6 33 98 121 | M6 33 49 17"},
      // 4-3 over G major.
      {"4/4 | C3 G3 E4 C5~ | G2:1/2 G3:1/2 D4:1/2 C5 | - - - B4",
       "M 17 49 33 17 | M 17 17 49 137 | M 17 17 49 33"},
      // 2-3 in the bass: the bass holds F under a G a ninth above, then falls
      // to E; the chord is C major over that E.
      {"4/4 | F2~ C4 A4 | F2 C4 G4 | E2 C4 G4", "M 17 49 33 | M6 169 17 49 | M6 33 17 49"},
      // An upper voice held a second above the bass that rises to the third:
      // retardation 2-3. The chord comes from the notes lasting through the
      // beat and those struck at the secondary sonority.
      {"4/4 | G2 B3 D4~ | C3:1/2 G3:1/2 D4:1/8 | - - E4:1/8 | - - E4",
       "M 17 33 49 | M 17 49 170 | M 17 49 33 | M 17 49 33"},
      // The same retardation repeated after the beat is measured from the
      // repetition.
      {"4/4 | G2 B3 D4 | C3 G3 D4:1/16 | - - D4:1/16 | - - E4:1/8",
       "M 17 33 49 | M 17 49 170 | M 17 49 170 | M 17 49 33"},
      // Step up to D, leap down to B, step up to C: the escape tone and the
      // note after it become a pair of changing tones.
      {"4/4 | C3:1/4 G3:1/4 E4:1/4 C5:1/16 | - - - D5:1/16 | - - - B4:1/8 | C3 G3 E4 C5",
       "M 17 49 33 17 | M 17 49 33 5 | M 17 49 33 5 | M 17 49 33 17"},
      // A half-note chord under a quarter-note melody: on the second beat only
      // the melody moves, and the chord held under it goes on; the melody's
      // note is classified against it (an escape tone, a passing tone).
      {"3/4 | C3:1/2 G3:1/2 E4:1/2 C5 | - - - D5 | G2 G3 D4 B4",
       "M 17 49 33 17 | M 17 49 33 100 | M 17 17 49 33"},
      {"4/4 | C3:1/2 G3:1/2 E4:1/2 C5 | - - - D5 | E3 G3 C4 E5",
       "M 17 49 33 17 | M 17 49 33 99 | M6 33 49 17 33"},
      // Over a held bass alone every upper voice moving makes no chord.
      {"4/4 | C3:1/2 E4 G4 C5 | - D4 F4 B4 | C3 E4 G4 C5", "M 17 33 49 17 | empty 0 0 0 0 | M 17 33 49 17"},
      // The bass steps to another member of the held chord as the melody
      // moves: the chord goes on in the bass's position (a neighbour tone
      // over I6, an anticipation over V65).
      {"4/4 | C3 G3:1/2 E4:1/2 C5 | E3 - - D5 | F3 A3 C4 C5",
       "M 17 49 33 17 | M6 33 49 33 98 | M 17 33 49 49"},
      {"4/4 | G2 F3:1/2 B3:1/2 D5 | B2 - - C5 | C3 E3 C4 C5",
       "Mm 17 65 33 49 | Mm65 33 65 33 87 | M~5 17 33 17 17"},
      // The seventh of a half-note V7 held under a melody that anticipates
      // the tonic on the weak beat is still the chord's seventh, not a
      // suspension to be read as its resolution (which made the beat I43).
      {"3/4 | G2:1/2 F3:1/2 B3:1/2 D5 | - - - C5 | C3 E3 C4 C5",
       "Mm 17 65 33 49 | Mm 17 65 33 87 | M~5 17 33 17 17"},
      // A new bass with a new note that sounds well over it but is no member
      // of the chord held above: a new chord, whose suspension (C over G D,
      // resolving to B only after a lower neighbour on the next beat) is no
      // six-four of the chord before.
      {"4/4 | C3:1/2 G3:1/2 E4:1/2 C5:1/2~ | G2:1/2 G3:1/2 D4:1/2 C5:1/4 | - - - A4:1/8 | - - - B4:1/8",
       "M 17 49 33 17 | empty 0 0 0 0 | M 17 17 49 86 | M 17 17 49 33"},
      // A bass that leaves the chord makes no chord of it.
      {"4/4 | C3 G3:1/2 E4:1/2 C5 | A2 - - D5 | G2 G3 B3 D5", "M 17 49 33 17 | empty 0 0 0 0 | M 17 17 33 49"},
      // Only one letter of the chord goes on: the tonic without its third
      // after IV (C G C C), and F over F under two moving voices, are no IV.
      {"4/4 | C3 G3 E4 C5 | F3 A3 C4 C5 | C3 G3 C4 C5 | G2 G3 B3 D5",
       "M 17 49 33 17 | M 17 33 49 49 | empty 0 0 0 0 | M 17 17 33 49"},
      {"4/4 | F3 A3 C4 F4 | F3 G3 E4 F4 | C3 G3 E4 C5", "M 17 33 49 17 | empty 0 0 0 0 | M 17 49 33 17"},
  };
  for (const Case& c : cases)
  {
    Harmony h(c.score);
    EXPECT_EQ(h.all(), c.expected) << c.score;
  }
}

TEST(ChordIdentification, ChordsOfBeatGroups)
{
  struct Case
  {
    const char* score;
    const char* expected;
    bool consolidate = true;
  };
  const Case cases[] = {
      // An augmented triad on the beat followed by a major triad takes the
      // major triad; without consolidation it keeps its own and passes it on.
      {"4/4 | C3 E4 G4 | C3 E4 G#4:1/8 | - - G4:1/8 | F3 F4 A4",
       "M 17 33 49 | M 17 33 98 | M 17 33 49 | M~5 17 17 33"},
      {"4/4 | C3 E4 G4 | C3 E4 G#4:1/8 | - - G4:1/8 | F3 F4 A4",
       "M 17 33 49 | A 17 33 49 | A 17 33 83 | M~5 17 17 33", false},
      // A dominant seventh and the tonic a fourth above it keep their own
      // chords: the sonority between them takes the seventh chord (over its
      // own G major), the one after the tonic the tonic (over its own A minor).
      {"4/4 | G2:1/16 B3:1/16 D4:1/16 F4:1/16 | G2:1/16 B3:1/16 D4:1/16 G4:1/16 | "
       "C3:1/16 C4:1/16 E4:1/16 G4:1/16 | C3:1/16 C4:1/16 E4:1/16 A4:1/16 | C3 C4 E4 G4",
       "Mm 17 33 49 65 | Mm 17 33 49 17 | M 17 17 33 49 | M 17 17 33 98 | M 17 17 33 49"},
      // A bare fifth on the beat is completed by the third struck at the
      // secondary sonority.
      {"4/4 | C3:1/4 G3:1/4 R:1/8 | - - E4:1/8 | F3 A3 C4", "M 17 49 0 | M 17 49 33 | M 17 33 49"},
      // A dissonant note that does not last is replaced by the note its voice
      // takes at the secondary sonority; with no previous sonority it is
      // unrecognised.
      {"4/4 | C3 G3 E4 D5:1/8 | - - - C5:1/8", "M 17 49 33 12 | M 17 49 33 17"},
      // Two notes a third apart are a triad without its fifth.
      {"4/4 | C4 E4 | A3 C4 | E3 C4", "M~5 17 33 | m~5 17 33 | M6~5 33 17"},
      // Chordal texture: the same groups, no classification; sonorities
      // before the first beat keep their own (here no) chord.
      {"chordal 4/4 | R:1/8 | C4:1/8 E4:1/8 | C3:1/8 E4:1/8 G4:1/8 D5:1/8 | C3:1/8 E4:1/8 G4:1/8 C5:1/8",
       "empty 0 0 | M 17 33 49 0 | M 17 33 49 17"},
  };
  for (const Case& c : cases)
  {
    AnalysisSettings settings;
    settings.consolidateStrongAugmented = c.consolidate;
    Harmony h(c.score, settings);
    EXPECT_EQ(h.all(), c.expected) << c.score;
  }
}

TEST(ChordIdentification, BadInput)
{
  struct Case
  {
    const char* score;
    const char* expected;
  };
  const Case cases[] = {
      // A rest on the beat: its group is skipped, the off-beat sonority after
      // it keeps its own (no) chord.
      {"4/4 | R:1/8 R:1/8 | C4:1/8 E4:1/8 | C4 E4", "empty 0 0 | empty 0 0 | M~5 17 33"},
      // No chord for the group: every note keeps code 0.
      {"4/4 | C4 G4 | D4 A4:1/8 | - B4:1/8", "empty 0 0 | empty 0 0 | empty 0 0"},
      // A rest before the non-harmonic tone, and nothing after one.
      {"4/4 | C3 G3 E4 R:1/8 | - - - D5:1/8 | F3 A3 C4 C5:1/8 | - - - B4:1/8",
       "M 17 49 33 0 | M 17 49 33 12 | M 17 33 49 49 | M 17 33 49 12"},
      // One voice: single notes form no chord, alone or in a group.
      {"4/4 | C4 | D4:1/8 | E4:1/8 | F4", "empty 0 | empty 0 | empty 0 | empty 0"},
  };
  for (const Case& c : cases)
  {
    Harmony h(c.score);
    EXPECT_EQ(h.all(), c.expected) << c.score;
  }

  // A voice that occurs twice in one instant leaves sonorities of different
  // voice counts; identification and classification read them safely.
  testing::internal::CaptureStdout();
  Harmony collision("4/4 | C3 E4@1 C5 | D3:1/8 F4:1/8 D5:1/8 | E3 - E5 | F3 A4 C5");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(collision.context.getNumSonorities(), 4);
}

TEST(ChordIdentification, RandomScoresKeepTheirInvariants)
{
  // Short random scores of up to four voices with rests, ties and mixed
  // durations, in voiced and chordal texture: the run and the figured bass
  // read nothing outside the sonorities, every voice keeps one code, and a
  // rest is never classified.
  juce::Random random(12);
  const char* pitches[] = {"C3", "E3", "G3", "Bb3", "D4", "F#4", "A4", "C5", "Eb5", "R"};
  const char* durations[] = {"", ":1/8", ":1/16", ":1/2", ":3/8"};
  for (int run = 0; run < 150; ++run)
  {
    const int voices = 1 + random.nextInt(4);
    juce::String text = random.nextBool() ? "4/4" : "chordal 3/4";
    for (int instant = 0; instant < 8; ++instant)
    {
      text << " |";
      for (int v = 0; v < voices; ++v)
        text << " " << pitches[random.nextInt(10)] << durations[random.nextInt(5)] << (random.nextInt(4) == 0 ? "~" : "");
    }
    testing::internal::CaptureStdout();
    Harmony h(text.toRawUTF8());
    testing::internal::GetCapturedStdout();
    for (const Sonority* s : h.context.sonorities)
    {
      ASSERT_EQ(s->toneCodes.size(), s->getVoiceCount()) << text;
      for (int v = 0; v < s->getVoiceCount(); ++v)
        if (s->getNote(v).isRest())
        {
          EXPECT_EQ(s->getToneCode(v).getCode(), 0) << text;
        }
      AnalysisContext::analyzeFiguredBass(*s, 0x35);
    }
  }
}
