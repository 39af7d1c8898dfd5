// Voicing and voice-leading checks on small four-part scores: the findings
// each motion gives, with their codes, levels and voices (0 the bass).
#include "checker/ErrorCodes.h"
#include "tests/checker/Checked.h"

#include <gtest/gtest.h>

namespace
{
using snvtest::Checked;
using snvtest::expectFindings;
using Case = snvtest::FindingCase;

TEST(VoiceLeading, MotionsBetweenTwoChords)
{
  const Case cases[] = {
      // I to ii: octaves between the outer voices, fifths between bass and tenor.
      {"4/4 | C3 G3 E4 C5 | D3 A3 F4 D5", 0, "513(4;0,3) 514(4;0,1)"},
      {"4/4 | C3 E4 G4 C5 | D3 D4 A4 F5", 0, "514(4;0,2)"},
      {"4/4 | C3 C3 E4 G4 | D3 D3 F4 A4", 0, "514(4;0,3) 514(4;1,3) 515(4;0,1) 360(4;1,2)"},
      // A tenth to a compound fifth while the soprano leaps up a sixth.
      {"4/4 key:0 | C3 G3 C4 E4 | F3 A3 C4 C5", 0, "517(4;0,3)"},
      // The soprano leaps a seventh to a compound octave over the bass.
      {"4/4 | G2 G3 B3 D4 | C3 G3 E4 C5", 0, "516(4;0,3)"},
      // The same arrival with the soprano moving by step; leaping a ninth is
      // no step.
      {"4/4 | G2 G3 D4 B4 | C3 G3 E4 C5", 0, ""},
      {"4/4 | G2 D3 G3 B3 | C3 E3 G3 C5", 0, "516(4;0,3)"},
      // Octave to double octave and fifth to twelfth in contrary motion.
      {"4/4 | C3 E3 G3 C4 | B2 D3 F#4 B4", 0, "524(4;0,3) 525(4;0,2)"},
      // Octave to unison.
      {"4/4 | C3 C4 E4 G4 | D3 D3 F4 A4", 0, "514(4;0,3) 525(4;1,3) 526(4;0,1)"},
      // Perfect fifth to diminished fifth; diminished to perfect with the
      // soprano moving by step.
      {"4/4 | C3 G3 E4 C5 | B2 F3 D4 D5", 0, ""},
      {"4/4 | D3 B3 F4 D5 | E3 C4 G4 C5", 0, ""},
      // The augmented second of the alto.
      {"4/4 | D3 D4 F4 D5 | E3 D4 G#4 B4", 0, "520(4;2,0)"},
      // A chromatic semitone is no augmented interval.
      {"4/4 | C3 G3 C4 E4 | A2 A3 C#4 E4", 0, ""},
      // Crossing: the alto above the soprano.
      {"4/4 | C3 G3 E4 C4", 0, "357(4;2,3)"},
      // Spacing: alto and soprano a tenth apart; a twelfth between bass and
      // tenor is allowed, an octave between alto and soprano too.
      {"4/4 | C3 G3 E4 G5", 0, "360(4;2,3)"},
      {"4/4 | C2 E3 C4 C5", 0, ""},
      // Overlap: the tenor rises above the alto's previous note.
      {"4/4 | C3 C4 G4 E5 | F3 A4 B4 D5", 1, "358(4;1,2)"},
  };
  expectFindings(cases);
}

TEST(VoiceLeading, CrossingAndOverlapBetweenEveryPairOfVoices)
{
  const Case cases[] = {
      // Crossed: the bass above the tenor, the tenor above the alto, the
      // alto above the soprano.
      {"4/4 key:0 | C3 G3 E4 C5 | G3 D3 B3 D5", 1, "357(4;0,1) 360(4;2,3)"},
      {"4/4 key:0 | C3 E4 G4 C5 | C3 G4 E4 C5", 1, "357(4;1,2)"},
      {"4/4 key:0 | C3 G3 E4 C5 | F2 A3 F4 D4", 1, "357(4;2,3)"},
      // A lower voice rising past the upper voice's last note: the bass
      // (into a unison with the tenor), the alto.
      {"4/4 key:0 | C3 G3 E4 C5 | A3 A3 E4 C5", 1, "358(4;0,1)"},
      {"4/4 key:0 | C3 G3 E4 G4 | F3 A3 A4 C5", 1, "358(4;2,3)"},
      // An upper voice falling past the lower voice's last note: the tenor
      // below the bass's C3; the alto below the tenor's G3 and the soprano
      // below the alto's C4 at once.
      {"4/4 key:0 | C3 G3 E4 C5 | A2 B2 F4 D5", 1, "358(4;1,0) 360(4;1,2)"},
      {"4/4 key:0 | C3 G3 C4 E4 | F2 C3 F3 A3", 1, "358(4;2,1) 358(4;3,2)"},
  };
  expectFindings(cases);
}

TEST(VoiceLeading, SpellingDecidesWhatIsAPerfectInterval)
{
  // Two voices compared directly (two notes make no chord the driver would
  // check). Keys alone would call each enharmonic case below parallel or
  // contrary fifths; the spelled intervals are a diminished sixth and a
  // thirteenth.
  struct Motion
  {
    const char* score;
    const char* findings;
  };
  const Motion motions[] = {
      {"4/4 | C4 G4 | D4 A4", "514(4;0,1)"},
      {"4/4 | B#3 G4 | D4 A4", ""},
      {"4/4 | C4 G4 | D4 Bbb4", ""},
      {"4/4 | C4 G4 | F3 C5", "525(4;0,1)"},
      {"4/4 | C4 G4 | E#3 C5", ""},
      // Octave to unison; to a diminished second the upper voice falls an
      // augmented sixth, the only finding.
      {"4/4 | C3 C4 | D3 D3", "526(4;0,1)"},
      {"4/4 | C3 C4 | D3 Ebb3", "520(4;1,0)"},
  };
  for (const Motion& m : motions)
  {
    Checked k(m.score);
    k.context.getEntry(0)->clearAnnotations();
    k.context.checkVoiceLeading(k.sonority(0), k.sonority(1));
    EXPECT_EQ(k.findings(0), m.findings) << m.score;
  }
}

TEST(VoiceLeading, ConsecutivesNeedNewPitchClasses)
{
  // Two voices compared directly, as above. A fifth or octave that only
  // changes register (both voices leap octaves) is the same fifth or octave
  // again; both voices moving by the same chromatic semitone make new ones.
  struct Motion
  {
    const char* score;
    const char* findings;
  };
  const Motion motions[] = {
      {"4/4 | C4 G4 | C3 G3", ""},
      {"4/4 | C4 C5 | C3 C6", ""},
      {"4/4 | C4 C4 | C3 C5", ""},
      {"4/4 | C4 G4 | C3 G5", ""},
      // Only one of the two keeps its pitch class: still consecutive fifths.
      {"4/4 | C4 G4 | F3 C5", "525(4;0,1)"},
      {"4/4 | C4 G4 | C#4 G#4", "514(4;0,1)"},
      {"4/4 | Bb3 F4 | B3 F#4", "514(4;0,1)"},
      {"4/4 | C4 C5 | Cb4 Cb5", "513(4;0,1)"},
      // Chromatic motion that changes the interval, or only one voice moving.
      {"4/4 | C4 G4 | C#4 Gb4", ""},
      {"4/4 | C4 G4 | C#4 G4", ""},
      {"4/4 | C4 G4 | C#4 G#5", "520(4;1,0)"},
  };
  for (const Motion& m : motions)
  {
    Checked k(m.score);
    k.context.getEntry(0)->clearAnnotations();
    k.context.checkVoiceLeading(k.sonority(0), k.sonority(1));
    EXPECT_EQ(k.findings(0), m.findings) << m.score;
  }

  // The same in four parts, through the whole run: the bass and tenor leap
  // down an octave together; the outer voices and the bass and tenor rise a
  // chromatic semitone together.
  const Case cases[] = {
      {"4/4 key:0 | C3 G3 E4 C5 | C2 G2 E4 C5", 0, ""},
      {"4/4 key:0 | F3 C4 A4 F5 | F#3 C#4 A4 F#5", 0, "513(4;0,3) 514(4;0,1)"},
  };
  expectFindings(cases);
}

TEST(VoiceLeading, LowerLevelsOutsideAnAssessment)
{
  const Case cases[] = {
      {"4/4 | D3 D4 F4 D5 | E3 D4 G#4 B4", 0, "520(2;2,0)"},
      {"4/4 | C3 G3 E4 C4", 0, "357(2;2,3)"},
      {"4/4 | C3 G3 E4 G5", 0, "360(3;2,3)"},
      {"4/4 | C3 C4 G4 E5 | F3 A4 B4 D5", 1, "358(2;1,2)"},
      // Parallels are errors in every flow.
      {"4/4 | C3 G3 E4 C5 | D3 A3 F4 D5", 0, "513(4;0,3) 514(4;0,1)"},
  };
  expectFindings(cases, 0);
}

TEST(VoiceLeading, DiminishedLeapsOnlyWhenAskedFor)
{
  // The bass falls a diminished fifth and the soprano a diminished third;
  // the inner voices fall minor thirds.
  Checked k("4/4 key:0 | F3 Ab3 F4 Db5 | B2 F3 D4 B4 | C3 G3 E4 C5");
  EXPECT_EQ(k.findings(0).contains("519"), false) << "the voice-leading check does not look for them";
  juce::Array<menc::Interval> intervals;
  k.sonority(0).getMelodicIntervals(k.sonority(1), intervals);
  k.context.checkDiminishedMelodicInterval(k.sonority(0), intervals);
  EXPECT_TRUE(k.findings(0).contains("519(4;0,0) 519(4;3,0)")) << k.findings(0);
  EXPECT_FALSE(k.findings(0).contains("519(4;2,0)")) << "a minor third is no diminished interval";
}

TEST(VoiceLeading, HeldNotesRestsAndPhraseEnds)
{
  // A pair that holds both its notes is not measured again: the spacing or
  // crossing is reported where a note of the pair is struck. Notes tied over
  // are held as well; struck again, they are measured again.
  struct Held
  {
    const char* score;
    const char* first;
    const char* second;
  };
  const Held pairs[] = {
      {"4/4 | C3 G3 E4:1/2 G5:1/2 | E3 C4 - -", "360(4;2,3)", ""},
      {"4/4 | C3 G3 E4~ G5~ | E3 C4 E4 G5", "360(4;2,3)", ""},
      {"4/4 | C3 G3 E4~ G5 | E3 C4 E4 G5", "360(4;2,3)", "360(4;2,3)"},
      {"4/4 | C3 G3 E4~ C4~ | E3 G3 E4 C4", "357(4;2,3)", ""},
      {"4/4 | C3 G3 E4 C4 | E3 G3 E4 C4", "357(4;2,3)", "357(4;2,3)"},
  };
  for (const Held& h : pairs)
  {
    Checked held(h.score);
    EXPECT_EQ(held.findings(0), h.first) << h.score;
    EXPECT_EQ(held.findings(1), h.second) << h.score;
  }

  // A voice that rests in either chord takes part in no finding; the voices
  // that sound in both are measured as when nobody rests.
  const Case rests[] = {
      {"4/4 | C3 G3 E4 C5 | D3 A3 F4 R", 0, "514(4;0,1)"},
      {"4/4 | C3 G3 E4 C5 | D3 R F4 D5", 0, "513(4;0,3)"},
      {"4/4 | C3 E4 R C5 | D3 F4 A4 D5", 0, "513(4;0,3)"},
      {"4/4 | C3 G3 E4 R | F3 C4 A4 F5", 0, "514(4;0,1)"},
      {"4/4 | C3 R G3 E4 | B2 D3 F#4 D4", 0, "525(4;0,2)"},
      // Direct octaves between the outer voices over a resting tenor.
      {"4/4 | G2 R B3 D4 | C3 G3 E4 C5", 0, "516(4;0,3)"},
      // A resting voice's own leaps are not looked at; an augmented second
      // of a voice that sounds still is.
      {"4/4 | D3 R F4 D5 | E3 D4 G#4 B4", 0, "520(4;2,0)"},
      {"4/4 | C3 G3 E4 C5 | R G3 E4 C5", 0, ""},
  };
  expectFindings(rests);

  // Nothing is compared across a phrase end.
  Checked phrase("4/4 | C3^ G3^ E4^ C5^ | D3 A3 F4 D5");
  EXPECT_EQ(phrase.codes(), " | ");
}

TEST(VoiceLeading, ChordalScoresGetNoVoiceLeadingFindings)
{
  Checked k("4/4 chordal | C3 G3 E4 C5 | D3 A3 F4 D5 | C3 G3 E4 C4 | C3 G3 E4 G5");
  EXPECT_EQ(k.codes(), " |  |  | ");
}

TEST(VoiceLeading, OffBeatRepetitionOfTheBeatsFindingIsSkipped)
{
  Checked k("4/4 | C3 G3 E4 C5 | D3 A3 F4 D5");
  norv::AnalysisContext& context = k.context;
  norv::Sonority& beat = *context.getSonority(0);
  norv::Sonority& offBeat = *context.getSonority(1);
  offBeat.metricStress = 2;

  context.addError(offBeat, norv::ParallelFifths, 4, 0, 1);
  EXPECT_EQ(k.findings(1), "") << "the beat already carries it";
  context.addError(offBeat, norv::ParallelFifths, 3, 0, 1);
  context.addError(offBeat, norv::ParallelFifths, 4, 1, 0);
  EXPECT_EQ(k.findings(1), "514(4;1,0) 514(3;0,1)");

  // On a beat a finding is always recorded, duplicates included.
  context.addError(beat, norv::ParallelFifths, 4, 0, 1);
  EXPECT_EQ(k.findings(0), "513(4;0,3) 514(4;0,1) 514(4;0,1)");
}
} // namespace
