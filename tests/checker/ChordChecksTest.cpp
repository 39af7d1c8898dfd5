// Chord-member, seventh, leading-tone, Neapolitan and augmented-sixth checks
// after a full analysis in C major: the findings of the chord in question.
#include "checker/ErrorCodes.h"
#include "tests/checker/Checked.h"

#include <gtest/gtest.h>

namespace
{
using snvtest::Checked;
using snvtest::expectFindings;
using Case = snvtest::FindingCase;

TEST(ChordChecks, SeventhsAndLeadingTones)
{
  const Case cases[] = {
      // V to I with the leading tone falling in the soprano; in the alto; rising.
      {"4/4 key:0 | G2 D4 G4 B4 | C3 C4 E4 G4", 0, "527(4;3,0)"},
      {"4/4 key:0 | G2 D4 B4 D5 | C3 C4 G4 E5", 0, ""},
      {"4/4 key:0 | G2 D4 G4 B4 | C3 E4 G4 C5", 0, ""},
      // V to vi is no resolution of the dominant.
      {"4/4 key:0 | G2 D4 G4 B4 | A2 C4 E4 A4", 0, ""},
      // vii° to I checks its root, doubled here in the outer voices.
      {"4/4 key:0 | B2 D4 F4 B4 | C3 C4 E4 G4", 0, "974(4;3,0) 527(4;3,0)"},
      // A doubled leading tone in V7 brings its octaves along.
      {"4/4 key:0 | G2 B3 F4 B4 | C3 C4 E4 C5", 0, "974(4;3,1) 513(4;1,3)"},
      // The seventh rising, falling, and rising first to fall at the next root.
      {"4/4 key:0 | G2 F3 D4 B4 | C3 G3 E4 C5", 0, "521(4;1,0)"},
      {"4/4 key:0 | G2 F3 D4 B4 | C3 E3 E4 C5", 0, ""},
      {"4/4 key:0 | G2 F3 D4 B4 | G2 G3 D4 B4 | C3 E3 E4 C5", 0, ""},
      // A doubled seventh is reported instead of its motion.
      {"4/4 key:0 | G2 F3 B3 F4 | C3 E3 C4 E4", 0, "975(4;1,3) 513(4;1,3)"},
      // A seventh in the last chord goes nowhere.
      {"4/4 key:0 | C3 G3 E4 C5 | G2 F3 D4 B4", 1, ""},
      // Nor does one, or a leading tone, at the end of a phrase: the next
      // phrase starts afresh. The end of the phrase is where the voice may
      // still resolve, and so is a chord in the middle of the phrase.
      {"4/4 key:0 | C3 G3 E4 C5 | G2^ G3^ D4^ B4^ | C3 G3 E4 G4 | F3 A3 C4 A4", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | G2^ F3^ D4^ B4^ | C3 G3 E4 G4 | F3 A3 C4 A4", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | G2 F3 D4 B4 | C3^ E3^ E4^ C5^ | F3 A3 C4 A4", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | G2 F3 D4 B4 | C3^ G3^ E4^ C5^ | F3 A3 C4 A4", 1, "521(4;1,0)"},
      {"4/4 key:0 | C3 G3 E4 C5 | G2 G3 D4 B4 | C3^ G3^ E4^ G4^ | F3 A3 C4 A4", 1, "527(4;3,0)"},
      // The seventh held into the next chord as a suspension and falling
      // there: tied over or written as one longer note, it resolves. Tied
      // over and then rising, it does not.
      {"4/4 key:0 | C3 G3 E4 C5 | D3 A3 F4 C5~ | G2 G3 D4 C5 | G2 G3 D4 B4 | C3 G3 E4 C5", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | D3 A3 F4 C5:1/2 | G2 G3 D4 - | G2 G3 D4 B4 | C3 G3 E4 C5", 1, ""},
      {"4/4 key:0 | C3 E3 G4 C5 | G2 F3~ D4 B4 | C3 F3~ E4 C5 | C3 F3 E4 C5 | C3 E3 E4 C5", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | D3 A3 F4 C5~ | G2 G3 D4 C5 | G2 G3 D4 D5 | C3 G3 E4 C5", 1, "521(4;3,0)"},
  };
  expectFindings(cases);

  const Case leadingTones[] = {
      // V of V: its F# is the leading tone of G, doubled and leaving the
      // soprano downwards.
      {"4/4 key:0 | C3 G3 E4 C5 | D3 F#3 C4 F#4 | G2 G3 B3 D4", 1, "974(4;3,1) 517(4;0,3) 527(4;3,0)"},
      // In A minor: V with its G# doubled; III with its G (no leading tone
      // there) doubled gives nothing.
      {"4/4 key:0m | A2 E3 C4 A4 | D3 F3 D4 A4 | E3 G#3 B3 G#4 | A2 A3 C4 A4", 2, "974(4;3,1) 513(4;1,3)"},
      {"4/4 key:0m | A2 E3 C4 A4 | C3 G3 E4 G4 | D3 F3 D4 A4 | E3 E3 G#3 B4 | A2 E3 C4 A4", 1, "514(4;0,3)"},
  };
  expectFindings(leadingTones);

  const Case relaxed[] = {
      {"4/4 key:0 | G2 D4 G4 B4 | C3 C4 E4 G4", 0, "527(3;3,0)"},
      {"4/4 key:0 | G2 B3 F4 B4 | C3 C4 E4 C5", 0, "513(4;1,3) 974(2;3,1)"},
  };
  expectFindings(relaxed, 0);

  norv::AnalysisSettings noLeadingTones;
  noLeadingTones.checkUnresolvedLeadingTones = false;
  const Case unchecked[] = {{"4/4 key:0 | B2 D4 F4 B4 | C3 C4 E4 G4", 0, "974(4;3,0)"}};
  expectFindings(unchecked, 1, noLeadingTones);
}

TEST(ChordChecks, MissingMembers)
{
  Checked k("4/4 key:0 | G2 F3 D4 B4 | C3 G3 E4 C5");
  norv::Sonority& s = *k.context.getSonority(1);
  s.chordType = menc::ChordType(menc::DominantSeventh, 1, 1 | 2 | 4 | 8);
  k.context.checkMissingMembers(s);
  EXPECT_EQ(k.findings(1), "970(2;0,0) 971(2;0,0) 973(2;0,0)");
  EXPECT_TRUE(k.entry(1).getAnnotation(1).explanation.StartsWith("Missing Third of chord. In this case the chord is a "));

  // A sonority in which a voice rests is not looked at.
  Checked rest("4/4 key:0 | G2 F3 D4 R | C3 G3 E4 C5");
  norv::Sonority& r = *rest.context.getSonority(0);
  r.chordType = menc::ChordType(menc::DominantSeventh, 1, 2);
  rest.context.checkChordMembers(r);
  EXPECT_EQ(rest.findings(0), "");
}

TEST(ChordChecks, NeapolitanSixth)
{
  const Case cases[] = {
      // Db falls to B: nothing; Db doubled; Db rising to D; root position.
      {"4/4 key:0 | C3 G3 E4 C5 | F3 Ab3 F4 Db5 | G2 G3 D4 B4 | C3 G3 E4 C5", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | F3 Db4 F4 Db5 | G2 B3 D4 B4 | C3 G3 E4 C5", 1, "978(4;17,0) 513(4;1,3)"},
      {"4/4 key:0 | C3 G3 E4 C5 | F3 Ab3 F4 Db5 | F3 Ab3 D4 D5 | G2 G3 D4 B4", 1, "522(4;17,0)"},
      {"4/4 key:0 | C3 G3 E4 C5 | Db3 Ab3 F4 Db5 | G2 G3 D4 B4 | C3 G3 E4 C5", 1, "976(3;0,0)"},
      // The last chord change of the score has no chord to move to.
      {"4/4 key:0 | C3 G3 E4 C5 | Db3 Ab3 F4 Db5", 1, ""},
  };
  expectFindings(cases);
  Checked chordal("4/4 key:0 chordal | C3 G3 E4 C5 | Db3 Ab3 F4 Db5 | G2 G3 D4 B4 | C3 G3 E4 C5");
  EXPECT_EQ(chordal.findings(1), "976(3;0,0)");
}

TEST(ChordChecks, AugmentedSixths)
{
  const Case cases[] = {
      // German sixth straight to the dominant, with its fifths.
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 Eb4 F#4 | G2 B3 D4 G4 | C3 C4 E4 G4", 1, "977(4;2,0) 514(4;0,2)"},
      // To the tonic six-four with C held and Eb kept; with C leaving its voice.
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 Eb4 F#4 | G2 C4 Eb4 G4 | G2 B3 D4 G4", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 Eb4 F#4 | G2 Eb4 C4 G4 | G2 B3 D4 G4", 1, "523(4;-3,1) 523(4;-4,2)"},
      // The bass rising: that is all that is said of the chord.
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 Eb4 F#4 | A2 C4 Eb4 G4 | G2 B3 D4 G4", 1, "523(4;-1,0)"},
      // Italian sixth: the two Cs to B and D; both to B; F# doubled; three voices.
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 F#4 C5 | G2 B3 G4 D5 | C3 C4 G4 E5", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 F#4 C5 | G2 B3 G4 B4 | C3 C4 G4 E5", 1, "513(4;1,3) 523(4;2,1)"},
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 F#4 F#5 | G2 B3 G4 G5 | C3 C4 G4 E5", 1, "979(4;1,2) 513(4;2,3)"},
      {"4/4 key:0 | C3 E4 C5 | Ab2 C4 F#4 | G2 B3 G4 | C3 E4 C5", 1, "979(4;2,1)"},
      // French sixth to the dominant, and with its third above the bass held.
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 D4 F#4 | G2 B3 D4 G4 | C3 C4 E4 G4", 1, ""},
      {"4/4 key:0 | C3 G3 E4 C5 | Ab2 C4 D4 F#4 | G2 C4 D4 G4 | G2 B3 D4 G4", 1, "523(4;5,1)"},
  };
  expectFindings(cases);
  // The same checks run on chordal scores.
  Checked chordal("4/4 key:0 chordal | C3 G3 E4 C5 | Ab2 C4 Eb4 F#4 | G2 B3 D4 G4 | C3 C4 E4 G4");
  EXPECT_EQ(chordal.findings(1), "977(4;2,0)");
}

// Chords of a keyboard texture are numbered from their lowest note, so a
// chord that sounds more or fewer notes than the one it moves to shares only
// its bass with it: the tones above are not judged by the note that happens
// to stand at the same number, while the bass and whatever the chord itself
// holds still are.
TEST(ChordChecks, ChromaticChordsMovingToChordsOfAnotherSize)
{
  const Case cases[] = {
      // Three-note Italian sixth to a four-note dominant: F#4 rises to G4,
      // while the third note of the dominant is D4.
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 C4 F#4 | G2 B3 D4 G4 | C3 C4 Eb4 G4", 1, ""},
      // Neapolitan sixth of three notes to a four-note dominant whose third
      // note lies above the D flat.
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | F3 Ab3 Db4 | G2 B3 D4 G4 | C3 C4 Eb4 G4", 1, ""},
      // French sixth of four notes to a three-note dominant.
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 C4 D4 F#4 | G2 B3 D4 | C3 C4 Eb4 G4", 1, ""},
      // What the chord holds is judged whatever follows: its doubled bass,
      // and a bass that does not fall a semitone.
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 Ab3 C4 F#4 | G2 B3 D4 | C3 C4 Eb4 G4", 1, "979(4;-1,0)"},
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 C4 Eb4 F#4 | A2 C4 Eb4 | G2 B3 D4 G4", 1, "523(4;-1,0)"},
      // So is a bass that rises while the sixth's voice rests.
      {"4/4 key:-3m | C3 G3 Eb4 C5 | Ab2 C4 Eb4 F#4 | A2 C4 Eb4 R | G2 B3 D4 G4", 1, "523(4;-1,0)"},
      // Equal sizes are compared note by note as before.
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | F3 F4 Ab4 Db5 | G2 G4 B4 D5 | C3 G4 C5 Eb5", 1, "522(4;17,0)"},
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 C4 F#4 | G2 B3 D4 | C3 C4 Eb4", 1, "523(4;1,2)"},
      {"4/4 key:-3m chordal | C3 Eb4 G4 C5 | Ab2 C4 D4 F#4 | G2 B3 D4 G4 | C3 C4 Eb4 G4", 1, ""},
  };
  expectFindings(cases);
}
} // namespace
