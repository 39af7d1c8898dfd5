#include "tests/checker/Harmony.h"

#include "tonal/KeyCode.h"

#include <gtest/gtest.h>

using namespace norv;
using menc::KeyCode;
using snvtest::Harmony;

namespace
{
const int cMajor = KeyCode::make(8, KeyCode::Ionian);
const int cMinor = KeyCode::make(5, KeyCode::Aeolian);
const int aMajor = KeyCode::make(11, KeyCode::Ionian);

// The figures of one sonority with the line breaks written as commas.
juce::String figures(const Harmony& h, int index, int key)
{
  return AnalysisContext::analyzeFiguredBass(h[index], key).juceString().replace("\n", ",");
}
} // namespace

TEST(FiguredBass, FiguresOfIdentifiedChords)
{
  struct Case
  {
    const char* chord; // one chordal sonority
    int key;
    const char* expected;
  };
  const Case cases[] = {
      {"C3 E4 G4", cMajor, ""},
      {"E3 G4 C5", cMajor, "6"},
      {"G2 C4 E4", cMajor, "6,4"},
      {"G2 B3 D4 F4", cMajor, "7"},
      // B natural against the signature's B flat: the 3 is implied, its
      // natural is not.
      {"G2 B3 D4 F4", cMinor, "7,n"},
      {"B2 D4 F4 G4", cMajor, "6,5"},
      {"D3 F4 G4 B4", cMajor, "4,3"},
      {"F2 G3 B3 D4", cMajor, "4,2"},
      {"F2 G3 B3 D4", cMinor, "n4,2"},
      // Augmented sixths drop the third.
      {"Ab2 C4 F#4", cMinor, "s6"},
      {"Ab2 C4 Eb4 F#4", cMinor, "s6,5"},
      // A fifth that needs an accidental keeps its figure.
      {"D3 F#4 A#4", aMajor, "s5"},
      // A chord kind the spelling table does not know gives no figures.
      {"C3 E4", cMajor, ""},
  };
  for (const Case& c : cases)
  {
    Harmony h((juce::String("chordal | ") + c.chord).toRawUTF8());
    EXPECT_EQ(figures(h, 0, c.key), c.expected) << c.chord;
  }
}

TEST(FiguredBass, BassThatArpeggiatesTheBeatsChord)
{
  // An off-beat sonority takes its beat's chord, inversion included; its own
  // bass, another member of that chord, is what the figures stand over.
  struct Case
  {
    const char* score;
    int sonority;
    const char* expected;
    int key = cMajor;
  };
  const Case cases[] = {
      // C3 then E3 under a held C major triad: a 6 over E, not the sharp of
      // an E major triad.
      {"grand 4/4 | C3:1/8 G3 E4 C5 | E3:1/8 - - - | F3 F3 A4 C5", 1, "6"},
      // C3 then G3: 6 over 4.
      {"grand 4/4 | C3:1/8 G3 E4 C5 | G3:1/8 - - - | F3 F3 A4 C5", 1, "6,4"},
      // C minor from C3 to E flat: 6, where a minor triad on E flat would
      // have flattened its third.
      {"grand 4/4 key:-3m | C3:1/8 G3 Eb4 C5 | Eb3:1/8 - - - | F3 F3 Ab4 C5", 1, "6", cMinor},
      // From a first-inversion beat down to the root.
      {"grand 4/4 | E3:1/8 G3 C4 G4 | C3:1/8 - - - | F3 F3 A3 C5", 1, ""},
      // An alberti bass under one held note: the beat's chord without its
      // fifth, whose fifth then comes in the bass.
      {"grand 4/4 | C3:1/8 E5:1/4 | G3:1/8 -", 1, "6,4"},
  };
  for (const Case& c : cases)
  {
    Harmony h(c.score);
    ASSERT_TRUE(h[c.sonority].hasChord()) << c.score;
    EXPECT_EQ(figures(h, c.sonority, c.key), c.expected) << c.score;
  }
}

TEST(FiguredBass, SuspensionsAndNonHarmonicBass)
{
  // 7-6 over a first inversion: the suspension's figure above the 6.
  Harmony sevenSix("4/4 | G2 B3 D4~ | E3:1/2 G3:1/8 D4 | - A3:1/8 - | - G3 C4");
  EXPECT_EQ(figures(sevenSix, 1, cMajor), "7-6,6");
  EXPECT_EQ(figures(sevenSix, 2, cMajor), "7-6,6");
  EXPECT_EQ(figures(sevenSix, 3, cMajor), "6");

  // 4-3 over a root-position triad: the whole text.
  Harmony fourThree("4/4 | C3 G3 E4 C5~ | G2:1/2 G3:1/2 D4:1/2 C5 | - - - B4");
  EXPECT_EQ(figures(fourThree, 1, cMajor), "4-3");
  EXPECT_EQ(figures(fourThree, 2, cMajor), "");

  // 2-3 in the bass: figured from the chord's third in the bass's octave.
  Harmony bassSuspension("4/4 | F2~ C4 A4 | F2 C4 G4 | E2 C4 G4");
  EXPECT_EQ(figures(bassSuspension, 1, cMajor), "6,2-3");

  // A bass passing tone: nothing to write.
  Harmony passing("4/4 | C3:1/8 E4:1/4 G4:1/4 | D3:1/8 - - | E3 G4 C5");
  ASSERT_TRUE(passing[1].getToneCode(0).isNonHarmonic());
  EXPECT_EQ(figures(passing, 1, cMajor), "");

  // A resting bass under a chord gives no interval figures.
  Harmony restingBass("4/4 | R C4 E4 G4");
  ASSERT_TRUE(restingBass[0].hasChord());
  EXPECT_EQ(figures(restingBass, 0, cMajor), "");
}
